// halvorengraphe: converts MAKI, MAG and PNG images with the translator
// add-ons, which meet one another through the bitmap stream.
#include <cmath>
#include <algorithm>
#include <csignal>
#include <new>
#include <system_error>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "host/commands/add_on_settings.h"
#include "host/commands/commands.h"
#include "host/records/terminal_text.h"
#include "host/files/output_file.h"
#include "host/pipeline/scale.h"
#include "host/files/standard_output.h"
#include "host/commands/translator_folders.h"
#include "host/commands/command_line.h"
#include "host/commands/command_words.h"
#include "host/commands/verbosity.h"

namespace {



// Returns the status as well as printing, so that a check can report and leave in one statement.
// The message goes through shown because it may quote paths from the command line.
int usage_error(const std::string& message)
{
	std::fprintf(stderr, "halvorengraphe: %s\nRun with --help for more information.\n",
		shown(message).c_str());
	return kUsageError;
}

// Sets only the modes the user named. With "--colors 16" alone, encodeMode becomes 0 and
// aspectMode keeps the value a new SettingsRequest has.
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
	// Only "16" gives 16; both "256" and an option not given lead to 256.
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
	// A trailing slash is enough even when nothing of that name exists yet. The test for an empty
	// string has to come first, since back() needs a character. stat follows symbolic links, so a
	// link to a folder counts as one.
	return (!output.empty() && output.back() == '/')
		|| (::stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

// Has two forms: many inputs, with -o or --beside, handed to convert_batch, and exactly IN and
// OUT, handed to convert_one. Combinations that make no sense are refused with a usage error
// before either is called, so a usage error from here leaves no output behind.
int run_convert(const TranslatorRoster& roster, const Arguments& arguments)
{
	// Stays empty without --type: the batch form then takes png, the IN OUT form goes by the
	// extension of OUT.
	std::optional<ImageType> type;
	if (!arguments.typeName.empty())
		type = image_type_named(arguments.typeName);
	// Compares with the defaults, not with whether the option was given, so "--fit 128 --scale 1"
	// passes: a scale of 1 changes nothing.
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
		// Names the form the user chose, so that the messages below repeat "--beside" or "-o
		// FOLDER" as typed.
		const std::string form = arguments.beside ? "--beside" : "-o " + arguments.folder;
		// An output here is named after its input, and standard input has no name to offer. Only
		// the words of the command line are looked at; the list is not opened yet.
		for (const std::string& input : arguments.convertFiles) {
			if (input == "-")
				return usage_error("standard input cannot be one of the inputs of " + form);
		}
		// A list alone is enough, even if it later turns out to be empty.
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
		// value_or evaluates its argument even when a type was given, so image_type_named has to
		// know "png" in every run that gets here.
		batch.type = type.value_or(*image_type_named("png"));
		batch.fit = arguments.fit;
		batch.scale = arguments.scale;
		batch.sync = arguments.sync;
		batch.limits = arguments.limits;
		batch.reduction = reduction_of(arguments);
		batch.userName = arguments.userName;
		batch.comment = arguments.comment;
		// hardware_concurrency may return 0 when the number of cores is unknown; max makes that
		// one job, not none.
		batch.jobs = arguments.jobs != 0 ? arguments.jobs
			: std::max(1u, std::thread::hardware_concurrency());
		batch.options = arguments.options;
		return convert_batch(roster, batch);
	}

	// From here on there is one input and one output. Options that only mean something for many
	// outputs are refused, not silently ignored.
	if (!arguments.listFile.empty())
		return usage_error("--files-from needs -o FOLDER for the outputs");
	if (arguments.keepFolders)
		return usage_error("--keep-folders needs -o FOLDER for the outputs");
	if (arguments.shiftJISNames)
		return usage_error("--shift-jis-names needs -o FOLDER or --beside, where outputs are "
			"named after their inputs");
	// Three files without -o end here too, so a forgotten -o cannot make the last input the
	// output.
	if (arguments.convertFiles.size() != 2)
		return usage_error(arguments.convertFiles.empty()
			? "convert needs IN and OUT, or -o FOLDER and the inputs"
			: "convert takes IN and OUT, or -o FOLDER and the inputs");
	const std::string& output = arguments.convertFiles[1];
	// "-" is left out before names_folder looks at the disk, where a folder of that name would
	// otherwise be taken for standard output.
	if (output != "-" && names_folder(output))
		return usage_error(output + " is a folder; to convert into it, use -o " + output);
	// Asked before the extension is tried: "-" has none, and the user gets a message about
	// standard output instead of one about a file name.
	if (!type && output == "-")
		return usage_error("standard output needs --type " + image_type_choices());
	// An explicit --type wins over the extension, so "--type png" with OUT "a.mag" writes PNG data
	// into a.mag.
	if (!type)
		type = image_type_of_path(output);
	if (!type)
		return usage_error("cannot tell the output type of " + output + "; name it "
			+ image_type_choices(true) + ", or give --type " + image_type_choices());
	// The lines of the report would be mixed into the bytes of the image.
	if (output == "-" && arguments.options.reportFile == "-")
		return usage_error("the output and the report cannot both be standard output");
	// The values are matched by position, so this list has to follow the order of the fields in
	// ConversionRequest. The two optional texts are set by name below.
	ConversionRequest request{arguments.convertFiles[0], output, *type, arguments.fit,
		arguments.scale, arguments.sync, arguments.limits, reduction_of(arguments)};
	request.userName = arguments.userName;
	request.comment = arguments.comment;
	return convert_one(roster, request, arguments.options);
}

// The words of the command line with the first "--" taken out and every
// word after it that begins with "-" (but "-" itself, standard input or
// output) made a path that does not: "--report=x.mag" becomes
// "./--report=x.mag", the same file. So "--" ends the options wherever
// it stands, after operands too, where the parser alone would take the
// words after it as options again.
std::vector<std::string> operands_after_the_mark(int argc, char** argv)
{
	// Works on copies; argv itself is not changed.
	std::vector<std::string> words(argv, argv + argc);
	// The search skips the program's name. The test for an empty list guards against an argc of 0,
	// where begin() + 1 would lie past the end.
	auto mark = std::find(words.begin() + (words.empty() ? 0 : 1), words.end(), "--");
	if (mark == words.end())
		return words;
	for (auto word = mark + 1; word != words.end(); ++word) {
		// For example, "convert -- -a.png -- -" becomes "convert ./-a.png ./-- -": a second "--"
		// is a file name like any other, and the lone "-" keeps its meaning.
		if (word->size() > 1 && (*word)[0] == '-')
			*word = "./" + *word;
	}
	// Erased only after the loop, because erasing invalidates mark and the iterators behind it.
	words.erase(mark);
	return words;
}

// The parser's module, loaded from the kits' folder (the program's search
// path) and kept for the life of the process; the exit status when the
// command line is all the command does, or when the parser cannot be
// loaded.
std::optional<int> parse_command_line(std::vector<std::string>& words, Arguments& arguments,
	Commands* commands)
{
	void* module = dlopen(kOptionsModule, RTLD_NOW | RTLD_LOCAL);
	auto* parse = module != nullptr
		? reinterpret_cast<decltype(&hg_parse_command_line)>(dlsym(module, kParseEntry))
		: nullptr;
	if (parse == nullptr) {
		const char* why = dlerror();
		std::fprintf(stderr, "halvorengraphe: cannot load the command line's parser: %s\n",
			why != nullptr ? why : kOptionsModule);
		return kSomeFailed;
	}
	const int status = parse(&words, &arguments, commands);
	if (status >= 0)
		return status;
	if (arguments.verbosity)
		set_verbosity(*arguments.verbosity);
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
#ifdef HG_SANITIZED
	// The leak checker runs on the usual way out.
	return status;
#else
	// All the command writes is out by now (standard output flushed just
	// above, every file closed where it was written): the way out skips
	// the destructors and the unloading of the libraries and add-ons,
	// which would only cost time.
	std::fflush(stderr);
	::_exit(status);
#endif
}
