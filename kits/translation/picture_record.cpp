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
	if (!record.SquarePixels()) {
		message->AddInt32(kRecordPixelWidthField, int32(record.pixelWidth));
		message->AddInt32(kRecordPixelHeightField, int32(record.pixelHeight));
	}
}
