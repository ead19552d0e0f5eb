// Text for the prologue of a MAG file, which the machines of the time
// read as Shift-JIS (with the PC-98's extra rows).
#pragma once

#include <string>
#include <string_view>

struct ShiftJISText {
	std::string bytes;
	// Some character had no Shift-JIS form, or the text was not UTF-8,
	// and became kShiftJISReplacement.
	bool replaced = false;
};

constexpr char kShiftJISReplacement = '?';

// UTF-8 text in Shift-JIS; each character that has no form there, and
// each byte that does not begin a valid UTF-8 character, becomes one
// kShiftJISReplacement. So does the character 0x1A, which would end the
// prologue's comment.
ShiftJISText shift_jis_from_utf8(std::string_view utf8);

// The longest start of Shift-JIS text that fits in limit bytes without
// cutting a two-byte character in half.
size_t shift_jis_prefix_length(std::string_view text, size_t limit);
