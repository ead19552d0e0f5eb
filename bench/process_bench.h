// Whole conversions as a person runs them: halvorengraphe started as a process
// on the benchmark pictures written to files, timed from its start to its
// exit, with the peak resident memory the system counted for it.
#pragma once

// Registers the cases: MAG to PNG at both sizes, start-up, and decoding
// to a new bitmap-stream file against cat writing the same bytes to a new
// file in the same run.
void register_process_benchmarks();
