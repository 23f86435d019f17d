// The property grid of the toolkit BCGControlBar Pro, our own: a list
// window (`CBCGPPropList`) of named values (`CBCGPProp`) in two columns,
// grouped under items that hold sub-items, with an area below that
// describes the selected item. The list paints itself (a window of its own
// drawing) and asks its items to draw their name, value, button and
// description; editing a value puts the item's in-place windows over its
// value (an edit, and a drop-down list of the item's options), which the
// list creates through the item's virtual operations and destroys when
// editing ends. A changed value is told to the list's parent as
// BCGM_PROPERTY_CHANGED (wParam the list's id, lParam the item). Items are
// made by the caller with new and owned by the list (or their parent item)
// from then on. Values are `_variant_t`s; a true/false value is chosen
// among the list's two texts ("True", "False"). User-interface thread only.
#pragma once

#include "platform/com/variant.h"
#include "platform/gdi/afxgdi.h"
#include "platform/ui/accessible.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>
#include <vector>

// Told to the list's parent (sent) after an item's value changed.
extern const UINT BCGM_PROPERTY_CHANGED;

// Messages of the standard controls that the in-place windows of items
// answer: a slider's position, and the character an edit shows for each
// one of a password (non-zero makes it a password edit).
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;

class CBCGPPropList;
class CToolTipCtrl;

class CBCGPProp : public CObject {
    friend class CBCGPPropList;

public:
    // Where a point lies on an item (HitTest).
    enum ClickArea { ClickExpandBox, ClickName, ClickValue, ClickDescription };

    // An item with a value.
    CBCGPProp(const std::string& name, const _variant_t& value, const char* description = nullptr,
              DWORD_PTR data = 0);
    // A group: sub-items and no value of its own. As a value list its
    // value is its sub-items' values joined (not built here).
    explicit CBCGPProp(const std::string& groupName, DWORD_PTR data = 0, BOOL isValueList = FALSE);
    ~CBCGPProp() override;
    CBCGPProp(const CBCGPProp&) = delete;
    CBCGPProp& operator=(const CBCGPProp&) = delete;

    // Takes the item (owned from now on) as the last sub-item; FALSE (the
    // item not taken) when this is no group or the item is null.
    BOOL AddSubItem(CBCGPProp* prop);
    int GetSubItemsCount() const { return static_cast<int>(m_lstSubItems.size()); }
    // Null for an index outside.
    CBCGPProp* GetSubItem(int index) const;
    CBCGPProp* GetParent() const { return m_pParent; }
    CBCGPPropList* GetPropList() const { return m_pWndList; }
    BOOL IsGroup() const { return m_bGroup; }

    // Adds a text to the drop-down list; with insertUnique an option that is
    // there already is refused (FALSE).
    BOOL AddOption(const char* option, BOOL insertUnique = TRUE);
    void RemoveAllOptions() { m_lstOptions.clear(); }
    int GetOptionCount() const { return static_cast<int>(m_lstOptions.size()); }
    // Null for an index outside.
    const char* GetOption(int index) const;
    // Whether the value's text may be typed (else only chosen).
    void AllowEdit(BOOL allow = TRUE) { m_bAllowEdit = allow; }
    BOOL IsAllowEdit() const { return m_bAllowEdit; }
    void Enable(BOOL enable = TRUE);
    BOOL IsEnabled() const { return m_bEnabled; }
    // A group's sub-items shown or hidden.
    void Expand(BOOL expand = TRUE);
    BOOL IsExpanded() const { return m_bExpanded; }
    // Whether the item and its parents are expanded so that it shows.
    BOOL IsVisible() const;
    BOOL IsSelected() const;
    BOOL IsInPlaceEditing() const { return m_bInPlaceEdit; }

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& name, BOOL redraw = TRUE);
    const std::string& GetDescription() const { return m_strDescr; }
    void SetDescription(const std::string& description) { m_strDescr = description; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR data) { m_dwData = data; }

    const _variant_t& GetValue() const { return m_varValue; }
    // The value keeps its type: the new one is converted to it (an empty
    // value takes the new one's type). An open in-place edit shows it.
    virtual void SetValue(const _variant_t& value);
    const _variant_t& GetOriginalValue() const { return m_varValueOrig; }
    void SetOriginalValue(const _variant_t& value);
    // The value becomes the original one again.
    void ResetOriginalValue();
    // The value differs from the original one.
    BOOL IsModified() const;

    // Repaints the item's row in the list.
    void Redraw();
    // The row (list client coordinates); empty while the item is hidden.
    CRect GetRect() const { return m_Rect; }
    CRect GetButtonRect() const { return m_rectButton; }
    // The item, or the sub-item, under the point.
    CBCGPProp* HitTest(CPoint point, ClickArea* area = nullptr);

    // The virtual operations, in the toolkit's order.
    virtual void OnDrawName(CDC* dc, CRect rect);
    virtual void OnDrawValue(CDC* dc, CRect rect);
    virtual void OnDrawButton(CDC* dc, CRect rectButton);
    virtual void OnDrawDescription(CDC* dc, CRect rect);
    // The value as shown: texts as they are, true/false as the list's
    // texts, numbers in the C locale.
    virtual std::string FormatProperty();
    // Takes the in-place window's text into the value; a change is told to
    // the list (OnPropertyChanged). FALSE when the text is no value of the
    // item's type (editing goes on).
    virtual BOOL OnUpdateValue();
    // Starts editing: the in-place edit (and the drop-down list for an item
    // with options or a true/false value); FALSE for a group or a disabled
    // item.
    virtual BOOL OnEdit(LPPOINT clickPoint);
    // The in-place edit over the value, made with new (the list destroys
    // it); defaultFormat TRUE when it shows FormatProperty's text.
    virtual CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat);
    // The button was clicked: a drop-down list shows (an editable item's
    // list takes the edit's place).
    virtual void OnClickButton(CPoint point);
    // A double click on the row: an item of options takes the next one, a
    // true/false value turns over; TRUE when handled.
    virtual BOOL OnDblClick(CPoint point);
    // Whether the item sets the pointer over its value.
    virtual BOOL OnSetCursor() const;
    // A character typed on the selected item, which starts editing; TRUE
    // when it was taken.
    virtual BOOL PushChar(UINT character);
    virtual void OnClickName(CPoint point);
    // The row moved or changed size (rectOld the former row).
    virtual void OnPosSizeChanged(CRect rectOld);
    virtual void OnSetSelection(CBCGPProp* oldSelection);
    virtual void OnKillSelection(CBCGPProp* newSelection);
    // The button at the right end of the value (a square of the row height).
    virtual void AdjustButtonRect();
    virtual void AdjustInPlaceEditRect(CRect& rectEdit, CRect& rectSpin);
    // The drop-down list of the options, made with new (the list destroys
    // it); null when it cannot be made.
    virtual CComboBox* CreateCombo(CWnd* parent, CRect rect);
    // Options and true/false values have a button.
    virtual BOOL HasButton() const;

    // Editing ends: the in-place windows go.
    virtual BOOL OnEndEdit();
    // A click on the value while it is being edited (passed on to the edit).
    virtual BOOL OnClickValue(UINT message, CPoint point);
    // The drop-down list's choice becomes the edit's text and the value.
    virtual void OnSelectCombo();
    // The text as a value of the item's type; FALSE when it is none.
    virtual BOOL TextToVar(const std::string& text);

protected:
    // For items that only choose from a list of their own drawing: the
    // in-place edit made and hidden at once (the list shows instead), and
    // the combo (made with new) created as an owner-drawn drop-down list
    // 400 pixels deep over the rectangle; null, the combo deleted, when it
    // cannot be made.
    CWnd* CreateHiddenInPlaceEdit(CRect rectEdit, BOOL& defaultFormat);
    static CComboBox* CreateOwnerDrawnCombo(CComboBox* combo, CWnd* parent, CRect rect, DWORD extraStyle = 0);
    // The list's font for the value: bold when the item is modified and the
    // list marks modified items.
    HFONT GetValueFont() const;
    // The text colour of the name and value (grey while disabled).
    COLORREF GetItemTextColor() const;
    // The nesting depth (0 for a top-level item).
    int GetLevel() const;

    std::string m_strName;
    _variant_t m_varValue;
    _variant_t m_varValueOrig;
    std::string m_strDescr;
    DWORD_PTR m_dwData = 0;
    BOOL m_bGroup = FALSE;
    BOOL m_bIsValueList = FALSE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bAllowEdit = TRUE;
    BOOL m_bExpanded = TRUE;
    BOOL m_bInPlaceEdit = FALSE;
    // The value's text was cut off where it was last drawn.
    BOOL m_bValueIsTrancated = FALSE;
    std::vector<std::string> m_lstOptions;
    std::vector<CBCGPProp*> m_lstSubItems;
    CBCGPProp* m_pParent = nullptr;
    CBCGPPropList* m_pWndList = nullptr;
    CRect m_Rect;
    CRect m_rectButton;
    CWnd* m_pWndInPlace = nullptr;
    CComboBox* m_pWndCombo = nullptr;

private:
    void SetOwnerList(CBCGPPropList* list);
};

class CBCGPPropList : public CWnd, public ui::IAccessibleRows {
    friend class CBCGPProp;

public:
    CBCGPPropList();
    ~CBCGPPropList() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Takes the item (owned from now on) as the last top-level item; its
    // index, -1 (not taken) for null or an item that has a list.
    int AddProperty(CBCGPProp* prop, BOOL redraw = TRUE, BOOL adjustLayout = TRUE);
    // Deletes a top-level item; FALSE when it is none.
    BOOL DeleteProperty(CBCGPProp*& prop, BOOL redraw = TRUE, BOOL adjustLayout = TRUE);
    void RemoveAll();
    int GetPropertyCount() const { return static_cast<int>(m_lstProps.size()); }
    // Null for an index outside.
    CBCGPProp* GetProperty(int index) const;
    // The first item, top-level items before their sub-items, that holds
    // the data; null when none does.
    CBCGPProp* FindItemByData(DWORD_PTR data, BOOL searchSubItems = TRUE) const;
    // The item shown at the point (client coordinates), and where on it.
    CBCGPProp* HitTest(CPoint point, CBCGPProp::ClickArea* area = nullptr) const;

    // Ends any editing first; null selects none.
    void SetCurSel(CBCGPProp* prop, BOOL redraw = TRUE);
    CBCGPProp* GetCurSel() const { return m_pSel; }
    // Scrolls the item into view (expanding its parents when asked).
    void EnsureVisible(CBCGPProp* prop, BOOL expandParents = FALSE);
    void ExpandAll(BOOL expand = TRUE);

    // Selects the item and starts editing it; FALSE when it cannot be edited.
    BOOL EditItem(CBCGPProp* prop, LPPOINT clickPoint = nullptr);
    // Ends editing of the selected item, with its text taken into the value
    // when asked; FALSE (editing goes on) when the text is no value.
    BOOL EndEditItem(BOOL updateData = TRUE);

    void EnableHeaderCtrl(BOOL enable = TRUE, const char* leftColumn = "Property", const char* rightColumn = "Value");
    BOOL IsHeaderCtrl() const { return m_bHeaderCtrl; }
    void EnableDescriptionArea(BOOL enable = TRUE);
    BOOL IsDescriptionArea() const { return m_bDescriptionArea; }
    void SetVSDotNetLook(BOOL set = TRUE);
    BOOL IsVSDotNetLook() const { return m_bVSDotNetLook; }
    void MarkModifiedProperties(BOOL mark = TRUE, BOOL redraw = TRUE);
    BOOL IsMarkModifiedProperties() const { return m_bMarkModifiedProperties; }
    // The texts of a true/false value.
    void SetBoolLabels(const char* trueText, const char* falseText);
    const std::string& GetTrueText() const { return m_strTrue; }
    const std::string& GetFalseText() const { return m_strFalse; }

    COLORREF GetBkColor() const;
    COLORREF GetTextColor() const;
    // The list's font in bold (for groups and modified values).
    HFONT GetBoldFont() const { return static_cast<HFONT>(m_fontBold.GetSafeHandle()); }
    // The list's own font (the window's, else the default GUI font).
    HFONT GetListFont() const;
    // The area of the rows: the client area less the header, the
    // description area and the scroll bar.
    CRect GetListRect() const { return m_rectList; }
    CRect GetDescriptionRect() const { return m_rectDescr; }
    // The width of the name column (from the list's left edge).
    int GetPropertyColumnWidth() const { return m_nLeftColumnWidth; }
    void SetPropertyColumnWidth(int width);
    int GetRowHeight() const { return m_nRowHeight; }

    // The whole text of a value cut off where it was drawn, as the tip of
    // the point; "" elsewhere.
    std::string GetValueTipAt(CPoint point, CRect* valueRect = nullptr) const;
    CToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }

    // What a screen reader reads: the rows shown, sub-items below their
    // group, each with its name, its value as the list shows it (a
    // password in stars) and its description.
    ui::AccessibleRowsKind GetAccessibleRowsKind() const override { return ui::AccessibleRowsKind::Tree; }
    int GetAccessibleRowCount() override { return static_cast<int>(VisibleItems().size()); }
    BOOL GetAccessibleRow(int row, ui::AccessibleRow& out) override;
    int GetAccessibleCurrentRow() override;
    int GetAccessibleRowAt(POINT point) override;

    // An item's value changed: the parent is told (BCGM_PROPERTY_CHANGED).
    virtual void OnPropertyChanged(CBCGPProp* prop) const;
    // Places the rows anew (after items were added, expanded or resized).
    void AdjustLayout();

    // The list's in-place edit (Return takes its text, Escape drops it, the
    // focus leaving the list takes it), made with new and created as the
    // list's child; null when it cannot be made.
    static CEdit* MakeInPlaceEdit(CBCGPPropList& list, DWORD style, const RECT& rect, UINT id);
    // From the in-place windows: Return takes the text, Escape drops it;
    // TRUE when the key was one of them.
    BOOL OnEditKey(UINT key);
    // The in-place windows lost the focus to the window (null: none).
    void OnInPlaceFocusLost(CWnd* newFocus);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Return and Escape on an in-place window of the list's own drawing.
    BOOL PreTranslateMessage(MSG* message) override;

private:
    // The items that show, in row order.
    std::vector<CBCGPProp*> VisibleItems() const;
    void CollectVisible(CBCGPProp* prop, std::vector<CBCGPProp*>& items) const;
    void ReposItems();
    void UpdateScrollBar();
    void MakeFonts();
    void PaintHeader(CDC& dc);
    void PaintRow(CDC& dc, CBCGPProp* prop);
    void PaintDescription(CDC& dc);
    // The in-place windows of an item whose editing ended; deleted once no
    // handler of theirs can be running.
    void Retire(CWnd* window);
    void DropRetired();
    // Moves the selection by rows (negative up), as the arrow keys do.
    void MoveSelection(int rows);
    bool IsOnSplitter(CPoint point) const;

    std::vector<CBCGPProp*> m_lstProps;
    CBCGPProp* m_pSel = nullptr;
    int m_nRowHeight = 18;
    int m_nHeaderHeight = 0;
    int m_nDescrHeight = 0;
    int m_nDescrRows = 3;
    int m_nLeftColumnWidth = 0;
    bool m_bColumnSet = false;
    int m_nVertScrollOffset = 0;   // rows scrolled off the top
    BOOL m_bHeaderCtrl = TRUE;
    BOOL m_bDescriptionArea = FALSE;
    BOOL m_bVSDotNetLook = FALSE;
    BOOL m_bMarkModifiedProperties = FALSE;
    bool m_bTracking = false;      // the column splitter is being dragged
    std::string m_strHeaderLeft = "Property";
    std::string m_strHeaderRight = "Value";
    std::string m_strTrue = "True";
    std::string m_strFalse = "False";
    CRect m_rectList;
    CRect m_rectDescr;
    CFont m_fontBold;
    std::vector<std::unique_ptr<CWnd>> m_retired;
    // Shows a value that was cut off where the pointer rests on it.
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
};
