// The fixed disks of the machine: the local file systems of the mount table,
// not network, removable, optical or pseudo ones. The table comes through a
// seam that tests fill. Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace seeker {

struct CMountEntry {
    std::string device;      // "/dev/sda1", "server:/export", "proc"...
    std::string directory;   // where it is mounted
    std::string type;        // "ext4", "nfs4", "tmpfs"...
    bool removable = false;  // the block device says its medium can go
};

// Reads a mount table in the form of /proc/self/mounts (octal escapes such
// as "\040" undone); lines it cannot read are left out.
std::vector<CMountEntry> ParseMountTable(const std::string& text);
// The system's table, each block device's removable flag taken from sysfs.
std::vector<CMountEntry> ReadSystemMountTable();

// Whether a mount is a fixed disk.
bool IsFixedDisk(const CMountEntry& entry);
// The folders to search, in the table's order: the fixed disks' mount
// points, each once.
std::vector<std::string> FixedDiskRoots(const std::vector<CMountEntry>& table);

using MountTableSource = std::function<std::vector<CMountEntry>()>;
// The table the search reads: the system's unless a test set another.
std::vector<CMountEntry> GetMountTable();
// Installs a source; null restores the system's.
void SetMountTableSource(MountTableSource source);

}  // namespace seeker
