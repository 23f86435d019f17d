// CComboList: an editable list of named values on XListBox. Each row holds
// a CComboListElem the list owns; rows may be kept sorted by text (case
// ignored), one row may be the default and shows " (Default)" behind its
// text. A caller maintains the choices of a drop-down with it and reads
// back, per element number, where each element ended up (RearrangeCombo).
// A double click edits a row's text in place.
// User-interface thread only.
#pragma once

#include "widgetkit/XListBox.h"

#include <string>
#include <vector>

class CComboListElem {
public:
    CComboListElem() = default;
    CComboListElem(int id, std::string text) : m_nID(id), m_strText(std::move(text)) {}
    CComboListElem(const CComboListElem&) = default;
    CComboListElem& operator=(const CComboListElem&) = default;

    int m_nID = -1;
    std::string m_strText;
    // Set while the element is out of the list to be put back: removing its
    // row then leaves it alone.
    bool m_bKeep = false;
    bool m_bDefault = false;
};

class CComboList : public XListBox {
public:
    CComboList() = default;
    // Frees the elements (the window goes with them).
    ~CComboList() override;

    // A visible, sorted, notifying list with a vertical scroll bar and a
    // sunken edge.
    int Create(const RECT& rect, CWnd* parent, UINT id);
    // The list box's, then 4 extra pixels a row and Arial 9 points.
    void Initialize() override;

    // The row's element; null (asserted) outside the rows.
    CComboListElem* GetItem(int index);
    const CComboListElem* GetItem(int index) const;
    // The element's text; with GetAsString " (Default)" behind the default.
    std::string GetStringAt(int index, int purpose = 0) const override;
    void GetAsString(int index, std::string& text) const override;
    // The element's new text, then the whole list sorted again; nothing
    // while a row is edited in place. Always TRUE.
    BOOL SetStringAt(int index, const std::string& text) override;
    // The first default row, or -1.
    int GetDefault() const;
    // The default row loses its mark; another row (not -1) becomes the
    // default. The default row itself thus leaves the list without one.
    void SetDefault(int index);
    void SetSort(bool sort);
    // A valid row is placed again alone; -1 (or any other index) sorts
    // every row. The selected element stays selected.
    void Sort(int index = -1);
    // count entries, each -1 or the row of the element of that number;
    // an element number of count or more raises CQBXException
    // (E_INVALIDARG).
    void RearrangeCombo(int count, std::vector<int>& rows) const;
    // Whether a row is being edited in place.
    int IsInEditMode() const { return IsEditing(); }
    // While a row is edited: Ctrl+Enter on to the editor (a line break);
    // Enter and Escape end the edit. Other keys as the list box's.
    BOOL OnKeyFromEdit(UINT& key) override;

    void DeletePtr(void* object) override;
    int CompareItem(LPCOMPAREITEMSTRUCT compareItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& create) override;
    BOOL IsVariableHeight() override { return FALSE; }
    // The list box's, then in-place editing of the row under the point.
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    bool m_bSort = false;
};
