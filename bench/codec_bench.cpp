// The speed and the memory of the codecs on generated pictures.
//
// Every case translates a picture held in memory into an OutputBuffer
// and reports megapixels per second. In the same run, interleaved with
// the translations, it times the least any decoder must do for an output
// of that size (allocate the buffer and fill it once) and reports the
// translation's time as a multiple of that baseline. Before the timed
// runs it measures the heap peak of one translation and reports what
// lies beyond the planned work buffer and the output. Beside them run
// whole conversions by the halvorengraphe program (process_bench.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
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

// The least work for an output of this size: one allocation, one fill.
void baseline(size_t size)
{
	void* buffer = std::malloc(size);
	std::memset(buffer, 0x5A, size);
	benchmark::DoNotOptimize(buffer);
	benchmark::ClobberMemory();
	std::free(buffer);
}

struct Case {
	std::string name;
	Picture picture;
	uint32 width, height;
	InputKind kind;  // what is translated
	uint64 workBufferSize;  // the planned work buffer of the codec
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

	// The peak of one translation, against the plan: the work buffer and
	// the output.
	const size_t heldBefore = hg_live_heap_bytes();
	hg_reset_peak_heap_bytes();
	size_t outputSize = 0;
	{
		OutputBuffer out;
		status_t status = translate(&in, inType, outType, &out);
		if (status != B_OK) {
			state.SkipWithError((kFailure + "translation failed: " + status_text(status)).c_str());
			return;
		}
		outputSize = out.Length();
		// A decoder that is fast but wrong measures nothing.
		if (inType != B_TRANSLATOR_BITMAP
			&& (outputSize != inputs.bitmap.size()
				|| std::memcmp(out.Data(), inputs.bitmap.data(), outputSize) != 0)) {
			state.SkipWithError((kFailure + "the decoded picture differs from the drawn one").c_str());
			return;
		}
	}
	const double peak = double(hg_peak_heap_bytes() - heldBefore);
	const double extra = peak - double(c.workBufferSize) - double(outputSize);

	// Decoding is held against filling the bitmap stream it makes;
	// encoding against filling a copy of the bitmap stream it reads.
	const size_t baselineSize = inType == B_TRANSLATOR_BITMAP ? input.size() : outputSize;
	double codecSeconds = 0, baselineSeconds = 0;
	for (auto _ : state) {
		in.Seek(0, SEEK_SET);
		Clock::time_point start = Clock::now();
		{
			OutputBuffer out;
			translate(&in, inType, outType, &out);
			benchmark::DoNotOptimize(out.Data());
		}
		Clock::time_point translated = Clock::now();
		baseline(baselineSize);
		Clock::time_point filled = Clock::now();
		const double seconds = std::chrono::duration<double>(translated - start).count();
		state.SetIterationTime(seconds);
		codecSeconds += seconds;
		baselineSeconds += std::chrono::duration<double>(filled - translated).count();
	}
	const double megapixels = double(c.width) * c.height / 1e6;
	const double runs = double(state.iterations());
	state.counters["MP/s"] = megapixels * runs / codecSeconds;
	state.counters["base_MP/s"] = megapixels * runs / baselineSeconds;
	state.counters["x_base"] = codecSeconds / baselineSeconds;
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
			if (!run.error_occurred)
				fRuns[run.benchmark_name()] = run.counters;
			else if (run.error_message.starts_with(kFailure))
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
			if (name.starts_with("decode/") && name.ends_with("4096x4096/manual_time"))
				failed += Check(name, "time vs baseline", value("x_base"), "<=", 3.0);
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
		}
		std::printf("%d target%s missed\n", failed, failed == 1 ? "" : "s");
	}

private:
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
