#include "itempanes/calendar/CalendarWnd.h"

#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace {

constexpr const char* kSource = "CalendarWnd";
constexpr UINT kDeleteCommand = 40282;

CCalendarOptions* g_pCalendarOptions = nullptr;

}  // namespace

void SetCalendarOptions(CCalendarOptions* pOptions)
{
    _brtrace_("<SCO>");
    g_pCalendarOptions = pOptions;
    _brtrace_("</SCO>");
}

CCalendarOptions* GetCalendarOptions() { return g_pCalendarOptions; }

// ---- The template ---------------------------------------------------------------------------

CCalendarDocTemplate::CCalendarDocTemplate(CCalendarWnd* owner)
    : CDocTemplate(
          kResourceId, [] { return std::make_unique<CBCGCalendarDoc>(); },
          [owner] {
              auto pFrame = std::make_unique<CCalendarFrame>();
              pFrame->SetCalendarWnd(owner);
              return std::unique_ptr<CFrameWnd>(std::move(pFrame));
          },
          [] { return std::make_unique<CBCGCalendarView>(); }),
      m_pOwner(owner)
{
}

CFrameWnd* CCalendarDocTemplate::CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect)
{
    if (GetResourceID() == 0) {
        QBX_ASSERT(!"m_nIDResource != 0");
        return nullptr;
    }
    CFrameWnd* pFrame = CDocTemplate::CreateNewFrame(pDoc, pParent, rect);
    if (!pFrame) {
        _brtrace_("Warning: CDocTemplate couldn't create a frame.\n");
        return nullptr;
    }
    pFrame->SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER);
    if (m_pOwner)
        m_pOwner->SetCalendarFrame(dynamic_cast<CCalendarFrame*>(pFrame));
    return pFrame;
}

void CCalendarDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible)
{
    if (auto* pCalendarFrame = dynamic_cast<CCalendarFrame*>(pFrame))
        pCalendarFrame->InitialUpdateFrame(pDoc, makeVisible);
    else
        CDocTemplate::InitialUpdateFrame(pFrame, pDoc, makeVisible);
}

// ---- The window -----------------------------------------------------------------------------

CCalendarWnd::CCalendarWnd() = default;

CCalendarWnd::~CCalendarWnd()
{
    // The frame, its view and the document go with the template.
    m_pTemplate.reset();
}

CCalendarNode* CCalendarWnd::GetCalendarNode() const { return dynamic_cast<CCalendarNode*>(GetNode()); }

CBCGCalendarView* CCalendarWnd::GetCalendarView() const
{
    CBCGCalendarView* pView =
        m_pCalendarFrame ? dynamic_cast<CBCGCalendarView*>(m_pCalendarFrame->GetActiveView()) : nullptr;
    if (!pView)
        QBX_ASSERT(!"pCalendarView");
    return pView;
}

void CCalendarWnd::ForgetFrame(CCalendarFrame* pFrame)
{
    if (m_pCalendarFrame == pFrame)
        m_pCalendarFrame = nullptr;
}

int CCalendarWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    CCalendarNode* pCalendarNode = GetCalendarNode();
    if (!pCalendarNode) {
        QBX_ASSERT(!"pCalendarNode != NULL");
        _brtrace_("CCalendarWnd: pCalendarNode != NULL (%s)", kSource);
        return -1;
    }
    m_pTemplate = std::make_unique<CCalendarDocTemplate>(this);
    auto* pDoc = static_cast<CBCGCalendarDoc*>(m_pTemplate->CreateNewDocument());
    if (!pDoc)
        return -1;
    pDoc->SetCalendar(pCalendarNode);
    pDoc->OnNewDocument();
    CRect client;
    GetClientRect(&client);
    CFrameWnd* pFrame = m_pTemplate->CreateNewFrame(pDoc, this, client);
    if (pFrame)
        m_pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
    if (!m_pCalendarFrame) {
        QBX_ASSERT(!"m_pCalendarFrame");
        return 0;
    }
    m_pCalendarFrame->SetCaptionText(pCalendarNode->GetCaption());
    return 0;
}

void CCalendarWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    if (m_pCalendarFrame && m_pCalendarFrame->GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_pCalendarFrame->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
    }
}

void CCalendarWnd::OnOptionChange()
{
    if (CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr)
        if (const CCalendarOptions* pOptions = GetCalendarOptions())
            pView->ApplyOptions(*pOptions, TRUE);
}

bool CCalendarWnd::SafeSetFocus()
{
    if (m_pCalendarFrame)
        if (auto* pView = dynamic_cast<CView*>(m_pCalendarFrame->GetDlgItem(AFX_IDW_PANE_FIRST)))
            pView->SetFocus();
    return true;
}

void CCalendarWnd::OnReadOnlyChanged()
{
    if (CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr)
        pView->GetCalendarCtrl().SetReadOnly(pView->IsCalendarReadOnly());
}

BOOL CCalendarWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Save is the host's, whatever has the focus.
    if (id != ID_FILE_SAVE && m_pCalendarFrame && m_pCalendarFrame->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (id == kDeleteCommand) {
        if (code == CN_UPDATE_COMMAND_UI) {
            if (auto* ui = static_cast<CCmdUI*>(extra))
                ui->Enable(TRUE);
        } else if (code == CN_COMMAND && !info) {
            if (CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr) {
                CBCGPCalendarCtrl& planner = pView->GetCalendarCtrl();
                if (planner.GetSelectedAppointmentsCount() > 0)
                    planner.RemoveSelectedAppointments(TRUE, TRUE);
            }
        }
        return TRUE;
    }
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}
