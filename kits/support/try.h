// The one early-return idiom: the first status that is not B_OK ends the
// operation and travels up unchanged.
#pragma once

#include "support_defs.h"

#define HG_TRY(expression) \
	do { \
		const status_t hg_try_status_ = (expression); \
		if (hg_try_status_ != B_OK) \
			return hg_try_status_; \
	} while (false)
