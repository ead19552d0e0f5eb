// The output stream of a decoding. The add-on writes a bitmap stream (a
// 32-byte header, then rows of blue, green, red, unused); this stream
// checks the header against a pixel ceiling, lets the loader's host make
// a picture of that size, and puts every pixel into it as red, green,
// blue bytes. Nothing is held but the header: the rows go straight into
// the host's picture.
#pragma once

#include <functional>

#include "../../kits/support/position_io.h"
#include "../../kits/translation/picture_record.h"
#include "../../kits/translation/translation_defs.h"

// Rows of 3 bytes per pixel, red, green, blue, stride bytes apart.
struct RgbPicture {
	uint8* pixels = nullptr;
	size_t stride = 0;
};

// The loader's host side: makes the picture once the size is known.
class PictureMaker {
public:
	virtual ~PictureMaker() = default;
	// B_OK with the rows to fill, or a status that ends the decoding.
	virtual status_t Prepare(uint32 width, uint32 height, RgbPicture* picture) = 0;
	// The record the file keeps (its texts in UTF-8), told once the
	// translation has ended, as far as it was read.
	virtual void Record(const PictureRecord& /*record*/) {}
};

class RgbStream : public BPositionIO {
public:
	// sized, when given, learns the size once the header has passed the
	// ceiling, before anything is asked of the maker.
	using Sized = std::function<void(uint32 width, uint32 height)>;
	RgbStream(PictureMaker& maker, uint64 pixelCeiling, Sized sized = {})
		: fMaker(maker), fCeiling(pixelCeiling), fSized(std::move(sized))
	{
	}

	ssize_t Read(void*, size_t) override { return 0; }
	ssize_t Write(const void* buffer, size_t size) override;
	// The add-on writes strictly forwards; nothing here seeks.
	off_t Seek(off_t, int) override { return B_NOT_ALLOWED; }
	off_t Position() const override { return off_t(fPosition); }
	status_t SetSize(off_t) override { return B_OK; }

	bool OverCeiling() const { return fOverCeiling; }
	// The size the header claims, once it has arrived.
	uint32 Width() const { return fWidth; }
	uint32 Height() const { return fHeight; }
	// Every byte of every row has arrived.
	bool Complete() const;

private:
	status_t TakeHeader();
	void PutRowBytes(uint64 row, uint64 column, const uint8* bytes, size_t count);

	PictureMaker& fMaker;
	const uint64 fCeiling;
	const Sized fSized;
	uint8 fHeaderBytes[kBitmapHeaderSize] = {};
	uint64 fPosition = 0;
	bool fPrepared = false;
	bool fOverCeiling = false;
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	uint32 fRowBytes = 0;
	RgbPicture fPicture;
};
