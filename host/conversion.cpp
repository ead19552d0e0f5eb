#include "conversion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "../kits/support/stream_io.h"
#include "failure_reasons.h"
#include "fit.h"
#include "input_source.h"
#include "output_file.h"

std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ImageType& type, uint32 fit, WatchedStream& output)
{
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);

	// Translators go between their formats and the bitmap stream, or copy
	// a format onto itself; so one step is enough when either end is the
	// bitmap stream or both ends agree, and the size stays as it is.
	const bool oneStep = info.type == type.code || info.type == B_TRANSLATOR_BITMAP
		|| type.code == B_TRANSLATOR_BITMAP;
	if (fit == 0 && oneStep && roster.Identify(&input, &info, type.code) == B_OK) {
		input.Reset();
		status = roster.Translate(&input, &info, nullptr, &output, type.code);
		if (status != B_OK)
			return reading_reason(status, input, output);
		return std::nullopt;
	}

	// Otherwise through the bitmap stream, where every format meets the
	// others.
	MemoryIO bitmap;
	WatchedStream watchedBitmap(&bitmap);
	status = roster.Identify(&input, &info, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return unidentified_reason(status, input);
	input.Reset();
	status = roster.Translate(&input, &info, nullptr, &watchedBitmap, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return reading_reason(status, input, watchedBitmap);

	MemoryIO fitted;
	MemoryIO* image = &bitmap;
	if (fit != 0) {
		status = fit_bitmap(bitmap, fit, &fitted);
		if (status != B_OK)
			return std::string(status == B_NO_MEMORY ? "out of memory" : "the header is malformed");
		image = &fitted;
	}
	image->Seek(0, SEEK_SET);
	if (type.code == B_TRANSLATOR_BITMAP) {
		status = write_exactly(&output, image->Contents().data(), image->Contents().size());
		if (status != B_OK)
			return writing_reason(status, output, type.label);
		return std::nullopt;
	}
	if (roster.Identify(image, &info, type.code) != B_OK)
		return std::string("no translator writes ") + type.label + " images";
	status = roster.Translate(image, &info, nullptr, &output, type.code);
	if (status != B_OK)
		return writing_reason(status, output, type.label);
	return std::nullopt;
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
	const ConversionRequest& request)
{
	InputSource source;
	if (auto failure = source.Open(request.input))
		return failure;

	if (request.output == "-") {
		// Held back until complete, so that a failure sends nothing on.
		MemoryIO data;
		WatchedStream output(&data);
		if (auto failure = translate_into(roster, source.Stream(), request.type, request.fit, output))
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
	if (auto failure = translate_into(roster, source.Stream(), request.type, request.fit, output))
		return failure;
	if (int error = file.Commit())
		return "cannot write " + request.output + ": " + error_text(error);
	return std::nullopt;
}
