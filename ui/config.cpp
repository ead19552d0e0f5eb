// The host's two questions about the add-on's settings.
#include "../kits/translation/translator_exports.h"
#include "configview.h"

namespace {
constexpr BRect kConfigExtent(0, 0, 200, 150);
}  // namespace

status_t MakeConfig(BMessage*, BView** outView, BRect* outExtent)
{
	if (outView == nullptr || outExtent == nullptr)
		return B_BAD_VALUE;
	*outView = new configview(kConfigExtent);
	*outExtent = kConfigExtent;
	return B_OK;
}

// The settings last only as long as the process, so the host's message
// gets nothing to keep.
status_t GetConfigMessage(BMessage*) { return B_OK; }
