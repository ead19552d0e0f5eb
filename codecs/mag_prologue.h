// The free-text prologue in front of a MAG header, as identification and
// the reader pass over it and as the file's record reads it.
#pragma once

#include <string>

#include "../kits/support/position_io.h"
#include "maki_format.h"
#include "reason.h"

// With the signature block (the first 32 bytes) already read, reads on to
// the comment's terminator, the first 0x1A from byte 31 on, so that the
// stream stands at the MAG header. The comment is read a byte at a time:
// nothing past the terminator is taken from the stream. Its bytes, without
// the terminator, are appended to comment unless that is null.
CodecResult read_mag_comment(BPositionIO* in, const uint8 signatureBlock[kSignatureBlockSize],
	std::string* comment = nullptr);
