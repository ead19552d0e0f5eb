// Running whole translations in tests, through the add-on's Translate.
#pragma once

#include <string>
#include <vector>

#include "kits/support/support_defs.h"

struct TranslationResult {
	status_t status = B_OK;
	std::vector<uint8> output;   // the bytes written
	uint64 outputSize = 0;       // the size the output was given
};

// Translates data, reported as inType, to outType.
TranslationResult translate_bytes(const std::vector<uint8>& data, uint32 inType, uint32 outType);

// Sets the read setting for the life of the object, then restores it.
class ReadModeScope {
public:
	explicit ReadModeScope(int8 mode);
	~ReadModeScope();
	ReadModeScope(const ReadModeScope&) = delete;
	ReadModeScope& operator=(const ReadModeScope&) = delete;

private:
	int8 fSaved;
};

// The whole contents of a file; empty when it cannot be read.
std::vector<uint8> read_file_bytes(const std::string& path);
