#include "host/files/image_types.h"

#include <iterator>
#include <strings.h>

#include "kits/translation/translation_defs.h"

namespace {

// Each by the type code the translators that write it publish in their
// output formats, as any host knows them.
const ImageType kTypes[] = {
	{"png", ".png", four_cc("PNG "), "PNG"},
	// The write setting (16 or 256 colours) is what MAG output is asked for.
	{"mag", ".mag", four_cc("MAG "), "MAG", true},
	{"ppm", ".ppm", four_cc("PPM "), "PPM"},
	{"pam", ".pam", four_cc("PAM "), "PAM"},
	// Any netpbm image; written as the one that holds colour.
	{"pnm", ".pnm", four_cc("PPM "), "PPM"},
	{"bits", ".bits", B_TRANSLATOR_BITMAP, "bitmap stream"},
};

}  // namespace

std::optional<ImageType> image_type_named(const std::string& name)
{
	for (const ImageType& type : kTypes) {
		if (strcasecmp(name.c_str(), type.name) == 0)
			return type;
	}
	return std::nullopt;
}

std::optional<ImageType> image_type_of_path(const std::string& path)
{
	size_t dot = path.rfind('.');
	size_t slash = path.rfind('/');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		return std::nullopt;
	for (const ImageType& type : kTypes) {
		if (strcasecmp(path.c_str() + dot, type.extension) == 0)
			return type;
	}
	return std::nullopt;
}

std::vector<std::string> image_type_names()
{
	std::vector<std::string> names;
	for (const ImageType& type : kTypes)
		names.push_back(type.name);
	return names;
}

std::vector<std::string> image_type_extensions()
{
	std::vector<std::string> extensions;
	for (const ImageType& type : kTypes)
		extensions.push_back(type.extension);
	return extensions;
}
