/*
 * Parses the magic and then one of two header grammars: bare numbers for P1 to P6, keyword lines
 * for P7. read_pnm_header drives it, handing P7 to read_pam_header and reading the other kinds
 * with read_header_number, and checks sides and maxval for both at the end. All of it draws on one
 * PNMInput, which a raw kind leaves at the first raster byte and a plain kind right behind its
 * last number.
 */
#include "pnm_header.h"

#include <cstring>

#include "../../support/try.h"
#include "pnm_format.h"

namespace {

// With this side, four samples a pixel and two bytes a sample, a raw row is at most 8 MiB.
constexpr uint32 kMaxSide = 1u << 20;
constexpr uint32 kMaxMaxval = 65535;
// Lies far above both limits checked later, yet keeps a number within uint32; the uint64
// accumulators never pass 10 * 2^30 + 9 before the check.
constexpr uint32 kMaxNumber = 1u << 30;

bool is_space(uint8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(uint8 c) { return c >= '0' && c <= '9'; }

// The tuple types read, by their samples a pixel.
struct TupleType {
	const char* name;
	// Includes the alpha sample, so RGB_ALPHA has 4.
	uint32 depth;
	bool alpha;
};

// The order matters: without a TUPLTYPE the first row of the right depth is chosen, so depth 1
// means GRAYSCALE and depth 2 GRAYSCALE_ALPHA.
const TupleType kTupleTypes[] = {
	{"GRAYSCALE", 1, false},
	{"BLACKANDWHITE", 1, false},
	{"RGB", 3, false},
	{"GRAYSCALE_ALPHA", 2, true},
	{"BLACKANDWHITE_ALPHA", 2, true},
	{"RGB_ALPHA", 4, true},
};

// Takes the line end too. Data that ends inside the comment is a failure, passed on from Next.
status_t skip_comment(PNMInput& in)
{
	uint8 c = 0;
	do {
		HG_TRY(in.Next(&c));
	} while (c != '\n' && c != '\r');
	return B_OK;
}

// A decimal number of at most kMaxNumber; the byte after it is left.
status_t read_digits(PNMInput& in, uint32* value)
{
	uint8 c;
	HG_TRY(in.Peek(&c));
	if (!is_digit(c))
		return B_NO_TRANSLATOR;
	uint64 number = 0;
	// A failing Peek just ends the number here; read_header_number peeks again for the delimiter
	// and reports the failure then.
	while (in.Peek(&c) == B_OK && is_digit(c)) {
		number = number * 10 + (c - '0');
		if (number > kMaxNumber)
			return B_NO_TRANSLATOR;
		in.Next(&c);
	}
	*value = uint32(number);
	return B_OK;
}

// A header number of P1 to P6: whitespace and comments, then the digits,
// then a byte that is whitespace or starts a comment (left unread).
status_t read_header_number(PNMInput& in, uint32* value)
{
	uint8 c;
	for (;;) {
		HG_TRY(in.Peek(&c));
		if (c == '#')
			HG_TRY(skip_comment(in));
		else if (is_space(c))
			in.Next(&c);
		else
			break;
	}
	HG_TRY(read_digits(in, value));
	HG_TRY(in.Peek(&c));
	return is_space(c) || c == '#' ? B_OK : B_NO_TRANSLATOR;
}

// One line of a PAM header, without its newline; a line too long for the
// buffer is refused.
status_t read_line(PNMInput& in, char* line, size_t capacity)
{
	size_t length = 0;
	uint8 c;
	for (;;) {
		HG_TRY(in.Next(&c));
		if (c == '\n')
			break;
		// One place is kept for the terminator, so the 256-byte buffer holds lines of up to 255
		// characters.
		if (length + 1 == capacity)
			return B_NO_TRANSLATOR;
		line[length++] = char(c);
	}
	line[length] = '\0';
	return B_OK;
}

// The whole text must be one number, with whitespace allowed around it: " 12 " gives 12, while "12
// 3" and an empty value are refused. A carriage return left by read_line counts as whitespace.
status_t parse_number(const char* text, uint32* value)
{
	while (is_space(uint8(*text)))
		text++;
	if (!is_digit(uint8(*text)))
		return B_NO_TRANSLATOR;
	uint64 number = 0;
	for (; is_digit(uint8(*text)); text++) {
		number = number * 10 + uint32(*text - '0');
		if (number > kMaxNumber)
			return B_NO_TRANSLATOR;
	}
	while (is_space(uint8(*text)))
		text++;
	if (*text != '\0')
		return B_NO_TRANSLATOR;
	*value = uint32(number);
	return B_OK;
}

// Cuts each line in place into keyword and value. A repeated keyword overrides the earlier one,
// and a missing number stays 0, which the depth check here or the range check in read_pnm_header
// refuses.
status_t read_pam_header(PNMInput& in, PNMHeader* header)
{
	char line[256];
	const TupleType* tuple = nullptr;
	for (;;) {
		HG_TRY(read_line(in, line, sizeof line));
		char* keyword = line;
		while (is_space(uint8(*keyword)))
			keyword++;
		if (*keyword == '#' || *keyword == '\0')
			continue;
		char* value = keyword;
		while (*value != '\0' && !is_space(uint8(*value)))
			value++;
		// A keyword without a value leaves value on the terminator, so the parsers below see an
		// empty string.
		if (*value != '\0')
			*value++ = '\0';
		if (std::strcmp(keyword, "ENDHDR") == 0)
			break;
		if (std::strcmp(keyword, "WIDTH") == 0)
			HG_TRY(parse_number(value, &header->width));
		else if (std::strcmp(keyword, "HEIGHT") == 0)
			HG_TRY(parse_number(value, &header->height));
		else if (std::strcmp(keyword, "DEPTH") == 0)
			HG_TRY(parse_number(value, &header->depth));
		else if (std::strcmp(keyword, "MAXVAL") == 0)
			HG_TRY(parse_number(value, &header->maxval));
		else if (std::strcmp(keyword, "TUPLTYPE") == 0) {
			while (is_space(uint8(*value)))
				value++;
			char* end = value + std::strlen(value);
			while (end > value && is_space(uint8(end[-1])))
				*--end = '\0';
			tuple = nullptr;
			for (const TupleType& type : kTupleTypes) {
				if (std::strcmp(value, type.name) == 0)
					tuple = &type;
			}
			if (tuple == nullptr)
				return B_NO_TRANSLATOR;
		} else
			return B_NO_TRANSLATOR;
	}
	// Without a tuple type, the depth tells grey from colour.
	for (const TupleType& type : kTupleTypes) {
		if (tuple == nullptr && type.depth == header->depth)
			tuple = &type;
	}
	if (tuple == nullptr || tuple->depth != header->depth)
		return B_NO_TRANSLATOR;
	// Points into the static table, not into line, so it stays valid after this function returns.
	header->tupleType = tuple->name;
	header->alpha = tuple->alpha;
	return B_OK;
}

}  // namespace

// PBM rows round up to whole bytes: a width of 10 gives 17 / 8 = 2. Otherwise 10 pixels of depth 3
// with maxval 65535 take 10 * 3 * 2 = 60.
size_t PNMHeader::RawRowBytes() const
{
	if (bits)
		return (size_t(width) + 7) / 8;
	return size_t(width) * depth * SampleBytes();
}

uint32 PNMHeader::Type() const
{
	switch (kind) {
		case '1': case '4': return kPBMType;
		case '2': case '5': return kPGMType;
		case '3': case '6': return kPPMType;
		default: return kPAMType;
	}
}

status_t read_pnm_header(PNMInput& in, PNMHeader* header)
{
	*header = PNMHeader{};
	uint8 magic[2];
	HG_TRY(in.Read(magic, sizeof magic));
	if (magic[0] != 'P' || magic[1] < '1' || magic[1] > '7')
		return B_NO_TRANSLATOR;
	header->kind = char(magic[1]);
	if (header->kind == '7') {
		uint8 newline;
		HG_TRY(in.Next(&newline));
		if (newline != '\n')
			return B_NO_TRANSLATOR;
		HG_TRY(read_pam_header(in, header));
	} else {
		uint8 c;
		// Without this check "P61 1 255" would pass as a P6 of width 1.
		HG_TRY(in.Peek(&c));
		if (!is_space(c) && c != '#')
			return B_NO_TRANSLATOR;
		const int kind = header->kind - '0';
		header->plain = kind <= 3;
		header->bits = kind == 1 || kind == 4;
		header->depth = kind == 3 || kind == 6 ? 3 : 1;
		HG_TRY(read_header_number(in, &header->width));
		HG_TRY(read_header_number(in, &header->height));
		header->maxval = 1;
		if (!header->bits)
			HG_TRY(read_header_number(in, &header->maxval));
		// One whitespace byte ends the header; plain samples skip their
		// own whitespace.
		if (!header->plain) {
			// read_header_number also accepts a '#' behind the number, but at this point only
			// whitespace will do, as the next byte is already raster.
			HG_TRY(in.Next(&c));
			if (!is_space(c))
				return B_NO_TRANSLATOR;
		}
	}
	if (header->width == 0 || header->height == 0 || header->width > kMaxSide
		|| header->height > kMaxSide || header->maxval == 0 || header->maxval > kMaxMaxval)
		return B_NO_TRANSLATOR;
	return B_OK;
}
