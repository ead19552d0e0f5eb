// Large buffers touched from end to end, page after page: asking for
// huge pages where the system offers them on request turns most of the
// faults of that first touch into a few; the pages still come only when
// touched.
#pragma once

#include "support_defs.h"

// Asks for huge pages over the whole huge pages inside buffer; nothing
// for a buffer too small to hold two.
void prefer_huge_pages(void* buffer, size_t size);
