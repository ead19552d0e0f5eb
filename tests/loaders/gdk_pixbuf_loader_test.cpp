// The gdk-pixbuf loader as GTK programs use it: gdk-pixbuf finds it
// through a loaders cache made for the tests (GDK_PIXBUF_MODULE_FILE),
// recognises the files by content through a MIME database that knows the
// two types (XDG_DATA_DIRS), and must give exactly the add-on's pixels, whole or
// fed piece by piece, and a GError for every broken file.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "loader_cases.h"

namespace {

// gdk-pixbuf reads both variables once, when it first loads an image.
[[maybe_unused]] const bool kEnvironment = [] {
	::setenv("GDK_PIXBUF_MODULE_FILE", HG_PIXBUF_CACHE, 1);
	::setenv("XDG_DATA_DIRS", HG_TEST_SHARE ":/usr/share", 1);
	return true;
}();

struct PixbufResult {
	GdkPixbuf* pixbuf = nullptr;
	GError* error = nullptr;
	bool failedWhileFed = false;  // a write failed before the last piece

	~PixbufResult()
	{
		if (pixbuf)
			g_object_unref(pixbuf);
		if (error)
			g_error_free(error);
	}
};

RgbImage pixels_of(GdkPixbuf* pixbuf)
{
	return packed_rgb(gdk_pixbuf_read_pixels(pixbuf), size_t(gdk_pixbuf_get_rowstride(pixbuf)),
		uint32(gdk_pixbuf_get_width(pixbuf)), uint32(gdk_pixbuf_get_height(pixbuf)),
		unsigned(gdk_pixbuf_get_n_channels(pixbuf)));
}

void expect_same(const RgbImage& seen, const RgbImage& expected)
{
	ASSERT_EQ(seen.width, expected.width);
	ASSERT_EQ(seen.height, expected.height);
	EXPECT_TRUE(seen.rows == expected.rows) << "pixels differ";
}

void load_whole(const std::string& path, PixbufResult* result)
{
	result->pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &result->error);
}

// Fed in pieces of chunk bytes to a loader that learns the type by content
// (from the first 4 kB, which it holds back until then), or is told it.
void load_in_pieces(const std::vector<uint8>& file, size_t chunk, PixbufResult* result,
	const char* mimeType = nullptr)
{
	GdkPixbufLoader* loader = mimeType ? gdk_pixbuf_loader_new_with_mime_type(mimeType, nullptr)
		: gdk_pixbuf_loader_new();
	bool fine = true;
	for (size_t at = 0; fine && at < file.size(); at += chunk) {
		fine = gdk_pixbuf_loader_write(loader, file.data() + at, std::min(chunk, file.size() - at),
			&result->error);
		result->failedWhileFed = !fine && at + chunk < file.size();
	}
	if (fine && gdk_pixbuf_loader_close(loader, &result->error)) {
		result->pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
		g_object_ref(result->pixbuf);
	} else if (fine == false) {
		gdk_pixbuf_loader_close(loader, nullptr);
	}
	g_object_unref(loader);
}

RgbImage saved_and_read_back(const RgbImage& picture, const char* colours, std::vector<uint8>* file)
{
	GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(picture.rows.data(), GDK_COLORSPACE_RGB, FALSE, 8,
		int(picture.width), int(picture.height), int(picture.width * 3), nullptr, nullptr);
	gchar* buffer = nullptr;
	gsize size = 0;
	GError* error = nullptr;
	const gboolean saved = colours
		? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "mag", &error, "colors", colours, nullptr)
		: gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "mag", &error, nullptr);
	g_object_unref(pixbuf);
	EXPECT_TRUE(saved) << (error ? error->message : "");
	if (!saved) {
		g_clear_error(&error);
		return {};
	}
	file->assign(buffer, buffer + size);
	g_free(buffer);
	PixbufResult back;
	load_in_pieces(*file, 4096, &back);
	EXPECT_NE(back.pixbuf, nullptr) << (back.error ? back.error->message : "");
	return back.pixbuf ? pixels_of(back.pixbuf) : RgbImage{};
}

}  // namespace

TEST(GdkPixbufLoader, EveryPictureByContentAsTheAddOnDecodesIt)
{
	const std::vector<LoaderCase> pictures = every_picture();
	ASSERT_FALSE(pictures.empty());
	for (const LoaderCase& picture : pictures) {
		SCOPED_TRACE(picture.name);
		const RgbImage expected = addon_decoding(picture.file);
		ASSERT_GT(expected.width, 0u);
		const std::string path = file_without_extension(picture.name, picture.file);

		gint width = 0, height = 0;
		GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
		ASSERT_NE(format, nullptr) << "not recognised by content";
		// Each is a format of its own, so that saving a MAKI picture as MAG
		// is a conversion to the programs that save.
		const bool maki = picture.name.find(".mki") != std::string::npos;
		gchar* name = gdk_pixbuf_format_get_name(format);
		EXPECT_STREQ(name, maki ? "maki" : "mag");
		g_free(name);
		EXPECT_EQ(bool(gdk_pixbuf_format_is_writable(format)), !maki);
		EXPECT_EQ(uint32(width), expected.width);
		EXPECT_EQ(uint32(height), expected.height);

		PixbufResult whole;
		load_whole(path, &whole);
		ASSERT_NE(whole.pixbuf, nullptr) << whole.error->message;
		EXPECT_EQ(gdk_pixbuf_get_n_channels(whole.pixbuf), 3);
		EXPECT_FALSE(gdk_pixbuf_get_has_alpha(whole.pixbuf));
		expect_same(pixels_of(whole.pixbuf), expected);

		for (size_t chunk : {size_t(61), size_t(4096)}) {
			PixbufResult pieces;
			load_in_pieces(picture.file, chunk, &pieces);
			ASSERT_NE(pieces.pixbuf, nullptr) << pieces.error->message;
			expect_same(pixels_of(pieces.pixbuf), expected);
		}
	}
}

// File choosers and thumbnailers ask for a size; gdk-pixbuf scales what
// the loader decodes.
TEST(GdkPixbufLoader, LoadsAtTheSizeAsked)
{
	const std::vector<LoaderCase> pictures = every_picture();
	const LoaderCase& picture = pictures.front();
	const RgbImage full = addon_decoding(picture.file);
	const std::string path = file_without_extension(picture.name, picture.file);
	GError* error = nullptr;
	GdkPixbuf* scaled = gdk_pixbuf_new_from_file_at_size(path.c_str(), 64, 64, &error);
	ASSERT_NE(scaled, nullptr) << error->message;
	const uint32 longest = std::max(full.width, full.height);
	EXPECT_EQ(uint32(std::max(gdk_pixbuf_get_width(scaled), gdk_pixbuf_get_height(scaled))),
		std::min(longest, 64u));
	g_object_unref(scaled);
}

// The loader says it may be used on many threads at once.
TEST(GdkPixbufLoader, ManyThreadsAtOnce)
{
	const std::vector<LoaderCase> pictures = every_picture();
	std::vector<std::string> paths;
	std::vector<RgbImage> expected;
	for (const LoaderCase& picture : pictures) {
		paths.push_back(file_without_extension(picture.name, picture.file));
		expected.push_back(addon_decoding(picture.file));
	}
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int thread = 0; thread < 8; thread++) {
		threads.emplace_back([&, thread] {
			for (size_t i = 0; i < paths.size(); i++) {
				const size_t at = (i + size_t(thread)) % paths.size();
				PixbufResult result;
				load_whole(paths[at], &result);
				if (result.pixbuf == nullptr || pixels_of(result.pixbuf).rows != expected[at].rows)
					wrong++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong.load(), 0);
}

TEST(GdkPixbufLoader, BrokenFilesGiveAnErrorAndNoPicture)
{
	for (const BrokenCase& broken : broken_pictures()) {
		SCOPED_TRACE(broken.name);
		PixbufResult whole;
		load_whole(file_without_extension(broken.name, broken.file), &whole);
		EXPECT_EQ(whole.pixbuf, nullptr);
		ASSERT_NE(whole.error, nullptr);
		EXPECT_EQ(whole.error->domain, GDK_PIXBUF_ERROR);

		PixbufResult pieces;
		load_in_pieces(broken.file, 16, &pieces);
		EXPECT_EQ(pieces.pixbuf, nullptr);
		ASSERT_NE(pieces.error, nullptr);
		EXPECT_EQ(pieces.error->domain, GDK_PIXBUF_ERROR);
		// Programs say what went wrong from the code: a damaged file is
		// corrupt (so is one claiming more than the add-on decodes at all), a
		// claim beyond the ceiling needs more memory than is allowed, too
		// little of a file to know it is of an unknown type.
		int expected = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
		if (broken.claim == Claim::kBeyondTheCeiling)
			expected = GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
		if (!broken.known)
			expected = GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
		EXPECT_EQ(whole.error->code, expected) << whole.error->message;
		EXPECT_EQ(pieces.error->code, expected) << pieces.error->message;
		if (broken.claim == Claim::kBeyondTheCeiling) {
			EXPECT_NE(std::strstr(whole.error->message, "30000 x 30000 pixels"), nullptr)
				<< whole.error->message;
		}
		// A huge claim is refused as soon as the headers are in, not after
		// the whole file.
		PixbufResult typed;
		load_in_pieces(broken.file, 16, &typed, "image/mag");
		EXPECT_EQ(typed.pixbuf, nullptr);
		EXPECT_NE(typed.error, nullptr);
		if (broken.claim != Claim::kOrdinary) {
			EXPECT_TRUE(typed.failedWhileFed);
		}
	}
}

TEST(GdkPixbufLoader, HugeClaimsCostLittleMemory)
{
	for (const BrokenCase& broken : broken_pictures()) {
		if (broken.claim == Claim::kOrdinary)
			continue;
		SCOPED_TRACE(broken.name);
		// Written here, so that the child finds the suite's folder made.
		file_without_extension("huge", broken.file);
		const long kilobytes = peak_kilobytes_of(
			[](const std::vector<uint8>& file) {
				PixbufResult whole;
				load_whole(file_without_extension("huge", file), &whole);
				PixbufResult pieces;
				load_in_pieces(file, 16, &pieces);
			},
			broken.file);
		EXPECT_LT(kilobytes, 200 * 1024);
	}
}

// A MAG file whose comment runs on past what a header may take is refused
// once that much has come, whatever the size of the pieces it comes in.
TEST(GdkPixbufLoader, EndlessCommentIsRefusedAtTheAllowance)
{
	std::vector<uint8> file = {'M', 'A', 'K', 'I', '0', '2', ' ', ' '};
	file.resize(3 << 20, 'x');
	for (const size_t chunk : {size_t(1000), size_t(1024), size_t(4096)}) {
		SCOPED_TRACE(chunk);
		PixbufResult pieces;
		load_in_pieces(file, chunk, &pieces, "image/mag");
		EXPECT_EQ(pieces.pixbuf, nullptr);
		ASSERT_NE(pieces.error, nullptr);
		EXPECT_EQ(pieces.error->code, GDK_PIXBUF_ERROR_CORRUPT_IMAGE) << pieces.error->message;
		EXPECT_NE(std::strstr(pieces.error->message, "no picture header in its first 1048576 bytes"),
			nullptr) << pieces.error->message;
		EXPECT_TRUE(pieces.failedWhileFed);
	}
}

// A picture at the front of a 1.3 GB file, as a file manager may come
// upon in any folder: read whole or fed in pieces, the loader takes only
// the picture's bytes, within an address space of 1 GiB. The child ends
// with status 0 only when the picture came out as the add-on decodes it.
TEST(GdkPixbufLoader, HugeFilesAreReadOnlyAsFarAsThePictureNeeds)
{
	const long kilobytes = peak_kilobytes_reading_huge_file(
		[](const std::vector<uint8>& file) {
			const RgbImage expected = addon_decoding(file);
			PixbufResult whole;
			load_whole(picture_in_huge_file(file), &whole);
			if (whole.pixbuf == nullptr || pixels_of(whole.pixbuf).rows != expected.rows)
				::_exit(3);
			// Fed as a viewer feeds it: the picture, then the rest of the
			// file's zeros piece by piece.
			GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
			bool fine = gdk_pixbuf_loader_write(loader, file.data(), file.size(), nullptr);
			const std::vector<uint8> zeros(1 << 16);
			for (uint64 fed = file.size(); fine && fed < kHugeFileSize; fed += zeros.size())
				fine = gdk_pixbuf_loader_write(loader, zeros.data(), zeros.size(), nullptr);
			fine = gdk_pixbuf_loader_close(loader, nullptr) && fine;
			GdkPixbuf* fed = gdk_pixbuf_loader_get_pixbuf(loader);
			if (!fine || fed == nullptr || pixels_of(fed).rows != expected.rows)
				::_exit(4);
			g_object_unref(loader);
		});
	EXPECT_LT(kilobytes, 200 * 1024);
}

TEST(GdkPixbufLoader, SavesMAGThatReadsBackEqual)
{
	for (const SaveCase& test : save_cases()) {
		SCOPED_TRACE(test.name);
		const RgbImage picture = drawn_picture(61, 37, test.colours);
		std::vector<uint8> file;
		const RgbImage back = saved_and_read_back(picture, test.asked, &file);
		expect_saved(test, picture, file, back);
	}
}

// What an image viewer's "Save As" does with an unchanged MAKI picture
// given a .mag name: the source format is not the target's, so the picture
// is written anew as MAG; MAKI itself cannot be written.
TEST(GdkPixbufLoader, MAKISavedAsMAGIsConverted)
{
	for (const LoaderCase& picture : every_picture()) {
		if (picture.name.find(".mki") == std::string::npos)
			continue;
		SCOPED_TRACE(picture.name);
		PixbufResult loaded;
		load_whole(file_without_extension(picture.name, picture.file), &loaded);
		ASSERT_NE(loaded.pixbuf, nullptr) << loaded.error->message;

		gchar* buffer = nullptr;
		gsize size = 0;
		GError* error = nullptr;
		EXPECT_FALSE(gdk_pixbuf_save_to_buffer(loaded.pixbuf, &buffer, &size, "maki", &error, nullptr));
		g_clear_error(&error);
		ASSERT_TRUE(gdk_pixbuf_save_to_buffer(loaded.pixbuf, &buffer, &size, "mag", &error, nullptr))
			<< error->message;
		const std::vector<uint8> file(buffer, buffer + size);
		g_free(buffer);
		ASSERT_GT(file.size(), 8u);
		EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "MAKI02  ");
		PixbufResult back;
		load_in_pieces(file, 4096, &back);
		ASSERT_NE(back.pixbuf, nullptr) << back.error->message;
		expect_same(pixels_of(back.pixbuf), pixels_of(loaded.pixbuf));
	}
}

// A saved MAG file keeps the pixbuf's texts, or those the options give,
// as its user name and comment, which the loader tells again.
TEST(GdkPixbufLoader, SavedMAGKeepsTheTexts)
{
	struct Case {
		const char* name;
		const char* pixbufAuthor;  // the pixbuf's own option, as a loader set it
		const char* key;           // a save option, with its value
		const char* value;
		const char* author;        // as loaded back: without one, the writer's own name
		const char* comment;
	};
	const Case cases[] = {
		{"the pixbuf's", "\xE8\xAC\x8E", nullptr, nullptr, "\xE8\xAC\x8E", nullptr},
		{"an option's over the pixbuf's", "a", "tEXt::Author", "b", "b", nullptr},
		{"a comment, with what Shift-JIS lacks as ?", nullptr, "tEXt::Comment", "caf\xC3\xA9",
			"Halvorengraphe v002", "caf?"},
		{"none", nullptr, nullptr, nullptr, "Halvorengraphe v002", nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 8);
		gdk_pixbuf_fill(pixbuf, 0x336699ff);
		if (c.pixbufAuthor)
			gdk_pixbuf_set_option(pixbuf, "tEXt::Author", c.pixbufAuthor);
		gchar* buffer = nullptr;
		gsize size = 0;
		GError* error = nullptr;
		ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "mag", &error, c.key, c.value,
			nullptr)) << error->message;
		g_object_unref(pixbuf);
		const std::vector<uint8> file(buffer, buffer + size);
		g_free(buffer);
		PixbufResult back;
		load_in_pieces(file, 4096, &back);
		ASSERT_NE(back.pixbuf, nullptr) << back.error->message;
		auto option = [&](const char* key) {
			const gchar* value = gdk_pixbuf_get_option(back.pixbuf, key);
			return std::string(value ? value : "(none)");
		};
		EXPECT_EQ(option("tEXt::Author"), c.author);
		EXPECT_EQ(option("tEXt::Comment"), c.comment ? c.comment : "(none)");
	}
	// A text must be UTF-8.
	GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
	gchar* buffer = nullptr;
	gsize size = 0;
	GError* error = nullptr;
	EXPECT_FALSE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "mag", &error, "tEXt::Author",
		"\xFF", nullptr));
	ASSERT_NE(error, nullptr);
	EXPECT_EQ(error->code, GDK_PIXBUF_ERROR_BAD_OPTION);
	g_clear_error(&error);
	g_object_unref(pixbuf);
}

TEST(GdkPixbufLoader, RefusesUnknownSaveOptions)
{
	GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 8, 8);
	gdk_pixbuf_fill(pixbuf, 0x336699ff);
	struct Case {
		const char* key;
		const char* value;
	};
	for (const Case& option : {Case{"colors", "12"}, Case{"quality", "90"}}) {
		SCOPED_TRACE(option.key);
		gchar* buffer = nullptr;
		gsize size = 0;
		GError* error = nullptr;
		EXPECT_FALSE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "mag", &error, option.key,
			option.value, nullptr));
		ASSERT_NE(error, nullptr);
		EXPECT_EQ(error->code, GDK_PIXBUF_ERROR_BAD_OPTION);
		g_clear_error(&error);
	}
	// A picture with alpha is written without it.
	GError* error = nullptr;
	const std::string path = file_without_extension("with alpha", {}) + ".mag";
	EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "mag", &error, nullptr));
	GdkPixbuf* back = gdk_pixbuf_new_from_file(path.c_str(), &error);
	ASSERT_NE(back, nullptr) << error->message;
	EXPECT_EQ(count_colours(pixels_of(back)), 1u);
	const uint8* first = gdk_pixbuf_read_pixels(back);
	EXPECT_EQ(first[0], 0x33);
	EXPECT_EQ(first[1], 0x66);
	EXPECT_EQ(first[2], 0x99);
	EXPECT_TRUE(gdk_pixbuf_format_is_save_option_supported(
		gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr), "colors"));
	g_object_unref(back);
	g_object_unref(pixbuf);
}

// Programs that only open pictures (image viewers' thumbnailers, for one)
// must not be made to map the display's libraries by the add-on.
TEST(GdkPixbufLoader, MapsNoDisplayLibrary)
{
	const std::vector<LoaderCase> pictures = every_picture();
	ASSERT_FALSE(pictures.empty());
	PixbufResult whole;
	load_whole(file_without_extension(pictures.front().name, pictures.front().file), &whole);
	ASSERT_NE(whole.pixbuf, nullptr) << whole.error->message;

	FILE* maps = std::fopen("/proc/self/maps", "r");
	ASSERT_NE(maps, nullptr);
	std::string mapped;
	char line[4096];
	while (std::fgets(line, sizeof line, maps) != nullptr)
		mapped += line;
	std::fclose(maps);
	ASSERT_NE(mapped.find("Halvorengraphe.so"), std::string::npos) << "the add-on is not loaded";
	for (const char* library : {"libX11.", "libXft.", "libfontconfig.", "libfreetype."})
		EXPECT_EQ(mapped.find(library), std::string::npos) << library;
}
