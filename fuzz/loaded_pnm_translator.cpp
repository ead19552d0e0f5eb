#include "loaded_pnm_translator.h"

#include <cstring>

#include "kits/translation/bitmap_header.h"
#include "kits/translation/pnm/pnm_format.h"

const LoadedTranslator& pnm_translator()
{
	return translator_file(HG_PNM_TRANSLATOR_PATH);
}

void check_pnm_round_trip(const std::vector<uint8>& bitmap)
{
	for (uint32 type : {kPPMType, kPAMType}) {
		WatchedIO file;
		HG_FUZZ_CHECK(checked_translation(pnm_translator().translate, bitmap.data(), bitmap.size(),
			B_TRANSLATOR_BITMAP, type, &file) == B_OK);
		WatchedIO back;
		HG_FUZZ_CHECK(checked_translation(pnm_translator().translate, file.Contents().data(),
			file.Contents().size(), type, B_TRANSLATOR_BITMAP, &back) == B_OK);
		check_bitmap_stream(back);
		// The decoder's streams are packed and start at 0, 0, as these do.
		HG_FUZZ_CHECK(back.Contents() == bitmap);
	}
}

// libFuzzer calls this before its first run: the add-on is loaded by then,
// so that its code counts for coverage from the start.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
	pnm_translator();
	return 0;
}
