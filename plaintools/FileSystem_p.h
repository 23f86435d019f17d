// Implementation only: how the utilities of this folder reach the file
// system, shared by their sources and tests.
#pragma once

// WriteAll and the saving steps, which lie below this folder.
#include "platform/fsutil/fsutil.h"
#include "plaintools/NativePath.h"

#include <string>

namespace fsutil {

// $TMPDIR when it is absolute, else "/tmp".
std::string GetSystemTempFolder();

// Moves a file or folder (native, existing) into the desktop's trash as the
// freedesktop trash specification lays it out: the trash of the user's data
// home when the item is on that file system, else the trash at the top of
// its own file system. False when it could not be moved.
bool MoveToTrash(const std::string& native);

}  // namespace fsutil
