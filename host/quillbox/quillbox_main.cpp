// quillbox: the desktop program. One runs for a user: a later start hands
// its requests to the running one and ends; only the first opens the
// desktop program proper (DesktopMain.h).
#include "host/quillbox/start/DesktopMain.h"
#include "host/quillbox/start/StartLine.h"
#include "plaintools/ProgramInfo.h"
#include "servers/sendto/HandOver.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Looks only for a sign of a display and connects to none. It matters because Qt ends the process
// itself when its application object finds no usable platform, and main can give a plainer message
// first.
bool HasDisplay(const std::vector<std::string>& qtArguments)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    // Both spellings count: "-platform offscreen" arrives as two entries and matches whole,
    // "-platform=offscreen" as one and matches by its start. "-platformtheme" matches neither.
    for (const std::string& argument : qtArguments)
        if (argument == "-platform" || argument == "--platform" || argument.rfind("-platform=", 0) == 0 ||
            argument.rfind("--platform=", 0) == 0)
            return true;
    return false;
}

// The desktop program beside the program (the build) or in the project's
// library folder (installed); null with the loader's reason.
void* OpenDesktop(std::string& reason)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // The first of the two that exists decides. If it fails to load, the loader's reason is
    // returned and the other is not tried, so a broken library beside the program is not hidden by
    // an installed one.
    for (const std::filesystem::path& path : {folder / kQuillboxDesktopLibrary,
                                              folder / ".." / QBX_INSTALL_LIBDIR / kQuillboxDesktopLibrary}) {
        if (!std::filesystem::exists(path, error))
            continue;
        // RTLD_NOW binds the functions at once, so a missing symbol fails here with a reason and
        // not in the middle of the running program.
        if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return library;
        reason = ::dlerror();
        return nullptr;
    }
    reason = std::string(kQuillboxDesktopLibrary) + " is not installed beside quillbox";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    std::error_code ignored;
    // The current folder is resolved in this process because a running quillbox that takes the
    // requests may have been started in another one.
    const quillbox::StartLine line = quillbox::ParseStartLine(std::vector<std::string>(argv, argv + argc),
                                                              std::filesystem::current_path(ignored).string());
    if (!line.error.empty()) {
        std::fprintf(stderr, "quillbox: %s\n\n%s", line.error.c_str(), quillbox::GetStartUsage().c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(quillbox::GetStartUsage().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s\n", GetProductVersion().c_str());
        return 0;
    }
    // A quillbox that runs for this user takes the requests.
    std::string folder;
    // Handing over comes before the display test and the loading, so a start that only passes
    // requests on needs neither. Dropped ends with an error instead of opening a second desktop;
    // NoListing goes on to start one. After an exception the start goes on too, with the folder
    // emptied to tell the desktop program to take no requests.
    try {
        folder = sendtolib::GetHandOverFolder();
        switch (sendtolib::OfferToReceivers(folder, line.requests)) {
        case sendtolib::HandOverResult::Taken:
            return 0;
        case sendtolib::HandOverResult::Dropped:
            std::fprintf(stderr, "quillbox: the running quillbox did not take the request\n");
            return 1;
        case sendtolib::HandOverResult::NoListing:
            break;
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "quillbox: %s; this quillbox takes no requests of others\n", e.what());
        folder.clear();
    }
    if (!HasDisplay(line.qtArguments)) {
        std::fprintf(stderr, "quillbox: there is no display ($DISPLAY and $WAYLAND_DISPLAY are not set); "
                             "qbx works without one\n");
        return 1;
    }
    std::string reason;
    void* desktop = OpenDesktop(reason);
    // decltype takes the signature from the header without linking to the function. The library is
    // not closed again, since its code runs until the program ends.
    auto* run = desktop ? reinterpret_cast<decltype(&QuillboxDesktopMain)>(::dlsym(desktop, "QuillboxDesktopMain"))
                        : nullptr;
    if (!run) {
        std::fprintf(stderr, "quillbox: the desktop program cannot be opened: %s\n",
                     desktop ? "it lacks its entry" : reason.c_str());
        return 1;
    }
    // Qt keeps using argc and argv for as long as its application object lives, hence the static
    // storage. The strings must not change once their pointers are taken. The closing null is not
    // counted: "quillbox -style fusion" gives a count of 3 and 4 pointers.
    static std::vector<std::string> qtArguments = line.qtArguments;
    static std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    std::vector<const char*> requests;
    for (const std::string& request : line.requests)
        requests.push_back(request.c_str());
    return run(static_cast<int>(qtArguments.size()), qtArgv.data(), requests.data(), static_cast<int>(requests.size()),
               folder.c_str());
}
