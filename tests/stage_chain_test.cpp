// The host's chain of conversion stages: bytes flow whole and in order
// through the pipes between them (or held whole between stages run one
// after the other), identification can go back to the
// start, and of several failures the one that caused the others is told.
#include <gtest/gtest.h>

#include <thread>

#include "host/pipeline/stage_chain.h"
#include "host/pipeline/stream_pipe.h"

namespace {

using Reason = std::optional<std::string>;

uint8 pattern_byte(uint64 i)
{
	return uint8((i * 2654435761u) >> 13);
}

// Writes size pattern bytes in pieces of the given size, then fails with
// failure if one is given.
Stage producer(size_t size, size_t piece, Reason failure = std::nullopt)
{
	return [=](WatchedStream&, WatchedStream& out) -> Reason {
		std::vector<uint8> bytes(piece);
		for (size_t done = 0; done < size; done += piece) {
			const size_t count = std::min(piece, size - done);
			for (size_t i = 0; i < count; i++)
				bytes[i] = pattern_byte(done + i);
			if (out.Write(bytes.data(), count) != ssize_t(count))
				return "the producer cannot write";
		}
		return failure;
	};
}

// Copies its input to its output in pieces of the given size.
Stage copier(size_t piece)
{
	return [=](WatchedStream& in, WatchedStream& out) -> Reason {
		std::vector<uint8> bytes(piece);
		for (;;) {
			ssize_t count = in.Read(bytes.data(), piece);
			if (count <= 0)
				return std::nullopt;
			if (out.Write(bytes.data(), size_t(count)) != count)
				return "the copier cannot write";
		}
	};
}

// Reads up to limit bytes and checks them; fails when fewer arrive than
// it expects, or at once when it is told to.
Stage consumer(size_t expected, size_t limit, bool failAtOnce = false)
{
	return [=](WatchedStream& in, WatchedStream&) -> Reason {
		if (failAtOnce)
			return "the consumer gives up";
		std::vector<uint8> bytes(4099);
		size_t seen = 0;
		while (seen < limit) {
			ssize_t count = in.Read(bytes.data(), std::min(bytes.size(), limit - seen));
			if (count <= 0)
				break;
			for (ssize_t i = 0; i < count; i++) {
				if (bytes[size_t(i)] != pattern_byte(seen + size_t(i)))
					return "byte " + std::to_string(seen + size_t(i)) + " differs";
			}
			seen += size_t(count);
		}
		if (seen < std::min(expected, limit))
			return "the data ends early";
		return std::nullopt;
	};
}

TEST(StageChain, ReportsTheFailureThatCausedTheOthers)
{
	constexpr size_t kLarge = 3 << 20;  // several times a pipe's room
	const struct {
		const char* name;
		std::vector<Stage> stages;
		Reason expected;
	} cases[] = {
		{"bytes flow whole through two pipes",
			{producer(kLarge, 1000), copier(777), consumer(kLarge, kLarge)}, std::nullopt},
		{"one-byte writes", {producer(5000, 1), consumer(5000, 5000)}, std::nullopt},
		{"a consumer that needs only the start",
			{producer(kLarge, 4096), consumer(100, 100)}, std::nullopt},
		{"the producer fails after writing",
			{producer(kLarge, 4096, "the producer fails"), consumer(kLarge, kLarge)},
			"the producer fails"},
		{"the producer fails before the consumer runs short",
			{producer(10, 10, "the producer fails"), copier(3), consumer(kLarge, kLarge)},
			"the producer fails"},
		{"the consumer gives up and the producer's writes are refused",
			{producer(kLarge, 4096), copier(4096), consumer(0, 0, true)},
			"the consumer gives up"},
	};
	// Side by side through pipes, or one after the other with each stream
	// held whole, as a small picture goes.
	for (bool whole : {false, true})
		for (const auto& c : cases) {
			MemoryIO source, sink;
			WatchedStream input(&source), output(&sink);
			EXPECT_EQ(run_stages(c.stages, input, output, whole), c.expected)
				<< c.name << (whole ? ", held whole" : "");
		}
}

TEST(StreamPipe, GoesBackOnlyIntoTheFirstBytes)
{
	StreamPipe pipe(1024);
	std::thread writer([&pipe] {
		std::vector<uint8> bytes(200000);
		for (size_t i = 0; i < bytes.size(); i++)
			bytes[i] = pattern_byte(i);
		pipe.WritingEnd().Write(bytes.data(), bytes.size());
		pipe.CloseWriting();
	});
	BPositionIO& reader = pipe.ReadingEnd();
	uint8 head[32], again[40];
	// As identification does: read a header, go back, read from the start.
	ASSERT_EQ(reader.Read(head, sizeof head), ssize_t(sizeof head));
	ASSERT_EQ(reader.Seek(0, SEEK_SET), 0);
	ASSERT_EQ(reader.Read(again, sizeof again), ssize_t(sizeof again));
	for (size_t i = 0; i < sizeof again; i++)
		ASSERT_EQ(again[i], pattern_byte(i)) << i;
	EXPECT_EQ(reader.Seek(41, SEEK_SET), B_NOT_ALLOWED) << "beyond what was read";

	std::vector<uint8> rest(200000);
	ASSERT_EQ(reader.Read(rest.data(), rest.size()), ssize_t(200000 - sizeof again));
	EXPECT_EQ(rest[0], pattern_byte(sizeof again));
	EXPECT_EQ(reader.Seek(0, SEEK_SET), B_NOT_ALLOWED) << "the first bytes are no longer kept";
	EXPECT_EQ(reader.Position(), 200000);
	EXPECT_EQ(reader.Read(rest.data(), 1), 0) << "the end of the data";
	writer.join();
}

TEST(StreamPipe, WritesTheRestStraightFromItsMemory)
{
	StreamPipe pipe(1000);
	constexpr size_t kSize = 123457;
	std::thread writer([&pipe] {
		for (size_t done = 0; done < kSize; done += 777) {
			uint8 piece[777];
			const size_t count = std::min<size_t>(sizeof piece, kSize - done);
			for (size_t i = 0; i < count; i++)
				piece[i] = pattern_byte(done + i);
			pipe.WritingEnd().Write(piece, count);
		}
		pipe.CloseWriting();
	});
	StreamPipe::Reader& reader = pipe.ReadingEnd();
	uint8 head[32];
	ASSERT_EQ(reader.Read(head, sizeof head), ssize_t(sizeof head));
	ASSERT_EQ(reader.Seek(10, SEEK_SET), 10);
	MemoryIO rest;
	ASSERT_EQ(reader.WriteRestTo(&rest), B_OK);
	writer.join();
	ASSERT_EQ(rest.Contents().size(), kSize - 10) << "from where the reader stood";
	for (size_t i = 0; i < rest.Contents().size(); i++)
		ASSERT_EQ(rest.Contents()[i], pattern_byte(10 + i)) << i;
	EXPECT_EQ(reader.Position(), off_t(kSize));
}

}  // namespace
