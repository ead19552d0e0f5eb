#include "png_text.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <zlib.h>

namespace {

constexpr size_t kLongestKeyword = 79;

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

// A tEXt or zTXt text in UTF-8: as it stands when it is valid UTF-8
// already (some writers put UTF-8 there), otherwise read as Latin-1.
std::string utf8_of_plain_text(const std::string& text)
{
	if (std::optional<std::string> utf8 = utf8_from("UTF-8", text))
		return *utf8;
	return utf8_from("ISO-8859-1", text).value_or("");
}

// The text grows as it inflates, so that many small texts cost little.
std::optional<std::string> inflated(const uint8* data, size_t size, size_t longest)
{
	z_stream stream{};
	if (inflateInit(&stream) != Z_OK)
		return std::nullopt;
	stream.next_in = const_cast<Bytef*>(data);
	stream.avail_in = uInt(size);
	std::string text;
	int result = Z_OK;
	while (result == Z_OK && text.size() <= longest) {
		Bytef piece[16384];
		stream.next_out = piece;
		stream.avail_out = sizeof piece;
		result = inflate(&stream, Z_NO_FLUSH);
		text.append(reinterpret_cast<const char*>(piece), sizeof piece - stream.avail_out);
	}
	inflateEnd(&stream);
	if (result != Z_STREAM_END)
		return std::nullopt;
	return text;
}

// Reads the bytes up to the next NUL, and past it.
class Fields {
public:
	Fields(const uint8* data, size_t size) : fAt(data), fEnd(data + size) {}

	std::optional<std::string> UpToNul()
	{
		const void* nul = std::memchr(fAt, 0, size_t(fEnd - fAt));
		if (nul == nullptr)
			return std::nullopt;
		std::string field(reinterpret_cast<const char*>(fAt), static_cast<const uint8*>(nul) - fAt);
		fAt = static_cast<const uint8*>(nul) + 1;
		return field;
	}
	std::optional<uint8> Byte()
	{
		if (fAt == fEnd)
			return std::nullopt;
		return *fAt++;
	}
	const uint8* At() const { return fAt; }
	size_t Left() const { return size_t(fEnd - fAt); }

private:
	const uint8* fAt;
	const uint8* fEnd;
};

}  // namespace

std::optional<PNGText> parse_text_chunk(const char* name, const uint8* data, size_t size,
	size_t longest)
{
	const bool plain = std::strcmp(name, "tEXt") == 0;
	const bool deflated = std::strcmp(name, "zTXt") == 0;
	const bool international = std::strcmp(name, "iTXt") == 0;
	if (data == nullptr)
		return std::nullopt;
	Fields fields(data, size);
	std::optional<std::string> keyword = fields.UpToNul();
	if (!(plain || deflated || international) || !keyword || keyword->empty()
		|| keyword->size() > kLongestKeyword)
		return std::nullopt;

	bool compressed = deflated;
	if (international) {
		const std::optional<uint8> flag = fields.Byte();
		if (!flag || *flag > 1)
			return std::nullopt;
		compressed = *flag == 1;
	}
	if (compressed || international) {
		const std::optional<uint8> method = fields.Byte();
		if (!method || *method != 0)
			return std::nullopt;
	}
	if (international && (!fields.UpToNul() || !fields.UpToNul()))
		return std::nullopt;

	std::optional<std::string> text = compressed
		? inflated(fields.At(), fields.Left(), longest)
		: std::string(reinterpret_cast<const char*>(fields.At()), fields.Left());
	if (!text || text->size() > longest)
		return std::nullopt;
	// A text holds no NUL; where one stands anyway, it ends the text, as
	// for every reader that takes it as a C string.
	text->resize(std::min(text->size(), text->find('\0')));
	return PNGText{*keyword, international ? *text : utf8_of_plain_text(*text)};
}
