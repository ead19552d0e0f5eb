#include "byte_shuffles.h"

#ifdef HG_BYTE_SHUFFLES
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
