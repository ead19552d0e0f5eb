// What a written MAG file records beside its picture, and how it is
// made from the texts a host hands over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../kits/translation/picture_record.h"

// As the writer puts it into the prologue and the header. Left as it is,
// the file records the writer's own name, no comment and square pixels.
struct MAGRecord {
	// Shift-JIS of at most 19 bytes, padded with blanks.
	std::optional<std::string> userName;
	// 4 ASCII characters or fewer, padded with blanks; the writer's own
	// when absent.
	std::optional<std::string> machineName;
	std::string comment;   // Shift-JIS without a byte 0x1A
	bool lines200 = false; // made for a 200-line screen: pixels twice as tall as wide
};

// What the texts lost on their way into the file.
struct MAGRecordLosses {
	bool replaced = false;     // characters Shift-JIS lacks became '?'
	bool userNameCut = false;  // the user name was longer than its 19 bytes
};

// A machine's name as a MAG file holds it: one of at most 4 printable
// ASCII characters, as MAKI and MAG files name their machines; nothing
// for any other (such as a camera's model), which names no machine of
// that kind.
std::optional<std::string> mag_machine_name(std::string_view name);

// The record of a file from UTF-8 texts (an empty one is not recorded);
// the user name is cut to its field, at a character's end.
MAGRecord mag_record_from_utf8(std::string_view userName, std::string_view comment, bool lines200,
	MAGRecordLosses* losses = nullptr);

// The record as a host or a desktop reads it, from the texts a MAKI or
// MAG file stores (as stored, padding included): in UTF-8 without their
// padding, and with tallPixels, pixels twice as tall as wide.
PictureRecord picture_record_from_stored(const std::string& userName, const std::string& comment,
	const std::string& machineName, bool tallPixels);
