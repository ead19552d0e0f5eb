// What a host and a translator tell each other in the ioExtension message
// of Translate, beside the bitmap stream: what the picture's own file
// tells about it that a bitmap stream cannot carry. A host hands it to a
// writing translator; a reading translator whose format keeps a record
// fills the host's message in. Every field is optional; a translator
// whose format has no place for one ignores it.
#pragma once

#include <string>

#include "../app/message.h"

// The name of whoever made the picture, UTF-8 (string).
constexpr char kRecordAuthorField[] = "record:author";
// Free text about the picture, often the program that saved it, UTF-8
// (string).
constexpr char kRecordCommentField[] = "record:comment";
// The machine or system the picture's file was made on, such as "98sa",
// UTF-8 (string).
constexpr char kRecordMachineField[] = "record:machine";
// The shape of one pixel when it is not square, as width and height
// (int32 each): 1 and 2 for a picture made for a 200-line screen shown
// without doubling its rows.
constexpr char kRecordPixelWidthField[] = "record:pixel_width";
constexpr char kRecordPixelHeightField[] = "record:pixel_height";

// The message's fields as values; an empty text is one not recorded.
struct PictureRecord {
	std::string author;
	std::string comment;
	std::string machine;
	uint32 pixelWidth = 1, pixelHeight = 1;

	bool SquarePixels() const { return pixelWidth == pixelHeight; }
};

// The fields of the message (which may be null); those missing or out of
// range are left at their defaults.
PictureRecord picture_record_from_message(const BMessage* message);

// Adds the fields that say something: the texts that are not empty and
// the pixel shape when it is not square.
void add_picture_record(const PictureRecord& record, BMessage* message);
