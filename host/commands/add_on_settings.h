// --aspect and --colors: the add-ons' settings change the way their own
// settings view changes them, by the messages its radio buttons send.
#pragma once

#include <optional>
#include <string>

#include "kits/translation/translator_roster.h"

struct SettingsRequest {
	std::optional<int8> aspectMode;  // kReadModeMessage: 0 as stored, 1 aspect corrected
	std::optional<int8> encodeMode;  // kWriteModeMessage: 0 16 colours, 1 256 colours

	bool Empty() const { return !aspectMode && !encodeMode; }
};

// Builds the settings view of every add-on that offers one and delivers
// the requested messages to it. Returns an error text when no add-on
// offers a settings view to deliver them to.
std::optional<std::string> apply_settings(const TranslatorRoster& roster,
	const SettingsRequest& request);
