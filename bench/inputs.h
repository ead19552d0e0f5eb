// The files the benchmarks translate, made once per picture and size:
// the bitmap stream, the MAG file the add-on writes from it, and a MAKI
// file of the same picture when it has at most 16 colours and fits.
#pragma once

#include <string>
#include <vector>

#include "test_images.h"

// Starts the messages of faults, as against inputs a format cannot hold.
constexpr char kFailurePrefix[] = "FAILED: ";

enum class InputKind { kBitmap, kMAG, kMAKI };

struct TestInputs {
	std::vector<uint8> bitmap, mag, maki;
	std::string magProblem, makiProblem;  // why a file is missing

	const std::vector<uint8>& of(InputKind kind) const;
	std::string problem(InputKind kind) const;
};

uint32 input_type(InputKind kind);
const TestInputs& test_inputs(Picture picture, uint32 width, uint32 height);

// Writes every input of both sizes into folder, for the programs'
// measurements; false when a file cannot be written.
bool write_test_inputs(const char* folder);
