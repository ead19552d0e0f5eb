// halvorengraphe: converts MAKI, MAG and PNG images with the translator
// add-ons, which meet one another through the bitmap stream.
#include <CLI/CLI.hpp>

#include <cmath>
#include <algorithm>
#include <csignal>
#include <new>
#include <system_error>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "host/commands/add_on_settings.h"
#include "host/commands/commands.h"
#include "host/records/terminal_text.h"
#include "host/files/output_file.h"
#include "host/pipeline/scale.h"
#include "host/files/standard_output.h"
#include "host/commands/translator_folders.h"
#include "host/commands/usage_checks.h"
#include "host/commands/verbosity.h"

namespace {

// Under every command's help.
constexpr const char* kFooter = R"(
Translators are loaded from the folders in $HALVORENGRAPHE_TRANSLATORS
(separated by colons) when it is set, otherwise from the translators folder
next to the program or the installed one.

Exit status: 0 when everything succeeded, 1 when any file failed, 2 for a
usage error. See halvorengraphe(1).
)";

// Under convert's help only.
constexpr const char* kConvertFooter = R"(
Output types: .png, .mag, .ppm, .pam, .pnm and .bits (the raw bitmap stream)
are known by the extension of OUT; --type names one for standard output or a
folder. "-" is standard input as IN and standard output as OUT.

Each output file is written to a temporary file (.halvorengraphe-NAME.XXXXXX) in its
own folder and renamed into place only when the translation succeeded, so a
failed or interrupted conversion leaves no partial file and never damages an
existing one. Devices, FIFOs, sockets and descriptors such as /dev/stdout are
written where they stand, once the translation succeeded.
)";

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
};

int usage_error(const std::string& message)
{
	std::fprintf(stderr, "halvorengraphe: %s\nRun with --help for more information.\n",
		shown(message).c_str());
	return kUsageError;
}

SettingsRequest settings_of(const Arguments& arguments)
{
	SettingsRequest request;
	if (!arguments.aspect.empty())
		request.aspectMode = int8(arguments.aspect == "correct" ? 1 : 0);
	if (!arguments.colors.empty())
		request.encodeMode = int8(arguments.colors == "256" ? 1 : 0);
	return request;
}

// The colours a MAG file gets of a picture of more than it holds.
ReductionChoice reduction_of(const Arguments& arguments)
{
	ReductionChoice choice;
	choice.colours = arguments.colors == "16" ? 16 : 256;
	choice.adaptive = arguments.palette == "adaptive";
	choice.dither = arguments.dither != "none";
	choice.channelBits = arguments.channelBits;
	return choice;
}

// The output named as a folder, or one that is a folder.
bool names_folder(const std::string& output)
{
	struct stat status;
	return (!output.empty() && output.back() == '/')
		|| (::stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

int run_convert(const TranslatorRoster& roster, const Arguments& arguments)
{
	std::optional<ImageType> type;
	if (!arguments.typeName.empty())
		type = image_type_named(arguments.typeName);
	if (arguments.fit != 0 && arguments.scale > 1)
		return usage_error("--fit and --scale cannot be combined");
	if (arguments.palette == "fixed" && arguments.channelBits != 8)
		return usage_error("--channel-bits needs the adaptive palette; the fixed one is the "
			"translator's own");
	if (arguments.nullSeparated && arguments.listFile.empty())
		return usage_error("--null goes with --files-from LIST");

	if (arguments.beside && !arguments.folder.empty())
		return usage_error("--beside and -o cannot be combined: outputs go beside their inputs "
			"or into a folder");
	if (arguments.beside && arguments.keepFolders)
		return usage_error("--keep-folders needs -o FOLDER; with --beside each output is in "
			"its input's folder");
	if (!arguments.folder.empty() || arguments.beside) {
		const std::string form = arguments.beside ? "--beside" : "-o " + arguments.folder;
		for (const std::string& input : arguments.convertFiles) {
			if (input == "-")
				return usage_error("standard input cannot be one of the inputs of " + form);
		}
		if (arguments.convertFiles.empty() && arguments.listFile.empty())
			return usage_error("convert " + form + " needs the inputs, or --files-from LIST");
		if (arguments.listFile == "-" && arguments.options.reportFile == "-")
			return usage_error("the list and the report cannot both be standard streams");
		BatchRequest batch;
		batch.inputs = arguments.convertFiles;
		batch.listFile = arguments.listFile;
		batch.listSeparator = arguments.nullSeparated ? '\0' : '\n';
		batch.folder = arguments.folder;
		batch.keepFolders = arguments.keepFolders;
		batch.beside = arguments.beside;
		batch.shiftJISNames = arguments.shiftJISNames;
		batch.type = type.value_or(*image_type_named("png"));
		batch.fit = arguments.fit;
		batch.scale = arguments.scale;
		batch.sync = arguments.sync;
		batch.limits = arguments.limits;
		batch.reduction = reduction_of(arguments);
		batch.userName = arguments.userName;
		batch.comment = arguments.comment;
		batch.jobs = arguments.jobs != 0 ? arguments.jobs
			: std::max(1u, std::thread::hardware_concurrency());
		batch.options = arguments.options;
		return convert_batch(roster, batch);
	}

	if (!arguments.listFile.empty())
		return usage_error("--files-from needs -o FOLDER for the outputs");
	if (arguments.keepFolders)
		return usage_error("--keep-folders needs -o FOLDER for the outputs");
	if (arguments.shiftJISNames)
		return usage_error("--shift-jis-names needs -o FOLDER or --beside, where outputs are "
			"named after their inputs");
	if (arguments.convertFiles.size() != 2)
		return usage_error(arguments.convertFiles.empty()
			? "convert needs IN and OUT, or -o FOLDER and the inputs"
			: "convert takes IN and OUT, or -o FOLDER and the inputs");
	const std::string& output = arguments.convertFiles[1];
	if (output != "-" && names_folder(output))
		return usage_error(output + " is a folder; to convert into it, use -o " + output);
	if (!type && output == "-")
		return usage_error("standard output needs --type " + image_type_choices());
	if (!type)
		type = image_type_of_path(output);
	if (!type)
		return usage_error("cannot tell the output type of " + output + "; name it "
			+ image_type_choices(true) + ", or give --type " + image_type_choices());
	if (output == "-" && arguments.options.reportFile == "-")
		return usage_error("the output and the report cannot both be standard output");
	ConversionRequest request{arguments.convertFiles[0], output, *type, arguments.fit,
		arguments.scale, arguments.sync, arguments.limits, reduction_of(arguments)};
	request.userName = arguments.userName;
	request.comment = arguments.comment;
	return convert_one(roster, request, arguments.options);
}

// --aspect and --colors, and how pictures become MAG files of as many
// colours, offered by the command and by each subcommand they matter to,
// so that their help shows them.
void add_settings_options(CLI::App* app, Arguments& arguments, bool writing)
{
	app->add_option("--aspect", arguments.aspect,
		"normal: rows as stored; correct: 200-line images get every row twice "
		"(the translator's initial choice)")
		->type_name("MODE")->check(one_of({"normal", "correct"}));
	if (writing)
		app->add_option("--colors", arguments.colors,
			"MAG files are written with at most 16 or 256 colours (initially 256)")
			->type_name("N")->check(one_of({"16", "256"}));
	if (!writing)
		return;
	app->add_option("--palette", arguments.palette,
		"A picture of more colours than its MAG file holds gets an adaptive palette chosen "
		"for it (the default) or the translator's fixed palette of 8 or 216 colours")
		->type_name("KIND")->check(one_of({"adaptive", "fixed"}));
	app->add_option("--dither", arguments.dither,
		"How an adaptive palette stands in for the colours it lacks: floyd-steinberg "
		"(the default) or none (each pixel takes the nearest colour)")
		->type_name("HOW")->check(one_of({"floyd-steinberg", "none"}));
	app->add_option("--channel-bits", arguments.channelBits,
		"MAG colours as a machine whose palette has BITS bits a channel shows them: 4 "
		"(4096 colours), 3 (512), or 8 (the default: full colour)")
		->type_name("BITS")->check(one_of({"8", "4", "3"}));
}

// --max-pixels and --max-input, offered by the command and by the
// subcommands that read files.
void add_limit_options(CLI::App* app, Arguments& arguments,
	uint64 defaultPixels = InputLimits{}.pixels)
{
	const std::string side = std::to_string(uint64(std::sqrt(double(defaultPixels))));
	app->add_option("--max-pixels", arguments.limits.pixels,
		"Refuse pictures of more than N pixels (default " + std::to_string(defaultPixels) + ", "
			+ side + " x " + side + ")")
		->type_name("N")->check(whole_number_from(1));
	app->add_option("--max-input", arguments.limits.heldBytes,
		"Refuse input from a pipe or device longer than SIZE, such as 64M (default 1G)")
		->type_name("SIZE")->transform(byte_size());
}

// The words of the command line with the first "--" taken out and every
// word after it that begins with "-" (but "-" itself, standard input or
// output) made a path that does not: "--report=x.mag" becomes
// "./--report=x.mag", the same file. So "--" ends the options wherever
// it stands, after operands too, where the parser alone would take the
// words after it as options again.
std::vector<std::string> operands_after_the_mark(int argc, char** argv)
{
	std::vector<std::string> words(argv, argv + argc);
	auto mark = std::find(words.begin() + (words.empty() ? 0 : 1), words.end(), "--");
	if (mark == words.end())
		return words;
	for (auto word = mark + 1; word != words.end(); ++word) {
		if (word->size() > 1 && (*word)[0] == '-')
			*word = "./" + *word;
	}
	words.erase(mark);
	return words;
}

// The subcommand the command line names, and what was given to it.
struct Commands {
	bool convert = false;
	bool identify = false;
	bool thumbnail = false;
	bool list = false;
	size_t givenMaxPixels = 0;  // --max-pixels given before or after thumbnail
};

constexpr const char* kSubcommands[] = {"convert", "identify", "thumbnail", "list"};

// Reads the words of the command line into arguments and commands; the
// exit status when that is all the command does (help, the version, a
// usage error).
std::optional<int> parse_command_line(std::vector<std::string>& words, Arguments& arguments,
	Commands* commands)
{
	// A subcommand's options are set up only where the command line names
	// it, or names none (for the usage and the help): setting them all up
	// would take much of a small conversion's time.
	const auto named = [&words](const char* name) {
		return std::find(words.begin() + (words.empty() ? 0 : 1), words.end(), name) != words.end();
	};
	const bool anyNamed = std::any_of(std::begin(kSubcommands), std::end(kSubcommands), named);
	const auto wanted = [&](const char* name) { return !anyNamed || named(name); };

	// The parser stays until the process ends, as the translators do:
	// taking its options apart on the way out would only cost time.
	static CLI::App* const parser = new CLI::App{
		"Converts MAKI, MAG, PNG and netpbm images with the system's translators.", "halvorengraphe"};
	CLI::App& app = *parser;
	app.footer(kFooter);
	app.require_subcommand(1);
	app.fallthrough();
	app.failure_message(usage_failure);
	app.set_version_flag("--version", "halvorengraphe " HG_VERSION);
	add_settings_options(&app, arguments, true);
	add_limit_options(&app, arguments);

	CLI::App* convert = app.add_subcommand("convert", "Convert IN to OUT, or many inputs into a folder");
	if (wanted("convert")) {
		convert->footer(std::string(kConvertFooter) + kFooter);
		convert->add_option("files", arguments.convertFiles, "IN OUT, or the inputs with -o")
			->type_name("FILE");
		convert->add_option("-o,--output-folder", arguments.folder,
			"Write one output per input into this folder")->type_name("FOLDER");
		convert->add_option("--type", arguments.typeName,
			"Output type: " + image_type_choices() + " (with -o or --beside, png unless given)")
			->type_name("TYPE")->check(one_of(image_type_names()));
		convert->add_option("-j,--jobs", arguments.jobs, "Convert N files at once (default: all cores)")
			->type_name("N")->check(whole_number(1, 4096));
		convert->add_option("--fit", arguments.fit,
			"Shrink the image so that neither side exceeds SIZE pixels (for thumbnails)")
			->type_name("SIZE")->check(whole_number(1, 1 << 30));
		convert->add_option("--scale", arguments.scale,
			"Enlarge the image N times (up to " + std::to_string(kLargestScale)
				+ "), every pixel a sharp square (for pixel art)")
			->type_name("N")->check(whole_number(1, kLargestScale));
		convert->add_option("--files-from", arguments.listFile,
			"With -o: also convert the files listed in LIST, one a line (\"-\": standard input)")
			->type_name("LIST");
		convert->add_flag("--keep-folders", arguments.keepFolders,
			"With -o: each output goes under its input's folders inside FOLDER, so that "
			"pictures of one name in different folders do not meet");
		convert->add_flag("--beside", arguments.beside,
			"Write each output beside its input, named after it with the extension of --type "
			"(png unless given); an input is never overwritten");
		convert->add_flag("--shift-jis-names", arguments.shiftJISNames,
			"With -o or --beside: name each output in UTF-8 from its input's name (and, with "
			"--keep-folders, folders) read as Shift-JIS; an input whose name is not Shift-JIS fails");
		convert->add_flag("--null", arguments.nullSeparated,
			"The paths of --files-from are separated by NUL bytes, as find -print0 writes them");
		convert->add_flag("--skip-existing", arguments.options.skipExisting,
			"Leave outputs that exist as they are and do not convert their inputs");
		CLI::Option* report = convert->add_option("--report", arguments.options.reportFile,
			"Write a JSON line for every input to FILE (\"-\": standard output)")->type_name("FILE");
		convert->add_option_function<std::string>("--report-append",
			[&arguments](const std::string& file) {
				arguments.options.reportFile = file;
				arguments.options.reportAppend = true;
			},
			"As --report, adding the lines to those FILE holds, so that runs again keep one report")
			->type_name("FILE")->excludes(report);
		// Of -q and -v, the later one counts.
		convert->add_flag_callback("-q,--quiet", [] { set_verbosity(Verbosity::kQuiet); },
			"Print failures only");
		convert->add_flag_callback("-v,--verbose", [] { set_verbosity(Verbosity::kVerbose); },
			"Also print a line for every file converted or skipped");
		convert->add_flag("--sync", arguments.sync,
			"Return only when every output is on the disk (new outputs are not flushed otherwise)");
		convert->add_option_function<std::string>("--user-name",
			[&arguments](const std::string& name) { arguments.userName = name; },
			"Record NAME as who made the picture, in place of the input's own (a MAG file "
			"keeps 19 bytes of Shift-JIS)")->type_name("NAME");
		convert->add_option_function<std::string>("--comment",
			[&arguments](const std::string& text) { arguments.comment = text; },
			"Record TEXT as the picture's comment, in place of the input's own")->type_name("TEXT");
		add_settings_options(convert, arguments, true);
		add_limit_options(convert, arguments);
	}

	CLI::App* identify = app.add_subcommand("identify",
		"Print each file's format, MIME type and size, or (--json, -v) all it records");
	if (wanted("identify")) {
		identify->footer(kFooter);
		identify->add_option("files", arguments.identifyFiles, "The files to describe")
			->type_name("FILE");
		CLI::Option* json = identify->add_flag("--json", arguments.identifyJSON,
			"One JSON object a line per file, with everything the file tells");
		identify->add_flag("-v,--verbose", arguments.identifyVerbose,
			"Everything the file tells, a line each")->excludes(json);
		add_settings_options(identify, arguments, false);
		add_limit_options(identify, arguments);
	}

	CLI::App* thumbnail = app.add_subcommand("thumbnail",
		"Write a PNG thumbnail of IN into the file OUT itself, as thumbnail services ask");
	if (wanted("thumbnail")) {
		thumbnail->add_option("input", arguments.thumbnail.input, "The image")
			->type_name("IN")->required();
		thumbnail->add_option("output", arguments.thumbnail.output, "The thumbnail file")
			->type_name("OUT")->required();
		thumbnail->add_option("-s,--size", arguments.thumbnail.size,
			"Largest side of the thumbnail (default 128)")
			->type_name("SIZE")->check(whole_number(1, 1 << 30));
		add_limit_options(thumbnail, arguments, kDesktopLimits.pixels);
	}

	CLI::App* list = app.add_subcommand("list", "List the loaded translators and their formats");
	list->footer(kFooter);

	std::vector<char*> pointers;
	for (std::string& word : words)
		pointers.push_back(word.data());
	try {
		app.parse(int(pointers.size()), pointers.data());
	} catch (const CLI::ParseError& error) {
		// Help and version go out through standard output's own buffer, so
		// that a failure to write them is seen with its reason at the end.
		std::ostringstream text;
		const int status = app.exit(error, text, std::cerr);
		std::fputs(text.str().c_str(), stdout);
		return status == 0 ? kAllSucceeded : kUsageError;
	}
	commands->convert = convert->parsed();
	commands->identify = identify->parsed();
	commands->thumbnail = thumbnail->parsed();
	commands->list = list->parsed();
	if (commands->thumbnail)
		commands->givenMaxPixels = app.count("--max-pixels") + thumbnail->count("--max-pixels");
	return std::nullopt;
}

// Whether the words are "convert IN OUT" and nothing else, two operands
// that the parser could take for nothing but files: that command line,
// the most common one, is read without setting the parser up, which costs
// a small conversion a good part of its time.
bool plain_conversion(const std::vector<std::string>& words)
{
	if (words.size() != 4 || words[1] != "convert")
		return false;
	for (size_t i = 2; i < words.size(); i++) {
		const std::string& word = words[i];
		if (word.empty() || word[0] == '-'
			|| std::find(std::begin(kSubcommands), std::end(kSubcommands), word)
				!= std::end(kSubcommands))
			return false;
	}
	return true;
}

int run(int argc, char** argv)
{
	std::vector<std::string> words = operands_after_the_mark(argc, argv);
	Arguments arguments;
	Commands commands;
	if (plain_conversion(words)) {
		arguments.convertFiles = {words[2], words[3]};
		commands.convert = true;
	} else if (std::optional<int> status = parse_command_line(words, arguments, &commands)) {
		return *status;
	}

	if (commands.identify && arguments.identifyFiles.empty())
		return usage_error("identify needs the files to describe");

	// The translators stay loaded until the process ends: unloading them
	// on the way out would only cost time.
	static TranslatorRoster* const loaded = new TranslatorRoster;
	TranslatorRoster& roster = *loaded;
	TranslatorLoad load = load_translators(roster);
	if (commands.list)
		return list_translators(roster, load);
	// Without a translator every file would fail, each for a reason that
	// is not its own.
	if (roster.CountTranslators() == 0) {
		report_load_problems(roster, load);
		return kSomeFailed;
	}
	if (auto failure = apply_settings(roster, settings_of(arguments)))
		return usage_error(std::string(!arguments.aspect.empty() ? "--aspect" : "--colors") + ": "
			+ *failure);
	if (commands.identify)
		return identify_files(roster, arguments.identifyFiles,
			arguments.identifyJSON ? IdentifyStyle::kJSON
			: arguments.identifyVerbose ? IdentifyStyle::kVerbose : IdentifyStyle::kLine,
			arguments.limits);
	if (commands.convert)
		return run_convert(roster, arguments);
	if (commands.thumbnail) {
		// Its own lower pixel limit unless one is given.
		const uint64 pixels
			= commands.givenMaxPixels > 0 ? arguments.limits.pixels : kDesktopLimits.pixels;
		arguments.thumbnail.limits = arguments.limits;
		arguments.thumbnail.limits.pixels = pixels;
		return make_thumbnail(roster, arguments.thumbnail);
	}
	return kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
	guard_standard_descriptors();
	int status = kSomeFailed;
	// The version alone needs nothing set up: no options, no signal
	// handling, no translators.
	if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
		std::fputs("halvorengraphe " HG_VERSION "\n", stdout);
		status = kAllSucceeded;
	} else {
		// A file grown beyond the size limit, or a pipe whose reader has
		// gone, is a failed write of that output, seen as EFBIG or EPIPE:
		// the conversion fails with its temporary file removed, and a batch
		// goes on with the other files.
		std::signal(SIGXFSZ, SIG_IGN);
		std::signal(SIGPIPE, SIG_IGN);
		install_cleanup_on_signals();
		// Caught here, not left to end the program, so that the stack
		// unwinds and every temporary file on it is removed.
		try {
			status = run(argc, argv);
		} catch (const std::bad_alloc&) {
			std::fprintf(stderr, "halvorengraphe: out of memory\n");
		} catch (const std::system_error& error) {
			std::fprintf(stderr, "halvorengraphe: %s\n", error.what());
		}
	}
	if (auto failure = standard_output_failure()) {
		std::fprintf(stderr, "halvorengraphe: cannot write to standard output: %s\n", failure->c_str());
		if (status == kAllSucceeded)
			status = kSomeFailed;
	}
	return status;
}
