// The palette chooser on libimagequant.
#include "palette_chooser.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <optional>
#include <memory>
#include <new>
#include <vector>

#include "../kits/support/try.h"
#include "blurred_error.h"
#include "indexed_rows.h"
#include "channel_levels.h"
#include "imagequant_library.h"

namespace {

// The library's ways of choosing a palette from a small picture's pixels,
// each tried and the one whose result looks nearest the picture taken,
// as no one way serves every picture. Speed runs from 1 (slowest) to 10: at 4 the
// library looks hard and dithers less at edges and in noise, which keeps
// drawn pictures clean; from 6 on, on one thread, it dithers every pixel
// with its whole error, which keeps more of a photograph's shades; from 8
// on it no longer favours edges and noise when it chooses the palette,
// which suits pictures whose fine grain is all there is. The gamma is
// undone before colours are weighed: the screen's (0.45) favours dark
// shades, one nearer 1 keeps more of a photograph's light ones.
struct Way {
	int speed;
	double gamma;
};
constexpr Way kWays[] = {{4, 0.45455}, {6, 0.7}, {8, 0.7}};
// The library puts each channel of its palette on 16 levels at most
// coarse, the levels 17 × k.
constexpr uint32 kFewestBits = 4;

struct LiqFree {
	void operator()(liq_attr* attr) const { imagequant_library()->attr_destroy(attr); }
	void operator()(liq_image* image) const { imagequant_library()->image_destroy(image); }
	void operator()(liq_result* result) const { imagequant_library()->result_destroy(result); }
	void operator()(liq_histogram* histogram) const
	{
		imagequant_library()->histogram_destroy(histogram);
	}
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
void quantise_on_one_thread(const ImagequantLibrary& liq)
{
	if (liq.set_num_threads != nullptr)
		liq.set_num_threads(1);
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

// One palette and the picture mapped to it.
struct Candidate {
	IndexPlane indices;
	uint8 palette[256][3];
	uint32 count = 0;
	double error = 0;
};

// What the library is given of each channel value.
void shrink_for(const ReductionChoice& choice, uint8 (&shrunk)[256])
{
	const bool fewLevels = choice.channelBits <= kFewestBits;
	const uint32 top = (1u << choice.channelBits) - 1;
	for (uint32 value = 0; value < 256; value++)
		shrunk[value] = uint8(fewLevels ? (value * top + 7) / 15 : value);
}

// The library's palette, back from its levels (17 × k, whose top 4 bits
// are k) to the wanted ones.
void take_palette(const liq_palette* palette, const ReductionChoice& choice,
	Candidate* candidate)
{
	const bool fewLevels = choice.channelBits <= kFewestBits;
	candidate->count = palette->count;
	for (unsigned i = 0; i < palette->count; i++) {
		const liq_color& colour = palette->entries[i];
		const uint8 channels[3] = {colour.b, colour.g, colour.r};
		for (int c = 0; c < 3; c++)
			candidate->palette[i][c] = fewLevels
				? level_value(level_shown(channels[c], kFewestBits), choice.channelBits)
				: channels[c];
	}
}

// The picture the library holds mapped to a palette it made, as the
// candidate's indices and palette, measured when asked to.
status_t write_mapped(liq_result* palette, liq_image* image, const PixelRows& rows,
	const ReductionChoice& choice, Candidate* candidate, bool measured)
{
	const ImagequantLibrary& liq = *imagequant_library();
	try {
		candidate->indices.resize(size_t(rows.width) * rows.height);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	std::vector<uint8*> indexRows(rows.height);
	for (uint32 y = 0; y < rows.height; y++)
		indexRows[y] = candidate->indices.data() + size_t(y) * rows.width;
	HG_TRY(status_of(liq.write_remapped_image_rows(palette, image, indexRows.data())));
	take_palette(liq.get_palette(palette), choice, candidate);
	if (measured)
		candidate->error = blurred_error(rows, candidate->indices.data(), candidate->palette);
	return B_OK;
}

status_t reduce_once(const PixelRows& rows, const ReductionChoice& choice, const Way& way,
	Candidate* candidate, bool measured)
{
	const ImagequantLibrary& liq = *imagequant_library();
	quantise_on_one_thread(liq);
	Liq<liq_attr> attr(liq.attr_create());
	if (!attr)
		return B_NO_MEMORY;
	HG_TRY(status_of(liq.set_max_colors(attr.get(), int(choice.colours))));
	HG_TRY(status_of(liq.set_speed(attr.get(), way.speed)));

	Source source{rows, {}};
	shrink_for(choice, source.shrunk);
	if (choice.channelBits <= kFewestBits)
		HG_TRY(status_of(liq.set_min_posterization(attr.get(), int(8 - kFewestBits))));

	Liq<liq_image> image(liq.image_create_custom(attr.get(), read_row, &source,
		int(rows.width), int(rows.height), way.gamma));
	if (!image)
		return B_NO_MEMORY;
	liq_result* made = nullptr;
	HG_TRY(status_of(liq.image_quantize(image.get(), attr.get(), &made)));
	Liq<liq_result> result(made);
	HG_TRY(status_of(liq.set_dithering_level(result.get(), choice.dither ? 1.0f : 0.0f)));

	return write_mapped(result.get(), image.get(), rows, choice, candidate, measured);
}

// What the library allocates at most while it reduces a picture of that
// many pixels, as measured on photographs of 0.1 to 9 million pixels
// with a counting allocator: below 4 Mi pixels it holds the picture as
// floating-point colours of 16 bytes each, with its histogram and
// dithering beside them, up to 61 bytes a pixel; beyond, it reads the
// rows again as it needs them, and needs much less. Each figure is
// rounded up, so that the estimate holds every measurement.
uint64 quantiser_need(uint64 pixels)
{
	constexpr uint64 kMiB = uint64(1) << 20;
	constexpr uint64 kLowMemoryFrom = 4 * kMiB;  // 64 MiB of colours of 16 bytes
	return pixels <= kLowMemoryFrom ? 8 * kMiB + 64 * pixels : 32 * kMiB + 4 * pixels;
}

// Whether so many bytes could be allocated now. The library does not
// survive every failed allocation (its histogram goes on without the
// memory it asked for), so it is given a picture only when the room it
// needs is there; under a limit on the address space, as ulimit -v sets,
// that is what an allocation of that size finds out.
bool room_for(uint64 bytes)
{
	if (bytes > SIZE_MAX)
		return false;
	void* trial = std::malloc(size_t(bytes));
	std::free(trial);
	return trial != nullptr;
}

// A reduction, when the room the library needs for it is there.
status_t reduce_with_room(const PixelRows& rows, const ReductionChoice& choice, const Way& way,
	Candidate* candidate, bool measured)
{
	if (!room_for(quantiser_need(uint64(rows.width) * rows.height)))
		return B_NO_MEMORY;
	return reduce_once(rows, choice, way, candidate, measured);
}

// The way that looks nearest the picture, tried on rows one way after
// the other, so that each try's memory serves the next. kept indexes
// candidates.
status_t best_way(const PixelRows& rows, const ReductionChoice& choice,
	Candidate (&candidates)[std::size(kWays)], size_t* kept)
{
	*kept = 0;
	for (size_t i = 0; i < std::size(kWays); i++) {
		HG_TRY(reduce_with_room(rows, choice, kWays[i], &candidates[i], true));
		if (candidates[i].error < candidates[*kept].error)
			*kept = i;
	}
	return B_OK;
}

// A picture of up to so many pixels is reduced in the library's own ways
// from its pixels; a larger one from its colour cells.
constexpr uint64 kLargestReducedFromPixels = 32768;

// A picture of more pixels than this is judged on a sample: tiles of its
// own pixels, as fine as its grain and its dithering are, taken evenly
// over the whole picture and laid side by side, a million pixels in all.
constexpr uint64 kLargestJudgedWhole = uint64(4) << 20;
constexpr uint32 kSampleTilesAcross = 16;
constexpr uint32 kSampleTileSide = 64;

struct Sample {
	std::vector<uint8> pixels;
	PixelRows rows;
};

status_t sample_of(const PixelRows& rows, Sample* sample)
{
	const uint32 tileWidth = std::min(kSampleTileSide, rows.width / kSampleTilesAcross);
	const uint32 tileHeight = std::min(kSampleTileSide, rows.height / kSampleTilesAcross);
	const uint32 width = tileWidth * kSampleTilesAcross;
	const uint32 height = tileHeight * kSampleTilesAcross;
	try {
		sample->pixels.resize(4 * size_t(width) * height);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	sample->rows = PixelRows{sample->pixels.data(), width, height, 4 * size_t(width)};
	constexpr uint32 kLast = kSampleTilesAcross - 1;
	for (uint32 j = 0; j < kSampleTilesAcross; j++) {
		const uint32 top = uint32(uint64(j) * (rows.height - tileHeight) / kLast);
		for (uint32 i = 0; i < kSampleTilesAcross; i++) {
			const uint32 left = uint32(uint64(i) * (rows.width - tileWidth) / kLast);
			for (uint32 y = 0; y < tileHeight; y++)
				std::memcpy(sample->rows.Row(j * tileHeight + y) + 4 * size_t(i) * tileWidth,
					rows.Row(top + y) + 4 * size_t(left), 4 * size_t(tileWidth));
		}
	}
	return B_OK;
}

// A larger picture's palette is chosen from the colours of all its
// pixels, gathered into cells of 5 bits a channel: each cell stands for
// its pixels by their mean colour (a cell of one colour by that colour)
// and their count. A dithered picture mixes its shades from the entries
// around them, so a palette that covers every part of the picture's
// colours serves it better than one crowded where most pixels are: the
// flattened ways weigh a cell by the square root of its count, the
// others by the count itself. Each way's palette maps the whole picture
// and the result that looks nearest is kept; all at speed 6, where the
// library dithers every pixel with its whole error.
constexpr uint32 kCellBits = 5;
constexpr uint32 kCells = 1u << (3 * kCellBits);
// The flattened weights in sixteenths, so that cells of a few pixels
// still differ.
constexpr double kFlattenedScale = 16;

struct HistogramWay {
	bool flattened;
	int speed;
	double gamma;
};
constexpr HistogramWay kHistogramWays[] = {{true, 6, 0.6}, {true, 6, 0.7}, {true, 6, 0.8}, {false, 6, 0.7}};

struct Cell {
	uint64 sum[3];  // blue, green, red, as the library sees them
	uint64 count;
};

// The picture's cells that hold pixels, in the channel order and on the
// levels the library is given.
status_t cells_of(const PixelRows& rows, const uint8 (&shrunk)[256], std::vector<Cell>* cells)
{
	try {
		cells->assign(kCells, Cell{});
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	constexpr uint32 kDrop = 8 - kCellBits;
	for (uint32 y = 0; y < rows.height; y++) {
		const uint8* pixel = rows.Row(y);
		for (uint32 x = 0; x < rows.width; x++, pixel += 4) {
			const uint8 b = shrunk[pixel[0]], g = shrunk[pixel[1]], r = shrunk[pixel[2]];
			Cell& cell = (*cells)[uint32(r >> kDrop) << (2 * kCellBits)
				| uint32(g >> kDrop) << kCellBits | uint32(b >> kDrop)];
			cell.sum[0] += b;
			cell.sum[1] += g;
			cell.sum[2] += r;
			cell.count++;
		}
	}
	return B_OK;
}

status_t entries_of(const std::vector<Cell>& cells, bool flattened,
	std::vector<liq_histogram_entry>* entries)
{
	entries->clear();
	try {
		for (const Cell& cell : cells) {
			if (cell.count == 0)
				continue;
			const uint64 n = cell.count;
			auto mean = [&](int channel) { return uint8((cell.sum[channel] + n / 2) / n); };
			const double weight = flattened ? std::round(kFlattenedScale * std::sqrt(double(n)))
											: double(n);
			entries->push_back(liq_histogram_entry{liq_color{mean(2), mean(1), mean(0), 255},
				unsigned(std::min(weight, double(UINT32_MAX)))});
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// What the library makes of a picture's colours in one way: its palette,
// ready to map any of the picture's pixels.
status_t palette_from_cells(const std::vector<liq_histogram_entry>& entries,
	const ReductionChoice& choice, const HistogramWay& way, Liq<liq_result>* made)
{
	const ImagequantLibrary& liq = *imagequant_library();
	quantise_on_one_thread(liq);
	Liq<liq_attr> attr(liq.attr_create());
	if (!attr)
		return B_NO_MEMORY;
	HG_TRY(status_of(liq.set_max_colors(attr.get(), int(choice.colours))));
	HG_TRY(status_of(liq.set_speed(attr.get(), way.speed)));
	if (choice.channelBits <= kFewestBits)
		HG_TRY(status_of(liq.set_min_posterization(attr.get(), int(8 - kFewestBits))));
	Liq<liq_histogram> histogram(liq.histogram_create(attr.get()));
	if (!histogram)
		return B_NO_MEMORY;
	HG_TRY(status_of(liq.histogram_add_colors(histogram.get(), attr.get(), entries.data(),
		int(entries.size()), way.gamma)));
	liq_result* result = nullptr;
	HG_TRY(status_of(liq.histogram_quantize(histogram.get(), attr.get(), &result)));
	made->reset(result);
	return status_of(liq.set_dithering_level(result, choice.dither ? 1.0f : 0.0f));
}

// Maps rows to a palette the library made, and measures the result when
// asked to.
status_t map_to(const Source& source, double gamma, const ReductionChoice& choice,
	liq_result* palette, Candidate* candidate, bool measured)
{
	const ImagequantLibrary& liq = *imagequant_library();
	const PixelRows& rows = source.rows;
	Liq<liq_attr> attr(liq.attr_create());
	if (!attr)
		return B_NO_MEMORY;
	Liq<liq_image> image(liq.image_create_custom(attr.get(), read_row,
		const_cast<Source*>(&source), int(rows.width), int(rows.height), gamma));
	if (!image)
		return B_NO_MEMORY;
	return write_mapped(palette, image.get(), rows, choice, candidate, measured);
}

// The larger picture's palettes made in every way from its cells, the
// picture mapped to each, and the result that looks nearest kept.
status_t reduce_from_cells(const PixelRows& rows, const ReductionChoice& choice,
	Candidate* result)
{
	Source source{rows, {}};
	shrink_for(choice, source.shrunk);
	std::vector<liq_histogram_entry> plain, flattened;
	{
		std::vector<Cell> cells;
		HG_TRY(cells_of(rows, source.shrunk, &cells));
		HG_TRY(entries_of(cells, false, &plain));
		HG_TRY(entries_of(cells, true, &flattened));
	}
	if (!room_for(quantiser_need(uint64(rows.width) * rows.height)))
		return B_NO_MEMORY;
	// Each try is mapped beside the best so far, and the two swapped when
	// it looks nearer; on a sample, only the best palette is kept, and the
	// whole picture is mapped to it at the end.
	Sample sample;
	// (A picture too narrow or too low for the tiles is judged whole.)
	const bool sampled = uint64(rows.width) * rows.height > kLargestJudgedWhole
		&& rows.width >= kSampleTilesAcross && rows.height >= kSampleTilesAcross;
	if (sampled)
		HG_TRY(sample_of(rows, &sample));
	Source judged{sampled ? sample.rows : rows, {}};
	std::memcpy(judged.shrunk, source.shrunk, sizeof source.shrunk);
	Liq<liq_result> best;
	size_t bestWay = 0;
	Candidate tried;
	for (size_t i = 0; i < std::size(kHistogramWays); i++) {
		const HistogramWay& way = kHistogramWays[i];
		Liq<liq_result> palette;
		HG_TRY(palette_from_cells(way.flattened ? flattened : plain, choice, way, &palette));
		HG_TRY(map_to(judged, way.gamma, choice, palette.get(), &tried, true));
		if (i == 0 || tried.error < result->error) {
			std::swap(tried, *result);
			best = std::move(palette);
			bestWay = i;
		}
	}
	if (!sampled)
		return B_OK;
	sample = Sample{};
	tried = Candidate{};
	return map_to(source, kHistogramWays[bestWay].gamma, choice, best.get(), result, false);
}

}  // namespace

bool adaptive_palette_built()
{
	return imagequant_library() != nullptr;
}

status_t choose_palette(const PixelRows& rows, const ReductionChoice& choice,
	IndexedRows* chosen)
{
	// A small picture is reduced in every way and the best result kept; a
	// larger one has its palettes chosen from its colours.
	Candidate candidates[std::size(kWays)];
	size_t kept = 0;
	if (uint64(rows.width) * rows.height > kLargestReducedFromPixels)
		HG_TRY(reduce_from_cells(rows, choice, &candidates[kept]));
	else
		HG_TRY(best_way(rows, choice, candidates, &kept));

	const Candidate& result = candidates[kept];
	chosen->width = rows.width;
	chosen->height = rows.height;
	chosen->table.assign(result.count, 0);
	for (size_t i = 0; i < result.count; i++) {
		const uint8 pixel[4] = {result.palette[i][0], result.palette[i][1], result.palette[i][2], 0};
		std::memcpy(&chosen->table[i], pixel, 4);
	}
	chosen->indices = std::move(candidates[kept].indices);
	return B_OK;
}
