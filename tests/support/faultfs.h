// File systems for tests, installed in place of the real one (fsutil's
// seam): a wrapper that passes every call on, for tests that watch a few
// calls, and one that fails the Nth of the steps that change the disk.
// Used by one thread at a time.
#pragma once

#include "platform/fsutil/filesystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

// Passes every call on to an inner file.
class CFileWrapper : public fsutil::IFile {
public:
    explicit CFileWrapper(std::unique_ptr<fsutil::IFile> inner) : m_pInner(std::move(inner)) {}

    int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override;
    int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override;
    int GetSize(std::uint64_t* size) override;
    int SetSize(std::uint64_t size) override;
    int Sync() override;
    int SetMode(std::uint32_t mode) override;
    int Lock(std::uint64_t offset, std::uint64_t length, fsutil::LockKind kind, bool wait) override;
    int Unlock(std::uint64_t offset, std::uint64_t length) override;
    int TestLock(std::uint64_t offset, std::uint64_t length, fsutil::LockKind kind, bool* conflict) override;
    int GetIdentity(std::uint64_t* device, std::uint64_t* inode) override;
    int GetStatus(fsutil::FileStatus* status) override;
    int SetOwner(std::uint32_t owner, std::uint32_t group) override;
    int ListAttributes(std::vector<std::string>* names) override;
    int GetAttribute(const std::string& name, std::string* value) override;
    int SetAttribute(const std::string& name, const std::string& value) override;

protected:
    fsutil::IFile& Inner() { return *m_pInner; }

private:
    std::unique_ptr<fsutil::IFile> m_pInner;
};

// Passes every call on to the real file system; each file it opens or
// creates goes through WrapFile first.
class CFileSystemWrapper : public fsutil::IFileSystem {
public:
    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override;
    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override;
    int OpenTemporary(const std::string& folder, std::unique_ptr<fsutil::IFile>* file) override;
    int Rename(const std::string& from, const std::string& to) override;
    int RenameNew(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int RemoveFolder(const std::string& path) override;
    int Link(const std::string& from, const std::string& to) override;
    int ListFolder(const std::string& folder, std::vector<std::string>* names) override;
    int MakeFolder(const std::string& path, std::uint32_t mode) override;
    int MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path) override;
    int SetFolderMode(const std::string& path, std::uint32_t mode) override;
    int SyncFolder(const std::string& folder) override;
    int GetIdentity(const std::string& path, std::uint64_t* device, std::uint64_t* inode) override;
    int GetStatus(const std::string& path, bool followLink, fsutil::FileStatus* status) override;
    int ResolvePath(const std::string& path, std::string* resolved) override;
    int CheckWritable(const std::string& path) override;

protected:
    // The file handed to the caller; by default the real one.
    virtual std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path);
    fsutil::IFileSystem& Real() { return fsutil::GetPosixFileSystem(); }

private:
    int Wrap(int error, std::unique_ptr<fsutil::IFile>* file, const std::string& path);
};

// The steps that change the disk, as a set.
enum class EFileStep : unsigned {
    None = 0,
    Write = 1u << 0,        // IFile::WriteAt gives ENOSPC
    Resize = 1u << 1,       // IFile::SetSize gives ENOSPC
    Sync = 1u << 2,         // IFile::Sync gives EIO
    SetMode = 1u << 3,      // IFile::SetMode, SetOwner, SetAttribute and SetFolderMode give EPERM
    Lock = 1u << 4,         // IFile::Lock gives ENOLCK
    Rename = 1u << 5,       // Rename, RenameNew and Link give EIO
    SyncFolder = 1u << 6,   // gives EIO
    Create = 1u << 7,       // Create, MakeFolder, MakeTemporaryFolder and Open with a
                            // creating mode give ENOSPC
    All = (1u << 8) - 1,
};

constexpr EFileStep operator|(EFileStep a, EFileStep b)
{
    return static_cast<EFileStep>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(EFileStep set, EFileStep step)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(step)) != 0;
}

enum class EFailure {
    Once,      // the chosen step fails, the ones after it succeed
    ForGood,   // the chosen step and every one after it fail
};

// Fails the Nth of the counted steps (1 = the first; 0 fails none).
class CFailingFileSystem : public CFileSystemWrapper {
public:
    CFailingFileSystem(int nFailAt, EFailure failure, EFileStep counted = EFileStep::All)
        : m_nFailAt(nFailAt), m_eFailure(failure), m_eCounted(counted)
    {
    }

    // Counts a step of the kind; true when it is to fail.
    bool Fail(EFileStep step);
    int GetCount() const { return m_nCount; }
    int GetFailures() const { return m_nFailures; }

    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override;
    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override;
    int Rename(const std::string& from, const std::string& to) override;
    int RenameNew(const std::string& from, const std::string& to) override;
    int Link(const std::string& from, const std::string& to) override;
    int MakeFolder(const std::string& path, std::uint32_t mode) override;
    int MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path) override;
    int SetFolderMode(const std::string& path, std::uint32_t mode) override;
    int SyncFolder(const std::string& folder) override;

protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path) override;

private:
    int m_nFailAt;
    EFailure m_eFailure;
    EFileStep m_eCounted;
    int m_nCount = 0;
    int m_nFailures = 0;
};

// Runs the body with the 1st, 2nd, ... counted step failing, until a run
// meets no failure (or the test has failed); the number of runs. The body
// installs the file system where its operation starts.
int RunFailingEachStep(EFailure failure, const std::function<void(CFailingFileSystem& fs, int n)>& body,
                       EFileStep counted = EFileStep::All);

// Both kinds of failure, for INSTANTIATE_TEST_SUITE_P, and their names.
inline auto BothFailures()
{
    return ::testing::Values(EFailure::Once, EFailure::ForGood);
}
std::string FailureName(const ::testing::TestParamInfo<EFailure>& info);

// Installs a file system for the lifetime of the object.
class CInstalledFileSystem {
public:
    explicit CInstalledFileSystem(fsutil::IFileSystem& fileSystem) { fsutil::SetFileSystem(&fileSystem); }
    ~CInstalledFileSystem() { fsutil::SetFileSystem(nullptr); }
    CInstalledFileSystem(const CInstalledFileSystem&) = delete;
    CInstalledFileSystem& operator=(const CInstalledFileSystem&) = delete;
};

}  // namespace testsupport
