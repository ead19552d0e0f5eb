#include "process_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "inputs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFailure = kFailurePrefix;

struct ProcessRun {
	bool succeeded = false;
	double seconds = 0;
	double peakMiB = 0;
};

// Runs the program with its standard output into outputPath and waits for
// it; the caller must be small, as its resident memory at the start is
// counted in the child's peak.
ProcessRun spawn_and_wait(std::vector<std::string> arguments, const std::string& outputPath)
{
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);

	ProcessRun run;
	const Clock::time_point start = Clock::now();
	pid_t child = 0;
	const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return run;
	int status = 0;
	rusage usage{};
	if (wait4(child, &status, 0, &usage) != child)
		return run;
	run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
	run.peakMiB = double(usage.ru_maxrss) / 1024.0;  // counted in KiB
	run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
	return run;
}

// A process's peak resident memory counts what it inherited from the
// process it was started from, and the suite holds hundreds of megabytes
// of pictures. So the programs are started by a launcher forked while
// the suite is still small, which takes each command through a pipe and
// answers with the run's figures.
class Launcher {
public:
	Launcher()
	{
		int requests[2], answers[2];
		if (pipe(requests) != 0 || pipe(answers) != 0)
			return;
		fChild = fork();
		if (fChild == 0) {
			close(requests[1]);
			close(answers[0]);
			Serve(requests[0], answers[1]);
			_exit(0);
		}
		close(requests[0]);
		close(answers[1]);
		fRequests = requests[1];
		fAnswers = answers[0];
	}

	~Launcher()
	{
		if (fChild <= 0)
			return;
		close(fRequests);
		close(fAnswers);
		waitpid(fChild, nullptr, 0);
	}

	// The command with its standard output into outputPath (or thrown away).
	ProcessRun Run(const std::vector<std::string>& arguments, const char* outputPath = nullptr)
	{
		ProcessRun run;
		std::string request = outputPath != nullptr ? outputPath : "/dev/null";
		for (const std::string& argument : arguments)
			request += '\0' + argument;
		const uint64_t size = request.size();
		if (fChild <= 0 || !WriteAll(fRequests, &size, sizeof size)
			|| !WriteAll(fRequests, request.data(), request.size())
			|| !ReadAll(fAnswers, &run, sizeof run))
			return ProcessRun{};
		return run;
	}

private:
	static bool WriteAll(int fd, const void* data, size_t size)
	{
		auto* bytes = static_cast<const char*>(data);
		while (size > 0) {
			ssize_t count = write(fd, bytes, size);
			if (count <= 0)
				return false;
			bytes += count;
			size -= size_t(count);
		}
		return true;
	}

	static bool ReadAll(int fd, void* data, size_t size)
	{
		auto* bytes = static_cast<char*>(data);
		while (size > 0) {
			ssize_t count = read(fd, bytes, size);
			if (count <= 0)
				return false;
			bytes += count;
			size -= size_t(count);
		}
		return true;
	}

	static void Serve(int requests, int answers)
	{
		uint64_t size = 0;
		while (ReadAll(requests, &size, sizeof size)) {
			std::string request(size, '\0');
			if (!ReadAll(requests, request.data(), request.size()))
				return;
			std::vector<std::string> parts;
			for (size_t begin = 0;;) {
				size_t end = request.find('\0', begin);
				parts.push_back(request.substr(begin, end - begin));
				if (end == std::string::npos)
					break;
				begin = end + 1;
			}
			const std::string output = parts.front();
			parts.erase(parts.begin());
			ProcessRun run = spawn_and_wait(parts, output);
			if (!WriteAll(answers, &run, sizeof run))
				return;
		}
	}

	pid_t fChild = -1;
	int fRequests = -1;
	int fAnswers = -1;
};

Launcher* gLauncher = nullptr;

// The folder the pictures and the outputs live in, made once and removed
// when the suite ends.
struct WorkFolder {
	std::string path;
	WorkFolder()
	{
		const char* base = std::getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr && *base ? base : "/tmp")
			+ "/hg-bench.XXXXXX";
		if (mkdtemp(pattern.data()) != nullptr)
			path = pattern;
	}
	~WorkFolder()
	{
		if (!path.empty())
			std::filesystem::remove_all(path);
	}
};

const std::string& work_folder()
{
	static const WorkFolder folder;
	return folder.path;
}

// Writes a picture's file once; empty when it cannot be made.
std::string picture_file(Picture picture, uint32 width, uint32 height, InputKind kind)
{
	const TestInputs& inputs = test_inputs(picture, width, height);
	const std::vector<uint8>& bytes = inputs.of(kind);
	if (bytes.empty() || work_folder().empty())
		return "";
	const std::string path = work_folder() + "/" + picture_name(picture) + "-"
		+ std::to_string(width) + "x" + std::to_string(height)
		+ (kind == InputKind::kMAG ? ".mag" : ".bits");
	if (access(path.c_str(), R_OK) == 0)
		return path;
	FILE* file = std::fopen(path.c_str(), "wb");
	const bool written = file != nullptr
		&& std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	if (file == nullptr || std::fclose(file) != 0 || !written)
		return "";
	return path;
}

struct ProcessCase {
	std::string name;
	Picture picture;
	uint32 width, height;
	const char* extension;  // of the output; null: no output, start-up only
	bool againstCat;        // the yardstick of writing the same bytes anew
};

void run_process_case(benchmark::State& state, const ProcessCase& c)
{
	std::string input, bitmap;
	if (c.extension != nullptr) {
		input = picture_file(c.picture, c.width, c.height, InputKind::kMAG);
		bitmap = picture_file(c.picture, c.width, c.height, InputKind::kBitmap);
		if (input.empty() || bitmap.empty()) {
			state.SkipWithError((kFailure + "cannot write the pictures").c_str());
			return;
		}
	}
	const std::string output = work_folder() + "/out" + (c.extension ? c.extension : "");
	const std::string copy = work_folder() + "/copy.bits";
	const std::vector<std::string> command = c.extension == nullptr
		? std::vector<std::string>{HG_TRANSLATE, "--version"}
		: std::vector<std::string>{HG_TRANSLATE, "convert", input, output};

	double seconds = 0, catSeconds = 0, peak = 0;
	for (auto _ : state) {
		// Each output is a new file, as in a batch.
		std::remove(output.c_str());
		ProcessRun run = gLauncher->Run(command);
		if (!run.succeeded) {
			state.SkipWithError((kFailure + "halvorengraphe failed").c_str());
			return;
		}
		state.SetIterationTime(run.seconds);
		seconds += run.seconds;
		peak = std::max(peak, run.peakMiB);
		if (c.againstCat) {
			std::remove(copy.c_str());
			ProcessRun cat = gLauncher->Run({"cat", bitmap}, copy.c_str());
			if (!cat.succeeded) {
				state.SkipWithError((kFailure + "cat failed").c_str());
				return;
			}
			catSeconds += cat.seconds;
		}
	}
	const double runs = double(state.iterations());
	state.counters["peak_MiB"] = peak;
	if (c.extension != nullptr)
		state.counters["MP/s"] = double(c.width) * c.height / 1e6 * runs / seconds;
	if (c.againstCat)
		state.counters["x_cat"] = seconds / catSeconds;
}

}  // namespace

void register_process_benchmarks()
{
	static Launcher launcher;
	gLauncher = &launcher;
	std::vector<ProcessCase> cases = {{"start-up/--version", Picture::kPhoto16, 0, 0, nullptr, false}};
	struct Size {
		uint32 width, height;
	};
	for (Size size : {Size{640, 400}, Size{4096, 4096}}) {
		const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
		cases.push_back({"convert/MAG16-to-PNG/photo16/" + dimensions, Picture::kPhoto16,
			size.width, size.height, ".png", false});
		cases.push_back({"convert/MAG256-to-PNG/photo256/" + dimensions, Picture::kPhoto256,
			size.width, size.height, ".png", false});
		cases.push_back({"convert/MAG16-to-new-bits/photo16/" + dimensions, Picture::kPhoto16,
			size.width, size.height, ".bits", true});
	}
	for (const ProcessCase& c : cases)
		benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
			run_process_case(state, c);
		})->UseManualTime()->Unit(benchmark::kMillisecond);
}
