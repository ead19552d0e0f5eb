/*
 * Turns the words of the command line into an Arguments and a Commands, or prints help, the
 * version or a usage error and hands back an exit status. A CLI11 parser is built whose options
 * point straight at the fields of Arguments, so parsing is what fills them, and two helpers add
 * the option groups that the command and its subcommands share. Both places bind the same field,
 * so such an option may stand before or after the subcommand's name. Defaults named in the help
 * are text only: an option left out leaves its field as the caller set it.
 */
#include "host/commands/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

#include "host/commands/usage_checks.h"
#include "host/files/image_types.h"
#include "host/pipeline/scale.h"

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

// --aspect and --colors, and how pictures become MAG files of as many
// colours, offered by the command and by each subcommand they matter to,
// so that their help shows them.
void add_settings_options(CLI::App* app, Arguments& arguments, bool writing)
{
	app->add_option("--aspect", arguments.aspect,
		"normal: rows as stored; correct: 200-line images get every row twice "
		"(the translator's initial choice)")
		->type_name("MODE")->check(one_of({"normal", "correct"}));
	// Without writing, as for identify, only --aspect is added, since the options from here on
	// concern how MAG files are made.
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
	// The square root is cut to a whole number, so the side shown is the largest square within the
	// limit: 1000000 gives 1000 x 1000, and so does 1000001. defaultPixels serves the help text
	// alone and is not stored in arguments.limits.
	const std::string side = std::to_string(uint64(std::sqrt(double(defaultPixels))));
	app->add_option("--max-pixels", arguments.limits.pixels,
		"Refuse pictures of more than N pixels (default " + std::to_string(defaultPixels) + ", "
			+ side + " x " + side + ")")
		->type_name("N")->check(whole_number_from(1));
	// transform rather than check, because check drops what a validator does to the text, while
	// here the size with its suffix has to be rewritten as a number before it is stored.
	app->add_option("--max-input", arguments.limits.heldBytes,
		"Refuse input from a pipe or device longer than SIZE, such as 64M (default 1G)")
		->type_name("SIZE")->transform(byte_size());
}

}  // namespace

// Returns -1 when the line was parsed and the program should go on, otherwise the status to exit
// with; Commands is filled only in the first case. Call it once per process: the parser is static,
// and adding the same options to it a second time would throw. The words must begin with the
// program's name, as argv does.
int hg_parse_command_line(std::vector<std::string>* wordsOfLine, Arguments* argumentsRead,
	Commands* commands)
{
	std::vector<std::string>& words = *wordsOfLine;
	Arguments& arguments = *argumentsRead;
	// A subcommand's options are set up only where the command line names
	// it, or names none (for the usage and the help): setting them all up
	// would take much of a small conversion's time.
	const auto named = [&words](const char* name) {
		// The first word is the program's own name and does not count, even if it equals a
		// subcommand; an empty list has nothing to skip. The match is by word alone, so a file
		// called "list" counts as well, which merely sets up more than needed.
		return std::find(words.begin() + (words.empty() ? 0 : 1), words.end(), name) != words.end();
	};
	const bool anyNamed = std::any_of(std::begin(kSubcommands), std::end(kSubcommands), named);
	// With "convert a.mag b.png" only convert gets its options; with "--help" alone no subcommand
	// is named and all of them do. A subcommand absent from kSubcommands would still work, but a
	// line naming only that one would set up the others too.
	const auto wanted = [&](const char* name) { return !anyNamed || named(name); };

	// The parser stays until the process ends, as the translators do:
	// taking its options apart on the way out would only cost time.
	static CLI::App* const parser = new CLI::App{
		"Converts MAKI, MAG, PNG and netpbm images with the system's translators.", "halvorengraphe"};
	CLI::App& app = *parser;
	app.footer(kFooter);
	// Exactly one subcommand is required, so a line without any ends as a usage error.
	app.require_subcommand(1);
	// Subcommands copy this setting when they are created, so it has to precede add_subcommand. An
	// option a subcommand lacks is then tried on the command: "thumbnail --aspect correct IN OUT"
	// works although thumbnail has no --aspect of its own.
	app.fallthrough();
	app.failure_message(usage_failure);
	app.set_version_flag("--version", "halvorengraphe " HG_VERSION);
	add_settings_options(&app, arguments, true);
	add_limit_options(&app, arguments);

	// Each subcommand is added even when its options are not, because the general help lists it
	// and parsed() is asked of it at the end.
	CLI::App* convert = app.add_subcommand("convert", "Convert IN to OUT, or many inputs into a folder");
	if (wanted("convert")) {
		convert->footer(std::string(kConvertFooter) + kFooter);
		// No number of files is demanded here, since it depends on other options: two as IN OUT,
		// any number with -o, and perhaps none beside --files-from.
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
		// Both report options write reportFile, and this one also sets reportAppend, so giving the
		// two together is refused.
		convert->add_option_function<std::string>("--report-append",
			[&arguments](const std::string& file) {
				arguments.options.reportFile = file;
				arguments.options.reportAppend = true;
			},
			"As --report, adding the lines to those FILE holds, so that runs again keep one report")
			->type_name("FILE")->excludes(report);
		// Of -q and -v, the later one counts.
		convert->add_flag_callback("-q,--quiet", [&arguments] { arguments.verbosity = Verbosity::kQuiet; },
			"Print failures only");
		convert->add_flag_callback("-v,--verbose",
			[&arguments] { arguments.verbosity = Verbosity::kVerbose; },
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
		// Required arguments are checked only for a subcommand that was used, so setting this up
		// for the general help does not demand them there.
		thumbnail->add_option("input", arguments.thumbnail.input, "The image")
			->type_name("IN")->required();
		thumbnail->add_option("output", arguments.thumbnail.output, "The thumbnail file")
			->type_name("OUT")->required();
		thumbnail->add_option("-s,--size", arguments.thumbnail.size,
			"Largest side of the thumbnail (default 128)")
			->type_name("SIZE")->check(whole_number(1, 1 << 30));
		// Only the figure in the help differs from the other subcommands; the field still holds
		// the caller's value unless --max-pixels is given, which givenMaxPixels reports below.
		add_limit_options(thumbnail, arguments, kDesktopLimits.pixels);
	}

	CLI::App* list = app.add_subcommand("list", "List the loaded translators and their formats");
	list->footer(kFooter);

	// The pointers lead into the strings themselves, so words must not change until parse returns.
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
		// CLI11 has a code of its own for each kind of error, such as 106 for a missing required
		// argument; all of them become the one usage status, while help and version, which arrive
		// as exceptions with code 0, count as success.
		return status == 0 ? kAllSucceeded : kUsageError;
	}
	commands->convert = convert->parsed();
	commands->identify = identify->parsed();
	commands->thumbnail = thumbnail->parsed();
	commands->list = list->parsed();
	// The option may have been given before or after the subcommand's name, and each place keeps
	// its own count, hence the sum. Asking is safe only under this condition: count throws for an
	// option never added, and thumbnail has its options only when it was wanted.
	if (commands->thumbnail)
		commands->givenMaxPixels = app.count("--max-pixels") + thumbnail->count("--max-pixels");
	return -1;
}

