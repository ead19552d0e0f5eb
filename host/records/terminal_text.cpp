/*
 * Copies a text and writes the characters that would steer a terminal as visible escapes. Bytes
 * below 0x80 are judged alone, while higher ones are first tried as the start of a UTF-8 sequence.
 */
#include "host/records/terminal_text.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0. Overlong
// forms, surrogates and code points beyond U+10FFFF are not valid.
size_t sequence_length(const std::string& text, size_t at, unsigned* codePoint)
{
	const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
	const unsigned lead = byte(at);
	size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
	if (length == 0 || at + length > text.size())
		return 0;
	// The mask leaves the lead's payload bits, and each further byte adds six: E3 81 82 gives 3,
	// 0xC1 and then 0x3042.
	unsigned value = lead & (0x7F >> length);
	for (size_t i = 1; i < length; i++) {
		if ((byte(at + i) & 0xC0) != 0x80)
			return 0;
		value = value << 6 | (byte(at + i) & 0x3F);
	}
	// Indexed by length: E0 80 80 yields 0, below the 0x800 that three bytes must reach, and is
	// refused as overlong.
	const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
	if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
		return 0;
	*codePoint = value;
	return length;
}

void append_escape(std::string* shownText, const char* format, unsigned value)
{
	char escape[8];
	std::snprintf(escape, sizeof escape, format, value);
	*shownText += escape;
}

}  // namespace

std::string shown(const std::string& text, bool keepLineFeeds)
{
	std::string result;
	result.reserve(text.size());
	for (size_t at = 0; at < text.size();) {
		const unsigned char byte = static_cast<unsigned char>(text[at]);
		if (byte < 0x80) {
			if ((byte < 0x20 && !(keepLineFeeds && byte == '\n')) || byte == 0x7F)
				append_escape(&result, "\\x%02X", byte);
			else
				result += char(byte);
			at++;
			continue;
		}
		unsigned codePoint = 0;
		const size_t length = sequence_length(text, at, &codePoint);
		if (length == 0) {
			// One byte is skipped, not the supposed sequence, so a character after a broken start
			// survives: E3 41 shows as \xE3A.
			append_escape(&result, "\\x%02X", byte);
			at++;
		} else if (codePoint <= 0x9F) {
			append_escape(&result, "\\u%04X", codePoint);
			at += length;
		} else {
			result.append(text, at, length);
			at += length;
		}
	}
	return result;
}
