// The data file a qbx command works on. Main thread only.
#pragma once

#include <string>

namespace qbxhost {

enum class DefaultFile { Use, CreateWhenMissing };

// The data file given on the command line (made absolute), else the default
// one of the data folder (created when missing if asked).
std::string ResolveDataFile(const std::string& given, DefaultFile mode);

}  // namespace qbxhost
