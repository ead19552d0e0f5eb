// A build without a palette chooser: pictures of too many colours go to
// the writer as they are.
#include "palette_chooser.h"

bool adaptive_palette_built()
{
	return false;
}

status_t choose_palette(const PixelRows&, const ReductionChoice&, IndexedRows*)
{
	return B_ERROR;
}
