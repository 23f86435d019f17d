// The few file system steps that every file this program keeps relies on:
// writing all of a buffer, replacing or copying a file whole without ever
// destroying the last good copy, reading one whole, and advisory locks that
// hold between processes and between two opens in one process (open file
// description locks). Paths are native (POSIX). Results are true/false or
// 0/an errno value; nothing here raises. Any thread; an object is used by
// one thread at a time.
#pragma once

#include "platform/fsutil/filesystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace fsutil {

// Writes all the bytes, going on after interruptions; false on an error
// (errno tells which).
bool WriteAll(int fd, std::string_view bytes);

// The folder a path lies in: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// Makes the folder's entries (a rename, a new file) durable; 0 or an errno.
int SyncFolder(const std::string& folder);

struct SaveOptions {
    // The permission bits a target that does not exist yet gets, before the
    // umask. A target that exists keeps its own.
    mode_t newFileMode = 0600;
    // When given, the new file is the target's name with this suffix, and a
    // file of that name left by an earlier save is replaced. Otherwise the
    // new file gets a name of its own, so that two savers at once never
    // write into the same file (as also when the name with the suffix would
    // be longer than a name may be).
    const char* pFixedSuffix = nullptr;
    // The target must not exist: Commit fails with EEXIST, and removes the
    // new file, instead of replacing one that does.
    bool bKeepExisting = false;
    // The target is replaced only while the path names the file it named
    // at Open (nothing, when it named nothing): Commit fails with ESTALE,
    // and removes the new file, when another was put in its place meanwhile.
    bool bSameTarget = false;
    // The caller makes the new file durable later, with others at once
    // (SyncFileSystem): neither it nor its folder is flushed here. The
    // rename still puts it in place whole.
    bool bDeferSync = false;
    // The target is a name this program chose itself (a backup, a copy, a
    // temporary file), which another user may have taken first in a folder
    // they can write: a symbolic link there is never followed, and the new
    // file takes the link's own place (its target stays as it is); a file
    // there is replaced only while it is the one that was found.
    bool bOwnName = false;
    // The target's other names (hard links) are the caller's own, which the
    // rename may leave on the old file: a target with several names is
    // replaced all the same, not refused as one to write in place.
    bool bOtherNamesOwn = false;
    // A new file (a target that did not exist) gets the owner and group of
    // this status, where this user may give them: a copy the superuser
    // makes of another user's file stays that user's. A target that exists
    // keeps its own.
    const FileStatus* pOwnerOf = nullptr;
};

// Flushes everything written to the file system that holds the path (the
// one flush for files saved with bDeferSync); 0 or an errno.
int SyncFileSystem(const std::string& path);

// Gives a file the owner and group of the status; 0 when they are the same
// already, EPERM when this user may not give them.
int GiveOwner(const FileStatus& of, IFile& to);

// Gives a new file what the entry of an old one carries besides its bytes,
// so that the new one can take the old one's place: its owner and group,
// its extended attributes (ACLs among them), then its permission bits. 0,
// or the errno of the first step that failed (EPERM for an owner or group
// this user cannot give). Attributes of the "security." and "trusted."
// namespaces that may not be set here are left out; a file system without
// attributes has none to give.
int GiveEntry(IFile& from, IFile& to);
// Overwrites every byte of the open file with zeros and syncs it, the size
// kept: for a file whose name is gone, whose blocks the file system would
// otherwise give back with the old bytes in them. False when a write or the
// sync fails.
bool OverwriteWithZeros(IFile& file);

// ---- Temporary files of saves ----------------------------------------------
// A save writes its new file beside the target under a name of its own: the
// target's name (only its beginning, when the whole would be longer than a
// name may be), ".qbxtmp-" and six letters or digits. Its maker holds a
// lock on it (kTemporaryLockByte, a byte compound files keep free) for as
// long as it lives, so that one whose lock nobody holds was left by a save
// that was killed, and whoever finds it may remove it. A save under a fixed
// name (a data file's ".temp") holds that name the same way.
inline constexpr std::uint64_t kTemporaryLockByte = 0x7FFFFF80;

// A new name of that form for the target (nothing is made).
std::string MakeTemporaryName(const std::string& target);
// Whether a name (without its folder) is one of that form whose target's
// name begins with the given one ("notes.wd3" for "notes.wd3.bak.qbxtmp-x1Y2z3").
bool IsTemporaryName(const std::string& name, const std::string& targetName);
// Takes the lock of a temporary on a file just made or opened for writing:
// 0; EAGAIN when another holds it.
int HoldTemporary(IFile& file);
// Removes the regular file at the path when nobody holds its temporary
// lock: 0 when removed, EBUSY when its maker still runs, else the errno
// (EACCES for one this user may not write, which stays).
int RemoveDeadTemporary(const std::string& path);
// The temporaries beside the target (IsTemporaryName of its name, and its
// name with each of the fixed suffixes) whose makers are gone, by path;
// with bRemove they are removed (those that could not be are left out).
std::vector<std::string> FindDeadTemporaries(const std::string& target, const std::vector<std::string>& fixedSuffixes,
                                             bool bRemove);

// A replacement of one file, over the installed file system: written beside
// the target, flushed, given what the target's entry carries (owner, group,
// extended attributes, permission bits), renamed over the target and the
// folder flushed, so that after a crash at any point the target is the old
// file or the new one, whole. The first failure of any step is kept and
// fails every step after it; a new file that was not committed is removed.
class CSaveFile {
public:
    // Nothing touches the disk before Open.
    explicit CSaveFile(std::string path, SaveOptions options = {});
    // Removes a new file that was not committed.
    ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Creates the new file beside the target. A target that is a symbolic
    // link is replaced where the link points, and the link stays. False when
    // the file cannot be created (an empty path, a missing folder, a folder
    // that is a file), or when the target is a folder (EISDIR) or no regular
    // file (a pipe, socket or device: EINVAL), which stays as it is.
    bool Open();
    // After Open: a new file cannot take the target's place without losing
    // what its entry carries: the target has other names (hard links), or
    // an owner or group that this user cannot give a new file. Commit
    // refuses such a target (EMLINK, EPERM) and leaves it as it is; a caller
    // that can write the target in place does so and discards this object.
    bool MustWriteInPlace() const { return m_nInPlaceError != 0; }
    // The file that the replacement is for: the target with its links
    // resolved.
    const std::string& GetTargetPath() const { return m_strTarget; }
    // Appends the bytes; false once any step has failed.
    bool Write(std::string_view bytes);
    // Writes the bytes over some already written from the offset (a header
    // whose counts are known only at the end); false once any step has
    // failed, and EINVAL when they would reach past what was written.
    bool WriteAt(std::uint64_t offset, std::string_view bytes);
    // Makes what was written durable now, before Commit; false once any
    // step has failed.
    bool Flush();
    // The new file while it exists (after Open, before Commit or Discard),
    // for a writer that opens it by name instead of calling Write.
    const std::string& GetNewPath() const { return m_strTemp; }
    // Records the failure of such a writer: Commit will not replace the
    // target.
    void SetError(int error) { Fail(error); }
    // Flushes the new file, renames it over the target and flushes the
    // folder. True only when all of that succeeded; otherwise the new file
    // is removed (when the rename did not happen) and the error kept.
    bool Commit();
    // Removes the new file; the target stays as it was.
    void Discard();
    // The errno of the first failure; 0 when nothing failed.
    int GetError() const { return m_nError; }

private:
    bool Fail(int error);

    SaveOptions m_options;
    std::string m_strTarget;   // the path that the rename replaces
    std::string m_strTemp;     // the new file, while it exists
    std::unique_ptr<IFile> m_pFile;
    // The target when it exists: what its entry carries is given at Commit.
    std::unique_ptr<IFile> m_pTarget;
    std::uint64_t m_nWritten = 0;
    // What the target was at Open, for bSameTarget.
    bool m_bTargetIdentity = false;
    std::uint64_t m_nTargetDevice = 0, m_nTargetInode = 0;
    int m_nInPlaceError = 0;   // why the target must be written in place
    int m_nError = 0;
};

// Replaces the file with the bytes through a CSaveFile; 0 or the errno of
// the first failure.
int ReplaceFile(const std::string& path, std::string_view bytes, SaveOptions options = {});

// Makes a new empty file (0600 less the umask) in the folder, named the
// prefix, six letters or digits and the suffix, that no other file had
// (a link there counts as a file): 0 and its path, or the errno.
int CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                     std::string* path);

// Writes a new file with the bytes, whole or not at all: EEXIST when the
// name is taken (a link there is never followed), else 0 or the errno of
// the first failure, which leaves nothing at the name (but for a failed
// flush of the folder once the file has its name: then it is there, whole).
int WriteNewFile(const std::string& path, std::string_view bytes, std::uint32_t newFileMode = 0600);

// Copies a file through a CSaveFile: the old target stays until the copy is
// whole and flushed. 0 or the errno of the first failure.
int CopyFile(const std::string& from, const std::string& to, SaveOptions options = {});

// Adds the bytes at the end of the file, which is made with the permission
// bits (less the umask) when missing; 0 or the errno of the first failure.
// Appenders through here take turns (a lock on kAppendLockByte), so that
// two never write over each other's end; a failed write may leave the
// beginning of the bytes at the end.
inline constexpr std::uint64_t kAppendLockByte = 0x7FFFFF90;
int AppendToFile(const std::string& path, std::string_view bytes, std::uint32_t newFileMode = 0600);

// Copies the file at `from` (a link followed) to the new name `to` with its
// permission bits: whole or nothing at `to`; EEXIST when `to` is taken.
int CopyToNewFile(const std::string& from, const std::string& to);

// Reads a regular file of at most limit bytes whole, through the installed
// file system: 0, ENOENT, EISDIR (or another errno when it cannot be read)
// or EFBIG (nothing read).
int ReadFile(const std::string& path, std::string* bytes, std::uint64_t limit);
// The same into a buffer the caller keeps: grow(n) makes it n bytes long,
// the first bytes kept, and gives its address (null when it cannot: ENOMEM).
// *length is what was read; the buffer may be longer.
int ReadFileInto(const std::string& path, std::uint64_t limit, const std::function<char*(std::size_t)>& grow,
                 std::uint64_t* length);

// Advises the kernel that fresh memory of n bytes is about to be written
// from its start: large pages where the system has them, so that a block of
// megabytes is not taken one 4 KiB fault at a time. Advice only, and only
// for blocks of 2 MiB or more (false for smaller ones); *first and *length
// get the whole pages inside the block that were advised.
bool AdviseLargePages(void* buffer, std::size_t n, void** first = nullptr, std::size_t* length = nullptr);

enum class LockWait { Wait, DoNotWait };

// Places (or with F_UNLCK as type, removes) an open file description lock
// of type F_RDLCK or F_WRLCK on length bytes from offset (length 0: to the
// end of the file, however long it grows). Waiting goes on after
// interruptions. 0, or the errno: EAGAIN or EACCES when another open holds
// a conflicting lock and waiting was not asked for.
int SetLock(int fd, short type, std::uint64_t offset, std::uint64_t length, LockWait wait);

// Whether another open holds a lock that conflicts with one of the type on
// the range (*conflict); 0 or the errno.
int TestLock(int fd, short type, std::uint64_t offset, std::uint64_t length, bool* conflict);

// Windows' share modes between opens of one file, in this process or
// another: each open holds shared locks on the bytes firstByte + 0 (it
// reads), + 1 (it writes), + 2 (it denies reading) and + 3 (it denies
// writing), and an open conflicts with one whose locks deny what it does or
// do what it denies. Both compound files and plain files place them at
// kShareLockBytes, so that the two kinds of open see each other.
struct ShareLocks {
    bool bRead = true;
    bool bWrite = false;
    bool bDenyRead = false;
    bool bDenyWrite = false;
};
inline constexpr std::uint64_t kShareLockBytes = 0x7FFFFF01;

// Places the open's locks, then looks for conflicting ones (of two openers
// that race, at least one sees the other). 0; EAGAIN when another open's
// locks conflict (this open's are taken away again); another errno when a
// lock cannot be placed or tested.
int TakeShareLocks(IFile& file, const ShareLocks& mode, std::uint64_t firstByte = kShareLockBytes);

// Holds an exclusive lock on a lock file, shared by every process that uses
// it, from construction (which waits for it) to destruction, through the
// installed file system. The file is made (mode 0600) when missing and left
// in place afterwards.
class CFileLock {
public:
    explicit CFileLock(const std::string& path);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // False when the file could not be opened or locked.
    bool IsHeld() const { return m_pFile != nullptr; }

private:
    std::unique_ptr<IFile> m_pFile;
};

}  // namespace fsutil
