// The netpbm formats, as the PNM translator reads and writes them.
//
// A file starts with 'P' and a digit naming its kind:
//
//   kind  name  pixels                   samples
//   P1    PBM   1 bit, 1 is black        plain: the digits 0 and 1
//   P2    PGM   grey                     plain: decimal numbers
//   P3    PPM   red, green, blue         plain: decimal numbers
//   P4    PBM   1 bit, 1 is black        raw: 8 pixels a byte, high bit first,
//                                        each row padded to a whole byte
//   P5    PGM   grey                     raw: one byte a sample, two
//   P6    PPM   red, green, blue         (big-endian) when maxval > 255
//   P7    PAM   DEPTH samples            raw, as P5 and P6
//
// P1 to P6: after the kind come the width, the height and (not for PBM)
// the maxval, decimal numbers separated by whitespace, where '#' starts a
// comment that runs to the end of its line. The raw kinds end the header
// with one whitespace byte; the raster follows at once. Plain samples are
// separated by whitespace (P1's digits need not be).
//
// P7: after "P7" and a newline, lines of a keyword and its value: WIDTH,
// HEIGHT, DEPTH and MAXVAL (numbers) and TUPLTYPE (a name), in any order,
// '#' lines being comments, until the line "ENDHDR". The tuple types read
// are BLACKANDWHITE and GRAYSCALE (DEPTH 1), RGB (DEPTH 3) and the same
// with _ALPHA (one sample more, which is dropped); 0 is black in all of
// them.
//
// Samples run from 0 to maxval (1 to 65535) and are scaled to 0 to 255.
// Only a stream's first image is read.
#pragma once

#include "../translation_defs.h"

constexpr uint32 kPBMType = four_cc("PBM ");
constexpr uint32 kPGMType = four_cc("PGM ");
constexpr uint32 kPPMType = four_cc("PPM ");
constexpr uint32 kPAMType = four_cc("PAM ");
