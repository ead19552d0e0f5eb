// The add-on's two settings. They start at their initial values when the
// add-on is loaded and last until it is unloaded; nothing saves them.
//
// The settings view changes them on its window's thread while
// translations read them on others, so each is an atomic byte.
#pragma once

#include <atomic>

#include "../kits/support/support_defs.h"

// Read mode: above 0, rows of 200-line images are written twice.
extern std::atomic<int8> rmode;
// Write mode: 0 limits the MAG writer to 16 colours; other values allow 256.
extern std::atomic<int8> wmode;

constexpr size_t kModeNameSize = 16;
extern const char rmode_name[2][kModeNameSize];
extern const char wmode_name[2][kModeNameSize];
