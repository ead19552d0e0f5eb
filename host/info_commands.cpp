// identify FILE... and list.
#include <cmath>
#include <cstdio>

#include "../kits/translation/bitmap_header.h"
#include "commands.h"
#include "failure_reasons.h"
#include "header_sink.h"
#include "input_source.h"

namespace {

// "640x400", and the offset when the image does not start at 0, 0.
std::string geometry_text(const TranslatorBitmap& header)
{
	// The bounds are floats with inclusive edges, so left 0 and right 639 make a width of 640.
	const long left = long(std::trunc(header.bounds.left));
	const long top = long(std::trunc(header.bounds.top));
	const long width = long(std::trunc(header.bounds.right)) - left + 1;
	const long height = long(std::trunc(header.bounds.bottom)) - top + 1;
	char text[96];
	// The + flag prints the sign of positive offsets too: bounds from 8, 0 to 647, 399 give
	// "640x400+8+0".
	if (left != 0 || top != 0)
		std::snprintf(text, sizeof text, "%ldx%ld%+ld%+ld", width, height, left, top);
	else
		std::snprintf(text, sizeof text, "%ldx%ld", width, height);
	return text;
}

// The add-on's own name for the file, its MIME type and the size of the
// bitmap it decodes to; the file is decoded in full, so a damaged one is
// reported rather than described.
std::optional<std::string> describe(const TranslatorRoster& roster, const std::string& file,
	std::string* line)
{
	// The steps build on one another: the first Identify supplies the name and MIME type to print,
	// the second asks for a translator that can produce a bitmap, and Translate then runs with
	// that second answer. line is written only at the very end, so a failure leaves it untouched.
	InputSource source;
	if (auto failure = source.Open(file))
		return failure;
	WatchedStream& input = source.Stream();
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);
	translator_info toBitmap{};
	status = roster.Identify(&input, &toBitmap, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return unidentified_reason(status, input);
	// From here on the stream's record concerns the decoding alone, which is what reading_reason
	// needs to explain a failure.
	input.Reset();
	HeaderSink sink;
	// The sink is watched as well, so that reading_reason can look at both sides of the
	// translation.
	WatchedStream output(&sink);
	status = roster.Translate(&input, &toBitmap, nullptr, &output, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return reading_reason(status, input, output);
	// A translator may report success and still not have delivered a complete header; there is
	// then no size to print.
	if (!sink.HasHeader())
		return std::string("the header is malformed");
	TranslatorBitmap header = bitmap_header_from_bytes(sink.Header());
	*line = file + ": " + info.name + ", " + info.MIME + ", " + geometry_text(header);
	return std::nullopt;
}

// Joins the formats as "MIME (name)", separated by commas; an empty list reads "nothing".
std::string format_list(const translation_format* formats, size_t count)
{
	std::string text;
	for (size_t i = 0; i < count; i++) {
		if (i > 0)
			text += ", ";
		text += std::string(formats[i].MIME) + " (" + formats[i].name + ")";
	}
	return text.empty() ? "nothing" : text;
}

}  // namespace

// A file that fails is reported and the rest are still described, but one failure is enough to
// make the result kSomeFailed.
int identify_files(const TranslatorRoster& roster, const std::vector<std::string>& files)
{
	int result = kAllSucceeded;
	for (const std::string& file : files) {
		std::string line;
		if (auto failure = describe(roster, file, &line)) {
			report_failure(file, *failure);
			result = kSomeFailed;
			continue;
		}
		std::printf("%s\n", line.c_str());
	}
	return result;
}

// The descriptions go to standard output and the problems to standard error, so a redirected list
// holds translators only.
int list_translators(const TranslatorRoster& roster, const std::vector<std::string>& folders,
	const std::vector<std::string>& problems)
{
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		const LoadedTranslator& translator = roster.TranslatorAt(i);
		std::printf("%s, version %d\n", translator.name, int(translator.version));
		std::printf("  %s\n", translator.info);
		std::printf("  reads:    %s\n",
			format_list(translator.inputFormats, translator.CountInputFormats()).c_str());
		std::printf("  writes:   %s\n",
			format_list(translator.outputFormats, translator.CountOutputFormats()).c_str());
		std::printf("  settings: %s\n", translator.makeConfig ? "a settings view" : "none");
		std::printf("  file:     %s\n", translator.path.c_str());
	}
	for (const std::string& problem : problems)
		std::fprintf(stderr, "translate: %s\n", problem.c_str());
	// An empty roster counts as a failure even when loading met no problem, and the message names
	// the folders that were searched.
	if (roster.CountTranslators() == 0) {
		std::string searched;
		for (const std::string& folder : folders)
			searched += (searched.empty() ? "" : ", ") + folder;
		std::fprintf(stderr, "translate: no translators found in %s\n", searched.c_str());
		return kSomeFailed;
	}
	// Translators that did load are listed above in any case; a single problem still changes the
	// exit status.
	return problems.empty() ? kAllSucceeded : kSomeFailed;
}
