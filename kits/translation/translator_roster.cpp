/*
 * Loads translator add-ons, keeps their resolved symbols and picks one for a stream or a pair of
 * types. AddTranslator hands out ids in loading order; Identify tries the loaded translators on
 * the source and notes the winner's id in the info; Translate finds the translator by that id,
 * identifying first if there is none. Candidates compete by quality times capability.
 */
#include "translator_roster.h"

#include <algorithm>
#include <dlfcn.h>
#include <optional>

#include "../app/message.h"
#include "../support/position_io.h"

// The table must end in a row of type 0, which is not counted; a null table counts as empty.
size_t LoadedTranslator::CountInputFormats() const
{
	size_t count = 0;
	while (inputFormats && inputFormats[count].type != 0)
		count++;
	return count;
}

size_t LoadedTranslator::CountOutputFormats() const
{
	size_t count = 0;
	while (outputFormats && outputFormats[count].type != 0)
		count++;
	return count;
}

bool LoadedTranslator::CanWrite(uint32 type) const
{
	for (size_t i = 0; i < CountOutputFormats(); i++) {
		if (outputFormats[i].type == type)
			return true;
	}
	return false;
}

TranslatorRoster::~TranslatorRoster()
{
	// Unloading invalidates the tables and functions the entries point to, so no LoadedTranslator
	// may be used after its roster is gone.
	for (auto& translator : fTranslators) {
		if (translator->handle)
			dlclose(translator->handle);
	}
}

status_t TranslatorRoster::AddTranslator(const std::string& path, std::string* error)
{
	// RTLD_NOW makes unresolved functions fail here instead of in a later call, and RTLD_LOCAL
	// keeps the add-ons' equally named symbols apart.
	void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		if (error)
			*error = dlerror();
		return B_ENTRY_NOT_FOUND;
	}
	auto translator = std::make_unique<LoadedTranslator>();
	translator->path = path;
	translator->handle = handle;

	auto resolve = [&](const char* symbol) { return dlsym(handle, symbol); };
	auto name = static_cast<const char*>(resolve(translator_symbol::kName));
	auto info = static_cast<const char*>(resolve(translator_symbol::kInfo));
	auto version = static_cast<const int32*>(resolve(translator_symbol::kVersion));
	translator->inputFormats
		= static_cast<const translation_format*>(resolve(translator_symbol::kInputFormats));
	translator->outputFormats
		= static_cast<const translation_format*>(resolve(translator_symbol::kOutputFormats));
	translator->identify = reinterpret_cast<IdentifyFunc>(resolve(translator_symbol::kIdentify));
	translator->translate = reinterpret_cast<TranslateFunc>(resolve(translator_symbol::kTranslate));
	translator->makeConfig
		= reinterpret_cast<MakeConfigFunc>(resolve(translator_symbol::kMakeConfig));
	translator->getConfigMessage
		= reinterpret_cast<GetConfigMessageFunc>(resolve(translator_symbol::kGetConfigMessage));

	// The two settings functions are not tested, so makeConfig and getConfigMessage may stay null
	// and need a check before use.
	if (!name || !info || !version || !translator->inputFormats || !translator->outputFormats
		|| !translator->identify || !translator->translate) {
		if (error)
			*error = "not a translator add-on: a required symbol is missing";
		// The entry has not joined fTranslators, so the destructor would not close this handle.
		dlclose(handle);
		return B_BAD_TYPE;
	}
	translator->name = name;
	translator->info = info;
	translator->version = *version;
	// Ids start at 1 because 0 in a translator_info means that none is chosen. TranslatorById
	// takes id - 1 as the index, so entries must keep their places.
	translator->id = int32(fTranslators.size() + 1);
	fTranslators.push_back(std::move(translator));
	return B_OK;
}

const LoadedTranslator* TranslatorRoster::TranslatorById(int32 id) const
{
	if (id < 1 || size_t(id) > fTranslators.size())
		return nullptr;
	return fTranslators[size_t(id - 1)].get();
}

const LoadedTranslator* TranslatorRoster::TranslatorFor(uint32 inType, uint32 outType) const
{
	const LoadedTranslator* best = nullptr;
	float bestScore = -1.0f;
	for (const auto& translator : fTranslators) {
		const bool writes = translator->CanWrite(outType);
		for (size_t i = 0; writes && i < translator->CountInputFormats(); i++) {
			const translation_format& format = translator->inputFormats[i];
			const float score = format.quality * format.capability;
			// A format of 0.6 * 0.8 = 0.48 beats one of 0.4 * 0.4 = 0.16. On a tie the translator
			// loaded first stays, and the start at -1 lets even a score of 0 win.
			if (format.type == inType && score > bestScore) {
				best = translator.get();
				bestScore = score;
			}
		}
	}
	return best;
}

status_t TranslatorRoster::Identify(BPositionIO* source, translator_info* outInfo,
	uint32 outType, uint32 hintType) const
{
	return Identify(source, nullptr, outInfo, outType, hintType);
}

status_t TranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension,
	translator_info* outInfo, uint32 outType, uint32 hintType) const
{
	off_t start = source->Position();
	if (start < 0)
		return status_t(start);
	status_t result = B_NO_TRANSLATOR;
	float bestScore = -1.0f;
	for (const auto& translator : fTranslators) {
		// The hint excludes nobody: a translator without a row of that type is still asked, with a
		// null hint.
		const translation_format* hint = nullptr;
		for (size_t i = 0; hintType != 0 && i < translator->CountInputFormats(); i++) {
			if (translator->inputFormats[i].type == hintType)
				hint = &translator->inputFormats[i];
		}
		translator_info info{};
		// Each translator works on its own copy of the message, and the caller's is overwritten
		// only when a new best is found, so a failed or weaker attempt leaves no trace in it.
		std::optional<BMessage> told;
		if (ioExtension != nullptr)
			told = *ioExtension;
		status_t status
			= translator->identify(source, hint, told ? &*told : nullptr, &info, outType);
		// Goes back before the status is looked at, since a failed attempt has moved the position
		// too. If the seek fails the search ends, as the next translator would start at the wrong
		// place.
		off_t back = source->Seek(start, SEEK_SET);
		if (back < 0)
			return status_t(back);
		if (status != B_OK)
			continue;
		float score = info.quality * info.capability;
		if (score > bestScore) {
			bestScore = score;
			info.translator = translator->id;
			*outInfo = info;
			if (told)
				*ioExtension = *told;
			result = B_OK;
		}
	}
	return result;
}

status_t TranslatorRoster::Translate(BPositionIO* source, const translator_info* info,
	BMessage* ioExtension, BPositionIO* destination, uint32 outType) const
{
	translator_info found{};
	// An info without a translator still serves: its type becomes the hint for the identification.
	if (info == nullptr || info->translator == 0) {
		status_t status = Identify(source, &found, outType, info ? info->type : 0);
		if (status != B_OK)
			return status;
		info = &found;
	}
	// The id has meaning only in the roster that gave it; one out of range ends in
	// B_NO_TRANSLATOR.
	const LoadedTranslator* translator = TranslatorById(info->translator);
	if (!translator)
		return B_NO_TRANSLATOR;
	return translator->translate(source, info, ioExtension, outType, destination);
}
