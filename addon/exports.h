// The symbols the host resolves by their unadorned names.
#pragma once

#include "../kits/translation/translator_exports.h"
