#include "shift_jis_text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Code page 932 is Shift-JIS with the NEC rows the PC-98's files use;
// plain Shift-JIS where the system lacks it.
iconv_t open_converter(const char* to, const char* from, const char* fallbackTo,
	const char* fallbackFrom)
{
	iconv_t converter = iconv_open(to, from);
	if (converter == iconv_t(-1))
		converter = iconv_open(fallbackTo, fallbackFrom);
	return converter;
}

iconv_t open_writing_converter()
{
	return open_converter("CP932", "UTF-8", "SHIFT_JIS", "UTF-8");
}

iconv_t open_reading_converter()
{
	return open_converter("UTF-8", "CP932", "UTF-8", "SHIFT_JIS");
}

// The bytes of the UTF-8 character that starts text, or 1 for a byte
// that starts none.
size_t utf8_length(std::string_view text)
{
	const unsigned char lead = static_cast<unsigned char>(text[0]);
	const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
	if (length > text.size())
		return 1;
	for (size_t i = 1; i < length; i++)
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
			return 1;
	return length;
}

// Text that reads the same in both encodings, so that no converter is
// opened for it: ASCII but for the two bytes plain Shift-JIS reads as
// the yen sign and the overline.
bool same_in_both(std::string_view text)
{
	return std::all_of(text.begin(), text.end(), [](char c) {
		return static_cast<unsigned char>(c) < 0x80 && c != 0x5C && c != 0x7E;
	});
}

// The byte that ends a MAG prologue's comment.
constexpr char kPrologueEnd = 0x1A;

// Runs text through the converter into result. At each sequence it cannot
// convert, invalid is asked how many bytes to pass over (after adding what
// stands for them to result), or 0 to stop there; returns whether the
// whole text was converted or passed over.
template <typename Invalid>
bool convert(iconv_t converter, std::string_view text, std::string* result, Invalid invalid)
{
	char* in = const_cast<char*>(text.data());
	size_t inLeft = text.size();
	char buffer[256];
	while (inLeft > 0) {
		char* out = buffer;
		size_t outLeft = sizeof buffer;
		const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
		result->append(buffer, size_t(out - buffer));
		if (converted != size_t(-1) || errno == E2BIG)
			continue;
		const size_t skipped = invalid(std::string_view(in, inLeft));
		if (skipped == 0)
			return false;
		in += skipped;
		inLeft -= skipped;
		iconv(converter, nullptr, nullptr, nullptr, nullptr);
	}
	return true;
}

// Converts one run that holds no kPrologueEnd.
void convert_run(iconv_t converter, std::string_view run, ShiftJISText* result)
{
	if (converter == iconv_t(-1)) {
		// Without a converter only ASCII is known for certain.
		for (size_t i = 0; i < run.size(); i += utf8_length(run.substr(i))) {
			const bool ascii = static_cast<unsigned char>(run[i]) < 0x80;
			result->bytes += ascii ? run[i] : kShiftJISReplacement;
			result->replaced |= !ascii;
		}
		return;
	}
	// A character Shift-JIS lacks, or bytes that are not UTF-8: one
	// replacement, and on with the next character.
	convert(converter, run, &result->bytes, [result](std::string_view rest) {
		result->bytes += kShiftJISReplacement;
		result->replaced = true;
		return utf8_length(rest);
	});
}

}  // namespace

ShiftJISText shift_jis_from_utf8(std::string_view utf8)
{
	ShiftJISText result;
	if (same_in_both(utf8) && utf8.find(kPrologueEnd) == std::string_view::npos) {
		result.bytes = utf8;
		return result;
	}
	iconv_t converter = open_writing_converter();
	size_t start = 0;
	for (size_t i = 0; i <= utf8.size(); i++) {
		if (i < utf8.size() && utf8[i] != kPrologueEnd)
			continue;
		convert_run(converter, utf8.substr(start, i - start), &result);
		if (i < utf8.size()) {
			result.bytes += kShiftJISReplacement;
			result.replaced = true;
		}
		start = i + 1;
	}
	if (converter != iconv_t(-1))
		iconv_close(converter);
	return result;
}

size_t shift_jis_prefix_length(std::string_view text, size_t limit)
{
	size_t length = 0;
	while (length < text.size()) {
		const unsigned char lead = static_cast<unsigned char>(text[length]);
		const size_t size = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
		if (length + size > limit)
			break;
		length += size;
	}
	return std::min(length, text.size());
}

std::string utf8_from_shift_jis(const std::string& text)
{
	if (same_in_both(text))
		return text;
	iconv_t converter = open_reading_converter();
	std::string result;
	if (converter == iconv_t(-1)) {
		// Without a converter only ASCII is known for certain.
		for (char c : text)
			result += (c & 0x80) != 0 ? kReplacement : std::string(1, c);
		return result;
	}
	// An invalid or truncated sequence: one replacement for its first
	// byte, and on with the next.
	convert(converter, text, &result, [&result](std::string_view) {
		result += kReplacement;
		return size_t(1);
	});
	iconv_close(converter);
	return result;
}

std::string record_field_text(const std::string& stored)
{
	const std::string padding(" \0", 2);
	const size_t start = stored.find_first_not_of(padding);
	if (start == std::string::npos)
		return std::string();
	return utf8_from_shift_jis(stored.substr(start, stored.find_last_not_of(padding) - start + 1));
}

std::optional<std::string> utf8_from_valid_shift_jis(const std::string& text)
{
	if (same_in_both(text))
		return text;
	iconv_t converter = open_reading_converter();
	if (converter == iconv_t(-1))
		return std::nullopt;
	std::string result;
	const bool valid = convert(converter, text, &result, [](std::string_view) { return size_t(0); });
	iconv_close(converter);
	if (!valid)
		return std::nullopt;
	return result;
}
