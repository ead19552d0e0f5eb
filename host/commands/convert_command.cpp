// convert IN OUT, and convert -o FOLDER IN... [--files-from LIST]
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#include "host/records/batch_report.h"
#include "host/commands/commands.h"
#include "host/files/input_list.h"
#include "host/files/input_source.h"
#include "host/files/output_claims.h"
#include "codecs/shift_jis_text.h"
#include "host/records/progress.h"
#include "host/records/terminal_text.h"
#include "host/pipeline/stage_chain.h"
#include "host/commands/verbosity.h"

void report_failure(const std::string& file, const std::string& reason)
{
	std::fprintf(stderr, "halvorengraphe: %s: %s\n", shown(file).c_str(), shown(reason).c_str());
}

namespace {

// kHandedBack: not converted for want of a thread, and left to another
// worker (see convert_batch).
enum class Outcome { kConverted, kFailed, kSkipped, kHandedBack };

// What the conversions of one command share: where they are reported.
struct Reporting {
	Progress& progress;
	BatchReport& report;
};

// An output that --skip-existing keeps: anything at its name but an empty
// file (or a link to one), which is what an interrupted writer leaves.
bool output_exists(const std::string& output)
{
	struct stat status;
	if (::lstat(output.c_str(), &status) != 0)
		return false;
	if (S_ISLNK(status.st_mode) && ::stat(output.c_str(), &status) != 0)
		return true;
	return !(S_ISREG(status.st_mode) && status.st_size == 0);
}

std::string picture_text(const std::optional<PictureFacts>& picture)
{
	if (!picture)
		return std::string();
	return " (" + std::to_string(picture->width) + "x" + std::to_string(picture->height) + ", "
		+ std::to_string(picture->colours) + " colour" + (picture->colours == 1 ? "" : "s") + ")";
}

// A conversion whose memory or threads ran out is that file's failure;
// its output file, unwound, leaves no temporary file behind.
std::optional<std::string> guarded_conversion(const TranslatorRoster& roster,
	const ConversionRequest& request, std::optional<PictureFacts>* facts, std::string* notice)
{
	try {
		return convert_file(roster, request, facts, notice);
	} catch (const std::bad_alloc&) {
		return std::string("out of memory");
	} catch (const std::system_error& error) {
		return std::string(kNoThreadReason) + ": " + error_text(error.code().value());
	}
}

bool lacked_a_thread(const std::optional<std::string>& failure)
{
	return failure && failure->compare(0, sizeof kNoThreadReason - 1, kNoThreadReason) == 0;
}

// Converts one input unless it already failed before (failure) or its
// output exists and is to be kept; tells the terminal and the report.
Outcome run_conversion(const TranslatorRoster& roster, const ConversionRequest& request,
	std::optional<std::string> failure, const ConvertOptions& options, Reporting& reporting,
	const std::function<bool()>& mayHandBack = {})
{
	const auto start = std::chrono::steady_clock::now();
	const bool skipped = !failure && options.skipExisting && request.output != "-"
		&& output_exists(request.output);
	std::optional<PictureFacts> picture;
	const bool verbose = verbosity() == Verbosity::kVerbose;
	std::string notice;
	if (!failure && !skipped)
		failure = guarded_conversion(roster, request, reporting.report.IsOpen() || verbose
			? &picture : nullptr, &notice);
	if (lacked_a_thread(failure) && mayHandBack && mayHandBack())
		return Outcome::kHandedBack;
	const double milliseconds = std::chrono::duration<double, std::milli>(
		std::chrono::steady_clock::now() - start).count();

	const Outcome outcome = failure ? Outcome::kFailed
		: skipped ? Outcome::kSkipped : Outcome::kConverted;
	if (failure)
		reporting.progress.Report("halvorengraphe: " + request.input + ": " + *failure);
	// A loss on the way is said in the form of a failure, with exit status 0.
	else if (!notice.empty() && verbosity() != Verbosity::kQuiet)
		reporting.progress.Report("halvorengraphe: " + request.input + ": " + notice);
	if (!failure && verbose)
		reporting.progress.Report("halvorengraphe: " + request.input + ": "
			+ (skipped ? request.output + " exists, left as it is"
				: "written to " + request.output + picture_text(picture)));
	if (reporting.report.IsOpen()) {
		static const char* const kStatus[] = {"converted", "failed", "skipped"};
		reporting.report.Write({request.input, request.output, kStatus[int(outcome)],
			skipped ? std::optional<std::string>("the output exists")
				: failure ? failure
				: notice.empty() ? std::nullopt : std::optional<std::string>(notice),
			picture, milliseconds});
	}
	reporting.progress.Finished();
	return outcome;
}

// The input's name without its folder and its last extension.
std::string stem_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
	size_t dot = name.rfind('.');
	if (dot != std::string::npos && dot > 0)
		name.resize(dot);
	return name;
}

// Creates the folder and its parents as needed; returns an error number.
int make_folders(const std::string& folder)
{
	for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
		std::string part = folder.substr(0, slash);
		if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
			return errno;
		if (slash == std::string::npos)
			break;
	}
	struct stat status;
	if (::stat(folder.c_str(), &status) != 0)
		return errno;
	return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// The folders of an input's path, to be kept under the output folder:
// "disk1/pics/a.mag" gives "disk1/pics/", an absolute path its folders
// from the root, "." parts are dropped. Nothing for a path that climbs
// with "..", which would lead out of the output folder.
std::optional<std::string> kept_folders(const std::string& input)
{
	std::string folders;
	size_t start = 0;
	for (size_t slash = input.find('/'); slash != std::string::npos;
		start = slash + 1, slash = input.find('/', start)) {
		const std::string part = input.substr(start, slash - start);
		if (part == "..")
			return std::nullopt;
		if (!part.empty() && part != ".")
			folders += part + "/";
	}
	return folders;
}

bool same_file(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Hands out the inputs of a batch with their outputs, one at a time to
// whichever worker asks; an input whose output would overwrite another
// input's output, or another input, comes with its failure.
class BatchInputs {
public:
	BatchInputs(const BatchRequest& request, InputList& list) : fRequest(request), fList(list)
	{
		// Inputs named on the command line are all known at once, so even
		// the later ones are kept from being replaced; of a list, the ones
		// handed out so far.
		for (size_t origin = 0; origin < list.Arguments().size(); origin++)
			Remember(list.Arguments()[origin], origin);
	}

	bool Next(ConversionRequest* conversion, std::optional<std::string>* failure)
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fHandedBack.empty()) {
			*conversion = fHandedBack.back();
			fHandedBack.pop_back();
			*failure = std::nullopt;
			return true;
		}
		std::string input;
		size_t origin;
		if (!fList.Next(&input, &origin))
			return false;
		if (origin >= fList.Arguments().size())
			Remember(input, origin);
		std::string output;
		*failure = OutputOf(input, &output);
		*conversion = {input, output, fRequest.type, fRequest.fit, fRequest.scale, fRequest.sync,
			fRequest.limits, fRequest.reduction, fRequest.userName, fRequest.comment};
		// Only an input named alone may be a FIFO or a device.
		conversion->regularInput = !(fList.AllKnown() && fList.Arguments().size() == 1);
		if (!*failure)
			*failure = FailureOf(*conversion, origin);
		return true;
	}

	// The report's file, which no input may be nor any output replace.
	void KeepFromReport(const struct stat& report) { fReport = report; }

	// A conversion that could not run here, for another worker to take.
	void HandBack(const ConversionRequest& conversion)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fHandedBack.push_back(conversion);
	}

private:
	// Where an input's output goes: beside it, or into the output folder
	// (under its own folders with --keep-folders, made as needed); with
	// its name and kept folders decoded from Shift-JIS when asked.
	std::optional<std::string> OutputOf(const std::string& input, std::string* output)
	{
		const size_t slash = input.rfind('/');
		std::string stem = stem_of(input);
		const std::string place = fRequest.beside
			? (slash == std::string::npos ? std::string() : input.substr(0, slash + 1))
			: fRequest.folder + "/";
		*output = place + stem + fRequest.type.extension;
		std::string folders;
		if (fRequest.keepFolders) {
			const std::optional<std::string> kept = kept_folders(input);
			if (!kept)
				return "with --keep-folders, a path with .. would lead out of " + fRequest.folder;
			folders = *kept;
			*output = place + folders + stem + fRequest.type.extension;
		}
		if (fRequest.shiftJISNames) {
			const std::optional<std::string> decodedFolders = utf8_from_valid_shift_jis(folders);
			const std::optional<std::string> decodedStem = utf8_from_valid_shift_jis(stem);
			if (!decodedFolders || !decodedStem)
				return std::string("its name is not valid Shift-JIS, so it has no UTF-8 name");
			folders = *decodedFolders;
			stem = *decodedStem;
		}
		*output = place + folders + stem + fRequest.type.extension;
		return MakeFolders(folders);
	}

	// Only an input of the output type's extension can be another one's
	// output, so only those are remembered.
	void Remember(const std::string& input, size_t origin)
	{
		const size_t length = std::strlen(fRequest.type.extension);
		struct stat status;
		if (input.size() > length
			&& strcasecmp(input.c_str() + input.size() - length, fRequest.type.extension) == 0
			&& ::stat(input.c_str(), &status) == 0)
			fClaims.AddInput(status, origin);
	}

	std::optional<std::string> FailureOf(const ConversionRequest& conversion, size_t origin)
	{
		if (conversion.input == "-")
			return std::string("standard input cannot be one of the inputs of a batch");
		if (auto first = fClaims.Claim(conversion.output, origin))
			return "its output " + conversion.output + " is also that of " + fList.Origin(*first);
		struct stat status;
		if (fReport && ::stat(conversion.input.c_str(), &status) == 0 && same_file(status, *fReport))
			return std::string("it is the report");
		if (::stat(conversion.output.c_str(), &status) == 0) {
			if (fReport && same_file(status, *fReport))
				return "its output " + conversion.output + " is the report";
			// Only a name chosen alone may be a FIFO or a device, which
			// could make the batch wait for a reader for ever.
			if (!S_ISREG(status.st_mode))
				return "its output " + conversion.output + " is not a regular file";
			auto other = fClaims.InputOf(status);
			if (other && *other == origin)
				return "its output " + conversion.output + " would be the input itself";
			if (other)
				return "its output " + conversion.output + " is the input " + fList.Origin(*other);
		}
		return std::nullopt;
	}

	// The kept folders of an input under the output folder; the inputs of
	// one folder mostly come together, so the last one made is known.
	std::optional<std::string> MakeFolders(const std::string& folders)
	{
		if (folders.empty() || folders == fMadeFolders)
			return std::nullopt;
		const std::string path = fRequest.folder + "/" + folders;
		if (int error = make_folders(path.substr(0, path.size() - 1)))
			return "cannot make the folder " + path + ": " + error_text(error);
		fMadeFolders = folders;
		return std::nullopt;
	}

	const BatchRequest& fRequest;
	InputList& fList;
	OutputClaims fClaims;
	std::string fMadeFolders;
	std::vector<ConversionRequest> fHandedBack;
	std::optional<struct stat> fReport;
	std::mutex fLock;
};

// The report is an output like the others: it may be no input, nor the
// output of one, whatever the names by which they are given. Checked
// before the report is opened, which would empty the file; output is
// empty for a batch, whose outputs are checked one by one.
std::optional<std::string> report_conflict(const std::string& report,
	const std::vector<std::string>& inputs, const std::string& output)
{
	if (report == "-")
		return output == "-" ? std::optional<std::string>("the report and the output are both "
			"standard output") : std::nullopt;
	if (!output.empty() && report == output)
		return "the report " + report + " is also the output";
	struct stat reportStatus, status;
	if (::stat(report.c_str(), &reportStatus) != 0)
		return std::nullopt;
	for (const std::string& input : inputs) {
		if (input != "-" && ::stat(input.c_str(), &status) == 0 && same_file(status, reportStatus))
			return "the report " + report + " is the input " + input;
	}
	if (!output.empty() && output != "-" && ::stat(output.c_str(), &status) == 0
		&& same_file(status, reportStatus))
		return "the report " + report + " is also the output";
	return std::nullopt;
}

}  // namespace

int convert_one(const TranslatorRoster& roster, const ConversionRequest& request,
	const ConvertOptions& options)
{
	BatchReport report;
	if (!options.reportFile.empty()) {
		if (auto conflict = report_conflict(options.reportFile, {request.input}, request.output)) {
			std::fprintf(stderr, "halvorengraphe: %s\n", shown(*conflict).c_str());
			return kSomeFailed;
		}
		if (auto failure = report.Open(options.reportFile, options.reportAppend)) {
			report_failure(options.reportFile, *failure);
			return kSomeFailed;
		}
	}
	Progress progress(std::nullopt, false);
	Reporting reporting{progress, report};
	const Outcome outcome = run_conversion(roster, request, std::nullopt, options, reporting);
	if (auto failure = report.Close()) {
		std::fprintf(stderr, "halvorengraphe: %s\n", shown(*failure).c_str());
		return kSomeFailed;
	}
	return outcome == Outcome::kFailed ? kSomeFailed : kAllSucceeded;
}

int convert_batch(const TranslatorRoster& roster, const BatchRequest& request)
{
	InputList list(request.inputs);
	if (!request.listFile.empty()) {
		if (auto failure = list.AddListFile(request.listFile, request.listSeparator)) {
			std::fprintf(stderr, "halvorengraphe: %s\n", shown(*failure).c_str());
			return kSomeFailed;
		}
	}
	if (int error = request.beside ? 0 : make_folders(request.folder)) {
		report_failure(request.folder, "cannot make the folder: " + error_text(error));
		return kSomeFailed;
	}
	BatchReport report;
	if (!request.options.reportFile.empty()) {
		if (auto conflict = report_conflict(request.options.reportFile, request.inputs, "")) {
			std::fprintf(stderr, "halvorengraphe: %s\n", shown(*conflict).c_str());
			return kSomeFailed;
		}
		if (auto failure = report.Open(request.options.reportFile, request.options.reportAppend)) {
			std::fprintf(stderr, "halvorengraphe: %s\n", shown(*failure).c_str());
			return kSomeFailed;
		}
	}

	BatchInputs inputs(request, list);
	struct stat reportStatus;
	if (request.options.reportFile != "-" && !request.options.reportFile.empty()
		&& ::stat(request.options.reportFile.c_str(), &reportStatus) == 0)
		inputs.KeepFromReport(reportStatus);
	Progress progress(list.AllKnown() ? std::optional<size_t>(request.inputs.size()) : std::nullopt,
		verbosity() != Verbosity::kQuiet);
	Reporting reporting{progress, report};
	std::atomic<size_t> counts[3] = {0, 0, 0};
	// Whatever a worker lacks on the way (memory to hand out or report an
	// input) fails that input, said without allocating, and the worker
	// goes on; the batch ends with its summary whatever happens. A worker
	// whose conversion cannot start the threads of its stages (ulimit -u)
	// hands the input back and ends, so that its threads go to the
	// conversions of the others; once all have ended, this thread alone
	// converts what is left.
	const std::function<bool()> stop_working = [] { return true; };
	const std::function<bool()> mustStay = [] { return false; };
	auto work = [&](const std::function<bool()>& mayStop) {
		for (;;) {
			ConversionRequest conversion;
			std::optional<std::string> failure;
			try {
				if (!inputs.Next(&conversion, &failure))
					return;
				const Outcome outcome = run_conversion(roster, conversion, failure,
					request.options, reporting, mayStop);
				if (outcome == Outcome::kHandedBack) {
					inputs.HandBack(conversion);
					return;
				}
				counts[int(outcome)]++;
			} catch (const std::exception&) {
				counts[int(Outcome::kFailed)]++;
				std::fprintf(stderr, "halvorengraphe: %s: out of memory\n", shown(conversion.input).c_str());
			}
		}
	};
	const unsigned workers = list.AllKnown()
		? unsigned(std::min<size_t>(request.jobs, std::max<size_t>(1, request.inputs.size())))
		: request.jobs;
	// Workers that cannot be started leave their share to the others.
	std::vector<std::thread> threads;
	threads.reserve(workers);
	for (unsigned i = 1; i < workers; i++) {
		try {
			threads.emplace_back(work, stop_working);
		} catch (const std::system_error& error) {
			if (verbosity() != Verbosity::kQuiet)
				std::fprintf(stderr, "halvorengraphe: %u of %u workers could not be started: %s\n",
					workers - i, workers, error_text(error.code().value()).c_str());
			break;
		}
	}
	work(stop_working);
	for (std::thread& thread : threads)
		thread.join();
	work(mustStay);
	progress.Clear();

	bool failed = counts[int(Outcome::kFailed)] > 0;
	if (list.Failure()) {
		std::fprintf(stderr, "halvorengraphe: %s\n", shown(*list.Failure()).c_str());
		failed = true;
	}
	if (auto failure = report.Close()) {
		std::fprintf(stderr, "halvorengraphe: %s\n", shown(*failure).c_str());
		failed = true;
	}
	const size_t converted = counts[int(Outcome::kConverted)];
	const size_t skipped = counts[int(Outcome::kSkipped)];
	const size_t total = converted + skipped + counts[int(Outcome::kFailed)];
	// A report on standard output has it to itself.
	if (verbosity() != Verbosity::kQuiet && request.options.reportFile != "-") {
		std::printf("converted %zu of %zu file%s to %s %s%s", converted, total,
			total == 1 ? "" : "s", request.type.label, request.beside ? "beside them" : "in ",
			request.beside ? "" : shown(request.folder).c_str());
		if (skipped > 0)
			std::printf(" (%zu skipped: %s)", skipped,
				skipped == 1 ? "its output exists" : "their outputs exist");
		std::printf("\n");
	}
	return failed ? kSomeFailed : kAllSucceeded;
}
