#include "host/records/stored_size.h"

#include <cstring>

#include "kits/support/byte_order.h"
#include "host/records/file_description.h"

namespace {

// A PNG file begins with its signature and then the IHDR chunk: its
// length, its name, and the width and height as 32-bit big-endian numbers.
constexpr uint8 kPNGStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
	'I', 'H', 'D', 'R'};
constexpr size_t kPNGSizeEnd = sizeof kPNGStart + 8;

std::optional<StoredSize> png_size_of(BPositionIO& stream)
{
	uint8 head[kPNGSizeEnd];
	stream.Seek(0, SEEK_SET);
	const ssize_t read = stream.Read(head, sizeof head);
	stream.Seek(0, SEEK_SET);
	if (read != ssize_t(sizeof head) || std::memcmp(head, kPNGStart, sizeof kPNGStart) != 0)
		return std::nullopt;
	return StoredSize{load_be32(head + sizeof kPNGStart), load_be32(head + sizeof kPNGStart + 4)};
}

}  // namespace

std::optional<StoredSize> stored_size_of(BPositionIO& stream)
{
	if (const std::optional<ImageRecord> record = image_record_of(stream))
		return StoredSize{record->Width(), record->Height()};
	return png_size_of(stream);
}
