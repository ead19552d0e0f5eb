// Words of the command's messages that the parser and the subcommands
// both use.
#pragma once

#include <string>
#include <vector>

// "a, b or c": the words in a sentence, last joining the last two.
std::string joined_words(const std::vector<std::string>& words, const char* last);
// "png, mag, ... or bits" (or their extensions), the output types offered.
std::string image_type_choices(bool extensions = false);
