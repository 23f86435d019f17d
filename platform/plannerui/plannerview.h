// The planner's view: a view of the document/view layer (platform/ui's
// CView) whose client area is one planner control, made with the view and
// laid over it; the control tells the view through the hooks it derives
// from, and its notifications reach the view as its parent. User-interface
// thread only.
#pragma once

#include "platform/plannerui/plannerctrl.h"
#include "platform/ui/framewnd.h"

#include <memory>

class CBCGPPlannerManagerView : public CView, public CBCGPPlannerHooks {
public:
    // The planner's own control unless a deriving view sets another before
    // the window is made.
    CBCGPPlannerManagerView();
    ~CBCGPPlannerManagerView() override;

    CBCGPPlannerManagerCtrl& GetManagerCtrl() const { return *m_pPlanner; }

    // The control's printing, with a print view class of none here.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

protected:
    void SetManagerCtrl(std::unique_ptr<CBCGPPlannerManagerCtrl> pPlanner) { m_pPlanner = std::move(pPlanner); }

    // The control, child 1, over the whole client area.
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnDestroy() override;

private:
    std::unique_ptr<CBCGPPlannerManagerCtrl> m_pPlanner;
};
