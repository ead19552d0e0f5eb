// The platform's PNM translator, for the targets that fuzz it: loaded
// once from its add-on file, as hosts load it.
#pragma once

#include "fuzz_support.h"

const LoadedTranslator& pnm_translator();

// Checks that a bitmap stream the PNM translator made survives the trip
// through PPM and through PAM: written and read again it gives the same
// size and the same colour in every pixel.
void check_pnm_round_trip(const std::vector<uint8>& bitmap);
