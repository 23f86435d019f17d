#include "corestore/search/SearchFind.h"

#include "platform/ui/wnd.h"

int GetNearestControl(const CWnd* dialog, const CFindNextInfo& info, bool& onFocus)
{
    onFocus = false;
    CWnd* const focus = CWnd::GetFocus();
    if (dialog == nullptr || focus == nullptr || !dialog->IsChild(focus))
        return -1;
    // A focused window that is no tab stop is never come back to: the walk
    // also ends at the first stop it reached.
    const CWnd* window = focus;
    const CWnd* firstStop = nullptr;
    for (;;) {
        for (std::size_t i = 0; i < info.size(); ++i) {
            if (info[i].m_nControlID == window->GetDlgCtrlID()) {
                onFocus = window == focus;
                return static_cast<int>(i);
            }
        }
        window = dialog->GetNextDlgTabItem(window);
        if (window == nullptr || window == focus || window == firstStop)
            break;
        if (firstStop == nullptr)
            firstStop = window;
    }
    return -1;
}

CSearchFind::CSearchFind(const CSearchSubKey& term) : m_Term(term)
{
    m_Key.CreateKeyFromSingleSubKey(&m_BoolProcessing, nullptr, m_Term);
}

void CSearchFind::MoveToNextItem(CNode* node)
{
    m_pNode = node;
    m_nCaptionState = kNotStarted;
    m_nBodyState = kNotStarted;
}
