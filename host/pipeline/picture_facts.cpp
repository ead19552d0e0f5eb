#include "host/pipeline/picture_facts.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "host/pipeline/bitmap_view.h"

namespace {

// One bit for each of the 2^24 colours. calloc takes memory this large
// straight from the system, whose pages are zero and are handed out only
// as they are touched, so a picture of few colours costs little to count
// whatever its size.
class ColourCount {
public:
	ColourCount()
		: fSeen(static_cast<uint64*>(std::calloc(uint64(1) << 18, sizeof(uint64))), &std::free) {}
	bool Ready() const { return fSeen != nullptr; }

	void Add(const uint8* pixels, uint64 width)
	{
		for (uint64 x = 0; x < width; x++, pixels += 4) {
			const uint32 colour = uint32(pixels[0]) | uint32(pixels[1]) << 8
				| uint32(pixels[2]) << 16;
			uint64& word = fSeen.get()[colour >> 6];
			const uint64 bit = uint64(1) << (colour & 63);
			fColours += (word & bit) == 0;
			word |= bit;
		}
	}
	uint32 Colours() const { return fColours; }

private:
	std::unique_ptr<uint64, decltype(&std::free)> fSeen;
	uint32 fColours = 0;
};

}  // namespace

status_t pass_and_describe(BPositionIO* in, BPositionIO* out, PictureFacts* facts)
{
	BitmapLayout layout;
	HG_TRY(read_bitmap_layout(in, &layout));
	uint8 headerBytes[kBitmapHeaderSize];
	bitmap_header_to_bytes(layout.header, headerBytes);
	HG_TRY(write_exactly(out, headerBytes, sizeof headerBytes));

	ColourCount count;
	if (!count.Ready())
		return B_NO_MEMORY;
	std::vector<uint8> row(layout.rowBytes);
	for (uint64 y = 0; y < layout.height; y++) {
		HG_TRY(read_exactly(in, row.data(), row.size()));
		count.Add(row.data(), layout.width);
		HG_TRY(write_exactly(out, row.data(), row.size()));
	}
	// Whatever follows the rows goes on as it came.
	for (;;) {
		ssize_t length = in->Read(row.data(), row.size());
		if (length < 0)
			return status_t(length);
		if (length == 0)
			break;
		HG_TRY(write_exactly(out, row.data(), size_t(length)));
	}
	*facts = {uint32(layout.width), uint32(layout.height), count.Colours()};
	return B_OK;
}
