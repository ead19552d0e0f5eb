#include "png_record.h"

#include <cmath>
#include <numeric>
#include <strings.h>
#include <vector>

#include "../bitmap_header.h"

namespace {

// Bounds are floats, which hold every integer up to here exactly.
constexpr double kLargestExactCoordinate = double(1 << 24);

void add_text(std::vector<png_text>* texts, const char* keyword, const std::string& text)
{
	if (text.empty())
		return;
	png_text chunk{};
	chunk.compression = PNG_ITXT_COMPRESSION_NONE;
	chunk.key = const_cast<char*>(keyword);
	chunk.text = const_cast<char*>(text.c_str());
	chunk.lang = const_cast<char*>("");
	chunk.lang_key = const_cast<char*>("");
	texts->push_back(chunk);
}

}  // namespace

void set_record_chunks(png_structp png, png_infop info, const BRect& bounds,
	const PictureRecord& record)
{
	std::vector<png_text> texts;
	add_text(&texts, "Author", record.author);
	add_text(&texts, "Comment", record.comment);
	add_text(&texts, "Source", record.machine);
	if (!texts.empty())
		png_set_text(png, info, texts.data(), int(texts.size()));

	const BitmapGeometry geometry = bounds_geometry(bounds).value_or(BitmapGeometry{});
	const double left = geometry.left;
	const double top = geometry.top;
	const bool placed = left != 0 || top != 0;
	if (placed && std::fabs(left) <= INT32_MAX && std::fabs(top) <= INT32_MAX)
		png_set_oFFs(png, info, png_int_32(left), png_int_32(top), PNG_OFFSET_PIXEL);

	// pHYs counts pixels per unit along each axis: a pixel twice as tall
	// as wide is two per unit across and one down.
	if (record.pixelWidth != record.pixelHeight)
		png_set_pHYs(png, info, record.pixelHeight, record.pixelWidth, PNG_RESOLUTION_UNKNOWN);
}

BRect bounds_from_offset(png_structp png, png_infop info, uint32 width, uint32 height)
{
	png_int_32 x = 0, y = 0;
	int unit = 0;
	double left = 0, top = 0;
	if (png_get_oFFs(png, info, &x, &y, &unit) != 0 && unit == PNG_OFFSET_PIXEL && x >= 0
		&& y >= 0 && double(x) + width - 1 <= kLargestExactCoordinate
		&& double(y) + height - 1 <= kLargestExactCoordinate) {
		left = x;
		top = y;
	}
	return BRect(float(left), float(top), float(left + width - 1), float(top + height - 1));
}

void keep_record_text(const PNGText& text, PictureRecord* record)
{
	// Keywords are told apart by case, but a common writer keeps its
	// comment as "comment".
	const char* keyword = text.keyword.c_str();
	std::string* field = nullptr;
	if (strcasecmp(keyword, "Author") == 0)
		field = &record->author;
	else if (strcasecmp(keyword, "Comment") == 0)
		field = &record->comment;
	else if (strcasecmp(keyword, "Source") == 0)
		field = &record->machine;
	if (field != nullptr && field->empty())
		*field = text.text;
}

void read_pixel_shape(png_structp png, png_infop info, PictureRecord* record)
{
	// A pixel is as wide as 1 / x units and as tall as 1 / y: y wide
	// against x tall, in the smallest whole numbers.
	png_uint_32 x = 0, y = 0;
	int unit = 0;
	if (png_get_pHYs(png, info, &x, &y, &unit) == 0 || x == 0 || y == 0)
		return;
	const png_uint_32 common = std::gcd(x, y);
	if (y / common <= INT32_MAX && x / common <= INT32_MAX) {
		record->pixelWidth = y / common;
		record->pixelHeight = x / common;
	}
}
