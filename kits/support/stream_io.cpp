/*
 * Turns the byte counts of a stream into plain statuses, so that steps can be chained with HG_TRY.
 * The exact read and write share one count check, and the skip and copy loops are built on them.
 */
#include "stream_io.h"

#include <algorithm>
#include <vector>

#include "try.h"

static status_t count_status(ssize_t result, size_t asked)
{
	if (result < 0)
		return status_t(result);
	return size_t(result) == asked ? B_OK : B_NO_TRANSLATOR;
}

status_t read_exactly(BPositionIO* in, void* buffer, size_t size)
{
	return count_status(in->Read(buffer, size), size);
}

status_t write_exactly(BPositionIO* out, const void* buffer, size_t size)
{
	return count_status(out->Write(buffer, size), size);
}

status_t set_output_size(BPositionIO* out, uint64 size)
{
	if (size > uint64(INT64_MAX))
		return B_NO_TRANSLATOR;
	status_t status = out->SetSize(off_t(size));
	return status < 0 ? status : B_OK;
}

status_t skip_exactly(BPositionIO* in, uint64 size)
{
	uint8 scratch[4096];
	while (size > 0) {
		// 10000 bytes go as 4096, 4096 and 1808.
		size_t chunk = size_t(std::min<uint64>(size, sizeof scratch));
		HG_TRY(read_exactly(in, scratch, chunk));
		size -= chunk;
	}
	return B_OK;
}

status_t copy_rest(BPositionIO* in, BPositionIO* out)
{
	std::vector<uint8> chunk(size_t(1) << 16);
	for (;;) {
		const ssize_t count = in->Read(chunk.data(), chunk.size());
		// Zero ends the copy as B_OK, a negative status as a failure; a short read is simply
		// written as it came.
		if (count <= 0)
			return status_t(count);
		HG_TRY(write_exactly(out, chunk.data(), size_t(count)));
	}
}
