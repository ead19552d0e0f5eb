/*
 * Hands the palette chooser one table of the quantiser's functions, filled in one of two ways
 * fixed at build time. With HG_IMAGEQUANT_SONAME defined, the first call opens that library and
 * looks up each function by name; otherwise the table holds the linked functions' addresses.
 * Callers get the same pointer on every call and do not own it.
 */
#include "imagequant_library.h"

#ifdef HG_IMAGEQUANT_SONAME
#include "../kits/support/loaded_symbol.h"

namespace {

const ImagequantLibrary* load()
{
	// Kept for the life of the process, as a linked library would be.
	void* library = dlopen(HG_IMAGEQUANT_SONAME, RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr)
		return nullptr;
	// Static, so that the returned address outlives this call and every pointer starts null.
	static ImagequantLibrary calls;
	// The first name not found ends the chain and the whole table is refused, as callers use these
	// pointers without testing them; only set_num_threads, looked up afterwards, may be missing.
	const bool found = resolve_symbol(library, "liq_attr_create", &calls.attr_create)
		&& resolve_symbol(library, "liq_attr_destroy", &calls.attr_destroy)
		&& resolve_symbol(library, "liq_set_max_colors", &calls.set_max_colors)
		&& resolve_symbol(library, "liq_set_speed", &calls.set_speed)
		&& resolve_symbol(library, "liq_set_min_posterization", &calls.set_min_posterization)
		&& resolve_symbol(library, "liq_image_create_custom", &calls.image_create_custom)
		&& resolve_symbol(library, "liq_image_destroy", &calls.image_destroy)
		&& resolve_symbol(library, "liq_image_quantize", &calls.image_quantize)
		&& resolve_symbol(library, "liq_result_destroy", &calls.result_destroy)
		&& resolve_symbol(library, "liq_set_dithering_level", &calls.set_dithering_level)
		&& resolve_symbol(library, "liq_write_remapped_image_rows", &calls.write_remapped_image_rows)
		&& resolve_symbol(library, "liq_get_palette", &calls.get_palette)
		&& resolve_symbol(library, "liq_histogram_create", &calls.histogram_create)
		&& resolve_symbol(library, "liq_histogram_add_colors", &calls.histogram_add_colors)
		&& resolve_symbol(library, "liq_histogram_quantize", &calls.histogram_quantize)
		&& resolve_symbol(library, "liq_histogram_destroy", &calls.histogram_destroy);
	if (!found)
		return nullptr;
	// Through the library's own dependencies, where its OpenMP runtime is.
	resolve_symbol(library, "omp_set_num_threads", &calls.set_num_threads);
	return &calls;
}

}  // namespace

const ImagequantLibrary* imagequant_library()
{
	// Initialised once, even when threads arrive together; a failed load is remembered as null and
	// not tried again.
	static const ImagequantLibrary* const library = load();
	return library;
}

#else

const ImagequantLibrary* imagequant_library()
{
	// Values follow the order of the struct's fields; the closing null is set_num_threads, so the
	// chooser skips that call.
	static const ImagequantLibrary library{liq_attr_create, liq_attr_destroy, liq_set_max_colors,
		liq_set_speed, liq_set_min_posterization, liq_image_create_custom, liq_image_destroy,
		liq_image_quantize, liq_result_destroy, liq_set_dithering_level,
		liq_write_remapped_image_rows, liq_get_palette, liq_histogram_create,
		liq_histogram_add_colors, liq_histogram_quantize, liq_histogram_destroy, nullptr};
	return &library;
}

#endif
