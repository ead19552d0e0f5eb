// How much the command says beyond its results and failures, shared by
// every part that prints: -q keeps warnings, summaries and the progress
// bar back; -v adds a line for every file converted or skipped. Failures
// are always reported.
#pragma once

enum class Verbosity { kQuiet, kNormal, kVerbose };

void set_verbosity(Verbosity level);
Verbosity verbosity();
