// translate: converts MAKI, MAG and PNG images with the translator
// add-ons, which meet one another through the bitmap stream.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <thread>

#include "add_on_settings.h"
#include "commands.h"
#include "output_file.h"
#include "translator_folders.h"

namespace {

constexpr const char* kFooter = R"(
Output types: .png, .mag and .bits (the raw bitmap stream) are known by the
extension of OUT; --type names one for standard output or a folder. "-" is
standard input as IN and standard output as OUT.

Each output is written to a temporary file in its own folder and renamed into
place only when the translation succeeded, so a failed or interrupted
conversion leaves no partial file and never damages an existing one.

Translators are loaded from the folders in $HALVORENGRAPHE_TRANSLATORS
(separated by colons) when it is set, otherwise from the translators folder
next to the program or the installed one.

Exit status: 0 when everything succeeded, 1 when any file failed, 2 for a
usage error. See translate(1).
)";

// What the command line gave. An empty string or a 0 means that the option was absent; the checks
// on the options in main keep users from giving a 0 themselves.
struct Arguments {
	std::string aspect;
	std::string colors;
	std::vector<std::string> convertFiles;
	std::string folder;
	std::string typeName;
	unsigned jobs = 0;
	uint32 fit = 0;
	std::vector<std::string> identifyFiles;
	bool identifyJSON = false;
	bool identifyVerbose = false;
};

int usage_error(const std::string& message)
{
	std::fprintf(stderr, "translate: %s\nRun with --help for more information.\n",
		message.c_str());
	return kUsageError;
}

// Only options that were given are set in the request; the others keep the request's own defaults.
// Any word other than "correct" or "256" would count as 0, so this relies on main admitting just
// the listed words.
SettingsRequest settings_of(const Arguments& arguments)
{
	SettingsRequest request;
	if (!arguments.aspect.empty())
		request.aspectMode = int8(arguments.aspect == "correct" ? 1 : 0);
	if (!arguments.colors.empty())
		request.encodeMode = int8(arguments.colors == "256" ? 1 : 0);
	return request;
}

// Handles both forms of convert: with a folder every file is an input, without one the two files
// are IN and OUT. Usage errors are found before any conversion starts.
int run_convert(const TranslatorRoster& roster, const Arguments& arguments)
{
	std::optional<ImageType> type;
	if (!arguments.typeName.empty())
		type = image_type_named(arguments.typeName);

	if (!arguments.folder.empty()) {
		// The whole list is checked first, so one "-" among many inputs stops the batch before it
		// has written anything.
		for (const std::string& input : arguments.convertFiles) {
			if (input == "-")
				return usage_error("standard input cannot be one of the inputs of -o");
		}
		BatchRequest batch;
		batch.inputs = arguments.convertFiles;
		batch.folder = arguments.folder;
		// The argument of value_or is evaluated even when --type was given, so "png" must remain a
		// name that image_type_named knows.
		batch.type = type.value_or(*image_type_named("png"));
		batch.fit = arguments.fit;
		// hardware_concurrency may return 0 when the number of cores is unknown; one job is then
		// used.
		batch.jobs = arguments.jobs != 0 ? arguments.jobs
			: std::max(1u, std::thread::hardware_concurrency());
		return convert_batch(roster, batch);
	}

	if (arguments.convertFiles.size() != 2)
		return usage_error("convert takes IN and OUT, or -o FOLDER and the inputs");
	const std::string& output = arguments.convertFiles[1];
	// An explicit --type wins over the extension of OUT, so the path is consulted only without it.
	if (!type)
		type = image_type_of_path(output);
	if (!type)
		return usage_error("cannot tell the output type of " + output + "; name it .png, .mag "
			"or .bits, or give --type " + image_type_choices());
	return convert_one(roster, {arguments.convertFiles[0], output, *type, arguments.fit});
}

}  // namespace

int main(int argc, char** argv)
{
	// Must come before anything that starts a thread: it blocks the stop signals in this thread,
	// and later threads inherit that mask. A thread started earlier could take such a signal
	// itself and end the program without the cleanup.
	install_cleanup_on_signals();

	CLI::App app{"Converts MAKI, MAG and PNG images with the system's translators.", "translate"};
	app.footer(kFooter);
	app.require_subcommand(1);
	// Lets the options of the program stand after the subcommand too, as in "convert --aspect
	// correct IN OUT". Subcommands take this setting over when they are created, so it has to
	// precede them.
	app.fallthrough();
	app.set_version_flag("--version", "translate " HG_VERSION);
	Arguments arguments;
	app.add_option("--aspect", arguments.aspect,
		"normal: rows as stored; correct: 200-line images get every row twice "
		"(the translator's initial choice)")
		->check(CLI::IsMember({"normal", "correct"}));
	app.add_option("--colors", arguments.colors,
		"MAG files are written with at most 16 or 256 colours (initially 256)")
		->check(CLI::IsMember({"16", "256"}));

	CLI::App* convert = app.add_subcommand("convert", "Convert IN to OUT, or many inputs into a folder");
	convert->add_option("files", arguments.convertFiles, "IN OUT, or the inputs with -o")
		->required();
	convert->add_option("-o,--output-folder", arguments.folder,
		"Write one output per input into this folder");
	convert->add_option("--type", arguments.typeName,
		"Output type: png, mag or bits (with -o, png unless given)")
		->check(CLI::IsMember({"png", "mag", "bits"}, CLI::ignore_case));
	// Rejecting 0 here is what lets run_convert read 0 as "not given".
	convert->add_option("-j,--jobs", arguments.jobs, "Convert N files at once (default: all cores)")
		->check(CLI::PositiveNumber);
	convert->add_option("--fit", arguments.fit,
		"Shrink the image so that neither side exceeds SIZE pixels (for thumbnails)")
		->check(CLI::PositiveNumber);

	CLI::App* identify = app.add_subcommand("identify",
		"Print each file's format, MIME type and size, or (--json, -v) all it records");
	identify->add_option("files", arguments.identifyFiles, "The files to describe")->required();
	CLI::Option* json = identify->add_flag("--json", arguments.identifyJSON,
		"One JSON object a line per file, with everything the file tells");
	// Excluding --json means that the two styles cannot be asked for together, so the order in
	// which they are tested below does not matter.
	identify->add_flag("-v,--verbose", arguments.identifyVerbose,
		"Everything the file tells, a line each")->excludes(json);

	CLI::App* list = app.add_subcommand("list", "List the loaded translators and their formats");

	try {
		app.parse(argc, argv);
	} catch (const CLI::ParseError& error) {
		// --help and --version arrive here as exceptions as well. exit prints the text that
		// belongs to the error and returns 0 for those two; the library's various other codes are
		// all reduced to kUsageError.
		return app.exit(error) == 0 ? kAllSucceeded : kUsageError;
	}

	// Loaded only after parsing, so --help and usage mistakes are answered without touching any
	// add-on.
	TranslatorRoster roster;
	TranslatorLoad load = load_translators(roster);
	// Comes before the settings are applied, so list works even when a translator would refuse
	// one.
	if (list->parsed())
		return list_translators(roster, load.folders, load.problems);
	// The settings must be in place before the roster is used to identify or convert anything.
	if (auto failure = apply_settings(roster, settings_of(arguments)))
		return usage_error(std::string(!arguments.aspect.empty() ? "--aspect" : "--colors") + ": "
			+ *failure);
	if (identify->parsed())
		return identify_files(roster, arguments.identifyFiles,
			arguments.identifyJSON ? IdentifyStyle::kJSON
			: arguments.identifyVerbose ? IdentifyStyle::kVerbose : IdentifyStyle::kLine);
	if (convert->parsed())
		return run_convert(roster, arguments);
	// One of the three subcommands has been parsed by now, so this is reached only if another is
	// added without a branch above.
	return kUsageError;
}
