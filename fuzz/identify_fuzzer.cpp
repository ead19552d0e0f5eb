// Identify on any bytes: it either names one of its three input formats
// in a complete record, or fails and leaves the record alone; it never
// reads further than the stream holds.
#include <cstring>

#include "addon/exports.h"
#include "fuzz_support.h"

namespace {

constexpr uint32 kOutTypes[] = {0, B_TRANSLATOR_BITMAP, four_cc("MAG "), four_cc("MAKI")};

bool names_input_format(const translator_info& info)
{
	for (const translation_format* format = inputFormats; format->type != 0; format++) {
		if (format->type == info.type)
			return std::strcmp(format->MIME, info.MIME) == 0 && info.group == format->group
				&& info.quality == format->quality && info.capability == format->capability;
	}
	return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32 outType = kOutTypes[setting_byte(data, size) & 3];
	WatchedIO in(data, size);
	translator_info info;
	std::memset(&info, 0xEE, sizeof info);
	translator_info untouched = info;

	status_t status = Identify(&in, nullptr, nullptr, &info, outType);

	HG_FUZZ_CHECK(in.SeekCalls() == 0 && in.SetSizeCalls() == 0);
	HG_FUZZ_CHECK(in.Position() <= off_t(size));
	if (status != B_OK) {
		HG_FUZZ_CHECK(status < 0);
		HG_FUZZ_CHECK(std::memcmp(&info, &untouched, sizeof info) == 0);
		return 0;
	}
	HG_FUZZ_CHECK(outType != four_cc("MAKI"));
	HG_FUZZ_CHECK(names_input_format(info));
	HG_FUZZ_CHECK(info.translator == 0);
	HG_FUZZ_CHECK(std::memchr(info.name, 0, sizeof info.name) != nullptr);
	HG_FUZZ_CHECK(std::memchr(info.MIME, 0, sizeof info.MIME) != nullptr);
	return 0;
}
