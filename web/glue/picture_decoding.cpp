#include "web/glue/picture_decoding.h"

#include <optional>

#include "addon/exports.h"
#include "codecs/image_record.h"
#include "kits/app/message.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "web/glue/ceiling_stream.h"

namespace {

// Why a file the add-on does not take is refused: the record's reading
// says, with the decoder's own format code.
std::string unidentified_reason(status_t status, const uint8* data, size_t size)
{
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (size == 0)
		return "the file is empty";
	MemoryIO input(data, size);
	ImageRecord record;
	const CodecResult result = read_image_record(&input, &record);
	if (result.reason == Reason::kUnknownSignature)
		return "not a MAKI or MAG file";
	return succeeded(result) ? "the header is malformed" : reason_text(result.reason);
}

std::string too_large(uint32 width, uint32 height, uint64 pixelCeiling)
{
	return "too large: " + std::to_string(width) + " x " + std::to_string(height)
		+ " pixels, more than the limit of " + std::to_string(pixelCeiling);
}

// Why a translation stopped, in the words of the command.
std::string reading_reason(status_t status, const MemoryIO& input, size_t size,
	CeilingStream& output, uint64 pixelCeiling)
{
	if (output.Refused())
		return too_large(output.ClaimedWidth(), output.ClaimedHeight(), pixelCeiling);
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (size_t(input.Position()) >= size)
		return "the file ends early";
	if (output.Data().Contents().empty())
		return "the header is malformed";
	return "the image data is damaged";
}

void describe_record(const ImageRecord& record, JsonFields* fields)
{
	fields->Text("format", image_variant_name(record.variant))
		.Number("colours", record.colourCount)
		.Number("left", record.left)
		.Number("top", record.top)
		.Number("storedWidth", record.Width())
		.Number("storedHeight", record.Height())
		.Flag("lines200", record.has200LineFlag);
	if (record.machineCode)
		fields->Number("machineCode", *record.machineCode);
	else
		fields->Null("machineCode");
	fields->Bytes("machine", record.machineName)
		.Bytes("user", record.userName)
		.Bytes("comment", record.comment);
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

}  // namespace

PageOutcome decode_picture(const uint8* data, size_t size, uint64 pixelCeiling)
{
	MemoryIO input(data, size);
	translator_info info{};
	if (status_t status = Identify(&input, nullptr, nullptr, &info, B_TRANSLATOR_BITMAP);
		status != B_OK || info.type == B_TRANSLATOR_BITMAP)
		return refusal(unidentified_reason(status, data, size));

	ImageRecord record;
	input.Seek(0, SEEK_SET);
	if (!succeeded(read_image_record(&input, &record)))
		return refusal("the header is malformed");

	// Refused on the record's word, before the translator sees the file;
	// rows doubled beyond the ceiling are refused by the output.
	if (uint64(record.Width()) * record.Height() > pixelCeiling)
		return refusal(too_large(record.Width(), record.Height(), pixelCeiling));

	input.Seek(0, SEEK_SET);
	CeilingStream output(pixelCeiling);
	// The translator tells the record in the message, as a host reads it.
	BMessage told;
	if (status_t status = Translate(&input, &info, &told, B_TRANSLATOR_BITMAP, &output);
		status != B_OK)
		return refusal(reading_reason(status, input, size, output, pixelCeiling));

	std::vector<uint8>& stream = output.Data().Contents();
	BitmapGeometry geometry;
	if (stream.size() < kBitmapHeaderSize
		|| !bitmap_geometry(bitmap_header_from_bytes(stream.data()), &geometry)
		|| geometry.rowBytes != size_t(geometry.width) * 4
		|| stream.size() - kBitmapHeaderSize < geometry.rowBytes * geometry.height)
		return refusal("the header is malformed");

	JsonFields fields;
	fields.Flag("ok", true)
		.Text("identified", info.name)
		.Number("width", geometry.width)
		.Number("height", geometry.height);
	describe_record(record, &fields);
	const PictureRecord picture = picture_record_from_message(&told);
	fields.Text("toldAuthor", picture.author)
		.Text("toldComment", picture.comment)
		.Text("toldMachine", picture.machine)
		.Number("pixelWidth", picture.pixelWidth)
		.Number("pixelHeight", picture.pixelHeight);

	PageOutcome outcome;
	outcome.description = fields.Object();
	to_rgba(stream.data() + kBitmapHeaderSize, geometry.Pixels());
	outcome.bytes = std::move(stream);
	outcome.offset = kBitmapHeaderSize;
	return outcome;
}
