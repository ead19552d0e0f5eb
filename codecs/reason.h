// Why a codec stopped. Every refusal has a reason of its own, with a short
// text; the add-on's boundary turns each reason into the status its host
// sees, so that hosts see only the statuses of the translator protocol.
#pragma once

#include "../kits/support/support_defs.h"

enum class Reason : uint8 {
	kNone,
	// The stream's own error, which travels on unchanged.
	kStreamError,
	kNoMemory,
	// Short counts: the input ends early, or the output takes less.
	kEndsInSignature,
	kEndsInComment,
	kEndsInHeader,
	kEndsInColourTable,
	kEndsInImageData,
	kOutputShort,
	// What the readers refuse.
	kUnknownSignature,
	kEmptyBounds,
	kReversedBounds,
	kImageTooLarge,
	kFlagAInColourTable,
	kFlagBBeforeFlagA,
	kFlagATooShort,
	kPixelDataBeforeFlagB,
	kAreasBeyondWorkBuffer,
	kFlagBRunsOut,
	kPixelDataRunOut,
	kCopyAboveFirstRow,
	// What the writer refuses.
	kNotRGB32,
	kUnplaceableBounds,
	kRowsShorterThanPixels,
	kDataShorterThanRows,
	kDataBeyondWorkBuffer,
	kCount
};

// A short English text for the reason, for tests and people to read.
const char* reason_text(Reason reason);

// What a codec step gives back: done, or the reason it stopped, with the
// stream's own status when that is the reason.
struct [[nodiscard]] CodecResult {
	Reason reason = Reason::kNone;
	status_t streamError = B_OK;

	constexpr bool operator==(const CodecResult&) const = default;
};

constexpr bool succeeded(const CodecResult& result)
{
	return result.reason == Reason::kNone;
}

constexpr CodecResult refused(Reason reason)
{
	return CodecResult{reason, B_OK};
}

// The result of a stream helper of the support kit: a negative status is
// the stream's own error, and the short count it reports as
// B_NO_TRANSLATOR stands for the reason given.
constexpr CodecResult short_means(Reason reason, status_t status)
{
	if (status == B_OK)
		return CodecResult{};
	if (status == B_NO_TRANSLATOR)
		return refused(reason);
	return CodecResult{Reason::kStreamError, status};
}
