// Watches of folders for the file managers: a watch per folder tree that is
// signalled when a file or folder name changes anywhere in it. Asking never
// blocks; the host polls from its user-interface thread. The watcher is a
// seam so that tests can signal a folder without waiting on the disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kinds {

class IFolderWatcher {
public:
    virtual ~IFolderWatcher() = default;
    // A watch on the folder and every folder below it (links not followed);
    // -1 when the folder cannot be watched.
    virtual int Watch(const std::string& folder) = 0;
    virtual void Close(int handle) = 0;
    // The index of the first signalled handle, -1 when none is; never waits.
    virtual int Poll(const std::vector<int>& handles) = 0;
    // Takes the signalled changes so that the handle waits for new ones (and
    // watches folders made since).
    virtual void Rearm(int handle) = 0;
};

// The process's watcher: inotify unless a test put its own in place.
IFolderWatcher& GetFolderWatcher();
// Puts a watcher in place (null: back to inotify); answers the previous one.
IFolderWatcher* SetFolderWatcher(IFolderWatcher* pWatcher);

// The watcher on Linux's inotify: one descriptor per watch, a watch on each
// folder of the tree. The descriptor is the handle, readable when signalled.
std::unique_ptr<IFolderWatcher> MakeInotifyWatcher();

}  // namespace kinds
