/*
 * Makes, removes and copies folder trees by recursion, with 0 or an errno value handed up from
 * each level. CopyTree makes sure the new name is free, lets CopyEntry walk the source by file
 * type, and calls RemoveTree to clear a copy that failed halfway. Except for links, which CopyLink
 * makes itself, the steps go through the installed file system.
 */
#include "platform/fsutil/filetree.h"

#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace fsutil {
namespace {

// A link is made here, by the system: the seam has no verb for one, and it
// holds no bytes to lose.
int CopyLink(const std::string& from, const std::string& to)
{
    std::vector<char> target(4096);
    for (;;) {
        const ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        // readlink cuts a long target without saying so, so a completely filled buffer counts as
        // cut: 4096 bytes read into 4096 means another try with 8192.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    target.push_back('\0');
    return ::symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
}

int CopyEntry(IFileSystem& fs, const std::string& from, const std::string& to)
{
    FileStatus status;
    // Links are not followed, so a link to a folder is copied as a link and cannot lead the walk
    // out of the tree or round in a loop.
    if (int error = fs.GetStatus(from, false, &status))
        return error;
    switch (status.type) {
    case FileType::Regular:
        return CopyToNewFile(from, to);
    case FileType::Link:
        return CopyLink(from, to);
    case FileType::Folder: {
        // Drops the set-id and sticky bits and gives the owner full access, without which the copy
        // could not be filled: 0555 becomes 0755, less the umask.
        if (int error = fs.MakeFolder(to, (status.mode & 0777) | 0700))
            return error;
        std::vector<std::string> names;
        if (int error = fs.ListFolder(from, &names))
            return error;
        for (const std::string& name : names) {
            if (int error = CopyEntry(fs, from + "/" + name, to + "/" + name))
                return error;
        }
        return 0;
    }
    default:
        return ENOTSUP;
    }
}

}  // namespace

int MakeFolders(const std::string& path, std::uint32_t mode)
{
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    const int found = fs.GetStatus(path, true, &status);
    if (found == 0)
        return status.type == FileType::Folder ? 0 : ENOTDIR;
    if (found != ENOENT)
        return found;
    std::string trimmed = path;
    // With its trailing slash, "a/b/" would yield "a/b" as its own parent.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    // Climbs until a folder exists, then makes the missing ones on the way back: with only "/a"
    // there, "/a/b/c" makes "/a/b" first. A bare name or one at the root has no parent to make.
    if (slash != std::string::npos && slash > 0) {
        if (int error = MakeFolders(trimmed.substr(0, slash), mode))
            return error;
    }
    const int error = fs.MakeFolder(trimmed, mode);
    // Another may have made it meanwhile.
    if (error == EEXIST && fs.GetStatus(trimmed, true, &status) == 0 && status.type == FileType::Folder)
        return 0;
    return error;
}

int RemoveTree(const std::string& path)
{
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    const int found = fs.GetStatus(path, false, &status);
    if (found == ENOENT)
        return 0;
    if (found != 0)
        return found;
    if (status.type == FileType::Folder) {
        std::vector<std::string> names;
        if (int error = fs.ListFolder(path, &names))
            return error;
        // Goes on after a failure so that as much as possible is removed, but keeps the first
        // error. The folder is then not tried, since ENOTEMPTY would hide the real cause.
        int first = 0;
        for (const std::string& name : names) {
            const int error = RemoveTree(path + "/" + name);
            first = first ? first : error;
        }
        if (first)
            return first;
        return fs.RemoveFolder(path);
    }
    return fs.Remove(path);
}

int CopyTree(const std::string& from, const std::string& to)
{
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    // Looks at the name itself, so even a link that points nowhere counts as taken.
    const int taken = fs.GetStatus(to, false, &status);
    if (taken == 0)
        return EEXIST;
    if (taken != ENOENT)
        return taken;
    const int error = CopyEntry(fs, from, to);
    // The result of the clean-up is dropped: the caller gets the error that stopped the copy.
    if (error)
        RemoveTree(to);
    return error;
}

}  // namespace fsutil
