// MFC's static splitter window: one row of panes side by side, or one column
// of them one above the other, parted by sashes the user drags. A pane is any
// child window made with the splitter as its parent and the id of its place
// (IdFromRowCol); the splitter holds the panes' sizes, so a sash that the
// face lets the user move is read back here, and setting a size moves it.
// Commands and notifications of the panes go on to the splitter's parent.
// User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/wnd.h"

#include <vector>

class CSplitterWnd : public CWnd {
public:
    static constexpr const char* kWindowClassName = "QbxSplitter";
    // At most this many panes in the row or column.
    static constexpr int kMaxPanes = 16;
    // The sash between two panes, in pixels, where no face draws one.
    static constexpr int kSashWidth = 4;

    const char* GetWindowClassName() const override { return kWindowClassName; }

    // Makes the splitter a child of the parent with the id; one of rows and
    // columns must be 1 and the other 1 to kMaxPanes. FALSE for another
    // shape or when the window exists.
    BOOL CreateStatic(CWnd* pParent, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    // The id the pane at the place is made with.
    int IdFromRowCol(int row, int col) const;
    // The pane at the place, null while none is made there.
    CWnd* GetPane(int row, int col) const;

    // The size a column is laid out at next (ideal) and below which it is
    // hidden (min); the last column takes what is left. Takes effect at
    // RecalcLayout. An index out of range is ignored.
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // The width the column has now and its minimum; both 0 out of range.
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;

    // Lays the panes out by the ideal sizes: each gets its place, a face
    // shows the sashes there.
    virtual void RecalcLayout();
    // The user (or the program) ended a sash drag with the sash before the
    // column (or row) at the client position: the pane before it takes the
    // size up to there, and the panes are laid out again.
    virtual void TrackColumnSize(int x, int col);
    virtual void TrackRowSize(int y, int row);

    // For the face: the sizes it laid the panes out at, in order. Each
    // becomes the pane's current and ideal size, so that a later layout
    // keeps the sash where the user left it.
    void TakeSizes(const std::vector<int>& sizes);
    // The ideal sizes in order, the last one the rest of the client area.
    std::vector<int> GetIdealSizes() const;
    // The width of a sash as the face draws it (kSashWidth until one says).
    void SetSashWidth(int width) { m_nSash = width < 0 ? 0 : width; }
    int GetSashWidth() const { return m_nSash; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    struct SPane {
        int nIdeal = 0;
        int nMin = 0;
        int nCur = 0;
    };
    bool IsHorizontal() const { return m_nRows == 1; }
    int GetLineCount() const { return IsHorizontal() ? m_nCols : m_nRows; }
    void SetInfo(int index, int ideal, int min);
    void GetInfo(int index, int& cur, int& min) const;
    void TrackSize(int at, int index);

    int m_nRows = 0;
    int m_nCols = 0;
    int m_nSash = kSashWidth;
    std::vector<SPane> m_panes;
};
