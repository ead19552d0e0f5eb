// The command line of halvorengraphe as the parser reads it, and the
// parser itself: a module of its own, libhalvorengraphe-options.so beside
// the kits, which the command loads for any command line but the plain
// "convert IN OUT". The parser (CLI11) and the C++ streams it sets up take
// a small conversion a good part of its start, which that conversion
// never needs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/commands/commands.h"
#include "host/commands/verbosity.h"
#include "host/files/input_limits.h"

constexpr const char* kOptionsModule = "libhalvorengraphe-options.so";
constexpr const char* kParseEntry = "hg_parse_command_line";

struct Arguments {
	std::string aspect;
	std::string colors;
	std::string palette = "adaptive";
	std::string dither = "floyd-steinberg";
	uint32 channelBits = 8;
	std::vector<std::string> convertFiles;
	std::string folder;
	std::string typeName;
	unsigned jobs = 0;
	uint32 fit = 0;
	uint32 scale = 1;
	bool sync = false;
	InputLimits limits;
	std::string listFile;
	bool nullSeparated = false;
	bool keepFolders = false;
	bool beside = false;
	bool shiftJISNames = false;
	std::optional<std::string> userName, comment;
	ConvertOptions options;
	std::vector<std::string> identifyFiles;
	bool identifyJSON = false;
	bool identifyVerbose = false;
	ThumbnailRequest thumbnail;
	std::optional<Verbosity> verbosity;  // -q or -v, the later one
};

// The subcommand the command line names, and what was given to it.
struct Commands {
	bool convert = false;
	bool identify = false;
	bool thumbnail = false;
	bool list = false;
	size_t givenMaxPixels = 0;  // --max-pixels given before or after thumbnail
};

constexpr const char* kSubcommands[] = {"convert", "identify", "thumbnail", "list"};

// Reads the words of the command line into arguments and commands: -1
// when the command goes on, otherwise its exit status (help, the
// version, a usage error).
extern "C" __attribute__((visibility("default"))) int hg_parse_command_line(std::vector<std::string>* words, Arguments* arguments,
	Commands* commands);
