// The toolkit's grid control and the view that hosts one, headless as wnd.h:
// columns with a title and a width, rows of typed cells (a plain cell with an
// optional list of options, a check cell, a date cell, or a cell kind of the
// caller's that draws its own value), one pointer-sized value of the caller's
// on every row and cell, a current cell and a selection of cell ranges, a
// sort of the rows by one column's texts, and a read-only switch. The user's
// edits reach the grid through EndEditItem, its moves through
// TakeSelectionFromUser; both tell the grid's notifications, which a derived
// grid overrides. The Qt face shows the grid on a table view whose model asks
// the grid only for the rows it shows. User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The header's abilities (EnableHeader): columns moved by the user, hidden,
// rows sorted by a click on a column's title.
constexpr DWORD BCGP_GRID_HEADER_MOVE_ITEMS = 0x0001;
constexpr DWORD BCGP_GRID_HEADER_HIDE_ITEMS = 0x0002;
constexpr DWORD BCGP_GRID_HEADER_SORT = 0x0004;

// How SetCurSel selects: the range becomes the only selection, or is added
// to it; the cell becomes the current cell.
constexpr DWORD SM_SINGE_SEL_GROUP = 0x0008;
constexpr DWORD SM_ADD_SEL_GROUP = 0x0010;
constexpr DWORD SM_SET_ACTIVE_ITEM = 0x0080;

// A colour the cell does not set: the grid's own.
constexpr COLORREF kGridDefaultColor = static_cast<COLORREF>(-1);

class CBCGPGridCtrl;
class CBCGPGridRow;

// A cell's value: nothing, a text, a truth, a whole number or a date.
using CBCGPGridValue = std::variant<std::monostate, std::string, bool, std::int32_t, COleDateTime>;

// The value as text: numbers in the C locale, a truth as "1" or "0", a date
// as yyyy-mm-dd.
std::string GridValueText(const CBCGPGridValue& value);

struct CBCGPGridItemID {
    int m_nRow = -1;
    int m_nColumn = -1;
    CBCGPGridItemID() = default;
    CBCGPGridItemID(int row, int column) : m_nRow(row), m_nColumn(column) {}
    bool IsNull() const { return m_nRow < 0 || m_nColumn < 0; }
    bool operator==(const CBCGPGridItemID&) const = default;
};

// Rows and columns from top left to bottom right, both included.
struct CBCGPGridRange {
    int m_nTopRow = -1;
    int m_nLeftCol = -1;
    int m_nBottomRow = -1;
    int m_nRightCol = -1;
    CBCGPGridRange() = default;
    CBCGPGridRange(int leftCol, int topRow, int rightCol, int bottomRow)
        : m_nTopRow(topRow), m_nLeftCol(leftCol), m_nBottomRow(bottomRow), m_nRightCol(rightCol)
    {
    }
    bool IsEmpty() const { return m_nTopRow < 0 || m_nLeftCol < 0; }
    bool operator==(const CBCGPGridRange&) const = default;
};

class CBCGPGridItem {
public:
    enum class Kind { Plain, Check, Date };

    explicit CBCGPGridItem(CBCGPGridValue value = std::string(), DWORD_PTR data = 0);
    virtual ~CBCGPGridItem();
    CBCGPGridItem(const CBCGPGridItem&) = delete;
    CBCGPGridItem& operator=(const CBCGPGridItem&) = delete;

    virtual Kind GetKind() const { return Kind::Plain; }
    const CBCGPGridValue& GetValue() const { return m_value; }
    // Redraw tells the grid's face that the cell changed.
    virtual void SetValue(const CBCGPGridValue& value, BOOL redraw = TRUE);
    // The text the cell shows.
    virtual std::string FormatItem() const;

    // The options a plain cell offers the user while editing (kept in the
    // order added); insertUnique refuses a text that is there already.
    BOOL AddOption(const std::string& text, BOOL insertUnique = TRUE);
    void RemoveAllOptions();
    int GetOptionCount() const { return static_cast<int>(m_options.size()); }
    const std::vector<std::string>& GetOptions() const { return m_options; }

    void AllowEdit(BOOL allow = TRUE) { m_bAllowEdit = allow != FALSE; }
    BOOL IsAllowEdit() const { return m_bAllowEdit; }

    void SetData(DWORD_PTR data) { m_dwData = data; }
    DWORD_PTR GetData() const { return m_dwData; }

    // kGridDefaultColor: the grid's colour.
    void SetTextColor(COLORREF color, BOOL redraw = TRUE);
    void SetBackgroundColor(COLORREF color, BOOL redraw = TRUE);
    COLORREF GetTextColor() const { return m_clrText; }
    COLORREF GetBackgroundColor() const { return m_clrBack; }

    // Null until the cell is in a row (of a grid).
    CBCGPGridRow* GetParentRow() const { return m_pRow; }
    CBCGPGridCtrl* GetOwnerList() const;
    // The cell's column, -1 outside a row.
    int GetColumnId() const { return m_nColumn; }
    // Tells the grid's face that the cell changed.
    void Redraw();

    // A kind that draws its value itself answers true, and the face calls
    // OnDrawValue for the value's rectangle instead of showing the text.
    virtual bool DrawsOwnValue() const { return false; }
    // Draws the value's text into the rectangle (left, vertically centred).
    virtual void OnDrawValue(CDC* dc, CRect rect);

protected:
    // The word the base's drawing leaves behind (its text was cut off).
    DWORD m_dwDrawState = 0;

private:
    friend class CBCGPGridRow;
    CBCGPGridValue m_value;
    DWORD_PTR m_dwData;
    std::vector<std::string> m_options;
    bool m_bAllowEdit = true;
    COLORREF m_clrText = kGridDefaultColor;
    COLORREF m_clrBack = kGridDefaultColor;
    CBCGPGridRow* m_pRow = nullptr;
    int m_nColumn = -1;
};

// A check box: true or false.
class CBCGPGridCheckItem : public CBCGPGridItem {
public:
    explicit CBCGPGridCheckItem(bool checked, DWORD_PTR data = 0) : CBCGPGridItem(checked, data) {}
    Kind GetKind() const override { return Kind::Check; }
    std::string FormatItem() const override { return {}; }
    bool IsChecked() const;
};

// A date (and time, unless only the date is shown).
class CBCGPGridDateTimeItem : public CBCGPGridItem {
public:
    CBCGPGridDateTimeItem() : CBCGPGridItem(COleDateTime()) {}
    Kind GetKind() const override { return Kind::Date; }
    void SetDate(const COleDateTime& date, BOOL redraw = TRUE) { SetValue(date, redraw); }
    COleDateTime GetDate() const;
    // Shows and edits the date only.
    void SetDateOnly(bool only = true) { m_bDateOnly = only; }
    bool IsDateOnly() const { return m_bDateOnly; }
    std::string FormatItem() const override;

private:
    bool m_bDateOnly = false;
};

// A row: one cell per column (the row owns them) and a value of the
// caller's.
class CBCGPGridRow {
public:
    CBCGPGridRow() = default;
    ~CBCGPGridRow();
    CBCGPGridRow(const CBCGPGridRow&) = delete;
    CBCGPGridRow& operator=(const CBCGPGridRow&) = delete;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Null for a column the row has no cell in.
    CBCGPGridItem* GetItem(int column) const;
    // Takes the cell and puts it in the column's place (the one before is
    // deleted); FALSE, and the cell deleted, for a column outside the row.
    BOOL ReplaceItem(int column, CBCGPGridItem* item, BOOL redraw = TRUE);
    // Adds a cell at the end of the row, which takes it.
    void AddItem(CBCGPGridItem* item);

    void SetData(DWORD_PTR data) { m_dwData = data; }
    DWORD_PTR GetData() const { return m_dwData; }
    // Null until the row is added to a grid.
    CBCGPGridCtrl* GetOwnerList() const { return m_pGrid; }
    // The row's place in the grid as shown (after a sort), -1 outside one.
    int GetRowId() const { return m_nIndex; }

private:
    friend class CBCGPGridCtrl;
    std::vector<std::unique_ptr<CBCGPGridItem>> m_items;
    DWORD_PTR m_dwData = 0;
    CBCGPGridCtrl* m_pGrid = nullptr;
    int m_nIndex = -1;
};

class CBCGPGridCtrl : public CWnd {
public:
    static constexpr const char* kWindowClassName = "BCGPGridCtrl";
    const char* GetWindowClassName() const override { return kWindowClassName; }

    // What changed, for the grid's face: everything (rows or columns
    // rebuilt, the order sorted), rows inserted (first, count), one cell
    // (row, column), the selection, the header.
    enum class Change { Reset, RowsInserted, Cell, Selection, Header };
    using ChangeListener = std::function<void(Change change, int first, int second)>;
    // The face listens; null stops it.
    void SetChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    // While one lives, changes of rows and columns are told once, as a
    // reset, when the last one goes.
    class CBatch {
    public:
        explicit CBatch(CBCGPGridCtrl& grid);
        ~CBatch();
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;

    private:
        CBCGPGridCtrl& m_grid;
    };

    CBCGPGridCtrl();
    ~CBCGPGridCtrl() override;

    // --- Columns ---------------------------------------------------------------------------
    // The new column's index (at most the count); the image is not shown.
    int InsertColumn(int position, const std::string& title, int width, int image = -1);
    void DeleteAllColumns();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    std::string GetColumnName(int column) const;
    BOOL SetColumnName(int column, const std::string& title);
    // 0 for a column that is not there.
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);

    // --- Rows ------------------------------------------------------------------------------
    // A new row (the caller's until added) with a plain empty cell per column.
    virtual CBCGPGridRow* CreateRow(int columns);
    // Takes the row and adds it at the end; its index.
    int AddRow(CBCGPGridRow* row, BOOL redraw = TRUE);
    // Takes the row and puts it behind the row at position (-1: first);
    // its index, -1 (and the row deleted) for a position outside the rows.
    int InsertRowAfter(int position, CBCGPGridRow* row, BOOL redraw = TRUE);
    // Rows made when first needed: count rows at the end, which the maker
    // gives by their number among these (0 the first) when GetRow, the
    // face or a sort first needs each; the grid takes each row made (a null
    // one becomes a row of plain empty cells).
    using RowMaker = std::function<CBCGPGridRow*(int)>;
    void AddRowsLater(int count, RowMaker maker);
    // Makes every row not made yet (before the numbers the maker knows
    // change).
    void MakeAllRows() const;
    // Removes and deletes every row.
    void RemoveAll();
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // The row at the place shown, null outside.
    CBCGPGridRow* GetRow(int row) const;
    CBCGPGridItem* GetItem(int row, int column) const;

    // --- Current cell and selection ------------------------------------------------------
    // Selects the cell (a null id clears the selection) as flags say.
    void SetCurSel(CBCGPGridItemID id, DWORD flags = SM_SINGE_SEL_GROUP | SM_SET_ACTIVE_ITEM, BOOL redraw = TRUE);
    // Selects the range as flags say; the current cell stays unless
    // SM_SET_ACTIVE_ITEM makes the range's top left current.
    void SelectRange(const CBCGPGridRange& range, DWORD flags = SM_SINGE_SEL_GROUP);
    void ClearSelection();
    CBCGPGridItemID GetCurSelItemID() const { return m_current; }
    // The current cell and row, null when none.
    CBCGPGridItem* GetCurSelItem() const;
    CBCGPGridRow* GetCurSelRow() const;
    const std::vector<CBCGPGridRange>& GetSelection() const { return m_selection; }
    // Whether a cell of the row (of the column) is selected.
    BOOL IsRowSelected(int row) const;
    BOOL IsColumnSelected(int column) const;
    BOOL IsItemSelected(int row, int column) const;

    // --- Header, sort, editing -----------------------------------------------------------
    void EnableHeader(BOOL enable = TRUE, DWORD flags = BCGP_GRID_HEADER_MOVE_ITEMS);
    BOOL IsHeaderEnabled() const { return m_bHeader; }
    DWORD GetHeaderFlags() const { return m_dwHeaderFlags; }
    // Marks the sorted column's cells.
    void EnableMarkSortedColumn(BOOL mark = TRUE, BOOL redraw = TRUE);
    BOOL IsMarkSortedColumn() const { return m_bMarkSorted; }
    // Sorts the rows by the column's texts (stable; ASCII letters without
    // case); -1 ends the sort and keeps the order.
    void SetSortColumn(int column, BOOL ascending = TRUE);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bAscending; }
    BOOL IsSortingMode() const { return m_nSortColumn >= 0; }
    // The user clicked the column's title: sorted by it, or the other way
    // round when it is sorted by it; nothing without BCGP_GRID_HEADER_SORT.
    void ToggleSortColumn(int column);
    // Orders two cells for the sort, below 0 when a goes first; two text
    // values are ordered by their shown texts, ASCII letters without case,
    // without asking it.
    virtual int CompareItems(const CBCGPGridItem* a, const CBCGPGridItem* b) const;

    void SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const { return m_bReadOnly; }
    // Editing starts on the first click (else on a click on the current
    // cell, a double click or typing).
    void SetEditFirstClick(BOOL first = TRUE) { m_bEditFirstClick = first != FALSE; }
    BOOL IsEditFirstClick() const { return m_bEditFirstClick; }
    // Whether the user may change the cell now.
    bool CanEdit(int row, int column) const;

    // --- The user --------------------------------------------------------------------------
    // The user ended an edit of the cell with the value: it is set and
    // OnCellValueChanged told. FALSE, nothing changed, when the cell may not
    // be edited (CanEdit).
    BOOL EndEditItem(int row, int column, const CBCGPGridValue& value);
    // The user moved the current cell or the selection (ranges outside the
    // grid are cut to it): OnCurrentCellChanged is told with the first range.
    void TakeSelectionFromUser(const std::vector<CBCGPGridRange>& ranges, CBCGPGridItemID current);

    // Tells the face that the cell changed.
    void InvalidateItem(const CBCGPGridItem& item);

protected:
    // The user changed the cell's value.
    virtual void OnCellValueChanged(CBCGPGridItem* item, int row, int column);
    // The selection or the current cell changed (select: it was selected,
    // not cleared).
    virtual void OnCurrentCellChanged(const CBCGPGridRange& range, BOOL select);
    // Goes to the parent, as the platform's default handling sends it on.
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

private:
    void Tell(Change change, int first = 0, int second = 0);
    void Renumber(int from);
    void TakeRow(CBCGPGridRow* row) const;
    CBCGPGridRange Clip(CBCGPGridRange range) const;
    void Sort();

    struct Column {
        std::string title;
        int width = 0;
    };
    std::vector<Column> m_columns;
    // A row not made yet is null, with its number for the maker beside it
    // (-1 for a row made).
    mutable std::vector<std::unique_ptr<CBCGPGridRow>> m_rows;
    mutable std::vector<int> m_later;
    RowMaker m_maker;
    CBCGPGridItemID m_current;
    std::vector<CBCGPGridRange> m_selection;
    bool m_bHeader = false;
    DWORD m_dwHeaderFlags = 0;
    bool m_bMarkSorted = false;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
    bool m_bReadOnly = false;
    bool m_bEditFirstClick = true;
    ChangeListener m_listener;
    int m_nBatch = 0;
    bool m_bBatchChanged = false;
};

// An MFC view that holds one grid control filling it; CreateGrid makes the
// grid (a derived view makes one of its own kind).
class CBCGPGridView : public CView {
public:
    CBCGPGridView();
    ~CBCGPGridView() override;

    // Null before the view's window exists.
    CBCGPGridCtrl* GetGridCtrl() const { return m_pWndGridCtrl.get(); }

protected:
    virtual CBCGPGridCtrl* CreateGrid();
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* previous) override;
    void OnDestroy() override;
    // Goes to the parent (the frame).
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

    std::unique_ptr<CBCGPGridCtrl> m_pWndGridCtrl;
};
