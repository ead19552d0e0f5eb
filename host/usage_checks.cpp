/*
 * Explains command line mistakes to the user. The validators run while CLI11 parses and return an
 * empty string for a good value or the complaint for a bad one. When parsing fails,
 * usage_failure() picks its wording by the type of the error and by whether a command was parsed.
 */
#include "usage_checks.h"

#include <strings.h>

namespace {

std::vector<std::string> command_names(const CLI::App* app)
{
	std::vector<std::string> names;
	// The empty filter makes CLI11 list every subcommand, parsed or not.
	for (const CLI::App* command : app->get_subcommands({}))
		names.push_back(command->get_name());
	return names;
}

// What to say when no command was named, or an unknown one.
std::string missing_command(const CLI::App* app)
{
	const std::vector<std::string> names = command_names(app);
	for (const std::string& word : app->remaining()) {
		// An empty word would pass as a prefix of every name below.
		if (word.empty() || word[0] == '-')
			continue;
		for (const std::string& name : names) {
			// The typed word must be a prefix: "sta" would suggest "start", but "strat" would not.
			// The first match wins.
			if (name.compare(0, word.size(), word) == 0)
				return word + " is not a command; did you mean " + name + "?";
		}
		return word + " is not a command; the commands are " + joined_words(names, " and ");
	}
	return "name a command: " + joined_words(names, " or ");
}

}  // namespace

std::string joined_words(const std::vector<std::string>& words, const char* last)
{
	std::string text;
	for (size_t i = 0; i < words.size(); i++) {
		// Three words with " or " give "a, b or c"; a single word gets no separator.
		if (i > 0)
			text += i + 1 == words.size() ? last : ", ";
		text += words[i];
	}
	return text;
}

CLI::Validator whole_number(unsigned low, unsigned high)
{
	return CLI::Validator(
		[low, high](std::string& value) -> std::string {
			char* end = nullptr;
			errno = 0;
			// strtoul() accepts a minus sign and wraps the value, so such input leaves end null
			// and is refused below, as is empty input. "12x" stops at the x, and overflow sets
			// errno.
			unsigned long number = value.empty() || value[0] == '-' ? 0
				: std::strtoul(value.c_str(), &end, 10);
			if (end == nullptr || *end != '\0' || errno != 0 || number < low || number > high)
				return value + " is not a whole number from " + std::to_string(low) + " to "
					+ std::to_string(high);
			return std::string();
		},
		std::string());
}

CLI::Validator one_of(const std::vector<std::string>& words)
{
	return CLI::Validator(
		[words](std::string& value) -> std::string {
			for (const std::string& word : words) {
				if (strcasecmp(value.c_str(), word.c_str()) == 0) {
					// The option receives the listed spelling, whatever case was typed.
					value = word;
					return std::string();
				}
			}
			return value + " is not one of " + joined_words(words, " or ");
		},
		std::string());
}

std::string usage_failure(const CLI::App* app, const CLI::Error& error)
{
	std::string message = error.what();
	if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && app->get_subcommands().empty())
		message = missing_command(app);
	else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
		message = app->get_subcommands().front()->get_name() + ": " + message;
	else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
		// Passing true also collects the leftovers of subcommands.
		std::vector<std::string> extras = app->remaining(true);
		const std::string first = extras.empty() ? std::string("argument") : extras.front();
		message = !first.empty() && first[0] == '-' ? "unknown option " + first
			: "unexpected argument " + first;
	}
	return "translate: " + message + "\nRun with --help for more information.\n";
}
