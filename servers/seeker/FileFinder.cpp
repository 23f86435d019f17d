#include "servers/seeker/FileFinder.h"

#include "platform/com/connpoint.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/workerwait.h"
#include "plaintools/CharClasses.h"
#include "servers/seeker/IFileFinder.h"
#include "servers/seeker/MountTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace seeker {
namespace {

std::u32string Folded(std::string_view text)
{
    std::u32string folded;
    for (std::size_t pos = 0; pos < text.size();)
        folded += charclass::Lower(charclass::Next(text, pos));
    return folded;
}

// What one search shares with its worker, which may outlive the finder (a
// sink may release it from an event).
struct CSearchState {
    CConnectionPoint<_IFileFinderEvents> sinks;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    // A search counts as running until its end is known; its worker lives
    // on while it tells the sinks so. Searches are numbered, so that a
    // search a sink starts from SearchFinished is told apart from the one
    // that ended.
    bool searching = false;     // guarded by mutex
    unsigned started = 0;       // guarded by mutex
    unsigned told = 0;          // guarded by mutex: the last search whose sinks have heard its end
    std::string currentDir;     // guarded by mutex
    std::thread::id worker;     // guarded by mutex

    void SetCurrentDir(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex);
        currentDir = folder;
    }
};

// Walks the fixed disks by folder descriptors: no link is followed or
// reported, no other file system under a root is entered, and a folder
// swapped for a link during the walk cannot lead out of the tree.
class CFileSearch {
public:
    CFileSearch(std::shared_ptr<CSearchState> state, const std::string& extension)
        : m_state(std::move(state)), m_wanted(Folded(extension))
    {
    }

    void Run()
    {
        for (const std::string& root : FixedDiskRoots(GetMountTable())) {
            if (m_state->stop)
                break;
            const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat status {};
            if (fstat(fd, &status) != 0) {
                close(fd);
                continue;
            }
            std::string path = root;
            if (path.back() != '/')
                path += '/';
            m_state->SetCurrentDir(path);
            SearchFolder(fd, path, status.st_dev);
        }
    }

private:
    // Takes the descriptor over. False when the search was stopped.
    bool SearchFolder(int fd, std::string& path, dev_t device)
    {
        DIR* folder = fdopendir(fd);
        if (!folder) {
            close(fd);
            return !m_state->stop;
        }
        bool go = true;
        while (go) {
            errno = 0;
            const dirent* entry = readdir(folder);
            if (!entry)
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                Visit(dirfd(folder), name, entry->d_type, path, device);
            go = !m_state->stop;
        }
        closedir(folder);
        return go;
    }

    void Visit(int parent, const char* name, unsigned char type, std::string& path, dev_t device)
    {
        if (type == DT_UNKNOWN) {
            struct stat status {};
            if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR) {
            const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                return;
            struct stat status {};
            if (fstat(fd, &status) != 0 || status.st_dev != device) {
                close(fd);
                return;
            }
            const std::size_t length = path.size();
            path.append(name).push_back('/');
            m_state->SetCurrentDir(path);
            SearchFolder(fd, path, device);
            path.resize(length);
            m_state->SetCurrentDir(path);
        } else if (type == DT_REG && Matches(name)) {
            // The entry may have gone or changed kind since it was listed.
            struct stat status {};
            if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
                Report(path + name);
        }
    }

    bool Matches(std::string_view name) const
    {
        const std::size_t dot = name.rfind('.');
        const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
        std::size_t pos = 0;
        for (char32_t wanted : m_wanted) {
            if (pos >= extension.size() || charclass::Lower(charclass::Next(extension, pos)) != wanted)
                return false;
        }
        return pos == extension.size();
    }

    void Report(const std::string& file)
    {
        BSTR text = SysAllocStringUtf8(file);
        m_state->sinks.Fire([&](_IFileFinderEvents* sink) { sink->FileFound(text); });
        SysFreeString(text);
    }

    std::shared_ptr<CSearchState> m_state;
    std::u32string m_wanted;
};

class CFileFinder final : public CRefCounted<IFileFinder> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_IFileFinder}); }

    HRESULT FindByExtension(BSTR extension) override
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (m_state->searching)
            return S_FALSE;
        // The search before has ended; its worker may still be telling the
        // sinks so (this may be one of them, on that worker).
        if (m_state->worker != std::this_thread::get_id()) {
            const unsigned before = m_state->started;
            WaitFor(lock, [&] { return m_state->told == before || m_state->started != before; });
            if (m_state->searching)
                return S_FALSE;
        }
        lock.unlock();
        wintypes::JoinOrDetach(m_worker);
        lock.lock();
        if (m_state->searching)
            return S_FALSE;
        const unsigned number = ++m_state->started;
        m_state->searching = true;
        m_state->stop = false;
        try {
            m_worker = std::thread([state = m_state, number, search = CFileSearch(m_state, BstrToUtf8(extension))]() mutable {
                search.Run();
                {
                    std::lock_guard<std::mutex> ended(state->mutex);
                    state->searching = false;
                    state->currentDir.clear();
                }
                state->sinks.Fire([](_IFileFinderEvents* sink) { sink->SearchFinished(); });
                std::lock_guard<std::mutex> ended(state->mutex);
                state->told = std::max(state->told, number);
                state->ended.notify_all();
            });
        } catch (const std::system_error&) {
            m_state->searching = false;
            m_state->told = number;
            return S_OK;
        }
        m_state->worker = m_worker.get_id();
        return m_state->searching ? S_FALSE : S_OK;
    }

    HRESULT TerminateSearch() override
    {
        Stop();
        return S_OK;
    }

    HRESULT GetCurrentDir(BSTR* folder) override
    {
        if (!folder)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *folder = m_state->searching && !m_state->currentDir.empty() ? SysAllocStringUtf8(m_state->currentDir) : nullptr;
        return S_OK;
    }

    HRESULT IsSearching(BOOL* searching) override
    {
        if (!searching)
            return E_POINTER;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        *searching = m_state->searching ? TRUE : FALSE;
        return S_OK;
    }

    HRESULT Advise(_IFileFinderEvents* sink, DWORD* cookie) override { return m_state->sinks.Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return m_state->sinks.Unadvise(cookie); }

private:
    ~CFileFinder() override
    {
        Stop();
        wintypes::JoinOrDetach(m_worker);
    }

    // Signals the stop and waits for the worker's end. Messages sent to this
    // thread are handled meanwhile, so that a sink that sends to it from the
    // worker cannot hold both threads. From the worker itself (a sink that
    // stops the search) only the signal is given.
    void Stop()
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        const unsigned number = m_state->started;
        if (m_state->told == number)
            return;
        m_state->stop = true;
        if (m_state->worker == std::this_thread::get_id())
            return;
        WaitFor(lock, [&] { return m_state->told >= number; });
        if (m_state->started == number)
            m_state->stop = false;
    }

    template <class Done>
    void WaitFor(std::unique_lock<std::mutex>& lock, Done done)
    {
        wintypes::WaitHandlingSentMessages(lock, m_state->ended, done, 2);
    }

    std::shared_ptr<CSearchState> m_state = std::make_shared<CSearchState>();
    std::thread m_worker;
};

}  // namespace
}  // namespace seeker

void RegisterSeekerClasses()
{
    RegisterComClassOf<seeker::CFileFinder>(CLSID_FileFinder, "Seeker.FileFinder");
}
