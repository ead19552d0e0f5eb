// The x86 byte shuffles (SSSE3), which the x86-64 baseline lacks: the
// code that uses them is compiled for them alone (HG_WITH_BYTE_SHUFFLES)
// and chosen at run time where has_byte_shuffles() says the processor
// has them. Elsewhere HG_BYTE_SHUFFLES is not defined and the portable
// code is all there is.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define HG_BYTE_SHUFFLES 1
#define HG_WITH_BYTE_SHUFFLES __attribute__((target("ssse3")))

// Asked of the processor once.
bool has_byte_shuffles();

// The byte permutes over 64-byte registers (AVX-512 VBMI), which pick
// bytes from 128-byte tables; chosen the same way.
#define HG_WITH_WIDE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
bool has_wide_permutes();
#endif
