#include "plaintools/FileSystem_p.h"

#include "platform/fsutil/filesystem.h"
#include "platform/wintypes/clock.h"
#include "platform/xdg/xdgdirs.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fsutil {
namespace {

std::string PercentEncode(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                     u == '.' || u == '_' || u == '~' || u == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

bool IsPlainFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOwnFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A folder there already is taken as it is: a failing disk then never
// sends the item to another trash.
bool MakeOwnFolder(const std::string& path)
{
    if (IsOwnFolder(path))
        return true;
    const int error = GetFileSystem().MakeFolder(path, 0700);
    return (error == 0 || error == EEXIST) && IsOwnFolder(path);
}

// The folder at the top of the file system that holds path.
std::string TopFolder(const std::string& path, dev_t device)
{
    std::string top = path;
    for (;;) {
        size_t slash = top.rfind('/');
        if (slash == std::string::npos || top == "/")
            return "/";
        std::string parent = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            return top;
        top = parent;
    }
}

// The trash folder for an item on the given device: the home trash when it
// is on the same one, else $topdir/.Trash/$uid (an administrator's shared
// trash with the sticky bit) or $topdir/.Trash-$uid.
std::string TrashFor(const std::string& item, dev_t device)
{
    std::string home = xdg::GetDataHome() + "/Trash";
    if (xdg::MakeFolders(xdg::GetDataHome(), 0700) && MakeOwnFolder(home)) {
        struct stat st {};
        if (::stat(home.c_str(), &st) == 0 && st.st_dev == device)
            return home;
    }
    std::string top = TopFolder(item, device);
    std::string base = top == "/" ? "" : top;
    std::string uid = std::to_string(::getuid());
    struct stat shared {};
    std::string sharedTrash = base + "/.Trash";
    if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        std::string mine = sharedTrash + "/" + uid;
        if (MakeOwnFolder(mine))
            return mine;
    }
    std::string own = base + "/.Trash-" + uid;
    return MakeOwnFolder(own) ? own : std::string();
}

// Local time of the clock seam's wall clock.
std::string DeletionDate()
{
    constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;
    std::uint64_t ticks = wintypes::GetClock().NowUtcTicks();
    std::time_t now = static_cast<std::time_t>((ticks > kTicksTo1970 ? ticks - kTicksTo1970 : 0) / 10000000ull);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

bool MoveToTrash(const std::string& native)
{
    std::string item = MakeAbsolute(native);
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    size_t slash = item.rfind('/');
    if (item.empty() || item == "/" || slash == std::string::npos)
        return false;
    std::string name = item.substr(slash + 1);
    char resolved[PATH_MAX];
    if (!::realpath(slash == 0 ? "/" : item.substr(0, slash).c_str(), resolved))
        return false;
    std::string parent = resolved;
    item = (parent == "/" ? "" : parent) + "/" + name;
    struct stat st {};
    if (::lstat(item.c_str(), &st) != 0)
        return false;
    std::string trash = TrashFor(item, st.st_dev);
    if (trash.empty() || !MakeOwnFolder(trash + "/files") || !MakeOwnFolder(trash + "/info"))
        return false;
    if (!IsPlainFolder(trash + "/files") || !IsPlainFolder(trash + "/info"))
        return false;
    std::string info = "[Trash Info]\nPath=" + PercentEncode(item) + "\nDeletionDate=" + DeletionDate() + "\n";
    // The info file is made first and exclusively: it reserves the name.
    // Whatever fails takes it away again, and the item stays where it was.
    IFileSystem& fs = GetFileSystem();
    for (int n = 1; n < 10000; ++n) {
        std::string entry = n == 1 ? name : name + "." + std::to_string(n);
        std::string infoPath = trash + "/info/" + entry + ".trashinfo";
        std::unique_ptr<IFile> file;
        int error = fs.Create(infoPath, 0600, &file);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return false;
        const bool written = file->WriteAt(0, info.data(), info.size()) == 0 && file->Sync() == 0;
        file.reset();
        const std::string target = trash + "/files/" + entry;
        error = written ? fs.RenameNew(item, target) : EIO;
        // A file system that keeps no second name of a folder: a name
        // still free is taken as before.
        struct stat existing {};
        if (error == EPERM && ::lstat(target.c_str(), &existing) != 0)
            error = fs.Rename(item, target);
        if (error == 0)
            return true;
        fs.Remove(infoPath);
        if (error != EEXIST)
            return false;
    }
    return false;
}

}  // namespace fsutil
