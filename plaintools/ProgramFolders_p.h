// Implementation only: the pieces of the program-folder functions that tests
// reach without the system's own files.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

// The value of a key of an os-release file (shell-like quoting undone);
// empty when the file or the key is missing.
std::string ReadOsReleaseValue(const std::string& path, const std::string& key);
// free plus size rounded up to whole clusters.
ULONGLONG AddWholeClusters(ULONGLONG free, DWORD size, ULONGLONG clusterSize);

// The version record that a library's DllGetVersion fills.
struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
