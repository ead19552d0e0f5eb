// Writes seed inputs for the fuzz targets into one folder per target:
// bitmap streams from the test fixtures, the MAG files the add-on makes of
// them under both write settings, and variants of those files whose last
// byte picks the other settings and types.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addon/exports.h"
#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"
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

	// Round trips: sizes, places and palettes of a few kinds.
	const std::vector<Bytes> trips = {
		{0, 7, 1, 0, 0, 0, 0, 1, 0, 0, 255, 0, 255, 0, 0, 0, 0, 1},
		{1, 43, 20, 0, 3, 0, 5, 1, 15, 0, 0, 0, 0, 10, 20, 30, 0, 1, 2, 3, 4, 5, 6, 7},
		{0, 200, 39, 255, 0, 0, 0, 0, 255, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 9, 8, 7, 6},
	};
	for (size_t i = 0; i < trips.size(); i++)
		save(root / "round_trip", "trip-" + std::to_string(i), trips[i]);
	return 0;
}
