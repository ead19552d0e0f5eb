// The gdk-pixbuf loader of MAKI and MAG images. It decodes and encodes
// only through the translator add-on (see ../common), so that every GTK
// program reads exactly what the add-on reads: whole files, and files fed
// piece by piece as viewers load them. Saving writes MAG, with the option
// "colors" ("16" or "256"). It is built twice, once for each format (a
// gdk-pixbuf module registers one): MAKI read only, MAG read and written,
// so that a program saving a MAKI picture as MAG sees another format and
// converts it instead of copying the file.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/addon_roster.h"
#include "../common/picture_codec.h"
#include "../common/source_io.h"

namespace {

const TranslatorRoster* roster_or_error(GError** error)
{
	std::string problem;
	const TranslatorRoster* roster
		= addon_roster({HG_TRANSLATORS_FROM_MODULE, HG_BUILD_TRANSLATORS_FROM_MODULE}, &problem);
	if (roster == nullptr)
		g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "%s", problem.c_str());
	return roster;
}

void set_failure(GError** error, const LoaderFailure& failure)
{
	GdkPixbufError code = GDK_PIXBUF_ERROR_FAILED;
	switch (failure.kind) {
		case FailureKind::kNotAPicture:
			code = GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
			break;
		case FailureKind::kDamaged:
			code = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
			break;
		case FailureKind::kTooLarge:
		case FailureKind::kNoMemory:
			code = GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
			break;
		case FailureKind::kNotWritten:
		case FailureKind::kUnreadable:
			code = GDK_PIXBUF_ERROR_FAILED;
			break;
	}
	g_set_error(error, GDK_PIXBUF_ERROR, code, "%s", failure.text.c_str());
}

// Makes the pixbuf when the size is known, or fills one made before.
class PixbufMaker : public PictureMaker {
public:
	explicit PixbufMaker(GdkPixbuf* made = nullptr) : fPixbuf(made) {}
	~PixbufMaker() override
	{
		if (fPixbuf)
			g_object_unref(fPixbuf);
	}

	status_t Prepare(uint32 width, uint32 height, RgbPicture* picture) override
	{
		if (fPixbuf == nullptr)
			fPixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, int(width), int(height));
		if (fPixbuf == nullptr)
			return B_NO_MEMORY;
		if (uint32(gdk_pixbuf_get_width(fPixbuf)) != width
			|| uint32(gdk_pixbuf_get_height(fPixbuf)) != height)
			return B_BAD_VALUE;
		picture->pixels = gdk_pixbuf_get_pixels(fPixbuf);
		picture->stride = size_t(gdk_pixbuf_get_rowstride(fPixbuf));
		return B_OK;
	}

	// As the PNG loader tells a PNG's texts, so that viewers show them.
	void Record(const PictureRecord& record) override
	{
		if (fPixbuf == nullptr)
			return;
		if (!record.author.empty())
			gdk_pixbuf_set_option(fPixbuf, "tEXt::Author", record.author.c_str());
		if (!record.comment.empty())
			gdk_pixbuf_set_option(fPixbuf, "tEXt::Comment", record.comment.c_str());
	}

	// The caller's reference.
	GdkPixbuf* Take()
	{
		GdkPixbuf* pixbuf = fPixbuf;
		fPixbuf = nullptr;
		return pixbuf;
	}

private:
	GdkPixbuf* fPixbuf;
};

// The file is read as the add-on asks for it, from where it stands: a
// small picture at the front of a huge file costs only its own bytes.
GdkPixbuf* load_whole_file(FILE* file, GError** error)
{
	const TranslatorRoster* roster = roster_or_error(error);
	if (roster == nullptr)
		return nullptr;
	const off_t start = ::ftello(file);
	SourceIO::SeekTo seekTo;
	if (start >= 0)
		seekTo = [file, start](uint64 offset) {
			return ::fseeko(file, start + off_t(offset), SEEK_SET) == 0;
		};
	SourceIO in(
		[file](void* buffer, size_t size) -> ssize_t {
			const size_t count = std::fread(buffer, 1, size, file);
			return count == 0 && std::ferror(file) ? -1 : ssize_t(count);
		},
		seekTo);
	PixbufMaker maker;
	if (auto failure = decode_picture(*roster, in, maker)) {
		set_failure(error, *failure);
		return nullptr;
	}
	return maker.Take();
}

// A file fed piece by piece. The add-on decodes whole files, so the
// pieces are kept; the headers at the front tell the size (and the host
// gets its empty pixbuf) as soon as they are there, and the pixels come
// when the last piece has. Only as much is kept as the add-on would read
// of a file (read_allowance): what lies beyond, however long, is
// dropped as it comes.
struct Progressive {
	GdkPixbufModuleSizeFunc sizeFunc;
	GdkPixbufModulePreparedFunc preparedFunc;
	GdkPixbufModuleUpdatedFunc updatedFunc;
	gpointer userData;
	const TranslatorRoster* roster;
	std::vector<uint8> data;
	// The headers are looked for again only when the data has doubled, so
	// a long comment costs no more than reading it twice.
	size_t nextProbe = 64;
	bool sized = false;
	uint32 width = 0;
	uint32 height = 0;
	bool declined = false;  // the host asked for the size only
	GdkPixbuf* pixbuf = nullptr;

	~Progressive()
	{
		if (pixbuf)
			g_object_unref(pixbuf);
	}

	// Tells the host the size and hands it the pixbuf to come.
	bool Size(const PictureProbe& probe, GError** error)
	{
		sized = true;
		width = probe.width;
		height = probe.height;
		// Only a size of none, which the host asks for when it wants the size
		// alone, changes the loading: gdk-pixbuf scales to any other itself.
		int askedWidth = int(probe.width);
		int askedHeight = int(probe.height);
		if (sizeFunc) {
			sizeFunc(&askedWidth, &askedHeight, userData);
			if (askedWidth == 0 || askedHeight == 0) {
				declined = true;
				return true;
			}
		}
		pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, int(probe.width), int(probe.height));
		if (pixbuf == nullptr) {
			set_failure(error, {FailureKind::kNoMemory, failure_text(FailureKind::kNoMemory)});
			return false;
		}
		gdk_pixbuf_fill(pixbuf, 0);
		if (preparedFunc)
			preparedFunc(pixbuf, nullptr, userData);
		return true;
	}

	bool Probe(GError** error)
	{
		PictureProbe probe = probe_picture(*roster, data.data(), data.size());
		if (probe.failure) {
			set_failure(error, *probe.failure);
			return false;
		}
		if (!probe.known)
			return true;
		return Size(probe, error);
	}
};

gpointer begin_load(GdkPixbufModuleSizeFunc sizeFunc, GdkPixbufModulePreparedFunc preparedFunc,
	GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData, GError** error)
{
	const TranslatorRoster* roster = roster_or_error(error);
	if (roster == nullptr)
		return nullptr;
	return new Progressive{sizeFunc, preparedFunc, updatedFunc, userData, roster, {}};
}

gboolean load_increment(gpointer context, const guchar* buffer, guint size, GError** error)
{
	auto* progressive = static_cast<Progressive*>(context);
	const uint64 allowed = progressive->sized
		? read_allowance(progressive->width, progressive->height) : read_allowance();
	const uint64 held = progressive->data.size();
	const size_t kept = held >= allowed ? 0 : size_t(std::min<uint64>(size, allowed - held));
	progressive->data.insert(progressive->data.end(), buffer, buffer + kept);
	if (progressive->sized || progressive->data.size() < progressive->nextProbe)
		return TRUE;
	// Probes come at each doubling, and at the allowance, where the data
	// kept stops growing: pieces of any size reach that last probe.
	progressive->nextProbe = size_t(std::min<uint64>(2 * progressive->data.size(), allowed));
	if (!progressive->Probe(error))
		return FALSE;
	if (!progressive->sized && progressive->data.size() >= allowed) {
		set_failure(error, {FailureKind::kDamaged, failure_text(FailureKind::kDamaged)
			+ ": no picture header in its first " + std::to_string(allowed) + " bytes"});
		return FALSE;
	}
	return TRUE;
}

gboolean stop_load(gpointer context, GError** error)
{
	std::unique_ptr<Progressive> progressive(static_cast<Progressive*>(context));
	if (!progressive->sized && !progressive->Probe(error))
		return FALSE;
	if (progressive->declined)
		return TRUE;
	PixbufMaker maker(progressive->pixbuf ? GDK_PIXBUF(g_object_ref(progressive->pixbuf)) : nullptr);
	const std::vector<uint8>& data = progressive->data;
	if (auto failure = decode_picture(*progressive->roster, data.data(), data.size(), maker)) {
		set_failure(error, *failure);
		return FALSE;
	}
	GdkPixbuf* pixbuf = maker.Take();
	if (progressive->pixbuf == nullptr && progressive->preparedFunc)
		progressive->preparedFunc(pixbuf, nullptr, progressive->userData);
	if (progressive->updatedFunc)
		progressive->updatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf),
			gdk_pixbuf_get_height(pixbuf), progressive->userData);
	g_object_unref(pixbuf);
	return TRUE;
}

constexpr const char* kColoursOption = "colors";
// The texts a MAG file keeps, under the keys of gdk-pixbuf's PNG saver.
constexpr const char* kAuthorOption = "tEXt::Author";
constexpr const char* kCommentOption = "tEXt::Comment";

// The module's entries as gdk-pixbuf calls them: whatever goes wrong
// inside, the program that loads a picture gets an error, never an
// exception it cannot catch.
template <typename Result, typename Work>
Result guarded(GError** error, Result failed, Work work)
{
	try {
		return work();
	} catch (...) {
		if (error && *error == nullptr)
			set_failure(error, {FailureKind::kNoMemory, failure_text(FailureKind::kNoMemory)});
		return failed;
	}
}

gboolean save_to_callback(GdkPixbufSaveFunc saveFunc, gpointer userData, GdkPixbuf* pixbuf,
	gchar** keys, gchar** values, GError** error)
{
	int colours = kDefaultMAGColours;
	// The pixbuf's own texts (as a MAG or PNG file loaded told them) unless
	// the options give others.
	PictureRecord record;
	const gchar* author = gdk_pixbuf_get_option(pixbuf, kAuthorOption);
	const gchar* comment = gdk_pixbuf_get_option(pixbuf, kCommentOption);
	record.author = author ? author : "";
	record.comment = comment ? comment : "";
	for (size_t i = 0; keys && keys[i]; i++) {
		if (std::strcmp(keys[i], kAuthorOption) == 0 || std::strcmp(keys[i], kCommentOption) == 0) {
			if (!g_utf8_validate(values[i], -1, nullptr)) {
				g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
					"\"%s\" takes UTF-8 text", keys[i]);
				return FALSE;
			}
			(std::strcmp(keys[i], kAuthorOption) == 0 ? record.author : record.comment) = values[i];
			continue;
		}
		if (std::strcmp(keys[i], kColoursOption) != 0) {
			g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
				"MAG files take only the options \"%s\", \"%s\" and \"%s\", not \"%s\"",
				kColoursOption, kAuthorOption, kCommentOption, keys[i]);
			return FALSE;
		}
		if (std::strcmp(values[i], "16") != 0 && std::strcmp(values[i], "256") != 0) {
			g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
				"\"%s\" is 16 or 256, not \"%s\"", kColoursOption, values[i]);
			return FALSE;
		}
		colours = std::atoi(values[i]);
	}
	const TranslatorRoster* roster = roster_or_error(error);
	if (roster == nullptr)
		return FALSE;
	RgbSource source;
	source.pixels = gdk_pixbuf_read_pixels(pixbuf);
	source.stride = size_t(gdk_pixbuf_get_rowstride(pixbuf));
	source.width = uint32(gdk_pixbuf_get_width(pixbuf));
	source.height = uint32(gdk_pixbuf_get_height(pixbuf));
	source.channels = unsigned(gdk_pixbuf_get_n_channels(pixbuf));
	if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || source.channels < 3) {
		g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION,
			"only pixbufs of 8-bit RGB samples are written as MAG");
		return FALSE;
	}
	std::vector<uint8> file;
	if (auto failure = encode_mag(*roster, source, colours, &file, record)) {
		set_failure(error, *failure);
		return FALSE;
	}
	return saveFunc(reinterpret_cast<const gchar*>(file.data()), file.size(), error, userData);
}

gboolean write_to_file(const gchar* buffer, gsize count, GError** error, gpointer file)
{
	if (std::fwrite(buffer, 1, count, static_cast<FILE*>(file)) == count)
		return TRUE;
	g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED, "the MAG file could not be written");
	return FALSE;
}

gboolean save(FILE* file, GdkPixbuf* pixbuf, gchar** keys, gchar** values, GError** error)
{
	return save_to_callback(write_to_file, file, pixbuf, keys, values, error);
}

gboolean is_save_option_supported(const gchar* key)
{
	return std::strcmp(key, kColoursOption) == 0 || std::strcmp(key, kAuthorOption) == 0
		|| std::strcmp(key, kCommentOption) == 0;
}

// What each of the two modules registers.
struct PixbufFormat {
	const char* name;
	const char* description;
	const GdkPixbufModulePattern* signatures;
	const gchar* const* mimeTypes;
	const gchar* const* extensions;
	bool writable;
};

const GdkPixbufModulePattern kMAGSignatures[] = {
	{const_cast<gchar*>("MAKI02  "), nullptr, 100},
	{nullptr, nullptr, 0},
};
const GdkPixbufModulePattern kMAKISignatures[] = {
	{const_cast<gchar*>("MAKI01A "), nullptr, 100},
	{const_cast<gchar*>("MAKI01B "), nullptr, 100},
	{nullptr, nullptr, 0},
};
const gchar* const kMAGMimeTypes[] = {"image/mag", nullptr};
const gchar* const kMAKIMimeTypes[] = {"image/maki", nullptr};
const gchar* const kMAGExtensions[] = {"mag", nullptr};
const gchar* const kMAKIExtensions[] = {"mki", nullptr};

constexpr PixbufFormat kFormats[] = {
	{"mag", "MAG images", kMAGSignatures, kMAGMimeTypes, kMAGExtensions, true},
	{"maki", "MAKI images", kMAKISignatures, kMAKIMimeTypes, kMAKIExtensions, false},
};
#ifdef HG_PIXBUF_FORMAT_MAKI
constexpr const PixbufFormat& kFormat = kFormats[1];
#else
constexpr const PixbufFormat& kFormat = kFormats[0];
#endif

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module)
{
	module->load = [](FILE* file, GError** error) {
		return guarded<GdkPixbuf*>(error, nullptr, [&] { return load_whole_file(file, error); });
	};
	module->begin_load = [](GdkPixbufModuleSizeFunc sizeFunc,
							 GdkPixbufModulePreparedFunc preparedFunc,
							 GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData,
							 GError** error) {
		return guarded<gpointer>(error, nullptr,
			[&] { return begin_load(sizeFunc, preparedFunc, updatedFunc, userData, error); });
	};
	module->stop_load = [](gpointer context, GError** error) {
		return guarded<gboolean>(error, FALSE, [&] { return stop_load(context, error); });
	};
	module->load_increment = [](gpointer context, const guchar* buffer, guint size,
								 GError** error) {
		return guarded<gboolean>(error, FALSE,
			[&] { return load_increment(context, buffer, size, error); });
	};
	if (!kFormat.writable)
		return;
	module->save = [](FILE* file, GdkPixbuf* pixbuf, gchar** keys, gchar** values,
					   GError** error) {
		return guarded<gboolean>(error, FALSE,
			[&] { return save(file, pixbuf, keys, values, error); });
	};
	module->save_to_callback = [](GdkPixbufSaveFunc saveFunc, gpointer userData,
								   GdkPixbuf* pixbuf, gchar** keys, gchar** values,
								   GError** error) {
		return guarded<gboolean>(error, FALSE, [&] {
			return save_to_callback(saveFunc, userData, pixbuf, keys, values, error);
		});
	};
	module->is_save_option_supported = is_save_option_supported;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info)
{
	info->name = const_cast<gchar*>(kFormat.name);
	info->signature = const_cast<GdkPixbufModulePattern*>(kFormat.signatures);
	info->domain = const_cast<gchar*>("halvorengraphe");
	info->description = const_cast<gchar*>(kFormat.description);
	info->mime_types = const_cast<gchar**>(kFormat.mimeTypes);
	info->extensions = const_cast<gchar**>(kFormat.extensions);
	info->flags = GDK_PIXBUF_FORMAT_THREADSAFE | (kFormat.writable ? GDK_PIXBUF_FORMAT_WRITABLE : 0);
	info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
