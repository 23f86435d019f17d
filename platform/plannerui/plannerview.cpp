/*
 * Hosts one planner control over the whole client area of a view, passing creation, size, focus,
 * destruction and printing on to it. The control object exists from the constructor on, its window
 * only once OnCreate has made it, so the size, focus and destroy handlers test GetSafeHwnd before
 * they use the window.
 */
#include "platform/plannerui/plannerview.h"

CBCGPPlannerManagerView::CBCGPPlannerManagerView() : m_pPlanner(std::make_unique<CBCGPPlannerManagerCtrl>()) {}

CBCGPPlannerManagerView::~CBCGPPlannerManagerView()
{
    if (m_pPlanner && m_pPlanner->GetSafeHwnd())
        m_pPlanner->DestroyWindow();
}

int CBCGPPlannerManagerView::OnCreate(LPCREATESTRUCT create)
{
    if (CView::OnCreate(create) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // A control window that cannot be made fails the view's creation too, through -1.
    return m_pPlanner->Create(WS_CHILD | WS_VISIBLE, client, this, 1) ? 0 : -1;
}

void CBCGPPlannerManagerView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_pPlanner->GetSafeHwnd())
        m_pPlanner->MoveWindow(0, 0, cx, cy, TRUE);
}

void CBCGPPlannerManagerView::OnSetFocus(CWnd* oldFocus)
{
    CView::OnSetFocus(oldFocus);
    if (m_pPlanner->GetSafeHwnd())
        m_pPlanner->SetFocus();
}

void CBCGPPlannerManagerView::OnDestroy()
{
    if (m_pPlanner->GetSafeHwnd())
        m_pPlanner->DestroyWindow();
    CView::OnDestroy();
}

BOOL CBCGPPlannerManagerView::OnPreparePrinting(CPrintInfo* pInfo) { return m_pPlanner->OnPreparePrinting(pInfo); }

void CBCGPPlannerManagerView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { m_pPlanner->OnBeginPrinting(pDC, pInfo); }

void CBCGPPlannerManagerView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) { m_pPlanner->OnEndPrinting(pDC, pInfo); }
