// legacyimport as a module: it registers itself as "legacyimport.dll" with
// its dialog template (the password question, 2001) when it loads, so that
// dialogs find it by name. Read on any thread after load.
#pragma once

#include "platform/ui/resources.h"

namespace legacyimport {

inline constexpr const char* kModuleName = "legacyimport.dll";

HMODULE GetModule();

}  // namespace legacyimport
