// What the command learns of an input before it converts or describes it,
// in one look: which translator reads it and as what type, and what the
// file's own header stores (its record, the picture's size), as that
// translator tells it through the message of Identify. No other part of
// the host knows the bytes of a format; here only their first bytes are
// known, to tell a damaged file from a foreign one when no translator
// takes it.
#pragma once

#include <optional>
#include <string>

#include "kits/translation/picture_record.h"
#include "kits/translation/translator_roster.h"
#include "host/files/watched_stream.h"

struct StoredSize {
	uint64 width = 0;
	uint64 height = 0;
};

struct InputProbe {
	translator_info info{};                   // as the roster identified it
	std::optional<std::string> unidentified;  // why no translator took it
	std::optional<StoredRecord> record;       // MAKI and MAG files
	std::optional<StoredSize> size;           // when the header gives it

	bool Identified() const { return !unidentified; }
	bool FromBitmap() const { return Identified() && info.type == B_TRANSLATOR_BITMAP; }
	// The number of colours the file's palette holds, when it says.
	std::optional<uint32> StoredColours() const;
};

// Identifies the input once over every translator, from its start; the
// stream is put back there and what identification saw forgotten.
InputProbe probe_input(const TranslatorRoster& roster, WatchedStream& input);

// Why no translator identified the input: the stream's own failure, an
// empty file, one that begins like a format the translators read (and is
// then damaged: cut short, or a malformed header), or a foreign file.
std::string unidentified_reason(status_t status, WatchedStream& input);

// For an input whose first bytes (as many as it has, up to a signature's
// length) are those of a MAKI or MAG signature, the type its reader
// takes, whether or not the file could be identified: so that a damaged
// one can still be read as far as it goes and tell its reason.
std::optional<uint32> maki_or_mag_reader_type(WatchedStream& input);
