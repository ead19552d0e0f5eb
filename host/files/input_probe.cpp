/*
 * Asks the roster to identify an input and gathers what the translator put into the message. When
 * identification fails, the reason is worked out from the stream's state, then from the first
 * bytes, compared with known signatures. A separate lookup picks the MAKI or MAG reader from those
 * bytes alone, without the roster.
 */
#include "host/files/input_probe.h"

#include <algorithm>
#include <cstring>

#include "kits/app/message.h"
#include "host/files/input_source.h"

namespace {

// The first bytes of the formats the translators read. A file that begins
// like one of them but is refused is damaged, not foreign.
const struct {
	const char* bytes;
	size_t size;
} kSignatures[] = {
	{"MAKI01A ", 8},
	{"MAKI01B ", 8},
	{"MAKI02  ", 8},
	{"\x89PNG\r\n\x1a\n", 8},
	{"P1", 2}, {"P2", 2}, {"P3", 2}, {"P4", 2}, {"P5", 2}, {"P6", 2}, {"P7", 2},
	{"bits", 4},
};

// The signatures of MAKI01 and MAG files, with the type their reader takes.
const struct {
	const char* bytes;
	uint32 type;
} kMAKIAndMAGSignatures[] = {
	{"MAKI01A ", four_cc("MAKI")},
	{"MAKI01B ", four_cc("MAKI")},
	{"MAKI02  ", four_cc("MAG ")},
};
constexpr size_t kSignatureSize = 8;

bool begins_like_an_image(const uint8* head, size_t size)
{
	for (const auto& signature : kSignatures) {
		// A file shorter than a signature is compared as far as it goes, so the 3 bytes "MAK"
		// match. The caller rules out size 0, which would match everything.
		size_t compared = std::min(size, signature.size);
		if (std::memcmp(head, signature.bytes, compared) == 0)
			return true;
	}
	return false;
}

}  // namespace

std::optional<uint32> InputProbe::StoredColours() const
{
	if (!record)
		return std::nullopt;
	return record->colours;
}

InputProbe probe_input(const TranslatorRoster& roster, WatchedStream& input)
{
	InputProbe probe;
	BMessage told;
	told.AddBool(kStoredWantedField, true);
	const status_t status = roster.Identify(&input, &told, &probe.info);
	if (status != B_OK) {
		// The reason depends on the failure the stream has recorded, so it must be worked out
		// before Reset.
		probe.unidentified = unidentified_reason(status, input);
		input.Seek(0, SEEK_SET);
		input.Reset();
		return probe;
	}
	probe.record = stored_record_from_message(&told);
	int32 width = 0, height = 0;
	if (told.FindInt32(kStoredWidthField, &width) == B_OK
		&& told.FindInt32(kStoredHeightField, &height) == B_OK)
		probe.size = StoredSize{uint32(width), uint32(height)};
	input.Reset();
	return probe;
}

std::string unidentified_reason(status_t status, WatchedStream& input)
{
	// Checked first, since a failed read would otherwise be blamed on the file's contents.
	if (input.Failed())
		return stream_error("cannot read", input, status);
	if (status == B_NO_MEMORY)
		return "out of memory";
	uint8 head[8];
	ssize_t size = 0;
	if (input.Seek(0, SEEK_SET) == 0)
		size = input.Read(head, sizeof head);
	if (size == 0)
		return "the file is empty";
	if (size > 0 && begins_like_an_image(head, size_t(size)))
		return input.EndedEarly() ? "the file ends early" : "the header is malformed";
	return "not a MAKI, MAG, PNG or netpbm image";
}

std::optional<uint32> maki_or_mag_reader_type(WatchedStream& input)
{
	char head[kSignatureSize];
	input.Seek(0, SEEK_SET);
	const ssize_t size = input.Read(head, sizeof head);
	input.Seek(0, SEEK_SET);
	if (size <= 0)
		return std::nullopt;
	// With fewer than 8 bytes several entries can match and the first wins: "MAKI0" gives the MAKI
	// type, "MAKI02" the MAG one.
	for (const auto& signature : kMAKIAndMAGSignatures) {
		if (std::memcmp(head, signature.bytes, size_t(size)) == 0)
			return signature.type;
	}
	return std::nullopt;
}
