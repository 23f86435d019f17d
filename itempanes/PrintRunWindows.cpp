/*
 * Makes element windows on demand for a print run and keeps them until the provider goes. The
 * first request that needs a window also makes the shared host window and the editor pool, which
 * the silent frame lends to every window made after it. The destructor takes all this down in the
 * opposite order, windows first and host last.
 */
#include "itempanes/PrintRunWindows.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEventSender.h"
#include "corestore/kinds/FormBase.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

// A frame that shows nothing and lends the run's editor pool.
class CPrintRunWindows::CRunFrame : public ui::CSilentFrame {
public:
    using CSilentFrame::CSilentFrame;
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return m_pPool; }

    CTextEditorWindowsManager* m_pPool = nullptr;
};

namespace {

// The window's size on the run's desktop; the fields keep their own places.
constexpr RECT kWindowRect {0, 0, 800, 600};

}  // namespace

CPrintRunWindows::CPrintRunWindows(CQBX& document, CQBXContext* context)
    : CPrintViewsByKind(document, context), m_pFrame(std::make_unique<CRunFrame>(&document))
{
}

// The element windows go while the pool and the frame they were given still exist. The
// application's main window pointer is cleared before the host is destroyed, so that it never
// names a dead window.
CPrintRunWindows::~CPrintRunWindows()
{
    for (auto& [node, wnd] : m_Windows) {
        if (wnd && wnd->GetSafeHwnd())
            wnd->DestroyWindow();
    }
    m_Windows.clear();
    if (m_pPool)
        m_pPool->DestroyEditorWindows();
    m_pPool.reset();
    if (m_bOwnMain) {
        AfxSetMainWnd(nullptr);
        m_pMain->DestroyWindow();
    }
}

CElementWnd* CPrintRunWindows::FindWindow(const CNode& node)
{
    const NODETYPE type = node.GetNodeType();
    if (type != NT_FORM && type != NT_DATABASE && type != NT_CALENDAR)
        return nullptr;
    auto found = m_Windows.find(&node);
    if (found != m_Windows.end())
        return found->second.get();
    // Null for a calendar, which is no form. For a database the test below has already turned a
    // null form away when it reaches GetGridMode.
    auto* form = dynamic_cast<const CFormBase*>(&node);
    CQBX* pQBX = node.GetQBX();
    // A database in grid mode prints without one.
    if (!pQBX || (type != NT_CALENDAR && !form) || (type == NT_DATABASE && form->GetGridMode()))
        return nullptr;
    // Making the windows changes nothing the user keeps: the document
    // hears nothing of it.
    CEventHush hush(*pQBX);
    if (!m_pMain) {
        m_pMain = std::make_unique<CWnd>();
        if (!AfxGetMainWnd()) {
            m_pMain->CreateEx(0, 0, "print run", kWindowRect, nullptr, 0);
            AfxSetMainWnd(m_pMain.get());
            m_bOwnMain = true;
        } else {
            m_pMain->CreateEx(0, 0, "print run", kWindowRect, AfxGetMainWnd(), 0);
        }
        // The pool needs the frame to be built and the frame needs the pool to lend it, so the
        // pointer is set afterwards, before the first element window gets the frame.
        m_pPool = std::make_unique<CTextEditorWindowsManager>(*m_pFrame, 1, 2);
        m_pFrame->m_pPool = m_pPool.get();
        m_pPool->PrepareEditorWindows();
    }
    std::unique_ptr<CElementWnd> wnd = NewElementWnd(node);
    if (!wnd)
        return nullptr;
    wnd->SetNode(const_cast<CNode*>(&node));
    wnd->SetQBXFrame(m_pFrame.get());
    // Child ids follow the number of windows kept: 1 for the first, 2 for the second. A failed
    // window is not kept, so a later request for the node tries again.
    if (!wnd->Create(0, 0, kWindowRect, m_pMain.get(), static_cast<UINT>(m_Windows.size() + 1))) {
        _brtrace_("No window could be made to print %s through\n", node.GetID().GetIDString().c_str());
        return nullptr;
    }
    return m_Windows.emplace(&node, std::move(wnd)).first->second.get();
}
