// What a host and a translator tell each other in the ioExtension message
// of Translate, beside the bitmap stream: what the picture's own file
// tells about it that a bitmap stream cannot carry. A host hands it to a
// writing translator; a reading translator whose format keeps a record
// fills the host's message in. Every field is optional; a translator
// whose format has no place for one ignores it.
#pragma once

#include <optional>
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

// What Identify tells a host that asks, beside translator_info: the
// picture's record as its own file stores it, read with the header that
// identifies the file, so that a host never reads a format's bytes
// itself. A host asks by setting kStoredWantedField (bool) in the message
// it hands to Identify; a translator that is not asked, or whose format
// stores none of it, adds nothing.
constexpr char kStoredWantedField[] = "stored:wanted";
// The picture's size as its header gives it, before anything is decoded
// (int32 each, read as unsigned): what a host refuses a picture for.
constexpr char kStoredWidthField[] = "stored:width";
constexpr char kStoredHeightField[] = "stored:height";
// The variant of the format the file is written in, such as "MAG"
// (string), with the number of colours it holds (int32).
constexpr char kStoredVariantField[] = "stored:variant";
constexpr char kStoredColoursField[] = "stored:colours";
// The bounds of the image as stored, inclusive (int32 each).
constexpr char kStoredLeftField[] = "stored:left";
constexpr char kStoredTopField[] = "stored:top";
constexpr char kStoredRightField[] = "stored:right";
constexpr char kStoredBottomField[] = "stored:bottom";
// Whether the picture was made for a 200-line screen (bool).
constexpr char kStoredLines200Field[] = "stored:lines_200";
// The code of the machine that wrote the file (int8), where kept.
constexpr char kStoredMachineCodeField[] = "stored:machine_code";
// Texts as stored, padding included, in whatever encoding the writer
// used (B_RAW_TYPE): the machine's name, the user's, a comment.
constexpr char kStoredMachineNameField[] = "stored:machine_name";
constexpr char kStoredUserNameField[] = "stored:user_name";
constexpr char kStoredCommentField[] = "stored:comment";

// What a host and a reading translator tell each other of the translation
// itself. The host may bound the work buffer a reader allocates (int64,
// bytes): a larger one is refused as memory that is lacking. A reader
// that fails tells why in a short English text (string).
constexpr char kWorkBufferLimitField[] = "translation:work_buffer_limit";
constexpr char kFailureReasonField[] = "translation:reason";

// The stored record's fields as values.
struct StoredRecord {
	std::string variant;
	uint32 colours = 0;
	uint32 left = 0, top = 0, right = 0, bottom = 0;
	bool lines200 = false;
	std::optional<uint8> machineCode;
	std::string machineName;
	std::string userName;
	std::optional<std::string> comment;  // for formats that keep one

	uint32 Width() const { return right - left + 1; }
	uint32 Height() const { return bottom - top + 1; }
};

// Adds every field of the record, its size included.
void add_stored_record(const StoredRecord& record, BMessage* message);

// The record, when the message (which may be null) holds one.
std::optional<StoredRecord> stored_record_from_message(const BMessage* message);

// Whether the message asks for the stored record.
bool stored_record_wanted(const BMessage* message);
