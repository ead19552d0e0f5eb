/*
 * Builds the list of folders to search, then offers each ".so" file found there to the roster,
 * folder by folder and by sorted name within a folder. A set of the names already loaded carries
 * over from one folder to the next, so the order of the list decides which copy of an add-on is
 * used. Failures are gathered as text beside the searched folders and do not stop the load.
 */
#include "host/commands/translator_folders.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string program_folder()
{
	char path[PATH_MAX];
	// readlink writes no terminating null, so the string is built from the returned length. On
	// failure "." makes the search relative to the working directory.
	ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
	if (length <= 0)
		return ".";
	std::string program(path, size_t(length));
	size_t slash = program.rfind('/');
	return slash == std::string::npos ? "." : program.substr(0, slash);
}

bool is_folder(const std::string& path)
{
	struct stat status;
	return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<std::string> add_on_files(const std::string& folder)
{
	std::vector<std::string> files;
	DIR* dir = ::opendir(folder.c_str());
	if (dir == nullptr)
		return files;
	while (dirent* entry = ::readdir(dir)) {
		std::string name = entry->d_name;
		// A bare ".so" is too short to count, and a versioned name such as "x.so.1" does not
		// match.
		if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
			files.push_back(name);
	}
	::closedir(dir);
	// readdir promises no order; sorting keeps the load order the same from run to run.
	std::sort(files.begin(), files.end());
	return files;
}

}  // namespace

std::vector<std::string> translator_folders()
{
	std::vector<std::string> folders;
	if (const char* variable = std::getenv(kTranslatorsVariable); variable && *variable) {
		std::string list = variable;
		size_t start = 0;
		// Empty entries are skipped: "/a::/b" gives "/a" and "/b". After the last entry start is
		// one past the size, which ends the loop.
		while (start <= list.size()) {
			size_t colon = list.find(':', start);
			if (colon == std::string::npos)
				colon = list.size();
			if (colon > start)
				folders.push_back(list.substr(start, colon - start));
			start = colon + 1;
		}
		return folders;
	}
	const std::string here = program_folder();
	for (const char* relative : {"translators", HG_TRANSLATORS_FROM_PROGRAM}) {
		std::string folder = here + "/" + relative;
		char resolved[PATH_MAX];
		if (is_folder(folder))
			folders.push_back(::realpath(folder.c_str(), resolved) ? resolved : folder);
	}
	// With neither folder present one is still named, so that nothing_loaded_text has a place to
	// report.
	if (folders.empty())
		folders.push_back(here + "/translators");
	return folders;
}

TranslatorLoad load_translators(TranslatorRoster& roster)
{
	TranslatorLoad load;
	load.folders = translator_folders();
	std::set<std::string> loaded;
	for (const std::string& folder : load.folders) {
		for (const std::string& name : add_on_files(folder)) {
			if (loaded.count(name) != 0)
				continue;
			const std::string path = folder + "/" + name;
			std::string error;
			// One that does not load leaves its name to a later folder's.
			if (roster.AddTranslator(path, &error) == B_OK) {
				loaded.insert(name);
				continue;
			}
			// The loader's own message mostly starts with the path already.
			const std::string named = path + ": ";
			load.problems.push_back(error.compare(0, named.size(), named) == 0 ? error : named + error);
		}
	}
	return load;
}

std::string nothing_loaded_text(const TranslatorLoad& load)
{
	std::string searched;
	for (const std::string& folder : load.folders)
		searched += (searched.empty() ? "" : ", ") + folder;
	return "no translator could be loaded from " + searched;
}
