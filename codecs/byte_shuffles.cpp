#include "byte_shuffles.h"

#ifdef HG_BYTE_SHUFFLES
// glibc's dynamic loader has asked the processor already and keeps the
// answer; asking it again (the compiler's own __builtin_cpu_supports runs
// CPUID from a constructor at load time) costs every program that loads
// the add-on, a great deal under a hypervisor, where each CPUID traps.
#if __has_include(<sys/platform/x86.h>)
// The header is written for C, whose _Bool is C++'s bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool

bool has_byte_shuffles()
{
	static const bool has = CPU_FEATURE_ACTIVE(SSSE3);
	return has;
}

bool has_wide_permutes()
{
	static const bool has = CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI);
	return has;
}
#else
bool has_byte_shuffles()
{
	static const bool has = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("ssse3") != 0;
	}();
	return has;
}

bool has_wide_permutes()
{
	static const bool has = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
	}();
	return has;
}
#endif
#endif
