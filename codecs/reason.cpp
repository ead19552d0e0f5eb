#include "reason.h"

#include <iterator>

namespace {

constexpr const char* kReasonText[] = {
	"no failure",
	"the stream failed",
	"no memory for the work buffer",
	"the input ends within its first 32 bytes",
	"the input ends in the comment",
	"the input ends in its header",
	"the input ends in the colour table",
	"the input ends in the image data",
	"the output takes fewer bytes than given",
	"neither a MAKI01 nor a MAG signature",
	"the header's bounds enclose no pixel",
	"the header's bounds are reversed",
	"the image is too large for 32-bit sizes",
	"flag A starts inside the colour table",
	"flag B starts before flag A",
	"flag A is too short for the image's rows",
	"the pixel data start before flag B",
	"the compressed data take more room than the image",
	"flag B runs out",
	"the pixel data run out",
	"a copy reaches above the first row",
	"the bitmap stream is not B_RGB32",
	"the bounds are not finite, negative, beyond 65535 or reversed",
	"rows are shorter than their pixels",
	"the pixel data are shorter than their rows",
	"the pixel data are longer than the work buffer",
};
static_assert(std::size(kReasonText) == size_t(Reason::kCount), "one text per reason");

}  // namespace

const char* reason_text(Reason reason)
{
	const size_t index = size_t(reason);
	return index < std::size(kReasonText) ? kReasonText[index] : "unknown reason";
}
