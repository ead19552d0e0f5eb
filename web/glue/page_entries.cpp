// The entries the page's worker calls. Each request leaves its outcome
// here until the next: the worker copies what it needs out at once.
#include <emscripten/emscripten.h>

#include "web/glue/picture_decoding.h"
#include "web/glue/picture_encoding.h"
#include "web/glue/settings_delivery.h"

namespace {

PageOutcome last;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int hg_set_read_setting(int aspectMode)
{
	return deliver_read_setting(int8(aspectMode != 0)) == B_OK;
}

EMSCRIPTEN_KEEPALIVE void hg_decode(const uint8* data, size_t size, double pixelCeiling)
{
	last = decode_picture(data, size, uint64(pixelCeiling));
}

EMSCRIPTEN_KEEPALIVE void hg_encode_png(const uint8* data, size_t size, int colours,
	double pixelCeiling)
{
	last = encode_png(data, size, colours > 16 ? 256 : 16, uint64(pixelCeiling));
}

EMSCRIPTEN_KEEPALIVE void hg_encode_pixels(const uint8* rgba, uint32 width, uint32 height,
	int colours)
{
	last = encode_pixels(rgba, width, height, colours > 16 ? 256 : 16);
}

EMSCRIPTEN_KEEPALIVE void hg_png(const uint8* data, size_t size, double pixelCeiling)
{
	last = png_of_picture(data, size, uint64(pixelCeiling));
}

EMSCRIPTEN_KEEPALIVE const char* hg_description() { return last.description.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint8* hg_bytes() { return last.bytes.data() + last.offset; }
EMSCRIPTEN_KEEPALIVE double hg_byte_count() { return double(last.bytes.size() - last.offset); }

// Frees the outcome's memory as soon as the worker has copied it.
EMSCRIPTEN_KEEPALIVE void hg_release()
{
	last = PageOutcome{};
}

}  // extern "C"
