#include "mag_reader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "bitmap_stream.h"
#include "byte_shuffles.h"
#include "colour_table.h"
#include "mag_format.h"
#include "mag_geometry.h"
#include "mag_prologue.h"
#include "work_buffer.h"

namespace {

// Where the parts of a file lie: the coded area (in the letters of
// mag_format.h), and the three areas with their offsets (from the MAG
// header's first byte) and the bytes kept of each.
struct MAGLayout {
	uint32 colourCount;      // E
	uint32 unitPixels;       // K
	uint32 alignedStart;     // Xa
	uint32 codedWidth;       // W
	uint32 codedHeight;      // D
	uint64 codedPixels;      // N
	// Each area takes bytes from the file and room in the work buffer:
	// the room is larger only for a flag A that ends short, whose missing
	// bits are zero bytes after it.
	struct Area {
		uint64 offset, bytes, room;
	} flagA, flagB, pixels;
	uint64 areaBytes;        // the room of all three
};

// The most flag A may lack of its rows' bits: the last, partial byte,
// which some writers leave out (they store the whole bytes of the bits
// and no more). The bits of a partial byte beyond the last row are 0
// anyway, so taking the missing ones as 0 reads such a file as written
// wherever the dropped bits said "no change"; a shortfall of a whole
// byte or more is more than any such writer drops and is refused.
constexpr uint64 kFlagAMissingBitsAllowed = 7;

// Checks everything the header alone can show to be wrong, before any
// output is written. Each area starts at its own offset, so a file may
// leave gaps between its parts; an offset that points back into the
// colour table or an earlier area is malformed. Flag A keeps the bytes
// its rows' bits fill (with the zero byte that makes it even), or those
// it has when it lacks no more than the last partial byte; whatever lies
// beyond them up to flag B is a gap. Flag B runs from its offset to
// the pixel data, as far as the areas' share of the work buffer allows:
// its bytes are taken only as flag A calls for them, so a gap behind it
// costs nothing, and flagBSize, which some writers get wrong, is never
// consulted.
CodecResult plan_layout(const MAGHeader& header, MAGLayout* layout)
{
	if (header.xStart > header.xEnd || header.yStart > header.yEnd)
		return refused(Reason::kReversedBounds);
	layout->colourCount = mag_colour_count(header.screenMode);
	layout->unitPixels = mag_unit_pixels(layout->colourCount);
	layout->alignedStart = mag_aligned_start(header.xStart, layout->colourCount);
	layout->codedWidth = mag_coded_width(header.xStart, header.xEnd, layout->colourCount);
	layout->codedHeight = uint32(header.yEnd) - header.yStart + 1;
	layout->codedPixels = uint64(layout->codedWidth) * layout->codedHeight;
	if (4 * layout->codedPixels > UINT32_MAX)
		return refused(Reason::kImageTooLarge);

	// One flag A bit per flag byte, two units to a flag byte.
	const uint64 flagBits = layout->codedPixels / (2 * layout->unitPixels);
	const uint64 flagABytes = (flagBits + 7) / 8;
	const uint64 tableEnd = kMAGHeaderSize + 3 * layout->colourCount;
	if (header.flagAOffset < tableEnd)
		return refused(Reason::kFlagAInColourTable);
	if (header.flagBOffset < header.flagAOffset)
		return refused(Reason::kFlagBBeforeFlagA);
	const uint64 flagAStored = header.flagBOffset - header.flagAOffset;
	if (8 * flagAStored + kFlagAMissingBitsAllowed < flagBits)
		return refused(Reason::kFlagATooShort);
	if (header.pixelOffset < header.flagBOffset)
		return refused(Reason::kPixelDataBeforeFlagB);
	const uint64 flagAEven = flagABytes + flagABytes % 2;
	const uint64 flagAKept = std::min(flagAStored, flagAEven);
	layout->flagA = {header.flagAOffset, flagAKept, std::max(flagAKept, flagABytes)};
	// The areas share the work buffer with what is decoded from them
	// (work_layout), from N to 3N.
	const uint64 areaRoom = 2 * layout->codedPixels;
	if (layout->flagA.room + uint64(header.pixelSize) > areaRoom)
		return refused(Reason::kAreasBeyondWorkBuffer);
	const uint64 flagBRoom = areaRoom - layout->flagA.room - header.pixelSize;
	const uint64 flagBKept = std::min<uint64>(header.pixelOffset - header.flagBOffset, flagBRoom);
	layout->flagB = {header.flagBOffset, flagBKept, flagBKept};
	layout->pixels = {header.pixelOffset, header.pixelSize, header.pixelSize};
	layout->areaBytes = layout->flagA.room + layout->flagB.room + layout->pixels.room;
	return CodecResult{};
}

// The work buffer of 4N bytes: the row of pixels being written at its
// start, the running flag bytes at N/2, the areas from N and the index
// plane from 3N. A large buffer lies on small pages up to its first huge
// page boundary, some 2 MiB in, and on huge pages beyond where the system
// offers them (allocate_work_buffer); areas read in from N take a few
// page faults instead of hundreds.
struct WorkLayout {
	uint8* rowBuffer;
	uint8* flagRow;
	uint8* areas;
	uint8* plane;
};

WorkLayout work_layout(uint8* work, const MAGLayout& layout)
{
	const uint64 pixels = layout.codedPixels;
	return {work, work + pixels / 2, work + pixels, work + 3 * pixels};
}

// Reads the three areas to their place in the work buffer, one after the
// other, dropping the gaps between them and zeroing the room an area
// lacks; areas that adjoin in the file and in the buffer arrive with one
// read. The stream stands at the end of the colour table.
CodecResult read_areas(BPositionIO* in, const MAGLayout& layout, uint8* work)
{
	const MAGLayout::Area areas[] = {layout.flagA, layout.flagB, layout.pixels};
	uint64 position = kMAGHeaderSize + 3 * layout.colourCount;
	size_t next = 0;
	while (next < std::size(areas)) {
		HG_TRY(short_means(Reason::kEndsInImageData, skip_exactly(in, areas[next].offset - position)));
		uint64 run = areas[next].bytes;
		uint64 missing = areas[next].room - areas[next].bytes;
		position = areas[next].offset + run;
		for (next++; missing == 0 && next < std::size(areas) && areas[next].offset == position; next++) {
			run += areas[next].bytes;
			missing = areas[next].room - areas[next].bytes;
			position += areas[next].bytes;
		}
		HG_TRY(short_means(Reason::kEndsInImageData, read_exactly(in, work, size_t(run))));
		std::memset(work + run, 0, size_t(missing));
		work += run + missing;
	}
	return CodecResult{};
}

// The cursors of the unit decoding, each with the end of its region.
struct UnitCursors {
	const uint8* flagA;
	uint64 flagBit;
	const uint8* flagB;
	const uint8* flagBEnd;
	const uint8* data;
	const uint8* dataEnd;
	uint8* unit;
};

// A unit's K index bytes as one value.
template <uint32 K>
using UnitValue = std::conditional_t<K == 4, uint32, uint16>;

// What a literal unit's two bytes become: at 16 colours four index bytes
// (the nibbles, high first), at 256 colours the two bytes as they are.
template <uint32 K>
struct LiteralTable {
	uint16 nibbles[256];
	LiteralTable()
	{
		for (uint32 b = 0; b < 256; b++) {
			const uint8 pair[2] = {uint8(b >> 4), uint8(b & 0x0F)};
			std::memcpy(&nibbles[b], pair, 2);
		}
	}
	UnitValue<K> expand(const uint8* data) const
	{
		uint8 bytes[K];
		if constexpr (K == 4) {
			std::memcpy(bytes, &nibbles[data[0]], 2);
			std::memcpy(bytes + 2, &nibbles[data[1]], 2);
		} else {
			std::memcpy(bytes, data, 2);
		}
		UnitValue<K> value;
		std::memcpy(&value, bytes, K);
		return value;
	}
};

template <uint32 K>
UnitValue<K> load_unit(const uint8* p)
{
	UnitValue<K> value;
	std::memcpy(&value, p, K);
	return value;
}

// A unit of the given flag is copied from source, its copy position,
// unless the flag is 0: then from literal, and the pixel data move on by
// a unit's two bytes. Chosen without a branch, which compilers would
// make of a plain choice.
inline void take_literal_if_zero(uint64 flag, const uint8* literal, const uint8*& source,
	const uint8*& data)
{
#if defined(__x86_64__)
	const uint8* const next = data + 2;
	asm("test %[flag], %[flag]\n\tcmovz %[literal], %[source]\n\tcmovz %[next], %[data]"
		: [source] "+r"(source), [data] "+r"(data)
		: [flag] "r"(flag), [literal] "r"(literal), [next] "r"(next)
		: "cc");
#else
	const uintptr_t mask = -uintptr_t(flag == 0);
	source = reinterpret_cast<const uint8*>((reinterpret_cast<uintptr_t>(literal) & mask)
		| (reinterpret_cast<uintptr_t>(source) & ~mask));
	data += 2 & mask;
#endif
}

// Brings the flag byte of column j up to date: a set flag A bit says
// that the next flag B byte changes it.
inline CodecResult update_flag(UnitCursors& c, uint8* flagRow, uint32 j)
{
	if (c.flagA[c.flagBit >> 3] & (0x80 >> (c.flagBit & 7))) {
		if (c.flagB == c.flagBEnd)
			return refused(Reason::kFlagBRunsOut);
		flagRow[j] ^= *c.flagB++;
	}
	return CodecResult{};
}

// Decodes one coded row with every check: the flag bytes are brought up
// to date from flag A and flag B, and each of the row's units is copied
// from its copy position or taken from the pixel data.
template <uint32 K>
CodecResult decode_checked_row(UnitCursors& cursors, uint8* flagRow, uint32 columns,
	const uint8* plane, const size_t back[16], const LiteralTable<K>& literals)
{
	UnitCursors c = cursors;
	for (uint32 j = 0; j < columns; j++, c.flagBit++) {
		HG_TRY(update_flag(c, flagRow, j));
		const uint8 flags[2] = {uint8(flagRow[j] >> 4), uint8(flagRow[j] & 0x0F)};
		for (uint8 flag : flags) {
			UnitValue<K> value;
			if (flag != 0) {
				if (size_t(c.unit - plane) < back[flag])
					return refused(Reason::kCopyAboveFirstRow);
				value = load_unit<K>(c.unit - back[flag]);
			} else {
				if (c.dataEnd - c.data < 2)
					return refused(Reason::kPixelDataRunOut);
				value = literals.expand(c.data);
				c.data += 2;
			}
			std::memcpy(c.unit, &value, K);
			c.unit += K;
		}
	}
	cursors = c;
	return CodecResult{};
}

// The flag bytes of a roomy row brought up to date eight columns at a
// time: the columns' eight flag A bits say which of them take the next
// flag B bytes, in order, as their changes. Each group may read eight
// flag B bytes and two flag A bytes whatever it takes, and may rewrite
// seven bytes past the row unchanged; the work buffer goes on beyond
// the areas and the flag row.
constexpr uint8 kNoChange = 8;  // the zero byte after eight flag B bytes

struct FlagChanges {
	uint8 taken[256];       // the flag B bytes a group of bits takes
	uint8 sources[256][8];  // the flag B byte each column takes, or kNoChange
};

constexpr FlagChanges flag_changes()
{
	FlagChanges changes{};
	for (uint32 bits = 0; bits < 256; bits++) {
		uint8 taken = 0;
		for (uint32 column = 0; column < 8; column++) {
			const bool set = (bits & (0x80 >> column)) != 0;
			changes.sources[bits][column] = set ? taken : kNoChange;
			taken += set ? 1 : 0;
		}
		changes.taken[bits] = taken;
	}
	return changes;
}

constexpr FlagChanges kFlagChanges = flag_changes();

// The flag A bits of the eight columns from bit on, the first at bit 7;
// those beyond the row's last column are cleared.
inline uint32 group_flag_bits(const uint8* flagA, uint64 bit, uint32 columnsLeft)
{
	const uint8* const at = flagA + (bit >> 3);
	const uint32 bits = ((uint32(at[0]) << 8 | at[1]) << (bit & 7) >> 8) & 0xFF;
	return columnsLeft >= 8 ? bits : bits & (0xFF00u >> columnsLeft);
}

using FlagRowUpdate = const uint8* (*)(const uint8* flagA, uint64 flagBit, const uint8* flagB,
	uint8* flagRow, uint32 columns);

const uint8* update_flag_row_portable(const uint8* flagA, uint64 flagBit, const uint8* flagB,
	uint8* flagRow, uint32 columns)
{
	for (uint32 j = 0; j < columns; j += 8, flagBit += 8) {
		const uint32 bits = group_flag_bits(flagA, flagBit, columns - j);
		uint8 changes[kNoChange + 1];
		std::memcpy(changes, flagB, kNoChange);
		changes[kNoChange] = 0;
		for (uint32 k = 0; k < 8; k++)
			flagRow[j + k] ^= changes[kFlagChanges.sources[bits][k]];
		flagB += kFlagChanges.taken[bits];
	}
	return flagB;
}

#ifdef HG_BYTE_SHUFFLES
// With byte shuffles, a group's changes are placed under their columns
// at once; the load leaves the source kNoChange zero.
HG_WITH_BYTE_SHUFFLES const uint8* update_flag_row_shuffled(const uint8* flagA, uint64 flagBit,
	const uint8* flagB, uint8* flagRow, uint32 columns)
{
	for (uint32 j = 0; j < columns; j += 8, flagBit += 8) {
		const uint32 bits = group_flag_bits(flagA, flagBit, columns - j);
		const __m128i changes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(flagB));
		const __m128i placed = _mm_shuffle_epi8(changes,
			_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFlagChanges.sources[bits])));
		__m128i* const group = reinterpret_cast<__m128i*>(flagRow + j);
		_mm_storel_epi64(group, _mm_xor_si128(_mm_loadl_epi64(group), placed));
		flagB += kFlagChanges.taken[bits];
	}
	return flagB;
}
#endif

FlagRowUpdate choose_flag_row_update()
{
#ifdef HG_BYTE_SHUFFLES
	if (has_byte_shuffles())
		return update_flag_row_shuffled;
#endif
	return update_flag_row_portable;
}

// Decodes a row that needs no checks: every copy source lies inside the
// plane, and enough flag B and pixel bytes remain for any flags (so a
// flag B byte and a literal's two bytes may be read before it is known
// whether they are used). It gives the same indices as the checked row.
// A photograph's flags change from unit to unit and would defeat any
// branch prediction, so each unit is copied from where its flag says
// without a branch: its copy position, or for a literal the pixel data
// (at 256 colours) or their nibbles spread out (at 16). Few instructions
// a unit count for more here than the wait of a copy from the unit just
// written.
template <uint32 K>
void decode_roomy_row(UnitCursors& cursors, uint8* flagRow, uint32 columns,
	const size_t back[16], const LiteralTable<K>& literals)
{
	using Unit = UnitValue<K>;
	const uint8* data = cursors.data;
	uint8* unit = cursors.unit;
	uint8 expanded[K];
	auto decode_unit = [&](uint64 flag) {
		const uint8* literal = data;
		if constexpr (K == 4) {
			const Unit value = literals.expand(data);
			std::memcpy(expanded, &value, K);
			literal = expanded;
		}
		const uint8* source = unit - back[flag];
		take_literal_if_zero(flag, literal, source, data);
		std::memcpy(unit, source, K);
		unit += K;
	};
	static const FlagRowUpdate updateFlagRow = choose_flag_row_update();
	cursors.flagB = updateFlagRow(cursors.flagA, cursors.flagBit, cursors.flagB, flagRow, columns);
	cursors.flagBit += columns;
	for (uint32 j = 0; j < columns; j++) {
		const uint8 flagByte = flagRow[j];
		decode_unit(flagByte >> 4);
		decode_unit(flagByte & 0x0F);
	}
	cursors.data = data;
	cursors.unit = unit;
}

// Decodes a roomy row (see decode_roomy_row) by branches, which cost
// next to nothing while the flags repeat, as they do in flat pictures.
template <uint32 K>
void decode_steady_row(UnitCursors& cursors, uint8* flagRow, uint32 columns,
	const size_t back[16], const LiteralTable<K>& literals)
{
	UnitCursors c = cursors;
	// The unit just written, kept at hand: copies from one unit to the
	// left come in long runs and would otherwise wait on each store.
	UnitValue<K> previous = load_unit<K>(c.unit - K);
	for (uint32 j = 0; j < columns; j++, c.flagBit++) {
		if (c.flagA[c.flagBit >> 3] & (0x80 >> (c.flagBit & 7)))
			flagRow[j] ^= *c.flagB++;
		const uint8 flags[2] = {uint8(flagRow[j] >> 4), uint8(flagRow[j] & 0x0F)};
		for (uint8 flag : flags) {
			UnitValue<K> value;
			if (flag == 0) {
				value = literals.expand(c.data);
				c.data += 2;
			} else {
				value = flag == 1 ? previous : load_unit<K>(c.unit - back[flag]);
			}
			std::memcpy(c.unit, &value, K);
			previous = value;
			c.unit += K;
		}
	}
	cursors = c;
}

// Rebuilds the index plane from the areas, row by row. The running flag
// bytes live in the flag row, which is still zero at the start: it stands
// for the all-zero row above the first.
template <uint32 K>
CodecResult decode_units(const WorkLayout& work, const MAGLayout& layout)
{
	const uint32 width = layout.codedWidth;
	UnitCursors c;
	c.flagA = work.areas;
	c.flagBit = 0;
	c.flagB = c.flagA + layout.flagA.room;
	c.flagBEnd = c.flagB + layout.flagB.room;
	c.data = c.flagBEnd;
	c.dataEnd = work.areas + layout.areaBytes;
	uint8* const flagRow = work.flagRow;
	uint8* const plane = work.plane;
	c.unit = plane;

	// A copy of flag f reads the unit back[f] bytes before its own, which
	// must not lie before the plane's first byte.
	size_t back[16];
	size_t farthest = 0;
	for (size_t f = 0; f < 16; f++) {
		back[f] = size_t(-(int64(mag_dy[f]) * width + int64(mag_dx[f]) * K));
		farthest = std::max(farthest, back[f]);
	}
	static const LiteralTable<K> literals;

	const uint32 columns = width / (2 * K);
	const size_t rowLiteralBytes = 2 * size_t(width / K);
	bool steady = true;
	for (uint32 y = 0; y < layout.codedHeight; y++) {
		const bool roomy = size_t(c.unit - plane) >= farthest
			&& size_t(c.flagBEnd - c.flagB) >= columns
			&& size_t(c.dataEnd - c.data) >= rowLiteralBytes;
		// Flags that change from the row above in more than one column in
		// eight suggest a photograph, whose flags no branch predicts.
		const uint8* const rowFlagB = c.flagB;
		if (roomy && steady)
			decode_steady_row<K>(c, flagRow, columns, back, literals);
		else if (roomy)
			decode_roomy_row<K>(c, flagRow, columns, back, literals);
		else
			HG_TRY(decode_checked_row<K>(c, flagRow, columns, plane, back, literals));
		steady = 8 * size_t(c.flagB - rowFlagB) < columns;
	}
	return CodecResult{};
}

}  // namespace

CodecResult read_mag(BPositionIO* in, BPositionIO* out, const uint8 signatureBlock[kSignatureBlockSize],
	const ReadChoices& choices, const WorkBufferSlot& workSlot)
{
	HG_TRY(read_mag_comment(in, signatureBlock));
	uint8 headerBytes[kMAGHeaderSize];
	HG_TRY(short_means(Reason::kEndsInHeader, read_exactly(in, headerBytes, sizeof headerBytes)));
	const MAGHeader header = mag_header_from_bytes(headerBytes);
	const bool doubled = doubling_decision(choices, (header.screenMode & kScreenMode200Lines) != 0);

	MAGLayout layout;
	HG_TRY(plan_layout(header, &layout));
	TranslatorBitmap bitmap;
	HG_TRY(begin_reader_output(out, header.xStart, header.yStart,
		uint32(header.xEnd) - header.xStart + 1, layout.codedHeight, doubled, &bitmap));

	HG_TRY(allocate_work_buffer(workSlot, 4 * layout.codedPixels));
	const WorkLayout work = work_layout(*workSlot.buffer, layout);
	uint32 table[kColourTableCapacity];
	HG_TRY(read_colour_table(in, table, layout.colourCount));
	HG_TRY(read_areas(in, layout, work.areas));
	if (layout.unitPixels == 4)
		HG_TRY(decode_units<4>(work, layout));
	else
		HG_TRY(decode_units<2>(work, layout));
	return emit_index_rows(out, work.plane, layout.codedWidth, header.xStart - layout.alignedStart,
		bitmap.rowBytes / 4, layout.codedHeight, doubled, table, work.rowBuffer);
}
