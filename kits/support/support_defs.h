// Fixed-width integer types and status codes of the support kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;

// Every error is negative, so that a stream call's byte count and its
// error share one return value.
constexpr status_t B_GENERAL_ERROR_BASE = INT32_MIN;

constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;
constexpr status_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0;       // 0x80000000
constexpr status_t B_IO_ERROR = B_GENERAL_ERROR_BASE + 1;
constexpr status_t B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 2;
constexpr status_t B_BAD_INDEX = B_GENERAL_ERROR_BASE + 3;
constexpr status_t B_BAD_TYPE = B_GENERAL_ERROR_BASE + 4;
constexpr status_t B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5;
constexpr status_t B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 6;
constexpr status_t B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 7;
constexpr status_t B_FILE_ERROR = B_GENERAL_ERROR_BASE + 0x6000;
constexpr status_t B_ENTRY_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x6003;
constexpr status_t B_NO_TRANSLATOR = B_GENERAL_ERROR_BASE + 0x4800;  // 0x80004800

// A short English text for a status, for hosts that report failures.
const char* status_text(status_t status);
