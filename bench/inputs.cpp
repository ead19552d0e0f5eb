/*
 * Makes the benchmark inputs once and keeps them for later callers. On the first request for a
 * picture and size, test_inputs has make_inputs draw the picture, turn it into a bitmap stream,
 * pass that stream through Translate for the MAG file and encode the index image as MAKI. An input
 * that cannot be made stays an empty vector with its reason beside it. write_test_inputs goes
 * through the same cache to put the inputs into files.
 */
#include "inputs.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

#include "addon/exports.h"
#include "addon/formats.h"
#include "kits/support/position_io.h"
#include "output_buffer.h"
#include "support/maki_encoder.h"
#include "ui/settings.h"

const std::vector<uint8>& TestInputs::of(InputKind kind) const
{
	switch (kind) {
	case InputKind::kMAG:
		return mag;
	case InputKind::kMAKI:
		return maki;
	default:
		return bitmap;
	}
}

std::string TestInputs::problem(InputKind kind) const
{
	return kind == InputKind::kMAG ? magProblem : kind == InputKind::kMAKI ? makiProblem : "";
}

uint32 input_type(InputKind kind)
{
	switch (kind) {
	case InputKind::kMAG:
		return kMAGType;
	case InputKind::kMAKI:
		return kMAKIType;
	default:
		return B_TRANSLATOR_BITMAP;
	}
}

static TestInputs make_inputs(Picture picture, uint32 width, uint32 height)
{
	TestInputs inputs;
	IndexImage image;
	if (picture == Picture::kPhotoFull)
		inputs.bitmap = bitmap_stream(draw_full_colour_photo(int32(width), int32(height)));
	else {
		image = draw_picture(picture, int32(width), int32(height));
		inputs.bitmap = bitmap_stream(expected_bitmap(image, 0, 0));
	}

	// The MAG file as the add-on itself writes it, up to 256 colours.
	const int8 previous = wmode;
	// wmode outlives this function, so it is changed for the one Translate call and put back
	// before the status is looked at, on success and failure alike.
	wmode = 1;
	MemoryIO in(inputs.bitmap.data(), inputs.bitmap.size());
	OutputBuffer out;
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	status_t status = Translate(&in, &info, nullptr, kMAGType, &out);
	wmode = previous;
	if (status == B_OK)
		inputs.mag.assign(out.Data(), out.Data() + out.Length());
	else
		inputs.magProblem = std::string(kFailurePrefix) + "the MAG writer failed: " + status_text(status);

	// The photograph's dither repeats every four rows, which the XOR of
	// MAKI01B cancels; flat pictures code as well either way.
	if (picture == Picture::kPhotoFull) {
		// No index image was drawn for this picture, so return before the encoder gets an empty
		// one. The message lacks kFailurePrefix because this is a limit of the format, not a
		// fault.
		inputs.makiProblem = "no MAKI file: a full-colour picture";
		return inputs;
	}
	MAKIOptions options;
	options.variant = picture == Picture::kCartoon ? MAKIVariant::k01A : MAKIVariant::k01B;
	try {
		inputs.maki = encode_maki(image, options);
	} catch (const std::invalid_argument& refusal) {
		inputs.makiProblem = std::string("no MAKI file: ") + refusal.what();
	}
	return inputs;
}

const TestInputs& test_inputs(Picture picture, uint32 width, uint32 height)
{
	// Inserting into a std::map does not move its elements, so references handed out earlier stay
	// valid.
	static std::map<std::tuple<Picture, uint32, uint32>, TestInputs> made;
	auto key = std::make_tuple(picture, width, height);
	auto found = made.find(key);
	if (found == made.end())
		found = made.emplace(key, make_inputs(picture, width, height)).first;
	return found->second;
}

static bool write_file(const std::string& path, const std::vector<uint8>& bytes)
{
	// A missing input counts as success and creates no file, so a picture without a MAKI file does
	// not stop the rest.
	if (bytes.empty())
		return true;
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// fclose comes first so that the file is closed even after a short write; its result counts
	// because it flushes buffered bytes.
	return std::fclose(file) == 0 && written;
}

bool write_test_inputs(const char* folder)
{
	constexpr Picture kPictures[] = {Picture::kPhoto16, Picture::kPhoto256, Picture::kCartoon,
		Picture::kPhotoFull};
	constexpr uint32 kSizes[][2] = {{640, 400}, {4096, 4096}};
	for (Picture picture : kPictures)
		for (const auto& size : kSizes) {
			const TestInputs& inputs = test_inputs(picture, size[0], size[1]);
			const std::string stem = std::string(folder) + "/" + picture_name(picture) + "-"
				+ std::to_string(size[0]) + "x" + std::to_string(size[1]);
			if (!write_file(stem + ".bits", inputs.bitmap) || !write_file(stem + ".mag", inputs.mag)
				|| !write_file(stem + ".maki", inputs.maki))
				return false;
		}
	return true;
}
