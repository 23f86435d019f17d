// Whole trees of files through the seam: removing one and copying one, each
// step on the installed file system, so that a test's failing one reaches
// every write.
#pragma once

#include <string>

namespace fsutil {

// Makes the folder and each missing folder above it, with the permission
// bits less the umask: 0, also when the folder is there already; ENOTDIR
// when a part of the path is no folder, or the first error.
int MakeFolders(const std::string& path, std::uint32_t mode = 0777);

// Removes the file, link or folder at the path and everything below it
// (links are removed, never followed): 0, also when nothing is there, or
// the first error (what could be removed is gone).
int RemoveTree(const std::string& path);

// Copies the file, link or folder at `from` with everything below it to the
// new name `to` (links as links, permission bits kept, a folder always
// writable by its owner): 0, EEXIST when `to` is taken, ENOTSUP for a pipe,
// socket or device, or the first error. A copy that fails leaves nothing at
// `to`.
int CopyTree(const std::string& from, const std::string& to);

}  // namespace fsutil
