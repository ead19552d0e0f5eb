// The command's subcommands. Each returns the exit status: 0 when
// everything succeeded, 1 when any file failed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kits/translation/translator_roster.h"
#include "host/pipeline/conversion.h"
#include "host/commands/translator_folders.h"

constexpr int kAllSucceeded = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

// Prints "halvorengraphe: FILE: reason" on standard error.
void report_failure(const std::string& file, const std::string& reason);

// What convert does besides converting.
struct ConvertOptions {
	bool skipExisting = false;  // an output that exists is left as it is
	std::string reportFile;     // JSON Lines, one for each input; "-" standard output
	bool reportAppend = false;  // the lines go after those the file holds
};

int convert_one(const TranslatorRoster& roster, const ConversionRequest& request,
	const ConvertOptions& options);

struct BatchRequest {
	std::vector<std::string> inputs;
	std::string listFile;  // more inputs, listed in a file; "-" standard input
	char listSeparator = '\n';
	std::string folder;
	bool keepFolders = false;  // each output under its input's folders inside folder
	bool beside = false;       // each output in its input's folder, not in folder
	// Outputs named in UTF-8 from their inputs' Shift-JIS names (and kept
	// folders); an input whose name is not valid Shift-JIS fails.
	bool shiftJISNames = false;
	ImageType type;
	uint32 fit = 0;
	uint32 scale = 1;
	bool sync = false;
	InputLimits limits;
	ReductionChoice reduction{};
	std::optional<std::string> userName, comment;  // as ConversionRequest's
	unsigned jobs = 1;
	ConvertOptions options;
};

int convert_batch(const TranslatorRoster& roster, const BatchRequest& request);

struct ThumbnailRequest {
	std::string input;
	std::string output;  // a PNG, written into this very file
	uint32 size = 128;   // largest side; smaller images keep their size
	InputLimits limits = kDesktopLimits;
};

int make_thumbnail(const TranslatorRoster& roster, const ThumbnailRequest& request);

// One line each, one JSON object a line, or every field for people.
enum class IdentifyStyle { kLine, kJSON, kVerbose };

int identify_files(const TranslatorRoster& roster, const std::vector<std::string>& files,
	IdentifyStyle style, const InputLimits& limits);

int list_translators(const TranslatorRoster& roster, const TranslatorLoad& load);

// Says on standard error which add-ons did not load, and that none did
// when none did; whether there was anything to say.
bool report_load_problems(const TranslatorRoster& roster, const TranslatorLoad& load);
