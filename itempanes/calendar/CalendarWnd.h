// The item window of a calendar: it draws nothing itself. Its creation
// builds a document template that makes the calendar frame (bars and
// caption) with the calendar document and the planner view inside; the
// window keeps the planner in step with the item tree (removed, inserted
// and changed tasks of its calendar), shows a task or topic it is asked to,
// passes option changes and the read-only state to the view, and stops the
// alarm of its calendar when its pin-up window is unpinned. The calendar
// options are one object of the host for every calendar window.
// User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "platform/ui/document.h"

#include <memory>

class CBCGCalendarView;
class CCalendarFrame;
class CCalendarNode;
class CCalendarOptions;
class CCalendarTaskNode;
class CCalendarWnd;

// The host's options for every calendar window; not owned (null: none).
void SetCalendarOptions(CCalendarOptions* pOptions);
CCalendarOptions* GetCalendarOptions();

// The template of the calendar window: document, frame and view of the
// calendar, the frame a child of its owner window filling it.
class CCalendarDocTemplate : public CDocTemplate {
public:
    static constexpr UINT kResourceId = 2231;
    explicit CCalendarDocTemplate(CCalendarWnd* owner);
    CCalendarWnd* GetOwner() const { return m_pOwner; }

    CFrameWnd* CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect) override;
    void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible = TRUE) override;

private:
    CCalendarWnd* m_pOwner;
};

class CCalendarWnd : public CElementWnd {
public:
    CCalendarWnd();
    ~CCalendarWnd() override;

    CCalendarNode* GetCalendarNode() const;
    // Null before creation and after the frame went.
    CCalendarFrame* GetCalendarFrame() const { return m_pCalendarFrame; }
    // The frame's active view; null (asserted) when there is none.
    CBCGCalendarView* GetCalendarView() const;
    // The frame tells its end.
    void ForgetFrame(CCalendarFrame* pFrame);
    void SetCalendarFrame(CCalendarFrame* pFrame) { m_pCalendarFrame = pFrame; }

    // --- CElementWnd --------------------------------------------------------------
    // A task item: the planner goes to its begin and every window of the
    // calendar shows it (ET_SHOW_CALENDAR_TASK); a topic: the planner goes to its date.
    void ActivateNode(CNode* pNode) override;
    // Unpinned: the alarm going on stops when it is this calendar's.
    void OnSetPinupMode(bool pinned) override;
    void OnOptionChange() override;
    bool IsEditable() const override { return true; }
    bool SafeSetFocus() override;
    bool StartUndoEditing() const override { return false; }
    void OnReadOnlyChanged() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    // --- Model events ---------------------------------------------------------------
    // Removed task items or topics of this calendar leave the planner
    // (not while a data file closes, not while the view itself changes the
    // model); inserted ones come in, once each; an alarm's display follows
    // its task; a task to show is shown on the view data's date.
    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void ShowTask(CCalendarTaskNode& item);

    CCalendarFrame* m_pCalendarFrame = nullptr;
    std::unique_ptr<CCalendarDocTemplate> m_pTemplate;
};
