// The records and type codes of the translator protocol, and the bitmap
// stream header through which all image translators meet.
#pragma once

#include <cstdio>

#include "../support/rect.h"
#include "../support/support_defs.h"

// Four-character type codes, first letter in the most significant byte.
constexpr uint32 four_cc(const char (&code)[5])
{
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16)
		| (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

constexpr uint32 B_TRANSLATOR_BITMAP = four_cc("bits");

enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0,
	B_CMAP8 = 4,  // one byte a pixel, an entry of a colour table
	B_RGB32 = 8,  // blue, green, red, unused, in memory order
};

// A host that hands a translator a B_CMAP8 bitmap stream puts the
// stream's colour table in the ioExtension message under this name: raw
// data of 1 to 256 entries, each a B_RGB32 pixel as its bytes lie in
// memory. A translator that finds none refuses the stream.
constexpr char B_TRANSLATOR_EXT_COLOUR_TABLE[] = "/colour_table";

constexpr size_t B_MIME_TYPE_LENGTH = 128;
constexpr size_t B_TRANSLATOR_NAME_LENGTH = 128;

// One row of a translator's input or output format table.
struct translation_format {
	uint32 type;
	uint32 group;
	float quality;
	float capability;
	char MIME[B_MIME_TYPE_LENGTH];
	char name[B_TRANSLATOR_NAME_LENGTH];
};

// What a translator reports about a stream it has identified.
struct translator_info {
	uint32 type;
	int32 translator;
	uint32 group;
	float quality;
	float capability;
	char name[B_TRANSLATOR_NAME_LENGTH];
	char MIME[B_MIME_TYPE_LENGTH];
};

// What identification reports from the format table row it matched; the
// name is the translator's to write.
inline void describe_format(translator_info* info, const translation_format& format)
{
	info->type = format.type;
	info->translator = 0;
	info->group = format.group;
	info->quality = format.quality;
	info->capability = format.capability;
	std::snprintf(info->MIME, sizeof info->MIME, "%s", format.MIME);
}

// The 32-byte header in front of every bitmap stream; big-endian on the
// stream, host order in memory.
struct TranslatorBitmap {
	uint32 magic;
	BRect bounds;
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize;
};

constexpr size_t kBitmapHeaderSize = 32;

// Offsets of the header's fields on the stream: the magic 'bits', the
// bounds left, top, right and bottom as IEEE-754 singles, rowBytes,
// colors and dataSize.
constexpr size_t kBitmapMagicField = 0;
constexpr size_t kBitmapLeftField = 4;
constexpr size_t kBitmapTopField = 8;
constexpr size_t kBitmapRightField = 12;
constexpr size_t kBitmapBottomField = 16;
constexpr size_t kBitmapRowBytesField = 20;
constexpr size_t kBitmapColorsField = 24;
constexpr size_t kBitmapDataSizeField = 28;
