/*
 * Builds JSON objects field by field: each field method has Name write the comma and key, appends
 * its value to the shared fBody and returns the object for chaining.
 */
#include "web/glue/page_outcome.h"

#include <cstdio>

void JsonFields::Name(const char* name)
{
	if (!fBody.empty())
		fBody += ',';
	fBody += '"';
	fBody += name;
	fBody += "\":";
}

JsonFields& JsonFields::Text(const char* name, const std::string& value)
{
	Name(name);
	fBody += '"';
	for (unsigned char c : value) {
		if (c == '"' || c == '\\') {
			fBody += '\\';
			fBody += char(c);
		} else if (c < 0x20) {
			char escaped[8];
			std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
			fBody += escaped;
		} else {
			fBody += char(c);
		}
	}
	fBody += '"';
	return *this;
}

JsonFields& JsonFields::Number(const char* name, double value)
{
	Name(name);
	char text[32];
	// Seventeen significant digits let a finite double be read back exactly.
	std::snprintf(text, sizeof text, "%.17g", value);
	fBody += text;
	return *this;
}

JsonFields& JsonFields::Flag(const char* name, bool value)
{
	Name(name);
	fBody += value ? "true" : "false";
	return *this;
}

JsonFields& JsonFields::Bytes(const char* name, const std::string& value)
{
	Name(name);
	fBody += '[';
	for (size_t i = 0; i < value.size(); i++) {
		if (i > 0)
			fBody += ',';
		// Without the cast, byte 0xE9 could come out as -23 rather than 233.
		fBody += std::to_string(uint8(value[i]));
	}
	fBody += ']';
	return *this;
}

JsonFields& JsonFields::Null(const char* name)
{
	Name(name);
	fBody += "null";
	return *this;
}

PageOutcome refusal(const std::string& reason)
{
	PageOutcome outcome;
	outcome.description = JsonFields().Flag("ok", false).Text("reason", reason).Object();
	return outcome;
}
