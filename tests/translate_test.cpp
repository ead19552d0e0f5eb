// The dispatch: pass-through copy, routing, refusals, buffer release.
#include <gtest/gtest.h>

#include <thread>

#include "addon/buffer_slots.h"
#include "addon/exports.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"

namespace {

translator_info info_of(uint32 type)
{
	translator_info info{};
	info.type = type;
	return info;
}

// The i / 251 term breaks the 256-byte period of i * 7. Without it every 65536-byte chunk would be
// the same and a repeated or swapped chunk would go unseen; with it byte 0 is 0 and byte 65536 is
// 5.
std::vector<uint8> pattern(size_t size)
{
	std::vector<uint8> data(size);
	for (size_t i = 0; i < size; i++)
		data[i] = uint8(i * 7 + i / 251);
	return data;
}

}  // namespace

TEST(Translate, PassThroughCopiesInChunks)
{
	struct Case { size_t size; size_t writes; };
	// The sizes sit on both sides of the 65536-byte chunk. 200000 bytes make three full chunks and
	// one of 3392, so four writes.
	const Case cases[] = {{0, 0}, {1, 1}, {65535, 1}, {65536, 1}, {65537, 2}, {200000, 4}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.size);
		// Type 0 and PNG are here because equal types are enough for a copy, whether or not a
		// codec serves them.
		for (uint32 type : {kMAKI, kMAG, kBits, 0u, kPNG}) {
			std::vector<uint8> data = pattern(c.size);
			RecordingStream in(data);
			RecordingStream out;
			translator_info info = info_of(type);
			ASSERT_EQ(Translate(&in, &info, nullptr, type, &out), B_OK);
			EXPECT_EQ(out.Contents(), data);
			EXPECT_EQ(out.CountCalls(RecordingStream::Call::kWrite), c.writes);
			// One read more than the writes: the last one finds the end of the input.
			EXPECT_EQ(in.CountCalls(RecordingStream::Call::kRead), c.writes + 1);
			for (const auto& call : out.Calls())
				EXPECT_LE(call.size, 65536u);
			EXPECT_EQ(rb, nullptr);
			EXPECT_EQ(wb, nullptr);
		}
	}
}

TEST(Translate, PassThroughFailures)
{
	// Two chunks, of 65536 and 34464 bytes, so a failure can hit the first or the second.
	std::vector<uint8> data = pattern(100000);
	{
		SCOPED_TRACE("short write");
		RecordingStream in(data), out;
		// The first write takes 65535 of 65536 bytes. The copy must stop there rather than send
		// the rest in another write.
		out.FailCall(0, RecordingStream::Failure::kShortCount);
		translator_info info = info_of(kMAG);
		EXPECT_EQ(Translate(&in, &info, nullptr, kMAG, &out), B_NO_TRANSLATOR);
		EXPECT_EQ(out.CountCalls(RecordingStream::Call::kWrite), 1u);
	}
	{
		SCOPED_TRACE("write error");
		RecordingStream in(data), out;
		// Index 1 is the second write, as each stream counts its own calls; the first chunk stays
		// in the output.
		out.FailCall(1, RecordingStream::Failure::kError, B_PERMISSION_DENIED);
		translator_info info = info_of(kMAG);
		EXPECT_EQ(Translate(&in, &info, nullptr, kMAG, &out), B_PERMISSION_DENIED);
		EXPECT_EQ(out.Contents().size(), 65536u);
	}
	{
		SCOPED_TRACE("read error after one chunk keeps what was copied");
		RecordingStream in(data), out;
		in.FailCall(1, RecordingStream::Failure::kError, B_IO_ERROR);
		translator_info info = info_of(kMAKI);
		EXPECT_EQ(Translate(&in, &info, nullptr, kMAKI, &out), B_IO_ERROR);
		EXPECT_EQ(out.Contents(), std::vector<uint8>(data.begin(), data.begin() + 65536));
	}
	EXPECT_EQ(rb, nullptr);
}

// The call logs also hold Seek and Position, so empty logs prove that a refused pair did not even
// move a stream.
TEST(Translate, UnservedPairsTouchNothing)
{
	struct Case { uint32 in, out; };
	const Case cases[] = {{kMAKI, kMAG}, {kBits, kMAKI}, {kMAG, kMAKI}, {kMAKI, 0},
		{kBits, 0}, {kPNG, kBits}, {kBits, kPNG}};
	for (const Case& c : cases) {
		RecordingStream in(pattern(64)), out;
		translator_info info = info_of(c.in);
		EXPECT_EQ(Translate(&in, &info, nullptr, c.out, &out), B_NO_TRANSLATOR);
		EXPECT_TRUE(in.Calls().empty());
		EXPECT_TRUE(out.Calls().empty());
	}
}

TEST(Translate, SlotsAreEmptyAfterEveryPath)
{
	// A codec refusing garbage after the dispatch reset the slots.
	for (uint32 in : {kMAKI, kMAG}) {
		RecordingStream input(pattern(64)), output;
		translator_info info = info_of(in);
		// Any error will do here; the slots are what is tested.
		EXPECT_NE(Translate(&input, &info, nullptr, kBits, &output), B_OK);
		EXPECT_EQ(rb, nullptr);
		EXPECT_EQ(wb, nullptr);
	}
}

TEST(Translate, ThreadsCopyIndependently)
{
	constexpr int kThreads = 8;
	std::vector<std::thread> threads;
	// One whole element per thread: the bits of a vector<bool> share bytes.
	std::vector<char> ok(kThreads, false);
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([t, &ok] {
			bool good = true;
			for (int round = 0; round < 20; round++) {
				// Every thread and round has its own size, from 70000 to 77019, so data leaking
				// between threads would show. All exceed 65536 and need a second chunk.
				std::vector<uint8> data = pattern(size_t(70000 + 1000 * t + round));
				MemoryIO in(data), out;
				translator_info info = info_of(kMAG);
				// After the first failure the && skips the thread's remaining translations.
				good = good && Translate(&in, &info, nullptr, kMAG, &out) == B_OK
					&& out.Contents() == data && rb == nullptr;
			}
			ok[size_t(t)] = good;
		});
	}
	// Joining first makes each thread's result visible to the checks below.
	for (auto& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_TRUE(ok[size_t(t)]) << t;
}
