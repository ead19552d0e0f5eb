/*
 * Takes a bitmap stream held whole, has its colours reduced, and hands the result to the writer
 * callback. When the reduction gives indices, the 32-bit bytes are freed and the picture is
 * offered as B_CMAP8 with its colour table; if the writer refuses that, it is called a second time
 * with a stream that expands the indices as they are read. Without indices, the held stream goes
 * to the writer as it came.
 */
#include "host/pipeline/palette_preparation.h"

#include <new>

#include "kits/translation/bitmap_header.h"
#include "host/pipeline/span_stream.h"

namespace {

// The header of the indexed picture: the held stream's bounds, packed
// rows of one byte a pixel.
TranslatorBitmap indexed_header(const uint8* heldHeader, const IndexedRows& picture)
{
	TranslatorBitmap header = bitmap_header_from_bytes(heldHeader);
	header.colors = B_CMAP8;
	header.rowBytes = picture.width;
	header.dataSize = uint32(picture.indices.size());
	return header;
}

// The picture's rows as 32-bit pixels again, for a writer that takes no
// indices: expanded one at a time on the way.
class ExpandingStream : public BPositionIO {
public:
	ExpandingStream(const uint8* heldHeader, const IndexedRows& picture)
		: fPicture(picture), fRow(4 * size_t(picture.width))
	{
		// Bounds and colour space stay as the held header has them; only the two sizes change,
		// because the expanded rows are packed at four bytes a pixel.
		TranslatorBitmap header = bitmap_header_from_bytes(heldHeader);
		header.rowBytes = uint32(fRow.size());
		header.dataSize = uint32(fRow.size() * picture.height);
		bitmap_header_to_bytes(header, fHeader);
	}

	ssize_t Read(void* buffer, size_t size) override
	{
		auto* out = static_cast<uint8*>(buffer);
		size_t done = 0;
		const size_t total = kBitmapHeaderSize + fRow.size() * fPicture.height;
		while (done < size && fPosition < total) {
			size_t count;
			if (fPosition < kBitmapHeaderSize) {
				count = std::min(size - done, kBitmapHeaderSize - fPosition);
				std::memcpy(out + done, fHeader + fPosition, count);
			} else {
				// With a width of 3 a row takes 12 bytes, so byte 30 past the header lies in row 2
				// at offset 6. A width of 0 never reaches this division, since the total is then
				// the header alone.
				const size_t at = fPosition - kBitmapHeaderSize;
				const uint32 y = uint32(at / fRow.size());
				const size_t offset = at % fRow.size();
				// Several short reads within one row expand it only once.
				if (y != fExpanded) {
					fPicture.ExpandRow(y, fRow.data());
					fExpanded = y;
				}
				count = std::min(size - done, fRow.size() - offset);
				std::memcpy(out + done, fRow.data() + offset, count);
			}
			done += count;
			fPosition += count;
		}
		return ssize_t(done);
	}
	ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, int whence) override
	{
		if (whence != SEEK_SET || position < 0)
			return B_NOT_ALLOWED;
		fPosition = size_t(position);
		return position;
	}
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_NOT_ALLOWED; }

private:
	const IndexedRows& fPicture;
	std::vector<uint8> fRow;
	// Matches no row, so the first read past the header expands the row it needs.
	uint32 fExpanded = UINT32_MAX;
	uint8 fHeader[kBitmapHeaderSize];
	size_t fPosition = 0;
};

std::optional<std::string> write_indexed(const uint8* heldHeader, const IndexedRows& picture,
	const PaletteWriter& write)
{
	uint8 header[kBitmapHeaderSize];
	bitmap_header_to_bytes(indexed_header(heldHeader, picture), header);
	SpanStream indexed({{header, sizeof header}, {picture.indices.data(), picture.indices.size()}});
	bool refused = false;
	std::optional<std::string> failure = write(indexed, &picture.table, &refused);
	// Whatever failure came with a refusal is dropped, and the second call's result alone counts.
	if (!refused)
		return failure;
	ExpandingStream expanded(heldHeader, picture);
	return write(expanded, nullptr, &refused);
}

}  // namespace

std::optional<std::string> reduce_for_palette(const ReductionChoice& choice,
	std::string* notice, const HeldSource& source, const PaletteWriter& write)
{
	HeldStream held;
	if (auto failure = source(&held))
		return failure;
	std::optional<PixelRows> rows = pixel_rows_of_stream(held.bytes.get(), held.size);
	if (!rows)
		return std::string("the header is malformed");
	ReductionOutcome outcome;
	std::optional<IndexedRows> indexed;
	if (status_t status = reduce_to_indexed(*rows, choice, &outcome, &indexed); status != B_OK)
		return std::string(status == B_NO_MEMORY ? "out of memory" : "its colours cannot be reduced");
	if (notice != nullptr && outcome.Lost())
		*notice = lost_colours_notice(outcome, choice.colours);
	bool refused = false;
	if (!indexed) {
		SpanStream whole({{held.bytes.get(), held.size}});
		return write(whole, nullptr, &refused);
	}
	// The 32-bit picture is no longer needed beside its indices.
	uint8 header[kBitmapHeaderSize];
	// The headers built later start from the held one, so it is copied out before the buffer is
	// freed.
	std::memcpy(header, held.bytes.get(), sizeof header);
	held.bytes.reset();
	return write_indexed(header, *indexed, write);
}
