#include "host/common/PrintModule.h"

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
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

PrintItemsEntry LoadPrintModule(std::string& why)
{
    const char* named = std::getenv("QBX_PRINT_MODULE");
    std::string tried;
    void* library = nullptr;
    if (named && *named) {
        tried = named;
        library = ::dlopen(named, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    } else {
        tried = ProgramFolder() + kPrintModule;
        library = ::dlopen(tried.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            library = ::dlopen(kPrintModule, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (!library) {
        const char* error = ::dlerror();
        why = "the printing module " + tried + " cannot be loaded" + (error ? std::string(": ") + error : "");
        return nullptr;
    }
    auto entry = reinterpret_cast<PrintItemsEntry>(::dlsym(library, kPrintEntry));
    if (!entry)
        why = "the printing module " + tried + " has no " + kPrintEntry;
    return entry;
}

}  // namespace qbxhost
