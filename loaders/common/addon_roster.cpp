/*
 * Finds the translator add-on relative to the module this code is linked into and loads it into a
 * roster the whole process shares. The first call of addon_roster tries the candidate folders in
 * order; its outcome, a roster or the text of the problem, answers all later calls, whatever
 * folders they pass.
 */
#include "addon_roster.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace {

struct LoadedAddon {
	std::unique_ptr<TranslatorRoster> roster;
	std::string problem;
};

std::string module_folder()
{
	Dl_info info{};
	// Looking up a function of this module yields the module's own file, not the host program's.
	if (::dladdr(reinterpret_cast<void*>(&module_folder), &info) == 0 || info.dli_fname == nullptr)
		return ".";
	std::string path = info.dli_fname;
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool is_file(const std::string& path)
{
	struct stat status;
	return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

LoadedAddon load(std::initializer_list<const char*> foldersFromModule)
{
	LoadedAddon addon;
	const std::string here = module_folder();
	std::string tried;
	for (const char* relative : foldersFromModule) {
		const std::string path = here + "/" + relative + "/" HG_ADDON_FILE_NAME;
		if (!is_file(path)) {
			tried += (tried.empty() ? "" : ", ") + path;
			continue;
		}
		auto roster = std::make_unique<TranslatorRoster>();
		std::string error;
		// A file that exists but fails to load ends the search; later folders are tried only when
		// the file is absent.
		if (roster->AddTranslator(path, &error) != B_OK) {
			addon.problem = path + ": " + error;
			return addon;
		}
		addon.roster = std::move(roster);
		return addon;
	}
	addon.problem = "the translator add-on is not installed (looked for " + tried + ")";
	return addon;
}

}  // namespace

const TranslatorRoster* addon_roster(std::initializer_list<const char*> foldersFromModule,
	std::string* problem)
{
	// Kept until the process ends: the host may decode on any thread at any
	// time, up to its last moment.
	static LoadedAddon* addon = nullptr;
	static std::once_flag once;
	// Threads that arrive during the first load wait for it. If load throws, the flag stays unset
	// and the next call tries again.
	std::call_once(once, [&] { addon = new LoadedAddon(load(foldersFromModule)); });
	if (!addon->roster && problem)
		*problem = addon->problem;
	return addon->roster.get();
}
