#include "verbosity.h"

#include <atomic>
#include <cstdio>

namespace {

// Set once while the arguments are parsed, read by every worker.
std::atomic<Verbosity> gVerbosity{Verbosity::kNormal};

}  // namespace

void set_verbosity(Verbosity level)
{
	gVerbosity.store(level, std::memory_order_relaxed);
}

Verbosity verbosity()
{
	return gVerbosity.load(std::memory_order_relaxed);
}

void warn(const std::string& text)
{
	if (verbosity() != Verbosity::kQuiet)
		std::fprintf(stderr, "translate: %s\n", text.c_str());
}
