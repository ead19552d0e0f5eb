// Text from files and file names as a terminal shows it: a comment, a
// PNG text or a name may hold control characters (ESC [2J clears the
// screen, ESC ] 0; ... BEL retitles the window), which are shown as
// escapes instead of reaching the terminal.
#pragma once

#include <string>

// Each C0 control, DEL, C1 control (U+0080 to U+009F) and byte that is
// not part of valid UTF-8 as \xHH (\uHHHH for a C1 control); with
// keepLineFeeds, line feeds stay, as in text of many lines.
std::string shown(const std::string& text, bool keepLineFeeds = false);
