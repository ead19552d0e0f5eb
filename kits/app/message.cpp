/*
 * Stores each value as raw bytes under a field name and a type code. The typed Add methods pass
 * their bytes to AddData(), and the typed Find methods get them back through FindData(), which
 * checks name, type and index in that order. Fields are searched linearly, and a name occurs at
 * most once because AddData() extends an existing field.
 */
#include "message.h"

#include <cstring>

status_t BMessage::AddData(const char* name, uint32 type, const void* data, size_t size)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const uint8* bytes = static_cast<const uint8*>(data);
	for (Field& field : fFields) {
		if (field.name == name) {
			// A field keeps the type of its first value; a different type under the same name is
			// refused and the field stays as it was.
			if (field.type != type)
				return B_BAD_TYPE;
			field.values.emplace_back(bytes, bytes + size);
			return B_OK;
		}
	}
	fFields.push_back(Field{name, type, {std::vector<uint8>(bytes, bytes + size)}});
	return B_OK;
}

status_t BMessage::FindData(const char* name, uint32 type, int32 index, const void** data,
	size_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (const Field& field : fFields) {
		if (field.name != name)
			continue;
		if (field.type != type)
			return B_BAD_TYPE;
		// The sign is tested first, since a negative index cast to size_t would become huge.
		if (index < 0 || size_t(index) >= field.values.size())
			return B_BAD_INDEX;
		*data = field.values[size_t(index)].data();
		*size = field.values[size_t(index)].size();
		// The caller gets a pointer into the message's own storage, not a copy. It must not be
		// used after the field is removed or the message is emptied or destroyed.
		return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::AddInt8(const char* name, int8 value) { return AddData(name, B_INT8_TYPE, &value, 1); }
status_t BMessage::AddInt32(const char* name, int32 value) { return AddData(name, B_INT32_TYPE, &value, 4); }
status_t BMessage::AddInt64(const char* name, int64 value) { return AddData(name, B_INT64_TYPE, &value, 8); }
status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1);
}
status_t BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The terminating NUL is stored as well, so FindString() can hand out the bytes as a C string;
	// "abc" takes four bytes.
	return AddData(name, B_STRING_TYPE, value, std::strlen(value) + 1);
}
status_t BMessage::AddPointer(const char* name, const void* value)
{
	// The address itself is stored, not what it points to, so the pointed-to object must outlive
	// its use by the receiver.
	return AddData(name, B_POINTER_TYPE, &value, sizeof value);
}

template <typename T>
static status_t find_fixed(const void* data, size_t size, T* value)
{
	// AddData() takes any size with any type code, so the size is checked before copying. The
	// memcpy() also avoids relying on the alignment of the byte storage.
	if (size != sizeof(T))
		return B_BAD_VALUE;
	std::memcpy(value, data, sizeof(T));
	return B_OK;
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	const void* data;
	size_t size;
	status_t status = FindData(name, B_INT8_TYPE, index, &data, &size);
	return status != B_OK ? status : find_fixed(data, size, value);
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	const void* data;
	size_t size;
	status_t status = FindData(name, B_INT32_TYPE, 0, &data, &size);
	return status != B_OK ? status : find_fixed(data, size, value);
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	const void* data;
	size_t size;
	status_t status = FindData(name, B_INT64_TYPE, 0, &data, &size);
	return status != B_OK ? status : find_fixed(data, size, value);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	const void* data;
	size_t size;
	// Reading through a byte lets any nonzero value count as true, and the caller's bool stays
	// untouched on failure.
	uint8 byte = 0;
	status_t status = FindData(name, B_BOOL_TYPE, 0, &data, &size);
	if (status == B_OK)
		status = find_fixed(data, size, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindString(const char* name, const char** value) const
{
	const void* data;
	size_t size;
	status_t status = FindData(name, B_STRING_TYPE, 0, &data, &size);
	if (status == B_OK)
		*value = static_cast<const char*>(data);
	return status;
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
	const void* data;
	size_t size;
	status_t status = FindData(name, B_POINTER_TYPE, 0, &data, &size);
	return status != B_OK ? status : find_fixed(data, size, value);
}

bool BMessage::HasField(const char* name) const
{
	for (const Field& field : fFields) {
		if (field.name == name)
			return true;
	}
	return false;
}

status_t BMessage::RemoveName(const char* name)
{
	for (auto it = fFields.begin(); it != fFields.end(); ++it) {
		if (it->name == name) {
			// All values under the name go at once. Returning here matters, as erase() invalidates
			// the iterator.
			fFields.erase(it);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

// The code in what is kept.
void BMessage::MakeEmpty() { fFields.clear(); }
