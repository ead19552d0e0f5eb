// What the fuzz targets share: the entry every target defines, a way to
// stop on a broken promise, and translations of raw bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kits/support/position_io.h"
#include "kits/translation/translator_addon.h"
#include "kits/translation/translator_roster.h"

// The entry of every target; libFuzzer or the replay program calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Stops the run with a message when a promise of the add-on is broken, so
// that the fuzzer keeps the input and the replay program fails.
#define HG_FUZZ_CHECK(condition) \
	((condition) ? void(0) : fuzz_check_failed(#condition, __FILE__, __LINE__))
[[noreturn]] void fuzz_check_failed(const char* condition, const char* file, int line);

// The targets take the add-on's settings from the last byte of an input.
// A translation never reads past the end of its file, so the byte is
// either trailing data or part of the file, and both are fair game.
inline uint8 setting_byte(const uint8_t* data, size_t size)
{
	return size > 0 ? data[size - 1] : 0;
}

// A memory stream that keeps count of what a translator may do to it
// only sparingly (set its size) or never (seek).
class WatchedIO : public MemoryIO {
public:
	using MemoryIO::MemoryIO;

	off_t Seek(off_t position, int whence) override;
	status_t SetSize(off_t size) override;

	int SeekCalls() const { return fSeekCalls; }
	int SetSizeCalls() const { return fSetSizeCalls; }
	off_t SizeSet() const { return fSizeSet; }  // the last size set, or -1

private:
	int fSeekCalls = 0;
	int fSetSizeCalls = 0;
	off_t fSizeSet = -1;
};

// Runs a translator's Translate on bytes as a stream of inType into out,
// and checks the promises every translation keeps whatever its outcome:
// neither stream is sought, the output's size is set at most once and
// never below what was written. ioExtension is the host's message.
status_t checked_translation(TranslateFunc translate, const uint8_t* data, size_t size,
	uint32 inType, uint32 outType, WatchedIO* out, BMessage* ioExtension = nullptr);

// Checks what every successful translation into 'bits' promises: exactly
// one header of packed B_RGB32 rows, as long as the size it set. Returns
// the header.
TranslatorBitmap check_bitmap_stream(const WatchedIO& out);

// A translator add-on file loaded once, as hosts load it, for the targets
// that fuzz the platform's translators.
const LoadedTranslator& translator_file(const char* path);

// Runs a translator's Identify on bytes, as a host asks before it
// translates, and checks that it neither seeks nor sizes the stream.
status_t checked_identification(const LoadedTranslator& translator, const uint8_t* data,
	size_t size, translator_info* info);
