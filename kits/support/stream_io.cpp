#include "stream_io.h"

#include <algorithm>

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
		size_t chunk = size_t(std::min<uint64>(size, sizeof scratch));
		HG_TRY(read_exactly(in, scratch, chunk));
		size -= chunk;
	}
	return B_OK;
}
