// The names an add-on defines for its host, with the visibility that lets
// the host find them; everything else in an add-on stays hidden. The two
// settings functions are optional.
#pragma once

#include "translator_addon.h"

#define TRANSLATOR_EXPORT extern "C" __attribute__((visibility("default")))

TRANSLATOR_EXPORT const char translatorName[];
TRANSLATOR_EXPORT const char translatorInfo[];
TRANSLATOR_EXPORT const int32 translatorVersion;
TRANSLATOR_EXPORT const translation_format inputFormats[];
TRANSLATOR_EXPORT const translation_format outputFormats[];

TRANSLATOR_EXPORT status_t Identify(BPositionIO* inSource, const translation_format* inFormat,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType);
TRANSLATOR_EXPORT status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
TRANSLATOR_EXPORT status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent);
TRANSLATOR_EXPORT status_t GetConfigMessage(BMessage* ioExtension);
