// Stored paths as the file system takes them, and whether a path lies inside
// a folder. Pure text work but for IsInsideFolder, which resolves links. Any
// thread.
#pragma once

#include <string>

namespace fsutil {

// The path as the file system takes it: '\' becomes '/'. False for an empty
// path and for the Windows forms that name nothing here: a drive letter
// ("C:\..", "C:..") or a network path beginning with "\\".
bool ToNativePath(const std::string& path, std::string& out);

// An absolute native path: a relative one against the current folder, "."
// and ".." resolved as text. Empty when the current folder cannot be read.
std::string MakeAbsolute(const std::string& native);

// Whether the native path lies below the folder (not the folder itself):
// both resolved through the links of their existing folders, then compared
// name by name.
bool IsInsideFolder(const std::string& native, const std::string& folder);

}  // namespace fsutil
