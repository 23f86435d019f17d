/*
 * Builds the program's folder paths from environment variables read anew at each call, falling
 * back to the home folder or a temporary one. The settings and data getters only join strings,
 * while GetPrivateTempFolder also creates its folder and checks it before handing it out.
 */
#include "platform/xdg/xdgdirs.h"

#include "platform/fsutil/filetree.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <pwd.h>

namespace xdg {
namespace {

const char kProgram[] = "Quillbox";

// An unset or empty HOME leads to the user's entry in the password database, and without that to
// /tmp, so the result is not null.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// The base of an XDG variable: only absolute paths count, as the
// specification of the variables says.
std::string BaseFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    return HomeFolder() + "/" + fallbackBelowHome;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetSettingsFolder()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config") + "/" + kProgram;
}

std::string GetDataHome()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetDataFolder()
{
    return GetDataHome() + "/" + kProgram;
}

bool MakeFolders(const std::string& path, unsigned mode)
{
    return !path.empty() && fsutil::MakeFolders(path, mode) == 0;
}

std::string GetPrivateTempFolder()
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsFolder(runtime)) {
        folder = std::string(runtime) + "/" + kProgram;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
        folder = base + "/" + kProgram + "-" + std::to_string(getuid());
    }
    // An existing folder is no error here, because the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create the temporary folder " + folder);
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error("the temporary folder is not a folder: " + folder);
    // A folder that someone else made in a shared /tmp must not be used.
    if (st.st_uid != getuid())
        throw std::runtime_error("the temporary folder belongs to another user: " + folder);
    // The mask 077 picks the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves
    // 0.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("the temporary folder cannot be made private: " + folder);
    return folder;
}

}  // namespace xdg
