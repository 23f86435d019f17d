// The update site's names: an installer is the prefix, the major and the
// minor version as two digits each and the extension ("qb11_11_03.exe" for
// 11.3), in the folder the caller names.
#pragma once

#include <string>

namespace patchwatch {

inline constexpr const char* kInstallerPrefix = "qb11_";
inline constexpr const char* kInstallerExtension = ".exe";
// No minor version after this one is probed.
inline constexpr long kLastMinor = 110;

std::string InstallerName(long major, long minor);
// The progress of a check from the start minor once the minor is probed.
long CheckPercentage(long probed, long start);

}  // namespace patchwatch
