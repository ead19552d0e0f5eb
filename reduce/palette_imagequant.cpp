// The palette chooser on libimagequant.
#include "palette_chooser.h"

#include <dlfcn.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

#include "../kits/support/try.h"
#include "channel_levels.h"

namespace {

// How hard the library looks for a palette, 1 (slowest) to 10. From 6 on,
// on one thread, it dithers every pixel with the whole error instead of
// sparing edges and noise, which keeps more of a photograph's shades;
// slower settings cost time and gain nothing that the eye sees.
constexpr int kSpeed = 6;
// The library puts each channel of its palette on 16 levels at most
// coarse, the levels 17 × k.
constexpr uint32 kFewestBits = 4;

struct LiqFree {
	void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
	void operator()(liq_image* image) const { liq_image_destroy(image); }
	void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using Liq = std::unique_ptr<T, LiqFree>;

status_t status_of(liq_error error)
{
	if (error == LIQ_OK)
		return B_OK;
	return error == LIQ_OUT_OF_MEMORY ? B_NO_MEMORY : B_ERROR;
}

// The library may run on OpenMP threads, which add up their shares of a
// sum in an order that depends on how many there are, and it chooses
// some of its ways by their number; on one thread the same picture gives
// the same pixels on every machine. (Without OpenMP in the process there
// is nothing to set.)
void quantise_on_one_thread()
{
	using SetThreads = void (*)(int);
	static const auto setThreads
		= reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
	if (setThreads != nullptr)
		setThreads(1);
}

// What the library sees of the picture. For fewer levels than it can
// make, the channels are shrunk so that its 16 levels from 0 to 255 hold
// the wanted levels in their lower part: level k of 2^bits becomes 17 × k.
struct Source {
	PixelRows rows;
	uint8 shrunk[256];
};

void read_row(liq_color out[], int row, int width, void* data)
{
	const Source& source = *static_cast<const Source*>(data);
	const uint8* pixel = source.rows.Row(uint32(row));
	for (int x = 0; x < width; x++, pixel += 4)
		out[x] = liq_color{source.shrunk[pixel[2]], source.shrunk[pixel[1]],
			source.shrunk[pixel[0]], 255};
}

}  // namespace

bool adaptive_palette_built()
{
	return true;
}

status_t reduce_with_palette(const PixelRows& rows, const ReductionChoice& choice)
{
	quantise_on_one_thread();
	Liq<liq_attr> attr(liq_attr_create());
	if (!attr)
		return B_NO_MEMORY;
	HG_TRY(status_of(liq_set_max_colors(attr.get(), int(choice.colours))));
	HG_TRY(status_of(liq_set_speed(attr.get(), kSpeed)));

	Source source{rows, {}};
	const bool fewLevels = choice.channelBits <= kFewestBits;
	const uint32 top = (1u << choice.channelBits) - 1;
	for (uint32 value = 0; value < 256; value++)
		source.shrunk[value] = uint8(fewLevels ? (value * top + 7) / 15 : value);
	if (fewLevels)
		HG_TRY(status_of(liq_set_min_posterization(attr.get(), int(8 - kFewestBits))));

	Liq<liq_image> image(liq_image_create_custom(attr.get(), read_row, &source,
		int(rows.width), int(rows.height), 0));
	if (!image)
		return B_NO_MEMORY;
	liq_result* made = nullptr;
	HG_TRY(status_of(liq_image_quantize(image.get(), attr.get(), &made)));
	Liq<liq_result> result(made);
	HG_TRY(status_of(liq_set_dithering_level(result.get(), choice.dither ? 1.0f : 0.0f)));

	std::vector<uint8> indices(size_t(rows.width) * rows.height);
	std::vector<uint8*> indexRows(rows.height);
	for (uint32 y = 0; y < rows.height; y++)
		indexRows[y] = indices.data() + size_t(y) * rows.width;
	HG_TRY(status_of(liq_write_remapped_image_rows(result.get(), image.get(), indexRows.data())));

	// Back from the library's levels to the wanted ones.
	const liq_palette* palette = liq_get_palette(result.get());
	uint8 entries[256][3];
	for (unsigned i = 0; i < palette->count; i++) {
		const liq_color& colour = palette->entries[i];
		const uint8 channels[3] = {colour.b, colour.g, colour.r};
		for (int c = 0; c < 3; c++)
			entries[i][c] = fewLevels ? uint8((channels[c] / 17 * 255 + top / 2) / top) : channels[c];
	}
	for (uint32 y = 0; y < rows.height; y++) {
		uint8* pixel = rows.Row(y);
		for (uint32 x = 0; x < rows.width; x++, pixel += 4) {
			const uint8* entry = entries[indexRows[y][x]];
			pixel[0] = entry[0];
			pixel[1] = entry[1];
			pixel[2] = entry[2];
			pixel[3] = 0;
		}
	}
	return B_OK;
}
