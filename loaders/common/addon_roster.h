// The add-on the loaders decode and encode with. It is loaded once per
// process through the translation kit's roster, from the translators
// folder found from the loader module's own file, so that a loader has no
// codec of its own and reads exactly what every other host reads.
#pragma once

#include <initializer_list>
#include <string>

#include "../../kits/translation/translator_roster.h"

// The roster holding the add-on, or null with *problem saying why it could
// not be loaded. foldersFromModule are the places of the translators
// folder relative to the folder of the loader module (installed, then in
// the build tree); the first call decides.
const TranslatorRoster* addon_roster(std::initializer_list<const char*> foldersFromModule,
	std::string* problem);
