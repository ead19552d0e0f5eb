#include "png_record.h"

#include <cmath>
#include <iconv.h>
#include <numeric>
#include <optional>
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

// The text in UTF-8, or nothing when it is not valid in the encoding.
std::optional<std::string> utf8_from(const char* encoding, std::string text)
{
	iconv_t converter = iconv_open("UTF-8", encoding);
	if (converter == iconv_t(-1))
		return std::nullopt;
	// No character of these encodings grows by more than twice.
	std::string utf8(2 * text.size(), '\0');
	char* in = text.data();
	size_t inLeft = text.size();
	char* out = utf8.data();
	size_t outLeft = utf8.size();
	const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
	iconv_close(converter);
	if (converted == size_t(-1))
		return std::nullopt;
	utf8.resize(utf8.size() - outLeft);
	return utf8;
}

// iTXt holds UTF-8, tEXt and zTXt Latin-1; but some writers put UTF-8 in
// those too, which is taken as it is, as text in Latin-1 is hardly ever
// valid UTF-8 beyond its ASCII.
std::string text_of(const png_text& chunk)
{
	const std::string text = chunk.text != nullptr ? chunk.text : "";
	const bool international = chunk.compression == PNG_ITXT_COMPRESSION_NONE
		|| chunk.compression == PNG_ITXT_COMPRESSION_zTXt;
	if (international)
		return text;
	if (std::optional<std::string> utf8 = utf8_from("UTF-8", text))
		return *utf8;
	return utf8_from("ISO-8859-1", text).value_or("");
}

}  // namespace

void set_record_chunks(png_structp png, png_infop info, const BRect& bounds,
	const PictureRecord& record)
{
	std::vector<png_text> texts;
	add_text(&texts, "Author", record.author);
	add_text(&texts, "Comment", record.comment);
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

PictureRecord record_from_chunks(png_structp png, png_infop info)
{
	PictureRecord record;
	png_textp texts = nullptr;
	const int count = png_get_text(png, info, &texts, nullptr);
	// From the last to the first, so that the first of a keyword stays.
	// Keywords are told apart by case, but a common writer keeps its
	// comment as "comment".
	for (int i = count - 1; i >= 0; i--) {
		if (strcasecmp(texts[i].key, "Author") == 0)
			record.author = text_of(texts[i]);
		else if (strcasecmp(texts[i].key, "Comment") == 0)
			record.comment = text_of(texts[i]);
	}

	// A pixel is as wide as 1 / x units and as tall as 1 / y: y wide
	// against x tall, in the smallest whole numbers.
	png_uint_32 x = 0, y = 0;
	int unit = 0;
	if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && x > 0 && y > 0) {
		const png_uint_32 common = std::gcd(x, y);
		if (y / common <= INT32_MAX && x / common <= INT32_MAX) {
			record.pixelWidth = y / common;
			record.pixelHeight = x / common;
		}
	}
	return record;
}
