// The three ways identify shows a file: the one-line summary, a JSON
// object (one a line, for scripts) and an indented block for people.
#pragma once

#include <string>

#include "host/records/file_description.h"

// "FILE: NAME, MIME, 640x400"; only for a file that could be read.
std::string description_line(const FileDescription& description);

// One line of JSON with every field; those the file does not have are
// null. Text from the file is decoded from Shift-JIS.
std::string description_json(const FileDescription& description);

// The same fields, a line each, for people.
std::string description_text(const FileDescription& description);
