// Whole conversions as a person runs them: halvorengraphe started as a process
// on the benchmark pictures written to files, timed from its start to its
// exit, with the peak resident memory the system counted for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Registers the cases, each held against its yardstick in the same run:
// start-up and a 64 x 64 conversion against a minimal libpng program
// converting a PNG of that size; MAG to PNG at both sizes; decoding to a
// new bitmap-stream file against cat writing the same bytes to a new
// file; encoding bitmap streams as MAG against the program HG_BASELINE
// names, an older build (bench/against_commit.sh makes one); and a
// photograph reduced to 16 colours against pngquant, both on one core.
void register_process_benchmarks();

// The figures a whole process's case is judged by and the most each may
// be, by the case's name; none for a case judged elsewhere.
std::vector<std::pair<std::string, double>> process_targets(const std::string& name);
