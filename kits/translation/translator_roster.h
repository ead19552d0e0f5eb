// The host's side of the translator protocol: loads add-on files and
// offers identification and translation over all of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "translator_addon.h"

class BPositionIO;

// One loaded add-on file and the symbols resolved from it.
struct LoadedTranslator {
	int32 id = 0;  // 1-based, as translator_info::translator reports it
	std::string path;
	void* handle = nullptr;
	const char* name = nullptr;
	const char* info = nullptr;
	int32 version = 0;
	const translation_format* inputFormats = nullptr;
	const translation_format* outputFormats = nullptr;
	IdentifyFunc identify = nullptr;
	TranslateFunc translate = nullptr;
	// Optional: hosts work with add-ons that offer no settings.
	MakeConfigFunc makeConfig = nullptr;
	GetConfigMessageFunc getConfigMessage = nullptr;

	size_t CountInputFormats() const;
	size_t CountOutputFormats() const;
	bool CanWrite(uint32 type) const;
};

class TranslatorRoster {
public:
	TranslatorRoster() = default;
	~TranslatorRoster();
	TranslatorRoster(const TranslatorRoster&) = delete;
	TranslatorRoster& operator=(const TranslatorRoster&) = delete;

	// Loads one add-on file. On failure, error (when given) says why.
	status_t AddTranslator(const std::string& path, std::string* error = nullptr);

	size_t CountTranslators() const { return fTranslators.size(); }
	const LoadedTranslator& TranslatorAt(size_t index) const { return *fTranslators[index]; }
	const LoadedTranslator* TranslatorById(int32 id) const;
	// The add-on that translates inType into outType by its format tables,
	// the one of the highest quality × capability for inType when several
	// do; null when none does.
	const LoadedTranslator* TranslatorFor(uint32 inType, uint32 outType) const;

	// Asks every add-on about the stream and keeps the best answer (the
	// highest quality × capability); the stream is put back where it was
	// before each question and after the last. outType 0 accepts any.
	status_t Identify(BPositionIO* source, translator_info* outInfo, uint32 outType = 0,
		uint32 hintType = 0) const;
	// The same, with a message for what the add-ons tell of the stream
	// (picture_record.h): each is asked with its own copy of ioExtension,
	// and the one whose answer is kept fills ioExtension in.
	status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
		uint32 outType = 0, uint32 hintType = 0) const;

	// Translates with the add-on named in info, or, when info->translator
	// is 0, with the first add-on that identifies the stream.
	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		BPositionIO* destination, uint32 outType) const;

private:
	std::vector<std::unique_ptr<LoadedTranslator>> fTranslators;
};
