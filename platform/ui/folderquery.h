// The folder query seam: lets the user pick a folder (the shell's folder
// browser). Headless by default: nothing is shown, each request is recorded
// and answered with the scripted folder, or cancelled when none is scripted.
// The desktop program installs a dialog of its own. User-interface thread.
#pragma once

#include "platform/wintypes/messages.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class IFolderQuery {
public:
    virtual ~IFolderQuery() = default;
    // Shows the browser owned by the window (may be null) with the title,
    // start folder selected; true and folder set to the pick, or false when
    // the user cancelled.
    virtual bool QueryFolder(HWND owner, const std::string& title, std::string& folder) = 0;
};

class CHeadlessFolderQuery : public IFolderQuery {
public:
    struct Record {
        HWND owner = nullptr;
        std::string title;
        std::string startFolder;
    };

    bool QueryFolder(HWND owner, const std::string& title, std::string& folder) override;
    // The next request gets this folder; nullopt makes it cancel.
    void QueueAnswer(std::optional<std::string> folder);
    std::vector<Record> GetRecords() const;

private:
    mutable std::mutex m_mutex;        // guards the two below
    std::vector<Record> m_records;
    std::deque<std::optional<std::string>> m_answers;
};

// The installed folder query (a process-wide headless one unless another was set).
IFolderQuery& GetFolderQuery();
// Installs a folder query, which must outlive its use; null restores the default.
void SetFolderQuery(IFolderQuery* query);

// Installs a fresh headless folder query for a scope (tests).
class CScopedHeadlessFolderQuery : public CHeadlessFolderQuery {
public:
    CScopedHeadlessFolderQuery() { SetFolderQuery(this); }
    ~CScopedHeadlessFolderQuery() override { SetFolderQuery(nullptr); }
};

}  // namespace ui
