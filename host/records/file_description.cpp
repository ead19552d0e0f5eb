/*
 * Learns what it can of one image file by opening, measuring, probing and then decoding it in
 * full. Each step fills its part of the description as it goes, so a file that fails late still
 * carries what was found before. The reason stays empty only when the decoding went through and
 * left a header.
 */
#include "host/records/file_description.h"

#include "kits/translation/bitmap_header.h"
#include "host/files/input_probe.h"
#include "host/files/input_source.h"
#include "host/pipeline/bitmap_input.h"
#include "host/pipeline/conversion.h"
#include "host/pipeline/header_sink.h"

namespace {

std::optional<std::string> decode(const TranslatorRoster& roster, const InputProbe& probe,
	WatchedStream& input, uint64 pixelLimit, FileDescription* description)
{
	if (!probe.Identified())
		return probe.unidentified;
	description->info = probe.info;
	if (probe.FromBitmap()) {
		if (auto failure = check_bitmap_input(input, pixelLimit))
			return failure;
	}
	HeaderSink sink;
	BMessage told;
	const std::optional<std::string> failure =
		decode_into_bitmap(roster, probe, input, pixelLimit, &sink, &told);
	// This comes before the test for failure, so that a damaged file keeps what its translator had
	// told by then.
	description->told = picture_record_from_message(&told);
	if (failure)
		return failure;
	if (!sink.HasHeader())
		return std::string("the header is malformed");
	description->decoded = bitmap_header_from_bytes(sink.Header());
	return std::nullopt;
}

}  // namespace

FileDescription describe_file(const TranslatorRoster& roster, const std::string& file,
	const InputLimits& limits, bool regularOnly)
{
	FileDescription description;
	description.file = file;
	InputSource source;
	if (auto failure = source.Open(file, limits.heldBytes, regularOnly)) {
		description.reason = failure;
		return description;
	}
	WatchedStream& input = source.Stream();
	// The offset of the end is the size; a stream that cannot seek there leaves fileSize unset.
	const off_t end = input.Seek(0, SEEK_END);
	if (end >= 0)
		description.fileSize = uint64(end);
	input.Seek(0, SEEK_SET);
	input.Reset();
	const InputProbe probe = probe_input(roster, input);
	description.record = probe.record;
	description.reason = decode(roster, probe, input, limits.pixels, &description);
	// The codecs are asked only after a failure.
	if (description.reason)
		description.codecReason = codec_reason(roster, input, limits);
	return description;
}
