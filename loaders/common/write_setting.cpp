#include "write_setting.h"

#include <memory>

#include "../../kits/app/message.h"
#include "../../kits/interface/view.h"
#include "../../kits/translation/settings_messages.h"

status_t choose_write_colours(const TranslatorRoster& roster, int colours)
{
	status_t result = B_NOT_ALLOWED;
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		const LoadedTranslator& translator = roster.TranslatorAt(i);
		BView* made = nullptr;
		BRect extent;
		if (translator.makeConfig == nullptr || translator.makeConfig(nullptr, &made, &extent) != B_OK
			|| made == nullptr)
			continue;
		// A view that belongs to no window takes its messages by plain calls
		// on this thread; it is the host's once handed out.
		std::unique_ptr<BView> view(made);
		BMessage message(kWriteModeMessage);
		message.AddInt8(kWriteModeField, int8(colours == 16 ? 0 : 1));
		view->MessageReceived(&message);
		result = B_OK;
	}
	return result;
}
