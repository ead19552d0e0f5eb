/*
 * Turns a file into a picture, or a picture into a MAG file, by letting the roster's add-on
 * translate to or from a B_RGB32 bitmap stream. Both decode_picture forms and probe_picture go
 * through decode_from, where an RgbStream receives the add-on's output and fills what a
 * PictureMaker provides; the probe's maker stops the work once the size is known. encode_mag
 * builds the bitmap stream, reduces its colours, sets the add-on's write mode and translates, in
 * that order. Error statuses and exceptions both end as a LoaderFailure.
 */
#include "picture_codec.h"

#include <cstring>
#include <mutex>
#include <new>

#include "../../kits/translation/bitmap_header.h"
#include "../../reduce/colour_reduction.h"
#include "byte_span_io.h"
#include "write_setting.h"

namespace {

constexpr const char* kReadableTypes[] = {"image/mag", "image/maki"};
constexpr const char* kMAGType = "image/mag";

// Ends a probe once the header is known; never leaves this file.
constexpr status_t kHeaderSeen = B_GENERAL_ERROR_BASE + 0x7f00;

// The roster may identify a stream as some other format, so the match is made on the exact MIME
// string.
bool readable(const translator_info& info)
{
	for (const char* type : kReadableTypes) {
		if (std::strcmp(info.MIME, type) == 0)
			return true;
	}
	return false;
}

LoaderFailure failure(FailureKind kind)
{
	return {kind, failure_text(kind)};
}

// Stops a decoding at the header: Prepare notes the size and returns an error status, so RgbStream
// never goes on to the rows, for which no memory was provided.
class SizeTaker : public PictureMaker {
public:
	status_t Prepare(uint32 width, uint32 height, RgbPicture*) override
	{
		fWidth = width;
		fHeight = height;
		return kHeaderSeen;
	}
	void Record(const PictureRecord& record) override { fRecord = record; }
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	PictureRecord fRecord;
};

// The type code under which the add-on writes MAG files.
std::optional<uint32> mag_type(const TranslatorRoster& roster)
{
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		const LoadedTranslator& translator = roster.TranslatorAt(i);
		for (size_t row = 0; row < translator.CountOutputFormats(); row++) {
			if (std::strcmp(translator.outputFormats[row].MIME, kMAGType) == 0)
				return translator.outputFormats[row].type;
		}
	}
	return std::nullopt;
}

// Bounds are inclusive: a 640 x 400 picture gets BRect(0, 0, 639, 399), 2560 bytes a row and
// 1,024,000 bytes of data after the header. Source rows are found by stride, so padding between
// them is skipped.
MemoryIO bitmap_stream_of(const RgbSource& picture)
{
	TranslatorBitmap header{};
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = BRect(0, 0, float(picture.width) - 1, float(picture.height) - 1);
	header.rowBytes = 4 * picture.width;
	header.colors = B_RGB32;
	header.dataSize = header.rowBytes * picture.height;
	std::vector<uint8> stream(kBitmapHeaderSize + size_t(header.dataSize));
	bitmap_header_to_bytes(header, stream.data());
	uint8* out = stream.data() + kBitmapHeaderSize;
	for (uint32 y = 0; y < picture.height; y++) {
		const uint8* in = picture.pixels + y * picture.stride;
		for (uint32 x = 0; x < picture.width; x++, in += picture.channels, out += 4) {
			out[0] = in[2];
			out[1] = in[1];
			out[2] = in[0];
			out[3] = 0;
		}
	}
	return MemoryIO(std::move(stream));
}

}  // namespace

std::string failure_text(FailureKind kind)
{
	switch (kind) {
		case FailureKind::kNotAPicture:
			return "not a MAKI or MAG image";
		case FailureKind::kDamaged:
			return "the MAKI or MAG image is damaged or cut short";
		case FailureKind::kTooLarge:
			return "the image is too large";
		case FailureKind::kNoMemory:
			return "not enough memory for the image";
		case FailureKind::kNotWritten:
			return "the image could not be written as MAG";
		case FailureKind::kUnreadable:
			return "the file could not be read";
	}
	return "failed";
}

namespace {

std::optional<LoaderFailure> decode_from(const TranslatorRoster& roster, BPositionIO& in,
	PictureMaker& maker, uint64 pixelCeiling, const RgbStream::Sized& sized = {})
{
	translator_info info{};
	if (roster.Identify(&in, &info, B_TRANSLATOR_BITMAP) != B_OK || !readable(info))
		return failure(FailureKind::kNotAPicture);
	RgbStream out(maker, pixelCeiling, sized);
	BMessage record;
	const status_t status = roster.Translate(&in, &info, &record, &out, B_TRANSLATOR_BITMAP);
	// Passed on even when the translation failed, so that a probe stopped at the header still gets
	// the record.
	maker.Record(picture_record_from_message(&record));
	// Asked before status is looked at, because RgbStream refuses an oversized picture with
	// B_NO_MEMORY, which would otherwise be reported as a lack of memory.
	if (out.OverCeiling())
		return LoaderFailure{FailureKind::kTooLarge, failure_text(FailureKind::kTooLarge) + ": "
			+ std::to_string(out.Width()) + " x " + std::to_string(out.Height())
			+ " pixels, more than the " + std::to_string(pixelCeiling) + " a picture may have here"};
	if (status == B_NO_MEMORY)
		return failure(FailureKind::kNoMemory);
	// Even B_OK counts as damage unless the last row has arrived in full.
	if (status != B_OK || !out.Complete())
		return failure(FailureKind::kDamaged);
	return std::nullopt;
}

// Runs a loader's work so that nothing it throws reaches the host
// program: the add-on's own calls return statuses, but the roster, the
// containers and the host's picture may throw on a lack of memory.
template <typename Work>
auto without_exceptions(Work work) -> decltype(work())
{
	// The catch blocks return a LoaderFailure, so work must return a type that one converts to,
	// such as the optional used by the callers here.
	try {
		return work();
	} catch (const std::bad_alloc&) {
		return failure(FailureKind::kNoMemory);
	} catch (...) {
		return failure(FailureKind::kDamaged);
	}
}

}  // namespace

std::optional<LoaderFailure> decode_picture(const TranslatorRoster& roster, const uint8* data,
	size_t size, PictureMaker& maker, uint64 pixelCeiling)
{
	return without_exceptions([&]() -> std::optional<LoaderFailure> {
		ByteSpanIO in(data, size);
		return decode_from(roster, in, maker, pixelCeiling);
	});
}

std::optional<LoaderFailure> decode_picture(const TranslatorRoster& roster, SourceIO& in,
	PictureMaker& maker, uint64 pixelCeiling)
{
	return without_exceptions([&]() -> std::optional<LoaderFailure> {
		// Reading starts under the allowance for the headers and is widened once the size is
		// known: for 640 x 400 to 1,048,576 + 4,096 + 4 * 656 * 400 = 2,102,272 bytes.
		auto result = decode_from(roster, in, maker, pixelCeiling,
			[&](uint32 width, uint32 height) { in.Allow(read_allowance(width, height)); });
		// A source that fails in mid-picture looks like a file cut short, so the source's own flag
		// decides which of the two is reported. It is asked first, ahead of the allowance.
		if (result && result->kind == FailureKind::kDamaged && in.Failed())
			return failure(FailureKind::kUnreadable);
		if (result && result->kind == FailureKind::kDamaged && in.WentTooFar())
			return LoaderFailure{FailureKind::kDamaged, failure_text(FailureKind::kDamaged)
				+ ": it asks for more data than a picture of its size holds"};
		return result;
	});
}

PictureProbe probe_picture(const TranslatorRoster& roster, const uint8* data, size_t size,
	uint64 pixelCeiling)
{
	PictureProbe probe;
	try {
		SizeTaker taker;
		ByteSpanIO in(data, size);
		auto result = decode_from(roster, in, taker, pixelCeiling);
		// The width stays 0 unless Prepare was called. Once it was, the failure that its status
		// brings about is expected and is dropped.
		probe.known = taker.fWidth != 0;
		// Without a size, a failure is final only if the picture is over the ceiling or no read
		// ran out of data. Otherwise known stays false and failure empty, which tells the caller
		// that more bytes may help.
		if (!probe.known && result && (result->kind == FailureKind::kTooLarge || !in.RanShort()))
			probe.failure = result;
		probe.width = taker.fWidth;
		probe.height = taker.fHeight;
		probe.record = taker.fRecord;
	} catch (...) {
		probe.known = false;
		probe.failure = failure(FailureKind::kNoMemory);
	}
	return probe;
}

namespace {

std::optional<LoaderFailure> encode_from(const TranslatorRoster& roster, const RgbSource& picture,
	int colours, std::vector<uint8>* file, const PictureRecord& record)
{
	const std::optional<uint32> magType = mag_type(roster);
	if (!magType)
		return failure(FailureKind::kNotWritten);
	MemoryIO bitmap = bitmap_stream_of(picture);
	// A picture of more colours than the file holds gets a palette of its
	// own, dithered, before the writer sees it; the writer then keeps every
	// colour it is given.
	ReductionChoice reduction;
	// Only 16 means 16; 0 and any other value give 256. The write mode below is chosen by the same
	// rule, so that it agrees with the palette made here.
	reduction.colours = colours == 16 ? 16 : 256;
	ReductionOutcome outcome;
	if (reduce_colours(*pixel_rows_of_stream(bitmap.Contents()), reduction, &outcome) != B_OK)
		return failure(FailureKind::kNoMemory);

	// The write setting is the add-on's, for the whole process: one save at
	// a time sets it and writes with it.
	static std::mutex writing;
	// Taken after the reduction, so that several saves can reduce side by side, and held until the
	// return, so that no other save changes the mode between setting and writing.
	std::lock_guard<std::mutex> lock(writing);
	if (choose_write_colours(roster, colours == 16 ? 16 : 256) != B_OK)
		return failure(FailureKind::kNotWritten);
	MemoryIO mag;
	// The translator field stays 0, so the roster picks the first add-on that identifies the
	// bitmap stream.
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	BMessage message;
	add_picture_record(record, &message);
	const status_t status = roster.Translate(&bitmap, &info, &message, &mag, *magType);
	if (status == B_NO_MEMORY)
		return failure(FailureKind::kNoMemory);
	if (status != B_OK)
		return failure(FailureKind::kNotWritten);
	*file = std::move(mag.Contents());
	return std::nullopt;
}

}  // namespace

std::optional<LoaderFailure> encode_mag(const TranslatorRoster& roster, const RgbSource& picture,
	int colours, std::vector<uint8>* file, const PictureRecord& record)
{
	return without_exceptions([&] { return encode_from(roster, picture, colours, file, record); });
}
