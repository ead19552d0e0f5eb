// The checks of option values and the wording of every usage error: short
// lines prefixed "halvorengraphe:" that name the mistake.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "host/commands/command_words.h"

// A whole number from low to high.
CLI::Validator whole_number(uint64_t low, uint64_t high);
// A whole number of low or more, as large as it may be.
CLI::Validator whole_number_from(uint64_t low);
// A number of bytes with an optional unit of 1024 (K, M, G, T; "KiB",
// "kb" and the like alike), given on as the plain number of bytes.
CLI::Validator byte_size();
// One of the given words, case ignored.
CLI::Validator one_of(const std::vector<std::string>& words);

// The message for a parse error of the command, a subcommand or an option.
std::string usage_failure(const CLI::App* app, const CLI::Error& error);
