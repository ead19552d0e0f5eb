/*
 * A switch on the reason turns a codec's result into the one status that Identify, ReadMAKI and
 * WriteMAKI hand back to the host.
 */
#include "codec_status.h"

status_t status_of(const CodecResult& result)
{
	// No default: a reason added without a status here does not compile.
	switch (result.reason) {
		case Reason::kNone:
			return B_OK;
		case Reason::kStreamError:
			// The one reason without a fixed status: the error kept in the result passes through
			// unchanged.
			return result.streamError;
		case Reason::kNoMemory:
			return B_NO_MEMORY;
		case Reason::kEndsInSignature:
		case Reason::kEndsInComment:
		case Reason::kEndsInHeader:
		case Reason::kEndsInColourTable:
		case Reason::kEndsInImageData:
		case Reason::kOutputShort:
		case Reason::kUnknownSignature:
		case Reason::kEmptyBounds:
		case Reason::kReversedBounds:
		case Reason::kImageTooLarge:
		case Reason::kFlagAInColourTable:
		case Reason::kFlagBBeforeFlagA:
		case Reason::kFlagATooShort:
		case Reason::kPixelDataBeforeFlagB:
		case Reason::kAreasBeyondWorkBuffer:
		case Reason::kFlagBRunsOut:
		case Reason::kPixelDataRunOut:
		case Reason::kCopyAboveFirstRow:
		case Reason::kNotRGB32:
		case Reason::kUnplaceableBounds:
		case Reason::kRowsShorterThanPixels:
		case Reason::kDataShorterThanRows:
		case Reason::kDataBeyondWorkBuffer:
		// Listed as well, since there is no default to take it.
		case Reason::kCount:
			return B_NO_TRANSLATOR;
	}
	// Reached only by a value that no case lists.
	return B_NO_TRANSLATOR;
}
