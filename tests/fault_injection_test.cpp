// Every stream call of a translation made to fail in turn, with an error
// and then with a short count: the translation ends at that call with the
// error unchanged or B_NO_TRANSLATOR, makes no call after it, leaves in the
// output exactly what it had written before, and holds no buffer after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/buffer_slots.h"
#include "addon/exports.h"
#include "support/bitmap_fixture.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"
#include "ui/settings.h"

namespace {

constexpr status_t kInjectedError = B_PERMISSION_DENIED;

using Call = RecordingStream::Call;
using Failure = RecordingStream::Failure;

// One call on either stream of a translation, in the order they came.
struct Entry {
	bool onOutput;
	Call call;
	uint64 size;
	bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* os)
{
	static const char* const kNames[] = {"Read", "Write", "SetSize", "Seek", "Position"};
	*os << (entry.onOutput ? "out." : "in.") << kNames[int(entry.call)] << "(" << entry.size << ")";
}

class JournaledStream : public RecordingStream {
public:
	JournaledStream(std::vector<Entry>* journal, bool isOutput, std::vector<uint8> contents = {})
		: RecordingStream(std::move(contents)), fJournal(journal), fIsOutput(isOutput) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		fJournal->push_back({fIsOutput, Call::kRead, size});
		return RecordingStream::Read(buffer, size);
	}
	ssize_t Write(const void* buffer, size_t size) override
	{
		fJournal->push_back({fIsOutput, Call::kWrite, size});
		return RecordingStream::Write(buffer, size);
	}
	status_t SetSize(off_t size) override
	{
		fJournal->push_back({fIsOutput, Call::kSetSize, uint64(size)});
		return RecordingStream::SetSize(size);
	}

private:
	std::vector<Entry>* fJournal;
	bool fIsOutput;
};

struct Case {
	std::string name;
	std::vector<uint8> input;
	uint32 inType, outType;
	int8 readMode = 1, writeMode = 1;
};

struct Outcome {
	status_t status;
	std::vector<Entry> journal;
	std::vector<uint8> output;
	off_t outputSize;
	size_t outputCalls;
};

// Runs the case, with call number index of the journal (if any) failing.
Outcome run(const Case& c, const std::vector<Entry>* clean = nullptr, size_t index = 0,
	Failure failure = Failure::kNone)
{
	Outcome result;
	JournaledStream in(&result.journal, false, c.input);
	JournaledStream out(&result.journal, true);
	if (clean != nullptr) {
		const Entry& target = (*clean)[index];
		size_t onSameStream = 0;
		for (size_t i = 0; i < index; i++)
			onSameStream += (*clean)[i].onOutput == target.onOutput;
		(target.onOutput ? out : in).FailCall(onSameStream, failure, kInjectedError);
	}
	rmode = c.readMode;
	wmode = c.writeMode;
	translator_info info{};
	info.type = c.inType;
	result.status = Translate(&in, &info, nullptr, c.outType, &out);
	rmode = 1;
	wmode = 1;
	EXPECT_EQ(rb, nullptr);
	EXPECT_EQ(wb, nullptr);
	result.output = out.Contents();
	result.outputSize = out.Size();
	result.outputCalls = out.Calls().size();
	return result;
}

// What the call's failure must end the translation with: the error
// unchanged, B_NO_TRANSLATOR for a short count, and success for a short
// count of a call that asked for nothing (an empty area is still written).
status_t expected_status(const Entry& entry, Failure failure)
{
	if (failure == Failure::kError || entry.call == Call::kSetSize)
		return kInjectedError;
	return entry.size == 0 ? B_OK : B_NO_TRANSLATOR;
}

void check_every_call(const Case& c)
{
	SCOPED_TRACE(c.name);
	const Outcome clean = run(c);
	ASSERT_EQ(clean.status, B_OK);
	ASSERT_FALSE(clean.journal.empty());
	for (Failure failure : {Failure::kError, Failure::kShortCount}) {
		for (size_t index = 0; index < clean.journal.size(); index++) {
			SCOPED_TRACE(testing::Message() << "call " << index
				<< (failure == Failure::kError ? ", error" : ", short count"));
			const Outcome failed = run(c, &clean.journal, index, failure);
			const status_t expected = expected_status(clean.journal[index], failure);
			ASSERT_EQ(failed.status, expected);
			if (expected == B_OK) {
				EXPECT_EQ(failed.output, clean.output);
				continue;
			}
			// The failing call is the last one, on either stream.
			const std::vector<Entry> upToFailure(clean.journal.begin(),
				clean.journal.begin() + std::ptrdiff_t(index) + 1);
			EXPECT_EQ(failed.journal, upToFailure);
			// What was written before stays; nothing else is there.
			ASSERT_LE(failed.output.size(), clean.output.size());
			EXPECT_TRUE(std::equal(failed.output.begin(), failed.output.end(), clean.output.begin()));
		}
	}
}

// The calls of the clean run, as (stream, call, size) in order.
std::vector<Entry> calls_of(const Case& c) { return run(c).journal; }

// A 64 x 8 MAKI image of runs, repeats and noise.
std::vector<uint8> small_maki(MAKIVariant variant, bool lines200,
	MAKILayoutOffsets* offsets = nullptr)
{
	return encode_maki(patterned_index_image(64, 8, 16, 3), {variant, 0, 0, lines200}, offsets);
}

// 8 x 2 at 16 colours, or 4 x 2 at 256.
std::vector<uint8> small_mag(bool colours256, bool lines200, const std::string& comment,
	MAGLayoutOffsets* offsets = nullptr)
{
	MAGOptions options;
	options.colours256 = colours256;
	options.lines200 = lines200;
	options.comment = comment;
	return encode_mag(patterned_index_image(colours256 ? 4 : 8, 2, colours256 ? 256 : 16, 5),
		options, offsets);
}

BitmapImage colourful(int32 width, int32 height, int colours)
{
	BitmapImage image = make_image(width, height);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			const int n = (x + 3 * y) % colours;
			image.at(x, y) = Pixel{uint8(n * 9), uint8(255 - n), uint8(n * 5 % 256), 0};
		}
	}
	return image;
}

}  // namespace

TEST(FaultInjection, MAKIRead)
{
	check_every_call({"MAKI01A", small_maki(MAKIVariant::k01A, false), kMAKI, B_TRANSLATOR_BITMAP});
	check_every_call({"MAKI01B, 200 lines, rows doubled", small_maki(MAKIVariant::k01B, true),
		kMAKI, B_TRANSLATOR_BITMAP});
}

TEST(FaultInjection, MAGRead)
{
	check_every_call({"16 colours, comment, rows doubled", small_mag(false, true, "two"), kMAG,
		B_TRANSLATOR_BITMAP});
	check_every_call({"256 colours, empty comment", small_mag(true, false, ""), kMAG,
		B_TRANSLATOR_BITMAP, 0});
}

TEST(FaultInjection, MAGWrite)
{
	BitmapImage split = make_image(8, 3, kRed);
	for (int32 x = 4; x < 8; x++) {
		split.at(x, 1) = kBlue;
		split.at(x, 2) = kBlue;
	}
	check_every_call({"16 colours", bitmap_stream(split), B_TRANSLATOR_BITMAP, kMAG});
	check_every_call({"256 colours", bitmap_stream(colourful(21, 5, 40)), B_TRANSLATOR_BITMAP,
		kMAG});
	check_every_call({"fixed palette under the 16-colour setting",
		bitmap_stream(colourful(13, 4, 40)), B_TRANSLATOR_BITMAP, kMAG, 1, 0});
	// All units literal: flag B is empty and is still written, with no bytes.
	check_every_call({"one literal row", bitmap_stream(colourful(16, 1, 16)), B_TRANSLATOR_BITMAP,
		kMAG});
}

// The order of the calls that the failures above walk through, so that
// every step of the failure tables is among them.
TEST(FaultInjection, CallsOfEachTranslation)
{
	const Entry signature{false, Call::kRead, 32};
	// MAKI: signature, header, size, bitmap header, colours, compressed
	// data, then 8 rows of 256 bytes, each twice when doubled.
	MAKILayoutOffsets makiParts;
	const std::vector<uint8> makiFile = small_maki(MAKIVariant::k01B, true, &makiParts);
	std::vector<Entry> maki = {signature, {false, Call::kRead, 16},
		{true, Call::kSetSize, 32 + 256 * 16}, {true, Call::kWrite, 32}, {false, Call::kRead, 48},
		{false, Call::kRead, makiParts.end - makiParts.flagA}};
	for (int row = 0; row < 16; row++)
		maki.push_back({true, Call::kWrite, 256});
	EXPECT_EQ(calls_of({"", makiFile, kMAKI, B_TRANSLATOR_BITMAP}), maki);

	// MAG: signature block, then one byte at a time up to the terminator
	// (three reads for "two", whose first byte ends the block), header,
	// size, bitmap header, colours; the reads of the areas (flag A, flag B
	// and pixel data, in one read or more); rows.
	MAGLayoutOffsets magParts;
	const std::vector<Entry> mag = calls_of({"", small_mag(false, true, "two", &magParts), kMAG,
		B_TRANSLATOR_BITMAP});
	const std::vector<Entry> head = {signature, {false, Call::kRead, 1}, {false, Call::kRead, 1},
		{false, Call::kRead, 1}, {false, Call::kRead, 32}, {true, Call::kSetSize, 32 + 32 * 4},
		{true, Call::kWrite, 32}, {false, Call::kRead, 48}};
	const std::vector<Entry> rows(4, {true, Call::kWrite, 32});
	ASSERT_GT(mag.size(), head.size() + rows.size());
	EXPECT_EQ(std::vector<Entry>(mag.begin(), mag.begin() + std::ptrdiff_t(head.size())), head);
	EXPECT_EQ(std::vector<Entry>(mag.end() - std::ptrdiff_t(rows.size()), mag.end()), rows);
	uint64 areaBytes = 0;
	for (size_t i = head.size(); i < mag.size() - rows.size(); i++) {
		EXPECT_EQ(mag[i].call, Call::kRead);
		EXPECT_FALSE(mag[i].onOutput);
		areaBytes += mag[i].size;
	}
	EXPECT_EQ(areaBytes, magParts.pixelOffset + magParts.pixelSize - magParts.flagAOffset);

	// The writer: header, pixels; prologue, MAG header, size, colours,
	// flag A (two flag bytes: one byte and its pad), flag B (empty: every
	// unit of this row is literal), pixel data.
	const std::vector<uint8> oneRow = bitmap_stream(colourful(16, 1, 16));
	EXPECT_EQ(calls_of({"", oneRow, B_TRANSLATOR_BITMAP, kMAG}), (std::vector<Entry>{
		{false, Call::kRead, 32}, {false, Call::kRead, 64}, {true, Call::kWrite, 32},
		{true, Call::kWrite, 32}, {true, Call::kSetSize, 64 + 48 + 2 + 0 + 8},
		{true, Call::kWrite, 48}, {true, Call::kWrite, 2}, {true, Call::kWrite, 0},
		{true, Call::kWrite, 8}}));
}

// A work buffer that cannot be allocated: B_NO_MEMORY. A reader has by
// then sized its output and written the bitmap header, and nothing more;
// the writer has written nothing.
TEST(FaultInjection, FailedAllocation)
{
	struct Refusal {
		Case translation;
		size_t outputWritten;
	};
	const Refusal refusals[] = {
		{{"MAKI", small_maki(MAKIVariant::k01A, false), kMAKI, B_TRANSLATOR_BITMAP}, 32},
		{{"MAG", small_mag(false, true, "two"), kMAG, B_TRANSLATOR_BITMAP}, 32},
		{{"writer", bitmap_stream(colourful(21, 5, 40)), B_TRANSLATOR_BITMAP, kMAG}, 0},
	};
	for (const Refusal& refusal : refusals) {
		SCOPED_TRACE(refusal.translation.name);
		const Outcome clean = run(refusal.translation);
		set_work_buffer_limit(0);
		const Outcome refused = run(refusal.translation);
		set_work_buffer_limit(UINT64_MAX);
		EXPECT_EQ(refused.status, B_NO_MEMORY);
		ASSERT_EQ(refused.output.size(), refusal.outputWritten);
		EXPECT_TRUE(std::equal(refused.output.begin(), refused.output.end(), clean.output.begin()));
		if (refusal.outputWritten > 0)
			EXPECT_EQ(refused.outputSize, clean.outputSize);
		else
			EXPECT_EQ(refused.outputCalls, 0u);
	}
}
