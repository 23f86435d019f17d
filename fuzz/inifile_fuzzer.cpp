// Settings files: the parse, every typed form read from any value, and the
// file image written back.
#include "fuzz/inifile_body.h"

#include "servers/cipherhost/Cipherhost.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_configHome;

void RemoveConfigHome()
{
    std::error_code error;
    std::filesystem::remove_all(g_configHome, error);
}

// The settings password is read from the registry store, which lives in the
// settings folder: a folder of this run's own keeps the user's untouched.
bool SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qbx-inifile-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_configHome = pattern;
    ::setenv("XDG_CONFIG_HOME", g_configHome.c_str(), 1);
    std::atexit(RemoveConfigHome);
    RegisterCipherhostClasses();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = SetUp();
    (void)ready;
    if (!inifilefuzz::Run(data, size))
        std::abort();
    return 0;
}
