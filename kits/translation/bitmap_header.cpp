/*
 * Converts the bitmap header between its struct and its stream bytes, and works out which pixels
 * its bounds describe. Both conversions place the fields by the same offset constants, so a change
 * to one needs the same change in the other. The geometry check builds on the bounds alone and
 * adds the row and data lengths; starting a stream writes the header without that check.
 */
#include "bitmap_header.h"

#include <cmath>
#include <cstring>

#include "../support/byte_order.h"
#include "../support/stream_io.h"
#include "../support/try.h"

static void store_be_float(uint8* p, float value)
{
	float big = host_to_be_float(value);
	// Copied as bytes, since p need not be aligned for a float.
	std::memcpy(p, &big, 4);
}

static float load_be_float(const uint8* p)
{
	float big;
	std::memcpy(&big, p, 4);
	return be_float_to_host(big);
}

void bitmap_header_to_bytes(const TranslatorBitmap& header, uint8 bytes[kBitmapHeaderSize])
{
	store_be32(bytes + kBitmapMagicField, header.magic);
	store_be_float(bytes + kBitmapLeftField, header.bounds.left);
	store_be_float(bytes + kBitmapTopField, header.bounds.top);
	store_be_float(bytes + kBitmapRightField, header.bounds.right);
	store_be_float(bytes + kBitmapBottomField, header.bounds.bottom);
	store_be32(bytes + kBitmapRowBytesField, header.rowBytes);
	store_be32(bytes + kBitmapColorsField, header.colors);
	store_be32(bytes + kBitmapDataSizeField, header.dataSize);
}

TranslatorBitmap bitmap_header_from_bytes(const uint8 bytes[kBitmapHeaderSize])
{
	TranslatorBitmap header;
	header.magic = load_be32(bytes + kBitmapMagicField);
	header.bounds.left = load_be_float(bytes + kBitmapLeftField);
	header.bounds.top = load_be_float(bytes + kBitmapTopField);
	header.bounds.right = load_be_float(bytes + kBitmapRightField);
	header.bounds.bottom = load_be_float(bytes + kBitmapBottomField);
	header.rowBytes = load_be32(bytes + kBitmapRowBytesField);
	// Nothing is checked here: the colour space and magic come back as whatever the stream held.
	header.colors = color_space(load_be32(bytes + kBitmapColorsField));
	header.dataSize = load_be32(bytes + kBitmapDataSizeField);
	return header;
}

std::optional<BitmapGeometry> bounds_geometry(const BRect& bounds)
{
	constexpr double kMaxSide = double(1u << 30);
	if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right)
		|| !std::isfinite(bounds.bottom))
		return std::nullopt;
	BitmapGeometry geometry;
	geometry.left = std::trunc(double(bounds.left));
	geometry.top = std::trunc(double(bounds.top));
	// Both edges count, hence the 1: -0.5 to 9.7 truncates to 0 and 9, which is 10 columns.
	const double width = std::trunc(double(bounds.right)) - geometry.left + 1;
	const double height = std::trunc(double(bounds.bottom)) - geometry.top + 1;
	// Tested before the casts below, because converting a double outside the range of uint32 is
	// undefined.
	if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide))
		return std::nullopt;
	geometry.width = uint32(width);
	geometry.height = uint32(height);
	return geometry;
}

bool bitmap_geometry(const TranslatorBitmap& header, BitmapGeometry* geometry)
{
	const std::optional<BitmapGeometry> pixels = bounds_geometry(header.bounds);
	if (!pixels)
		return false;
	*geometry = *pixels;
	// From here on *geometry is filled in even if the result is false; only bad bounds leave it
	// untouched.
	geometry->rowBytes = header.rowBytes;
	// Widened to 64 bits so the products cannot wrap: a width of 2^30 needs 2^32 bytes a row,
	// which in 32 bits would be 0 and pass.
	return uint64(header.rowBytes) >= 4 * uint64(geometry->width)
		&& uint64(header.dataSize) >= uint64(header.rowBytes) * geometry->height;
}

status_t begin_bitmap_stream(const TranslatorBitmap& header, BPositionIO* out)
{
	// Sizing first means that an output refusing the size receives no bytes.
	HG_TRY(set_output_size(out, kBitmapHeaderSize + uint64(header.dataSize)));
	uint8 bytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(header, bytes);
	return write_exactly(out, bytes, sizeof bytes);
}
