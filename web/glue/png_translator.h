// The platform's PNG translator, linked into the page's module beside the
// add-on under names of its own (web/CMakeLists.txt), and reached only
// through its exported entries, as a host reaches it.
#pragma once

#include "kits/translation/png/png_format.h"
#include "kits/translation/translator_addon.h"

extern "C" status_t PNGTranslator_Identify(BPositionIO* inSource, const translation_format* inFormat,
	BMessage* ioExtension, translator_info* outInfo, uint32 outType);
extern "C" status_t PNGTranslator_Translate(BPositionIO* inSource, const translator_info* inInfo,
	BMessage* ioExtension, uint32 outType, BPositionIO* outDestination);
