// The messages a translator's settings view takes, from its own radio
// buttons or from a host that drives the view without a window: each
// carries the index of the button chosen, as an int8, in its field.
// Views ignore messages they do not know, so a host may send both to
// every add-on's view.
#pragma once

#include "translation_defs.h"

// How a picture made for a 200-line screen is read: 0 as stored, 1 with
// its rows doubled.
constexpr uint32 kReadModeMessage = four_cc("rmod");
constexpr char kReadModeField[] = "aspect_mode";

// How many colours a MAG file is written with: 0 16 colours, 1 256.
constexpr uint32 kWriteModeMessage = four_cc("wmod");
constexpr char kWriteModeField[] = "encode_mode";
