// The one early-return idiom: the first result that is not a success ends
// the operation and travels up unchanged. A status succeeds when it is
// B_OK; a result of another type takes part through a succeeded()
// overload of its own.
#pragma once

#include "support_defs.h"

constexpr bool succeeded(status_t status)
{
	return status == B_OK;
}

#define HG_TRY(expression) \
	do { \
		auto hg_try_result_ = (expression); \
		if (!succeeded(hg_try_result_)) \
			return hg_try_result_; \
	} while (false)
