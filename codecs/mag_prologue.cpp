#include "mag_prologue.h"

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "mag_format.h"

status_t skip_mag_comment(BPositionIO* in, const uint8 signatureBlock[kSignatureBlockSize])
{
	if (signatureBlock[kSignatureBlockSize - 1] == kCommentTerminator)
		return B_OK;
	uint8 byte;
	do {
		HG_TRY(read_exactly(in, &byte, 1));
	} while (byte != kCommentTerminator);
	return B_OK;
}
