// The system's character conversion for a web page: between UTF-8 and code
// page 932 (Shift-JIS with the NEC rows of the PC-98's files), which the
// C library of the page's toolchain lacks (with its plain Shift-JIS the
// page would write some of a record's characters otherwise than the
// command does), and from UTF-8 and Latin-1 into UTF-8, as the PNG
// translator reads its texts. The code page's tables are the command's
// own system's conversion (make_table.py); other encodings are refused,
// as a system without them refuses them.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <iterator>

namespace {

// Code points and byte pairs alike fit 16 bits: the code page has no
// character beyond the first plane.
struct CodePair {
	uint16_t from;
	uint16_t to;
};

#include HG_CODE_PAGE_TABLE

enum class Direction { kToCodePage, kFromCodePage, kFromUTF8, kFromLatin1 };

Direction kDirections[] = {Direction::kToCodePage, Direction::kFromCodePage, Direction::kFromUTF8,
	Direction::kFromLatin1};

bool names_code_page(const char* name)
{
	return strcasecmp(name, "CP932") == 0 || strcasecmp(name, "SHIFT_JIS") == 0;
}

const CodePair* find(const CodePair* begin, const CodePair* end, uint32_t from)
{
	const CodePair* found = std::lower_bound(begin, end, from,
		[](const CodePair& pair, uint32_t value) { return pair.from < value; });
	return found != end && found->from == from ? found : nullptr;
}

// The code point of the UTF-8 character at in: its length, 0 for one that
// is cut short, -1 for bytes that are not UTF-8.
int read_utf8(const unsigned char* in, size_t left, uint32_t* code)
{
	const unsigned char lead = in[0];
	int length;
	uint32_t value;
	if (lead < 0x80)
		return *code = lead, 1;
	if (lead >= 0xC2 && lead <= 0xDF)
		length = 2, value = lead & 0x1F;
	else if (lead >= 0xE0 && lead <= 0xEF)
		length = 3, value = lead & 0x0F;
	else if (lead >= 0xF0 && lead <= 0xF4)
		length = 4, value = lead & 0x07;
	else
		return -1;
	for (int i = 1; i < length; i++) {
		if (size_t(i) >= left)
			return 0;
		if ((in[i] & 0xC0) != 0x80)
			return -1;
		value = (value << 6) | (in[i] & 0x3F);
	}
	static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
	if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
		return -1;
	*code = value;
	return length;
}

size_t write_utf8(uint32_t code, unsigned char* out)
{
	if (code < 0x80)
		return out[0] = static_cast<unsigned char>(code), 1;
	if (code < 0x800) {
		out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
		out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
		return 2;
	}
	out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
	out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
	out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
	return 3;
}

bool is_lead_byte(unsigned char byte)
{
	return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// One character converted: the bytes taken and written, or an errno.
int convert_one(Direction direction, const unsigned char* in, size_t inLeft, unsigned char* out,
	size_t* taken, size_t* written)
{
	uint32_t value = 0;
	if (direction == Direction::kFromLatin1) {
		*taken = 1;
		*written = write_utf8(in[0], out);
		return 0;
	}
	if (direction == Direction::kFromUTF8) {
		const int length = read_utf8(in, inLeft, &value);
		if (length <= 0)
			return length == 0 ? EINVAL : EILSEQ;
		std::memcpy(out, in, size_t(length));
		*taken = *written = size_t(length);
		return 0;
	}
	if (direction == Direction::kToCodePage) {
		const int length = read_utf8(in, inLeft, &value);
		if (length <= 0)
			return length == 0 ? EINVAL : EILSEQ;
		const CodePair* pair = value > 0xFFFF ? nullptr
			: find(std::begin(kToCodePage), std::end(kToCodePage), value);
		if (pair == nullptr)
			return EILSEQ;
		*taken = size_t(length);
		if (pair->to > 0xFF) {
			out[0] = static_cast<unsigned char>(pair->to >> 8);
			out[1] = static_cast<unsigned char>(pair->to);
			*written = 2;
		} else {
			out[0] = static_cast<unsigned char>(pair->to);
			*written = 1;
		}
		return 0;
	}
	size_t length = 1;
	value = in[0];
	if (is_lead_byte(in[0])) {
		if (inLeft < 2)
			return EINVAL;
		length = 2;
		value = (value << 8) | in[1];
	}
	const CodePair* pair = find(std::begin(kFromCodePage), std::end(kFromCodePage), value);
	if (pair == nullptr)
		return EILSEQ;
	*taken = length;
	*written = write_utf8(pair->to, out);
	return 0;
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from)
{
	if (names_code_page(to) && strcasecmp(from, "UTF-8") == 0)
		return &kDirections[0];
	if (strcasecmp(to, "UTF-8") == 0 && names_code_page(from))
		return &kDirections[1];
	if (strcasecmp(to, "UTF-8") == 0 && strcasecmp(from, "UTF-8") == 0)
		return &kDirections[2];
	if (strcasecmp(to, "UTF-8") == 0 && strcasecmp(from, "ISO-8859-1") == 0)
		return &kDirections[3];
	errno = EINVAL;
	return iconv_t(-1);
}

size_t iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
	// The converter keeps no state between characters.
	if (in == nullptr || *in == nullptr)
		return 0;
	const Direction direction = *static_cast<const Direction*>(converter);
	while (*inLeft > 0) {
		unsigned char character[4];
		size_t taken = 0, written = 0;
		const int error = convert_one(direction, reinterpret_cast<const unsigned char*>(*in), *inLeft,
			character, &taken, &written);
		if (error == 0 && written > *outLeft) {
			errno = E2BIG;
			return size_t(-1);
		}
		if (error != 0) {
			errno = error;
			return size_t(-1);
		}
		std::memcpy(*out, character, written);
		*in += taken;
		*inLeft -= taken;
		*out += written;
		*outLeft -= written;
	}
	return 0;
}

int iconv_close(iconv_t)
{
	return 0;
}

}  // extern "C"
