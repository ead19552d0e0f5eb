// What a host may hand a writing translator in the ioExtension message of
// Translate, beside the bitmap stream: what the picture's own file told
// about it that a bitmap stream cannot carry. Every field is optional; a
// translator whose format has no place for one ignores it.
#pragma once

// The name of whoever made the picture, UTF-8 (string).
constexpr char kRecordAuthorField[] = "record:author";
// Free text about the picture, often the program that saved it, UTF-8
// (string).
constexpr char kRecordCommentField[] = "record:comment";
// The shape of one pixel when it is not square, as width and height
// (int32 each): 1 and 2 for a picture made for a 200-line screen shown
// without doubling its rows.
constexpr char kRecordPixelWidthField[] = "record:pixel_width";
constexpr char kRecordPixelHeightField[] = "record:pixel_height";
