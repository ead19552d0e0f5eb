/*
 * Draws the benchmark pictures from formulas and shape tables, with no files or random state.
 * photo_colour gives the photograph's colour at a pixel; draw_photo dithers it down to a small
 * palette, while draw_full_colour_photo keeps eight bits a channel. draw_cartoon paints flat
 * shapes over one another instead. draw_picture picks between the indexed kinds, and the
 * full-colour one has to be asked for through its own function.
 */
#include "test_images.h"

#include <cmath>
#include <cstring>

namespace {

// A repeatable hash of a pixel position, as grain in [0, 1).
float grain(uint32 x, uint32 y, uint32 seed)
{
	// Unsigned products wrap around by definition, so large coordinates are fine here.
	uint32 h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
	h ^= h >> 13;
	h *= 0x5BD1E995u;
	h ^= h >> 15;
	// 24 bits fit a float exactly, so the largest result stays just below 1.
	return float(h & 0xFFFFFF) / float(0x1000000);
}

// Smooth noise: the grain of a coarse lattice, blended between its points.
float smooth_noise(float u, float v, uint32 seed)
{
	float fu = std::floor(u), fv = std::floor(v);
	uint32 x = uint32(int32(fu)), y = uint32(int32(fv));
	float s = u - fu, t = v - fv;
	// Eases the blend so that its slope is zero at the lattice points and no creases show there:
	// 0.25 becomes 0.15625.
	s = s * s * (3 - 2 * s);
	t = t * t * (3 - 2 * t);
	float top = grain(x, y, seed) * (1 - s) + grain(x + 1, y, seed) * s;
	float bottom = grain(x, y + 1, seed) * (1 - s) + grain(x + 1, y + 1, seed) * s;
	return top * (1 - t) + bottom * t;
}

// The scene in continuous colour, each channel in [0, 1]: an evening sky
// from deep blue to orange at the horizon, a low sun, and hills of
// fields and flowers with texture at every scale down to the single
// pixel, as a photograph has.
void photo_colour(uint32 x, uint32 y, uint32 width, uint32 height, float colour[3])
{
	float u = float(x) / float(width), v = float(y) / float(height);
	// The two sines move the horizon by at most 0.13, so hill stays between 0.49 and 0.75 and
	// neither division below comes near zero.
	float hill = 0.62f + 0.08f * std::sin(7.0f * u) + 0.05f * std::sin(17.0f * u + 1.3f);
	// Each layer and channel has its own seed, 1 to 9 here and 10 and 11 for the fields, so that
	// their patterns do not coincide.
	float texture[3];
	for (uint32 c = 0; c < 3; c++)
		texture[c] = 0.5f * smooth_noise(u * 24, v * 24, 1 + c)
			+ 0.3f * smooth_noise(u * 96, v * 96, 4 + c) + 0.2f * grain(x, y, 7 + c);
	if (v < hill) {
		float glow = v / hill;
		float sun = std::exp(-((u - 0.7f) * (u - 0.7f) + (v - 0.3f) * (v - 0.3f)) * 60.0f);
		// The sums can pass 1: red is already 1.0 at the horizon before sun and texture are added.
		// Both callers therefore clamp.
		colour[0] = 0.1f + 0.9f * glow * glow + 0.6f * sun + 0.2f * texture[0];
		colour[1] = 0.1f + 0.45f * glow + 0.5f * sun + 0.2f * texture[1];
		colour[2] = 0.55f - 0.35f * glow + 0.2f * sun + 0.2f * texture[2];
	} else {
		float depth = (v - hill) / (1 - hill);
		float field = smooth_noise(u * 6, v * 10, 10);
		float flowers = smooth_noise(u * 40, v * 60, 11);
		colour[0] = 0.1f + 0.6f * field * flowers + 0.4f * texture[0] - 0.1f * depth;
		colour[1] = 0.2f + 0.5f * texture[1] + 0.2f * std::sin(40.0f * u * (1 + depth))
			- 0.2f * field;
		colour[2] = 0.5f * (1 - field) * flowers + 0.4f * texture[2];
	}
}

// Ordered dither over a 4 x 4 matrix, so that a smooth picture keeps its
// gradients in few colours, as reduced photographs do.
constexpr float kBayer[4][4] = {
	{0 / 16.f, 8 / 16.f, 2 / 16.f, 10 / 16.f},
	{12 / 16.f, 4 / 16.f, 14 / 16.f, 6 / 16.f},
	{3 / 16.f, 11 / 16.f, 1 / 16.f, 9 / 16.f},
	{15 / 16.f, 7 / 16.f, 13 / 16.f, 5 / 16.f},
};

// Rounds up or down by the threshold: 0.5 in 4 levels scales to 1.5, which gives level 1 below a
// threshold of 0.5 and level 2 from there on.
uint32 dithered_level(float value, uint32 levels, float threshold)
{
	float scaled = std::fmin(std::fmax(value, 0.0f), 1.0f) * float(levels - 1) + threshold;
	uint32 level = uint32(scaled);
	return level < levels ? level : levels - 1;
}

// Each count in levels must be at least 2, as the palette divides by one less, and their product
// at most 256, as an index is one byte.
IndexImage draw_photo(int32 width, int32 height, const uint32 levels[3])
{
	IndexImage image = make_index_image(width, height, 0);
	for (uint32 r = 0; r < levels[0]; r++)
		for (uint32 g = 0; g < levels[1]; g++)
			for (uint32 b = 0; b < levels[2]; b++)
				image.palette.push_back({uint8(r * 255 / (levels[0] - 1)),
					uint8(g * 255 / (levels[1] - 1)), uint8(b * 255 / (levels[2] - 1))});
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++) {
			float colour[3];
			photo_colour(uint32(x), uint32(y), uint32(width), uint32(height), colour);
			float threshold = kBayer[y & 3][x & 3];
			uint32 r = dithered_level(colour[0], levels[0], threshold);
			uint32 g = dithered_level(colour[1], levels[1], threshold);
			uint32 b = dithered_level(colour[2], levels[2], threshold);
			// Must follow the order of the palette loops, blue fastest: with levels 2, 4, 2, the
			// levels 1, 2, 1 give (1 * 4 + 2) * 2 + 1 = 13.
			image.at(x, y) = uint8((r * levels[1] + g) * levels[2] + b);
		}
	return image;
}

// The values index the palette in draw_cartoon, so both must keep the same order.
enum CartoonColour : uint8 {
	kSky, kGround, kOutline, kSun, kCloud, kWall, kRoof, kWindow, kTrunk, kLeaves, kPath,
};

struct Ellipse {
	float cx, cy, rx, ry;  // in fractions of the width and the height
	uint8 colour;
	bool outlined;
};

// Right and bottom edges are excluded, so boxes that share an edge do not overlap.
struct Box {
	float left, top, right, bottom;
	uint8 colour;
};

constexpr Ellipse kEllipses[] = {
	{0.78f, 0.18f, 0.07f, 0.10f, kSun, true},
	{0.22f, 0.15f, 0.12f, 0.05f, kCloud, false},
	{0.45f, 0.10f, 0.09f, 0.04f, kCloud, false},
	{0.80f, 0.48f, 0.10f, 0.14f, kLeaves, true},
};

// Later boxes paint over earlier ones, so the windows must follow the wall.
constexpr Box kBoxes[] = {
	{0.78f, 0.58f, 0.82f, 0.78f, kTrunk},
	{0.20f, 0.45f, 0.50f, 0.80f, kWall},
	{0.25f, 0.52f, 0.31f, 0.62f, kWindow},
	{0.39f, 0.52f, 0.45f, 0.62f, kWindow},
	{0.32f, 0.68f, 0.38f, 0.80f, kRoof},
	{0.33f, 0.80f, 0.37f, 1.00f, kPath},
};

// Large flat areas in a dozen colours with dark outlines: the kind of
// picture that compresses best.
IndexImage draw_cartoon(int32 width, int32 height)
{
	IndexImage image = make_index_image(width, height, 0);
	image.palette = {{140, 200, 250}, {90, 170, 70}, {20, 20, 30}, {250, 210, 40},
		{250, 250, 250}, {230, 200, 150}, {180, 50, 40}, {60, 90, 160}, {120, 80, 40},
		{40, 130, 50}, {200, 180, 120}};
	// In pixels: 2 at a width of 640, 12.8 at 4096.
	const float outline = std::fmax(2.0f, float(width) / 320.0f);
	for (int32 y = 0; y < height; y++) {
		const float v = float(y) / float(height);
		for (int32 x = 0; x < width; x++) {
			const float u = float(x) / float(width);
			// Each shape that covers the pixel overwrites this colour: first the ellipses, then
			// the roof, then the boxes, which is how the trunk comes to stand in front of the
			// leaves.
			uint8 colour = v < 0.70f ? kSky : kGround;
			for (const Ellipse& e : kEllipses) {
				float dx = (u - e.cx) / e.rx, dy = (v - e.cy) / e.ry;
				float d = std::sqrt(dx * dx + dy * dy);
				// The outline as a share of the horizontal radius, to compare with d: for the sun
				// at a width of 640, 2 / 44.8, so pixels with d above about 0.955 are dark.
				float edge = outline / (e.rx * float(width));
				if (d < 1)
					colour = e.outlined && d > 1 - edge ? uint8(kOutline) : e.colour;
			}
			// The roof: a triangle over the wall.
			if (v >= 0.30f && v < 0.45f && std::fabs(u - 0.35f) < (v - 0.30f) * 1.2f)
				colour = kRoof;
			for (const Box& b : kBoxes)
				if (u >= b.left && u < b.right && v >= b.top && v < b.bottom)
					colour = b.colour;
			image.at(x, y) = colour;
		}
	}
	return image;
}

}  // namespace

const char* picture_name(Picture picture)
{
	switch (picture) {
	case Picture::kPhoto16:
		return "photo16";
	case Picture::kPhoto256:
		return "photo256";
	case Picture::kCartoon:
		return "cartoon";
	case Picture::kPhotoFull:
		return "photo-full";
	}
	return "?";
}

IndexImage draw_picture(Picture picture, int32 width, int32 height)
{
	// The products are the palette sizes, 16 and 252.
	static constexpr uint32 kLevels16[3] = {2, 4, 2};
	static constexpr uint32 kLevels256[3] = {6, 7, 6};
	switch (picture) {
	case Picture::kPhoto16:
		return draw_photo(width, height, kLevels16);
	case Picture::kPhoto256:
		return draw_photo(width, height, kLevels256);
	case Picture::kCartoon:
		return draw_cartoon(width, height);
	case Picture::kPhotoFull:
		// No palette holds this picture, so the caller gets an empty image.
		break;
	}
	return {};
}

BitmapImage draw_full_colour_photo(int32 width, int32 height)
{
	BitmapImage image = make_image(width, height);
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++) {
			float colour[3];
			photo_colour(uint32(x), uint32(y), uint32(width), uint32(height), colour);
			auto channel = [](float value) {
				// Clamped first, because converting a float outside the range of uint8 is
				// undefined; the fraction is dropped, so 0.5 becomes 127.
				return uint8(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f);
			};
			image.at(x, y) = Pixel{channel(colour[2]), channel(colour[1]), channel(colour[0]), 0};
		}
	return image;
}
