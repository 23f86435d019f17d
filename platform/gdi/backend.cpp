// The calls that draw, passed on to the drawing engine, which is loaded on
// the first of them.
#include "platform/gdi/backend.h"
#include "platform/gdi/desktopfont.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

std::string gdi::LibraryFolder(const void* address)
{
    Dl_info info {};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return std::string();
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

const gdi::CEngine* LoadEngine()
{
    // Beside this library first: the build tree and an installation keep
    // both in one folder. Loaded for good: its objects live as long as
    // their handles.
    const std::string beside = gdi::LibraryFolder(reinterpret_cast<const void*>(&LoadEngine)) + gdi::kEngineLibrary;
    void* library = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        library = ::dlopen(gdi::kEngineLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        // An installation without it can still read and write data files;
        // what would draw fails, and says why once.
        const char* why = ::dlerror();
        std::fprintf(stderr, "cannot load the drawing engine: %s\n", why ? why : gdi::kEngineLibrary);
        return nullptr;
    }
    auto entry = reinterpret_cast<gdi::EngineEntry>(::dlsym(library, gdi::kEngineEntry));
    const gdi::CEngine* engine = entry ? entry() : nullptr;
    if (!engine)
        std::fprintf(stderr, "the drawing engine %s answers no %s\n", beside.c_str(), gdi::kEngineEntry);
    return engine;
}

const gdi::CEngine* Engine()
{
    static std::once_flag once;
    static const gdi::CEngine* engine = nullptr;
    std::call_once(once, [] { engine = LoadEngine(); });
    return engine;
}

}  // namespace

#define QBX_GDI_FORWARD(ret, name, params, args, failed) \
    ret name params                                      \
    {                                                    \
        if (const gdi::CEngine* engine = Engine())       \
            return engine->name args;                    \
        return failed;                                   \
    }
QBX_GDI_ENGINE_CALLS(QBX_GDI_FORWARD)
#undef QBX_GDI_FORWARD

namespace gdi {

bool EnsureGuiApplication(int argc, const char* const* argv)
{
    const CEngine* engine = Engine();
    return engine && engine->EnsureGuiApplication(argc, argv);
}

LOGFONTA DesktopFontRecord()
{
    if (const CEngine* engine = Engine())
        return engine->DesktopFont();
    return GetIconTitleFontRecord();
}

ITextMeasurer& DrawingTextMeasurer()
{
    if (const CEngine* engine = Engine())
        return engine->FontMeasurer();
    // Without fonts to measure with, widths are still widths.
    static CFixedTextMeasurer fixed;
    return fixed;
}

}  // namespace gdi
