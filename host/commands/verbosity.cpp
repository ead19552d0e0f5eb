#include "host/commands/verbosity.h"

#include <atomic>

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
