// The add-on's write setting (16 or 256 colours), changed the way its own
// settings view changes it: by the message its radio buttons send.
#pragma once

#include "../../kits/translation/translator_roster.h"

// B_OK once an add-on's settings view has taken the choice.
status_t choose_write_colours(const TranslatorRoster& roster, int colours);
