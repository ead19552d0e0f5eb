/*
 * Runs a chain of stages in one of two ways and picks the one failure worth reporting. Normally
 * neighbouring stages share a pipe and run at the same time, the last on the calling thread; a
 * whole run goes stage by stage, passing a held buffer along. A single stage gets the input and
 * output directly.
 */
#include "host/pipeline/stage_chain.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "host/files/input_source.h"
#include "host/pipeline/held_bitmap.h"
#include "host/pipeline/span_stream.h"
#include "host/pipeline/stream_pipe.h"

namespace {

// The ends of the pipe between a stage and the next, each watched for
// the reasons its stage gives.
struct Link {
	// Declared first, since the two watched streams are built on its ends.
	StreamPipe pipe;
	WatchedStream writing{&pipe.WritingEnd()};
	WatchedStream reading{&pipe.ReadingEnd()};
};

std::optional<std::string> run_guarded(const Stage& stage, WatchedStream& in, WatchedStream& out)
{
	// An exception that left a thread's function would end the program, so running out of memory
	// is turned into a reason here.
	try {
		return stage(in, out);
	} catch (const std::bad_alloc&) {
		return std::string("out of memory");
	}
}

std::optional<std::string> run_one_after_another(const std::vector<Stage>& stages,
	WatchedStream& input, WatchedStream& output)
{
	HeldStream held;
	for (size_t i = 0; i < stages.size(); i++) {
		SpanStream before({{held.bytes.get(), held.size}});
		WatchedStream in(&before);
		HoldingStream after;
		WatchedStream out(&after);
		const bool first = i == 0;
		const bool last = i + 1 == stages.size();
		if (auto failure = run_guarded(stages[i], first ? input : in, last ? output : out))
			return failure;
		// Replaced only after the stage has returned, because before reads straight from the old
		// bytes.
		held = after.Take();
	}
	return std::nullopt;
}

}  // namespace

std::optional<std::string> run_stages(const std::vector<Stage>& stages, WatchedStream& input,
	WatchedStream& output, bool whole)
{
	const size_t count = stages.size();
	if (count == 0)
		return std::nullopt;
	if (count == 1)
		return run_guarded(stages[0], input, output);
	if (whole)
		return run_one_after_another(stages, input, output);

	std::vector<std::unique_ptr<Link>> links;
	for (size_t i = 0; i + 1 < count; i++)
		links.push_back(std::make_unique<Link>());
	// Sized in advance, so each thread writes only its own element, and they are read after the
	// joins.
	std::vector<std::optional<std::string>> failures(count);
	auto run = [&](size_t i) {
		WatchedStream& in = i == 0 ? input : links[i - 1]->reading;
		WatchedStream& out = i + 1 == count ? output : links[i]->writing;
		failures[i] = run_guarded(stages[i], in, out);
		// Closing both ends frees the neighbours: a writer waiting for room wakes, and the next
		// stage sees the end of its data.
		if (i > 0)
			links[i - 1]->pipe.CloseReading(failures[i].has_value());
		if (i + 1 < count)
			links[i]->pipe.CloseWriting();
	};

	std::vector<std::thread> threads;
	size_t started = 0;
	for (; started + 1 < count; started++) {
		try {
			threads.emplace_back(run, started);
		} catch (const std::system_error& error) {
			failures[started] = std::string(kNoThreadReason) + ": " + error_text(error.code().value());
			// The stage before has lost its reader, so its writes must fail rather than wait for
			// room; later stages are not started.
			if (started > 0)
				links[started - 1]->pipe.CloseReading(true);
			break;
		}
	}
	if (started + 1 == count)
		run(started);
	for (std::thread& thread : threads)
		thread.join();

	for (size_t i = 0; i < count; i++) {
		if (!failures[i])
			continue;
		// If stage 2 of 0 to 2 fails and the writes of 0 and 1 are refused in turn, both are
		// passed over and the reason of 2 is returned.
		if (i + 1 < count && links[i]->pipe.RefusedWrites())
			continue;
		return failures[i];
	}
	return std::nullopt;
}
