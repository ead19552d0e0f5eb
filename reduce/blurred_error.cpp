#include "blurred_error.h"

#include <algorithm>
#include <vector>

namespace {

// A Gaussian of radius (standard deviation) 1 over 7 taps, normalised.
constexpr int kReach = 3;
constexpr float kWeights[2 * kReach + 1] = {0.004433f, 0.054006f, 0.242036f, 0.399050f,
	0.242036f, 0.054006f, 0.004433f};

uint32 clamped(int64 at, uint32 size)
{
	return uint32(std::clamp<int64>(at, 0, int64(size) - 1));
}

}  // namespace

double blurred_error(const PixelRows& original, const uint8* indices, const uint8 (*palette)[3])
{
	// The blur is linear: the blurred difference is the difference of the
	// blurred pictures. Rows are blurred across as they are needed and kept
	// in a ring of as many as the blur reaches down.
	const uint32 width = original.width;
	const uint32 height = original.height;
	// The difference row is padded with its end values, as far as the blur
	// reaches, so that every tap reads inside it.
	std::vector<float> padded(width + 2 * kReach);
	std::vector<float> ring(size_t(2 * kReach + 1) * width * 3);
	auto across = [&](uint32 y, float* out) {
		const uint8* pixel = original.Row(y);
		const uint8* index = indices + size_t(y) * width;
		float* difference = padded.data() + kReach;
		for (int channel = 0; channel < 3; channel++) {
			for (uint32 x = 0; x < width; x++)
				difference[x] = float(palette[index[x]][channel]) - float(pixel[4 * x + channel]);
			for (int k = 1; k <= kReach; k++) {
				difference[-k] = difference[0];
				difference[width - 1 + k] = difference[width - 1];
			}
			float* row = out + size_t(channel) * width;
			for (uint32 x = 0; x < width; x++) {
				float sum = 0;
				for (int k = -kReach; k <= kReach; k++)
					sum += kWeights[k + kReach] * difference[int64(x) + k];
				row[x] = sum;
			}
		}
	};
	auto slot = [&](int64 y) { return ring.data() + size_t(y % (2 * kReach + 1)) * width * 3; };

	for (int64 y = 0; y < kReach && y < height; y++)
		across(uint32(y), slot(y));
	double total = 0;
	for (uint32 y = 0; y < height; y++) {
		if (int64(y) + kReach < height)
			across(y + kReach, slot(int64(y) + kReach));
		const float* rows[2 * kReach + 1];
		for (int k = -kReach; k <= kReach; k++)
			rows[k + kReach] = slot(clamped(int64(y) + k, height));
		for (size_t x = 0; x < size_t(width) * 3; x++) {
			float sum = 0;
			for (int k = 0; k <= 2 * kReach; k++)
				sum += kWeights[k] * rows[k][x];
			total += double(sum) * sum;
		}
	}
	return total;
}
