#include "host/quillbox/FolderWatchTimer.h"

#include "corestore/kinds/FolderLinkNode.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace quillbox {

CFolderWatchTimer::CFolderWatchTimer()
{
    m_nTimer = ::SetTimer(nullptr, 0, kPeriodMs, [this](HWND, UINT, UINT_PTR, DWORD) { Tick(); });
}

CFolderWatchTimer::~CFolderWatchTimer()
{
    if (m_nTimer)
        ::KillTimer(nullptr, m_nTimer);
}

void CFolderWatchTimer::Tick()
{
    // A folder that cannot be listed now leaves its file manager as it was;
    // the next change lists it again.
    try {
        CFileManagerNode::ProcessNotification();
    } catch (const CQBXException& e) {
        _brtrace_("file manager refresh failed: %s\n", e.GetErrorMessage().c_str());
    }
}

}  // namespace quillbox
