// The reasons a person reads when a file cannot be translated, made from
// the status a translator returned and what its streams saw. Statuses
// alone cannot tell a file that ends early from one whose header is
// wrong, so the watched streams say where and how the work stopped.
#pragma once

#include <string>

#include "host/files/watched_stream.h"

// Translating the input failed; output is where the translator wrote.
std::string reading_reason(status_t status, const WatchedStream& input,
	const WatchedStream& output);

// Turning a bitmap stream made here into typeLabel failed.
std::string writing_reason(status_t status, const WatchedStream& output, const char* typeLabel);

// Whether a reason says only that the file's header or data are damaged,
// which a reader that knows the format may say more precisely.
bool says_only_damaged(const std::string& reason);
