// Files of a few hundred bytes that claim the largest image their format
// can describe, or the longest chunk: each is refused or fails, and the
// memory it touches on the way stays within a few megabytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "addon/exports.h"
#include "kits/app/message.h"
#include "codecs/mag_format.h"
#include "kits/support/byte_order.h"
#include "kits/support/position_io.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/translator_roster.h"
#include "support/address_sanitizer.h"
#include "support/bitmap_fixture.h"
#include "support/mag_encoder.h"
#include "support/maki_encoder.h"
#include "support/png_fixture.h"
#include "support/type_codes.h"
#include "ui/settings.h"

namespace {

// What a translation may add to the process's resident memory.
constexpr long kMaxGrowthKB = 8 * 1024;

using Bytes = std::vector<uint8>;

// AddressSanitizer marks a freed block in its shadow memory, one byte for
// every eight, touching memory the translation never did; the figure means
// something only without it.
constexpr bool kSanitizerShadowsTheHeap = kAddressSanitizer;

struct Bomb {
	std::string name;
	Bytes input;
	uint32 inType, outType;
	TranslateFunc translate = &Translate;
	bool asksRecord = false;  // the host's message asks for the file's record
};

status_t translate(const Bomb& bomb, MemoryIO* out)
{
	MemoryIO in(bomb.input.data(), bomb.input.size());
	translator_info info{};
	info.type = bomb.inType;
	BMessage record;
	return bomb.translate(&in, &info, bomb.asksRecord ? &record : nullptr, bomb.outType, out);
}

// The platform's PNG translator, loaded as hosts load it.
TranslateFunc png_translate()
{
	static TranslatorRoster roster;
	static const TranslateFunc translate = [] {
		EXPECT_EQ(roster.AddTranslator(HG_PNG_TRANSLATOR_PATH), B_OK);
		return roster.CountTranslators() == 1 ? roster.TranslatorAt(0).translate : nullptr;
	}();
	return translate;
}

// A PNG file that ends soon after the header of a chunk that claims
// almost 2 GB.
Bytes png_claiming_chunk(const char* name)
{
	PNGImage image{.width = 13, .height = 7, .colorType = 2, .depth = 8, .interlaced = false,
		.samples = std::vector<uint16>(13 * 7 * 3, 40), .palette = {}, .transparency = {}};
	const Bytes file = encode_png(image);
	const size_t afterHeader = 8 + 4 + 4 + 13 + 4;  // signature, IHDR chunk
	Bytes bomb(file.begin(), file.begin() + std::ptrdiff_t(afterHeader));
	const uint8 chunk[] = {0x7C, 0x00, 0x00, 0x06, uint8(name[0]), uint8(name[1]),
		uint8(name[2]), uint8(name[3]), 'a', 0, 1, 2, 3, 4, 5, 6, 7};
	for (uint8 byte : chunk)
		bomb.push_back(byte);
	return bomb;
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

// A small MAKI file whose header then claims 65535 x 65535 pixels.
Bytes huge_maki(MAKIVariant variant)
{
	MAKILayoutOffsets parts;
	Bytes file = encode_maki(patterned_index_image(64, 16, 16, 7), {variant, 0, 0, false}, &parts);
	store_be16(file.data() + parts.header + kMAKIXEndField, 65535);
	store_be16(file.data() + parts.header + kMAKIYEndField, 65535);
	return file;
}

// A small MAG file whose header then claims columns and rows 0 to last.
Bytes huge_mag(bool colours256, bool lines200, uint16 last, MAGLayoutOffsets* parts)
{
	MAGOptions options;
	options.colours256 = colours256;
	options.lines200 = lines200;
	Bytes file = encode_mag(patterned_index_image(16, 8, 16, 9), options, parts);
	store_le16(file.data() + parts->header + kMAGXEndField, last);
	store_le16(file.data() + parts->header + kMAGYEndField, last);
	return file;
}

Bytes huge_mag(bool colours256, bool lines200)
{
	MAGLayoutOffsets parts;
	return huge_mag(colours256, lines200, lines200 ? 32767 : 65535, &parts);
}

// side x side pixels at 16 colours (30000 unless given), whose header
// gives flag A the bytes that so many rows need, though the file ends soon
// after.
Bytes mag_claiming_areas(uint32 side = 30000)
{
	MAGLayoutOffsets parts;
	Bytes file = huge_mag(false, false, uint16(side - 1), &parts);
	uint8* header = file.data() + parts.header;
	const uint32 flagAEnd = parts.flagAOffset + uint32(uint64(side) * side / 64);
	store_le32(header + kMAGFlagBOffsetField, flagAEnd);
	store_le32(header + kMAGFlagBSizeField, 0);
	store_le32(header + kMAGPixelOffsetField, flagAEnd);
	store_le32(header + kMAGPixelSizeField, 0);
	return file;
}

std::vector<Bomb> bombs()
{
	std::vector<Bomb> list;
	list.push_back({"MAKI01A", huge_maki(MAKIVariant::k01A), kMAKI, B_TRANSLATOR_BITMAP});
	list.push_back({"MAKI01B", huge_maki(MAKIVariant::k01B), kMAKI, B_TRANSLATOR_BITMAP});
	list.push_back({"MAG, 16 colours", huge_mag(false, false), kMAG, B_TRANSLATOR_BITMAP});
	list.push_back({"MAG, 200 lines", huge_mag(false, true), kMAG, B_TRANSLATOR_BITMAP});
	list.push_back({"MAG, 30000 x 30000, areas claimed in full", mag_claiming_areas(), kMAG,
		B_TRANSLATOR_BITMAP});
	for (const char* chunk : {"iCCP", "sPLT", "tEXt", "zTXt", "iTXt", "eXIf", "pCAL", "sCAL"}) {
		list.push_back({std::string("PNG with a huge ") + chunk + " chunk", png_claiming_chunk(chunk),
			kPNG, B_TRANSLATOR_BITMAP, png_translate()});
	}
	for (const char* chunk : {"tEXt", "zTXt", "iTXt"}) {
		list.push_back({std::string("PNG with a huge ") + chunk + " chunk, for its record",
			png_claiming_chunk(chunk), kPNG, B_TRANSLATOR_BITMAP, png_translate(), true});
	}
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

#ifdef HG_TRANSLATE_PATH
namespace {

namespace fs = std::filesystem;

void save(const fs::path& path, const Bytes& bytes)
{
	std::ofstream(path, std::ios::binary)
		.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs halvorengraphe with its arguments and the add-ons of this build, its
// standard error going to errors when given; gives its exit status and
// peak resident memory in KB.
std::pair<int, long> run_translate(std::vector<std::string> arguments,
	const std::string& errors = "/dev/null")
{
	arguments.insert(arguments.begin(), HG_TRANSLATE_PATH);
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	std::string translators = std::string("HALVORENGRAPHE_TRANSLATORS=") + HG_TRANSLATOR_DIR;
	char* envp[] = {translators.data(), nullptr};
	const pid_t child = fork();
	if (child == 0) {
		const int devnull = open("/dev/null", O_WRONLY);
		const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		dup2(errorFile, STDERR_FILENO);
		dup2(devnull, STDOUT_FILENO);
		execve(argv[0], argv.data(), envp);
		_exit(127);
	}
	int status = 0;
	rusage usage{};
	EXPECT_EQ(wait4(child, &status, 0, &usage), child);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

std::string contents_of(const fs::path& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), {});
}

// A PNG file whose header claims width x height pixels, with its
// checksum made right, followed by the data of a few pixels.
Bytes png_claiming_size(uint32 width, uint32 height)
{
	PNGImage image{.width = 13, .height = 7, .colorType = 0, .depth = 1, .interlaced = false,
		.samples = std::vector<uint16>(13 * 7, 1), .palette = {}, .transparency = {}};
	Bytes file = encode_png(image);
	uint8* chunk = file.data() + 8 + 4;  // after the signature and the length
	store_be32(chunk + 4, width);
	store_be32(chunk + 8, height);
	store_be32(chunk + 4 + 13, uint32(crc32(0, chunk, 4 + 13)));
	return file;
}

std::vector<std::string> files_in(const fs::path& folder)
{
	std::vector<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	return names;
}

}  // namespace

// The host sizes its output file as the reader asks before the reader
// finds out that the file is short; the failed conversion must take that
// file away again, and the host's memory stays small all the same.
TEST(ResourceLimits, HostLeavesNoLargeOutputBehind)
{
	char folderTemplate[] = "/tmp/hg-bombs-XXXXXX";
	ASSERT_NE(mkdtemp(folderTemplate), nullptr);
	const fs::path folder = folderTemplate;
	save(folder / "small.mag", encode_mag(patterned_index_image(16, 8, 16, 3)));
	save(folder / "huge.mag", mag_claiming_areas());
	save(folder / "claims.mag", huge_mag(false, false));

	const auto [smallStatus, smallMemory] = run_translate(
		{"convert", (folder / "small.mag").string(), (folder / "small.bits").string()});
	ASSERT_EQ(smallStatus, 0);
	for (const char* input : {"huge.mag", "claims.mag"}) {
		for (const char* output : {"out.bits", "out.png"}) {
			SCOPED_TRACE(std::string(input) + " to " + output);
			const auto [status, memory] = run_translate(
				{"convert", (folder / input).string(), (folder / output).string()});
			EXPECT_EQ(status, 1);
			EXPECT_EQ(files_in(folder), (std::vector<std::string>{"claims.mag", "huge.mag",
				"small.bits", "small.mag"}));
			if (!kSanitizerShadowsTheHeap) {
				EXPECT_LT(memory - smallMemory, kMaxGrowthKB) << "halvorengraphe used " << memory << " KB";
			}
		}
	}
	fs::remove_all(folder);
}
#endif

#ifdef HG_TRANSLATE_PATH
// Valid headers of pictures far beyond the pixel limit are refused at the
// header, by convert and identify alike, before a byte of the picture is
// decoded, and the refusal says why.
Bytes bytes_of_text(const std::string& text)
{
	return Bytes(text.begin(), text.end());
}

TEST(ResourceLimits, HostRefusesPicturesBeyondThePixelLimit)
{
	char folderTemplate[] = "/tmp/hg-ceiling-XXXXXX";
	ASSERT_NE(mkdtemp(folderTemplate), nullptr);
	const fs::path folder = folderTemplate;
	TranslatorBitmap header{};
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = BRect(0, 0, 29999, 29999);
	header.rowBytes = 4 * 30000;
	header.colors = B_RGB32;
	header.dataSize = 4u * 30000 * 30000;
	Bytes bitmap(kBitmapHeaderSize);
	bitmap_header_to_bytes(header, bitmap.data());
	const struct {
		const char* name;
		Bytes file;
		const char* size;
	} claims[] = {
		{"huge.mag", mag_claiming_areas(32760), "32760 x 32760"},
		{"huge.png", png_claiming_size(32000, 32000), "32000 x 32000"},
		{"huge.bits", bitmap, "30000 x 30000"},
		{"huge.ppm", bytes_of_text("P6 30000 30000 255\n"), "30000 x 30000"},
	};
	save(folder / "small.mag", encode_mag(patterned_index_image(16, 8, 16, 3)));
	const auto [smallStatus, smallMemory] = run_translate(
		{"convert", (folder / "small.mag").string(), (folder / "small.png").string()});
	ASSERT_EQ(smallStatus, 0);
	for (const auto& claim : claims) {
		save(folder / claim.name, claim.file);
		const std::string input = (folder / claim.name).string();
		const std::vector<std::vector<std::string>> commands = {
			{"convert", input, (folder / "out.png").string()},
			{"convert", input, (folder / "out.bits").string()},
			{"convert", input, (folder / "out.mag").string()},
			{"identify", input},
		};
		for (const auto& command : commands) {
			SCOPED_TRACE(command[0] + " " + command.back());
			const auto [status, memory] = run_translate(command, (folder / "errors.txt").string());
			EXPECT_EQ(status, 1);
			EXPECT_EQ(contents_of(folder / "errors.txt"), "halvorengraphe: " + input + ": too large: "
				+ claim.size + " pixels, more than the limit of 268435456 (--max-pixels)\n");
			if (!kSanitizerShadowsTheHeap) {
				EXPECT_LT(memory - smallMemory, kMaxGrowthKB) << "halvorengraphe used " << memory << " KB";
			}
		}
		fs::remove(folder / claim.name);
	}
	// Beyond what a bitmap stream can hold, whatever the limit.
	const struct {
		const char* name;
		Bytes file;
		const char* size;
	} unholdable[] = {
		{"huge.mag", huge_mag(false, false), "65536 x 65536"},
		{"huge.png", png_claiming_size(40000, 40000), "40000 x 40000"},
		{"huge.ppm", bytes_of_text("P6 60000 60000 255\n"), "60000 x 60000"},
	};
	for (const auto& claim : unholdable) {
		SCOPED_TRACE(claim.name);
		save(folder / claim.name, claim.file);
		const std::string input = (folder / claim.name).string();
		const auto [status, memory] = run_translate({"--max-pixels", "5000000000", "convert", input,
			(folder / "out.png").string()}, (folder / "errors.txt").string());
		EXPECT_EQ(status, 1);
		EXPECT_EQ(contents_of(folder / "errors.txt"), "halvorengraphe: " + input + ": too large: "
			+ claim.size + " pixels, more than a bitmap stream can hold\n");
		fs::remove(folder / claim.name);
	}
	EXPECT_EQ(files_in(folder), (std::vector<std::string>{"errors.txt", "small.mag", "small.png"}));
	fs::remove_all(folder);
}
#endif
