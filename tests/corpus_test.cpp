// Real MAG files and files made by other encoders, each against the
// bitmap stream it must translate to. The collection lives outside the
// project (support/corpus.h says what happens without it).
#include <gtest/gtest.h>

#include <filesystem>

#include "kits/translation/translation_defs.h"
#include "support/corpus.h"
#include "support/translation_fixture.h"
#include "support/type_codes.h"

namespace fs = std::filesystem;

namespace {

struct CorpusFile {
	fs::path file, expected;
};

// mag/NAME.mag with expected/NAME.bits, and made/NAME.* with made/NAME.bits.
std::vector<CorpusFile> corpus_files(const fs::path& root)
{
	std::vector<CorpusFile> files;
	for (const auto& entry : fs::directory_iterator(root / "mag"))
		files.push_back({entry.path(), root / "expected" / entry.path().stem().concat(".bits")});
	for (const auto& entry : fs::directory_iterator(root / "made")) {
		if (entry.path().extension() != ".bits")
			files.push_back({entry.path(), fs::path(entry.path()).replace_extension(".bits")});
	}
	std::sort(files.begin(), files.end(),
		[](const CorpusFile& a, const CorpusFile& b) { return a.file < b.file; });
	return files;
}

}  // namespace

TEST(Corpus, EveryFileTranslatesToItsExpectedStream)
{
	const fs::path root = HG_CORPUS_DIR;
	HG_NEED_CORPUS(root / "mag", root / "made");
	const std::vector<CorpusFile> files = corpus_files(root);
	EXPECT_GE(files.size(), 18u);
	for (const CorpusFile& corpus : files) {
		SCOPED_TRACE(corpus.file.string());
		const std::vector<uint8> data = read_file_bytes(corpus.file);
		const std::vector<uint8> expected = read_file_bytes(corpus.expected);
		ASSERT_FALSE(data.empty());
		ASSERT_FALSE(expected.empty());
		// Whatever type the host reports, the signature decides; and none of
		// these files has the 200-line flag, so both read settings agree.
		for (uint32 reported : {kMAG, kMAKI}) {
			for (int8 mode : {int8(0), int8(1)}) {
				ReadModeScope scope(mode);
				TranslationResult result = translate_bytes(data, reported, B_TRANSLATOR_BITMAP);
				ASSERT_EQ(result.status, B_OK);
				EXPECT_EQ(result.outputSize, expected.size());
				EXPECT_TRUE(result.output == expected) << "pixels differ";
			}
		}
	}
}
