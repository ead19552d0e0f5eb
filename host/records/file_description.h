// Everything the command can learn about one image file: what the
// translators make of it and its record: for MAKI and MAG files the one
// the file keeps ahead of its image data, for others what their
// translator tells of it.
#pragma once

#include <optional>
#include <string>

#include "codecs/image_record.h"
#include "kits/translation/picture_record.h"
#include "kits/translation/translator_roster.h"
#include "host/files/input_limits.h"

struct FileDescription {
	std::string file;
	std::optional<uint64> fileSize;
	std::optional<translator_info> info;      // when a translator knew it
	std::optional<ImageRecord> record;        // MAKI and MAG files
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

// The record of the file the stream holds, read from its start; the
// stream is put back there.
std::optional<ImageRecord> image_record_of(BPositionIO& stream);

// A MAKI or MAG file the translator refused, read again by the codecs
// themselves for their reason, with a work buffer for no more pixels than
// the translation was allowed; nothing of it is kept. Nothing for other
// files and for files the codecs read.
std::optional<std::string> codec_reason(BPositionIO& stream, uint64 pixelLimit);
