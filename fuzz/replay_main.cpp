// Runs a fuzz target on saved inputs, for builds without libFuzzer: every
// file named, and every file in the folders named (sorted, so a failure
// always points at the same input). A missing folder counts as empty.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputs_in(const fs::path& path)
{
	std::vector<fs::path> inputs;
	std::error_code error;
	if (fs::is_directory(path, error)) {
		for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
			if (entry.is_regular_file())
				inputs.push_back(entry.path());
		}
		std::sort(inputs.begin(), inputs.end());
	} else if (fs::exists(path, error)) {
		inputs.push_back(path);
	}
	return inputs;
}

}  // namespace

int main(int argc, char** argv)
{
	size_t replayed = 0;
	for (int i = 1; i < argc; i++) {
		for (const fs::path& input : inputs_in(argv[i])) {
			std::ifstream file(input, std::ios::binary);
			std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), {}};
			if (!file.good() && !file.eof()) {
				std::fprintf(stderr, "cannot read %s\n", input.c_str());
				return 1;
			}
			std::fprintf(stderr, "%s\n", input.c_str());
			LLVMFuzzerTestOneInput(data.data(), data.size());
			replayed++;
		}
	}
	std::printf("replayed %zu inputs\n", replayed);
	return 0;
}
