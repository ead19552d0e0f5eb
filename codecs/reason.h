// Why a codec stopped. Every refusal has a reason of its own, with a short
// text; the add-on's boundary turns each reason into the status its host
// sees, so that hosts see only the statuses of the translator protocol.
#pragma once

#include "../kits/support/support_defs.h"

// Every reason with its text, in one table, so that a text cannot drift
// from its reason: HG_REASON(name, text).
#define HG_REASONS(HG_REASON) \
	HG_REASON(kNone, "no failure") \
	/* The stream's own error, which travels on unchanged. */ \
	HG_REASON(kStreamError, "the stream failed") \
	HG_REASON(kNoMemory, "no memory for the work buffer") \
	/* Short counts: the input ends early, or the output takes less. */ \
	HG_REASON(kEndsInSignature, "the input ends within its first 32 bytes") \
	HG_REASON(kEndsInComment, "the input ends in the comment") \
	HG_REASON(kEndsInHeader, "the input ends in its header") \
	HG_REASON(kEndsInColourTable, "the input ends in the colour table") \
	HG_REASON(kEndsInImageData, "the input ends in the image data") \
	HG_REASON(kOutputShort, "the output takes fewer bytes than given") \
	/* What the readers refuse. */ \
	HG_REASON(kUnknownSignature, "neither a MAKI01 nor a MAG signature") \
	HG_REASON(kEmptyBounds, "the header's bounds enclose no pixel") \
	HG_REASON(kReversedBounds, "the header's bounds are reversed") \
	HG_REASON(kImageTooLarge, "the image is too large for 32-bit sizes") \
	HG_REASON(kFlagAInColourTable, "flag A starts inside the colour table") \
	HG_REASON(kFlagBBeforeFlagA, "flag B starts before flag A") \
	HG_REASON(kFlagATooShort, "flag A is too short for the image's rows") \
	HG_REASON(kPixelDataBeforeFlagB, "the pixel data start before flag B") \
	HG_REASON(kAreasBeyondWorkBuffer, "the compressed data take more room than the image") \
	HG_REASON(kFlagBRunsOut, "flag B runs out") \
	HG_REASON(kPixelDataRunOut, "the pixel data run out") \
	HG_REASON(kCopyAboveFirstRow, "a copy reaches above the first row") \
	/* What the writer refuses. */ \
	HG_REASON(kNotRGB32, "the bitmap stream is not B_RGB32") \
	HG_REASON(kUnplaceableBounds, \
		"the bounds are not finite, negative, beyond 65535 or reversed") \
	HG_REASON(kRowsShorterThanPixels, "rows are shorter than their pixels") \
	HG_REASON(kDataShorterThanRows, "the pixel data are shorter than their rows") \
	HG_REASON(kDataBeyondWorkBuffer, "the pixel data are longer than the work buffer")

enum class Reason : uint8 {
#define HG_REASON_NAME(name, text) name,
	HG_REASONS(HG_REASON_NAME)
#undef HG_REASON_NAME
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
