// Writes seed inputs for the fuzz targets into one folder per target:
// bitmap streams from the test fixtures, the MAG files the add-on makes of
// them under both write settings, MAKI files from the test encoder,
// variants of those files whose last byte picks the other settings and
// types, PNG files of every colour type and depth, and netpbm files of
// every kind.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addon/exports.h"
#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"
#include "support/maki_encoder.h"
#include "support/png_fixture.h"
#include "ui/settings.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8>;

void save(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
	fs::create_directories(folder);
	std::ofstream(folder / name, std::ios::binary)
		.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The same input once more for each value of the two low bits of its last
// byte, so that every setting and type starts out covered.
void save_with_settings(const fs::path& folder, const std::string& name, Bytes bytes)
{
	for (uint8 setting = 0; setting < 4; setting++) {
		bytes.push_back(setting);
		save(folder, name + "-" + std::to_string(setting), bytes);
		bytes.pop_back();
	}
}

Bytes translated(const Bytes& input, uint32 inType, uint32 outType)
{
	MemoryIO in(input.data(), input.size());
	MemoryIO out;
	translator_info info{};
	info.type = inType;
	if (Translate(&in, &info, nullptr, outType, &out) != B_OK)
		return {};
	return out.Contents();
}

// Pictures with few and many colours, aligned and not, with room for
// every copy position.
std::vector<std::pair<std::string, BitmapImage>> pictures()
{
	std::vector<std::pair<std::string, BitmapImage>> list;
	list.emplace_back("dot", make_image(1, 1, kRed));
	BitmapImage split = make_image(8, 2, kRed);
	for (int32 x = 4; x < 8; x++)
		split.at(x, 1) = kBlue;
	list.emplace_back("split", split);

	BitmapImage stripes = make_image(37, 20, kBlack, 3, 5);
	for (int32 y = 0; y < stripes.height; y++) {
		for (int32 x = 0; x < stripes.width; x++)
			stripes.at(x, y) = Pixel{uint8(x / 3 * 17), uint8(y % 4 * 60), 200, 0};
	}
	list.emplace_back("stripes", stripes);

	BitmapImage many = make_image(64, 24);
	for (int32 y = 0; y < many.height; y++) {
		for (int32 x = 0; x < many.width; x++)
			many.at(x, y) = Pixel{uint8(x * 4), uint8(y * 10), uint8((x ^ y) * 3), 0};
	}
	list.emplace_back("many", many);

	BitmapImage checks = make_image(50, 33, kBlack, 0, 100);
	for (int32 y = 0; y < checks.height; y++) {
		for (int32 x = 0; x < checks.width; x++)
			checks.at(x, y) = ((x / 5 + y / 3) % 3) ? kBlue : Pixel{10, 200, 30, 0};
	}
	list.emplace_back("checks", checks);
	return list;
}

// A netpbm file: its header text, then the raster bytes.
Bytes netpbm(const std::string& header, const Bytes& raster)
{
	Bytes file(header.begin(), header.end());
	file.insert(file.end(), raster.begin(), raster.end());
	return file;
}

// Small files of each kind, plain and raw, one and two bytes a sample,
// with comments where the header allows them.
std::vector<std::pair<std::string, Bytes>> netpbm_files()
{
	const Bytes grey = {0, 40, 80, 120, 160, 200, 240, 255};
	Bytes rgb;
	for (uint8 i = 0; i < 8; i++)
		rgb.insert(rgb.end(), {uint8(i * 30), uint8(255 - i * 30), uint8(i * 7)});
	Bytes wide;
	for (uint8 sample : rgb)
		wide.insert(wide.end(), {sample, uint8(sample ^ 0x5A)});
	Bytes rgba;
	for (size_t i = 0; i < 8; i++)
		rgba.insert(rgba.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], uint8(i * 32)});
	return {
		{"p1.pbm", netpbm("P1\n# plain bits\n4 2\n0101\n1 0 1 0\n", {})},
		{"p2.pgm", netpbm("P2\n4 2\n15\n0 1 2 3\n4 5 6 15\n", {})},
		{"p3.ppm", netpbm("P3 2 2 255 0 0 0 255 255 255 10 20 30 40 50 60\n", {})},
		{"p4.pbm", netpbm("P4\n10 2\n", {0xA5, 0xC0, 0x5A, 0x40})},
		{"p5.pgm", netpbm("P5\n4 2\n255\n", grey)},
		{"p5-wide.pgm", netpbm("P5\n2 2\n1000\n", {0, 0, 1, 244, 3, 232, 0, 9})},
		{"p6.ppm", netpbm("P6\n# raw colour\n4 2\n255\n", rgb)},
		{"p6-wide.ppm", netpbm("P6\n4 2\n65535\n", wide)},
		{"rgb.pam", netpbm("P7\nWIDTH 4\nHEIGHT 2\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
			rgb)},
		{"rgb-alpha.pam", netpbm("P7\n# with opacity\nWIDTH 4\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\n"
			"TUPLTYPE RGB_ALPHA\nENDHDR\n", rgba)},
		{"grey.pam", netpbm("P7\nWIDTH 4\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nENDHDR\n", grey)},
		{"bw.pam", netpbm("P7\nWIDTH 8\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"
			"ENDHDR\n", {0, 1, 1, 0, 1, 0, 0, 1})},
	};
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
		return 2;
	}
	const fs::path root = argv[1];
	for (const auto& [name, picture] : pictures()) {
		const Bytes stream = bitmap_stream(picture);
		save_with_settings(root / "write", name, stream);
		save(root / "identify", name + ".bits", stream);
		for (int8 mode : {0, 1}) {
			wmode = mode;
			Bytes mag = translated(stream, B_TRANSLATOR_BITMAP, four_cc("MAG "));
			if (mag.empty())
				continue;
			const std::string magName = name + "-w" + std::to_string(mode) + ".mag";
			save_with_settings(root / "read", magName, mag);
			save(root / "identify", magName, mag);
			if (mag.size() > 35) {
				mag[35] |= 0x01;  // the 200-line flag
				save_with_settings(root / "read", "tall-" + magName, mag);
			}
		}
	}
	wmode = 1;

	for (MAKIVariant variant : {MAKIVariant::k01A, MAKIVariant::k01B}) {
		for (bool lines200 : {false, true}) {
			const std::string name = std::string(variant == MAKIVariant::k01A ? "a" : "b")
				+ (lines200 ? "-tall" : "") + ".mki";
			const Bytes maki = encode_maki(patterned_index_image(64, 12, 16, lines200 ? 2 : 1),
				{variant, 16, 4, lines200});
			save_with_settings(root / "read", name, maki);
			save(root / "identify", name, maki);
		}
	}

	for (const auto& [name, picture] : pictures())
		save(root / "png_write", name + ".bits", bitmap_stream(picture));
	for (int colorType : {0, 2, 3, 4, 6}) {
		for (int depth : {1, 2, 4, 8, 16}) {
			const bool allowed = colorType == 0 ? true : colorType == 3 ? depth <= 8 : depth >= 8;
			if (!allowed)
				continue;
			for (bool interlaced : {false, true}) {
				PNGImage image{.width = 13, .height = 7, .colorType = colorType, .depth = depth,
					.interlaced = interlaced, .samples = {}, .palette = {}, .transparency = {}};
				const uint32 levels = colorType == 3 ? std::min(4u, 1u << depth) : 1u << depth;
				for (uint32 i = 0; i < image.width * image.height * uint32(channels_of(colorType)); i++)
					image.samples.push_back(uint16((i * 7 + i / 13) % levels));
				if (colorType == 3) {
					const uint8 palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
					image.palette.assign(palette, palette + 3 * levels);
					image.transparency = {255, 128};
				}
				save(root / "png_read", "type" + std::to_string(colorType) + "-" + std::to_string(depth)
					+ (interlaced ? "-i" : "") + ".png", encode_png(image));
			}
		}
	}

	// Round trips: sizes, places and palettes of a few kinds.
	const std::vector<Bytes> trips = {
		{0, 7, 1, 0, 0, 0, 0, 1, 0, 0, 255, 0, 255, 0, 0, 0, 0, 1},
		{1, 43, 20, 0, 3, 0, 5, 1, 15, 0, 0, 0, 0, 10, 20, 30, 0, 1, 2, 3, 4, 5, 6, 7},
		{0, 200, 39, 255, 0, 0, 0, 0, 255, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 9, 8, 7, 6},
	};
	for (size_t i = 0; i < trips.size(); i++)
		save(root / "round_trip", "trip-" + std::to_string(i), trips[i]);

	for (const auto& [name, file] : netpbm_files())
		save(root / "pnm_read", name, file);
	return 0;
}
