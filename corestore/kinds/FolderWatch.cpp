/*
 * Watches folder trees through inotify: each tree has a non-blocking descriptor that serves as its
 * handle, and a map from descriptor to tree turns a kernel watch number back into a folder path.
 * Watch builds the tree, Poll asks which handles have unread events, and Rearm reads those events
 * away while extending the tree to new folders. Poll takes nothing from the queue, so a handle
 * stays signalled until Rearm drains it. The accessors at the end choose between a watcher put in
 * place and a lazily made inotify one.
 */
#include "corestore/kinds/FolderWatch.h"

#include "platform/fsutil/filesystem.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace kinds {

namespace {

// Names alone matter, so writing to a file raises nothing. IN_ONLYDIR with IN_DONT_FOLLOW makes
// the kernel refuse a symbolic link, even one that leads to a folder.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

class CInotifyWatcher : public IFolderWatcher {
public:
    ~CInotifyWatcher() override
    {
        for (const auto& [fd, tree] : m_Trees)
            ::close(fd);
    }

    int Watch(const std::string& folder) override
    {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return -1;
        Tree& tree = m_Trees[fd];
        if (!AddTree(fd, tree, folder)) {
            // The entry was made before the outcome was known, so a failure takes it out again and
            // the map lists open descriptors only.
            m_Trees.erase(fd);
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void Close(int handle) override
    {
        // A number that is not in the map does not reach ::close, where it could hit another
        // owner's descriptor.
        if (m_Trees.erase(handle))
            ::close(handle);
    }

    int Poll(const std::vector<int>& handles) override
    {
        std::vector<pollfd> fds(handles.size());
        for (std::size_t i = 0; i < handles.size(); ++i)
            fds[i] = {handles[i], POLLIN, 0};
        if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
            return -1;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Rearm(int handle) override
    {
        auto it = m_Trees.find(handle);
        if (it == m_Trees.end())
            return;
        Tree& tree = it->second;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            // The descriptor is non-blocking, so the read fails once the queue is empty, and that
            // ends the loop.
            const ssize_t n = ::read(handle, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + at);
                // Stepping on before the tests lets the continue below move to the next record;
                // len covers the name and its padding.
                at += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
                if (pEvent->mask & IN_IGNORED) {
                    tree.erase(pEvent->wd);
                    continue;
                }
                // A folder made or moved in is watched too, with what it holds.
                if ((pEvent->mask & IN_ISDIR) && (pEvent->mask & (IN_CREATE | IN_MOVED_TO)) && pEvent->len) {
                    auto parent = tree.find(pEvent->wd);
                    if (parent != tree.end())
                        AddTree(handle, tree, parent->second + "/" + pEvent->name);
                }
            }
        }
    }

private:
    using Tree = std::map<int, std::string>;   // watch -> folder

    // Watches the folder and the folders below it; links are not followed,
    // so a loop of links ends. False when the folder itself cannot be watched.
    static bool AddTree(int fd, Tree& tree, const std::string& folder)
    {
        // The watch goes on before the folder is listed, so a subfolder made in between shows up
        // in the listing or as an event.
        const int wd = ::inotify_add_watch(fd, folder.c_str(), kEvents);
        if (wd < 0)
            return false;
        if (!tree.emplace(wd, folder).second)
            return true;   // watched already (the same folder by another name)
        std::vector<std::string> names;
        if (fsutil::GetFileSystem().ListFolder(folder, &names) != 0)
            return true;
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            fsutil::FileStatus status;
            if (fsutil::GetFileSystem().GetStatus(path, false, &status) == 0 &&
                status.type == fsutil::FileType::Folder)
                AddTree(fd, tree, path);
        }
        return true;
    }

    std::map<int, Tree> m_Trees;
};

IFolderWatcher* g_pWatcher = nullptr;

}  // namespace

std::unique_ptr<IFolderWatcher> MakeInotifyWatcher()
{
    return std::make_unique<CInotifyWatcher>();
}

IFolderWatcher& GetFolderWatcher()
{
    if (g_pWatcher)
        return *g_pWatcher;
    // Never destroyed: items may let go of their watches during exit.
    static IFolderWatcher* s_pInotify = MakeInotifyWatcher().release();
    return *s_pInotify;
}

IFolderWatcher* SetFolderWatcher(IFolderWatcher* pWatcher)
{
    IFolderWatcher* pOld = g_pWatcher;
    g_pWatcher = pWatcher;
    return pOld;
}

}  // namespace kinds
