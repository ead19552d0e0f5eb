#include "host/pipeline/conversion.h"

#include "codecs/mag_record.h"
#include "kits/support/byte_order.h"
#include "kits/support/stream_io.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "kits/translation/pixel_ceiling.h"
#include "host/pipeline/bitmap_input.h"
#include "host/pipeline/failure_reasons.h"
#include "host/records/file_description.h"
#include "host/pipeline/fit.h"
#include "host/pipeline/header_sink.h"
#include "host/pipeline/held_bitmap.h"
#include "host/files/input_source.h"
#include "host/pipeline/levels_check.h"
#include "host/files/output_file.h"
#include "host/pipeline/palette_preparation.h"
#include "host/pipeline/pixel_limit.h"
#include "host/pipeline/scale.h"
#include "host/pipeline/record_message.h"
#include "host/pipeline/span_stream.h"
#include "host/pipeline/stage_chain.h"
#include "host/pipeline/stream_pipe.h"
#include "host/records/stored_size.h"

std::optional<std::string> decode_into_bitmap(const TranslatorRoster& roster,
	WatchedStream& input, uint64 pixelLimit, BPositionIO* sink, BMessage* record)
{
	translator_info info{};
	status_t status = roster.Identify(&input, &info, B_TRANSLATOR_BITMAP);
	if (status != B_OK)
		return unidentified_reason(status, input);
	if (info.type == B_TRANSLATOR_BITMAP) {
		if (auto failure = check_bitmap_input(input, pixelLimit))
			return failure;
	} else if (const std::optional<StoredSize> size = stored_size_of(input)) {
		if (auto refusal = size_refusal(size->width, size->height, pixelLimit))
			return refusal;
	}
	input.Reset();
	WatchedStream watched(sink);
	PixelLimitStream limited(&watched, pixelLimit);
	status = roster.Translate(&input, &info, record, &limited, B_TRANSLATOR_BITMAP);
	if (limited.Refusal())
		return limited.Refusal();
	if (status != B_OK)
		return reading_reason(status, input, watched);
	return std::nullopt;
}

namespace {

// Shrinking is done a band of rows at a time, as the rows come.
std::optional<std::string> shrink(uint32 fit, WatchedStream& in, WatchedStream& out)
{
	status_t status = fit_bitmap(&in, fit, &out);
	if (status == B_OK)
		return std::nullopt;
	if (status == B_NO_MEMORY || out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// A bitmap stream is large and made a row at a time: written out on a
// thread of its own, straight from the pipe that brings it and in large
// pieces, the system's writing goes on while the next rows are made. The
// output learns its size from the header, as the translator that made
// the stream would have told it.
std::optional<std::string> write_out(WatchedStream& in, WatchedStream& out)
{
	uint8 header[kBitmapHeaderSize];
	const ssize_t count = in.Read(header, sizeof header);
	if (count == ssize_t(sizeof header)) {
		const TranslatorBitmap bitmap = bitmap_header_from_bytes(header);
		status_t status = set_output_size(&out, kBitmapHeaderSize + uint64(bitmap.dataSize));
		if (status != B_OK)
			return writing_reason(status, out, "bitmap stream");
	}
	status_t status = count > 0 ? write_exactly(&out, header, size_t(count)) : B_OK;
	if (status == B_OK && count == ssize_t(sizeof header)) {
		if (auto* pipe = dynamic_cast<StreamPipe::Reader*>(&in.Inner()))
			status = pipe->WriteRestTo(&out);
		else
			status = copy_rest(&in, &out);
	}
	if (status != B_OK)
		return writing_reason(status, out, "bitmap stream");
	return std::nullopt;
}

// Enlarging is done a row at a time, as the rows come.
std::optional<std::string> enlarge(uint32 factor, WatchedStream& in, WatchedStream& out)
{
	status_t status = scale_bitmap(factor, &in, &out);
	if (status == B_OK)
		return std::nullopt;
	if (status == B_BAD_VALUE)
		return std::string("the picture enlarged would be larger than a bitmap stream can be");
	if (out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// The picture described on its way through.
std::optional<std::string> describe(std::optional<PictureFacts>* facts, WatchedStream& in,
	WatchedStream& out)
{
	PictureFacts described;
	status_t status = pass_and_describe(&in, &out, &described);
	if (status == B_OK) {
		*facts = described;
		return std::nullopt;
	}
	if (status == B_NO_MEMORY || out.Failed())
		return writing_reason(status, out, "bitmap stream");
	return std::string("the header is malformed");
}

// Whether the picture's colours are on an old machine's levels already.
std::optional<std::string> check_levels(uint32 bits, bool* onLevels, WatchedStream& in)
{
	status_t status = read_checking_levels(&in, bits, onLevels);
	if (status == B_OK)
		return std::nullopt;
	if (status == B_NO_MEMORY)
		return std::string("out of memory");
	return std::string("the header is malformed");
}

// The first stage of every way through the bitmap stream.
Stage decoding(const TranslatorRoster& roster, uint64 pixelLimit)
{
	return [&roster, pixelLimit](WatchedStream& in, WatchedStream& out) {
		return decode_into_bitmap(roster, in, pixelLimit, &out);
	};
}

Stage describing(std::optional<PictureFacts>* facts)
{
	return [facts](WatchedStream& in, WatchedStream& out) { return describe(facts, in, out); };
}

// A palette file of more colours than the kind of file asked for (a
// 256-colour MAG file with --colors 16) must be written anew; its header
// tells.
bool asks_new_colours(WatchedStream& input, const ConversionRequest& request)
{
	if (!request.type.palette)
		return false;
	const std::optional<ImageRecord> record = image_record_of(input);
	return record && record->colourCount > request.reduction.colours;
}

// Decodes an input of the output's own type in full, describing it in
// facts when asked, and tells in fits whether the file is what the
// conversion asks for as it is: not when its colours are to be put on an
// old machine's levels and some are off them.
std::optional<std::string> check_own_type(const TranslatorRoster& roster, WatchedStream& input,
	const ConversionRequest& request, std::optional<PictureFacts>* facts, bool* fits)
{
	*fits = true;
	const uint32 bits = request.reduction.channelBits;
	const bool levels = request.type.palette && bits < 8;
	// A bitmap stream has been checked against its header; its pixels are
	// read only to be described.
	if (request.type.code == B_TRANSLATOR_BITMAP && facts == nullptr)
		return std::nullopt;
	const uint64 pixelLimit = request.limits.pixels;
	std::vector<Stage> stages;
	stages.push_back(decoding(roster, pixelLimit));
	if (facts != nullptr)
		stages.push_back(describing(facts));
	if (levels)
		stages.push_back([bits, fits](WatchedStream& in, WatchedStream&) {
			return check_levels(bits, fits, in);
		});
	HeaderSink sink;
	WatchedStream decoded(&sink);
	return run_stages(stages, input, decoded);
}

// Where the record a writer is given comes from: a MAKI or MAG file's
// own, or the one the reading translator told (complete by the time the
// writer starts only where a stage between them holds the whole picture),
// and what the request sets by hand. written receives what was handed on.
struct RecordSources {
	std::optional<ImageRecord> file;
	BMessage* told = nullptr;
	const ConversionRequest* request = nullptr;
	PictureRecord* written = nullptr;
};

// A bitmap stream made here into the requested type, with the record of
// the file it was made from for a writer whose format has room for it.
// An indexed picture comes with its colour table; a translator that
// refuses it before writing anything sets refused.
std::optional<std::string> encode(const TranslatorRoster& roster, const ImageType& type,
	const RecordSources& sources, BPositionIO& in, WatchedStream& out,
	const std::vector<uint32>* colourTable = nullptr, bool* refused = nullptr)
{
	uint8 header[kBitmapHeaderSize];
	const bool headed = read_exactly(&in, header, sizeof header) == B_OK;
	in.Seek(0, SEEK_SET);
	// Translators are asked about the picture as 32-bit pixels, which is
	// what any of them writes from.
	if (headed && colourTable)
		store_be32(header + kBitmapColorsField, B_RGB32);
	SpanStream asked({{header, headed ? sizeof header : 0}});
	translator_info info{};
	if (roster.Identify(colourTable ? &asked : &in, &info, type.code) != B_OK)
		return std::string("no translator writes ") + type.label + " images";
	PictureRecord picture = picture_record_from_message(sources.told);
	if (sources.file && headed) {
		const BMessage fileRecord = record_message(*sources.file, bitmap_header_from_bytes(header));
		picture = picture_record_from_message(&fileRecord);
	}
	if (sources.request->userName)
		picture.author = *sources.request->userName;
	if (sources.request->comment)
		picture.comment = *sources.request->comment;
	*sources.written = picture;
	BMessage message;
	add_picture_record(picture, &message);
	if (colourTable)
		message.AddData(B_TRANSLATOR_EXT_COLOUR_TABLE, B_RAW_TYPE, colourTable->data(),
			4 * colourTable->size());
	in.Seek(0, SEEK_SET);
	status_t status = roster.Translate(&in, &info, &message, &out, type.code);
	if (colourTable && status == B_NO_TRANSLATOR && out.BytesWritten() == 0) {
		*refused = true;
		return std::nullopt;
	}
	if (status != B_OK)
		return writing_reason(status, out, type.label);
	return std::nullopt;
}

constexpr uint32 kMAGTypeCode = 0x4D414720;  // 'MAG '

// What a MAG file's record, in Shift-JIS and a user name of 19 bytes,
// could not keep of the texts it was given.
std::string record_losses(const PictureRecord& picture)
{
	MAGRecordLosses losses;
	mag_record_from_utf8(picture.author, picture.comment, false, &losses);
	std::string lost;
	if (losses.replaced)
		lost = "characters Shift-JIS lacks recorded as ?";
	if (losses.userNameCut)
		lost += std::string(lost.empty() ? "" : ", ") + "the user name cut to 19 bytes";
	return lost;
}

// Whether the input holds a picture small enough to go from stage to stage
// whole: at most 256 × 256 pixels, as its header tells.
bool small_picture(WatchedStream& input, bool fromBitmap)
{
	constexpr uint64 kSmallPicture = 256 * 256;
	std::optional<uint64> pixels;
	uint8 header[kBitmapHeaderSize];
	if (!fromBitmap) {
		if (const std::optional<StoredSize> size = stored_size_of(input))
			pixels = uint64(size->width) * size->height;
	} else if (read_exactly(&input, header, sizeof header) == B_OK) {
		pixels = claimed_pixels(bitmap_header_from_bytes(header));
	}
	input.Seek(0, SEEK_SET);
	input.Reset();
	return pixels && *pixels <= kSmallPicture;
}

void add_notice(const std::string& text, std::string* notice)
{
	if (text.empty())
		return;
	*notice += (notice->empty() ? "" : "; ") + text;
}

}  // namespace

std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ConversionRequest& request, WatchedStream& output, std::optional<PictureFacts>* facts,
	std::string* notice)
{
	const ImageType& type = request.type;
	const uint32 fit = request.fit;
	const uint32 scale = request.scale;
	const uint64 pixelLimit = request.limits.pixels;
	translator_info info{};
	status_t status = roster.Identify(&input, &info, 0);
	if (status != B_OK)
		return unidentified_reason(status, input);
	const bool fromBitmap = info.type == B_TRANSLATOR_BITMAP;
	if (fromBitmap) {
		if (auto failure = check_bitmap_input(input, pixelLimit))
			return failure;
	}

	// A file converted into its own type is checked all the same, so that
	// a damaged one fails as it does into any other type; a sound one is
	// then copied as it is, with all it holds that a bitmap stream has no
	// room for, unless the conversion asks for another file.
	const bool resized = fit != 0 || scale > 1;
	const bool recordSet = request.userName || request.comment;
	bool copied = false;
	if (info.type == type.code && !resized && !recordSet && !asks_new_colours(input, request)) {
		bool fits = true;
		if (auto failure = check_own_type(roster, input, request, facts, &fits))
			return failure;
		input.Seek(0, SEEK_SET);
		copied = fits;
	}

	// Translators go between their formats and the bitmap stream, or copy
	// a format onto itself; so one step is enough when either end is the
	// bitmap stream or the input is copied, and the size stays as it is. A
	// picture on its way to a palette format, unless copied as it is, is
	// reduced in the bitmap stream first.
	const bool unchanged = !resized && facts == nullptr;
	const bool reduced = type.palette && !copied;
	const bool toBitmap = type.code == B_TRANSLATOR_BITMAP;
	if (unchanged && toBitmap && !fromBitmap)
		return run_stages({decoding(roster, pixelLimit), write_out}, input, output);
	if ((copied || (unchanged && !reduced && fromBitmap))
		&& roster.Identify(&input, &info, type.code) == B_OK) {
		input.Reset();
		status = roster.Translate(&input, &info, nullptr, &output, type.code);
		if (status != B_OK)
			return reading_reason(status, input, output);
		return std::nullopt;
	}

	// Otherwise through the bitmap stream, where every format meets the
	// others.
	// What MAKI and MAG files record beside their pixels comes from their
	// prologue and header; another format's reading translator tells its
	// own, complete once the picture is read: the writer can take it where
	// the whole picture is held before it, as for a palette, or held for
	// it, where a record set by hand is to join it.
	RecordSources records;
	BMessage told;
	PictureRecord written;
	bool holdsForRecord = false;
	if (!toBitmap) {
		records.file = image_record_of(input);
		input.Reset();
		holdsForRecord = !records.file && !reduced && recordSet;
		if (!records.file && (reduced || holdsForRecord))
			records.told = &told;
		records.request = &request;
		records.written = &written;
	}
	// A bitmap stream, checked against its header, is read as it is.
	std::vector<Stage> stages;
	if (!fromBitmap)
		stages.push_back([&roster, pixelLimit, &records](WatchedStream& in, WatchedStream& out) {
			return decode_into_bitmap(roster, in, pixelLimit, &out, records.told);
		});
	if (facts != nullptr)
		stages.push_back(describing(facts));
	if (fit != 0)
		stages.push_back([fit](WatchedStream& in, WatchedStream& out) {
			return shrink(fit, in, out);
		});
	if (scale > 1)
		stages.push_back([scale](WatchedStream& in, WatchedStream& out) {
			return enlarge(scale, in, out);
		});
	if (toBitmap)
		stages.push_back(write_out);
	// A palette is chosen from the whole picture, which is held for it and
	// handed to the writer from there.
	// Straight after decoding, the picture is decoded into the room that
	// holds it, with no pipe and no thread between.
	if (reduced) {
		const bool decodedHere = stages.size() == 1 && !fromBitmap;
		if (decodedHere)
			stages.clear();
		stages.push_back([&roster, &type, &records, &request, notice, decodedHere](
							 WatchedStream& in, WatchedStream& out) {
			auto source = [&](HeldStream* held) {
				if (!decodedHere)
					return hold_all(in, held);
				HoldingStream sink;
				auto failure = decode_into_bitmap(roster, in, request.limits.pixels, &sink,
					records.told);
				*held = sink.Take();
				return failure;
			};
			return reduce_for_palette(request.reduction, notice, source,
				[&](BPositionIO& picture, const std::vector<uint32>* table, bool* refused) {
					return encode(roster, type, records, picture, out, table, refused);
				});
		});
	} else if (holdsForRecord)
		stages.push_back([&roster, &type, &records](WatchedStream& in, WatchedStream& out) {
			HeldStream held;
			if (auto failure = hold_all(in, &held))
				return failure;
			SpanStream picture({{held.bytes.get(), held.size}});
			return encode(roster, type, records, picture, out);
		});
	else if (!toBitmap)
		stages.push_back([&roster, &type, &records](WatchedStream& in, WatchedStream& out) {
			return encode(roster, type, records, in, out);
		});
	if (auto failure = run_stages(stages, input, output, scale <= 1 && small_picture(input, fromBitmap)))
		return failure;
	if (notice != nullptr && type.code == kMAGTypeCode)
		add_notice(record_losses(written), notice);
	return std::nullopt;
}

std::optional<std::string> convert_file(const TranslatorRoster& roster,
	const ConversionRequest& request, std::optional<PictureFacts>* facts, std::string* notice)
{
	InputSource source;
	if (auto failure = source.Open(request.input, request.limits.heldBytes, request.regularInput))
		return failure;

	const std::string name = request.output == "-" ? "standard output" : request.output;
	OutputFile file;
	if (int error = file.Open(request.output, request.sync))
		return file.OpenFailureText(name, error);
	if (source.FileStatus() && file.Is(*source.FileStatus()))
		return "the output " + name + " is the input itself";
	WatchedStream output(file.Stream());
	if (auto failure = translate_into(roster, source.Stream(), request, output, facts, notice)) {
		// Of a damaged MAKI or MAG file, the codecs tell what is wrong.
		if (says_only_damaged(*failure)) {
			if (auto precise = codec_reason(source.Stream(), request.limits.pixels))
				return precise;
		}
		return failure;
	}
	if (int error = file.Commit())
		return "cannot write to " + name + ": " + error_text(error);
	return std::nullopt;
}
