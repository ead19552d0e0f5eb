#include "host/pipeline/conversion.h"

#include "codecs/mag_record.h"
#include "kits/support/stream_io.h"
#include "kits/translation/bitmap_header.h"
#include "kits/translation/picture_record.h"
#include "kits/translation/pixel_ceiling.h"
#include "host/pipeline/bitmap_input.h"
#include "host/pipeline/failure_reasons.h"
#include "host/pipeline/route.h"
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

std::optional<std::string> decode_into_bitmap(const TranslatorRoster& roster,
	const InputProbe& probe, WatchedStream& input, uint64 pixelLimit, BPositionIO* sink,
	BMessage* record)
{
	if (probe.size && !probe.FromBitmap()) {
		if (auto refusal = size_refusal(probe.size->width, probe.size->height, pixelLimit))
			return refusal;
	}
	input.Seek(0, SEEK_SET);
	input.Reset();
	WatchedStream watched(sink);
	PixelLimitStream limited(&watched, pixelLimit);
	const status_t status
		= roster.Translate(&input, &probe.info, record, &limited, B_TRANSLATOR_BITMAP);
	if (limited.Refusal())
		return limited.Refusal();
	if (status != B_OK)
		return reading_reason(status, input, watched);
	return std::nullopt;
}

std::optional<std::string> codec_reason(const TranslatorRoster& roster, WatchedStream& input,
	const InputLimits& limits)
{
	const std::optional<uint32> type = maki_or_mag_reader_type(input);
	const LoadedTranslator* reader
		= type ? roster.TranslatorFor(*type, B_TRANSLATOR_BITMAP) : nullptr;
	if (reader == nullptr)
		return std::nullopt;
	translator_info info{};
	info.type = *type;
	info.translator = reader->id;
	BMessage message;
	message.AddInt64(kWorkBufferLimitField, int64(limits.WorkBufferBytes()));
	HeaderSink sink;
	input.Seek(0, SEEK_SET);
	roster.Translate(&input, &info, &message, &sink, B_TRANSLATOR_BITMAP);
	input.Seek(0, SEEK_SET);
	const char* reason = nullptr;
	if (message.FindString(kFailureReasonField, &reason) != B_OK)
		return std::nullopt;
	return std::string(reason);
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

// The first stage of every way through the bitmap stream from another
// format; with told, the reading translator tells the picture's record.
Stage decoding(const TranslatorRoster& roster, const InputProbe& probe, uint64 pixelLimit,
	BMessage* const* told = nullptr)
{
	return [&roster, &probe, pixelLimit, told](WatchedStream& in, WatchedStream& out) {
		return decode_into_bitmap(roster, probe, in, pixelLimit, &out, told ? *told : nullptr);
	};
}

Stage describing(std::optional<PictureFacts>* facts)
{
	return [facts](WatchedStream& in, WatchedStream& out) { return describe(facts, in, out); };
}

// Decodes an input of the output's own type in full, describing it in
// facts when asked, and tells in fits whether the file is what the
// conversion asks for as it is: not when its colours are to be put on an
// old machine's levels and some are off them.
std::optional<std::string> check_own_type(const TranslatorRoster& roster, const InputProbe& probe,
	WatchedStream& input, const ConversionRequest& request, Check check,
	std::optional<PictureFacts>* facts, bool* fits)
{
	*fits = true;
	const uint32 bits = request.reduction.channelBits;
	std::vector<Stage> stages;
	stages.push_back(decoding(roster, probe, request.limits.pixels));
	if (facts != nullptr)
		stages.push_back(describing(facts));
	if (check == Check::kDecodeAndLevels)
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
	std::optional<StoredRecord> file;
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
	const LoadedTranslator* writer = roster.TranslatorFor(B_TRANSLATOR_BITMAP, type.code);
	if (writer == nullptr)
		return std::string("no translator writes ") + type.label + " images";
	translator_info info{};
	info.type = B_TRANSLATOR_BITMAP;
	info.translator = writer->id;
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
// whole: at most 256 × 256 pixels, as its header tells (through the probe,
// for a file of another format than the bitmap stream).
bool small_picture(const InputProbe& probe, WatchedStream& input)
{
	constexpr uint64 kSmallPicture = 256 * 256;
	std::optional<uint64> pixels;
	uint8 header[kBitmapHeaderSize];
	if (!probe.FromBitmap()) {
		if (probe.size)
			pixels = uint64(probe.size->width) * probe.size->height;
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

namespace {

RouteQuestion route_question(const TranslatorRoster& roster, const InputProbe& probe,
	const ConversionRequest& request, bool describe)
{
	RouteQuestion question;
	question.inputType = probe.info.type;
	question.storedColours = probe.StoredColours();
	question.storedRecord = probe.record.has_value();
	question.outputType = request.type.code;
	question.palette = request.type.palette;
	question.colours = request.reduction.colours;
	question.channelBits = request.reduction.channelBits;
	question.fit = request.fit;
	question.scale = request.scale;
	question.describe = describe;
	question.recordSet = request.userName || request.comment;
	question.oneStep = roster.TranslatorFor(probe.info.type, request.type.code) != nullptr;
	return question;
}

// Runs the plan over an identified input.
std::optional<std::string> follow(const TranslatorRoster& roster, const InputProbe& probe,
	const Plan& plan, WatchedStream& input, const ConversionRequest& request,
	WatchedStream& output, std::optional<PictureFacts>* facts, std::string* notice)
{
	const ImageType& type = request.type;
	const uint64 pixelLimit = request.limits.pixels;
	input.Seek(0, SEEK_SET);
	input.Reset();
	if (plan.way == Way::kDecode)
		return run_stages({decoding(roster, probe, pixelLimit), write_out}, input, output);
	if (plan.way == Way::kCopy || plan.way == Way::kOneStep) {
		translator_info info = probe.info;
		info.translator = roster.TranslatorFor(probe.info.type, type.code)->id;
		const status_t status = roster.Translate(&input, &info, nullptr, &output, type.code);
		if (status != B_OK)
			return reading_reason(status, input, output);
		return std::nullopt;
	}

	// Otherwise through the bitmap stream, where every format meets the
	// others. What MAKI and MAG files record beside their pixels comes from
	// their prologue and header, as the probe learned it; another format's
	// reading translator tells its own, complete once the picture is read:
	// the writer can take it where the whole picture is held before it, as
	// for a palette, or held for it, where a record set by hand is to join
	// it.
	const bool toBitmap = type.code == B_TRANSLATOR_BITMAP;
	RecordSources records;
	BMessage told;
	PictureRecord written;
	if (!toBitmap) {
		records.file = probe.record;
		if (!records.file && (plan.reduce || plan.hold))
			records.told = &told;
		records.request = &request;
		records.written = &written;
	}
	std::vector<Stage> stages;
	if (plan.decode)
		stages.push_back(decoding(roster, probe, pixelLimit, &records.told));
	if (plan.describe)
		stages.push_back(describing(facts));
	if (plan.shrink)
		stages.push_back([fit = request.fit](WatchedStream& in, WatchedStream& out) {
			return shrink(fit, in, out);
		});
	if (plan.enlarge)
		stages.push_back([scale = request.scale](WatchedStream& in, WatchedStream& out) {
			return enlarge(scale, in, out);
		});
	if (toBitmap)
		stages.push_back(write_out);
	// A palette is chosen from the whole picture, which is held for it and
	// handed to the writer from there.
	// Straight after decoding, the picture is decoded into the room that
	// holds it, with no pipe and no thread between.
	if (plan.reduce) {
		const bool decodedHere = stages.size() == 1 && plan.decode;
		if (decodedHere)
			stages.clear();
		stages.push_back([&roster, &probe, &type, &records, &request, notice, decodedHere](
							 WatchedStream& in, WatchedStream& out) {
			auto source = [&](HeldStream* held) {
				if (!decodedHere)
					return hold_all(in, held);
				HoldingStream sink;
				auto failure = decode_into_bitmap(roster, probe, in, request.limits.pixels, &sink,
					records.told);
				*held = sink.Take();
				return failure;
			};
			return reduce_for_palette(request.reduction, notice, source,
				[&](BPositionIO& picture, const std::vector<uint32>* table, bool* refused) {
					return encode(roster, type, records, picture, out, table, refused);
				});
		});
	} else if (plan.hold)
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
	if (auto failure = run_stages(stages, input, output,
			request.scale <= 1 && small_picture(probe, input)))
		return failure;
	if (notice != nullptr && type.code == kMAGTypeCode)
		add_notice(record_losses(written), notice);
	return std::nullopt;
}

}  // namespace

std::optional<std::string> translate_into(const TranslatorRoster& roster, WatchedStream& input,
	const ConversionRequest& request, WatchedStream& output, std::optional<PictureFacts>* facts,
	std::string* notice)
{
	const InputProbe probe = probe_input(roster, input);
	if (!probe.Identified())
		return probe.unidentified;
	if (probe.FromBitmap()) {
		if (auto failure = check_bitmap_input(input, request.limits.pixels))
			return failure;
	}
	const Route route = choose_route(route_question(roster, probe, request, facts != nullptr));
	bool fits = true;
	if (route.check != Check::kNone) {
		if (auto failure = check_own_type(roster, probe, input, request, route.check, facts, &fits))
			return failure;
	}
	return follow(roster, probe, fits ? route.plan : *route.offLevels, input, request, output,
		facts, notice);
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
			if (auto precise = codec_reason(roster, source.Stream(), request.limits))
				return precise;
		}
		return failure;
	}
	if (int error = file.Commit())
		return "cannot write to " + name + ": " + error_text(error);
	return std::nullopt;
}
