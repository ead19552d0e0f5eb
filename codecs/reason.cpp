/*
 * Turns a reason into its text through a switch generated from HG_REASONS.
 */
#include "reason.h"

const char* reason_text(Reason reason)
{
	switch (reason) {
#define HG_REASON_TEXT(name, text) \
	case Reason::name: \
		return text;
		HG_REASONS(HG_REASON_TEXT)
#undef HG_REASON_TEXT
		case Reason::kCount:
			break;
	}
	return "unknown reason";
}
