#include "host/commands/add_on_settings.h"

#include <memory>

#include "kits/app/message.h"
#include "kits/interface/view.h"
#include "kits/translation/settings_messages.h"

namespace {

// A settings view that belongs to no window takes its messages by plain
// calls on this thread, the way its radio buttons' messages would reach it
// in a window. Views ignore messages they do not know, so every add-on's
// view may hear both.
void deliver(BView* view, const SettingsRequest& request)
{
	if (request.aspectMode) {
		BMessage message(kReadModeMessage);
		message.AddInt8(kReadModeField, *request.aspectMode);
		view->MessageReceived(&message);
	}
	if (request.encodeMode) {
		BMessage message(kWriteModeMessage);
		message.AddInt8(kWriteModeField, *request.encodeMode);
		view->MessageReceived(&message);
	}
}

}  // namespace

std::optional<std::string> apply_settings(const TranslatorRoster& roster,
	const SettingsRequest& request)
{
	if (request.Empty())
		return std::nullopt;
	bool delivered = false;
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		const LoadedTranslator& translator = roster.TranslatorAt(i);
		if (translator.makeConfig == nullptr)
			continue;
		BView* made = nullptr;
		BRect extent;
		if (translator.makeConfig(nullptr, &made, &extent) != B_OK || made == nullptr)
			continue;
		// The view is the host's once handed out.
		std::unique_ptr<BView> view(made);
		deliver(view.get(), request);
		delivered = true;
	}
	if (!delivered)
		return std::string("none of the translators offers settings");
	return std::nullopt;
}
