#include "process_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <utility>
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
		// The quantiser of the yardsticks runs on one thread, as the
		// program's own does.
		setenv("OMP_NUM_THREADS", "1", 1);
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

// A picture's file in a format the program writes, made by the program
// itself from the picture's MAG file or, for a full-colour one, its
// bitmap stream; empty when it cannot be made.
std::string converted_file(Picture picture, uint32 width, uint32 height, const char* extension)
{
	const bool full = picture == Picture::kPhotoFull;
	const std::string source
		= picture_file(picture, width, height, full ? InputKind::kBitmap : InputKind::kMAG);
	if (source.empty())
		return "";
	const std::string path = source.substr(0, source.rfind('.')) + extension;
	if (access(path.c_str(), R_OK) == 0)
		return path;
	if (!gLauncher->Run({HG_TRANSLATE, "convert", "-q", source, path}).succeeded)
		return "";
	return path;
}

// What a case is held against, run in turn with it in the same run.
enum class Yardstick {
	kNone,
	kCat,        // cat writing the picture's bitmap stream to a new file
	kPNGProgram, // the minimal libpng program converting the picture's PNG
	kBaseline,   // the same command by the program HG_BASELINE names
	kPngquant,   // pngquant reducing the picture's PNG to as many colours
};

const char* yardstick_name(Yardstick yardstick)
{
	switch (yardstick) {
		case Yardstick::kCat: return "cat";
		case Yardstick::kPNGProgram: return "libpng";
		case Yardstick::kBaseline: return "baseline";
		case Yardstick::kPngquant: return "pngquant";
		default: return "";
	}
}

// The program an older build of this one left, to hold the same commands
// against; unset, the cases against it are not run.
const char* baseline_program()
{
	const char* program = std::getenv("HG_BASELINE");
	return program != nullptr && *program != 0 ? program : nullptr;
}

struct ProcessCase {
	std::string name;
	Picture picture;
	uint32 width, height;
	InputKind input;
	bool pngInput;             // the picture's PNG instead of input
	const char* extension;     // of the output; null: no output, start-up only
	std::vector<std::string> options;  // before the command
	Yardstick yardstick;
	uint32 colours = 0;        // for pngquant; both then run on one core
};

// The first processor the suite may run on, for the runs held to one.
std::string first_processor()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) == 0)
		for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
			if (CPU_ISSET(cpu, &set))
				return std::to_string(cpu);
	return "0";
}

void run_process_case(benchmark::State& state, const ProcessCase& c)
{
	std::string input, bitmap, png;
	if (c.extension != nullptr) {
		input = c.pngInput ? converted_file(c.picture, c.width, c.height, ".png")
						   : picture_file(c.picture, c.width, c.height, c.input);
		bitmap = picture_file(c.picture, c.width, c.height, InputKind::kBitmap);
		if (input.empty() || bitmap.empty()) {
			state.SkipWithError((kFailure + "cannot write the pictures").c_str());
			return;
		}
	}
	if (c.yardstick == Yardstick::kPNGProgram || c.yardstick == Yardstick::kPngquant) {
		png = c.yardstick == Yardstick::kPngquant
			? input
			: converted_file(c.picture, std::max(c.width, 64u), std::max(c.height, 64u), ".png");
		if (png.empty()) {
			state.SkipWithError((kFailure + "cannot write the PNG").c_str());
			return;
		}
	}
	const std::string output = work_folder() + "/out" + (c.extension ? c.extension : "");
	const std::string copy = work_folder() + "/copy";
	const std::vector<std::string> oneCore = c.colours != 0
		? std::vector<std::string>{"taskset", "-c", first_processor()}
		: std::vector<std::string>{};
	auto command_of = [&](const char* program) {
		std::vector<std::string> command = oneCore;
		command.push_back(program);
		command.insert(command.end(), c.options.begin(), c.options.end());
		// A reduction's notice is kept back.
		if (c.extension == nullptr)
			command.push_back("--version");
		else if (c.colours != 0)
			command.insert(command.end(), {"convert", "-q", input, output});
		else
			command.insert(command.end(), {"convert", input, output});
		return command;
	};
	const std::vector<std::string> command = command_of(HG_TRANSLATE);
	std::vector<std::string> yardstick;
	const char* copyOutput = nullptr;
	switch (c.yardstick) {
		case Yardstick::kNone: break;
		case Yardstick::kCat:
			yardstick = {"cat", bitmap};
			copyOutput = copy.c_str();
			break;
		case Yardstick::kPNGProgram: yardstick = {HG_PNG_YARDSTICK, png, copy + ".png"}; break;
		case Yardstick::kBaseline: yardstick = command_of(baseline_program()); break;
		case Yardstick::kPngquant:
			yardstick = oneCore;
			yardstick.insert(yardstick.end(), {"pngquant", "--force", "--output", copy + ".png",
				std::to_string(c.colours), png});
			break;
	}

	double seconds = 0, yardstickSeconds = 0, peak = 0, yardstickPeak = 0;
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
		if (yardstick.empty())
			continue;
		std::remove(output.c_str());
		std::remove((copy + ".png").c_str());
		std::remove(copy.c_str());
		ProcessRun other = gLauncher->Run(yardstick, copyOutput);
		if (!other.succeeded) {
			state.SkipWithError((kFailure + yardstick_name(c.yardstick) + " failed").c_str());
			return;
		}
		yardstickSeconds += other.seconds;
		yardstickPeak = std::max(yardstickPeak, other.peakMiB);
	}
	const double runs = double(state.iterations());
	state.counters["peak_MiB"] = peak;
	if (c.extension != nullptr)
		state.counters["MP/s"] = double(c.width) * c.height / 1e6 * runs / seconds;
	if (!yardstick.empty()) {
		const std::string name = yardstick_name(c.yardstick);
		state.counters["x_" + name] = seconds / yardstickSeconds;
		state.counters["x_" + name + "_peak"] = peak / yardstickPeak;
	}
}

}  // namespace

void register_process_benchmarks()
{
	static Launcher launcher;
	gLauncher = &launcher;
	const bool baseline = baseline_program() != nullptr;
	const bool pngquant = std::system("command -v pngquant > /dev/null 2>&1") == 0;
	using K = InputKind;
	using Y = Yardstick;
	std::vector<ProcessCase> cases = {
		{"start-up/--version", Picture::kPhoto16, 0, 0, K::kMAG, false, nullptr, {},
			Y::kPNGProgram},
		{"convert/MAG16-to-PNG/photo16/64x64", Picture::kPhoto16, 64, 64, K::kMAG, false,
			".png", {}, Y::kPNGProgram}};
	struct Size {
		uint32 width, height;
	};
	for (Size size : {Size{640, 400}, Size{4096, 4096}}) {
		const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
		const uint32 w = size.width, h = size.height;
		cases.push_back({"convert/MAG16-to-PNG/photo16/" + dimensions, Picture::kPhoto16, w, h,
			K::kMAG, false, ".png", {}, Y::kNone});
		cases.push_back({"convert/MAG256-to-PNG/photo256/" + dimensions, Picture::kPhoto256, w,
			h, K::kMAG, false, ".png", {}, Y::kNone});
		cases.push_back({"convert/MAG16-to-new-bits/photo16/" + dimensions, Picture::kPhoto16,
			w, h, K::kMAG, false, ".bits", {}, Y::kCat});
		// Encoding a picture that fits its palette, against an older build.
		for (uint32 colours : {16u, 256u})
			cases.push_back({"convert/bits-to-MAG" + std::to_string(colours) + "/photo"
					+ std::to_string(colours) + "/" + dimensions,
				colours == 16 ? Picture::kPhoto16 : Picture::kPhoto256, w, h, K::kBitmap, false,
				".mag", {"--colors", std::to_string(colours)},
				baseline ? Y::kBaseline : Y::kNone});
		// A photograph reduced to 16 colours on one core (see
		// reduction_speed.sh), against pngquant on one thread.
		cases.push_back({"convert/PNG-to-MAG16-reduced/photo-full/" + dimensions, Picture::kPhotoFull, w,
			h, K::kBitmap, true, ".mag", {"--colors", "16"},
			pngquant ? Y::kPngquant : Y::kNone, 16});
	}
	for (const ProcessCase& c : cases)
		benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
			run_process_case(state, c);
		})->UseManualTime()->Unit(benchmark::kMillisecond);
}

std::vector<std::pair<std::string, double>> process_targets(const std::string& name)
{
	// A small conversion, and the start-up, cost no more than the minimal
	// program's whole process.
	if (name.starts_with("start-up/") || name.find("/64x64") != std::string::npos)
		return {{"x_libpng", 1.0}};
	// A large picture that fits its palette is encoded as fast as the old
	// build did, within a tenth.
	if (name.starts_with("convert/bits-to-MAG") && name.find("/4096x4096") != std::string::npos)
		return {{"x_baseline", 1.1}};
	// A photograph is reduced on one core no slower than pngquant, in no
	// more than a fifth more memory.
	if (name.starts_with("convert/PNG-to-MAG16-reduced/"))
		return {{"x_pngquant", 1.0}, {"x_pngquant_peak", 1.2}};
	return {};
}
