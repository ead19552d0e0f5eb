// The reasons the codecs give, and the statuses hosts see for them.
#include <gtest/gtest.h>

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
