#include "host/records/file_description.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codecs/image_reader.h"
#include "codecs/mag_format.h"
#include "kits/translation/bitmap_header.h"
#include "host/pipeline/conversion.h"
#include "host/pipeline/failure_reasons.h"
#include "host/pipeline/header_sink.h"
#include "host/files/input_source.h"

std::optional<ImageRecord> image_record_of(BPositionIO& stream)
{
	ImageRecord record;
	stream.Seek(0, SEEK_SET);
	const CodecResult result = read_image_record(&stream, &record);
	stream.Seek(0, SEEK_SET);
	if (!succeeded(result))
		return std::nullopt;
	return record;
}

namespace {

// Whether the stream's first bytes (as many as it has, up to a
// signature's length) are those of a MAKI or MAG signature.
bool begins_like_maki_or_mag(BPositionIO& stream)
{
	char head[kSignatureSize];
	stream.Seek(0, SEEK_SET);
	const ssize_t size = stream.Read(head, sizeof head);
	if (size <= 0)
		return false;
	for (const char* signature : {kMAKI01ASignature, kMAKI01BSignature, kMAGSignature}) {
		if (std::memcmp(head, signature, size_t(size)) == 0)
			return true;
	}
	return false;
}

}  // namespace

std::optional<std::string> codec_reason(BPositionIO& stream, uint64 pixelLimit)
{
	if (!begins_like_maki_or_mag(stream))
		return std::nullopt;
	ImageRecord record;
	stream.Seek(0, SEEK_SET);
	CodecResult result = read_image_record(&stream, &record);
	if (succeeded(result)) {
		stream.Seek(0, SEEK_SET);
		HeaderSink sink;
		uint8* buffer = nullptr;
		result = read_image(&stream, &sink, ReadChoices{}, WorkBufferSlot{&buffer, 4 * pixelLimit});
		std::free(buffer);
	}
	if (succeeded(result))
		return std::nullopt;
	return std::string(reason_text(result.reason));
}

namespace {

std::optional<std::string> decode(const TranslatorRoster& roster, WatchedStream& input,
	uint64 pixelLimit, FileDescription* description)
{
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);
	description->info = info;
	HeaderSink sink;
	BMessage told;
	const std::optional<std::string> failure =
		decode_into_bitmap(roster, input, pixelLimit, &sink, &told);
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
	const off_t end = input.Seek(0, SEEK_END);
	if (end >= 0)
		description.fileSize = uint64(end);
	description.record = image_record_of(input);
	input.Reset();
	description.reason = decode(roster, input, limits.pixels, &description);
	if (description.reason)
		description.codecReason = codec_reason(input, limits.pixels);
	return description;
}
