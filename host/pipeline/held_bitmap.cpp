#include "host/pipeline/held_bitmap.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kits/support/stream_io.h"
#include "kits/support/try.h"
#include "kits/translation/bitmap_header.h"
#include "reduce/indexed_rows.h"

namespace {

// The stream as its pixels in a table and indices, and the bytes that
// are no pixels in order: the header, the bytes behind each row's
// pixels, and whatever follows the last row.
struct CompactStream {
	IndexedRows pixels;
	size_t rowPadding = 0;
	std::vector<uint8> rest;
	// A row expanded, its room taken while the held stream could still go
	// out as it is.
	std::vector<uint8> row;
};

std::optional<CompactStream> compact(std::vector<uint8>& stream)
{
	const std::optional<PixelRows> rows = pixel_rows_of_stream(stream);
	if (!rows)
		return std::nullopt;
	std::optional<IndexedRows> indexed = index_rows(*rows);
	if (!indexed)
		return std::nullopt;
	CompactStream compacted;
	compacted.pixels = std::move(*indexed);
	compacted.rowPadding = rows->rowBytes - 4 * size_t(rows->width);
	const uint8* rowsEnd = rows->Row(rows->height);
	const uint8* streamEnd = stream.data() + stream.size();
	try {
		compacted.rest.assign(stream.data(), rows->pixels);
		for (uint32 y = 0; y < rows->height; y++)
			compacted.rest.insert(compacted.rest.end(), rows->Row(y + 1) - compacted.rowPadding,
				rows->Row(y + 1));
		compacted.rest.insert(compacted.rest.end(), rowsEnd, streamEnd);
		compacted.row.resize(rows->rowBytes);
	} catch (const std::bad_alloc&) {
		return std::nullopt;
	}
	return compacted;
}

status_t write_compact(CompactStream& stream, BPositionIO* out)
{
	const uint8* rest = stream.rest.data();
	HG_TRY(write_exactly(out, rest, kBitmapHeaderSize));
	rest += kBitmapHeaderSize;
	const size_t pixelBytes = 4 * size_t(stream.pixels.width);
	for (uint32 y = 0; y < stream.pixels.height; y++) {
		stream.pixels.ExpandRow(y, stream.row.data());
		std::copy(rest, rest + stream.rowPadding, stream.row.begin() + ptrdiff_t(pixelBytes));
		rest += stream.rowPadding;
		HG_TRY(write_exactly(out, stream.row.data(), stream.row.size()));
	}
	return write_exactly(out, rest, size_t(stream.rest.data() + stream.rest.size() - rest));
}

}  // namespace

std::optional<std::string> hold_all(WatchedStream& in, MemoryIO* bitmap)
{
	uint8 chunk[65536];
	bool sized = false;
	for (;;) {
		ssize_t count = in.Read(chunk, sizeof chunk);
		if (count == 0)
			return std::nullopt;
		if (count < 0)
			return std::string("cannot read the bitmap stream: ") + status_text(status_t(count));
		if (bitmap->Write(chunk, size_t(count)) != count)
			return std::string("out of memory");
		// The room for the whole stream in one piece, as its header tells:
		// grown as the bytes came, the stream would be copied at every
		// doubling, the last time with the picture twice in memory.
		const std::vector<uint8>& held = bitmap->Contents();
		if (!sized && held.size() >= kBitmapHeaderSize) {
			const TranslatorBitmap header = bitmap_header_from_bytes(held.data());
			bitmap->SetSize(off_t(kBitmapHeaderSize + uint64(header.dataSize)));
			sized = true;
		}
	}
}

status_t write_held(MemoryIO& bitmap, BPositionIO* out)
{
	std::vector<uint8>& stream = bitmap.Contents();
	std::optional<CompactStream> compacted = compact(stream);
	if (!compacted) {
		status_t status = write_exactly(out, stream.data(), stream.size());
		std::vector<uint8>().swap(stream);
		return status;
	}
	std::vector<uint8>().swap(stream);
	return write_compact(*compacted, out);
}
