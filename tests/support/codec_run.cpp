/*
 * Runs the decoder or the encoder on bytes in memory and hands back its result as it is, reason
 * included. Each run has its own streams and its own work buffer, so runs share no state.
 */
#include "codec_run.h"

#include <cstdlib>

#include "codecs/image_reader.h"
#include "codecs/mag_writer.h"

void PrintTo(Reason reason, std::ostream* os)
{
	*os << "\"" << reason_text(reason) << "\"";
}

void PrintTo(const CodecResult& result, std::ostream* os)
{
	PrintTo(result.reason, os);
	if (result.reason == Reason::kStreamError)
		*os << " (status " << result.streamError << ")";
}

namespace {

// The slot a codec allocates into, released as the add-on would.
struct OwnedSlot {
	// The slot holds the address of this pointer, so the object must outlive the codec call.
	// Freeing null does nothing.
	uint8* buffer = nullptr;
	~OwnedSlot() { std::free(buffer); }
	WorkBufferSlot slot() { return WorkBufferSlot{&buffer}; }
};

}  // namespace

CodecResult read_with_codec(const std::vector<uint8>& file, const ReadChoices& choices,
	BPositionIO* out)
{
	MemoryIO in(file);
	MemoryIO discarded;
	OwnedSlot work;
	// Without an out the decoded bytes go to a local stream and are dropped.
	return read_image(&in, out != nullptr ? out : &discarded, choices, work.slot());
}

CodecResult write_with_codec(const std::vector<uint8>& bitmapStream, const WriteChoices& choices)
{
	MemoryIO in(bitmapStream);
	MemoryIO out;
	OwnedSlot work;
	return write_mag(&in, &out, choices, work.slot());
}
