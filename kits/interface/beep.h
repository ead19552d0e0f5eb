// The system beep.
#pragma once

#include "../support/support_defs.h"

// Rings the bell of the display: that of the calling window's thread, or
// else the application's. Without a display it makes no sound.
status_t beep();

// Called by every beep(), as well as the bell, so that a program without
// a display (or a test) can hear it. Returns the hook it replaces.
typedef void (*beep_hook)();
beep_hook set_beep_hook(beep_hook hook);
