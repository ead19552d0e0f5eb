// A message: a four-character code and named, typed fields.
#pragma once

#include <string>
#include <vector>

#include "../support/support_defs.h"

// Each code packs four ASCII letters, the first in the highest byte: 'B' is 0x42 and so leads
// B_BOOL_TYPE.
enum : uint32 {
	B_INT8_TYPE = 0x42595445,    // 'BYTE'
	B_INT32_TYPE = 0x4C4F4E47,   // 'LONG'
	B_INT64_TYPE = 0x4C4C4E47,   // 'LLNG'
	B_BOOL_TYPE = 0x424F4F4C,    // 'BOOL'
	B_STRING_TYPE = 0x43535452,  // 'CSTR'
	B_POINTER_TYPE = 0x504E5452, // 'PNTR'
	B_RAW_TYPE = 0x52415754,     // 'RAWT'
};

// Copying a message copies its field bytes, so a queued copy is independent of the sender's. A
// pointer field still refers to the same object in both.
class BMessage {
public:
	BMessage() = default;
	explicit BMessage(uint32 what) : what(what) {}

	uint32 what = 0;

	status_t AddInt8(const char* name, int8 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddString(const char* name, const char* value);
	status_t AddPointer(const char* name, const void* value);
	status_t AddData(const char* name, uint32 type, const void* data, size_t size);

	// Each finds the index-th value of the named field of that type.
	status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	// The string belongs to the message and lasts only as long as its field does.
	status_t FindString(const char* name, const char** value) const;
	status_t FindPointer(const char* name, void** value) const;
	status_t FindData(const char* name, uint32 type, int32 index, const void** data,
		size_t* size) const;

	// Counts names, not values: two values added under one name make one field.
	int32 CountFields() const { return int32(fFields.size()); }
	bool HasField(const char* name) const;
	status_t RemoveName(const char* name);
	void MakeEmpty();

	// Compares the code and then the fields in the order they were added, so equal fields added in
	// another order make unequal messages.
	bool operator==(const BMessage& other) const = default;

private:
	struct Field {
		std::string name;
		uint32 type;
		// One byte vector per value, in the order added; the index given to FindData() selects
		// among them.
		std::vector<std::vector<uint8>> values;
		bool operator==(const Field&) const = default;
	};

	std::vector<Field> fFields;
};
