/*
 * Maps the status codes it knows to fixed English phrases through one switch.
 */
#include "support_defs.h"

const char* status_text(status_t status)
{
	switch (status) {
		case B_OK: return "no error";
		case B_ERROR: return "general error";
		case B_NO_MEMORY: return "out of memory";
		case B_IO_ERROR: return "input/output error";
		case B_PERMISSION_DENIED: return "permission denied";
		case B_BAD_INDEX: return "index out of range";
		case B_BAD_TYPE: return "wrong type";
		case B_BAD_VALUE: return "invalid value";
		case B_NAME_NOT_FOUND: return "name not found";
		case B_NOT_ALLOWED: return "operation not allowed";
		case B_FILE_ERROR: return "file error";
		case B_ENTRY_NOT_FOUND: return "no such file or directory";
		case B_NO_TRANSLATOR: return "no translator for this data";
		// Positive values and codes without a case land here, so the result is never null; being a
		// literal, it must not be freed.
		default: return "unknown error";
	}
}
