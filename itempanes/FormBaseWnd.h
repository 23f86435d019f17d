// The windows of forms and databases in form mode: CFormBaseWnd lays out one
// field window per field of the form base (FieldWnd.h), each at the place
// the user gave it, scrolled as one surface, and shows the values of the
// current record. CFieldFormWnd is the window of a form item,
// CDatabaseWnd of a database, CDBRecordWnd of a record (it stays empty and
// answers its record's database).
//
// Field places: a field keeps, in its view data, the rectangle of its
// control grown by 2 in surface coordinates (client coordinates plus the
// form's scroll offset) and, as view origin, the scroll offset when it was
// stored; the window opens scrolled by the first field's view origin. A
// place outside the surface (negative, or beyond kMaxSurface) is brought
// into it and traced. User-interface thread only.
#pragma once

#include "itempanes/FieldWnd.h"

#include <memory>
#include <vector>

class CDataBaseNode;
class CFormBase;
class CSearchFind;

class CFormBaseWnd : public CElementWnd {
public:
    // Places beyond this (pixels) are damage, not a layout.
    static constexpr int kMaxSurface = 100000;
    // The model's event of the item made current (a record of the form: its
    // values are shown).
    static constexpr int kEventCurrentItem = 18;
    // Commands the window answers itself.
    static constexpr UINT ID_ARRANGE = 40465;
    static constexpr UINT ID_FIELD_PROPERTIES = 42795;
    static constexpr UINT ID_ITEM_PROPERTIES = 40360;

    CFormBaseWnd();
    ~CFormBaseWnd() override;

    CFormBase* GetFormBase() const;
    // The field window of the field, null when none.
    CDBFieldWnd* FindFieldWnd(const CNode* field) const;
    const std::vector<std::unique_ptr<CDBFieldWnd>>& GetFieldWnds() const { return m_FieldWnds; }
    int GetFieldMargin() const { return m_FieldMargin.cx; }
    bool IsArranging() const { return m_bArranging; }
    POINT GetScrollOffset() const { return m_ScrollOffset; }
    SIZE GetContentExtent() const { return m_Extent; }
    int GetCurRecord() const { return m_nCurRecord; }
    CDBFieldWnd* GetActiveFieldWnd() const { return m_pActive; }
    CDBFieldWnd* GetLastActiveFieldWnd() const { return m_pLastActive; }
    // Tab: the focus to the next (previous) field in the form's field order,
    // round the ends.
    void SelectNextField(bool backward);
    // Shows another record: the shown values are stored first.
    void ShowRecord(int record);
    void AutoArrange();
    void ActivateFieldWnd(CDBFieldWnd* wnd);
    void SetActiveFieldWnd(CDBFieldWnd* wnd);
    void EnsureFieldVisible(CDBFieldWnd* wnd, bool fully);
    // Moves the surface by (dx, dy) and every field window the other way.
    void ScrollFieldsBy(int dx, int dy);
    void UpdateScrollBars();
    void ComputeExtent();
    // The field window was moved or resized: its place is stored.
    void OnChildPositionChanged(CWnd* child);

    virtual bool OnNodeRemoving(CNode* node);
    virtual bool OnNodeRemoved(CNode* node);
    virtual bool OnRecordChanging(CNode* node);
    virtual bool OnRecordChanged(CNode* node);

    // --- CElementWnd ---------------------------------------------------------------------
    void ActivateNode(CNode* node) override;
    bool Find(CSearchFind& request) override;
    bool IsActive() const override;
    bool IsChildHaveView(CNode* node) const override;
    bool IsEditable() const override { return true; }
    bool SafeSetFocus() override;
    bool CanExitEditMode() const override;
    void SaveContent() override;
    void LoadContent() override;
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    bool StartUndoEditing() const override { return false; }
    BOOL CreatePopupMenu(CMenu& menu) override;
    void OnEventBegin(const CQBEvent* event) override;
    void OnEventEnd(const CQBEvent* event) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreTranslateMessage(MSG* message) override;
    BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The field windows: made for every field, or none (the record window).
    bool CreateFieldWindows();
    // True when creating the window failed on the way.
    bool CreationFailed() const { return m_bCreationFailed; }

private:
    CDBFieldWnd* AddFieldWnd(CDBField* field);
    std::unique_ptr<CDBFieldWnd> CreateFieldWnd(CDBField* field, UINT id, const POINT* at);
    void PlaceNewFieldWnd(CDBFieldWnd* wnd);
    void RecreateFieldWnd(CDBFieldWnd* wnd);
    void RemoveFieldWnd(CDBFieldWnd* wnd);
    // Brings stored places into the surface (damage, scrolled far away).
    void NormaliseLayout();
    int GetFieldsBottom() const;
    int GetLayoutFontHeight() const;
    void OnScrollBar(int bar, UINT code);
    CDBFieldWnd* FieldWndById(UINT id) const;
    void OnFieldActivated(UINT id);
    void OnFieldDeactivated(UINT id);

    POINT m_ScrollOffset{};
    SIZE m_Extent{};
    std::vector<std::unique_ptr<CDBFieldWnd>> m_FieldWnds;
    bool m_bArranging = false;
    CDBFieldWnd* m_pActive = nullptr;
    CDBFieldWnd* m_pLastActive = nullptr;
    UINT m_nLastControlId = 0;
    SIZE m_FieldMargin{20, 20};
    int m_nCurRecord = -1;
    bool m_bCreationFailed = false;
    int m_nSaveLock = 0;
};

class CFieldFormWnd : public CFormBaseWnd {
protected:
    int OnCreate(LPCREATESTRUCT create) override;
};

class CDatabaseWnd : public CFormBaseWnd {
public:
    virtual CDataBaseNode* GetDataBaseNode() const;
};

class CDBRecordWnd : public CDatabaseWnd {
public:
    // The record's database (asserted when it has none or another parent).
    CDataBaseNode* GetDataBaseNode() const override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
};
