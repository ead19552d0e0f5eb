/*
 * Turns down any non-empty settings request with an error text, worded by whether some translator
 * has a makeConfig hook.
 */
#include "add_on_settings.h"

std::optional<std::string> apply_settings(const TranslatorRoster& roster,
	const SettingsRequest& request)
{
	if (request.Empty())
		return std::nullopt;
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		if (roster.TranslatorAt(i).makeConfig != nullptr)
			return std::string("this build of the command cannot show settings views");
	}
	return std::string("none of the translators offers settings");
}
