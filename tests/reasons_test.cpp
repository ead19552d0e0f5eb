// The reasons the codecs give, and the statuses hosts see for them.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "addon/codec_status.h"
#include "support/codec_run.h"

TEST(Reasons, EachHasATextOfItsOwnAndTheStatusHostsExpect)
{
	std::set<std::string> texts;
	for (size_t r = 0; r < size_t(Reason::kCount); r++) {
		const Reason reason = Reason(r);
		SCOPED_TRACE(reason_text(reason));
		texts.insert(reason_text(reason));
		switch (reason) {
			case Reason::kNone:
				EXPECT_EQ(status_of(CodecResult{}), B_OK);
				break;
			case Reason::kNoMemory:
				EXPECT_EQ(status_of(refused(reason)), B_NO_MEMORY);
				break;
			case Reason::kStreamError:
				EXPECT_EQ(status_of(CodecResult{reason, B_PERMISSION_DENIED}), B_PERMISSION_DENIED);
				break;
			default:
				EXPECT_EQ(status_of(refused(reason)), B_NO_TRANSLATOR);
		}
	}
	EXPECT_EQ(texts.size(), size_t(Reason::kCount));
}

// What each text must speak of, a phrase no other reason's text holds, so
// that a text given to the wrong reason is caught.
TEST(Reasons, EachTextSpeaksOfItsOwnReason)
{
	const struct {
		Reason reason;
		const char* phrase;
	} kCases[] = {
		{Reason::kNone, "no failure"},
		{Reason::kStreamError, "stream failed"},
		{Reason::kNoMemory, "memory"},
		{Reason::kEndsInSignature, "first 32 bytes"},
		{Reason::kEndsInComment, "ends in the comment"},
		{Reason::kEndsInHeader, "ends in its header"},
		{Reason::kEndsInColourTable, "ends in the colour table"},
		{Reason::kEndsInImageData, "ends in the image data"},
		{Reason::kOutputShort, "output"},
		{Reason::kUnknownSignature, "signature"},
		{Reason::kEmptyBounds, "no pixel"},
		{Reason::kReversedBounds, "bounds are reversed"},
		{Reason::kImageTooLarge, "32-bit"},
		{Reason::kFlagAInColourTable, "flag A starts"},
		{Reason::kFlagBBeforeFlagA, "flag B starts"},
		{Reason::kFlagATooShort, "too short"},
		{Reason::kPixelDataBeforeFlagB, "start before flag B"},
		{Reason::kAreasBeyondWorkBuffer, "compressed"},
		{Reason::kFlagBRunsOut, "flag B runs out"},
		{Reason::kPixelDataRunOut, "pixel data run out"},
		{Reason::kCopyAboveFirstRow, "copy"},
		{Reason::kNotRGB32, "B_RGB32"},
		{Reason::kUnplaceableBounds, "65535"},
		{Reason::kRowsShorterThanPixels, "rows are shorter"},
		{Reason::kDataShorterThanRows, "shorter than their rows"},
		{Reason::kDataBeyondWorkBuffer, "longer than the work buffer"},
	};
	ASSERT_EQ(std::size(kCases), size_t(Reason::kCount));
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.phrase);
		for (const auto& other : kCases) {
			const bool holds = std::string(reason_text(other.reason)).find(c.phrase)
				!= std::string::npos;
			EXPECT_EQ(holds, other.reason == c.reason) << reason_text(other.reason);
		}
	}
	EXPECT_STREQ(reason_text(Reason::kCount), "unknown reason");
}

TEST(Reasons, StreamResultsKeepTheStreamsOwnError)
{
	// A short count stands for the reason given; any other failure is the
	// stream's, and travels on unchanged, even one that looks like ours.
	EXPECT_EQ(short_means(Reason::kEndsInHeader, B_OK), CodecResult{});
	EXPECT_EQ(short_means(Reason::kEndsInHeader, B_NO_TRANSLATOR), refused(Reason::kEndsInHeader));
	for (status_t error : {B_IO_ERROR, B_NO_MEMORY, B_ERROR}) {
		const CodecResult result = short_means(Reason::kEndsInHeader, error);
		EXPECT_EQ(result, (CodecResult{Reason::kStreamError, error}));
		EXPECT_EQ(status_of(result), error);
	}
}
