/*
 * Loads the display library on the first lookup and finds its entries by name.
 */
#include "display_part.h"

#include <dlfcn.h>
#include <mutex>

namespace {

constexpr const char* kDisplayLibrary = "libkit_display.so";

struct DisplayPart {
	void* handle = nullptr;
	std::string error;
};

// Loaded once and kept for the life of the process, like the kits.
const DisplayPart& display_part()
{
	// The static runs this once, even with several threads asking. A failed load is kept too, so
	// later lookups report the same error without trying again.
	static const DisplayPart part = [] {
		DisplayPart loaded;
		// Beside this kit, wherever the kits are installed.
		std::string path = kDisplayLibrary;
		Dl_info self;
		// The address of a function in this kit yields the kit's own file: "/opt/kits/a.so" leads
		// to "/opt/kits/libkit_display.so". Without a slash, dlopen() searches its usual places.
		if (dladdr(reinterpret_cast<void*>(&display_part_entry), &self) != 0
			&& self.dli_fname != nullptr) {
			std::string kit = self.dli_fname;
			size_t slash = kit.rfind('/');
			if (slash != std::string::npos)
				path = kit.substr(0, slash + 1) + kDisplayLibrary;
		}
		loaded.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (loaded.handle == nullptr) {
			const char* why = dlerror();
			loaded.error = why != nullptr ? why : "cannot load " + path;
		}
		return loaded;
	}();
	return part;
}

}  // namespace

void* display_part_entry(const char* name, std::string* why)
{
	const DisplayPart& part = display_part();
	if (part.handle == nullptr) {
		if (why)
			*why = "the display part cannot be loaded: " + part.error;
		return nullptr;
	}
	void* entry = dlsym(part.handle, name);
	if (entry == nullptr && why)
		*why = std::string("the display part has no ") + name;
	return entry;
}
