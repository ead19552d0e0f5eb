/*
 * Arguments and list entries share one run of origin numbers, which Next assigns and Origin turns
 * back into text. Numbers below the argument count index the arguments; the rest count list
 * entries. Next returns false both at the end and on a read error; Failure tells them apart.
 */
#include "host/files/input_list.h"

#include <cerrno>
#include <cstdlib>

#include "host/files/input_source.h"

InputList::~InputList()
{
	std::free(fLine);
	if (fList != nullptr && fList != stdin)
		std::fclose(fList);
}

std::optional<std::string> InputList::AddListFile(const std::string& path, char separator)
{
	fListName = path == "-" ? "standard input" : path;
	fSeparator = separator;
	fList = path == "-" ? stdin : std::fopen(path.c_str(), "re");
	if (fList == nullptr)
		return "cannot read the list " + path + ": " + error_text(errno);
	return std::nullopt;
}

bool InputList::Next(std::string* path, size_t* origin)
{
	if (fNextArgument < fArguments.size()) {
		*origin = fNextArgument;
		*path = fArguments[fNextArgument++];
		return true;
	}
	if (fList == nullptr)
		return false;
	for (;;) {
		ssize_t length = ::getdelim(&fLine, &fLineCapacity, fSeparator, fList);
		if (length < 0) {
			if (std::ferror(fList))
				fFailure = "cannot read the list " + fListName + ": " + error_text(errno);
			return false;
		}
		fEntries++;
		// The last entry may lack its separator.
		if (length > 0 && fLine[length - 1] == fSeparator)
			length--;
		if (length == 0)
			continue;
		*origin = fArguments.size() + fEntries - 1;
		path->assign(fLine, size_t(length));
		return true;
	}
}

std::string InputList::Origin(size_t origin) const
{
	if (origin < fArguments.size())
		return fArguments[origin];
	return "the input on " + std::string(fSeparator == '\n' ? "line " : "entry ")
		+ std::to_string(origin - fArguments.size() + 1) + " of " + fListName;
}
