/*
 * Stands between the code under test and the real file system, passing calls on or making chosen
 * ones fail with an errno value. CFailingFileSystem asks Fail before each call of a counted kind,
 * and the files it hands out ask the same object, so one count runs through folders, renames and
 * all open files in the order of the calls. A step that fails never reaches the disk.
 * RunFailingEachStep builds on that count: it repeats a test body, moving the failure one step
 * further each time, until the body finishes without meeting it.
 */
#include "tests/support/faultfs.h"
#include "tests/support/assertions.h"

#include <cerrno>

namespace testsupport {

// ---- Passing calls on -----------------------------------------------------------------

int CFileWrapper::ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read)
{
    return m_pInner->ReadAt(offset, buffer, n, read);
}
int CFileWrapper::WriteAt(std::uint64_t offset, const void* buffer, std::size_t n)
{
    return m_pInner->WriteAt(offset, buffer, n);
}
int CFileWrapper::GetSize(std::uint64_t* size)
{
    return m_pInner->GetSize(size);
}
int CFileWrapper::SetSize(std::uint64_t size)
{
    return m_pInner->SetSize(size);
}
int CFileWrapper::Sync()
{
    return m_pInner->Sync();
}
int CFileWrapper::SetMode(std::uint32_t mode)
{
    return m_pInner->SetMode(mode);
}
int CFileWrapper::Lock(std::uint64_t offset, std::uint64_t length, fsutil::LockKind kind, bool wait)
{
    return m_pInner->Lock(offset, length, kind, wait);
}
int CFileWrapper::Unlock(std::uint64_t offset, std::uint64_t length)
{
    return m_pInner->Unlock(offset, length);
}
int CFileWrapper::TestLock(std::uint64_t offset, std::uint64_t length, fsutil::LockKind kind, bool* conflict)
{
    return m_pInner->TestLock(offset, length, kind, conflict);
}
int CFileWrapper::GetIdentity(std::uint64_t* device, std::uint64_t* inode)
{
    return m_pInner->GetIdentity(device, inode);
}
int CFileWrapper::GetStatus(fsutil::FileStatus* status)
{
    return m_pInner->GetStatus(status);
}
int CFileWrapper::SetOwner(std::uint32_t owner, std::uint32_t group)
{
    return m_pInner->SetOwner(owner, group);
}
int CFileWrapper::ListAttributes(std::vector<std::string>* names)
{
    return m_pInner->ListAttributes(names);
}
int CFileWrapper::GetAttribute(const std::string& name, std::string* value)
{
    return m_pInner->GetAttribute(name, value);
}
int CFileWrapper::SetAttribute(const std::string& name, const std::string& value)
{
    return m_pInner->SetAttribute(name, value);
}

// The hook for derived classes: by default the caller gets the real file itself, with no wrapper
// around it.
std::unique_ptr<fsutil::IFile> CFileSystemWrapper::WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&)
{
    return file;
}

// The real call is made while the arguments are evaluated, so the file is already filled in here.
// After an error there may be no file to wrap, so it is left alone and the error goes back
// unchanged.
int CFileSystemWrapper::Wrap(int error, std::unique_ptr<fsutil::IFile>* file, const std::string& path)
{
    if (error == 0)
        *file = WrapFile(std::move(*file), path);
    return error;
}

int CFileSystemWrapper::Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file)
{
    return Wrap(Real().Open(path, mode, file), file, path);
}
int CFileSystemWrapper::Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file)
{
    return Wrap(Real().Create(path, mode, file), file, path);
}
// The caller gives no file name, so WrapFile is told the folder instead. CFailingFileSystem does
// not count this call, but it does count the writes and syncs on the file that comes out of it.
int CFileSystemWrapper::OpenTemporary(const std::string& folder, std::unique_ptr<fsutil::IFile>* file)
{
    return Wrap(Real().OpenTemporary(folder, file), file, folder);
}
int CFileSystemWrapper::Rename(const std::string& from, const std::string& to)
{
    return Real().Rename(from, to);
}
int CFileSystemWrapper::RenameNew(const std::string& from, const std::string& to)
{
    return Real().RenameNew(from, to);
}
// CFailingFileSystem does not override this or RemoveFolder: removals go through uncounted even
// after a failure for good.
int CFileSystemWrapper::Remove(const std::string& path)
{
    return Real().Remove(path);
}
int CFileSystemWrapper::RemoveFolder(const std::string& path)
{
    return Real().RemoveFolder(path);
}
int CFileSystemWrapper::Link(const std::string& from, const std::string& to)
{
    return Real().Link(from, to);
}
int CFileSystemWrapper::ListFolder(const std::string& folder, std::vector<std::string>* names)
{
    return Real().ListFolder(folder, names);
}
int CFileSystemWrapper::MakeFolder(const std::string& path, std::uint32_t mode)
{
    return Real().MakeFolder(path, mode);
}
int CFileSystemWrapper::MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path)
{
    return Real().MakeTemporaryFolder(parent, prefix, path);
}
int CFileSystemWrapper::SetFolderMode(const std::string& path, std::uint32_t mode)
{
    return Real().SetFolderMode(path, mode);
}
int CFileSystemWrapper::SyncFolder(const std::string& folder)
{
    return Real().SyncFolder(folder);
}
int CFileSystemWrapper::GetIdentity(const std::string& path, std::uint64_t* device, std::uint64_t* inode)
{
    return Real().GetIdentity(path, device, inode);
}
int CFileSystemWrapper::GetStatus(const std::string& path, bool followLink, fsutil::FileStatus* status)
{
    return Real().GetStatus(path, followLink, status);
}
int CFileSystemWrapper::ResolvePath(const std::string& path, std::string* resolved)
{
    return Real().ResolvePath(path, resolved);
}
int CFileSystemWrapper::CheckWritable(const std::string& path)
{
    return Real().CheckWritable(path);
}

// ---- Failing ---------------------------------------------------------------------------

namespace {

// Counts and fails the changing calls of one open file. Reads, size and status queries, Unlock and
// TestLock are inherited and go straight through.
class CFailingFile final : public CFileWrapper {
public:
    CFailingFile(std::unique_ptr<fsutil::IFile> inner, CFailingFileSystem& owner)
        : CFileWrapper(std::move(inner)), m_Owner(owner)
    {
    }
    int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
    {
        // Nothing is written when this fails: it acts as a full disk that took none of the n
        // bytes, not as a partial write.
        return m_Owner.Fail(EFileStep::Write) ? ENOSPC : Inner().WriteAt(offset, buffer, n);
    }
    int SetSize(std::uint64_t size) override
    {
        return m_Owner.Fail(EFileStep::Resize) ? ENOSPC : Inner().SetSize(size);
    }
    int Sync() override { return m_Owner.Fail(EFileStep::Sync) ? EIO : Inner().Sync(); }
    int SetMode(std::uint32_t mode) override { return m_Owner.Fail(EFileStep::SetMode) ? EPERM : Inner().SetMode(mode); }
    // Owner and attributes share the SetMode kind, so copying a mode, an owner and two attributes
    // onto a file counts as four steps.
    int SetOwner(std::uint32_t owner, std::uint32_t group) override
    {
        return m_Owner.Fail(EFileStep::SetMode) ? EPERM : Inner().SetOwner(owner, group);
    }
    int SetAttribute(const std::string& name, const std::string& value) override
    {
        return m_Owner.Fail(EFileStep::SetMode) ? EPERM : Inner().SetAttribute(name, value);
    }
    int Lock(std::uint64_t offset, std::uint64_t length, fsutil::LockKind kind, bool wait) override
    {
        // Counted whether or not the caller is ready to wait; a failure returns at once.
        return m_Owner.Fail(EFileStep::Lock) ? ENOLCK : Inner().Lock(offset, length, kind, wait);
    }

private:
    // Not owned: the file system must outlive every file it has handed out.
    CFailingFileSystem& m_Owner;
};

}  // namespace

// Asking is what counts the step, so each operation must ask exactly once. With m_nFailAt 2 and
// four counted steps, Once fails step 2 only and ForGood fails 2, 3 and 4, giving 1 and 3
// failures. Kinds outside m_eCounted neither move the count nor fail, even after a failure for
// good.
bool CFailingFileSystem::Fail(EFileStep step)
{
    if (!Has(m_eCounted, step))
        return false;
    ++m_nCount;
    bool fail = m_nFailAt > 0 &&
                (m_nCount == m_nFailAt || (m_eFailure == EFailure::ForGood && m_nCount > m_nFailAt));
    m_nFailures += fail ? 1 : 0;
    return fail;
}

std::unique_ptr<fsutil::IFile> CFailingFileSystem::WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&)
{
    return std::make_unique<CFailingFile>(std::move(file), *this);
}

int CFailingFileSystem::Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file)
{
    const bool creating = mode == fsutil::OpenMode::CreateAlways || mode == fsutil::OpenMode::CreateNew;
    // The mode is tested first, so opening in another mode does not use up a step.
    if (creating && Fail(EFileStep::Create))
        return ENOSPC;
    // The base class calls the virtual WrapFile, so the file still comes back as a CFailingFile.
    return CFileSystemWrapper::Open(path, mode, file);
}
int CFailingFileSystem::Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file)
{
    return Fail(EFileStep::Create) ? ENOSPC : CFileSystemWrapper::Create(path, mode, file);
}
int CFailingFileSystem::Rename(const std::string& from, const std::string& to)
{
    return Fail(EFileStep::Rename) ? EIO : CFileSystemWrapper::Rename(from, to);
}
int CFailingFileSystem::RenameNew(const std::string& from, const std::string& to)
{
    return Fail(EFileStep::Rename) ? EIO : CFileSystemWrapper::RenameNew(from, to);
}
// Counts as a rename: code that tries Link and then falls back to Rename uses two steps, and under
// ForGood both fail.
int CFailingFileSystem::Link(const std::string& from, const std::string& to)
{
    return Fail(EFileStep::Rename) ? EIO : CFileSystemWrapper::Link(from, to);
}
int CFailingFileSystem::MakeFolder(const std::string& path, std::uint32_t mode)
{
    return Fail(EFileStep::Create) ? ENOSPC : CFileSystemWrapper::MakeFolder(path, mode);
}
int CFailingFileSystem::MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path)
{
    return Fail(EFileStep::Create) ? ENOSPC : CFileSystemWrapper::MakeTemporaryFolder(parent, prefix, path);
}
int CFailingFileSystem::SetFolderMode(const std::string& path, std::uint32_t mode)
{
    return Fail(EFileStep::SetMode) ? EPERM : CFileSystemWrapper::SetFolderMode(path, mode);
}
// A kind apart from the files' Sync, so a test can count either one alone.
int CFailingFileSystem::SyncFolder(const std::string& folder)
{
    return Fail(EFileStep::SyncFolder) ? EIO : CFileSystemWrapper::SyncFolder(folder);
}

// A body with three counted steps runs four times: runs 1 to 3 each fail one step, run 4 meets no
// failure, and 4 is returned. There is no upper limit, so the body must take a finite number of
// steps, and it must set up its own starting state, as the run before may have stopped halfway.
int RunFailingEachStep(EFailure failure, const std::function<void(CFailingFileSystem& fs, int n)>& body,
                       EFileStep counted)
{
    for (int n = 1;; ++n) {
        // New for each run, so the count starts at zero. It is gone when the run ends, so the body
        // must not leave it installed or keep its files open.
        CFailingFileSystem fs(n, failure, counted);
        std::vector<std::string> asserted;
        {
            // A step that fails may be asserted: the fault is the test's own.
            CExpectedAssertions faulted;
            // Copied out here, as the list goes away with the object at the end of the block.
            body(fs, n);
            asserted = faulted.Seen();
        }
        // No failure means n lies past the last step. Assertions were swallowed during this run
        // too, but no fault excuses them now, so they are reported.
        if (fs.GetFailures() == 0) {
            for (const std::string& expression : asserted)
                ADD_FAILURE() << "Assertion failed with no step failing: " << expression;
            return n;
        }
        // Stops at the first step whose failure breaks the test, so the result is that step's
        // number. A test that had already failed before the call also ends here after one run.
        if (::testing::Test::HasFailure())
            return n;
    }
}

std::string FailureName(const ::testing::TestParamInfo<EFailure>& info)
{
    return info.param == EFailure::Once ? "Once" : "ForGood";
}

}  // namespace testsupport
