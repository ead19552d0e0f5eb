/*
 * Runs a translator on bytes wrapped in a WatchedIO and aborts the process when a promise fails.
 * The stream's counters are read after the call, so each translation needs a fresh output.
 * check_bitmap_stream then compares that output's header with its length.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "kits/translation/bitmap_header.h"

void fuzz_check_failed(const char* condition, const char* file, int line)
{
	std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
	std::abort();
}

off_t WatchedIO::Seek(off_t position, int whence)
{
	fSeekCalls++;
	return MemoryIO::Seek(position, whence);
}

status_t WatchedIO::SetSize(off_t size)
{
	fSetSizeCalls++;
	fSizeSet = size;
	return MemoryIO::SetSize(size);
}

status_t checked_translation(TranslateFunc translate, const uint8_t* data, size_t size,
	uint32 inType, uint32 outType, WatchedIO* out, BMessage* ioExtension)
{
	WatchedIO in(data, size);
	translator_info info{};
	info.type = inType;
	status_t status = translate(&in, &info, ioExtension, outType, out);

	HG_FUZZ_CHECK(in.SeekCalls() == 0 && out->SeekCalls() == 0);
	HG_FUZZ_CHECK(in.SetSizeCalls() == 0);
	HG_FUZZ_CHECK(out->SetSizeCalls() <= 1);
	// Success must fill the set size exactly; a failure may stop short of it, which the next check
	// allows.
	if (out->SetSizeCalls() == 1 && status == B_OK)
		HG_FUZZ_CHECK(off_t(out->Contents().size()) == out->SizeSet());
	if (out->SetSizeCalls() == 1)
		HG_FUZZ_CHECK(off_t(out->Contents().size()) <= out->SizeSet());
	return status;
}

TranslatorBitmap check_bitmap_stream(const WatchedIO& out)
{
	const std::vector<uint8>& bytes = out.Contents();
	HG_FUZZ_CHECK(out.SetSizeCalls() == 1);
	HG_FUZZ_CHECK(bytes.size() >= kBitmapHeaderSize);
	TranslatorBitmap header = bitmap_header_from_bytes(bytes.data());
	HG_FUZZ_CHECK(header.magic == B_TRANSLATOR_BITMAP);
	HG_FUZZ_CHECK(header.colors == B_RGB32);
	const BRect& bounds = header.bounds;
	// NaN or reversed bounds stop here, before the casts to uint64, which are undefined for
	// negative values.
	HG_FUZZ_CHECK(bounds.left <= bounds.right && bounds.top <= bounds.bottom);
	// Bounds are inclusive: left 0 and right 7 make a width of 8, so rowBytes must be 32.
	const uint64 width = uint64(bounds.right - bounds.left) + 1;
	const uint64 height = uint64(bounds.bottom - bounds.top) + 1;
	HG_FUZZ_CHECK(header.rowBytes == 4 * width);
	HG_FUZZ_CHECK(header.dataSize == uint64(header.rowBytes) * height);
	HG_FUZZ_CHECK(bytes.size() == kBitmapHeaderSize + header.dataSize);
	return header;
}

const LoadedTranslator& translator_file(const char* path)
{
	// One roster for all the files; it outlives every run.
	static TranslatorRoster roster;
	for (size_t i = 0; i < roster.CountTranslators(); i++) {
		if (roster.TranslatorAt(i).path == path)
			return roster.TranslatorAt(i);
	}
	// A file that fails to load stops the run, so callers need no error path.
	std::string error;
	HG_FUZZ_CHECK(roster.AddTranslator(path, &error) == B_OK);
	return roster.TranslatorAt(roster.CountTranslators() - 1);
}

status_t checked_identification(const LoadedTranslator& translator, const uint8_t* data,
	size_t size, translator_info* info)
{
	WatchedIO in(data, size);
	const status_t status = translator.identify(&in, nullptr, nullptr, info, 0);
	HG_FUZZ_CHECK(in.SeekCalls() == 0 && in.SetSizeCalls() == 0);
	// B_OK is 0 and errors are negative, so a positive status breaks the promise.
	HG_FUZZ_CHECK(status <= B_OK);
	return status;
}
