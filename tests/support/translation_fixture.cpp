#include "translation_fixture.h"

#include <fstream>
#include <iterator>

#include "addon/exports.h"
#include "kits/support/position_io.h"
#include "ui/settings.h"

TranslationResult translate_bytes(const std::vector<uint8>& data, uint32 inType, uint32 outType)
{
	MemoryIO in(data);
	MemoryIO out;
	translator_info info{};
	info.type = inType;
	TranslationResult result;
	result.status = Translate(&in, &info, nullptr, outType, &out);
	result.output = out.Contents();
	result.outputSize = uint64(out.Size());
	return result;
}

ReadModeScope::ReadModeScope(int8 mode) : fSaved(rmode.load())
{
	rmode.store(mode);
}

ReadModeScope::~ReadModeScope()
{
	rmode.store(fSaved);
}

std::vector<uint8> read_file_bytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
