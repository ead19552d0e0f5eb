/*
 * Steps the stream over a MAG file's comment, collecting its text on request.
 */
#include "mag_prologue.h"

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "mag_format.h"

CodecResult read_mag_comment(BPositionIO* in, const uint8 signatureBlock[kSignatureBlockSize],
	std::string* comment)
{
	const uint8 last = signatureBlock[kSignatureBlockSize - 1];
	// With an empty comment, byte 31 is already the terminator; another read would eat into the
	// header.
	if (last == kCommentTerminator)
		return CodecResult{};
	uint8 byte = last;
	do {
		if (comment != nullptr)
			comment->push_back(char(byte));
		HG_TRY(short_means(Reason::kEndsInComment, read_exactly(in, &byte, 1)));
	} while (byte != kCommentTerminator);
	return CodecResult{};
}
