// CFormWnd: the base of the item windows whose client area is a dialog
// template of ours (the filter and delivery windows). The template's
// controls are made as children and moved below the caption bar, the
// template scrolls when the window is smaller than it (a page is a tenth of
// the template, a line a tenth of a page), and the derived window moves
// data between its item and its controls in LoadForm and SaveForm, which
// never run inside each other. Find and replace go through the texts the
// derived window lists. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"

#include "corestore/search/SearchFind.h"
#include "platform/gdi/afxgdi.h"

#include <initializer_list>

class CFormWnd : public CElementWnd {
public:
    static constexpr UINT ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637,
                          ID_EDIT_PASTE_2 = 42958, ID_EDIT_SELECT_ALL = 57642, ID_EDIT_UNDO = 57643;

    explicit CFormWnd(UINT templateId = 0) : m_nTemplateId(templateId) {}

    UINT GetTemplateId() const { return m_nTemplateId; }
    int GetControlShift() const { return m_nControlShift; }
    SIZE GetTotalSize() const { return m_TotalDev; }
    SIZE GetPageSize() const { return m_PageDev; }
    SIZE GetLineSize() const { return m_LineDev; }
    POINT GetScrollPosition() const { return m_ScrollPos; }
    bool IsBusy() const { return m_nBusy != 0; }
    HFONT GetBoldFont() const { return static_cast<HFONT>(m_BoldFont.GetSafeHandle()); }

    // The texts find and replace go through; false when the form has none.
    virtual bool GetFindItems(CFindNextInfo& items);
    // The texts of the controls, replaceable, in that order; true.
    bool AppendFindItems(CFindNextInfo& items, std::initializer_list<UINT> ids) const;
    // The document is in read-only mode or the item is read-only.
    bool IsFormReadOnly() const;
    // Find and replace over the listed texts; the request's body state is
    // the index of the entry of the last hit.
    virtual bool FindInForm(CSearchFind& request);
    virtual void LoadForm() {}
    virtual void SaveForm() {}
    // Once the controls exist; loads the item into them.
    virtual bool OnInitForm();
    // A scroll bar's codes (horizontal in the low byte, vertical in the
    // high byte; 0xFF: none) to a move.
    virtual bool OnScroll(UINT codes, UINT position, bool doScroll);
    virtual bool OnScrollBy(SIZE by, bool doScroll);

    void SetScrollSizes(SIZE total, SIZE page, SIZE line);
    void UpdateBars();
    // The controls below the caption bar (none when maximised).
    void OffsetControls();

    // --- CElementWnd ---------------------------------------------------------------------
    BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) override;
    void ResetWindow() override;
    void SaveContent() override;
    void LoadContent() override;
    bool Find(CSearchFind& request) override;
    bool IsEditable() const override { return true; }
    bool CanExitEditMode() const override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL CreatePopupMenu(CMenu& menu) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The shared edit commands, for the derived windows that take them:
    // copy, cut, paste (both commands), select all and undo act on the
    // focused control of the form; undo is offered while that control can
    // undo. Nothing happens while the focus is outside the form.
    void MapEditCommands();

    UINT m_nTemplateId;

private:
    // The focused control when it lies in the form, else null.
    CWnd* GetFocusedControl() const;

    void ScrollToPosition(POINT position);

    int m_nControlShift = 0;
    SIZE m_TotalDev{};
    SIZE m_PageDev{};
    SIZE m_LineDev{};
    POINT m_ScrollPos{};
    bool m_bInsideUpdate = false;
    int m_nBusy = 0;
    CFont m_BoldFont;
    std::vector<std::unique_ptr<CWnd>> m_Controls;
};
