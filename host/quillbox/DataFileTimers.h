// The desktop program's upkeep of its open data files, on a timer of the
// user-interface thread measured on the installed clock: idle data files
// close or turn read-only by their settings, storages unused for a while
// give their file handles back, and commits left waiting are made.
#pragma once

#include "platform/wintypes/messages.h"

#include <functional>

class CSaveLoadManager;

namespace quillbox {

class CDataFileTimers {
public:
    // Once a minute: the idle settings count in whole minutes.
    static constexpr UINT kPeriodMs = 60 * 1000;

    // The manager of the document open at each tick; none: nothing to do.
    explicit CDataFileTimers(std::function<CSaveLoadManager*()> current);
    ~CDataFileTimers();

    CDataFileTimers(const CDataFileTimers&) = delete;
    CDataFileTimers& operator=(const CDataFileTimers&) = delete;

    // What each tick does.
    void Tick();

private:
    std::function<CSaveLoadManager*()> m_Current;
    UINT_PTR m_nTimer = 0;
};

}  // namespace quillbox
