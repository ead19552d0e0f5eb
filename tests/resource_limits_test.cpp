// Files of a few hundred bytes that claim the largest image their format
// can describe: each is refused or fails, and the memory it touches on
// the way stays within a few megabytes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "addon/exports.h"
#include "codecs/bitmap_stream.h"
#include "kits/support/byte_order.h"
#include "kits/support/position_io.h"
#include "support/bitmap_fixture.h"
#include "support/layout_builders.h"
#include "ui/settings.h"

namespace {

constexpr uint32 kMAKI = 0x4D414B49;
constexpr uint32 kMAG = 0x4D414720;
// What a translation may add to the process's resident memory.
constexpr long kMaxGrowthKB = 8 * 1024;

using Bytes = std::vector<uint8>;

// AddressSanitizer marks a freed block in its shadow memory, one byte for
// every eight, touching memory the translation never did; the figure means
// something only without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerShadowsTheHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerShadowsTheHeap = true;
#else
constexpr bool kSanitizerShadowsTheHeap = false;
#endif
#else
constexpr bool kSanitizerShadowsTheHeap = false;
#endif

struct Bomb {
	std::string name;
	Bytes input;
	uint32 inType, outType;
};

status_t translate(const Bomb& bomb, MemoryIO* out)
{
	MemoryIO in(bomb.input.data(), bomb.input.size());
	translator_info info{};
	info.type = bomb.inType;
	return Translate(&in, &info, nullptr, bomb.outType, out);
}

// The peak resident memory of a child process that runs work, in KB. The
// child starts with the memory of this process, so only differences
// between two children mean anything.
long peak_memory_of(const std::function<void()>& work)
{
	const pid_t child = fork();
	if (child == 0) {
		work();
		_exit(0);
	}
	int status = 0;
	rusage usage{};
	EXPECT_EQ(wait4(child, &status, 0, &usage), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	return usage.ru_maxrss;
}

Bytes pattern(size_t size, uint8 seed)
{
	Bytes bytes(size);
	for (size_t i = 0; i < size; i++)
		bytes[i] = uint8(i * 37 + seed);
	return bytes;
}

MAGLayout huge_mag(uint8 screenMode)
{
	MAGLayout layout;
	layout.screenMode = screenMode;
	layout.xEnd = 65535;
	layout.yEnd = (screenMode & 0x01) ? 32767 : 65535;
	layout.colours.resize(48, 0x40);  // a 256-colour table would not be "a few hundred bytes"
	layout.flagA = pattern(128, 1);
	layout.flagB = pattern(128, 2);
	layout.pixels = pattern(128, 3);
	return layout;
}

// 30000 x 30000 pixels at 16 colours, whose header gives flag A the
// 14 MB that so many rows need, and whose file ends after 128 bytes of it.
Bytes mag_claiming_areas()
{
	MAGLayout layout = huge_mag(0x00);
	layout.xEnd = layout.yEnd = 29999;
	Bytes file = mag_file(layout);
	uint8* header = file.data() + 32;
	const uint32 flagAOffset = load_le32(header + 12);
	const uint32 flagABytes = 30000u * 30000u / 64;
	store_le32(header + 16, flagAOffset + flagABytes);
	store_le32(header + 20, 0);
	store_le32(header + 24, flagAOffset + flagABytes);
	store_le32(header + 28, 0);
	return file;
}

std::vector<Bomb> bombs()
{
	std::vector<Bomb> list;
	for (char variant : {'A', 'B'}) {
		MAKILayout layout;
		layout.variant = variant;
		layout.xEnd = 65535;
		layout.yEnd = 65535;
		layout.flagA = pattern(128, 4);
		layout.flagB = pattern(128, 5);
		layout.pixels = pattern(128, 6);
		layout.pixelASize = 64;
		list.push_back({std::string("MAKI01") + variant, maki_file(layout), kMAKI,
			B_TRANSLATOR_BITMAP});
	}
	list.push_back({"MAG, 16 colours", mag_file(huge_mag(0x00)), kMAG, B_TRANSLATOR_BITMAP});
	list.push_back({"MAG, 200 lines", mag_file(huge_mag(0x01)), kMAG, B_TRANSLATOR_BITMAP});
	Bytes many = mag_file(huge_mag(0x00));
	many[32 + 3] = 0x80;  // the colour table now runs into the areas
	list.push_back({"MAG, 256 colours", many, kMAG, B_TRANSLATOR_BITMAP});
	list.push_back({"MAG, 30000 x 30000, areas claimed in full", mag_claiming_areas(),
		kMAG, B_TRANSLATOR_BITMAP});
	// A bitmap stream whose bounds claim 65536 x 65536 pixels and whose
	// size fields claim what fits into 32 bits, over a few pixels.
	for (uint32 dataSize : {uint32(256), uint32(0xFFFFFFFC)}) {
		Bytes bitmap = bitmap_stream(make_image(8, 8, kRed));
		TranslatorBitmap header{};
		header.magic = B_TRANSLATOR_BITMAP;
		header.bounds = BRect(0, 0, 65535, 65535);
		header.rowBytes = 4 * 65536;
		header.colors = B_RGB32;
		header.dataSize = dataSize;
		bitmap_header_to_bytes(header, bitmap.data());
		list.push_back({"bitmap stream of " + std::to_string(dataSize) + " bytes", bitmap,
			B_TRANSLATOR_BITMAP, kMAG});
	}
	return list;
}

}  // namespace

TEST(ResourceLimits, HugeClaimsFailWithoutTouchingMemory)
{
	for (const Bomb& bomb : bombs()) {
		SCOPED_TRACE(bomb.name);
		ASSERT_LT(bomb.input.size(), 1024u);
		MemoryIO out;
		const status_t status = translate(bomb, &out);
		EXPECT_TRUE(status == B_NO_TRANSLATOR || status == B_NO_MEMORY) << status_text(status);
		// Whatever the output was sized to, hardly anything was written.
		EXPECT_LE(out.Contents().size(), 64u * 1024);

		if (kSanitizerShadowsTheHeap)
			continue;
		const long idle = peak_memory_of([] {});
		const long busy = peak_memory_of([&] {
			MemoryIO output;
			translate(bomb, &output);
		});
		EXPECT_LT(busy - idle, kMaxGrowthKB) << "the translation touched " << busy - idle << " KB";
	}
}
