#include "fuzz_addon.h"

#include "addon/exports.h"
#include "codecs/work_buffer.h"

status_t fuzz_translate(const uint8_t* data, size_t size, uint32 inType, uint32 outType,
	WatchedIO* out)
{
	return checked_translation(&Translate, data, size, inType, outType, out);
}

void check_reader_pixels(const WatchedIO& out)
{
	const std::vector<uint8>& bytes = out.Contents();
	for (size_t i = kBitmapHeaderSize + 3; i < bytes.size(); i += 4)
		HG_FUZZ_CHECK(bytes[i] == 0);
}
