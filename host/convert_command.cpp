// convert IN OUT, and convert -o FOLDER IN...
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <thread>

#include "commands.h"
#include "input_source.h"
#include "progress.h"

// For use outside the batch workers, which send their failures through Progress instead.
void report_failure(const std::string& file, const std::string& reason)
{
	std::fprintf(stderr, "translate: %s: %s\n", file.c_str(), reason.c_str());
}

int convert_one(const TranslatorRoster& roster, const ConversionRequest& request)
{
	if (auto failure = convert_file(roster, request)) {
		report_failure(request.input, *failure);
		return kSomeFailed;
	}
	return kAllSucceeded;
}

namespace {

// The input's name without its folder and its last extension.
std::string stem_of(const std::string& path)
{
	// The folder is cut off first, so that a dot in a folder's name is not taken for an extension.
	// "a.b/c.tar.gz" gives "c.tar", and ".profile" stays whole because its dot comes first.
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
	// Makes each prefix in turn: for "a/b/c" it is "a", "a/b", then the whole path. The search
	// starts at 1 to pass over the slash of an absolute path.
	for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
		std::string part = folder.substr(0, slash);
		if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
			return errno;
		if (slash == std::string::npos)
			break;
	}
	// mkdir reports EEXIST for a plain file too, so the final path is checked to be a folder. An
	// empty path gets no mkdir and fails here.
	struct stat status;
	if (::stat(folder.c_str(), &status) != 0)
		return errno;
	return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

int convert_batch(const TranslatorRoster& roster, const BatchRequest& request)
{
	if (int error = make_folders(request.folder)) {
		report_failure(request.folder, "cannot make the folder: " + error_text(error));
		return kSomeFailed;
	}

	// Two inputs of the same name would write the same output; the later
	// ones fail rather than replace the first one's result. Nor may an
	// output replace another of the inputs, converted or not.
	std::map<std::pair<dev_t, ino_t>, std::string> inputFiles;
	// Files are known by device and inode, so an input reached by another path or a link is still
	// recognised. One that cannot be examined is left out here and still gets its job below.
	for (const std::string& input : request.inputs) {
		struct stat status;
		if (::stat(input.c_str(), &status) == 0)
			inputFiles.emplace(std::make_pair(status.st_dev, status.st_ino), input);
	}
	struct Job {
		ConversionRequest conversion;
		std::optional<std::string> failure;
	};
	std::vector<Job> jobs;
	std::map<std::string, std::string> claimed;
	for (const std::string& input : request.inputs) {
		Job job;
		job.conversion = {input, request.folder + "/" + stem_of(input) + request.type.extension,
			request.type, request.fit};
		const std::string& output = job.conversion.output;
		// emplace leaves an existing entry alone, so place->second is the first input that claimed
		// this output: "x/a.mag" and "y/a.mag" both lead to the same name in the folder.
		auto [place, fresh] = claimed.emplace(output, input);
		struct stat status;
		if (!fresh) {
			job.failure = "its output " + output + " is also that of " + place->second;
		} else if (::stat(output.c_str(), &status) == 0) {
			auto other = inputFiles.find(std::make_pair(status.st_dev, status.st_ino));
			// An output that is the job's own input is left to convert_file, which refuses it with
			// its own message.
			if (other != inputFiles.end() && other->second != input)
				job.failure = "its output " + output + " is the input " + other->second;
		}
		jobs.push_back(std::move(job));
	}

	Progress progress(jobs.size());
	std::atomic<size_t> next{0};
	std::atomic<size_t> failed{0};
	auto work = [&] {
		// The atomic increment gives each index to one worker, so a job is changed by a single
		// thread. The vector must not grow or shrink while workers run.
		for (size_t i = next++; i < jobs.size(); i = next++) {
			Job& job = jobs[i];
			if (!job.failure)
				job.failure = convert_file(roster, job.conversion);
			if (job.failure) {
				failed++;
				progress.Report("translate: " + job.conversion.input + ": " + *job.failure);
			}
			progress.Finished();
		}
	};
	// The calling thread is a worker too, hence the loop from 1: with 8 jobs allowed and 3 files,
	// two threads are started.
	const unsigned workers = unsigned(std::min<size_t>(request.jobs, jobs.size()));
	std::vector<std::thread> threads;
	for (unsigned i = 1; i < workers; i++)
		threads.emplace_back(work);
	work();
	// Joining comes before the final count, which needs every worker's failures, and before the
	// progress display is cleared.
	for (std::thread& thread : threads)
		thread.join();
	progress.Clear();

	const size_t converted = jobs.size() - failed;
	std::printf("converted %zu of %zu file%s to %s in %s\n", converted, jobs.size(),
		jobs.size() == 1 ? "" : "s", request.type.label, request.folder.c_str());
	return failed == 0 ? kAllSucceeded : kSomeFailed;
}
