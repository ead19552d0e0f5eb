#include "web/glue/settings_delivery.h"

#include <memory>

#include "addon/exports.h"
#include "kits/app/message.h"
#include "kits/interface/view.h"
#include "kits/translation/settings_messages.h"

namespace {

status_t deliver(uint32 what, const char* field, int8 value)
{
	BView* made = nullptr;
	BRect extent;
	if (status_t status = MakeConfig(nullptr, &made, &extent); status != B_OK)
		return status;
	if (made == nullptr)
		return B_ERROR;
	// The view is ours once handed out; belonging to no window, it takes
	// its messages by plain calls on this thread.
	std::unique_ptr<BView> view(made);
	BMessage message(what);
	message.AddInt8(field, value);
	view->MessageReceived(&message);
	return B_OK;
}

}  // namespace

status_t deliver_read_setting(int8 aspectMode)
{
	return deliver(kReadModeMessage, kReadModeField, aspectMode);
}

status_t deliver_write_setting(int8 encodeMode)
{
	return deliver(kWriteModeMessage, kWriteModeField, encodeMode);
}
