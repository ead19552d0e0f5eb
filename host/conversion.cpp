#include "conversion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "../kits/support/stream_io.h"
#include "../kits/translation/bitmap_header.h"
#include "failure_reasons.h"
#include "file_description.h"
#include "fit.h"
#include "input_source.h"
#include "output_file.h"
#include "scale.h"
#include "record_message.h"
#include "stage_chain.h"

namespace {

// The input, whatever its format, as a bitmap stream.
std::optional<std::string> decode(const TranslatorRoster& roster, WatchedStream& in,
	WatchedStream& out)
{
	translator_info info{};
	status_t status = roster.Identify(&in, &info, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return unidentified_reason(status, in);
	in.Reset();
	status = roster.Translate(&in, &info, nullptr, &out, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return reading_reason(status, in, out);
	return std::nullopt;
}

// Shrinking takes every source row of a new one, and the rows of the
// whole image are few enough to hold: it reads all of its input first.
std::optional<std::string> shrink(uint32 fit, WatchedStream& in, WatchedStream& out)
{
	MemoryIO bitmap;
	uint8 chunk[65536];
	for (;;) {
		ssize_t count = in.Read(chunk, sizeof chunk);
		if (count == 0)
			break;
		if (count < 0)
			return std::string("cannot read the bitmap stream: ") + status_text(status_t(count));
		if (bitmap.Write(chunk, size_t(count)) != count)
			return std::string("out of memory");
	}
	status_t status = fit_bitmap(bitmap, fit, &out);
	if (status == B_OK)
		return std::nullopt;
	if (status == B_NO_MEMORY || out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// Enlarging is done a row at a time, as the rows come.
std::optional<std::string> enlarge(uint32 factor, WatchedStream& in, WatchedStream& out)
{
	status_t status = scale_bitmap(factor, &in, &out);
	if (status == B_OK)
		return std::nullopt;
	if (status == B_BAD_VALUE)
		return std::string("the picture enlarged would be larger than a bitmap stream can be");
	if (out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// The picture described on its way through.
std::optional<std::string> describe(std::optional<PictureFacts>* facts, WatchedStream& in,
	WatchedStream& out)
{
	PictureFacts described;
	status_t status = pass_and_describe(&in, &out, &described);
	if (status == B_OK) {
		*facts = described;
		return std::nullopt;
	}
	if (status == B_NO_MEMORY || out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// A bitmap stream made here into the requested type, with the record of
// the file it was made from for a writer whose format has room for it.
std::optional<std::string> encode(const TranslatorRoster& roster, const ImageType& type,
	const std::optional<ImageRecord>& record, WatchedStream& in, WatchedStream& out)
{
	translator_info info{};
	if (roster.Identify(&in, &info, type.code) != B_OK)
		return std::string("no translator writes ") + type.label + " images";
	BMessage message;
	uint8 header[kBitmapHeaderSize];
	if (record && read_exactly(&in, header, sizeof header) == B_OK)
		message = record_message(*record, bitmap_header_from_bytes(header));
	in.Seek(0, SEEK_SET);
	status_t status = roster.Translate(&in, &info, &message, &out, type.code);
	if (status != B_OK)
		return writing_reason(status, out, type.label);
	return std::nullopt;
}

}  // namespace

std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ConversionRequest& request, WatchedStream& output, std::optional<PictureFacts>* facts)
{
	const ImageType& type = request.type;
	const uint32 fit = request.fit;
	const uint32 scale = request.scale;
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);

	// Translators go between their formats and the bitmap stream, or copy
	// a format onto itself; so one step is enough when either end is the
	// bitmap stream or both ends agree, and the size stays as it is.
	const bool oneStep = info.type == type.code || info.type == B_TRANSLATOR_BITMAP
		|| type.code == B_TRANSLATOR_BITMAP;
	if (fit == 0 && scale <= 1 && facts == nullptr && oneStep
		&& roster.Identify(&input, &info, type.code) == B_OK) {
		input.Reset();
		status = roster.Translate(&input, &info, nullptr, &output, type.code);
		if (status != B_OK)
			return reading_reason(status, input, output);
		return std::nullopt;
	}

	// Otherwise through the bitmap stream, where every format meets the
	// others.
	std::vector<Stage> stages;
	stages.push_back([&roster](WatchedStream& in, WatchedStream& out) {
		return decode(roster, in, out);
	});
	if (facts != nullptr)
		stages.push_back([facts](WatchedStream& in, WatchedStream& out) {
			return describe(facts, in, out);
		});
	if (fit != 0)
		stages.push_back([fit](WatchedStream& in, WatchedStream& out) {
			return shrink(fit, in, out);
		});
	if (scale > 1)
		stages.push_back([scale](WatchedStream& in, WatchedStream& out) {
			return enlarge(scale, in, out);
		});
	if (type.code != B_TRANSLATOR_BITMAP) {
		// What a MAKI or MAG file records beside its pixels.
		const std::optional<ImageRecord> record = image_record_of(input);
		input.Reset();
		stages.push_back([&roster, &type, record](WatchedStream& in, WatchedStream& out) {
			return encode(roster, type, record, in, out);
		});
	}
	return run_stages(stages, input, output);
}

namespace {

// Writing through a link replaces the file it points to, not the link.
std::string resolved_destination(const std::string& path)
{
	struct stat status;
	if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
		char resolved[PATH_MAX];
		if (::realpath(path.c_str(), resolved) != nullptr)
			return resolved;
	}
	return path;
}

bool same_file(const struct stat& a, const std::string& path)
{
	struct stat b;
	return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<std::string> write_to_standard_output(const MemoryIO& data)
{
	FileIO out(STDOUT_FILENO);
	WatchedStream watched(&out);
	status_t status = write_exactly(&watched, data.Contents().data(), data.Contents().size());
	if (status != B_OK)
		return "cannot write to standard output: "
			+ (watched.Errno() != 0 ? error_text(watched.Errno()) : status_text(status));
	return std::nullopt;
}

}  // namespace

std::optional<std::string> convert_file(const TranslatorRoster& roster,
	const ConversionRequest& request, std::optional<PictureFacts>* facts)
{
	InputSource source;
	if (auto failure = source.Open(request.input))
		return failure;

	if (request.output == "-") {
		// Held back until complete, so that a failure sends nothing on.
		MemoryIO data;
		WatchedStream output(&data);
		if (auto failure = translate_into(roster, source.Stream(), request, output, facts))
			return failure;
		return write_to_standard_output(data);
	}

	const std::string destination = resolved_destination(request.output);
	if (source.FileStatus() && same_file(*source.FileStatus(), destination))
		return "the output " + request.output + " is the input itself";
	OutputFile file;
	if (int error = file.Create(destination))
		return "cannot create " + request.output + ": " + error_text(error);
	WatchedStream output(file.Stream());
	if (auto failure = translate_into(roster, source.Stream(), request, output, facts))
		return failure;
	if (int error = file.Commit())
		return "cannot write " + request.output + ": " + error_text(error);
	return std::nullopt;
}
