// What keeps the inputs of a batch from overwriting one another: two
// inputs of one name would write the same output, and an output could
// replace another input. Both are told by 64-bit fingerprints (of the
// output path; of the input file's device and inode) with the origin of
// the input that came first, so that a batch of a million inputs keeps
// tens of megabytes, not the paths themselves. Two different paths that
// share a fingerprint are as unlikely as one in 10^7 for such a batch.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

#include "kits/support/support_defs.h"

class OutputClaims {
public:
	// Remembers an input file by its device and inode.
	void AddInput(const struct stat& file, size_t origin);
	// The origin of the input that is this file, if any.
	std::optional<size_t> InputOf(const struct stat& file) const;

	// Claims an output path for an input; when another input claimed it
	// before, the result is that input's origin.
	std::optional<size_t> Claim(const std::string& output, size_t origin);

private:
	std::unordered_map<uint64, size_t> fInputs;
	std::unordered_map<uint64, size_t> fOutputs;
};
