// The collection of real files, outside the project. A test that needs it
// and does not find it is skipped, unless the build requires the
// collection (as CI does, where it is always there): then it fails.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

constexpr bool kCorpusRequired = HG_CORPUS_REQUIRED;

// Ends the test at once unless every folder named exists.
#define HG_NEED_CORPUS(...) \
	do { \
		for (const std::filesystem::path& hg_folder_ : {__VA_ARGS__}) { \
			if (!std::filesystem::is_directory(hg_folder_)) { \
				if (kCorpusRequired) \
					FAIL() << "no collection at " << hg_folder_ << ", which this build requires"; \
				GTEST_SKIP() << "no collection at " << hg_folder_; \
			} \
		} \
	} while (false)
