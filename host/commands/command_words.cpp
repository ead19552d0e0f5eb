/*
 * Joins words into the readable lists of choices that usage errors quote.
 */
#include "host/commands/command_words.h"

#include "host/files/image_types.h"

std::string joined_words(const std::vector<std::string>& words, const char* last)
{
	std::string text;
	for (size_t i = 0; i < words.size(); i++) {
		// last brings its own spaces: "a", "b" with " or " give "a or b"; one word stands alone.
		if (i > 0)
			text += i + 1 == words.size() ? last : ", ";
		text += words[i];
	}
	return text;
}

std::string image_type_choices(bool extensions)
{
	return joined_words(extensions ? image_type_extensions() : image_type_names(), " or ");
}
