#include "host/files/output_claims.h"

#include <functional>

namespace {

// Spreads the bits of a word over all others (the finaliser of
// SplitMix64), so that device and inode numbers, or the standard hash of
// a path, become well-mixed 64-bit fingerprints.
uint64 mixed(uint64 value)
{
	value ^= value >> 30;
	value *= 0xbf58476d1ce4e5b9ull;
	value ^= value >> 27;
	value *= 0x94d049bb133111ebull;
	return value ^ (value >> 31);
}

uint64 file_key(const struct stat& file)
{
	return mixed(mixed(uint64(file.st_dev)) ^ uint64(file.st_ino));
}

}  // namespace

void OutputClaims::AddInput(const struct stat& file, size_t origin)
{
	fInputs.emplace(file_key(file), origin);
}

std::optional<size_t> OutputClaims::InputOf(const struct stat& file) const
{
	auto place = fInputs.find(file_key(file));
	if (place == fInputs.end())
		return std::nullopt;
	return place->second;
}

std::optional<size_t> OutputClaims::Claim(const std::string& output, size_t origin)
{
	auto [place, fresh] = fOutputs.emplace(mixed(std::hash<std::string>{}(output)), origin);
	if (fresh)
		return std::nullopt;
	return place->second;
}
