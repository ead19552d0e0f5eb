// The output types the command offers, by name and by file extension.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kits/support/support_defs.h"

struct ImageType {
	const char* name;       // as --type takes it: "png", "mag", "bits"
	const char* extension;  // with the dot
	uint32 code;            // the translator type code
	const char* label;      // for messages: "PNG", "MAG", "bitmap stream"
	bool palette = false;   // holds only a palette's colours: pictures are reduced first
};

std::optional<ImageType> image_type_named(const std::string& name);
// From a path's extension, case ignored.
std::optional<ImageType> image_type_of_path(const std::string& path);
// "png", "mag", ... as --type takes them.
std::vector<std::string> image_type_names();
// ".png", ".mag", ... with the dot.
std::vector<std::string> image_type_extensions();
