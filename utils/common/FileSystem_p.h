// Implementation only: how the utilities of this folder reach the file
// system, shared by their sources and tests.
#pragma once

// WriteAll and the saving steps, which lie below this folder.
#include "platform/fsutil/fsutil.h"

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

// $TMPDIR when it is absolute, else "/tmp".
std::string GetSystemTempFolder();

// Moves a file or folder (native, existing) into the desktop's trash as the
// freedesktop trash specification lays it out: the trash of the user's data
// home when the item is on that file system, else the trash at the top of
// its own file system. False when it could not be moved.
bool MoveToTrash(const std::string& native);

}  // namespace fsutil
