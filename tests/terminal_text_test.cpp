// Text shown on a terminal: every control character becomes an escape,
// everything else stays as it is.
#include <gtest/gtest.h>

#include "host/records/terminal_text.h"

namespace {

// One row: text and keepLineFeeds go in, expected must come out byte for byte.
struct ShownCase {
	const char* name;
	std::string text;
	bool keepLineFeeds;
	std::string expected;
};

// Literals such as "\x9b" "2J" are split because a hex escape takes in every hex digit after it,
// and 2 is one. The NUL row gives its length, 3, since a plain literal would end at the NUL. In
// the Shift-JIS row the second byte, 0x4A, is ASCII J and stays, while 0x83 alone is escaped.
const ShownCase kShownCases[] = {
	{"plain text", "title.mag: 640x400", false, "title.mag: 640x400"},
	{"clear screen and retitle", "\x1b[2J\x1b]0;owned\x07", false, "\\x1B[2J\\x1B]0;owned\\x07"},
	{"line feed and carriage return", "a\r\nb", false, "a\\x0D\\x0Ab"},
	{"line feeds kept in many lines", "a\r\nb\n", true, "a\\x0D\nb\n"},
	{"DEL", "a\x7f", false, "a\\x7F"},
	{"a C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2J", false, "a\\u009B2J"},
	{"a lone C1 byte", "a\x9b" "2J", false, "a\\x9B2J"},
	{"accented letters and kana", "caf\xc3\xa9 \xe3\x82\xab", false, "caf\xc3\xa9 \xe3\x82\xab"},
	{"a Shift-JIS name", "\x83\x4a.mag", false, "\\x83J.mag"},
	{"an overlong slash", "\xc0\xaf", false, "\\xC0\\xAF"},
	{"a surrogate", "\xed\xa0\x80", false, "\\xED\\xA0\\x80"},
	{"a cut sequence at the end", "x\xe3\x82", false, "x\\xE3\\x82"},
	{"a NUL", std::string("a\0b", 3), false, "a\\x00b"},
};

}  // namespace

TEST(TerminalText, ControlCharactersBecomeEscapes)
{
	for (const ShownCase& test : kShownCases) {
		// Names the row in a failure, as all rows share one expectation.
		SCOPED_TRACE(test.name);
		EXPECT_EQ(shown(test.text, test.keepLineFeeds), test.expected);
	}
}
