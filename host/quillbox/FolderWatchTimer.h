// The desktop program's watch on the folders of file managers: on a timer of
// the user-interface thread, each tick serves what the system signalled for
// one watched folder (it never waits), so that a file manager shows files
// made or renamed on disk while it is open.
#pragma once

#include "platform/wintypes/messages.h"

namespace quillbox {

class CFolderWatchTimer {
public:
    // Often enough that a change shows at once, rarely enough to cost nothing.
    static constexpr UINT kPeriodMs = 500;

    CFolderWatchTimer();
    ~CFolderWatchTimer();

    CFolderWatchTimer(const CFolderWatchTimer&) = delete;
    CFolderWatchTimer& operator=(const CFolderWatchTimer&) = delete;

    void Tick();

private:
    UINT_PTR m_nTimer = 0;
};

}  // namespace quillbox
