// What one request of the page gives back: a description as a JSON
// object, and bytes (the picture's RGBA pixels, or a file).
#pragma once

#include <string>
#include <vector>

#include "kits/support/support_defs.h"

struct PageOutcome {
	std::string description;
	std::vector<uint8> bytes;
	size_t offset = 0;  // where the useful bytes begin
};

// The outcome of a request refused, with its reason.
PageOutcome refusal(const std::string& reason);

// A small writer of the description's fields, in the order given.
class JsonFields {
public:
	JsonFields& Text(const char* name, const std::string& value);
	JsonFields& Number(const char* name, double value);
	JsonFields& Flag(const char* name, bool value);
	// Raw bytes (texts in the file's own encoding) as an array of numbers,
	// for the page to decode.
	JsonFields& Bytes(const char* name, const std::string& value);
	JsonFields& Null(const char* name);
	std::string Object() const { return "{" + fBody + "}"; }

private:
	void Name(const char* name);
	std::string fBody;
};
