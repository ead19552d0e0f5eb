// How much the command says beyond its results and failures, shared by
// every part that prints: -q keeps warnings, summaries and the progress
// bar back; -v adds a line for every file converted. Failures are always
// reported.
#pragma once

#include <string>

enum class Verbosity { kQuiet, kNormal, kVerbose };

void set_verbosity(Verbosity level);
Verbosity verbosity();

// Prints "halvorengraphe: TEXT" on standard error unless -q was given, above
// a batch's progress bar when one is shown.
void warn(const std::string& text);
