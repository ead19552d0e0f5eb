// The built add-on file, loaded the way a host loads it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "kits/translation/translator_roster.h"
#include "support/recording_stream.h"
#include "support/type_codes.h"

namespace {

// Builds 64 bytes, a 32-byte prologue and a 32-byte header, with no palette or pixel data after
// them.
std::vector<uint8> small_mag_head()
{
	std::string prologue = "MAKI02  TEST                   ";
	std::vector<uint8> file(prologue.begin(), prologue.end());
	// The text is 31 characters long, so this byte lands at offset 31 and the header starts at 32.
	file.push_back(0x1A);
	file.resize(64, 0);
	// The top bit of header byte 3 selects 256 colours, which the format name expected below
	// depends on.
	file[32 + 3] = 0x80;
	return file;
}

}  // namespace

TEST(Roster, LoadsTheAddonFileByPath)
{
	TranslatorRoster roster;
	std::string error;
	ASSERT_EQ(roster.AddTranslator(HG_ADDON_PATH, &error), B_OK) << error;
	// Must hold before index 0 is read.
	ASSERT_EQ(roster.CountTranslators(), 1u);
	const LoadedTranslator& addon = roster.TranslatorAt(0);
	EXPECT_STREQ(addon.name, "Halvorengraphe");
	EXPECT_EQ(addon.version, 0);
	EXPECT_EQ(addon.CountInputFormats(), 3u);
	EXPECT_EQ(addon.CountOutputFormats(), 2u);
	EXPECT_TRUE(addon.CanWrite(kMAG));

	MemoryIO mag(small_mag_head());
	translator_info info{};
	ASSERT_EQ(roster.Identify(&mag, &info), B_OK);
	EXPECT_EQ(info.type, kMAG);
	EXPECT_EQ(info.translator, addon.id);
	EXPECT_STREQ(info.name, "MAG bitmap format, (256 colors)");
	EXPECT_EQ(mag.Position(), 0);  // put back for the translation

	// Equal types through the roster: the pass-through copy.
	MemoryIO out;
	ASSERT_EQ(roster.Translate(&mag, &info, nullptr, &out, kMAG), B_OK);
	EXPECT_EQ(out.Contents(), small_mag_head());

	// Longer than the 64-byte head accepted above, so the content, not a short read, causes the
	// refusal.
	MemoryIO junk(std::vector<uint8>(100, 'x'));
	EXPECT_EQ(roster.Identify(&junk, &info), B_NO_TRANSLATOR);
}

TEST(Roster, AddonExportsOnlyTheProtocol)
{
	void* handle = dlopen(HG_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(handle, nullptr) << dlerror();
	// Variables and C functions would show under their plain names, but a C++ function only under
	// its mangled one, so ReadMAKI is looked up both ways.
	for (const char* internal : {"ReadMAKI", "WriteMAKI", "rmode", "wmode", "mag_dx", "rb", "wb",
			 "_Z8ReadMAKIP11BPositionIOS0_P8BMessage"})
		EXPECT_EQ(dlsym(handle, internal), nullptr) << internal;
	dlclose(handle);
}

TEST(Roster, RefusesFilesThatAreNotAddons)
{
	TranslatorRoster roster;
	std::string error;
	EXPECT_NE(roster.AddTranslator("/nonexistent/addon.so", &error), B_OK);
	EXPECT_FALSE(error.empty());
	EXPECT_EQ(roster.CountTranslators(), 0u);
}
