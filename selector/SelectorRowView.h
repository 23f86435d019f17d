// CSelectorRowView: the list control under the Selector, as the Selector's
// logic needs it. The list holds no data of its own (owner data): a count of
// rows, the selected and focused states of each, the top row and the rows
// per page. As the list view does, inserting or deleting a row shifts the
// states of the rows after it, and only one row has the focus. The view
// keeps which row that is and where the selected rows lie, so a key that
// moves the current row looks at the rows it changes, not at all. The screen
// face derives from it and paints what RedrawItems and Invalidate ask for;
// tests derive fakes that record the requests. User-interface thread only.
#pragma once

#include "platform/ui/listviewstates.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CSelectorEdit;
struct HMENU__;
using HMENU = HMENU__*;

// Told of every state change, as the list's item-changed notification.
class ISelectorRowNotify {
public:
    virtual void OnRowStateChanged(int nRow, unsigned oldState, unsigned newState) = 0;

protected:
    ~ISelectorRowNotify() = default;
};

class CSelectorRowView {
public:
    CSelectorRowView() = default;
    virtual ~CSelectorRowView() = default;
    CSelectorRowView(const CSelectorRowView&) = delete;
    CSelectorRowView& operator=(const CSelectorRowView&) = delete;

    void SetNotify(ISelectorRowNotify* pNotify) { m_pNotify = pNotify; }

    int GetItemCount() const { return static_cast<int>(m_States.size()); }
    // A new unselected row at the index (clamped to the count).
    void InsertItem(int nIndex) { InsertItems(nIndex, 1); }
    // n new unselected rows at once (a whole collection).
    void InsertItems(int nIndex, int n);
    void DeleteItem(int nIndex) { DeleteItems(nIndex, 1); }
    void DeleteItems(int nFirst, int n);
    void DeleteAllItems();
    // The count of an owner-data list: rows past it lose their states.
    void SetItemCount(int nCount);

    unsigned GetItemState(int nRow, unsigned mask) const;
    // Row -1 sets the state of every row, but for the focus: only one row
    // has it, so row -1 can take it away, never give it. Giving the focus
    // takes it from the row that had it. False for a row outside the list.
    bool SetItemState(int nRow, unsigned state, unsigned mask);
    // The next row after nStart (-1: from the first) with all the flags.
    int GetNextItem(int nStart, unsigned flags) const;
    int GetSelectedCount() const { return m_nSelected; }
    // How many row states the searches and changes above have looked at,
    // since the view was made: what a key costs, in rows.
    std::uint64_t GetStatesVisited() const { return m_nStatesVisited; }

    int GetTopIndex() const { return m_nTop; }
    int GetCountPerPage() const { return m_nPerPage; }
    // The realiser sets the page from the window's height.
    void SetCountPerPage(int nRows);
    // Scrolls by whole rows, keeping the top inside the list.
    void ScrollRows(int nRows);
    // Scrolls the least that shows the row whole.
    void EnsureVisible(int nRow);

    // The single column's width and the client width: the column scrolls
    // horizontally when it is the wider. The position runs from 0 to the
    // column width less the client width; the range is empty (0 to 0) when
    // the column fits.
    int GetColumnWidth() const { return m_nColumnWidth; }
    void SetColumnWidth(int nWidth);
    int GetClientWidth() const { return m_nClientWidth; }
    // The realiser sets it from the window's width.
    void SetClientWidth(int nWidth);
    // The bar's range as the list gives it: minimum 0, maximum the column
    // width - 1, page the client width; false when the column fits.
    bool GetHScrollRange(int& nMin, int& nMax, int& nPage) const;
    int GetHScrollPos() const { return m_nHPos; }
    // Scrolls by pixels, keeping the position inside the range.
    void ScrollHorizontal(int dx);

    void SetRedraw(bool bOn);
    bool IsRedrawOn() const { return m_bRedraw; }

    // Repaint requests (rows first to last, both included); the base only
    // forgets them while redrawing is off.
    virtual void RedrawItems(int nFirst, int nLast);
    virtual void Invalidate();
    // Paints what is pending now.
    virtual void UpdateWindow() {}
    // The caption editor opened over the row, or closed; the face shows it.
    virtual void OnEditOpened(int /*nRow*/, CSelectorEdit& /*edit*/) {}
    virtual void OnEditClosed() {}
    // The open editor's place changed (the column width or the edited row).
    virtual void OnEditMoved() {}
    // A timer of the window: the face calls CSelectorWnd::OnTimer when it
    // fires; tests fire it themselves.
    virtual void SetTimer(unsigned /*nID*/, unsigned /*nMs*/) {}
    virtual void KillTimer(unsigned /*nID*/) {}
    // The system's double-click time in milliseconds.
    virtual unsigned GetDoubleClickTime() const { return 500; }
    // Shows the context menu at the window's point; the face routes the
    // command picked.
    virtual void ShowPopupMenu(HMENU /*menu*/, int /*x*/, int /*y*/) {}
    // The rows have a new height (a new font): the list measures them
    // again.
    virtual void OnFontChanged(int /*nRowHeight*/, bool /*bRedraw*/) {}
    // The pointer at a point of the rows, with the tip it has there (empty
    // for none); the face hides a shown tip.
    virtual void TrackTip(int /*x*/, int /*y*/, const std::string& /*tip*/) {}
    virtual void HideTip() {}
    // A drag of rows out of the window, from the row pressed; the face runs
    // it to its end.
    virtual void RunRowDrag(int /*nRow*/) {}
    // A status text of a drag over the rows, for a window without frame.
    virtual void ShowStatusText(const std::string& /*text*/) {}
    // A point of the screen in the rows' coordinates (the window's client).
    virtual POINT ScreenToRows(POINT screen) const { return screen; }

protected:
    virtual void OnTopChanged() {}
    // The rows moved nRows up on screen (down when negative); by default
    // all are painted again.
    virtual void OnScrolled(int /*nRows*/) { Invalidate(); }
    virtual void OnHScrollChanged() {}
    // After a row's selected or focused state changed (after the notify),
    // and after rows came or went.
    virtual void OnRowStateShown(int /*nRow*/, unsigned /*oldState*/, unsigned /*newState*/) {}
    virtual void OnRowsChanged() {}

private:
    void StateChanged(int nRow, unsigned oldState, unsigned newState);
    // Sets one row's bits under the mask, keeping the focused row, the count
    // and the span of the selected rows.
    void Apply(int nRow, unsigned state, unsigned mask);
    // The rows came or went from nIndex on (n > 0 inserted, n < 0 deleted).
    void Shift(int nIndex, int n);
    void ClampTop();
    void SetHPos(int nPos);

    std::vector<std::uint8_t> m_States;
    int m_nFocused = -1;
    int m_nSelected = 0;
    // Every selected row lies in [first, last]; the span may be wider than
    // the rows (a deselection leaves it) and is empty when none is selected.
    int m_nSelectedFirst = 0;
    int m_nSelectedLast = -1;
    mutable std::uint64_t m_nStatesVisited = 0;
    ISelectorRowNotify* m_pNotify = nullptr;
    int m_nTop = 0;
    int m_nPerPage = 20;
    bool m_bRedraw = true;
    // Until the realiser tells the width, the window is as wide as its
    // first column.
    int m_nColumnWidth = 200;
    int m_nClientWidth = 200;
    int m_nHPos = 0;
};
