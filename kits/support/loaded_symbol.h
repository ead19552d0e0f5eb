// Calls of a library loaded by its name on first use (dlopen) rather than
// linked, so that a program maps it only when it needs it.
#pragma once

#include <dlfcn.h>

// Sets function to the library's symbol name; false when it has none.
template <typename Function>
bool resolve_symbol(void* library, const char* name, Function* function)
{
	*function = reinterpret_cast<Function>(dlsym(library, name));
	return *function != nullptr;
}
