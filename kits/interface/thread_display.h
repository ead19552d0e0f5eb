// The display connection of the window whose thread is running, for the
// calls that need one but are given no window.
#pragma once

struct _XDisplay;

extern thread_local _XDisplay* thread_display;
