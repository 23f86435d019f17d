// The desktop program holds a data file it has open: an exclusive lock on a
// byte compound files keep free, for as long as the file is open there (its
// storage itself is let go while idle). qbx's commands that change a file
// look at it, so that the desktop program's changes and theirs never meet.
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace qbxhost {

// The byte beside the one fsutil's temporaries hold.
inline constexpr std::uint64_t kDesktopHoldByte = 0x7FFFFF81;

// Whether a desktop program holds the file at the path (a link is followed).
// False for a file that cannot be opened: the open that follows says why.
bool IsHeldByDesktop(const std::string& path);

// What a command that would change the file says while a desktop program
// holds it; empty when none does.
std::string DesktopHoldRefusal(const std::string& path);

}  // namespace qbxhost
