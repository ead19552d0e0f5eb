// Standard output as the commands use it: whatever they print there is
// checked once at the end, so that a run whose output was lost (a full
// disk, a closed descriptor, a reader that went away) says so and fails
// instead of reporting success.
#pragma once

#include <optional>
#include <string>

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program
// opens takes one of their numbers and receives what was meant for
// standard output. A closed one is given /dev/null opened the other way
// round, so that using it still fails as using a closed one does.
void guard_standard_descriptors();

// The reason a write to standard output failed, for a writer that found
// it on its own and leaves the telling to standard_output_failure.
void note_standard_output_error(int error);

// Flushes standard output; the system's reason when anything printed
// there was lost.
std::optional<std::string> standard_output_failure();
