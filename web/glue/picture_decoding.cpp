#include "web/glue/picture_decoding.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "addon/exports.h"
#include "kits/app/message.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "web/glue/ceiling_stream.h"
#include "web/glue/png_translator.h"

namespace {

// The first bytes of the files the add-on reads: a file that begins like
// one of them but is refused is damaged, not foreign.
constexpr const char* kSignatures[] = {"MAKI01A ", "MAKI01B ", "MAKI02  "};
constexpr size_t kSignatureSize = 8;

bool begins_like_a_picture(const uint8* data, size_t size)
{
	for (const char* signature : kSignatures)
		if (std::memcmp(data, signature, std::min(size, kSignatureSize)) == 0)
			return true;
	return false;
}

// Why a file the add-on does not take is refused, in the words of the
// command.
std::string unidentified_reason(status_t status, const MemoryIO& input, const uint8* data,
	size_t size)
{
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (size == 0)
		return "the file is empty";
	if (!begins_like_a_picture(data, size))
		return "not a MAKI or MAG file";
	return size_t(input.Position()) >= size ? "the file ends early" : "the header is malformed";
}

// Why a translation stopped, in the words of the command: of a damaged
// file, the reason its reader told.
std::string reading_reason(status_t status, const MemoryIO& input, size_t size,
	CeilingStream& output, uint64 pixelCeiling, const BMessage& told)
{
	if (output.Refused())
		return ceiling_refusal(output.ClaimedWidth(), output.ClaimedHeight(), pixelCeiling);
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (size_t(input.Position()) >= size)
		return "the file ends early";
	const char* precise = nullptr;
	if (told.FindString(kFailureReasonField, &precise) == B_OK)
		return precise;
	if (output.Data().Contents().empty())
		return "the header is malformed";
	return "the image data is damaged";
}

void describe_record(const StoredRecord& record, JsonFields* fields)
{
	fields->Text("format", record.variant)
		.Number("colours", record.colours)
		.Number("left", record.left)
		.Number("top", record.top)
		.Number("storedWidth", record.Width())
		.Number("storedHeight", record.Height())
		.Flag("lines200", record.lines200);
	if (record.machineCode)
		fields->Number("machineCode", *record.machineCode);
	else
		fields->Null("machineCode");
	fields->Bytes("machine", record.machineName)
		.Bytes("user", record.userName)
		.Bytes("comment", record.comment.value_or(""));
}

// B_RGB32 rows (blue, green, red, unused) into RGBA ones, in place.
void to_rgba(uint8* pixel, uint64 count)
{
	for (uint64 i = 0; i < count; i++, pixel += 4) {
		const uint8 blue = pixel[0];
		pixel[0] = pixel[2];
		pixel[2] = blue;
		pixel[3] = 255;
	}
}

// A file read into its bitmap stream, with what the translator told.
struct ReadPicture {
	translator_info info{};
	StoredRecord record;
	BMessage told;
	std::vector<uint8> stream;
	BitmapGeometry geometry;
};

// The reason the file cannot be read, or nothing when read holds it.
std::optional<std::string> read_picture(const uint8* data, size_t size, uint64 pixelCeiling,
	ReadPicture* read)
{
	// Identification tells the record the file's header stores.
	MemoryIO input(data, size);
	BMessage asked;
	asked.AddBool(kStoredWantedField, true);
	if (status_t status = Identify(&input, nullptr, &asked, &read->info, B_TRANSLATOR_BITMAP);
		status != B_OK || read->info.type == B_TRANSLATOR_BITMAP)
		return unidentified_reason(status, input, data, size);
	const std::optional<StoredRecord> stored = stored_record_from_message(&asked);
	if (!stored)
		return std::string("the header is malformed");
	read->record = *stored;

	// Refused on the header's word, before the translator reads on; rows
	// doubled beyond the ceiling are refused by the output.
	const StoredRecord& record = read->record;
	if (uint64(record.Width()) * record.Height() > pixelCeiling)
		return ceiling_refusal(record.Width(), record.Height(), pixelCeiling);

	input.Seek(0, SEEK_SET);
	CeilingStream output(pixelCeiling);
	// The translator tells the record in the message, as a host reads it,
	// and of a damaged file what is wrong.
	if (status_t status = Translate(&input, &read->info, &read->told, B_TRANSLATOR_BITMAP, &output);
		status != B_OK)
		return reading_reason(status, input, size, output, pixelCeiling, read->told);

	read->stream = std::move(output.Data().Contents());
	const std::vector<uint8>& stream = read->stream;
	BitmapGeometry& geometry = read->geometry;
	if (stream.size() < kBitmapHeaderSize
		|| !bitmap_geometry(bitmap_header_from_bytes(stream.data()), &geometry)
		|| geometry.rowBytes != size_t(geometry.width) * 4
		|| stream.size() - kBitmapHeaderSize < geometry.rowBytes * geometry.height)
		return std::string("the header is malformed");
	return std::nullopt;
}

std::string description_of(const ReadPicture& read)
{
	JsonFields fields;
	fields.Flag("ok", true)
		.Text("identified", read.info.name)
		.Number("width", read.geometry.width)
		.Number("height", read.geometry.height);
	describe_record(read.record, &fields);
	return fields.Object();
}

}  // namespace

PageOutcome decode_picture(const uint8* data, size_t size, uint64 pixelCeiling)
{
	ReadPicture read;
	if (std::optional<std::string> reason = read_picture(data, size, pixelCeiling, &read))
		return refusal(*reason);
	PageOutcome outcome;
	outcome.description = description_of(read);
	to_rgba(read.stream.data() + kBitmapHeaderSize, read.geometry.Pixels());
	outcome.bytes = std::move(read.stream);
	outcome.offset = kBitmapHeaderSize;
	return outcome;
}

PageOutcome png_of_picture(const uint8* data, size_t size, uint64 pixelCeiling)
{
	ReadPicture read;
	if (std::optional<std::string> reason = read_picture(data, size, pixelCeiling, &read))
		return refusal(*reason);
	// The PNG translator writes the record it is handed, as the command
	// hands it over.
	MemoryIO bitmap(std::move(read.stream));
	translator_info bits{};
	if (PNGTranslator_Identify(&bitmap, nullptr, nullptr, &bits, kPNGType) != B_OK)
		return refusal("the bitmap stream is malformed");
	bitmap.Seek(0, SEEK_SET);
	MemoryIO png;
	if (status_t status = PNGTranslator_Translate(&bitmap, &bits, &read.told, kPNGType, &png);
		status != B_OK)
		return refusal(status == B_NO_MEMORY ? "out of memory" : "the PNG file cannot be written");
	PageOutcome outcome;
	outcome.description = description_of(read);
	outcome.bytes = std::move(png.Contents());
	return outcome;
}
