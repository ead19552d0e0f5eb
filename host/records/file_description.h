// Everything the command can learn about one image file: what the
// translators make of it and its record: for MAKI and MAG files the one
// the file keeps ahead of its image data, for others what their
// translator tells of it.
#pragma once

#include <optional>
#include <string>

#include "kits/translation/picture_record.h"
#include "kits/translation/translator_roster.h"
#include "host/files/input_limits.h"

struct FileDescription {
	std::string file;
	std::optional<uint64> fileSize;
	std::optional<translator_info> info;      // when a translator knew it
	std::optional<StoredRecord> record;       // MAKI and MAG files
	std::optional<TranslatorBitmap> decoded;  // after a full decoding
	std::optional<PictureRecord> told;        // by the translator, as far as it read
	std::optional<std::string> reason;        // why it cannot be read
	// For a damaged MAKI or MAG file, what the codecs themselves found.
	std::optional<std::string> codecReason;
};

// The file is decoded in full under the current read setting, so that a
// damaged one is told as such.
FileDescription describe_file(const TranslatorRoster& roster, const std::string& file,
	const InputLimits& limits, bool regularOnly = false);
