// The buffered stream: the same bytes and results as the stream below,
// from far fewer calls to it.
#include <gtest/gtest.h>

#include "kits/support/buffer_io.h"
#include "support/recording_stream.h"

namespace {

// Sends the same steps to a BBufferIO over a RecordingStream and to a plain MemoryIO of equal
// bytes, and expects equal results, data and positions with a limited number of reads below. The
// second test covers an error from below and a write after a buffered read. BBufferIO takes over
// the stream through a unique_ptr, so the raw pointer used for inspection must be taken before the
// move.
std::vector<uint8> numbered_bytes(size_t size)
{
	std::vector<uint8> bytes(size);
	// As a uint8, i * 7 alone repeats every 256 bytes; adding i / 251 makes bytes that far apart
	// differ, so a read from the wrong place is noticed.
	for (size_t i = 0; i < size; i++)
		bytes[i] = uint8(i * 7 + i / 251);
	return bytes;
}

// A step of a reader: a read of size bytes, or with back set, a seek to
// that position.
struct Step {
	size_t size;
	bool back = false;
};

TEST(BufferIO, ReadsWhatTheStreamBelowHoldsWithFewCalls)
{
	constexpr size_t kSize = 300000;
	std::vector<Step> identifyThenRead = {{32}, {0, true}, {32}};
	for (int i = 0; i < 500; i++)
		identifyThenRead.push_back({1});  // a comment, byte by byte
	// Starting after 532 bytes, the first three reach 200567, so the read of kSize gets the
	// remaining 99433 and the last one gets none.
	identifyThenRead.insert(identifyThenRead.end(), {{32}, {200000}, {3}, {kSize}, {1}});
	const struct {
		const char* name;
		std::vector<Step> steps;
		size_t mostReads;  // of the stream below
	} cases[] = {
		{"identification, a comment, the data", identifyThenRead, 6},
		{"one read of everything and past the end", {{kSize + 10}, {5}}, 2},
		{"back into the block and beyond it", {{70000}, {65000, true}, {10000}, {10, true},
			{20}}, 5},
	};
	const std::vector<uint8> data = numbered_bytes(kSize);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		MemoryIO plain(data);
		auto recorded = std::make_unique<RecordingStream>(data);
		RecordingStream* below = recorded.get();
		BBufferIO buffered(std::move(recorded));
		for (const Step& step : c.steps) {
			if (step.back) {
				ASSERT_EQ(buffered.Seek(off_t(step.size), SEEK_SET), plain.Seek(off_t(step.size),
					SEEK_SET));
				continue;
			}
			std::vector<uint8> expected(step.size), got(step.size);
			ASSERT_EQ(buffered.Read(got.data(), step.size), plain.Read(expected.data(), step.size));
			ASSERT_EQ(got, expected);
			ASSERT_EQ(buffered.Position(), plain.Position());
		}
		EXPECT_LE(below->CountCalls(RecordingStream::Call::kRead), c.mostReads);
	}
}

TEST(BufferIO, PassesErrorsOnAndWritesThrough)
{
	auto failing = std::make_unique<RecordingStream>(numbered_bytes(100));
	failing->FailCall(0, RecordingStream::Failure::kError, B_PERMISSION_DENIED);
	BBufferIO refused(std::move(failing));
	uint8 byte;
	EXPECT_EQ(refused.Read(&byte, 1), B_PERMISSION_DENIED);

	auto recorded = std::make_unique<RecordingStream>(numbered_bytes(100));
	RecordingStream* below = recorded.get();
	BBufferIO buffered(std::move(recorded));
	uint8 head[10];
	ASSERT_EQ(buffered.Read(head, sizeof head), 10);
	const uint8 patch[3] = {0xAA, 0xBB, 0xCC};
	// The position is 10 as the caller sees it, however far the read below went, so the patch must
	// land on byte 10.
	ASSERT_EQ(buffered.Write(patch, sizeof patch), 3);
	EXPECT_EQ(below->Contents()[10], 0xAA);
	ASSERT_EQ(buffered.Seek(9, SEEK_SET), 9);
	uint8 again[3];
	ASSERT_EQ(buffered.Read(again, sizeof again), 3);
	EXPECT_EQ(again[1], 0xAA) << "the written bytes, not the block read before";
	EXPECT_EQ(buffered.Seek(0, SEEK_END), 100);
}

}  // namespace
