// The pictures both loader suites read, what the add-on itself makes of
// each, and the broken files that must fail.
#pragma once

#include <string>
#include <vector>

#include "kits/support/support_defs.h"

// Rows of red, green, blue bytes, packed.
struct RgbImage {
	uint32 width = 0, height = 0;
	std::vector<uint8> rows;
};

struct LoaderCase {
	std::string name;
	std::vector<uint8> file;
};

// Every corpus file (when the corpus is there), every sample, and a MAG
// file whose headers follow a long comment.
std::vector<LoaderCase> every_picture();

// The picture as the add-on decodes it, loaded from its file through the
// roster as the loaders load it.
RgbImage addon_decoding(const std::vector<uint8>& file);

// Rows of stride bytes with channels bytes a pixel, packed as RGB.
RgbImage packed_rgb(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	unsigned channels);

// Tiny files may claim huge pictures: 65535 x 65535, beyond what the
// add-on decodes at all, or 30000 x 30000, which it would decode but the
// loaders' pixel ceiling refuses.
enum class Claim { kOrdinary, kBeyondTheAddOn, kBeyondTheCeiling };

struct BrokenCase {
	std::string name;
	std::vector<uint8> file;
	Claim claim;
	// Whether enough of the file is there to know it for MAKI or MAG: a
	// signature alone is not (the add-on identifies a file by its first
	// 32 bytes), so it is told as no picture of these formats.
	bool known = true;
};

std::vector<BrokenCase> broken_pictures();

// A picture of few colours (written exactly at 16 or 256) or of many;
// with colours 0, smooth gradients in full colour.
RgbImage drawn_picture(uint32 width, uint32 height, uint32 colours);
size_t count_colours(const RgbImage& image);
// How far apart two pictures of one size look: the mean difference of a
// channel over blocks of 4 x 4 pixels, which a dithered picture mixes.
double block_difference(const RgbImage& a, const RgbImage& b);

// A picture saved as MAG through a loader: of so many colours (0: full
// colour), with the colours asked for ("16", "256", or null for none), and
// what the file must then hold.
struct SaveCase {
	const char* name;
	uint32 colours;
	const char* asked;
	int fileColours;  // the colours the file says it has
	bool exact;       // every pixel kept
};

std::vector<SaveCase> save_cases();

// Checks the file saved of picture, and back, the picture read from it.
void expect_saved(const SaveCase& test, const RgbImage& picture, const std::vector<uint8>& file,
	const RgbImage& back);

// The colours a MAG file says it holds (16 or 256), from its header.
int mag_file_colours(const std::vector<uint8>& file);

// Writes data to a new file of that name in a fresh folder of the test's
// own, with no extension to go by; returns its path.
std::string file_without_extension(const std::string& name, const std::vector<uint8>& data);

// The largest resident size, in kilobytes, of a child process that ran work
// and ended normally. With addressLimit, the child may map no more bytes
// than that (where no sanitizer's shadow memory makes such a limit
// meaningless), as a program started under prlimit --as may.
long peak_kilobytes_of(void (*work)(const std::vector<uint8>&), const std::vector<uint8>& file,
	uint64 addressLimit = 0);

// A picture followed by so many bytes that reading them all would exhaust
// the address limit of the memory tests: a sparse file of 1.3 GB on disk
// costs nothing; returns its path.
std::string picture_in_huge_file(const std::vector<uint8>& picture);
constexpr uint64 kHugeFileSize = uint64(1300) << 20;
constexpr uint64 kLoaderAddressLimit = uint64(1) << 30;

// peak_kilobytes_of read, given the first of every_picture, within
// kLoaderAddressLimit, once that picture lies at the front of a huge file
// (picture_in_huge_file, which read opens).
long peak_kilobytes_reading_huge_file(void (*read)(const std::vector<uint8>& picture));
