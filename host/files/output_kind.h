// What an output path names, found by following its symbolic links one
// by one: a new name (a link that points nowhere included, which then
// names its target), a regular file, or a node that is written where it
// stands (a device, a FIFO, a socket, or a link to an open descriptor
// such as /dev/stdout or the /dev/fd/N of a shell's >(...)).
#pragma once

#include <string>
#include <variant>

struct NewName {
	std::string path;  // with every link followed
};

struct RegularFile {
	std::string path;  // with every link followed
};

struct InPlace {
	std::string path;
	int ownDescriptor = -1;  // N of a link to this process's /proc/.../fd/N
	bool socket = false;     // a socket node, connected to rather than opened
};

// The kind, or on failure the system's error number (EISDIR for a folder).
using OutputKind = std::variant<NewName, RegularFile, InPlace, int>;

OutputKind output_kind(const std::string& path);
