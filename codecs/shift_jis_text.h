// Text of the files of the time, which wrote Shift-JIS (with the PC-98's
// extra rows), as UTF-8 for terminals, JSON and desktops, and back.
#pragma once

#include <optional>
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

// Every byte that does not begin a valid character becomes U+FFFD, so
// nothing is dropped unseen and the result is always valid UTF-8.
std::string utf8_from_shift_jis(const std::string& text);

// A text field of a file's record as a person reads it: without the
// blanks and zero bytes that pad it or set it apart, in UTF-8.
std::string record_field_text(const std::string& stored);

// The UTF-8 form of Shift-JIS text that is valid throughout, such as a
// file name from an old disk; nothing when any byte is not, so that a
// name is never guessed.
std::optional<std::string> utf8_from_valid_shift_jis(const std::string& text);
