// The nine symbols a translator add-on exports, as the host resolves
// them by their unadorned names.
#pragma once

#include "translation_defs.h"

// Gives the function types and symbol names by which a host binds to an add-on at run time. A name
// is looked up as a string and the result cast to the matching type, which nothing verifies, so a
// signature changed here must change in the add-ons as well. Forward declarations suffice, as the
// classes appear only behind pointers.
class BMessage;
class BPositionIO;
class BView;

typedef status_t (*IdentifyFunc)(BPositionIO* inSource, const translation_format* inFormat,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType);
typedef status_t (*TranslateFunc)(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
typedef status_t (*MakeConfigFunc)(BMessage* ioExtension, BView** outView, BRect* outExtent);
typedef status_t (*GetConfigMessageFunc)(BMessage* ioExtension);

namespace translator_symbol {
constexpr const char* kName = "translatorName";
constexpr const char* kInfo = "translatorInfo";
constexpr const char* kVersion = "translatorVersion";
constexpr const char* kInputFormats = "inputFormats";
constexpr const char* kOutputFormats = "outputFormats";
constexpr const char* kIdentify = "Identify";
constexpr const char* kTranslate = "Translate";
constexpr const char* kMakeConfig = "MakeConfig";
constexpr const char* kGetConfigMessage = "GetConfigMessage";
}  // namespace translator_symbol
