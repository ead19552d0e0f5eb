// The speed and the memory of the codecs on generated pictures.
//
// Every case translates a picture held in memory into an OutputBuffer
// (or into the kits' MemoryIO) and reports megapixels per second. In the
// same run, interleaved with the translations, it times the least any
// decoder must do for an output of that size: copy the bitmap stream's
// 4-byte pixels into an output of the same kind, taken new as the
// translation's is; it reports the translation's time as a multiple of
// that copy, and for comparison the rate of the same copy into memory
// already in use. Before the timed runs it measures the heap peak of one
// translation and reports what lies beyond the planned work buffer and
// the output. Beside them run whole conversions by the halvorengraphe
// program (process_bench.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "addon/exports.h"
#include "addon/formats.h"
#include "allocation_counter.h"
#include "codecs/mag_format.h"
#include "inputs.h"
#include "kits/support/position_io.h"
#include "output_buffer.h"
#include "process_bench.h"
#include "ui/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFailure = kFailurePrefix;

status_t translate(BPositionIO* in, uint32 inType, uint32 outType, BPositionIO* out)
{
	translator_info info{};
	info.type = inType;
	return Translate(in, &info, nullptr, outType, out);
}

// What a translation writes into: the bench's own buffer, which does the
// least any memory stream can, or the kits' growable stream.
enum class Output { kBuffer, kMemoryIO };

template <typename Stream>
const void* data_of(const Stream& out)
{
	if constexpr (std::is_same_v<Stream, MemoryIO>)
		return out.Contents().data();
	else
		return out.Data();
}

template <typename Stream>
size_t length_of(const Stream& out)
{
	if constexpr (std::is_same_v<Stream, MemoryIO>)
		return out.Contents().size();
	else
		return out.Length();
}

// One translation into a new stream of the kind given: its status, the
// length of what it wrote, and whether that is the expected bytes (none
// given: any).
template <typename Stream>
status_t checked_translation(BPositionIO* in, uint32 inType, uint32 outType,
	const std::vector<uint8>* expected, size_t* length, bool* matches)
{
	Stream out;
	const status_t status = translate(in, inType, outType, &out);
	*length = length_of(out);
	*matches = expected == nullptr
		|| (*length == expected->size() && std::memcmp(data_of(out), expected->data(), *length) == 0);
	return status;
}

template <typename Stream>
double timed_translation(BPositionIO* in, uint32 inType, uint32 outType)
{
	in->Seek(0, SEEK_SET);
	const Clock::time_point start = Clock::now();
	{
		Stream out;
		translate(in, inType, outType, &out);
		benchmark::DoNotOptimize(data_of(out));
	}
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// The least work for an output of these bytes: a new stream of the same
// kind, sized, and the bytes copied into it at once.
template <typename Stream>
double timed_copy(const std::vector<uint8>& bytes)
{
	const Clock::time_point start = Clock::now();
	{
		Stream out;
		out.SetSize(off_t(bytes.size()));
		out.Write(bytes.data(), bytes.size());
		benchmark::DoNotOptimize(data_of(out));
		benchmark::ClobberMemory();
	}
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same copy into memory that is already in use, which costs no page
// of the system's: the bandwidth alone.
double timed_warm_copy(const std::vector<uint8>& bytes, std::vector<uint8>* target)
{
	const Clock::time_point start = Clock::now();
	std::memcpy(target->data(), bytes.data(), bytes.size());
	benchmark::DoNotOptimize(target->data());
	benchmark::ClobberMemory();
	return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Case {
	std::string name;
	Picture picture;
	uint32 width, height;
	InputKind kind;  // what is translated
	uint64 workBufferSize;  // the planned work buffer of the codec
	Output output = Output::kBuffer;
};

void run_case(benchmark::State& state, const Case& c)
{
	const TestInputs& inputs = test_inputs(c.picture, c.width, c.height);
	const std::vector<uint8>& input = inputs.of(c.kind);
	if (input.empty()) {
		state.SkipWithError(inputs.problem(c.kind).c_str());
		return;
	}
	const uint32 inType = input_type(c.kind);
	const uint32 outType = inType == B_TRANSLATOR_BITMAP ? kMAGType : B_TRANSLATOR_BITMAP;
	rmode = 0;
	wmode = 1;
	MemoryIO in(input.data(), input.size());

	// The peak of one translation into the case's own kind of output,
	// against the plan: the work buffer and the output. A decoder that is
	// fast but wrong measures nothing.
	const bool toMemoryIO = c.output == Output::kMemoryIO;
	const std::vector<uint8>* drawn = inType != B_TRANSLATOR_BITMAP ? &inputs.bitmap : nullptr;
	const size_t heldBefore = hg_live_heap_bytes();
	hg_reset_peak_heap_bytes();
	size_t outputSize = 0;
	bool matches = false;
	const status_t status = toMemoryIO
		? checked_translation<MemoryIO>(&in, inType, outType, drawn, &outputSize, &matches)
		: checked_translation<OutputBuffer>(&in, inType, outType, drawn, &outputSize, &matches);
	const double peak = double(hg_peak_heap_bytes() - heldBefore);
	if (status != B_OK) {
		state.SkipWithError((kFailure + "translation failed: " + status_text(status)).c_str());
		return;
	}
	if (!matches) {
		state.SkipWithError((kFailure + "the decoded picture differs from the drawn one").c_str());
		return;
	}
	const double extra = peak - double(c.workBufferSize) - double(outputSize);

	// Decoding is held against copying the bitmap stream it makes;
	// encoding against copying the bitmap stream it reads. Both are the
	// same bytes.
	const std::vector<uint8>& stream = inputs.bitmap;
	std::vector<uint8> warmTarget(stream.size(), 0x5A);
	double codecSeconds = 0, copySeconds = 0, warmSeconds = 0;
	for (auto _ : state) {
		const double seconds = toMemoryIO ? timed_translation<MemoryIO>(&in, inType, outType)
			: timed_translation<OutputBuffer>(&in, inType, outType);
		state.SetIterationTime(seconds);
		codecSeconds += seconds;
		copySeconds += toMemoryIO ? timed_copy<MemoryIO>(stream) : timed_copy<OutputBuffer>(stream);
		warmSeconds += timed_warm_copy(stream, &warmTarget);
	}
	const double megapixels = double(c.width) * c.height / 1e6;
	const double runs = double(state.iterations());
	state.counters["MP/s"] = megapixels * runs / codecSeconds;
	state.counters["memcpy_MP/s"] = megapixels * runs / copySeconds;
	state.counters["x_memcpy"] = codecSeconds / copySeconds;
	state.counters["warm_MP/s"] = megapixels * runs / warmSeconds;
	state.counters["peak_MB"] = peak / 1e6;
	state.counters["extra_KB"] = extra / 1024;
}

uint64 coded_width(uint32 width, uint32 alignment)
{
	return (uint64(width - 1) | (alignment - 1)) + 1;
}

std::vector<Case> cases()
{
	struct Size {
		uint32 width, height;
	};
	constexpr Size kSizes[] = {{640, 400}, {4096, 4096}};
	struct Kind {
		const char* label;
		InputKind kind;
		Picture picture;
		uint32 alignment;  // of the coded area
	};
	constexpr Kind kKinds[] = {
		{"decode/MAG16/photo16", InputKind::kMAG, Picture::kPhoto16, 8},
		{"decode/MAG16/cartoon", InputKind::kMAG, Picture::kCartoon, 8},
		{"decode/MAG256/photo256", InputKind::kMAG, Picture::kPhoto256, 4},
		{"decode/MAKI/photo16", InputKind::kMAKI, Picture::kPhoto16, 1},
		{"decode/MAKI/cartoon", InputKind::kMAKI, Picture::kCartoon, 1},
		{"encode/MAG16/photo16", InputKind::kBitmap, Picture::kPhoto16, 8},
		{"encode/MAG16/cartoon", InputKind::kBitmap, Picture::kCartoon, 8},
		{"encode/MAG256/photo256", InputKind::kBitmap, Picture::kPhoto256, 8},
		{"encode/MAG256/photo-full", InputKind::kBitmap, Picture::kPhotoFull, 8},
	};
	std::vector<Case> all;
	for (const Kind& kind : kKinds)
		for (const Size& size : kSizes) {
			const uint64 work = 4 * coded_width(size.width, kind.alignment) * size.height;
			all.push_back({std::string(kind.label) + "/" + std::to_string(size.width) + "x"
					+ std::to_string(size.height),
				kind.picture, size.width, size.height, kind.kind, work});
		}
	// The growable stream, which hosts decode into, at both sizes.
	for (const Size& size : kSizes)
		all.push_back({"decode-to-MemoryIO/MAG16/photo16/" + std::to_string(size.width) + "x"
				+ std::to_string(size.height),
			Picture::kPhoto16, size.width, size.height, InputKind::kMAG,
			4 * coded_width(size.width, 8) * size.height, Output::kMemoryIO});
	return all;
}

// The console table, then the targets with the figures that decide them.
class TargetReporter : public benchmark::ConsoleReporter {
public:
	TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs) {
			// With repetitions, a case's targets are judged on its median.
			const bool judged = run.aggregate_name.empty() || run.aggregate_name == "median";
			if (!run.error_occurred && judged)
				fRuns[run.run_name.str()] = run.counters;
			else if (run.error_occurred && run.error_message.starts_with(kFailure))
				fFailures++;
		}
	}

	int Failures() const { return fFailures; }

	void Finalize() override
	{
		ConsoleReporter::Finalize();
		std::printf("\nTargets\n");
		int failed = 0;
		for (const auto& run : fRuns) {
			const std::string& name = run.first;
			auto value = [&run](const char* key) { return double(run.second.at(key)); };
			// Decoding a large picture into memory takes at most twice the
			// copy of its pixels into the same kind of output.
			if (name.starts_with("decode") && name.ends_with("4096x4096/manual_time"))
				failed += Check(name, "time vs memcpy", value("x_memcpy"), "<=",
					name.find("/MAG") != std::string::npos ? 2.0 : 3.0);
			if (name.starts_with("decode/MAKI/"))
				failed += CheckMAKI(name, run.second);
			// A full-colour picture goes through a fixed palette; the aim is
			// set for pictures of at most 256 colours.
			if (name.starts_with("encode/") && name.find("-full/") == std::string::npos)
				failed += Check(name, "MP/s", value("MP/s"), ">=", 100.0);
			if (run.second.count("extra_KB") != 0)
				failed += Check(name, "heap beyond plan (KB)", value("extra_KB"), "<=", 1024.0);
			// Two translators in one conversion hold no more than one of them
			// needs.
			const bool large = name.find("/4096x4096") != std::string::npos;
			if (large && name.find("-to-PNG/") != std::string::npos)
				failed += Check(name, "peak resident (MiB)", value("peak_MiB"), "<=", 56.0);
			// Writing the decoded picture costs little beyond writing its bytes.
			if (large && name.find("-to-new-bits/") != std::string::npos)
				failed += Check(name, "time vs cat", value("x_cat"), "<=", 2.5);
			// Whole processes against their yardsticks in the same run.
			for (const auto& [key, limit] : process_targets(name))
				if (run.second.count(key) != 0)
					failed += Check(name, key.c_str(), value(key.c_str()), "<=", limit);
		}
		std::printf("%d target%s missed\n", failed, failed == 1 ? "" : "s");
	}

private:
	// MAKI against MAG on the same picture of the same size in the same
	// run: no slower, and at least twice as fast against MAG as before
	// its rows were decoded a block at a time.
	int CheckMAKI(const std::string& name, const benchmark::UserCounters& maki) const
	{
		// MAKI's rate over MAG's at 16 colours, on the photograph at 640 x
		// 400, measured in one run before either decoder was reworked; MAG
		// has become faster since, so the check asks more than twice
		// MAKI's rate of then.
		constexpr double kMAKIOverMAGBefore = 0.47;
		std::string magName = name;
		magName.replace(0, std::strlen("decode/MAKI/"), "decode/MAG16/");
		const auto mag = fRuns.find(magName);
		if (mag == fRuns.end())
			return 0;
		const double ratio = double(maki.at("MP/s")) / double(mag->second.at("MP/s"));
		return Check(name, "MP/s vs MAG16", ratio, ">=", 1.0)
			+ Check(name, "vs MAG16, over before", ratio / kMAKIOverMAGBefore, ">=", 2.0);
	}

	static int Check(const std::string& name, const char* what, double value, const char* op,
		double limit)
	{
		const bool met = op[0] == '<' ? value <= limit : value >= limit;
		std::printf("  %-4s %-44s %-22s %9.2f %s %g\n", met ? "ok" : "MISS", name.c_str(), what,
			value, op, limit);
		return met ? 0 : 1;
	}

	std::map<std::string, benchmark::UserCounters> fRuns;
	int fFailures = 0;
};

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) {
		if (write_test_inputs(argv[2]))
			return 0;
		std::fprintf(stderr, "hg_bench: cannot write the pictures into %s\n", argv[2]);
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	// The allocator takes a block of a small picture's size from fresh
	// pages until a block that size has been freed, and from its heap
	// after that; one freed block here puts every case in the second
	// state, so that the first is not timed with page faults that the
	// others are spared.
	void* block = std::malloc(8u << 20);
	benchmark::DoNotOptimize(block);
	std::free(block);
	for (const Case& c : cases())
		benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
			run_case(state, c);
		})->UseManualTime()->Unit(benchmark::kMillisecond);
	register_process_benchmarks();
	TargetReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return reporter.Failures() == 0 ? 0 : 1;
}
