/*
 * Supplies the loader tests with pictures, damaged files and yardsticks. Sound pictures come from
 * the corpus and sample folders plus one encoded on the spot; broken ones are valid encodings cut
 * short or with header fields overwritten. Whatever a loader hands back is reduced to tightly
 * packed RGB rows, so that it compares byte for byte with what the add-on itself decodes through
 * one shared roster. Files pass to the loaders through a temporary folder that the first write
 * creates, and memory is measured in forked children, so that folder has to exist before a fork.
 */
#include "loader_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "codecs/mag_format.h"
#include "kits/support/byte_order.h"
#include "kits/support/position_io.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/translator_roster.h"
#include "support/address_sanitizer.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"
#include "support/translation_fixture.h"

namespace fs = std::filesystem;

namespace {

const TranslatorRoster& addon()
{
	// Loaded on first use and never deleted, so no roster destructor runs while the process exits.
	static TranslatorRoster* roster = [] {
		auto* loaded = new TranslatorRoster;
		EXPECT_EQ(loaded->AddTranslator(HG_ADDON_PATH), B_OK);
		return loaded;
	}();
	return *roster;
}

// A folder that does not exist adds nothing. Directory iteration has no set order, so the files
// are sorted: callers that take the first picture get the same one on every run.
void add_folder(std::vector<LoaderCase>* cases, const fs::path& folder)
{
	if (!fs::is_directory(folder))
		return;
	std::vector<fs::path> files;
	for (const auto& entry : fs::directory_iterator(folder)) {
		const std::string extension = entry.path().extension();
		if (extension == ".mag" || extension == ".mki")
			files.push_back(entry.path());
	}
	std::sort(files.begin(), files.end());
	for (const fs::path& file : files)
		cases->push_back({file.filename(), read_file_bytes(file)});
}

}  // namespace

std::vector<LoaderCase> every_picture()
{
	std::vector<LoaderCase> cases;
	add_folder(&cases, fs::path(HG_CORPUS_DIR) / "mag");
	add_folder(&cases, fs::path(HG_CORPUS_DIR) / "made");
	add_folder(&cases, fs::path(HG_SOURCE_DIR) / "samples");
	// Headers that arrive only after many pieces.
	MAGOptions longComment;
	// With 5000 bytes of comment the header lies beyond the first 4096-byte piece, and beyond the
	// first 80 pieces of 61 bytes.
	longComment.comment = std::string(5000, 'c');
	cases.push_back({"comment.mag", encode_mag(patterned_index_image(40, 30, 16, 3), longComment)});
	return cases;
}

// Gives an image of width 0 with no rows when the add-on refuses the file or its output is too
// short for a bitmap header.
RgbImage addon_decoding(const std::vector<uint8>& file)
{
	MemoryIO in(file);
	MemoryIO out;
	RgbImage image;
	if (addon().Translate(&in, nullptr, nullptr, &out, B_TRANSLATOR_BITMAP) != B_OK
		|| out.Contents().size() < kBitmapHeaderSize)
		return image;
	const TranslatorBitmap header = bitmap_header_from_bytes(out.Contents().data());
	// The bounds are inclusive: left 0 and right 39 make 40 columns.
	image.width = uint32(header.bounds.right - header.bounds.left + 1);
	image.height = uint32(header.bounds.bottom - header.bounds.top + 1);
	const uint8* pixels = out.Contents().data() + kBitmapHeaderSize;
	image.rows.resize(size_t(image.width) * image.height * 3);
	uint8* rgb = image.rows.data();
	for (uint32 y = 0; y < image.height; y++) {
		// Each row starts at a multiple of rowBytes, which may be more than width * 4.
		const uint8* pixel = pixels + size_t(y) * header.rowBytes;
		for (uint32 x = 0; x < image.width; x++, pixel += 4, rgb += 3) {
			// The bitmap stores blue, green, red and a fourth byte; the swap gives RGB and the
			// fourth byte is dropped.
			rgb[0] = pixel[2];
			rgb[1] = pixel[1];
			rgb[2] = pixel[0];
		}
	}
	return image;
}

// Drops the padding at the end of each row and any channel after the third, so channels must be at
// least 3.
RgbImage packed_rgb(const uint8* pixels, size_t stride, uint32 width, uint32 height,
	unsigned channels)
{
	RgbImage image{width, height, std::vector<uint8>(size_t(width) * height * 3)};
	uint8* rgb = image.rows.data();
	for (uint32 y = 0; y < height; y++) {
		const uint8* pixel = pixels + y * stride;
		for (uint32 x = 0; x < width; x++, pixel += channels, rgb += 3)
			std::memcpy(rgb, pixel, 3);
	}
	return image;
}

std::vector<BrokenCase> broken_pictures()
{
	std::vector<BrokenCase> cases;
	const IndexImage picture = patterned_index_image(64, 16, 16, 7);

	MAGLayoutOffsets mag;
	const std::vector<uint8> whole = encode_mag(picture, {}, &mag);
	cases.push_back({"MAG cut in the flags", {whole.begin(), whole.begin() + mag.flagBOffset}, Claim::kOrdinary});
	cases.push_back({"MAG cut in the pixels", {whole.begin(), whole.end() - 5}, Claim::kOrdinary});
	// The final false marks a file too short to be recognised, for which the test expects an
	// unknown type instead of a corrupt image.
	cases.push_back({"MAG of the signature alone", {whole.begin(), whole.begin() + 8}, Claim::kOrdinary, false});
	std::vector<uint8> beyond = whole;
	store_le32(beyond.data() + mag.header + kMAGPixelOffsetField, 1u << 30);  // the pixels far beyond the end
	cases.push_back({"MAG whose pixels lie beyond the end", beyond, Claim::kOrdinary});
	std::vector<uint8> reversed = whole;
	store_le16(reversed.data() + mag.header + kMAGXEndField, 0);   // last column before the first
	store_le16(reversed.data() + mag.header + kMAGXStartField, 40);
	cases.push_back({"MAG whose columns end before they start", reversed, Claim::kOrdinary});

	MAKILayoutOffsets maki;
	const std::vector<uint8> makiFile = encode_maki(picture, {}, &maki);
	cases.push_back({"MAKI cut in the flags", {makiFile.begin(), makiFile.begin() + maki.flagB}, Claim::kOrdinary});

	for (bool colours256 : {false, true}) {
		MAGOptions options;
		options.colours256 = colours256;
		MAGLayoutOffsets parts;
		std::vector<uint8> huge = encode_mag(picture, options, &parts);
		store_le16(huge.data() + parts.header + kMAGXEndField, 65535);
		store_le16(huge.data() + parts.header + kMAGYEndField, 65535);
		cases.push_back({colours256 ? "MAG of 256 colours claiming 65535 x 65535"
			: "MAG of 16 colours claiming 65535 x 65535", huge, Claim::kBeyondTheAddOn});
	}
	// 30000 x 30000 at 16 colours, whose header gives flag A the 14 MB so
	// many rows need, though the file ends soon after.
	std::vector<uint8> large = encode_mag(picture, {}, &mag);
	uint8* header = large.data() + mag.header;
	store_le16(header + kMAGXEndField, 29999);
	store_le16(header + kMAGYEndField, 29999);
	// One flag A bit stands for 8 pixels, so a byte covers 64: 900,000,000 / 64 = 14,062,500
	// bytes. The product still fits in 32 bits.
	const uint32 flagAEnd = mag.flagAOffset + 30000u * 30000u / 64;
	// Flag B and the pixels both start where flag A ends and are given size 0 below, so the
	// sections stay in order despite the huge claim.
	for (size_t field : {kMAGFlagBOffsetField, kMAGPixelOffsetField})
		store_le32(header + field, flagAEnd);
	for (size_t field : {kMAGFlagBSizeField, kMAGPixelSizeField})
		store_le32(header + field, 0);
	cases.push_back({"MAG claiming 30000 x 30000", large, Claim::kBeyondTheCeiling});

	for (uint16 last : {uint16(65535), uint16(30000)}) {
		std::vector<uint8> huge = makiFile;
		// These fields take 30000 itself where the MAG ones took 29999; the test looks for "30000
		// x 30000 pixels" in both refusals.
		store_be16(huge.data() + maki.header + kMAKIXEndField, last);
		store_be16(huge.data() + maki.header + kMAKIYEndField, last);
		cases.push_back({"MAKI claiming " + std::to_string(last) + " x " + std::to_string(last),
			huge, last == 65535 ? Claim::kBeyondTheAddOn : Claim::kBeyondTheCeiling});
	}
	return cases;
}

// With colours 0 it draws gradients, which need a width and height of at least 2 for the
// divisions. Otherwise it uses at most that many colours, distinct up to 256 because 37 is odd: x
// 6, y 3 of 12 colours gives 52 % 12 = 4, the pixel (148, 211, 16).
RgbImage drawn_picture(uint32 width, uint32 height, uint32 colours)
{
	RgbImage image{width, height, {}};
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			if (colours == 0) {
				image.rows.insert(image.rows.end(), {uint8(x * 255 / (width - 1)),
					uint8(y * 255 / (height - 1)), uint8((x + y) * 255 / (width + height - 2))});
				continue;
			}
			const uint32 colour = (x * 7 + y * 3 + (x / 5) * (y / 3)) % colours;
			image.rows.insert(image.rows.end(),
				{uint8(colour * 37), uint8(255 - colour * 11), uint8(colour * colour)});
		}
	}
	return image;
}

size_t count_colours(const RgbImage& image)
{
	std::set<uint32> colours;
	for (size_t at = 0; at + 2 < image.rows.size(); at += 3)
		colours.insert(uint32(image.rows[at]) << 16 | uint32(image.rows[at + 1]) << 8 | image.rows[at + 2]);
	return colours.size();
}

// Mean difference between 4 x 4 block averages, per channel. Both images must have the same size,
// at least 4 x 4; leftover edges are ignored, so 61 x 37 is compared over 60 x 36.
double block_difference(const RgbImage& a, const RgbImage& b)
{
	double sum = 0;
	size_t count = 0;
	for (uint32 top = 0; top + 4 <= a.height; top += 4)
		for (uint32 left = 0; left + 4 <= a.width; left += 4)
			for (uint32 channel = 0; channel < 3; channel++) {
				int difference = 0;
				for (uint32 y = top; y < top + 4; y++)
					for (uint32 x = left; x < left + 4; x++) {
						const size_t at = (size_t(y) * a.width + x) * 3 + channel;
						// Summed with its sign, so dithering cancels out: eight pixels 16 too high
						// and eight 16 too low give 0, while sixteen all 16 too high give 16.
						difference += int(a.rows[at]) - int(b.rows[at]);
					}
				sum += std::abs(difference) / 16.0;
				count++;
			}
	return sum / double(count);
}

// Equality is expected only where the picture's colours fit the file's palette; colours 0 means
// the gradients.
std::vector<SaveCase> save_cases()
{
	return {
		{"12 colours", 12, nullptr, 16, true},
		{"200 colours", 200, nullptr, 256, true},
		{"200 colours asked for 256", 200, "256", 256, true},
		{"200 colours asked for 16", 200, "16", 16, false},
		{"full colour", 0, nullptr, 256, false},
		{"full colour asked for 16", 0, "16", 16, false},
	};
}

void expect_saved(const SaveCase& test, const RgbImage& picture, const std::vector<uint8>& file,
	const RgbImage& back)
{
	EXPECT_EQ(mag_file_colours(file), test.fileColours);
	ASSERT_EQ(back.width, picture.width);
	ASSERT_EQ(back.height, picture.height);
	if (test.exact) {
		EXPECT_TRUE(back.rows == picture.rows);
	} else {
		EXPECT_LE(count_colours(back), size_t(test.fileColours));
	}
	// A palette of the picture's own, dithered, against the fixed
	// palette's flat steps (about 65 at 16 colours, 12 at 256).
	if (test.colours == 0) {
		EXPECT_LT(block_difference(back, picture), test.fileColours == 16 ? 8.0 : 3.0);
	}
	// Even where colours were lost in saving, the loader and the add-on must read the same pixels
	// from the file.
	EXPECT_TRUE(addon_decoding(file).rows == back.rows);
}

// The header follows the first 0x1A, which ends the comment, and the top bit of its fourth byte
// tells 256 colours from 16. Without a 0x1A the search ends at the file's size and the result is
// 0.
int mag_file_colours(const std::vector<uint8>& file)
{
	auto end = std::find(file.begin(), file.end(), uint8(0x1A));
	const size_t header = size_t(end - file.begin()) + 1;
	if (header + 4 > file.size())
		return 0;
	return (file[header + 3] & 0x80) ? 256 : 16;
}

std::string file_without_extension(const std::string& name, const std::vector<uint8>& data)
{
	// Removed when the suite ends (children of the memory tests end with
	// _exit and leave it alone).
	static fs::path folder;
	if (folder.empty()) {
		std::string pattern = (fs::temp_directory_path() / "hg-loaders-XXXXXX").string();
		folder = ::mkdtemp(pattern.data());
		std::atexit([] { fs::remove_all(folder); });
	}
	std::string plain = name;
	// "comment.mag" becomes "comment_mag", leaving only the content to tell the type. A second
	// call with the same name overwrites the file.
	std::replace(plain.begin(), plain.end(), '.', '_');
	const fs::path path = folder / plain;
	// The temporary stream closes at the end of this statement, so the data is written out before
	// the path is returned.
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
		std::streamsize(data.size()));
	return path;
}

std::string picture_in_huge_file(const std::vector<uint8>& picture)
{
	const std::string path = file_without_extension("huge-file", picture);
	// Extends the file with zeros after the picture without writing them.
	EXPECT_EQ(::truncate(path.c_str(), off_t(kHugeFileSize)), 0);
	return path;
}

long peak_kilobytes_reading_huge_file(void (*read)(const std::vector<uint8>& picture))
{
	const std::vector<uint8> picture = every_picture().front().file;
	// Made here, so that the child finds the suite's folder made.
	picture_in_huge_file(picture);
	return peak_kilobytes_of(read, picture, kLoaderAddressLimit);
}

// Runs the work in a child, so that the peak is not the test process's own. An EXPECT failing in
// there is recorded only in the child's memory; the work must end with a nonzero status to fail
// the test.
long peak_kilobytes_of(void (*work)(const std::vector<uint8>&), const std::vector<uint8>& file,
	uint64 addressLimit)
{
	const pid_t child = ::fork();
	if (child == 0) {
		// A limit of 0 means none. AddressSanitizer reserves far more address space than any such
		// limit, so its builds go without. Being set after the fork, the limit leaves the parent
		// alone.
		if (addressLimit != 0 && !kAddressSanitizer) {
			const rlimit limit{rlim_t(addressLimit), rlim_t(addressLimit)};
			::setrlimit(RLIMIT_AS, &limit);
		}
		work(file);
		::_exit(0);
	}
	int status = 0;
	rusage usage{};
	EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	return usage.ru_maxrss;
}
