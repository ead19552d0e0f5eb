#include "mag_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "../kits/support/stream_io.h"
#include "../kits/support/try.h"
#include "mag_format.h"

namespace {

constexpr char kMachineName[] = "BeOS";
constexpr char kUserName[] = "Halvorengraphe v002";
static_assert(sizeof kMachineName - 1 == kMAGMachineNameSize
	&& sizeof kUserName - 1 == kMAGUserNameSize);

constexpr uint32 kCopyPositions = 16;  // unit flags; 0 is a literal
constexpr uint32 kAllPositions = 0xFFFE;
// The copy positions reach at most 4 units left and 16 rows up.
constexpr uint32 kFarthestLeft = 4;
constexpr uint32 kFarthestUp = 16;

// Bits of the copy positions whose source lies inside the coded area
// from unit column x (or row y, with the vertical offsets).
uint32 reachable_positions(uint32 distance, const int8* offsets)
{
	uint32 reachable = 0;
	for (uint32 c = 1; c < kCopyPositions; c++)
		if (uint32(-offsets[c]) <= distance)
			reachable |= 1u << c;
	return reachable;
}

inline uint16 unit_at(const uint8* p)
{
	uint16 unit;
	std::memcpy(&unit, p, 2);
	return unit;
}

// Bits 1 to 15: the copy positions whose source unit equals the unit at
// p, near the top and left edges, over the reachable positions only.
inline uint32 matching_reachable_positions(const uint8* p, const ptrdiff_t* offset,
	uint32 reachable)
{
	const uint16 unit = unit_at(p);
	uint32 matches = 0;
	for (; reachable != 0; reachable &= reachable - 1) {
		const int c = std::countr_zero(reachable);
		matches |= uint32(unit_at(p + offset[c]) == unit) << c;
	}
	return matches;
}

// Away from the edges every position is reachable, and the sources of
// eight neighbouring units at one position are eight neighbouring units
// too: one comparison of 16 bytes tests a position for all eight, and
// each unit's lane collects the bits of its matching positions.
using UnitLanes = uint16 __attribute__((vector_size(16)));
constexpr size_t kLaneCount = sizeof(UnitLanes) / 2;

inline UnitLanes load_lanes(const uint8* p)
{
	UnitLanes lanes;
	std::memcpy(&lanes, p, sizeof lanes);
	return lanes;
}

template <size_t... kPosition>
inline UnitLanes matching_positions(const uint8* p, const ptrdiff_t* offset,
	std::index_sequence<kPosition...>)
{
	const UnitLanes units = load_lanes(p);
	return ((UnitLanes(load_lanes(p + offset[kPosition + 1]) == units)
		& uint16(1u << (kPosition + 1))) | ...);
}

inline UnitLanes matching_positions(const uint8* p, const ptrdiff_t* offset)
{
	return matching_positions(p, offset, std::make_index_sequence<kCopyPositions - 1>());
}

// The candidates in their order: the flag of the unit above when it is a
// copy (its source is then reachable from this unit too), then the copy
// positions 1 to 15; the first whose source matches is the flag. Bit 0
// is never set, so a literal above tries nothing, and no matches at all
// give 0.
inline uint8 choose_flag(uint32 matches, uint8 flagAbove)
{
	const uint8 first = uint8(std::countr_zero(matches | (1u << kCopyPositions)) & 15);
	return ((matches >> flagAbove) & 1) != 0 ? flagAbove : first;
}

CodecResult write_part(BPositionIO* out, const void* bytes, size_t size)
{
	return short_means(Reason::kOutputShort, write_exactly(out, bytes, size));
}

// The three areas as they grow in the front of the work buffer.
struct AreaCursors {
	uint8* flagA;
	uint8* flagB;
	uint8* literals;
	size_t flagABytes = 0;
	size_t flagBBytes = 0;
	size_t literalBytes = 0;
	uint32 pendingBits = 0;   // flag A bits not yet stored, the oldest highest
	uint32 pendingCount = 0;

	// Every unit is stored as a literal, but only a literal moves the end
	// of the pixel data on.
	void add_unit(const uint8* unit, uint8 flag)
	{
		std::memcpy(literals + literalBytes, unit, 2);
		literalBytes += flag == 0 ? 2 : 0;
	}

	// Every flag delta gives the next flag A bit, most significant first
	// and running on across rows; one that is not zero joins flag B.
	void add_delta(uint8 delta)
	{
		pendingBits = (pendingBits << 1) | (delta != 0 ? 1 : 0);
		flagB[flagBBytes] = delta;
		flagBBytes += delta != 0 ? 1 : 0;
		if (++pendingCount == 8) {
			flagA[flagABytes++] = uint8(pendingBits);
			pendingBits = 0;
			pendingCount = 0;
		}
	}

	// The last flag A bits fill their byte from the top; each flag area
	// gets a zero pad byte when its length is odd.
	void finish()
	{
		if (pendingCount != 0)
			flagA[flagABytes++] = uint8(pendingBits << (8 - pendingCount));
		if (flagABytes % 2 != 0)
			flagA[flagABytes++] = 0;
		if (flagBBytes % 2 != 0)
			flagB[flagBBytes++] = 0;
	}
};

struct CopyGeometry {
	ptrdiff_t offset[kCopyPositions];  // from a unit to each source, in plane bytes
	uint32 reachableFromColumn[kFarthestLeft];
};

// Chooses the unit flags of one row and adds its units and flag deltas
// to the areas. kHasAbove is false for the top row, whose row above
// counts as all zeros.
template <bool kHasAbove>
void encode_row(const uint8* row, uint8* rowFlags, const uint8* above, size_t units, uint32 y,
	const CopyGeometry& geometry, AreaCursors* areas)
{
	// The cursors stay in registers for the row.
	AreaCursors cursors = *areas;
	auto place = [&](size_t x, uint32 matches) {
		const uint8 flag = choose_flag(matches, kHasAbove ? above[x] : 0);
		rowFlags[x] = flag;
		cursors.add_unit(row + 2 * x, flag);
		return flag;
	};
	auto pair = [&](size_t x, uint8 left, uint8 right) {
		uint8 delta = uint8((left << 4) | right);
		if constexpr (kHasAbove)
			delta ^= uint8((above[x] << 4) | above[x + 1]);
		cursors.add_delta(delta);
	};
	auto place_pair_near_edge = [&](size_t x, uint32 reachableFromRow) {
		uint8 flags[2];
		for (size_t i = 0; i < 2; i++) {
			const uint32 reachable = reachableFromRow
				& (x + i < kFarthestLeft ? geometry.reachableFromColumn[x + i] : kAllPositions);
			flags[i] = place(x + i,
				matching_reachable_positions(row + 2 * (x + i), geometry.offset, reachable));
		}
		pair(x, flags[0], flags[1]);
	};

	// Units and flag bytes pair up from the left, and every range below
	// starts at an even unit.
	const uint32 reachableFromRow = reachable_positions(y, mag_dy);
	const size_t edge = y >= kFarthestUp ? std::min<size_t>(units, kFarthestLeft) : units;
	size_t x = 0;
	for (; x < edge; x += 2)
		place_pair_near_edge(x, reachableFromRow);
	for (; x + kLaneCount <= units; x += kLaneCount) {
		const UnitLanes matches = matching_positions(row + 2 * x, geometry.offset);
		for (size_t lane = 0; lane < kLaneCount; lane += 2) {
			const uint8 left = place(x + lane, matches[lane]);
			const uint8 right = place(x + lane + 1, matches[lane + 1]);
			pair(x + lane, left, right);
		}
	}
	for (; x < units; x += 2)
		place_pair_near_edge(x, kAllPositions);
	*areas = cursors;
}

}  // namespace

MAGAreas encode_mag_areas(uint8* buffer, const uint8* plane, const MAGImageArea& area,
	uint32 colourCount)
{
	const size_t pixels8 = size_t(area.codedWidth8) * area.height;
	const size_t rowBytes = mag_plane_row_bytes(area.codedWidth, colourCount);
	const size_t units = rowBytes / 2;

	CopyGeometry geometry;
	for (uint32 c = 0; c < kCopyPositions; c++)
		geometry.offset[c] = mag_dy[c] * ptrdiff_t(rowBytes) + 2 * mag_dx[c];
	for (uint32 x = 0; x < kFarthestLeft; x++)
		geometry.reachableFromColumn[x] = reachable_positions(x, mag_dx);

	AreaCursors areas{buffer, buffer + pixels8 / 2, buffer + pixels8};
	uint8* flags = buffer + 2 * pixels8;
	for (uint32 y = 0; y < area.height; y++) {
		const uint8* row = plane + y * rowBytes;
		uint8* rowFlags = flags + y * units;
		if (y == 0)
			encode_row<false>(row, rowFlags, nullptr, units, y, geometry, &areas);
		else
			encode_row<true>(row, rowFlags, rowFlags - units, units, y, geometry, &areas);
	}
	areas.finish();
	return MAGAreas{areas.flagA, areas.flagABytes, areas.flagB, areas.flagBBytes,
		areas.literals, areas.literalBytes};
}

namespace {

std::string prologue_of(const MAGRecord& record)
{
	std::string prologue(kMAGSignature, kSignatureSize);
	std::string machine = record.machineName.value_or(kMachineName).substr(0, kMAGMachineNameSize);
	machine.resize(kMAGMachineNameSize, ' ');
	prologue += machine;
	std::string user = record.userName.value_or(kUserName).substr(0, kMAGUserNameSize);
	user.resize(kMAGUserNameSize, ' ');
	prologue += user;
	for (char c : record.comment)
		prologue += c == char(kCommentTerminator) ? ' ' : c;
	prologue += char(kCommentTerminator);
	return prologue;
}

}  // namespace

CodecResult write_mag_file(BPositionIO* out, const MAGImageArea& area, MAGColourTable* table,
	const MAGAreas& areas, const MAGRecord& record)
{
	const std::string prologue = prologue_of(record);

	const uint32 colourCount = table->count;
	const size_t tableSize = 3 * size_t(colourCount);
	const uint32 flagAOffset = uint32(kMAGHeaderSize + tableSize);
	const uint32 flagBOffset = flagAOffset + uint32(areas.flagASize);
	const uint32 pixelOffset = flagBOffset + uint32(areas.flagBSize);

	MAGHeader header;
	header.screenMode = uint8((colourCount == 256 ? kScreenMode256Colors : 0)
		| (record.lines200 ? kScreenMode200Lines : 0));
	header.xStart = uint16(area.left);
	header.yStart = uint16(area.top);
	header.xEnd = uint16(area.right);
	header.yEnd = uint16(area.bottom);
	header.flagAOffset = flagAOffset;
	header.flagBOffset = flagBOffset;
	header.flagBSize = uint32(areas.flagBSize);
	header.pixelOffset = pixelOffset;
	header.pixelSize = uint32(areas.pixelSize);
	uint8 headerBytes[kMAGHeaderSize];
	mag_header_to_bytes(header, headerBytes);

	HG_TRY(write_part(out, reinterpret_cast<const uint8*>(prologue.data()), prologue.size()));
	HG_TRY(write_part(out, headerBytes, sizeof headerBytes));
	HG_TRY(short_means(Reason::kImageTooLarge,
		set_output_size(out, prologue.size() + uint64(pixelOffset) + areas.pixelSize)));

	// Entries become green, red, blue in the table's own storage; entry i
	// lands in bytes 3i to 3i + 2, before the key of entry i + 1.
	uint8* entries = reinterpret_cast<uint8*>(table->keys);
	for (uint32 i = 0; i < colourCount; i++) {
		const uint32 key = table->keys[i];
		entries[3 * i] = uint8(key >> 16);
		entries[3 * i + 1] = uint8(key >> 8);
		entries[3 * i + 2] = uint8(key >> 24);
	}
	HG_TRY(write_part(out, entries, tableSize));
	HG_TRY(write_part(out, areas.flagA, areas.flagASize));
	HG_TRY(write_part(out, areas.flagB, areas.flagBSize));
	return write_part(out, areas.pixels, areas.pixelSize);
}
