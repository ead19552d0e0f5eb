// Message codes the application kit itself understands.
#pragma once

#include "../support/support_defs.h"

// Asks a looper (an application or a window) to quit: it calls the
// looper's QuitRequested() and quits only when that agrees.
constexpr uint32 B_QUIT_REQUESTED = 0x5F515251;  // '_QRQ'

typedef int32 thread_id;
