// The stream in memory: what writes, seeks and sizes leave in it, as a
// file would hold the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "kits/support/position_io.h"

namespace {

// A step on the stream: a seek to an absolute position, a new size, or a
// write of the given text.
struct Step {
	enum Kind { kSeek, kSetSize, kWrite } kind;
	off_t position = 0;
	std::string text = {};
};

std::vector<uint8> bytes_of(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

TEST(MemoryIO, HoldsWhatAFileWould)
{
	using K = Step::Kind;
	const std::string zeros(3, '\0');
	const struct {
		const char* name;
		std::vector<Step> steps;
		std::string contents;  // the bytes written, gaps as zeros
		off_t size;
	} cases[] = {
		{"appends", {{K::kWrite, 0, "abc"}, {K::kWrite, 0, "de"}}, "abcde", 5},
		{"overwrites inside", {{K::kWrite, 0, "abcdef"}, {K::kSeek, 2}, {K::kWrite, 0, "XY"}},
			"abXYef", 6},
		{"overwrites one byte", {{K::kWrite, 0, "abc"}, {K::kSeek, 1}, {K::kWrite, 0, "X"}}, "aXc", 3},
		{"overwrites across the end", {{K::kWrite, 0, "abcd"}, {K::kSeek, 2},
			{K::kWrite, 0, "XYZW"}}, "abXYZW", 6},
		{"a gap after a seek beyond the end reads as zeros",
			{{K::kWrite, 0, "ab"}, {K::kSeek, 5}, {K::kWrite, 0, "c"}}, "ab" + zeros + "c", 6},
		{"an announced size is not yet held", {{K::kSetSize, 100}, {K::kWrite, 0, "ab"}}, "ab",
			100},
		{"writing beyond an announced size", {{K::kSetSize, 2}, {K::kSeek, 1},
			{K::kWrite, 0, "xyz"}}, zeros.substr(0, 1) + "xyz", 4},
		{"shrinking drops bytes", {{K::kWrite, 0, "abcdef"}, {K::kSetSize, 3}}, "abc", 3},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		MemoryIO io;
		for (const Step& step : c.steps) {
			if (step.kind == K::kSeek)
				ASSERT_EQ(io.Seek(step.position, SEEK_SET), step.position);
			else if (step.kind == K::kSetSize)
				ASSERT_EQ(io.SetSize(step.position), B_OK);
			else
				ASSERT_EQ(io.Write(step.text.data(), step.text.size()), ssize_t(step.text.size()));
		}
		EXPECT_EQ(io.Contents(), bytes_of(c.contents));
		EXPECT_EQ(io.Size(), c.size);
		std::vector<uint8> read(size_t(c.size) + 1, 0xEE);
		ASSERT_EQ(io.Seek(0, SEEK_SET), 0);
		ASSERT_EQ(io.Read(read.data(), read.size()), ssize_t(c.size));
		std::vector<uint8> expected = bytes_of(c.contents);
		expected.resize(size_t(c.size), 0);
		expected.push_back(0xEE);
		EXPECT_EQ(read, expected);
	}
}

TEST(MemoryIO, ManySmallWritesKeepEveryByte)
{
	MemoryIO io;
	std::vector<uint8> expected;
	for (uint32 i = 0; i < 100000; i++) {
		const uint8 byte = uint8(i * 31 + i / 256);
		ASSERT_EQ(io.Write(&byte, 1), 1);
		expected.push_back(byte);
	}
	EXPECT_EQ(io.Contents(), expected);
}

}  // namespace
