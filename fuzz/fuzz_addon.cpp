#include "fuzz_addon.h"

#include <cstdlib>

#include "addon/buffer_slots.h"
#include "addon/exports.h"
#include "codecs/image_reader.h"

namespace {

// Headers may claim gigabytes, and a work buffer of that size costs the
// address sanitizer a long time even untouched. Claims beyond what any
// input of the fuzzers' size can fill get B_NO_MEMORY instead, so runs
// stay fast; every path of the codecs stays within reach.
constexpr uint64 kFuzzWorkBufferLimit = 64 << 20;

[[maybe_unused]] const bool kLimited = [] {
	set_work_buffer_limit(kFuzzWorkBufferLimit);
	return true;
}();

}  // namespace

status_t fuzz_translate(const uint8_t* data, size_t size, uint32 inType, uint32 outType,
	WatchedIO* out, BMessage* ioExtension)
{
	return checked_translation(&Translate, data, size, inType, outType, out, ioExtension);
}

CodecResult fuzz_read_with_codec(const uint8_t* data, size_t size, const ReadChoices& choices,
	WatchedIO* out)
{
	WatchedIO in(data, size);
	uint8* buffer = nullptr;
	const CodecResult result = read_image(&in, out, choices,
		WorkBufferSlot{&buffer, work_buffer_limit()});
	std::free(buffer);
	return result;
}

void check_reader_pixels(const WatchedIO& out)
{
	const std::vector<uint8>& bytes = out.Contents();
	for (size_t i = kBitmapHeaderSize + 3; i < bytes.size(); i += 4)
		HG_FUZZ_CHECK(bytes[i] == 0);
}
