#include "host/files/shift_jis.h"

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Code page 932 is Shift-JIS with the NEC rows the PC-98's files use;
// plain Shift-JIS where the system lacks it.
iconv_t open_converter()
{
	iconv_t converter = iconv_open("UTF-8", "CP932");
	if (converter == iconv_t(-1))
		converter = iconv_open("UTF-8", "SHIFT_JIS");
	return converter;
}

}  // namespace

std::string utf8_from_shift_jis(const std::string& text)
{
	iconv_t converter = open_converter();
	std::string result;
	if (converter == iconv_t(-1)) {
		// Without a converter only ASCII is known for certain.
		for (char c : text)
			result += (c & 0x80) != 0 ? kReplacement : std::string(1, c);
		return result;
	}
	char* in = const_cast<char*>(text.data());
	size_t inLeft = text.size();
	char buffer[256];
	while (inLeft > 0) {
		char* out = buffer;
		size_t outLeft = sizeof buffer;
		const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
		result.append(buffer, size_t(out - buffer));
		if (converted != size_t(-1) || errno == E2BIG)
			continue;
		// An invalid or truncated sequence: one replacement for its first
		// byte, and on with the next.
		result += kReplacement;
		in++;
		inLeft--;
		iconv(converter, nullptr, nullptr, nullptr, nullptr);
	}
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
	iconv_t converter = open_converter();
	if (converter == iconv_t(-1))
		return std::nullopt;
	std::string result;
	char* in = const_cast<char*>(text.data());
	size_t inLeft = text.size();
	char buffer[256];
	bool valid = true;
	while (inLeft > 0 && valid) {
		char* out = buffer;
		size_t outLeft = sizeof buffer;
		const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
		result.append(buffer, size_t(out - buffer));
		valid = converted != size_t(-1) || errno == E2BIG;
	}
	iconv_close(converter);
	if (!valid)
		return std::nullopt;
	return result;
}
