/*
 * Gathers what can be learned about one image file: its size, the record kept beside its pixels,
 * its format and its decoded bitmap header. The steps share one input stream and move its
 * position, so it is put back to the start between them.
 */
#include "file_description.h"

#include <cstdio>

#include "../kits/translation/bitmap_header.h"
#include "conversion.h"
#include "failure_reasons.h"
#include "header_sink.h"
#include "input_source.h"

std::optional<ImageRecord> image_record_of(BPositionIO& stream)
{
	ImageRecord record;
	stream.Seek(0, SEEK_SET);
	const CodecResult result = read_image_record(&stream, &record);
	// Rewound even after a failed read, so the caller can go on from the start.
	stream.Seek(0, SEEK_SET);
	if (!succeeded(result))
		return std::nullopt;
	return record;
}

namespace {

std::optional<std::string> decode(const TranslatorRoster& roster, WatchedStream& input,
	uint64 pixelLimit, FileDescription* description)
{
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);
	// Stored before decoding, so a picture that fails to decode still has its format described.
	description->info = info;
	HeaderSink sink;
	if (auto failure = decode_into_bitmap(roster, input, pixelLimit, &sink))
		return failure;
	if (!sink.HasHeader())
		return std::string("the header is malformed");
	description->decoded = bitmap_header_from_bytes(sink.Header());
	return std::nullopt;
}

}  // namespace

FileDescription describe_file(const TranslatorRoster& roster, const std::string& file,
	const InputLimits& limits)
{
	FileDescription description;
	description.file = file;
	InputSource source;
	if (auto failure = source.Open(file, limits.heldBytes)) {
		description.reason = failure;
		return description;
	}
	WatchedStream& input = source.Stream();
	// Seeking to the end gives the size; a negative result leaves fileSize as it was.
	const off_t end = input.Seek(0, SEEK_END);
	if (end >= 0)
		description.fileSize = uint64(end);
	description.record = image_record_of(input);
	input.Reset();
	// An empty reason means the whole picture was decoded; otherwise the facts gathered so far
	// stay beside it.
	description.reason = decode(roster, input, limits.pixels, &description);
	return description;
}
