// The add-on's two settings, changed the way its own settings view
// changes them: by the messages its radio buttons send.
#pragma once

#include "kits/support/support_defs.h"

// The read setting: 0 normal, 1 rows of 200-line pictures doubled.
// B_OK, or the add-on's error when it offers no settings view.
status_t deliver_read_setting(int8 aspectMode);
// The write setting: 0 MAG files of 16 colours at most, 1 of 256.
status_t deliver_write_setting(int8 encodeMode);
