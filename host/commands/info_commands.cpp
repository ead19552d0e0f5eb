// identify FILE... and list.
#include <cstdio>

#include "host/commands/commands.h"
#include "host/records/terminal_text.h"
#include "host/records/description_output.h"

namespace {

// Joins the formats as "MIME (name)" with commas between them. A count of 0 leaves the text empty
// and gives "nothing", so a translator that only reads still has a complete "writes:" line.
std::string format_list(const translation_format* formats, size_t count)
{
	std::string text;
	for (size_t i = 0; i < count; i++) {
		if (i > 0)
			text += ", ";
		text += std::string(formats[i].MIME) + " (" + formats[i].name + ")";
	}
	return text.empty() ? "nothing" : text;
}

}  // namespace

int identify_files(const TranslatorRoster& roster, const std::vector<std::string>& files,
	IdentifyStyle style, const InputLimits& limits)
{
	// One failure is enough to settle the result: later files are still described, and none of
	// them sets it back.
	int result = kAllSucceeded;
	for (const std::string& file : files) {
		// Of several files, only regular ones: nothing waits on a FIFO.
		const FileDescription description = describe_file(roster, file, limits, files.size() > 1);
		// A failed file goes on to the switch after its report. The JSON and verbose styles print
		// its description all the same, while the line style prints nothing for it, so JSON output
		// keeps one object for each file named.
		if (description.reason) {
			report_failure(file, *description.reason);
			result = kSomeFailed;
		}
		switch (style) {
			case IdentifyStyle::kLine:
				if (!description.reason)
					std::printf("%s\n", shown(description_line(description)).c_str());
				break;
			case IdentifyStyle::kJSON:
				std::printf("%s\n", description_json(description).c_str());
				break;
			case IdentifyStyle::kVerbose:
				std::printf("%s", shown(description_text(description), true).c_str());
				break;
		}
	}
	return result;
}

int list_translators(const TranslatorRoster& roster, const TranslatorLoad& load)
{
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		const LoadedTranslator& translator = roster.TranslatorAt(i);
		std::printf("%s, version %d\n", translator.name, int(translator.version));
		std::printf("  %s\n", translator.info);
		std::printf("  reads:    %s\n",
			format_list(translator.inputFormats, translator.CountInputFormats()).c_str());
		std::printf("  writes:   %s\n",
			format_list(translator.outputFormats, translator.CountOutputFormats()).c_str());
		std::printf("  settings: %s\n", translator.makeConfig ? "a settings view" : "none");
		std::printf("  file:     %s\n", translator.path.c_str());
	}
	// The problems are reported after the listing, and also decide the status: nine translators
	// listed and one problem still give kSomeFailed.
	return report_load_problems(roster, load) ? kSomeFailed : kAllSucceeded;
}

// Prints to standard error and returns true when there was a problem or the roster is empty.
// list_translators turns that into its status; run calls it only for an empty roster and ignores
// the result.
bool report_load_problems(const TranslatorRoster& roster, const TranslatorLoad& load)
{
	for (const std::string& problem : load.problems)
		std::fprintf(stderr, "halvorengraphe: %s\n", problem.c_str());
	if (roster.CountTranslators() == 0)
		std::fprintf(stderr, "halvorengraphe: %s\n", nothing_loaded_text(load).c_str());
	return roster.CountTranslators() == 0 || !load.problems.empty();
}
