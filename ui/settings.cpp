/*
 * Defines both settings, starting at 1: "correct aspect" and "256colors".
 */
#include "settings.h"

std::atomic<int8> rmode{1};
std::atomic<int8> wmode{1};

const char rmode_name[2][kModeNameSize] = {"normal", "correct aspect"};
const char wmode_name[2][kModeNameSize] = {"16colors", "256colors"};
