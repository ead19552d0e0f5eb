// The stored record of a MAKI or MAG file as the message a writing translator
// takes beside the bitmap stream, so that formats with room for it keep
// it.
#pragma once

#include "kits/app/message.h"
#include "kits/translation/picture_record.h"
#include "kits/translation/translation_defs.h"

// bitmap is the header of the stream about to be written: when the file
// was made for a 200-line screen and the bitmap keeps the stored shape
// (its rows were not doubled, whatever its scale), its pixels are twice
// as tall as wide.
BMessage record_message(const StoredRecord& record, const TranslatorBitmap& bitmap);
