/*
 * Locates the program's folders and reports on the system it runs on. A settings folder is the
 * DataPath value under a registry key; the current key falls back to the XDG data folder, the
 * prior version's key to an empty string. System figures come from /proc, the os-release files,
 * statvfs and getrlimit. GetFileLength and the disk functions convert stored paths with
 * fsutil::ToNativePath before asking the system. Failures come back as values that differ by
 * function: 0 for a file length, all ones for the space at a path, an empty string for a folder.
 */
#include "plaintools/ProgramFolders.h"

#include "plaintools/FileSystem.h"
#include "plaintools/FileSystem_p.h"
#include "plaintools/ProgramFolders_p.h"
#include "plaintools/RegistryUtils.h"
#include "plaintools/RegistryUtils_p.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/hresult.h"
#include "platform/xdg/xdgdirs.h"

#include <charconv>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// FreeDiskSpace's answer when no file system could be asked. As the largest value it compares as
// enough room for any size.
constexpr ULONGLONG kAllOnes = ~0ULL;

struct COsVersion {
    DWORD nMajor = 0;
    DWORD nMinor = 0;
};

// A release such as "6.8.0-generic" gives 6 and 8, since from_chars stops at the first character
// that is no digit. Parts that cannot be read stay 0.
COsVersion ReadOsVersion()
{
    COsVersion version;
    std::ifstream in("/proc/sys/kernel/osrelease");
    std::string release;
    if (!std::getline(in, release))
        return version;
    const char* p = release.data();
    const char* end = p + release.size();
    auto major = std::from_chars(p, end, version.nMajor);
    if (major.ec == std::errc() && major.ptr < end && *major.ptr == '.')
        std::from_chars(major.ptr + 1, end, version.nMinor);
    return version;
}

const COsVersion& GetOsVersion()
{
    // Read once, on the first call; later calls from any thread share the result.
    static const COsVersion version = ReadOsVersion();
    return version;
}

// The nearest folder of the path that exists, for asking its file system.
bool StatFileSystem(const std::string& path, struct statvfs& info)
{
    std::string native;
    if (!fsutil::ToNativePath(path, native))
        return false;
    // Made absolute so that cutting off names must end at "/". An empty result skips the loop and
    // gives false.
    native = fsutil::MakeAbsolute(native);
    // If only /home/a exists, /home/a/new/x is tried first, then /home/a/new, then /home/a. This
    // lets callers ask about a folder that is yet to be created.
    while (!native.empty()) {
        if (::statvfs(native.c_str(), &info) == 0)
            return true;
        if (native == "/")
            return false;
        size_t slash = native.rfind('/');
        // A slash at position 0 is the root itself; cutting there would leave an empty path and
        // end the search too early.
        native = slash == 0 ? "/" : native.substr(0, slash);
    }
    return false;
}

// Empty when the value is missing, unreadable or itself empty. The empty case bypasses
// EnsureBackslash, so callers can test for it.
std::string SettingsDirectoryOf(const std::string& key)
{
    std::string folder;
    if (!IsInRegistry(key.c_str(), "DataPath", nullptr) || !ReadWholeTextFromRegistry(key, "DataPath", folder))
        return std::string();
    return folder.empty() ? folder : FileSystem::EnsureBackslash(folder);
}

// Values of /proc/meminfo in kB; -1 when missing.
long long MemInfoValue(const std::string& text, const char* name)
{
    // The line break in the key ties the name to the start of a line, so it cannot match the tail
    // of a longer name; the one put before the text lets the first line match too.
    std::string key = std::string("\n") + name + ":";
    size_t pos = ("\n" + text).find(key);
    if (pos == std::string::npos)
        return -1;
    // The position counts the added line break, hence the 1 taken off: "MemTotal:" on the first
    // line is found at 0, the key has 10 characters, and the value starts at 9.
    pos += key.size() - 1;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    long long value = -1;
    std::from_chars(text.data() + pos, text.data() + text.size(), value);
    return value;
}

}  // namespace

// Takes the first line with the key and undoes shell-style quoting, so "a \"b\"" in double quotes
// gives a "b". A missing file or key gives an empty string, as an empty value does.
std::string ReadOsReleaseValue(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The "=" is part of the comparison, so "NAME" does not match a longer key that begins
        // with it.
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            continue;
        std::string raw = line.substr(key.size() + 1);
        std::string value;
        // The quote character now open, or 0 outside quotes. The other kind of quote is ordinary
        // text inside, and within single quotes so is a backslash.
        char quote = 0;
        for (size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
                value += raw[++i];
            } else {
                value += c;
            }
        }
        return value;
    }
    return std::string();
}

// Rounds size up to whole clusters before adding it: 5000 bytes in clusters of 4096 take 2 and add
// 8192. A cluster size of 0 counts as 1 to avoid dividing by zero.
ULONGLONG AddWholeClusters(ULONGLONG free, DWORD size, ULONGLONG clusterSize)
{
    if (clusterSize == 0)
        clusterSize = 1;
    return free + (size + clusterSize - 1) / clusterSize * clusterSize;
}

std::string GetProgramSettingsDirectory()
{
    std::string folder = SettingsDirectoryOf(GetQBKey());
    return folder.empty() ? xdg::GetDataFolder() + "/" : folder;
}

// Replaces whatever follows the last slash, so a slash at the end matters: "/home/a/Data" gives
// "/home/a/E-mail backup/", but "/home/a/Data/" gives "/home/a/Data/E-mail backup/". A path that
// is not absolute gives an empty string.
std::string GetMailBackupFolder(const std::string& dataFolder)
{
    const size_t slash = dataFolder.find_last_of('/');
    if (dataFolder.empty() || dataFolder.front() != '/' || slash == std::string::npos)
        return {};
    return dataFolder.substr(0, slash + 1) + "E-mail backup/";
}

std::string GetPriorVersionSettingsDirectory()
{
    return SettingsDirectoryOf(GetPriorVersionQBKey());
}

std::string GetAssertFileDirectory()
{
    return xdg::GetSettingsFolder() + "/";
}

std::string GetIniFileName()
{
    return "Quillbox.ini";
}

std::string GetFolderLocation(const std::string& path)
{
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return std::string();
    // A root keeps its separator: "C:\a" gives "C:\" and "/a" gives "/". Without it "C:" would
    // mean the drive's current folder, and an empty result would look like a path with no folder.
    if ((sep == 2 && path[1] == ':') || sep == 0)
        return path.substr(0, sep + 1);
    return path.substr(0, sep);
}

// An empty file and one that cannot be examined both give 0, so this cannot serve as a test for
// existence.
ULONGLONG GetFileLength(const std::string& path)
{
    std::string native;
    struct stat st {};
    if (!fsutil::ToNativePath(path, native) || ::stat(native.c_str(), &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

DWORD GetOSVersionNum()
{
    return GetOsVersion().nMajor;
}

DWORD GetOSMinorVersionNum()
{
    return GetOsVersion().nMinor;
}

bool IsWinNT()
{
    return false;
}

std::string GetOSName()
{
    // Both keys are tried in the first file before the second file is opened.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::string name = ReadOsReleaseValue(path, "PRETTY_NAME");
        if (name.empty())
            name = ReadOsReleaseValue(path, "NAME");
        if (!name.empty())
            return name;
    }
    return std::string();
}

DWORD GetDllVersion(const char* libraryName)
{
    using DllGetVersionProc = HRESULT (*)(DLLVERSIONINFO*);
    if (!libraryName)
        return 0;
    void* library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 0;
    DWORD version = 0;
    if (auto proc = reinterpret_cast<DllGetVersionProc>(::dlsym(library, "DllGetVersion"))) {
        DLLVERSIONINFO info {};
        // By the DllGetVersion convention the caller fills in the structure's size before the
        // call.
        info.cbSize = sizeof info;
        // Major goes into the high word and minor into the low one: 5 and 80 give 0x00050050.
        if (SUCCEEDED(proc(&info)))
            version = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
    }
    ::dlclose(library);
    return version;
}

ULONGLONG FreeDiskSpace(const std::string& path, DWORD size)
{
    struct statvfs info {};
    if (!StatFileSystem(path, info))
        return kAllOnes;
    // statvfs counts blocks in units of f_frsize; f_bsize steps in when that is 0. The f_bavail
    // used below leaves out blocks reserved for privileged users.
    ULONGLONG block = info.f_frsize ? info.f_frsize : info.f_bsize;
    ULONGLONG free = static_cast<ULONGLONG>(info.f_bavail) * block;
    return size ? AddWholeClusters(free, size, block) : free;
}

// An unknown current folder gives 0 here, the opposite of the all ones given for a path that
// cannot be asked about.
ULONGLONG FreeDiskSpace()
{
    std::string current = FileSystem::GetCurrentDirectoryA();
    return current.empty() ? 0 : FreeDiskSpace(current, 0);
}

void TraceDiskInfo(const char* rootPath)
{
    struct statvfs info {};
    if (!rootPath || !StatFileSystem(rootPath, info)) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return;
    }
    ULONGLONG block = info.f_frsize ? info.f_frsize : info.f_bsize;
    // The shift by 20 bits turns bytes into megabytes. The first figure is what ordinary users may
    // fill, the last also counts reserved blocks and so can be larger.
    _brtrace_("Disk space for %s: FreeMBsAvailableToCaller = %d; TotalNumberOfMBs = %d; TotalNumberOfFreeMBs = %d\n",
              rootPath, static_cast<int>((info.f_bavail * block) >> 20), static_cast<int>((info.f_blocks * block) >> 20),
              static_cast<int>((info.f_bfree * block) >> 20));
}

void TraceMemoryInfo()
{
    std::ifstream in("/proc/meminfo");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long long total = MemInfoValue(text, "MemTotal");
    long long available = MemInfoValue(text, "MemAvailable");
    long long commitLimit = MemInfoValue(text, "CommitLimit");
    long long committed = MemInfoValue(text, "Committed_AS");
    // Also catches an unreadable /proc/meminfo, where each value is -1, and keeps a zero total out
    // of the division below.
    if (total <= 0 || available < 0) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return;
    }
    // The user address space: the limit set for the process, else the
    // 47 bits of the 64-bit layout.
    unsigned long long virtualTotal = 1ULL << 47;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        virtualTotal = limit.rlim_cur;
    unsigned long long virtualUsed = 0;
    std::ifstream status("/proc/self/status");
    std::string statusText((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    if (long long size = MemInfoValue(statusText, "VmSize"); size > 0)
        virtualUsed = static_cast<unsigned long long>(size) * 1024;
    unsigned long long virtualFree = virtualUsed < virtualTotal ? virtualTotal - virtualUsed : 0;
    // With overcommit the committed memory can exceed the limit; the free figure is then 0 rather
    // than negative.
    long long pageFree = commitLimit >= 0 && committed >= 0 && commitLimit > committed ? commitLimit - committed : 0;
    const int width = 7;
    const char* unit = "K";
    // A total of 16000 with 4000 available gives 75.
    _brtrace_("%ld percent of memory is in use.\n", static_cast<long>((total - available) * 100 / total));
    _brtrace_("%*lld total %sbytes of physical memory.\n", width, total, unit);
    _brtrace_("%*lld free %sbytes of physical memory.\n", width, available, unit);
    _brtrace_("%*lld total %sbytes of paging file.\n", width, commitLimit < 0 ? 0 : commitLimit, unit);
    _brtrace_("%*lld free %sbytes of paging file.\n", width, pageFree, unit);
    _brtrace_("%*llx total %sbytes of virtual memory.\n", width, virtualTotal / 1024, unit);
    _brtrace_("%*llx free %sbytes of virtual memory.\n", width, virtualFree / 1024, unit);
    _brtrace_("%*llx free %sbytes of extended memory.\n", width, 0ULL, unit);
}

void LogSecurityDetails()
{
    // The effective user id decides, so a program started with set-user-ID root reports 2 as well.
    _brtrace_("Elevation type: %d\n", ::geteuid() == 0 ? 2 : 1);
}
