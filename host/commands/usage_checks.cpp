/*
 * Checks option values as CLI11 reads them and words the one message printed when parsing fails.
 * Each validator hands back an empty string to accept a value and a sentence to refuse it; the
 * size and word checks also rewrite the value in place, so what follows sees one normal form.
 * Numbers pass through a single strict decimal parser, which the size check shares for the digits
 * before its unit. The failure text is chosen by the error's class and by whether a subcommand had
 * been parsed.
 */
#include "host/commands/usage_checks.h"

#include <cctype>
#include <optional>
#include <strings.h>

#include "host/files/image_types.h"

namespace {

// The number that is the whole of text, in decimal digits alone (no sign,
// no blank), or nothing, also for a number beyond 64 bits.
std::optional<uint64_t> whole_number_in(const std::string& text)
{
	// Without this, the loop would not run and empty text would count as 0.
	if (text.empty())
		return std::nullopt;
	uint64_t number = 0;
	for (const char c : text) {
		if (!std::isdigit(static_cast<unsigned char>(c)))
			return std::nullopt;
		const uint64_t digit = uint64_t(c - '0');
		// Tested before multiplying, since unsigned overflow would wrap unnoticed: after
		// 1844674407370955161 a final 5 still fits 64 bits, a 6 does not.
		if (number > (UINT64_MAX - digit) / 10)
			return std::nullopt;
		number = number * 10 + digit;
	}
	return number;
}

// How far a unit of bytes shifts its number: none or B for bytes, K, M, G
// and T for powers of 1024, with "i" and "B" after them or not, in either
// case.
std::optional<unsigned> unit_shift(std::string unit)
{
	for (char& c : unit)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	if (unit.empty() || unit == "b")
		return 0;
	static const std::string kPrefixes = "kmgt";
	const size_t prefix = kPrefixes.find(unit[0]);
	const std::string rest = unit.substr(1);
	if (prefix == std::string::npos || !(rest.empty() || rest == "b" || rest == "i" || rest == "ib"))
		return std::nullopt;
	// The position in kPrefixes gives the power: "k" is at 0 and shifts by 10, "t" at 3 and shifts
	// by 40.
	return unsigned(10 * (prefix + 1));
}

std::vector<std::string> command_names(const CLI::App* app)
{
	std::vector<std::string> names;
	// The empty filter selects every subcommand defined; the overload without arguments gives only
	// those parsed.
	for (const CLI::App* command : app->get_subcommands({}))
		names.push_back(command->get_name());
	return names;
}

// What to say when no command was named, or an unknown one.
std::string missing_command(const CLI::App* app)
{
	const std::vector<std::string> names = command_names(app);
	for (const std::string& word : app->remaining()) {
		if (word.empty())
			continue;
		if (word[0] == '-')
			return "unknown option " + word;
		for (const std::string& name : names) {
			// A word that begins a command's name is taken as its short form; the first such name
			// wins.
			if (name.compare(0, word.size(), word) == 0)
				return word + " is not a command; did you mean " + name + "?";
		}
		return word + " is not a command; the commands are " + joined_words(names, " and ");
	}
	return "name a command: " + joined_words(names, " or ");
}

}  // namespace

CLI::Validator whole_number(uint64_t low, uint64_t high)
{
	return CLI::Validator(
		[low, high](std::string& value) -> std::string {
			const std::optional<uint64_t> number = whole_number_in(value);
			if (!number || *number < low || *number > high)
				return value + " is not a whole number from " + std::to_string(low) + " to "
					+ std::to_string(high);
			return std::string();
		},
		std::string());
}

CLI::Validator whole_number_from(uint64_t low)
{
	return CLI::Validator(
		[low](std::string& value) -> std::string {
			const std::optional<uint64_t> number = whole_number_in(value);
			if (!number || *number < low)
				return value + " is not a whole number of " + std::to_string(low) + " or more";
			return std::string();
		},
		std::string());
}

CLI::Validator byte_size()
{
	return CLI::Validator(
		[](std::string& value) -> std::string {
			size_t digits = 0;
			while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])))
				digits++;
			const std::optional<uint64_t> number = whole_number_in(value.substr(0, digits));
			const std::optional<unsigned> shift = unit_shift(value.substr(digits));
			// The limit is shifted down rather than the number up, so nothing overflows: with T,
			// 16777215 passes and 16777216 is refused.
			if (!number || !shift || *number == 0 || *number > (UINT64_MAX >> *shift))
				return value + " is not a size such as 64M or 1G";
			// "64M" becomes "67108864", so the option's own conversion sees plain digits.
			value = std::to_string(*number << *shift);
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
					// Takes the list's spelling, so later comparisons need not ignore case.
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
		// Asks recursively, because the leftover words may be held by the subcommand.
		std::vector<std::string> extras = app->remaining(true);
		const std::string first = extras.empty() ? std::string("argument") : extras.front();
		message = !first.empty() && first[0] == '-' ? "unknown option " + first
			: "unexpected argument " + first;
	}
	return "halvorengraphe: " + message + "\nRun with --help for more information.\n";
}
