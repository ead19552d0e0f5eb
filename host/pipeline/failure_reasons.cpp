#include "host/pipeline/failure_reasons.h"

#include "host/files/input_source.h"

namespace {

constexpr char kMalformedHeader[] = "the header is malformed";
constexpr char kDamagedData[] = "the image data is damaged";

}  // namespace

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
