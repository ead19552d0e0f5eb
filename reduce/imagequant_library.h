// The quantiser's functions. A program loads libimagequant only when it
// first reduces a picture, so that every other conversion starts without
// it (and the OpenMP runtime it brings); a build that links the library
// in (the web page) has them at once.
#pragma once

#include <libimagequant.h>

struct ImagequantLibrary {
	decltype(&liq_attr_create) attr_create;
	decltype(&liq_attr_destroy) attr_destroy;
	decltype(&liq_set_max_colors) set_max_colors;
	decltype(&liq_set_speed) set_speed;
	decltype(&liq_set_min_posterization) set_min_posterization;
	decltype(&liq_image_create_custom) image_create_custom;
	decltype(&liq_image_destroy) image_destroy;
	decltype(&liq_image_quantize) image_quantize;
	decltype(&liq_result_destroy) result_destroy;
	decltype(&liq_set_dithering_level) set_dithering_level;
	decltype(&liq_write_remapped_image_rows) write_remapped_image_rows;
	decltype(&liq_get_palette) get_palette;
	decltype(&liq_histogram_create) histogram_create;
	decltype(&liq_histogram_add_colors) histogram_add_colors;
	decltype(&liq_histogram_quantize) histogram_quantize;
	decltype(&liq_histogram_destroy) histogram_destroy;
	// The OpenMP runtime's, when the library runs on it; else null.
	void (*set_num_threads)(int);
};

// The functions, loaded on the first call; null when the library cannot
// be loaded (the reduction then leaves pictures to the writer's palettes).
const ImagequantLibrary* imagequant_library();
