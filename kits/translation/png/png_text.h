// The text chunks of PNG, as their bytes stand:
//   tEXt  keyword, NUL, text in Latin-1
//   zTXt  keyword, NUL, method 0, the Latin-1 text deflated (zlib)
//   iTXt  keyword, NUL, compression flag, method 0, language tag, NUL,
//         translated keyword, NUL, text in UTF-8 (deflated when the flag
//         is 1)
// A keyword is 1 to 79 Latin-1 characters; no text holds a NUL.
#pragma once

#include <optional>
#include <string>

#include "../translation_defs.h"

struct PNGText {
	std::string keyword;  // as stored
	std::string text;     // UTF-8
};

// The keyword and text of a chunk named name ("tEXt", "zTXt" or "iTXt"),
// or nothing when it is none of them, is malformed, or its text inflates
// to more than longest bytes. Some writers put UTF-8 in tEXt and zTXt
// too; there it is taken as it is, as text in Latin-1 is hardly ever
// valid UTF-8 beyond its ASCII.
std::optional<PNGText> parse_text_chunk(const char* name, const uint8* data, size_t size,
	size_t longest);
