#include "host/quillbox/DataFileTimers.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace quillbox {

CDataFileTimers::CDataFileTimers(std::function<CSaveLoadManager*()> current) : m_Current(std::move(current))
{
    m_nTimer = ::SetTimer(nullptr, 0, kPeriodMs, [this](HWND, UINT, UINT_PTR, DWORD) { Tick(); });
}

CDataFileTimers::~CDataFileTimers()
{
    if (m_nTimer)
        ::KillTimer(nullptr, m_nTimer);
}

void CDataFileTimers::Tick()
{
    CSaveLoadManager* pManager = m_Current ? m_Current() : nullptr;
    if (!pManager)
        return;
    // Upkeep that fails leaves the files as they are; the next tick tries
    // again, and a save reports what is wrong.
    try {
        pManager->AutoCloseInactiveFiles();
        pManager->ReleaseStorage(false);
        pManager->CommitPendingChanges();
    } catch (const CQBXException& e) {
        _brtrace_("data file upkeep failed: %s\n", e.GetErrorMessage().c_str());
    }
}

}  // namespace quillbox
