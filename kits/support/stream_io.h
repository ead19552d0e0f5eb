// Stream calls as translators make them: exactly the bytes asked, or a
// failure. A negative result of the stream is passed on unchanged; a
// short count of zero or more becomes B_NO_TRANSLATOR.
#pragma once

#include "position_io.h"

status_t read_exactly(BPositionIO* in, void* buffer, size_t size);
status_t write_exactly(BPositionIO* out, const void* buffer, size_t size);
// SetSize: a negative status is passed on; anything else is success.
status_t set_output_size(BPositionIO* out, uint64 size);
// Reads and drops size bytes (the gaps between the areas of a file).
status_t skip_exactly(BPositionIO* in, uint64 size);
// Copies what is left of in to out, in chunks, until in ends.
status_t copy_rest(BPositionIO* in, BPositionIO* out);
