// Running whole translations in tests, through the add-on's Translate.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kits/support/position_io.h"
#include "ui/settings.h"
#include "support/bitmap_fixture.h"

struct TranslationResult {
	status_t status = B_OK;
	std::vector<uint8> output;   // the bytes written
	uint64 outputSize = 0;       // the size the output was given
};

// The add-on's Translate from in, reported as inType, to out as outType.
status_t translate_stream(BPositionIO* in, uint32 inType, BPositionIO* out,
	uint32 outType = B_TRANSLATOR_BITMAP);

// Translates data, reported as inType, to outType.
TranslationResult translate_bytes(const std::vector<uint8>& data, uint32 inType, uint32 outType);

// A translation to a bitmap stream, and the stream taken apart.
struct DecodedBitmap {
	status_t status = B_OK;
	TranslatorBitmap header{};
	BitmapImage image;
	bool parsed = false;  // the output is a well-formed stream of packed rows
};

DecodedBitmap decode_to_bitmap(const std::vector<uint8>& data, uint32 inType);

// Expects a successful translation to exactly the image, bounds included.
void expect_bitmap(const DecodedBitmap& decoded, const BitmapImage& expected);

// Sets one of the add-on's settings for the life of the object, then
// restores it.
class SettingScope {
public:
	SettingScope(std::atomic<int8>& setting, int8 mode) : fSetting(setting), fSaved(setting.load())
	{
		setting.store(mode);
	}
	~SettingScope() { fSetting.store(fSaved); }
	SettingScope(const SettingScope&) = delete;
	SettingScope& operator=(const SettingScope&) = delete;

private:
	std::atomic<int8>& fSetting;
	int8 fSaved;
};

struct ReadModeScope : SettingScope {
	explicit ReadModeScope(int8 mode) : SettingScope(rmode, mode) {}
};

struct WriteModeScope : SettingScope {
	explicit WriteModeScope(int8 mode) : SettingScope(wmode, mode) {}
};

// The whole contents of a file; empty when it cannot be read.
std::vector<uint8> read_file_bytes(const std::string& path);
