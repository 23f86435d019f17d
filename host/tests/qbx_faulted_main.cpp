// qbx with a file system that stops or kills it at a chosen step, for the
// tests of what another program does meanwhile, or a kill, leaves behind.
// QBX_FAULT chooses the step:
//   "stop-before-open:PATH"  stops (SIGSTOP) before PATH is first opened;
//   "stop-after-open:PATH"   stops once PATH was first opened for writing, at
//                            the first read of it (its opener has checked
//                            by then that it opened the file the path names);
//   "kill-at:N"              is killed (SIGKILL) at the Nth step that would
//                            change the disk (a write, a resize, a flush, a
//                            creation, a rename, a removal), before it;
// QBX_FAULT_COUNT names a file that gets the number of such steps taken,
// when the program ends. Without them this is qbx.
#include "host/QbxMain.h"
#include "platform/fsutil/fsutil.h"
#include "tests/support/faultfs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class CFaultingFileSystem : public testsupport::CFileSystemWrapper {
public:
    explicit CFaultingFileSystem(const std::string& fault)
    {
        for (const char* action : {"stop-before-open:", "stop-after-open:", "kill-at:"}) {
            if (fault.rfind(action, 0) == 0) {
                m_Action = action;
                m_Argument = fault.substr(m_Action.size());
            }
        }
        if (m_Action == "kill-at:")
            m_nKillAt = std::atol(m_Argument.c_str());
    }

    // A step that changes the disk is about to be taken.
    void Step()
    {
        if (++m_nSteps == m_nKillAt)
            ::raise(SIGKILL);
    }
    long GetSteps() const { return m_nSteps; }

    int Open(const std::string& path, fsutil::OpenMode mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        const bool bTarget = !m_bStopped && path == m_Argument;
        if (bTarget && m_Action == "stop-before-open:")
            Stop();
        if (mode == fsutil::OpenMode::CreateAlways || mode == fsutil::OpenMode::CreateNew)
            Step();
        m_bWatchNext = bTarget && m_Action == "stop-after-open:" && mode != fsutil::OpenMode::Read;
        int error = CFileSystemWrapper::Open(path, mode, file);
        m_bWatchNext = false;
        return error;
    }
    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<fsutil::IFile>* file) override
    {
        Step();
        return CFileSystemWrapper::Create(path, mode, file);
    }
    int Rename(const std::string& from, const std::string& to) override
    {
        Step();
        return CFileSystemWrapper::Rename(from, to);
    }
    int RenameNew(const std::string& from, const std::string& to) override
    {
        Step();
        return CFileSystemWrapper::RenameNew(from, to);
    }
    int Remove(const std::string& path) override
    {
        Step();
        return CFileSystemWrapper::Remove(path);
    }
    int Link(const std::string& from, const std::string& to) override
    {
        Step();
        return CFileSystemWrapper::Link(from, to);
    }
    int MakeFolder(const std::string& path, std::uint32_t mode) override
    {
        Step();
        return CFileSystemWrapper::MakeFolder(path, mode);
    }
    int SyncFolder(const std::string& folder) override
    {
        Step();
        return CFileSystemWrapper::SyncFolder(folder);
    }

protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&) override
    {
        return std::make_unique<CFaultingFile>(std::move(file), *this, m_bWatchNext);
    }

private:
    class CFaultingFile : public testsupport::CFileWrapper {
    public:
        CFaultingFile(std::unique_ptr<fsutil::IFile> inner, CFaultingFileSystem& fs, bool bStopAtRead)
            : CFileWrapper(std::move(inner)), m_fs(fs), m_bStopAtRead(bStopAtRead)
        {
        }
        int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override
        {
            if (m_bStopAtRead && !m_fs.m_bStopped)
                m_fs.Stop();
            return CFileWrapper::ReadAt(offset, buffer, n, read);
        }
        int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
        {
            m_fs.Step();
            return CFileWrapper::WriteAt(offset, buffer, n);
        }
        int SetSize(std::uint64_t size) override
        {
            m_fs.Step();
            return CFileWrapper::SetSize(size);
        }
        int Sync() override
        {
            m_fs.Step();
            return CFileWrapper::Sync();
        }

    private:
        CFaultingFileSystem& m_fs;
        bool m_bStopAtRead;
    };

    // Once: the test continues the program with SIGCONT.
    void Stop()
    {
        m_bStopped = true;
        ::raise(SIGSTOP);
    }

    std::string m_Action, m_Argument;
    long m_nKillAt = 0;
    long m_nSteps = 0;
    bool m_bStopped = false;
    bool m_bWatchNext = false;   // the file being opened is to stop at its first read
};

}  // namespace

int main(int argc, char** argv)
{
    const char* pFault = std::getenv("QBX_FAULT");
    static CFaultingFileSystem fs(pFault ? pFault : "");
    fsutil::SetFileSystem(&fs);
    const int code = qbxhost::RunQbxMain(argc, argv);
    if (const char* pCount = std::getenv("QBX_FAULT_COUNT"))
        fsutil::ReplaceFile(pCount, std::to_string(fs.GetSteps()) + "\n");
    return code;
}
