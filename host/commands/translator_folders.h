// Where the command finds its translator add-ons: the folders named in
// HALVORENGRAPHE_TRANSLATORS when it is set, otherwise the translators
// folder next to the program (the build tree) or the installed one
// relative to it.
#pragma once

#include <string>
#include <vector>

#include "kits/translation/translator_roster.h"

constexpr const char* kTranslatorsVariable = "HALVORENGRAPHE_TRANSLATORS";

struct TranslatorLoad {
	std::vector<std::string> folders;   // the folders that were searched
	std::vector<std::string> problems;  // "FILE: why it did not load"
};

std::vector<std::string> translator_folders();

// Loads every add-on of the folders, in order; an add-on file of the same
// name in a later folder is left out.
TranslatorLoad load_translators(TranslatorRoster& roster);

// "no translator could be loaded from FOLDER, FOLDER", for a load that
// found none.
std::string nothing_loaded_text(const TranslatorLoad& load);
