// The way a conversion goes, chosen from what the input is and what is
// asked; and a conversion that then learns what its input is once.
#include <gtest/gtest.h>

#include "host/files/image_types.h"
#include "host/pipeline/conversion.h"
#include "host/pipeline/route.h"
#include "support/mag_encoder.h"
#include "support/type_codes.h"

namespace {

// Two layers of the host's conversion are tested here. The first test hands choose_route a table
// of questions, with no file or translator involved, and compares the whole route it answers: the
// check made beforehand, the plan, and the plan to fall back on when the levels do not fit. The
// tests after it load real translators into a roster through a shared fixture. They run whole
// conversions over a stream that counts reads from its start, and look up a writer for each
// offered type.
constexpr uint32 kPPM = 0x50504D20;  // 'PPM '

// The stages of a way through the bitmap stream.
enum Stages : unsigned {
	// Each stage is a bit of its own, so that a case can join them with |: kDecoded | kReduced is
	// 17, and through() takes it apart again. The order of the names in such an expression has no
	// meaning.
	kDecoded = 1,
	kDescribed = 2,
	kShrunk = 4,
	kEnlarged = 8,
	kReduced = 16,
	kHeld = 32,
};

// Only the stage flags are set. The way keeps the default of Plan, which the cases below expect
// wherever a conversion goes through the bitmap stream; through(0) is that way with no stage asked
// for.
Plan through(unsigned stages)
{
	Plan plan;
	plan.decode = (stages & kDecoded) != 0;
	plan.describe = (stages & kDescribed) != 0;
	plan.shrink = (stages & kShrunk) != 0;
	plan.enlarge = (stages & kEnlarged) != 0;
	plan.reduce = (stages & kReduced) != 0;
	plan.hold = (stages & kHeld) != 0;
	return plan;
}

const Plan kPlain = through(kDecoded);

}  // namespace

TEST(ConversionRoute, FollowsFromTheInputAndTheRequest)
{
	// The expected route is written as check, plan and offLevels, in that order. An empty last
	// part is a default Plan, expected wherever there is no second plan to turn to.
	struct Case {
		const char* name;
		RouteQuestion question;
		Route route;
	};
	auto ask = [](uint32 in, uint32 out, bool palette) {
		RouteQuestion q;
		q.inputType = in;
		q.outputType = out;
		q.palette = palette;
		// Stands in for what the roster would answer: a type into itself, or a bitmap stream into
		// a type without a palette. So bits to PNG is one step and bits to MAG is not. Cases that
		// need another answer overwrite it.
		q.oneStep = in == out || (in == kBits && !palette);
		return q;
	};
	// The question is taken by value, so a change made for one case leaves the base, such as
	// magToMag, as it was for the next.
	auto with = [](RouteQuestion q, auto change) {
		change(q);
		return q;
	};
	// The base of the MAG into MAG cases: a file of 16 stored colours with nothing else asked,
	// which may be copied. Each case built on it adds what may rule the copy out.
	const RouteQuestion magToMag = with(ask(kMAG, kMAG, true), [](RouteQuestion& q) {
		q.storedColours = 16;
	});
	const Case kCases[] = {
		{"MAG to PNG goes through the bitmap stream", ask(kMAG, kPNG, false),
			{Check::kNone, kPlain, {}}},
		{"MAG to a bitmap stream is decoded and written out", ask(kMAG, kBits, false),
			{Check::kNone, {Way::kDecode}, {}}},
		{"described on the way, it goes through the stream",
			with(ask(kMAG, kBits, false), [](RouteQuestion& q) { q.describe = true; }),
			{Check::kNone, through(kDecoded | kDescribed), {}}},
		{"MAKI to MAG is reduced", ask(kMAKI, kMAG, true),
			{Check::kNone, through(kDecoded | kReduced), {}}},
		{"MAG into MAG is checked and copied", magToMag, {Check::kDecode, {Way::kCopy}, {}}},
		{"MAG of 256 colours into 16 is written anew",
			with(magToMag, [](RouteQuestion& q) {
				// 256 stored colours exceed the 16 asked for, so a copy would not meet the
				// request. The next case keeps 16 against 16, the limit itself, and is still
				// copied.
				q.storedColours = 256;
				q.colours = 16;
			}),
			{Check::kNone, through(kDecoded | kReduced), {}}},
		{"MAG of 16 colours into 16 is copied",
			with(magToMag, [](RouteQuestion& q) { q.colours = 16; }),
			{Check::kDecode, {Way::kCopy}, {}}},
		{"MAG into MAG on a machine's levels is copied only when on them",
			with(magToMag, [](RouteQuestion& q) { q.channelBits = 4; }),
			{Check::kDecodeAndLevels, {Way::kCopy}, through(kDecoded | kReduced)}},
		{"MAG fitted into MAG is shrunk and reduced",
			with(magToMag, [](RouteQuestion& q) { q.fit = 64; }),
			{Check::kNone, through(kDecoded | kShrunk | kReduced), {}}},
		{"MAG enlarged and described into PNG",
			with(ask(kMAG, kPNG, false), [](RouteQuestion& q) {
				q.scale = 2;
				q.describe = true;
			}),
			{Check::kNone, through(kDecoded | kDescribed | kEnlarged), {}}},
		{"fitted and enlarged, both stages in order",
			with(ask(kPNG, kBits, false), [](RouteQuestion& q) {
				q.fit = 100;
				q.scale = 3;
			}),
			{Check::kNone, through(kDecoded | kShrunk | kEnlarged), {}}},
		{"a bitmap stream into itself is copied unread", ask(kBits, kBits, false),
			{Check::kNone, {Way::kCopy}, {}}},
		{"a bitmap stream described into itself is read first",
			with(ask(kBits, kBits, false), [](RouteQuestion& q) { q.describe = true; }),
			{Check::kDecode, {Way::kCopy}, {}}},
		{"a bitmap stream into PNG is one step", ask(kBits, kPNG, false),
			{Check::kNone, {Way::kOneStep}, {}}},
		{"a bitmap stream into PPM is one step", ask(kBits, kPPM, false),
			{Check::kNone, {Way::kOneStep}, {}}},
		{"a bitmap stream into MAG is reduced first, read as it is", ask(kBits, kMAG, true),
			{Check::kNone, through(kReduced), {}}},
		{"a bitmap stream no translator writes in one step goes through",
			with(ask(kBits, kPNG, false), [](RouteQuestion& q) { q.oneStep = false; }),
			{Check::kNone, through(0), {}}},
		{"a record set by hand makes a file of its own type anew",
			with(magToMag, [](RouteQuestion& q) {
				// Both flags are set to show that a record stored in the file does not save the
				// copy: copied bytes would carry the old record, not the one set by hand.
				q.recordSet = true;
				q.storedRecord = true;
			}),
			{Check::kNone, through(kDecoded | kReduced), {}}},
		{"PNG into MAG with a record set by hand: the reduction holds the picture anyway",
			with(ask(kPNG, kMAG, true), [](RouteQuestion& q) { q.recordSet = true; }),
			{Check::kNone, through(kDecoded | kReduced), {}}},
		{"PNG into PNG with a record set by hand is held for the writer",
			with(ask(kPNG, kPNG, false), [](RouteQuestion& q) { q.recordSet = true; }),
			{Check::kNone, through(kDecoded | kHeld), {}}},
		{"MAG into PNG with a record set by hand needs no holding: the file's is known",
			with(ask(kMAG, kPNG, false), [](RouteQuestion& q) {
				// storedRecord is what parts this case from the PNG one above it, where the same
				// request has to hold the picture.
				q.recordSet = true;
				q.storedRecord = true;
			}),
			{Check::kNone, kPlain, {}}},
		{"into a bitmap stream nothing is held for a record",
			with(ask(kPNG, kBits, false), [](RouteQuestion& q) {
				// The scale rules out a plain decode into the output, so the route has stages and
				// the absence of kHeld among them means something.
				q.recordSet = true;
				q.scale = 2;
			}),
			{Check::kNone, through(kDecoded | kEnlarged), {}}},
		{"PNG into PNG is checked and copied", ask(kPNG, kPNG, false),
			{Check::kDecode, {Way::kCopy}, {}}},
		{"a type no translator copies is checked and made anew",
			with(ask(kPPM, kPPM, false), [](RouteQuestion& q) { q.oneStep = false; }),
			{Check::kDecode, kPlain, {}}},
		{"PNG enlarged into PNG is made anew",
			with(ask(kPNG, kPNG, false), [](RouteQuestion& q) { q.scale = 2; }),
			{Check::kNone, through(kDecoded | kEnlarged), {}}},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.name);
		const Route route = choose_route(c.question);
		// The check and the way are compared as ints first, so that a mismatch shows as two
		// numbers; the comparison of whole plans then covers the stage flags too.
		EXPECT_EQ(int(route.check), int(c.route.check));
		EXPECT_EQ(int(route.plan.way), int(c.route.plan.way));
		EXPECT_EQ(route.plan, c.route.plan);
		EXPECT_EQ(route.offLevels, c.route.offLevels);
	}
}

namespace {

// A file in memory that counts the reads starting at its first byte: each
// translator that is asked what the stream is reads from there, and so
// does each reader that decodes it.
class StartCountingStream : public BPositionIO {
public:
	explicit StartCountingStream(std::vector<uint8> contents) : fStream(std::move(contents)) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		// The position has to be looked at before the read, which moves it. Seeking back to the
		// start counts nothing until a read follows.
		if (fStream.Position() == 0)
			fStarts++;
		return fStream.Read(buffer, size);
	}
	ssize_t Write(const void* buffer, size_t size) override { return fStream.Write(buffer, size); }
	off_t Seek(off_t position, int whence) override { return fStream.Seek(position, whence); }
	off_t Position() const override { return fStream.Position(); }
	status_t SetSize(off_t size) override { return fStream.SetSize(size); }

	size_t Starts() const { return fStarts; }

private:
	MemoryIO fStream;
	size_t fStarts = 0;
};

class ConversionTranslators : public testing::Test {
protected:
	void SetUp() override
	{
		// A translator that fails to load ends SetUp with a fatal failure, and the test body is
		// then not run against a partly filled roster.
		for (const char* name : {"Halvorengraphe.so", "PNGTranslator.so", "PNMTranslator.so"}) {
			std::string error;
			ASSERT_EQ(fRoster.AddTranslator(std::string(HG_TRANSLATOR_DIR) + "/" + name, &error),
				B_OK) << error;
		}
	}

	// Converts file into the type named, as the command does; returns the
	// number of reads from the file's start.
	size_t Convert(const std::vector<uint8>& file, const char* type,
		std::vector<uint8>* result = nullptr)
	{
		StartCountingStream input(file);
		WatchedStream watchedInput(&input);
		MemoryIO out;
		WatchedStream output(&out);
		ConversionRequest request;
		// The type has to be a name that image_type_named knows, as its result is dereferenced
		// directly.
		request.type = *image_type_named(type);
		request.reduction.colours = 256;
		const std::optional<std::string> failure
			= translate_into(fRoster, watchedInput, request, output);
		// The text after << is evaluated only when the expectation fails, and failure then holds a
		// message to print.
		EXPECT_EQ(failure, std::nullopt) << *failure;
		if (result != nullptr)
			*result = out.Contents();
		return input.Starts();
	}

	TranslatorRoster fRoster;
};

}  // namespace

// Every translator is asked once what the input is; the header that
// identifies it tells the host all it needs (the record, the size), so the
// only further read of the file is each reader's own, as the way goes.
TEST_F(ConversionTranslators, TheInputIsIdentifiedOnceAndReadOnceByEachReader)
{
	const std::vector<uint8> mag = encode_mag(patterned_index_image(64, 16, 16, 7));
	std::vector<uint8> png;
	const size_t asked = fRoster.CountTranslators();
	// The PNG made here is the input of later rows, so this conversion has to come first. Its
	// count is one read for each translator asked, plus one by the MAG reader.
	EXPECT_EQ(Convert(mag, "png", &png), asked + 1);
	const struct {
		const char* name;
		const std::vector<uint8>& file;
		const char* type;
		size_t readers;  // reads by readers beside identification
	} kCases[] = {
		{"MAG into a bitmap stream", mag, "bits", 1},
		{"MAG into PPM", mag, "ppm", 1},
		{"MAG into MAG: decoded as a check, then copied", mag, "mag", 2},
		{"PNG into MAG", png, "mag", 1},
		{"PNG into PNG: decoded as a check, then copied", png, "png", 2},
	};
	for (const auto& c : kCases) {
		SCOPED_TRACE(c.name);
		// A copied file has two readers: the decoder that checks it and the copy itself, each
		// starting again from the first byte.
		EXPECT_EQ(Convert(c.file, c.type), asked + c.readers);
	}
}

// The types the command offers are written by the translators it loads,
// from a bitmap stream, by the codes in their tables.
TEST_F(ConversionTranslators, EveryOfferedTypeHasAWriter)
{
	for (const std::string& name : image_type_names()) {
		SCOPED_TRACE(name);
		const std::optional<ImageType> type = image_type_named(name);
		// Has to be fatal, since the next line dereferences the optional.
		ASSERT_TRUE(type.has_value());
		EXPECT_NE(fRoster.TranslatorFor(kBits, type->code), nullptr);
	}
}
