// A MAKI01 encoder for the benchmark inputs: the simplest complete coding
// of an image of at most 16 colours, W a multiple of 16 and H of 4.
#pragma once

#include <vector>

#include "test_images.h"

// The whole file, or an empty vector when the image does not fit the
// format (its 16-bit area sizes).
std::vector<uint8> encode_maki(const IndexedImage& image, char variant);
