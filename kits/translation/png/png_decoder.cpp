// PNG into a bitmap stream. Rows go out as libpng delivers them; only an
// interlaced image, whose passes revisit every row, is held whole.
//
// libpng ends a failed call with a long jump back to the setjmp below, so
// nothing between the two owns anything through a destructor: the image
// and the row pointers are plain heap blocks released on both ways out.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <optional>

#include "../../support/stream_io.h"
#include "../bitmap_header.h"
#include "png_codec.h"
#include "png_glue.h"
#include "png_record.h"

namespace {

// Larger images than a bitmap stream's 32-bit size can describe are
// refused before anything is allocated.
constexpr uint32 kMaxSide = 1u << 20;

// libpng reads each chunk it knows, other than the image data, whole into
// memory sized by the chunk's own length field, so a file of a few bytes
// could claim gigabytes. These are the ones of any length; the decoder
// needs none of them, and libpng skips them unread.
constexpr png_byte kUnusedChunks[] = "iCCP\0sPLT\0eXIf\0pCAL\0sCAL";
// The text chunks too, but for a record, which is a few short texts: then
// only so many are kept, none longer than so much once inflated.
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
constexpr int kKeptTextChunks = 16;
constexpr png_alloc_size_t kLongestText = 1 << 20;
// The largest block libpng takes for itself: a row of the widest image,
// 8 bytes a pixel, with room.
constexpr uint64 kLargestRowBlock = 2 * 8 * uint64(kMaxSide);

void skip_chunks(png_structp png, const png_byte* names, size_t size)
{
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, names, int(size / 5));
}

// The bytes from the stream's position to its end, or nothing when the
// stream cannot tell; the stream stays where it was.
std::optional<uint64> bytes_left(BPositionIO* stream)
{
	const off_t here = stream->Position();
	const off_t end = stream->Seek(0, SEEK_END);
	if (here < 0 || stream->Seek(here, SEEK_SET) != here || end < here)
		return std::nullopt;
	return uint64(end - here);
}

// Whether the text chunks can be read for a record. libpng takes a block
// of the size a text chunk claims before reading it, so a file of a few
// bytes could have it take gigabytes: blocks larger than the stream, than
// libpng's rows and than an inflated text together are refused, which
// only a chunk claiming more than the file holds can meet. A stream that
// cannot tell its size keeps its texts unread.
bool prepare_text_reading(png_structp png, PNGContext* context)
{
	const std::optional<uint64> left = bytes_left(context->stream);
	if (!left)
		return false;
	const uint64 largest = std::max(*left, kLargestRowBlock) + kLongestText;
	context->largestBlock = size_t(std::min<uint64>(largest, SIZE_MAX));
	// libpng counts the cache down to 1 and keeps a chunk only above it.
	png_set_chunk_cache_max(png, kKeptTextChunks + 2);
	png_set_chunk_malloc_max(png, kLongestText);
	return true;
}

// Every colour type and depth to blue, green, red and a zero byte.
void request_rgb32(png_structp png, png_infop info)
{
	const int colorType = png_get_color_type(png, info);
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
		png_set_expand_gray_1_2_4_to_8(png);
		png_set_gray_to_rgb(png);
	}
	if (png_get_bit_depth(png, info) == 16)
		png_set_scale_16(png);
	if (colorType & PNG_COLOR_MASK_ALPHA)
		png_set_strip_alpha(png);
	png_set_bgr(png);
	png_set_filler(png, 0, PNG_FILLER_AFTER);
}

// The chunks after the image data, read for the record alone: the picture
// is out already, so damage there costs the texts it hides, not the
// picture, which is whole as it was before the record was read.
void read_trailing_record(png_structp png, png_infop info, PictureRecord* record)
{
	if (setjmp(png_jmpbuf(png)))
		return;
	png_read_end(png, info);
	*record = record_from_chunks(png, info);
}

}  // namespace

status_t DecodePNG(BPositionIO* in, BPositionIO* out, PictureRecord* record)
{
	PNGContext context;
	context.stream = in;
	png_structp png = create_png_reader(&context);
	if (png == nullptr)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == nullptr) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		return B_NO_MEMORY;
	}
	uint8* volatile image = nullptr;
	png_bytep* volatile rows = nullptr;
	if (setjmp(png_jmpbuf(png))) {
		std::free(image);
		std::free(rows);
		png_destroy_read_struct(&png, &info, nullptr);
		return context.Result();
	}

	png_set_user_limits(png, kMaxSide, kMaxSide);
	skip_chunks(png, kUnusedChunks, sizeof kUnusedChunks);
	if (record == nullptr || !prepare_text_reading(png, &context))
		skip_chunks(png, kTextChunks, sizeof kTextChunks);
	png_read_info(png, info);
	if (record != nullptr)
		*record = record_from_chunks(png, info);
	request_rgb32(png, info);
	const int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);

	const uint32 width = png_get_image_width(png, info);
	const uint32 height = png_get_image_height(png, info);
	const uint64 rowBytes = 4 * uint64(width);
	const uint64 dataSize = rowBytes * height;
	if (png_get_rowbytes(png, info) != rowBytes || dataSize > UINT32_MAX - kBitmapHeaderSize)
		context.Fail(png, B_NO_TRANSLATOR);

	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = bounds_from_offset(png, info, width, height);
	header.rowBytes = uint32(rowBytes);
	header.colors = B_RGB32;
	header.dataSize = uint32(dataSize);
	status_t status = begin_bitmap_stream(header, out);
	if (status != B_OK)
		context.Fail(png, status);

	if (passes == 1) {
		image = static_cast<uint8*>(std::malloc(size_t(rowBytes)));
		if (image == nullptr)
			context.Fail(png, B_NO_MEMORY);
		for (uint32 y = 0; y < height; y++) {
			png_read_row(png, image, nullptr);
			status = write_exactly(out, image, size_t(rowBytes));
			if (status != B_OK)
				context.Fail(png, status);
		}
	} else {
		image = static_cast<uint8*>(std::malloc(size_t(dataSize)));
		rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
		if (image == nullptr || rows == nullptr)
			context.Fail(png, B_NO_MEMORY);
		for (uint32 y = 0; y < height; y++)
			rows[y] = image + y * rowBytes;
		png_read_image(png, rows);
		status = write_exactly(out, image, size_t(dataSize));
		if (status != B_OK)
			context.Fail(png, status);
	}

	std::free(image);
	std::free(rows);
	if (record != nullptr)
		read_trailing_record(png, info, record);
	png_destroy_read_struct(&png, &info, nullptr);
	return B_OK;
}
