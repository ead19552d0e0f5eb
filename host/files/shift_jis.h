// Text from the files of the time, which wrote Shift-JIS (with the PC-98's
// extra rows), as UTF-8 for terminals and JSON.
#pragma once

#include <optional>
#include <string>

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
