// The record a MAKI or MAG file keeps ahead of its image data: what the
// bitmap stream has no room for (who wrote the file, on what, with which
// program) and the geometry as stored, before any row doubling. Read with
// the same prologue and header code as the decoder, so the two never
// disagree about where a field lies.
#pragma once

#include <optional>
#include <string>

#include "../kits/support/position_io.h"
#include "../kits/translation/picture_record.h"
#include "reason.h"

enum class ImageVariant { kMAKI01A, kMAKI01B, kMAG };

struct ImageRecord {
	ImageVariant variant;
	uint32 colourCount;                // 16 or 256
	// The image's own bounds as stored, inclusive.
	uint32 left, top, right, bottom;
	bool has200LineFlag;
	std::optional<uint8> machineCode;  // MAG files only
	// Free text as stored, in whatever encoding the writer used (Shift-JIS
	// on the machines of the time), padding included.
	std::string machineName;
	std::string userName;
	std::string comment;               // MAG files only

	uint32 Width() const { return right - left + 1; }
	uint32 Height() const { return bottom - top + 1; }
};

// Reads the signature block, the prologue and the header from the
// stream's current position. Anything that is not a MAKI or MAG file, or
// whose bounds are empty or reversed, is refused with its reason, as the
// decoder refuses it; nothing past the header is read.
CodecResult read_image_record(BPositionIO* in, ImageRecord* record);

// The same, for a reader that has read the signature block already: the
// stream stands just after it. Without keepComment, a MAG file's comment
// is passed over rather than kept. A file whose bounds are refused still
// has its variant and colours in record.
CodecResult read_image_record_after(const uint8* signatureBlock, BPositionIO* in,
	ImageRecord* record, bool keepComment = true);

// The record as a host or a desktop reads it: its texts in UTF-8, and
// pixels twice as tall as wide for a 200-line picture whose rows are
// kept as stored (not doubled).
PictureRecord picture_record_of(const ImageRecord& record, bool rowsDoubled);

// "MAKI01A", "MAKI01B" or "MAG".
const char* image_variant_name(ImageVariant variant);
