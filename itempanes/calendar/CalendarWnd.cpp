#include "itempanes/calendar/CalendarWnd.h"

#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTopic.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/CalendarOptions.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

#include <map>
#include <set>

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

// ---- Keeping the planner in step with the item tree -----------------------------------------

namespace {

// The task items an event names for this calendar: the task item, or the
// topic's task items, in task order; none for another calendar's.
CapTaskNode TaskItemsOf(CNode* pNode, const CCalendarNode* pCalendar)
{
    CapTaskNode items;
    if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pNode)) {
        if (pTask->GetCalendar() == pCalendar)
            items.Insert(pTask);
    } else if (auto* pTopic = dynamic_cast<CCalendarTopicNode*>(pNode)) {
        if (pTopic->GetCalendar() == pCalendar)
            pTopic->AddTaskList(items);
    }
    return items;
}

bool IsOfCalendar(CNode* pNode, CCalendarNode* pCalendar)
{
    if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pNode))
        return pTask->GetCalendar() == pCalendar;
    if (auto* pTopic = dynamic_cast<CCalendarTopicNode*>(pNode))
        return pTopic->GetCalendar() == pCalendar;
    return false;
}

const CQBEvNode* NodePayload(const CQBEvent* pEvent)
{
    CQBEvObj* pObj = pEvent->GetObj();
    if (!pObj) {
        QBX_ASSERT(!"pObj!=NULL");
        return nullptr;
    }
    if (pObj->GetType() != CQBEvObj::EOT_NODE) {
        QBX_ASSERT(!"pObj->GetType()==CQBEvObj::EOT_NODE");
        return nullptr;
    }
    return static_cast<const CQBEvNode*>(pObj);
}

// The planner's parent notifications off while the window changes it, so
// that the view does not carry the window's changes back into the tree.
class CQuietPlanner {
public:
    explicit CQuietPlanner(CBCGPCalendarCtrl& planner) : m_planner(planner), m_bWas(planner.IsNotifyParent())
    {
        planner.SetNotifyParent(FALSE);
    }
    ~CQuietPlanner() { m_planner.SetNotifyParent(m_bWas); }
    CQuietPlanner(const CQuietPlanner&) = delete;
    CQuietPlanner& operator=(const CQuietPlanner&) = delete;

private:
    CBCGPCalendarCtrl& m_planner;
    BOOL m_bWas;
};

// The stored copies of the tasks of the items, in one pass over the
// storage (a topic may hold thousands).
std::vector<CBCGPAppointment*> StoredOf(const CBCGPAppointmentStorage& storage, const CapTaskNode& items)
{
    std::set<CQBXID> ids;
    for (CCalendarTaskNode* pItem : items) {
        const CQBXID id = pItem->GetTask().GetID();
        if (id.IsNull())
            QBX_ASSERT(!"!idTask.IsNull ()");
        else
            ids.insert(id);
    }
    std::vector<CBCGPAppointment*> found;
    for (std::size_t i = 0; i < storage.GetCount() && !ids.empty(); ++i)
        if (auto* pTask = dynamic_cast<CTask*>(storage.GetAt(i)); pTask && ids.count(pTask->GetID()))
            found.push_back(pTask);
    return found;
}

}  // namespace

void CCalendarWnd::OnEventBegin(const CQBEvent* pEvent)
{
    CElementWnd::OnEventBegin(pEvent);
    if (!pEvent) {
        QBX_ASSERT(!"pEvent!=NULL");
        return;
    }
    const CQBEvent::Type type = pEvent->GetType();
    if ((type != CQBEvent::ET_NODE_REMOVED && type != CQBEvent::ET_NODE_MOVED_OUT) ||
        pEvent->FindParent(CQBEvent::ET_FILE_CLOSING))
        return;
    const CQBEvNode* pPayload = NodePayload(pEvent);
    CNode* pNode = pPayload ? pPayload->GetMainNode() : nullptr;
    CCalendarNode* pCalendar = GetCalendarNode();
    if (!pNode || !IsOfCalendar(pNode, pCalendar))
        return;
    CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr;
    if (!pView)
        return;
    if (pView->IsUpdatingModel())
        return;
    const CapTaskNode items = TaskItemsOf(pNode, pCalendar);
    CBCGPCalendarCtrl& planner = pView->GetCalendarCtrl();
    CQuietPlanner quiet(planner);
    // One query and one redraw after all: a topic may hold thousands.
    planner.RemoveStoredAppointments(StoredOf(planner.GetStorage(), items), TRUE);
}

void CCalendarWnd::OnEventEnd(const CQBEvent* pEvent)
{
    CElementWnd::OnEventEnd(pEvent);
    if (!pEvent) {
        QBX_ASSERT(!"pEvent!=NULL");
        return;
    }
    const CQBEvent::Type type = pEvent->GetType();
    if (type != CQBEvent::ET_NODE_INSERTED && type != CQBEvent::ET_TASK_LIST_REFRESH &&
        type != CQBEvent::ET_SHOW_CALENDAR_TASK)
        return;
    const CQBEvNode* pPayload = NodePayload(pEvent);
    if (!pPayload || !pPayload->IsMainNode() || !pPayload->GetNode())
        return;
    CNode* pNode = pPayload->GetNode();
    CCalendarNode* pCalendar = GetCalendarNode();
    if (type == CQBEvent::ET_SHOW_CALENDAR_TASK) {
        if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pNode); pTask && pTask->GetCalendar() == pCalendar)
            ShowTask(*pTask);
        return;
    }
    if (!IsOfCalendar(pNode, pCalendar))
        return;
    CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr;
    if (!pView)
        return;
    if (type == CQBEvent::ET_NODE_INSERTED && pView->IsUpdatingModel())
        return;
    const CapTaskNode items = TaskItemsOf(pNode, pCalendar);
    CBCGPCalendarCtrl& planner = pView->GetCalendarCtrl();
    CQuietPlanner quiet(planner);
    // The first stored copy of each task, listed once.
    std::map<CQBXID, CTask*> shown;
    const CBCGPAppointmentStorage& storage = planner.GetStorage();
    for (std::size_t i = 0; i < storage.GetCount(); ++i)
        if (auto* pTask = dynamic_cast<CTask*>(storage.GetAt(i)))
            shown.emplace(pTask->GetID(), pTask);
    bool added = false;
    for (CCalendarTaskNode* pItem : items) {
        const CTask& task = pItem->GetTask();
        if (task.GetID().IsNull()) {
            QBX_ASSERT(!"!idTask.IsNull ()");
            continue;
        }
        const auto copy = shown.find(task.GetID());
        if (type == CQBEvent::ET_NODE_INSERTED) {
            // A task the planner shows already (its identifier kept by a
            // move, say) gets no second copy.
            if (copy == shown.end()) {
                planner.AddAppointment(std::make_unique<CTask>(task), FALSE, FALSE);
                added = true;
            }
            continue;
        }
        if (copy == shown.end())
            continue;
        CDate start, end;
        if (task.GetAlarmDate(start, end))
            copy->second->SetAlarmDate(start, end);
        else
            copy->second->ClearAlarm();
    }
    if (added) {
        planner.QueryAppointments();
        planner.AdjustLayout(TRUE);
    }
}

void CCalendarWnd::ShowTask(CCalendarTaskNode& item)
{
    CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr;
    if (!pView)
        return;
    CCalendarViewData* pViewData = pView->GetViewData();
    if (!pViewData) {
        QBX_ASSERT(!"pCalViewData");
        return;
    }
    CBCGPCalendarCtrl& planner = pView->GetCalendarCtrl();
    if (!pViewData->m_CurrentDate.IsNull())
        planner.SetDate(COleDateTime(pViewData->m_CurrentDate), TRUE);
    if (planner.GetType() == BCGP_PLANNER_TYPE_MONTH)
        planner.SetType(BCGP_PLANNER_TYPE_DAY, FALSE);
    CBCGPAppointment* pApp = pView->FindAppointment(item.GetTask().GetID(), pViewData->m_CurrentDate);
    planner.ClearAppointmentSelection(TRUE);
    if (pApp && !planner.IsAppointmentSelected(pApp))
        planner.SelectAppointment(pApp, TRUE, TRUE);
}

void CCalendarWnd::ActivateNode(CNode* pNode)
{
    auto* pTask = dynamic_cast<CCalendarTaskNode*>(pNode);
    auto* pTopic = dynamic_cast<CCalendarTopicNode*>(pNode);
    if (!pTask && !pTopic)
        return;
    CBCGCalendarView* pView = m_pCalendarFrame ? GetCalendarView() : nullptr;
    if (!pView)
        return;
    CBCGPCalendarCtrl& planner = pView->GetCalendarCtrl();
    if (pTopic) {
        planner.SetDate(COleDateTime(pTopic->GetBeginDate()), TRUE);
        return;
    }
    planner.SetDate(pTask->GetTask().GetBegin(), TRUE);
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return;
    CQBEvent show(pQBX, CQBEvent::ET_SHOW_CALENDAR_TASK, std::make_unique<CQBEvNode>(pTask), false, true);
}

void CCalendarWnd::OnSetPinupMode(bool pinned)
{
    if (pinned)
        return;
    CQBX* pQBX = GetQBX();
    if (pQBX && GetCalendarNode() && pQBX->GetCalendarManager().GetAlarmCalendar() == GetCalendarNode())
        pQBX->GetCalendarManager().StopAlarm();
}
