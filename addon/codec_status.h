// The add-on's boundary: every reason a codec gives becomes the status
// the translator protocol prescribes, so that hosts see what they always
// saw: B_OK, B_NO_MEMORY, the stream's own error, or B_NO_TRANSLATOR for
// input that is short, damaged or cannot be translated.
#pragma once

#include "../codecs/reason.h"

status_t status_of(const CodecResult& result);
