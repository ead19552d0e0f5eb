// The bitmap stream header in stream order: big-endian fields, the bounds
// as IEEE-754 singles whose bytes are reversed, never passed through an
// integer value.
#pragma once

#include "translation_defs.h"

void bitmap_header_to_bytes(const TranslatorBitmap& header, uint8 bytes[kBitmapHeaderSize]);
TranslatorBitmap bitmap_header_from_bytes(const uint8 bytes[kBitmapHeaderSize]);
