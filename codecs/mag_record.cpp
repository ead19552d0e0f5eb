/*
 * Turns UTF-8 texts into the Shift-JIS record a MAG file is written from, and stored texts back
 * into a picture's record.
 */
#include "mag_record.h"

#include "mag_format.h"
#include "shift_jis_text.h"

std::optional<std::string> mag_machine_name(std::string_view name)
{
	if (name.empty() || name.size() > kMAGMachineNameSize)
		return std::nullopt;
	for (char c : name) {
		// Bytes from 0x80 up fail whether char is signed (below 0x20) or unsigned (above 0x7E).
		if (c < 0x20 || c > 0x7E)
			return std::nullopt;
	}
	return std::string(name);
}

MAGRecord mag_record_from_utf8(std::string_view userName, std::string_view comment, bool lines200,
	MAGRecordLosses* losses)
{
	MAGRecordLosses lost;
	MAGRecord record;
	record.lines200 = lines200;
	if (!userName.empty()) {
		ShiftJISText name = shift_jis_from_utf8(userName);
		// Ten two-byte characters make 20 bytes; 18 are kept, as the tenth would be split at 19.
		const size_t kept = shift_jis_prefix_length(name.bytes, kMAGUserNameSize);
		lost.userNameCut = kept < name.bytes.size();
		lost.replaced = name.replaced;
		name.bytes.resize(kept);
		record.userName = name.bytes;
	}
	const ShiftJISText text = shift_jis_from_utf8(comment);
	// Or-ed in, so a replacement in the user name stays reported.
	lost.replaced |= text.replaced;
	record.comment = text.bytes;
	if (losses != nullptr)
		*losses = lost;
	return record;
}

PictureRecord picture_record_from_stored(const std::string& userName, const std::string& comment,
	const std::string& machineName, bool tallPixels)
{
	PictureRecord picture;
	picture.author = record_field_text(userName);
	picture.comment = record_field_text(comment);
	picture.machine = record_field_text(machineName);
	if (tallPixels)
		picture.pixelHeight = 2;
	return picture;
}
