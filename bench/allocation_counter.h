// Counts the heap bytes the process holds, so that a benchmark can tell
// the peak memory of one translation. The counter replaces the allocator's
// entry points in the benchmark program only.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bytes held now, as the allocator reports their usable size.
size_t hg_live_heap_bytes(void);
// The most bytes held at once since the last reset.
size_t hg_peak_heap_bytes(void);
// Starts a new peak at the bytes held now.
void hg_reset_peak_heap_bytes(void);

#ifdef __cplusplus
}
#endif
