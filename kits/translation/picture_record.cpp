/*
 * Moves two kinds of record between plain structs and message fields. The picture's texts and
 * pixel shape are read leniently: each field found is taken and the rest keep their defaults. The
 * stored record is all or nothing: one required field missing yields no record, and only the
 * machine code and the comment may be absent. Unsigned numbers travel as signed fields and are
 * cast back on reading.
 */
#include "picture_record.h"

PictureRecord picture_record_from_message(const BMessage* message)
{
	PictureRecord record;
	if (message == nullptr)
		return record;
	const char* text = nullptr;
	if (message->FindString(kRecordAuthorField, &text) == B_OK)
		record.author = text;
	if (message->FindString(kRecordCommentField, &text) == B_OK)
		record.comment = text;
	if (message->FindString(kRecordMachineField, &text) == B_OK)
		record.machine = text;
	int32 width = 0, height = 0;
	// The shape is taken only as a pair of positive values, so a lone width or a zero height
	// leaves it at 1 to 1.
	if (message->FindInt32(kRecordPixelWidthField, &width) == B_OK
		&& message->FindInt32(kRecordPixelHeightField, &height) == B_OK && width > 0
		&& height > 0) {
		record.pixelWidth = uint32(width);
		record.pixelHeight = uint32(height);
	}
	return record;
}

void add_picture_record(const PictureRecord& record, BMessage* message)
{
	if (!record.author.empty())
		message->AddString(kRecordAuthorField, record.author.c_str());
	if (!record.comment.empty())
		message->AddString(kRecordCommentField, record.comment.c_str());
	if (!record.machine.empty())
		message->AddString(kRecordMachineField, record.machine.c_str());
	// Only equality counts: a shape of 2 and 2 is not sent and reads back as the default 1 and 1.
	if (!record.SquarePixels()) {
		message->AddInt32(kRecordPixelWidthField, int32(record.pixelWidth));
		message->AddInt32(kRecordPixelHeightField, int32(record.pixelHeight));
	}
}

namespace {

void add_bytes(BMessage* message, const char* name, const std::string& bytes)
{
	// The length goes along, so NUL bytes inside the text survive; a C string would end at the
	// first one.
	message->AddData(name, B_RAW_TYPE, bytes.data(), bytes.size());
}

bool find_bytes(const BMessage* message, const char* name, std::string* bytes)
{
	const void* data = nullptr;
	size_t size = 0;
	if (message->FindData(name, B_RAW_TYPE, 0, &data, &size) != B_OK)
		return false;
	bytes->assign(static_cast<const char*>(data), size);
	return true;
}

bool find_unsigned(const BMessage* message, const char* name, uint32* value)
{
	// The int32 is only a carrier: 4294967295 is stored as -1, and the cast below brings it back.
	int32 read = 0;
	if (message->FindInt32(name, &read) != B_OK)
		return false;
	*value = uint32(read);
	return true;
}

}  // namespace

void add_stored_record(const StoredRecord& record, BMessage* message)
{
	// Width and height are derived from the bounds, 0 to 639 giving 640, and are not read back by
	// stored_record_from_message().
	message->AddInt32(kStoredWidthField, int32(record.Width()));
	message->AddInt32(kStoredHeightField, int32(record.Height()));
	message->AddString(kStoredVariantField, record.variant.c_str());
	message->AddInt32(kStoredColoursField, int32(record.colours));
	message->AddInt32(kStoredLeftField, int32(record.left));
	message->AddInt32(kStoredTopField, int32(record.top));
	message->AddInt32(kStoredRightField, int32(record.right));
	message->AddInt32(kStoredBottomField, int32(record.bottom));
	message->AddBool(kStoredLines200Field, record.lines200);
	// Left out when there is none, so that a reader can tell a missing code from code 0.
	if (record.machineCode)
		message->AddInt8(kStoredMachineCodeField, int8(*record.machineCode));
	add_bytes(message, kStoredMachineNameField, record.machineName);
	add_bytes(message, kStoredUserNameField, record.userName);
	if (record.comment)
		add_bytes(message, kStoredCommentField, *record.comment);
}

std::optional<StoredRecord> stored_record_from_message(const BMessage* message)
{
	StoredRecord record;
	const char* variant = nullptr;
	// The null test must come first, as the lookup goes through the pointer.
	if (message == nullptr || message->FindString(kStoredVariantField, &variant) != B_OK)
		return std::nullopt;
	record.variant = variant;
	if (!find_unsigned(message, kStoredColoursField, &record.colours)
		|| !find_unsigned(message, kStoredLeftField, &record.left)
		|| !find_unsigned(message, kStoredTopField, &record.top)
		|| !find_unsigned(message, kStoredRightField, &record.right)
		|| !find_unsigned(message, kStoredBottomField, &record.bottom)
		|| message->FindBool(kStoredLines200Field, &record.lines200) != B_OK
		|| !find_bytes(message, kStoredMachineNameField, &record.machineName)
		|| !find_bytes(message, kStoredUserNameField, &record.userName))
		return std::nullopt;
	int8 code = 0;
	// Code 200 travels as -56, and the cast restores it. Without the field the optional stays
	// empty, which is no failure.
	if (message->FindInt8(kStoredMachineCodeField, &code) == B_OK)
		record.machineCode = uint8(code);
	std::string comment;
	if (find_bytes(message, kStoredCommentField, &comment))
		record.comment = comment;
	return record;
}

bool stored_record_wanted(const BMessage* message)
{
	bool wanted = false;
	// A null message, a missing field and a stored false all mean that nothing was asked for.
	return message != nullptr && message->FindBool(kStoredWantedField, &wanted) == B_OK && wanted;
}
