// The symbols the host resolves by their unadorned names.
#pragma once

#include "../kits/translation/translator_addon.h"

#define HG_EXPORT extern "C" __attribute__((visibility("default")))

HG_EXPORT const char translatorName[];
HG_EXPORT const char translatorInfo[];
HG_EXPORT const int32 translatorVersion;
HG_EXPORT const translation_format inputFormats[];
HG_EXPORT const translation_format outputFormats[];

HG_EXPORT status_t Identify(BPositionIO* inSource, const translation_format* inFormat,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType);
HG_EXPORT status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
HG_EXPORT status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent);
HG_EXPORT status_t GetConfigMessage(BMessage* ioExtension);
