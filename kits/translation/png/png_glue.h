// What the decoder and the encoder share on libpng's side: streams as
// libpng's I/O, the heap through a counter of failures, and errors that
// come back as a status instead of a message.
#pragma once

#include <png.h>

#include "../../support/position_io.h"

// The state libpng's callbacks reach through their user pointers. The
// first failure of the stream or the heap is kept so that the caller can
// return it once libpng gives up.
struct PNGContext {
	BPositionIO* stream = nullptr;
	status_t status = B_OK;
	// Small writes (libpng writes a palette an entry at a time) gathered
	// into one, so that each costs no call on the stream.
	uint8 gathered[4096];
	size_t gatheredSize = 0;

	// Writes what was gathered; the writer's last step.
	status_t Flush();

	// Ends the libpng call in progress with the given status.
	[[noreturn]] void Fail(png_structp png, status_t failure);
	// The status to return after libpng has jumped back.
	status_t Result() const { return status != B_OK ? status : B_NO_TRANSLATOR; }
};

png_structp create_png_reader(PNGContext* context);
png_structp create_png_writer(PNGContext* context);
