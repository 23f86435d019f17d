/*
 * Loads a shared library at run time and gives one symbol of it, trying either the path from the
 * environment variable alone, or first the folder of the binary this code is linked into and then
 * the loader's own search.
 */
#include "host/common/HostModule.h"

#include <dlfcn.h>

#include <cstdlib>

namespace qbxhost {
namespace {

std::string ProgramFolder()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void*>(&ProgramFolder), &info) == 0 || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // The slash is kept, so "/opt/x/qbx" gives "/opt/x/"; without one the result is empty and
    // dlopen gets the bare file name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

void* OpenHostModule(const char* file, const char* variable, const char* what, const char* entry, std::string& why)
{
    const char* named = variable ? std::getenv(variable) : nullptr;
    std::string tried;
    void* library = nullptr;
    if (named && *named) {
        tried = named;
        // No handle is kept: RTLD_NODELETE leaves the library mapped, so the entry returned stays
        // valid.
        library = ::dlopen(named, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    } else {
        tried = ProgramFolder() + file;
        library = ::dlopen(tried.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (!library) {
        const char* error = ::dlerror();
        why = std::string("the ") + what + " module " + tried + " cannot be loaded" +
              (error ? std::string(": ") + error : "");
        return nullptr;
    }
    void* found = ::dlsym(library, entry);
    if (!found)
        why = std::string("the ") + what + " module " + tried + " has no " + entry;
    return found;
}

}  // namespace qbxhost
