#include "host/pipeline/failure_reasons.h"

#include <cstring>

#include "host/files/input_source.h"

namespace {

constexpr char kMalformedHeader[] = "the header is malformed";
constexpr char kDamagedData[] = "the image data is damaged";

// The first bytes of the formats the translators read. A file that begins
// like one of them but is refused is damaged, not foreign.
const struct {
	const char* bytes;
	size_t size;
} kSignatures[] = {
	{"MAKI01A ", 8},
	{"MAKI01B ", 8},
	{"MAKI02  ", 8},
	{"\x89PNG\r\n\x1a\n", 8},
	{"P1", 2}, {"P2", 2}, {"P3", 2}, {"P4", 2}, {"P5", 2}, {"P6", 2}, {"P7", 2},
	{"bits", 4},
};

bool begins_like_an_image(const uint8* head, size_t size)
{
	for (const auto& signature : kSignatures) {
		size_t compared = std::min(size, signature.size);
		if (std::memcmp(head, signature.bytes, compared) == 0)
			return true;
	}
	return false;
}

std::string stream_error(const char* what, const WatchedStream& stream, status_t status)
{
	return std::string(what) + ": "
		+ (stream.Errno() != 0 ? error_text(stream.Errno()) : status_text(status));
}

}  // namespace

std::string unidentified_reason(status_t status, WatchedStream& input)
{
	if (input.Failed())
		return stream_error("cannot read", input, status);
	if (status == B_NO_MEMORY)
		return "out of memory";
	uint8 head[8];
	ssize_t size = 0;
	if (input.Seek(0, SEEK_SET) == 0)
		size = input.Read(head, sizeof head);
	if (size == 0)
		return "the file is empty";
	if (size > 0 && begins_like_an_image(head, size_t(size)))
		return input.EndedEarly() ? "the file ends early" : kMalformedHeader;
	return "not a MAKI, MAG, PNG or netpbm image";
}

std::string reading_reason(status_t status, const WatchedStream& input,
	const WatchedStream& output)
{
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (output.Failed())
		return stream_error("cannot write", output, status);
	if (input.Failed())
		return stream_error("cannot read", input, status);
	if (input.EndedEarly())
		return "the file ends early";
	// The readers write the bitmap header as soon as they have read and
	// checked the file's own; a refusal before that is the header's fault.
	if (output.BytesWritten() == 0)
		return kMalformedHeader;
	return kDamagedData;
}

bool says_only_damaged(const std::string& reason)
{
	return reason == kMalformedHeader || reason == kDamagedData;
}

std::string writing_reason(status_t status, const WatchedStream& output, const char* typeLabel)
{
	if (status == B_NO_MEMORY)
		return "out of memory";
	if (output.Failed())
		return stream_error("cannot write", output, status);
	return std::string("the image cannot be written as ") + typeLabel;
}
