/*
 * Turns one file description into a summary line, a JSON object or a block of labelled lines. The
 * JSON keeps its full set of keys and puts null where a value is absent, while the block leaves
 * such lines out. Both prefer the record stored in the file and fall back on what the translator
 * told. The sizes in all three forms come through the same helper, so they agree on a picture's
 * offset and extent.
 */
#include "host/records/description_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "kits/translation/bitmap_header.h"
#include "codecs/shift_jis_text.h"

namespace {

struct Size {
	long left, top, width, height;
};

// A decoded header always holds a picture; one that did not would show
// as nothing at 0, 0.
Size size_of(const TranslatorBitmap& header)
{
	const BitmapGeometry geometry = bounds_geometry(header.bounds).value_or(BitmapGeometry{});
	return {long(geometry.left), long(geometry.top), long(geometry.width), long(geometry.height)};
}

// "640x400", and the offset when the image does not start at 0, 0.
std::string geometry_text(const Size& size)
{
	// Four 64-bit numbers of at most 20 characters each, the x and the final zero take 82 bytes.
	char text[96];
	// One offset that is not zero brings out both, and %+ld writes their signs: 640 by 400 at left
	// 8, top -16 becomes 640x400+8-16.
	if (size.left != 0 || size.top != 0)
		std::snprintf(text, sizeof text, "%ldx%ld%+ld%+ld", size.width, size.height, size.left,
			size.top);
	else
		std::snprintf(text, sizeof text, "%ldx%ld", size.width, size.height);
	return text;
}

// The record decides before the translator's type code does. With neither, the name is empty,
// which the JSON turns into null.
std::string format_name(const FileDescription& d)
{
	// Any variant but "MAG" counts as MAKI here; the exact one is shown in a field of its own.
	if (d.record)
		return d.record->variant == "MAG" ? "MAG" : "MAKI";
	if (!d.info)
		return "";
	// The type code packs four characters, the first in the top byte, and trailing spaces are cut:
	// 0x504E4720 reads "PNG " and becomes "PNG". A code of spaces alone gives an empty name, as
	// npos + 1 is 0.
	std::string code;
	for (int shift = 24; shift >= 0; shift -= 8)
		code += char(d.info->type >> shift);
	return code.substr(0, code.find_last_not_of(' ') + 1);
}

// The value is worked out before the call even when present is false, so callers must pass an
// expression that holds without the field, hence their value_or and ?: fallbacks.
nlohmann::ordered_json or_null(bool present, nlohmann::ordered_json value)
{
	return present ? value : nlohmann::ordered_json(nullptr);
}

constexpr char kTallPixels[] = "yes (pixels twice as tall as wide)";

// What the 200-line flag means, said by a file of another format.
bool twice_as_tall(const PictureRecord& told)
{
	// The numbers are compared as they stand, not as a ratio: 1 by 2 counts, 2 by 4 does not.
	return told.pixelWidth == 1 && told.pixelHeight == 2;
}

}  // namespace

std::string description_line(const FileDescription& d)
{
	// Neither info nor decoded is tested before use: both must be set, or this is undefined
	// behaviour.
	return d.file + ": " + d.info->name + ", " + d.info->MIME + ", "
		+ geometry_text(size_of(*d.decoded));
}

std::string description_json(const FileDescription& d)
{
	using json = nlohmann::ordered_json;
	const StoredRecord* r = d.record ? &*d.record : nullptr;
	json stored = nullptr;
	if (r)
		stored = {{"left", r->left}, {"top", r->top}, {"right", r->right},
			{"bottom", r->bottom}, {"width", r->Width()}, {"height", r->Height()}};
	json decoded = nullptr;
	json position = nullptr;
	if (d.decoded) {
		const Size size = size_of(*d.decoded);
		decoded = {{"width", size.width}, {"height", size.height}};
		position = {{"x", size.left}, {"y", size.top}};
	}
	// The record's corner replaces the decoded one, so this must come after the block above.
	if (r)
		position = {{"x", r->left}, {"y", r->top}};
	const std::string format = format_name(d);
	const PictureRecord told = d.told.value_or(PictureRecord{});
	// The keys come out in this order. With a record lines_200 is true or false; without one it is
	// true or null. Likewise an empty machine or user name from a record stays an empty string,
	// while an empty one told by the translator becomes null.
	json object = {
		{"file", d.file},
		{"format", or_null(!format.empty(), format)},
		{"variant", or_null(r, r ? r->variant : "")},
		{"colors", or_null(r, r ? r->colours : 0)},
		{"stored", stored},
		{"decoded", decoded},
		{"position", position},
		{"lines_200", r ? json(r->lines200) : or_null(twice_as_tall(told), true)},
		{"machine_code", or_null(r && r->machineCode, r && r->machineCode ? *r->machineCode : 0)},
		{"machine_name", r ? json(record_field_text(r->machineName))
			: or_null(!told.machine.empty(), told.machine)},
		{"user_name",
			r ? json(record_field_text(r->userName)) : or_null(!told.author.empty(), told.author)},
		{"comment", r ? or_null(r->comment.has_value(), record_field_text(r->comment.value_or("")))
			: or_null(!told.comment.empty(), told.comment)},
		{"mime", or_null(d.info.has_value(), d.info ? d.info->MIME : "")},
		{"description", or_null(d.info.has_value(), d.info ? d.info->name : "")},
		{"file_size", or_null(d.fileSize.has_value(), d.fileSize.value_or(0))},
		{"reason", or_null(d.reason.has_value(), d.reason.value_or(""))},
		{"codec_reason", or_null(d.codecReason.has_value(), d.codecReason.value_or(""))},
	};
	// Paths need not be valid UTF-8; their stray bytes become U+FFFD.
	return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string description_text(const FileDescription& d)
{
	std::string text = d.file + "\n";
	auto line = [&text](const char* label, const std::string& value) {
		char start[32];
		// Labels are padded to 14 columns so that the values line up. The buffer has room for a
		// label of 29 characters; a longer one would be cut.
		std::snprintf(start, sizeof start, "  %-14s", label);
		text += start + value + "\n";
	};
	if (d.info)
		line("format:", std::string(d.info->name) + ", " + d.info->MIME);
	if (const StoredRecord* r = d.record ? &*d.record : nullptr) {
		line("variant:", r->variant + ", " + std::to_string(r->colours) + " colours");
		line("stored:", std::to_string(r->Width()) + "x" + std::to_string(r->Height())
			+ ", columns " + std::to_string(r->left) + " to " + std::to_string(r->right)
			+ ", rows " + std::to_string(r->top) + " to " + std::to_string(r->bottom));
		line("200 lines:", r->lines200 ? kTallPixels : "no");
		std::string machine = record_field_text(r->machineName);
		if (r->machineCode) {
			char code[16];
			// A code of 3 adds ", code 0x03" after the name.
			std::snprintf(code, sizeof code, ", code 0x%02X", unsigned(*r->machineCode));
			machine += code;
		}
		line("machine:", machine);
		line("user name:", record_field_text(r->userName));
		// A comment present in the record gets its line even when empty, unlike one the translator
		// told.
		if (r->comment)
			line("comment:", record_field_text(*r->comment));
	} else if (d.told) {
		if (twice_as_tall(*d.told))
			line("200 lines:", kTallPixels);
		if (!d.told->machine.empty())
			line("machine:", d.told->machine);
		if (!d.told->author.empty())
			line("user name:", d.told->author);
		if (!d.told->comment.empty())
			line("comment:", d.told->comment);
	}
	if (d.decoded)
		line("decoded:", geometry_text(size_of(*d.decoded)));
	if (d.fileSize)
		line("file size:", std::to_string(*d.fileSize) + " bytes");
	// The codecs' own finding appears only beside a reason, in brackets after it.
	if (d.reason)
		line("problem:", *d.reason + (d.codecReason ? " (" + *d.codecReason + ")" : ""));
	return text;
}
