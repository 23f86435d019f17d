// A library of the host that qbx opens itself, only for the commands that
// need it (printing, mail), so that its other commands do not load what
// the library brings. Main thread only.
#pragma once

#include <string>

namespace qbxhost {

// Opens the module (the file the environment variable names when it is set,
// else the file beside the program, else where the program finds its
// libraries) and gives its entry; null, with a sentence in why naming the
// module as "the WHAT module", when it is missing or answers none.
void* OpenHostModule(const char* file, const char* variable, const char* what, const char* entry, std::string& why);

}  // namespace qbxhost
