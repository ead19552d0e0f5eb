// Draws the project's sample pictures and writes them as MAKI and MAG
// files with the test encoders: a landscape as MAKI01A, a mosaic as
// MAKI01B, a chequered floor as 16-colour MAG, a colour wheel as
// 256-colour MAG and a picture for a 200-line screen as MAG with that
// flag. With --expected, each file's bitmap stream under the initial
// settings goes beside it as NAME.bits (NAME.normal.bits with rows as
// stored, for the 200-line picture).
//
// Usage: make_samples FOLDER [--expected]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/bitmap_fixture.h"
#include "support/index_image.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ordered dithering: a level between two colours becomes a fixed
// pattern, which the MAKI and MAG copy codes compress well.
constexpr uint8 kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

bool dither(double level, int32 x, int32 y)
{
	return level * 16 > kBayer[y & 3][x & 3] + 0.5;
}

IndexImage draw(int32 width, int32 height, std::vector<RGB> palette,
	const std::function<uint8(int32, int32)>& pixel)
{
	IndexImage image;
	image.width = width;
	image.height = height;
	image.palette = std::move(palette);
	image.indices.resize(size_t(width) * size_t(height));
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			image.at(x, y) = pixel(x, y);
	}
	return image;
}

// Evening sky over mountains and a lake, with the sun and its reflection.
IndexImage landscape()
{
	const std::vector<RGB> palette = {
		{24, 32, 96}, {56, 72, 160}, {120, 120, 200}, {232, 144, 120},  // sky, top to horizon
		{255, 224, 96}, {255, 176, 48},                                 // sun
		{72, 56, 104}, {104, 88, 136}, {40, 32, 64},                    // far and near mountains
		{40, 96, 56}, {72, 136, 64}, {24, 64, 40},                      // shore
		{32, 64, 128}, {80, 112, 176},                                  // water
		{255, 255, 255}, {0, 0, 0}};
	const int32 horizon = 260;
	return draw(640, 400, palette, [&](int32 x, int32 y) -> uint8 {
		const double sunX = 440, sunY = 200, sunR = 44;
		auto far = [](int32 px) { return 170 + 40 * std::sin(px / 61.0) + 18 * std::sin(px / 17.0 + 1); };
		auto near = [](int32 px) { return 215 + 30 * std::sin(px / 43.0 + 2) + 9 * std::sin(px / 11.0); };
		if (y < horizon) {
			const double distance = std::hypot(x - sunX, y - sunY);
			if (distance < sunR)
				return distance < sunR - 8 ? 4 : (dither((sunR - distance) / 8, x, y) ? 4 : 5);
			if (y > near(x))
				return y > near(x) + 24 ? 11 : (dither((y - near(x)) / 24, x, y) ? 10 : 9);
			if (y > far(x))
				return dither((y - far(x)) / 60, x, y) ? 6 : 7;
			const double sky = double(y) / horizon * 3;  // 0 to 3 through the four sky colours
			const int band = std::min(2, int(sky));
			return uint8(band + (dither(sky - band, x, y) ? 1 : 0));
		}
		// The lake mirrors the sun in broken stripes.
		const int32 mirrored = 2 * horizon - y;
		if (std::abs(x - sunX) < sunR * (1 - (y - horizon) / 200.0) && mirrored > sunY - sunR
			&& ((y / 3) % 3) != 0)
			return 5;
		const double depth = double(y - horizon) / (400 - horizon);
		return dither(depth, x, y / 2) ? 12 : 13;
	});
}

// A mosaic of coloured tiles in diagonal waves.
IndexImage mosaic()
{
	std::vector<RGB> palette;
	for (int i = 0; i < 16; i++) {
		const double hue = i / 16.0 * 2 * kPi;
		palette.push_back({uint8(128 + 110 * std::cos(hue)), uint8(128 + 110 * std::cos(hue - 2.1)),
			uint8(128 + 110 * std::cos(hue + 2.1))});
	}
	return draw(640, 400, palette, [](int32 x, int32 y) -> uint8 {
		const int32 tileX = x / 16, tileY = y / 16;
		const double ring = std::hypot(tileX - 19.5, (tileY - 12) * 1.0);
		if ((x % 16) == 0 || (y % 16) == 0)
			return 0;
		const int band = ((tileX + tileY) / 3) % 2;
		return uint8((int(ring) + band * 5) % 15 + 1);
	});
}

// A chequered floor running to the horizon under a banded sky.
IndexImage floor_picture()
{
	const std::vector<RGB> palette = {
		{0, 0, 0}, {255, 255, 255}, {200, 40, 40}, {240, 220, 200},
		{16, 16, 64}, {32, 32, 112}, {64, 64, 160}, {112, 112, 208},
		{176, 176, 240}, {240, 200, 80}, {96, 48, 24}, {160, 96, 48},
		{48, 112, 48}, {96, 176, 96}, {128, 128, 128}, {64, 64, 64}};
	return draw(640, 400, palette, [](int32 x, int32 y) -> uint8 {
		const int32 horizon = 150;
		if (y < horizon) {
			const double sky = double(y) / horizon * 4;
			const int band = std::min(3, int(sky));
			return uint8(4 + band + (dither(sky - band, x, y) ? 1 : 0));
		}
		if (y == horizon)
			return 9;
		// Perspective: a row's distance grows as it nears the horizon.
		const double distance = 4000.0 / (y - horizon);
		const double across = (x - 320) * distance / 400.0;
		const bool dark = (int(std::floor(across / 40)) + int(std::floor(distance / 40))) % 2 != 0;
		if (distance > 400)
			return 14;
		return dark ? 2 : 3;
	});
}

// Hue around the centre, brightness outwards: sixteen hues of sixteen
// brightnesses each.
IndexImage colour_wheel()
{
	std::vector<RGB> palette;
	for (int hue = 0; hue < 16; hue++) {
		for (int light = 0; light < 16; light++) {
			const double angle = hue / 16.0 * 2 * kPi;
			const double scale = (light + 1) / 16.0;
			palette.push_back({uint8(scale * (128 + 127 * std::cos(angle))),
				uint8(scale * (128 + 127 * std::cos(angle - 2.0944))),
				uint8(scale * (128 + 127 * std::cos(angle + 2.0944)))});
		}
	}
	return draw(384, 256, palette, [](int32 x, int32 y) -> uint8 {
		const double dx = x - 191.5, dy = y - 127.5;
		const double radius = std::hypot(dx, dy);
		if (radius > 124)
			return uint8(((x / 8 + y / 8) % 2) * 3);  // dark chequers outside
		const int hue = int((std::atan2(dy, dx) + kPi) / (2 * kPi) * 16) % 16;
		const int light = std::min(15, int(radius / 124 * 16));
		return uint8(hue * 16 + light);
	});
}

// A picture for a 200-line screen: its pixels are twice as tall as they
// are wide, so the circles are drawn half as high and look round only
// when every row is shown twice.
IndexImage wide_pixels()
{
	const std::vector<RGB> palette = {
		{16, 24, 48}, {255, 255, 255}, {255, 80, 80}, {80, 200, 120},
		{80, 140, 255}, {255, 208, 64}, {200, 120, 255}, {96, 104, 128},
		{32, 40, 72}, {255, 160, 200}, {120, 240, 240}, {160, 96, 48},
		{64, 64, 64}, {128, 128, 128}, {192, 192, 192}, {0, 0, 0}};
	return draw(640, 200, palette, [](int32 x, int32 y) -> uint8 {
		for (int i = 0; i < 5; i++) {
			const double cx = 80 + i * 120, cy = 100, r = 50;
			const double distance = std::hypot(x - cx, (y - cy) * 2);
			if (distance < r)
				return distance > r - 6 ? 1 : uint8(2 + i);
		}
		return ((x / 32 + y / 16) % 2) ? 8 : 0;
	});
}

struct Sample {
	const char* name;
	IndexImage image;
	std::vector<uint8> file;
	bool doubled;  // with the initial read setting
};

bool write_file(const std::string& path, const std::vector<uint8>& data)
{
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
	return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--expected") != 0)) {
		std::fprintf(stderr, "usage: make_samples FOLDER [--expected]\n");
		return 2;
	}
	const std::string folder = argv[1];
	const bool expected = argc == 3;

	std::vector<Sample> samples;
	MAKIOptions makiA;
	samples.push_back({"landscape.mki", landscape(), {}, false});
	samples.back().file = encode_maki(samples.back().image, makiA);
	MAKIOptions makiB;
	makiB.variant = MAKIVariant::k01B;
	samples.push_back({"mosaic.mki", mosaic(), {}, false});
	samples.back().file = encode_maki(samples.back().image, makiB);
	MAGOptions mag16;
	mag16.machineName = "HLVG";
	mag16.userName = "Halvorengraphe";
	mag16.comment = "A chequered floor, 16 colours";
	samples.push_back({"floor.mag", floor_picture(), {}, false});
	samples.back().file = encode_mag(samples.back().image, mag16);
	MAGOptions mag256 = mag16;
	mag256.colours256 = true;
	mag256.comment = "A colour wheel, 256 colours";
	samples.push_back({"wheel.mag", colour_wheel(), {}, false});
	samples.back().file = encode_mag(samples.back().image, mag256);
	MAGOptions mag200 = mag16;
	mag200.lines200 = true;
	mag200.comment = "Circles for a 200-line screen";
	samples.push_back({"circles200.mag", wide_pixels(), {}, true});
	samples.back().file = encode_mag(samples.back().image, mag200);

	for (const Sample& sample : samples) {
		const std::string path = folder + "/" + sample.name;
		if (!write_file(path, sample.file)) {
			std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
			return 1;
		}
		if (!expected)
			continue;
		const std::string stem = path.substr(0, path.rfind('.'));
		bool written = write_file(stem + ".bits",
			bitmap_stream(expected_bitmap(sample.image, 0, 0, sample.doubled)));
		if (sample.doubled)
			written = written && write_file(stem + ".normal.bits",
				bitmap_stream(expected_bitmap(sample.image, 0, 0, false)));
		if (!written) {
			std::fprintf(stderr, "make_samples: cannot write the streams of %s\n", path.c_str());
			return 1;
		}
	}
	return 0;
}
