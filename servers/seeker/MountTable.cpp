#include "servers/seeker/MountTable.h"

#include "platform/fsutil/fsutil.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <sstream>
#include <string_view>

namespace seeker {
namespace {

// File systems kept on a local disk (or layered over one, as a container's
// root is). Everything else is network, optical, in memory or the kernel's.
constexpr std::array<std::string_view, 23> kDiskTypes = {
    "ext2",  "ext3",    "ext4",    "xfs",   "btrfs", "f2fs",    "jfs",   "reiserfs",
    "zfs",   "bcachefs", "nilfs2", "vfat",  "msdos", "exfat",   "ntfs",  "ntfs3",
    "fuseblk", "hfs",   "hfsplus", "apfs",  "ufs",   "overlay", "reiser4"};

// Undoes the table's octal escapes ("\040" for a blank, "\011", "\012",
// "\134").
std::string Unescape(const std::string& field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits(field.data() + i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

bool ReadsOne(const std::string& path)
{
    std::string flag;
    return fsutil::ReadFile(path, &flag, 64) == 0 && !flag.empty() && flag[0] == '1';
}

// The kernel's removable flag of a block device: the disk's own for a whole
// disk, the parent disk's for a partition.
bool IsRemovableDevice(const std::string& device)
{
    if (device.rfind("/dev/", 0) != 0)
        return false;
    std::string resolved;
    const std::string& path = fsutil::GetFileSystem().ResolvePath(device, &resolved) == 0 ? resolved : device;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string block = "/sys/class/block/" + name;
    std::string ignored;
    if (fsutil::ReadFile(block + "/partition", &ignored, 64) == 0)
        return ReadsOne(block + "/../removable");
    return ReadsOne(block + "/removable");
}

std::mutex g_sourceMutex;
MountTableSource g_source;   // guarded by g_sourceMutex

}  // namespace

std::vector<CMountEntry> ParseMountTable(const std::string& text)
{
    std::vector<CMountEntry> table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, directory, type;
        if (!(fields >> device >> directory >> type))
            continue;
        table.push_back({Unescape(device), Unescape(directory), Unescape(type), false});
    }
    return table;
}

std::vector<CMountEntry> ReadSystemMountTable()
{
    std::string text;
    if (fsutil::ReadFile("/proc/self/mounts", &text, 16u << 20) != 0)
        return {};
    std::vector<CMountEntry> table = ParseMountTable(text);
    for (CMountEntry& entry : table)
        entry.removable = IsRemovableDevice(entry.device);
    return table;
}

bool IsFixedDisk(const CMountEntry& entry)
{
    if (entry.removable || entry.directory.empty() || entry.directory[0] != '/')
        return false;
    return std::find(kDiskTypes.begin(), kDiskTypes.end(), entry.type) != kDiskTypes.end();
}

std::vector<std::string> FixedDiskRoots(const std::vector<CMountEntry>& table)
{
    std::vector<std::string> roots;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A folder mounted over again shows only its last mount.
        const bool hidden = std::any_of(table.begin() + static_cast<std::ptrdiff_t>(i) + 1, table.end(),
                                        [&](const CMountEntry& later) { return later.directory == table[i].directory; });
        if (!hidden && IsFixedDisk(table[i]))
            roots.push_back(table[i].directory);
    }
    return roots;
}

std::vector<CMountEntry> GetMountTable()
{
    MountTableSource source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    return source ? source() : ReadSystemMountTable();
}

void SetMountTableSource(MountTableSource source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

}  // namespace seeker
