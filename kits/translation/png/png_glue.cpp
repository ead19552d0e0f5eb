/*
 * Ties libpng's callbacks to a stream and to malloc through one PNGContext. Reads go straight to
 * the stream, while writes shorter than the 4096-byte buffer gather in the context until the next
 * does not fit, so the last of them reach the stream only through a closing Flush. A failed read
 * or write, or an error libpng raises, ends in Fail, which jumps to the caller's setjmp.
 */
#include "png_glue.h"

#include <cstdlib>
#include <cstring>

#include "../../support/stream_io.h"

void PNGContext::Fail(png_structp png, status_t failure)
{
	// After allocate has stored B_NO_MEMORY, the error libpng raises arrives here with
	// B_NO_TRANSLATOR and must not replace it.
	if (status == B_OK)
		status = failure;
	png_longjmp(png, 1);
}

status_t PNGContext::Flush()
{
	const size_t size = gatheredSize;
	gatheredSize = 0;
	return size > 0 ? write_exactly(stream, gathered, size) : B_OK;
}

namespace {

PNGContext* context_of_io(png_structp png)
{
	return static_cast<PNGContext*>(png_get_io_ptr(png));
}

void read_from_stream(png_structp png, png_bytep data, size_t length)
{
	PNGContext* context = context_of_io(png);
	status_t status = read_exactly(context->stream, data, length);
	if (status != B_OK)
		context->Fail(png, status);
}

void write_to_stream(png_structp png, png_bytep data, size_t length)
{
	PNGContext* context = context_of_io(png);
	const size_t room = sizeof context->gathered;
	// With 4000 bytes gathered, 96 more fit and 97 force a flush first. A write too long for the
	// buffer also passes here, so it cannot overtake earlier bytes.
	if (context->gatheredSize + length > room) {
		if (status_t status = context->Flush(); status != B_OK)
			context->Fail(png, status);
	}
	if (length < room) {
		std::memcpy(context->gathered + context->gatheredSize, data, length);
		context->gatheredSize += length;
		return;
	}
	status_t status = write_exactly(context->stream, data, length);
	if (status != B_OK)
		context->Fail(png, status);
}

void flush_nothing(png_structp) {}

// libpng reports damage through here; the stream or the heap may have
// recorded the real cause first.
void on_error(png_structp png, png_const_charp)
{
	static_cast<PNGContext*>(png_get_error_ptr(png))->Fail(png, B_NO_TRANSLATOR);
}

void on_warning(png_structp, png_const_charp) {}

png_voidp allocate(png_structp png, png_alloc_size_t size)
{
	void* memory = std::malloc(size);
	if (memory == nullptr) {
		auto* context = static_cast<PNGContext*>(png_get_mem_ptr(png));
		// Only noted, with no jump: libpng receives the null and decides whether it can go on.
		if (context->status == B_OK)
			context->status = B_NO_MEMORY;
	}
	return memory;
}

void release(png_structp, png_voidp memory)
{
	std::free(memory);
}

}  // namespace

png_structp create_png_reader(PNGContext* context)
{
	png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, context, on_error,
		on_warning, context, allocate, release);
	if (png != nullptr)
		png_set_read_fn(png, context, read_from_stream);
	return png;
}

png_structp create_png_writer(PNGContext* context)
{
	png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, context, on_error,
		on_warning, context, allocate, release);
	if (png != nullptr)
		png_set_write_fn(png, context, write_to_stream, flush_nothing);
	return png;
}
