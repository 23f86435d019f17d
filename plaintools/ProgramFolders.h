// Where the program keeps its files and what system it runs on: the data
// folder that "DataPath" may move (called the settings folder by the
// program's callers), the fixed settings folder, the settings file's name,
// folder parts of paths, file lengths, free disk space, the system's name and
// version, and disk, memory and security facts for the trace. Nothing
// raises: a refusal gives an empty text, 0, or all ones for FreeDiskSpace.
// Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

// The folder of this version's data files: "DataPath" under the program key
// when it is there, else the data folder ($XDG_DATA_HOME/Quillbox); always
// with a trailing separator. Not created.
std::string GetProgramSettingsDirectory();
// The folder that holds the mail accounts' ".eml" backups: "E-mail backup/"
// in the data folder's own folder (the data folder itself when it ends in a
// separator). Empty for a folder that is not absolute. Not created.
std::string GetMailBackupFolder(const std::string& dataFolder);
// The previous version's "DataPath" with a trailing separator; empty when
// that value is not there.
std::string GetPriorVersionSettingsDirectory();
// The settings folder ($XDG_CONFIG_HOME/Quillbox/), whatever "DataPath" says.
std::string GetAssertFileDirectory();
// "Quillbox.ini": the one settings file of both faces of the program.
std::string GetIniFileName();
// The part of the path before its last separator; a drive root or the POSIX
// root keeps it ("C:\a.txt" gives "C:\", "/a.txt" "/"); empty without one.
std::string GetFolderLocation(const std::string& path);
// The file's length in bytes; 0 when it cannot be examined.
ULONGLONG GetFileLength(const std::string& path);

// The kernel's version (from /proc), read once.
DWORD GetOSVersionNum();
DWORD GetOSMinorVersionNum();
// False: this is not the Windows NT family.
bool IsWinNT();
// The system's name as /etc/os-release gives it (PRETTY_NAME, else NAME);
// empty when it cannot be read.
std::string GetOSName();
// (major << 16) | minor from the library's exported DllGetVersion; 0 when it
// does not load, has no such export or the call fails.
DWORD GetDllVersion(const char* libraryName);

// The bytes free to this user on the file system of the path (its nearest
// existing folder); with a size, that size rounded up to whole blocks is
// added. All ones when the file system cannot be asked.
ULONGLONG FreeDiskSpace(const std::string& path, DWORD size);
// The same for the current folder with no size; 0 when it cannot be read.
ULONGLONG FreeDiskSpace();

void TraceDiskInfo(const char* rootPath);
void TraceMemoryInfo();
// Traces the elevation type: 2 (full) for root, 1 (default) otherwise.
void LogSecurityDetails();
