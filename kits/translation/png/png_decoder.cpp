// PNG into a bitmap stream. Rows go out as libpng delivers them; only an
// interlaced image, whose passes revisit every row, is held whole.
//
// libpng ends a failed call with a long jump back to the setjmp below, so
// nothing between the two owns anything through a destructor: the image
// and the row pointers are plain heap blocks released on both ways out.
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
constexpr png_byte kUnusedChunks[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0eXIf\0pCAL\0sCAL";
constexpr int kUnusedChunkCount = sizeof kUnusedChunks / 5;

// For a record, libpng hands over each of those chunks instead, read
// whole once it has found its length within this (it skips longer ones
// unread); a text inflates to no more either. A record is a few short
// texts.
constexpr png_alloc_size_t kLongestText = 1 << 20;
// A chunk holds its text's keyword (at most 79 bytes and a NUL) and, in
// an iTXt, its flags, language and translated keyword before the text.
constexpr png_alloc_size_t kTextChunkFields = 4096;

int take_text_chunk(png_structp png, png_unknown_chunkp chunk)
{
	const std::optional<PNGText> text = parse_text_chunk(reinterpret_cast<const char*>(chunk->name),
		chunk->data, chunk->size, kLongestText);
	if (text)
		keep_record_text(*text, static_cast<PictureRecord*>(png_get_user_chunk_ptr(png)));
	// Any other chunk goes on as libpng would take it unhandled.
	return text ? 1 : 0;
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

// The chunks after the image data, read for the record's texts alone: the
// picture is out already, so damage there costs the texts it hides, not
// the picture.
void read_trailing_texts(png_structp png, png_infop info)
{
	if (setjmp(png_jmpbuf(png)) == 0)
		png_read_end(png, info);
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
	png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
	if (record != nullptr) {
		png_set_chunk_malloc_max(png, kLongestText + kTextChunkFields);
		png_set_read_user_chunk_fn(png, record, take_text_chunk);
	}
	png_read_info(png, info);
	if (record != nullptr)
		read_pixel_shape(png, info, record);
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
		read_trailing_texts(png, info);
	png_destroy_read_struct(&png, &info, nullptr);
	return B_OK;
}
