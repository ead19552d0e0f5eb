#include "host/commands/verbosity.h"

#include <atomic>

#include "host/records/progress.h"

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
		print_line("halvorengraphe: " + text);
}
