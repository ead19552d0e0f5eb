// The inputs of a batch, handed out one at a time: first the paths given
// on the command line, then those of a list file (--files-from), one a
// line or separated by NUL bytes as find -print0 writes them. The list is
// read as the paths are needed, so a list of any length costs no more
// memory than its longest path.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class InputList {
public:
	explicit InputList(std::vector<std::string> arguments) : fArguments(std::move(arguments)) {}
	~InputList();
	InputList(const InputList&) = delete;
	InputList& operator=(const InputList&) = delete;

	// Adds the paths of a list file after the arguments; "-" reads them
	// from standard input. On failure, the reason a person reads.
	std::optional<std::string> AddListFile(const std::string& path, char separator);

	// The next path, skipping empty lines, and a number that tells where
	// it came from (see Origin); false after the last one or when reading
	// the list failed (see Failure).
	bool Next(std::string* path, size_t* origin);

	// Whether every path is known before the first is handed out.
	bool AllKnown() const { return fList == nullptr; }
	const std::vector<std::string>& Arguments() const { return fArguments; }
	// Where a path came from, for messages: the argument itself, or the
	// list file and the line (or entry) number.
	std::string Origin(size_t origin) const;
	// The reason reading the list stopped early.
	const std::optional<std::string>& Failure() const { return fFailure; }

private:
	std::vector<std::string> fArguments;
	size_t fNextArgument = 0;
	std::FILE* fList = nullptr;
	std::string fListName;
	char fSeparator = '\n';
	size_t fEntries = 0;
	char* fLine = nullptr;
	size_t fLineCapacity = 0;
	std::optional<std::string> fFailure;
};
