// The fonts of the display part: the font file fontconfig picks for a
// font, rendered glyph by glyph with FreeType. One lock guards the font
// library, so any thread may measure and draw.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "../interface/glyph_cache.h"
#include "../interface/display_entries.h"

namespace {

// Held for the whole of each entry, callbacks included, because a face has one glyph slot that the
// next load overwrites. The mutex is not recursive, so a draw callback must not call these
// entries.
std::mutex library_lock;

// One face per font pattern, kept for the life of the process.
struct FaceCache {
	// Null when FreeType could not start; face_for() then finds no face.
	FT_Library library = nullptr;
	std::map<std::string, FT_Face> faces;
};

FaceCache& cache()
{
	// Never deleted, so text can still be measured while other statics are being destroyed at
	// exit.
	static FaceCache* faces = [] {
		auto* created = new FaceCache;
		if (FT_Init_FreeType(&created->library) != 0)
			created->library = nullptr;
		return created;
	}();
	return *faces;
}

// Returns the cached face for the font's pattern text, or has fontconfig choose a file and opens
// it. The caller must hold library_lock.
FT_Face face_for(const BFont& font)
{
	FaceCache& faces = cache();
	std::string pattern_text = font.Pattern();
	auto found = faces.faces.find(pattern_text);
	if (found != faces.faces.end())
		return found->second;

	FT_Face face = nullptr;
	FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
	if (faces.library != nullptr && pattern != nullptr) {
		// The configuration's rules and the defaults must be filled in before FcFontMatch() is
		// called.
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		FcPattern* match = FcFontMatch(nullptr, pattern, &result);
		FcChar8* file = nullptr;
		int index = 0;
		if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
			// A font collection holds several faces in one file; the index says which, and stays 0
			// when the pattern has none.
			FcPatternGetInteger(match, FC_INDEX, 0, &index);
			if (FT_New_Face(faces.library, reinterpret_cast<const char*>(file), index, &face) != 0)
				face = nullptr;
		}
		// The file name belongs to the match, so it is released only after FT_New_Face() has used
		// it.
		if (match != nullptr)
			FcPatternDestroy(match);
	}
	if (pattern != nullptr)
		FcPatternDestroy(pattern);
	if (face != nullptr)
		FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(font.Size())));
	// A failure is stored as null too, so the search is not repeated for that pattern.
	faces.faces[pattern_text] = face;
	return face;
}

// The next code point of UTF-8 text; a malformed byte stands for itself.
uint32 next_code_point(const char*& text)
{
	auto byte = [&](int i) { return uint32(uint8(text[i])); };
	uint32 lead = byte(0);
	int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
		: (lead >> 3) == 0x1E ? 4 : 1;
	// A missing continuation byte cuts the length to 1, which also ends the loop. The terminating
	// NUL fails this test, so a truncated sequence is not read past the end.
	for (int i = 1; i < length; i++) {
		if ((byte(i) & 0xC0) != 0x80)
			length = 1;
	}
	// The mask keeps the lead byte's payload. For C3 A9 the length is 2, the lead gives 3, and (3
	// << 6) | 0x29 is 0xE9.
	uint32 code = length == 1 ? lead : lead & (0x7F >> length);
	for (int i = 1; i < length; i++)
		code = (code << 6) | (byte(i) & 0x3F);
	text += length;
	return code;
}

template <typename Visit>
void for_each_glyph(FT_Face face, const char* text, FT_Int32 load_flags, Visit visit)
{
	float pen = 0.0f;
	while (*text != '\0') {
		uint32 code = next_code_point(text);
		// A character that cannot be loaded is skipped and takes up no width.
		if (FT_Load_Char(face, code, load_flags) != 0)
			continue;
		visit(pen, face->glyph);
		// FreeType advances are in 1/64 pixel, so 640 moves the pen by 10.
		pen += float(face->glyph->advance.x) / 64.0f;
	}
}

}  // namespace

float display_text_advance(const BFont* font, const char* text)
{
	std::lock_guard guard(library_lock);
	FT_Face face = face_for(*font);
	if (face == nullptr || text == nullptr)
		return 0.0f;
	float width = 0.0f;
	// Each glyph overwrites the width with its right-hand pen position, so the last one leaves the
	// total; empty text gives 0.
	for_each_glyph(face, text, FT_LOAD_DEFAULT,
		[&](float pen, FT_GlyphSlot glyph) { width = pen + float(glyph->advance.x) / 64.0f; });
	return width;
}

bool display_text_height(const BFont* font, font_height* height)
{
	std::lock_guard guard(library_lock);
	FT_Face face = face_for(*font);
	if (face == nullptr)
		return false;
	const FT_Size_Metrics& metrics = face->size->metrics;
	float ascent = float(metrics.ascender) / 64.0f;
	// FreeType's descender is negative below the baseline. With 704, -192 and a height of 960, the
	// ascent is 11, the descent 3 and the leading 15 - 11 - 3 = 1.
	float descent = -float(metrics.descender) / 64.0f;
	*height = {ascent, descent, float(metrics.height) / 64.0f - ascent - descent};
	return true;
}

void display_rasterise_text(const BFont* font, const char* text,
	const std::function<void(float penX, const GlyphCoverage&)>* draw)
{
	std::lock_guard guard(library_lock);
	FT_Face face = face_for(*font);
	if (face == nullptr || text == nullptr)
		return;
	// FreeType counts bitmap_top upwards from the baseline, so it is negated for rows that grow
	// downwards: 9 becomes -9. The buffer is valid only during the callback.
	for_each_glyph(face, text, FT_LOAD_RENDER, [&](float pen, FT_GlyphSlot glyph) {
		const FT_Bitmap& bitmap = glyph->bitmap;
		// Only 8-bit grey bitmaps stored top row first are drawn; a negative pitch means the rows
		// run upwards.
		if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < int(bitmap.width))
			return;
		(*draw)(pen, GlyphCoverage{glyph->bitmap_left, -glyph->bitmap_top, int(bitmap.width),
			int(bitmap.rows), bitmap.pitch, bitmap.buffer});
	});
}
