/*
 * Holds a table of typed cells with columns, selection, sorting and editing, and reports changes
 * to one listener through Tell. The grid owns its rows and the rows own their cells; pointers back
 * from cell to row to grid let a changed cell find whom to tell. m_rows and m_later run in
 * parallel, one entry per row, and GetRow makes a promised row the first time it is asked for, so
 * code that needs a row goes through it rather than reading m_rows. CBatch folds many structural
 * changes into one Reset. The view at the end hosts a grid as its child and passes size and focus
 * on to it.
 */
#include "platform/ui/grid.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

std::string GridValueText(const CBCGPGridValue& value)
{
    // The variant is tried type by type; a value of none of these types gives an empty text.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* truth = std::get_if<bool>(&value))
        return *truth ? "1" : "0";
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // The longest 32-bit number, -2147483648, has 11 characters, so the conversion cannot run
        // out of room and its error needs no check.
        char buffer[16];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        (void)error;
        return std::string(buffer, end);
    }
    if (const auto* date = std::get_if<COleDateTime>(&value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date->GetYear(), date->GetMonth(), date->GetDay());
        return buffer;
    }
    return {};
}

// ---- Cells -------------------------------------------------------------------------------------

CBCGPGridItem::CBCGPGridItem(CBCGPGridValue value, DWORD_PTR data) : m_value(std::move(value)), m_dwData(data) {}

CBCGPGridItem::~CBCGPGridItem() = default;

void CBCGPGridItem::SetValue(const CBCGPGridValue& value, BOOL redraw)
{
    m_value = value;
    // With redraw FALSE the listener hears nothing of the new value, which suits a caller that
    // announces many changes at once.
    if (redraw)
        Redraw();
}

std::string CBCGPGridItem::FormatItem() const
{
    return GridValueText(m_value);
}

BOOL CBCGPGridItem::AddOption(const std::string& text, BOOL insertUnique)
{
    // Without insertUnique the same text may be added twice; FALSE means it was already there.
    if (insertUnique && std::find(m_options.begin(), m_options.end(), text) != m_options.end())
        return FALSE;
    m_options.push_back(text);
    return TRUE;
}

void CBCGPGridItem::RemoveAllOptions()
{
    m_options.clear();
}

void CBCGPGridItem::SetTextColor(COLORREF color, BOOL redraw)
{
    m_clrText = color;
    if (redraw)
        Redraw();
}

void CBCGPGridItem::SetBackgroundColor(COLORREF color, BOOL redraw)
{
    m_clrBack = color;
    if (redraw)
        Redraw();
}

CBCGPGridCtrl* CBCGPGridItem::GetOwnerList() const
{
    // Null until the cell is in a row and the row in a grid, so a cell can be filled and coloured
    // before it is inserted; Redraw then does nothing.
    return m_pRow ? m_pRow->GetOwnerList() : nullptr;
}

void CBCGPGridItem::Redraw()
{
    if (CBCGPGridCtrl* grid = GetOwnerList())
        grid->InvalidateItem(*this);
}

void CBCGPGridItem::OnDrawValue(CDC* dc, CRect rect)
{
    if (!dc)
        return;
    // FormatItem supplies the text, so a kind of cell that formats its value differently is drawn
    // that way without its own drawing code.
    const std::string text = FormatItem();
    RECT place = rect;
    // Two pixels keep the text off the cell's left edge; rect itself stays as it was given.
    place.left += 2;
    dc->DrawText(text.c_str(), static_cast<int>(text.size()), &place, DT_SINGLELINE | DT_VCENTER);
    // Cleared after the drawing, so a state set for this one does not carry into the next.
    m_dwDrawState = 0;
}

bool CBCGPGridCheckItem::IsChecked() const
{
    const auto* truth = std::get_if<bool>(&GetValue());
    // A value that is not a bool counts as unchecked.
    return truth && *truth;
}

COleDateTime CBCGPGridDateTimeItem::GetDate() const
{
    const auto* date = std::get_if<COleDateTime>(&GetValue());
    // A value of another type gives a default COleDateTime instead of failing.
    return date ? *date : COleDateTime();
}

std::string CBCGPGridDateTimeItem::FormatItem() const
{
    const COleDateTime date = GetDate();
    // An invalid date shows as an empty cell. Otherwise m_bDateOnly decides whether hours and
    // minutes follow the date.
    if (date.GetStatus() != COleDateTime::valid)
        return {};
    char buffer[32];
    if (m_bDateOnly)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(),
                      date.GetHour(), date.GetMinute());
    return buffer;
}

// ---- Rows --------------------------------------------------------------------------------------

CBCGPGridRow::~CBCGPGridRow() = default;

CBCGPGridItem* CBCGPGridRow::GetItem(int column) const
{
    if (column < 0 || column >= GetItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(column)].get();
}

BOOL CBCGPGridRow::ReplaceItem(int column, CBCGPGridItem* item, BOOL redraw)
{
    // The row owns the item from here on, even when the call is refused: the item is then
    // destroyed, and the caller must not touch it after FALSE.
    std::unique_ptr<CBCGPGridItem> taken(item);
    if (!taken || column < 0 || column >= GetItemCount())
        return FALSE;
    // Both are set before Redraw, which finds the grid through the row and reports the cell by its
    // column. Storing the new cell below destroys the one it replaces.
    taken->m_pRow = this;
    taken->m_nColumn = column;
    m_items[static_cast<std::size_t>(column)] = std::move(taken);
    if (redraw)
        m_items[static_cast<std::size_t>(column)]->Redraw();
    return TRUE;
}

void CBCGPGridRow::AddItem(CBCGPGridItem* item)
{
    if (!item)
        return;
    item->m_pRow = this;
    // The count before the cell is appended is its column, so the first cell gets 0. The row takes
    // ownership of the item.
    item->m_nColumn = GetItemCount();
    m_items.emplace_back(item);
}

// ---- The grid ----------------------------------------------------------------------------------

CBCGPGridCtrl::CBatch::CBatch(CBCGPGridCtrl& grid) : m_grid(grid)
{
    // Batches may nest; the count tells the destructors which of them is the outermost.
    ++m_grid.m_nBatch;
}

CBCGPGridCtrl::CBatch::~CBatch()
{
    // The outermost batch to end sends a single Reset: 500 rows added inside it reach the listener
    // as one change. The flag is cleared before Tell, so a listener that opens a batch of its own
    // starts with a clear one.
    if (--m_grid.m_nBatch == 0 && m_grid.m_bBatchChanged) {
        m_grid.m_bBatchChanged = false;
        m_grid.Tell(Change::Reset);
    }
}

CBCGPGridCtrl::CBCGPGridCtrl() = default;

CBCGPGridCtrl::~CBCGPGridCtrl()
{
    // The face goes while the grid is whole.
    if (GetSafeHwnd())
        DestroyWindow();
    // Dropped after the window, so the listener can still hear of changes made while it closes.
    m_listener = nullptr;
}

void CBCGPGridCtrl::Tell(Change change, int first, int second)
{
    // Changes of structure are held back and remembered by the flag. Header and selection changes
    // still go out at once, even inside a batch.
    if (m_nBatch > 0 && (change == Change::Reset || change == Change::RowsInserted)) {
        m_bBatchChanged = true;
        return;
    }
    // Once a Reset is due it covers this cell too. Before that, a cell's change is still told
    // inside a batch.
    if (m_nBatch > 0 && m_bBatchChanged && change == Change::Cell)
        return;
    if (m_listener)
        m_listener(change, first, second);
}

int CBCGPGridCtrl::InsertColumn(int position, const std::string& title, int width, int image)
{
    (void)image;
    // A position out of range is moved to the nearest end: with 3 columns, 99 becomes 3 and the
    // column is appended. The returned value is the place it really got.
    position = std::clamp(position, 0, GetColumnCount());
    m_columns.insert(m_columns.begin() + position, Column{title, std::max(0, width)});
    Tell(Change::Reset);
    return position;
}

void CBCGPGridCtrl::DeleteAllColumns()
{
    m_columns.clear();
    // No column is left for the old sort index to refer to.
    m_nSortColumn = -1;
    Tell(Change::Reset);
}

std::string CBCGPGridCtrl::GetColumnName(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return {};
    return m_columns[static_cast<std::size_t>(column)].title;
}

BOOL CBCGPGridCtrl::SetColumnName(int column, const std::string& title)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    m_columns[static_cast<std::size_t>(column)].title = title;
    // Header, not Reset: the rows and their order are untouched.
    Tell(Change::Header);
    return TRUE;
}

int CBCGPGridCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return m_columns[static_cast<std::size_t>(column)].width;
}

BOOL CBCGPGridCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    m_columns[static_cast<std::size_t>(column)].width = std::max(0, width);
    Tell(Change::Header);
    return TRUE;
}

CBCGPGridRow* CBCGPGridCtrl::CreateRow(int columns)
{
    // The row belongs to no grid yet. The caller owns it until AddRow or InsertRowAfter takes it.
    auto* row = new CBCGPGridRow;
    for (int i = 0; i < columns; ++i)
        row->AddItem(new CBCGPGridItem);
    return row;
}

void CBCGPGridCtrl::TakeRow(CBCGPGridRow* row) const
{
    // GetRow is const and yet makes rows, so this is const too and the cast gives the row its
    // grid. The row's index is not set here; each caller does that.
    row->m_pGrid = const_cast<CBCGPGridCtrl*>(this);
    // A row shorter than the grid gets plain cells up to its width.
    while (row->GetItemCount() < GetColumnCount())
        row->AddItem(new CBCGPGridItem);
}

int CBCGPGridCtrl::AddRow(CBCGPGridRow* row, BOOL redraw)
{
    (void)redraw;
    if (!row)
        return -1;
    TakeRow(row);
    row->m_nIndex = GetRowCount();
    m_rows.emplace_back(row);
    // -1 marks a row that already exists. m_later must grow with m_rows, since GetRow uses the
    // same index in both.
    m_later.push_back(-1);
    // Appending moves no other row, so the selection and the current cell need no change, unlike
    // in InsertRowAfter.
    Tell(Change::RowsInserted, row->m_nIndex, 1);
    return row->m_nIndex;
}

int CBCGPGridCtrl::InsertRowAfter(int position, CBCGPGridRow* row, BOOL redraw)
{
    (void)redraw;
    // Ownership passes at once, so a row refused for a bad position is destroyed. Position -1 is
    // valid and puts the row at the top.
    std::unique_ptr<CBCGPGridRow> taken(row);
    if (!taken || position < -1 || position >= GetRowCount())
        return -1;
    TakeRow(taken.get());
    const int index = position + 1;
    m_rows.insert(m_rows.begin() + index, std::move(taken));
    m_later.insert(m_later.begin() + index, -1);
    Renumber(index);
    // The current cell stays on its row: with row 5 current, an insertion at index 3 makes it 6.
    if (m_current.m_nRow >= index)
        ++m_current.m_nRow;
    // A range below the new row moves down, and one around it grows: with index 3, rows 2 to 4
    // become 2 to 5 and rows 3 to 4 become 4 to 5.
    for (CBCGPGridRange& range : m_selection) {
        if (range.m_nTopRow >= index)
            ++range.m_nTopRow;
        if (range.m_nBottomRow >= index)
            ++range.m_nBottomRow;
    }
    Tell(Change::RowsInserted, index, 1);
    return index;
}

void CBCGPGridCtrl::AddRowsLater(int count, RowMaker maker)
{
    if (count <= 0 || !maker)
        return;
    // One maker at a time: the rows of the one before are made first.
    MakeAllRows();
    m_maker = std::move(maker);
    const int first = GetRowCount();
    // The new slots are empty pointers; each row is built when GetRow first needs it.
    m_rows.resize(m_rows.size() + static_cast<std::size_t>(count));
    // What is stored is the number the maker will be called with, counted from 0 for this call.
    // With 10 rows present and a count of 3, rows 10 to 12 hold 0, 1 and 2. Rows inserted before
    // them later move the slots but not these numbers.
    for (int i = 0; i < count; ++i)
        m_later.push_back(i);
    Tell(Change::RowsInserted, first, count);
}

void CBCGPGridCtrl::MakeAllRows() const
{
    // GetRow is called for its effect of making the row; the result is not needed.
    for (int i = 0; i < GetRowCount(); ++i)
        GetRow(i);
}

void CBCGPGridCtrl::RemoveAll()
{
    m_rows.clear();
    m_later.clear();
    // The maker goes with the rows it was to make. The columns and the chosen sort column stay.
    m_maker = nullptr;
    m_current = {};
    m_selection.clear();
    Tell(Change::Reset);
}

void CBCGPGridCtrl::Renumber(int from)
{
    for (int i = std::max(0, from); i < GetRowCount(); ++i)
        if (CBCGPGridRow* row = m_rows[static_cast<std::size_t>(i)].get())
            row->m_nIndex = i;
}

CBCGPGridRow* CBCGPGridCtrl::GetRow(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    const auto at = static_cast<std::size_t>(row);
    // Three things must hold: the slot is empty, a maker's number is waiting in it, and there is a
    // maker to call.
    if (!m_rows[at] && m_later[at] >= 0 && m_maker) {
        CBCGPGridRow* made = m_maker(m_later[at]);
        // A maker that answers null still yields a row of plain cells, so callers do not lose a
        // row that was promised.
        if (!made) {
            made = new CBCGPGridRow;
            for (int i = 0; i < GetColumnCount(); ++i)
                made->AddItem(new CBCGPGridItem);
        }
        TakeRow(made);
        // The index is the row's present place, which differs from the maker's number when other
        // rows stand before it.
        made->m_nIndex = row;
        m_rows[at].reset(made);
        // Marks the row as made, so the maker is not called for it again.
        m_later[at] = -1;
    }
    return m_rows[at].get();
}

CBCGPGridItem* CBCGPGridCtrl::GetItem(int row, int column) const
{
    CBCGPGridRow* found = GetRow(row);
    // Null for a row or a column out of range. Asking for a cell makes its row if that is still to
    // be made.
    return found ? found->GetItem(column) : nullptr;
}

CBCGPGridRange CBCGPGridCtrl::Clip(CBCGPGridRange range) const
{
    if (GetRowCount() == 0 || GetColumnCount() == 0)
        return {};
    // The corners may come in either order, as from a drag upwards; they must be put right before
    // the tests below. In a grid of 10 rows, rows 12 to 8 become 8 to 12 and then 8 to 9.
    if (range.m_nTopRow > range.m_nBottomRow)
        std::swap(range.m_nTopRow, range.m_nBottomRow);
    if (range.m_nLeftCol > range.m_nRightCol)
        std::swap(range.m_nLeftCol, range.m_nRightCol);
    // A range wholly outside the grid becomes the empty one; without this test the limits below
    // would turn it inside out.
    if (range.m_nBottomRow < 0 || range.m_nRightCol < 0 || range.m_nTopRow >= GetRowCount() ||
        range.m_nLeftCol >= GetColumnCount())
        return {};
    range.m_nTopRow = std::max(0, range.m_nTopRow);
    range.m_nLeftCol = std::max(0, range.m_nLeftCol);
    range.m_nBottomRow = std::min(GetRowCount() - 1, range.m_nBottomRow);
    range.m_nRightCol = std::min(GetColumnCount() - 1, range.m_nRightCol);
    return range;
}

void CBCGPGridCtrl::SetCurSel(CBCGPGridItemID id, DWORD flags, BOOL redraw)
{
    (void)redraw;
    if (id.IsNull()) {
        ClearSelection();
        return;
    }
    // CBCGPGridRange takes the column before the row, while CBCGPGridItemID takes the row before
    // the column.
    SelectRange(CBCGPGridRange(id.m_nColumn, id.m_nRow, id.m_nColumn, id.m_nRow), flags);
}

void CBCGPGridCtrl::SelectRange(const CBCGPGridRange& range, DWORD flags)
{
    const CBCGPGridRange clipped = Clip(range);
    // A range with nothing inside the grid leaves the present selection alone, even without
    // SM_ADD_SEL_GROUP.
    if (clipped.IsEmpty())
        return;
    if (!(flags & SM_ADD_SEL_GROUP))
        m_selection.clear();
    m_selection.push_back(clipped);
    // The current cell becomes the top left one of the clipped range, so it lies inside the grid.
    if (flags & SM_SET_ACTIVE_ITEM)
        m_current = CBCGPGridItemID(clipped.m_nTopRow, clipped.m_nLeftCol);
    Tell(Change::Selection);
}

void CBCGPGridCtrl::ClearSelection()
{
    m_selection.clear();
    // The current cell goes along with the ranges.
    m_current = {};
    Tell(Change::Selection);
}

CBCGPGridItem* CBCGPGridCtrl::GetCurSelItem() const
{
    return GetItem(m_current.m_nRow, m_current.m_nColumn);
}

CBCGPGridRow* CBCGPGridCtrl::GetCurSelRow() const
{
    return GetRow(m_current.m_nRow);
}

BOOL CBCGPGridCtrl::IsRowSelected(int row) const
{
    // A row counts as selected as soon as one range touches it, even if that range is a single
    // cell wide.
    return std::any_of(m_selection.begin(), m_selection.end(), [row](const CBCGPGridRange& range) {
        return row >= range.m_nTopRow && row <= range.m_nBottomRow;
    });
}

BOOL CBCGPGridCtrl::IsColumnSelected(int column) const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [column](const CBCGPGridRange& range) {
        return column >= range.m_nLeftCol && column <= range.m_nRightCol;
    });
}

BOOL CBCGPGridCtrl::IsItemSelected(int row, int column) const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [row, column](const CBCGPGridRange& range) {
        return row >= range.m_nTopRow && row <= range.m_nBottomRow && column >= range.m_nLeftCol &&
               column <= range.m_nRightCol;
    });
}

void CBCGPGridCtrl::EnableHeader(BOOL enable, DWORD flags)
{
    m_bHeader = enable != FALSE;
    // ToggleSortColumn reads these flags to decide whether the user may sort by the header.
    m_dwHeaderFlags = flags;
    Tell(Change::Header);
}

void CBCGPGridCtrl::EnableMarkSortedColumn(BOOL mark, BOOL redraw)
{
    (void)redraw;
    m_bMarkSorted = mark != FALSE;
    Tell(Change::Header);
}

namespace {

int CompareTexts(const std::string& a, const std::string& b)
{
    // The common length is compared first and the shorter text wins a tie, so "ab" comes before
    // "abc".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned bytes put those above 127 after ASCII. Just the letters A to Z are folded, so
        // the order does not depend on the locale: "Bob" comes after "alice".
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int CBCGPGridCtrl::CompareItems(const CBCGPGridItem* a, const CBCGPGridItem* b) const
{
    // A missing cell comes before a present one, and two missing ones are equal.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    const auto* da = std::get_if<COleDateTime>(&a->GetValue());
    const auto* db = std::get_if<COleDateTime>(&b->GetValue());
    // Dates are compared as dates when both cells hold one, and false comes before true when both
    // hold a bool. Cells of two different types are compared by their texts.
    if (da && db)
        return *da < *db ? -1 : (*db < *da ? 1 : 0);
    const auto* ta = std::get_if<bool>(&a->GetValue());
    const auto* tb = std::get_if<bool>(&b->GetValue());
    if (ta && tb)
        return *ta == *tb ? 0 : (*ta ? 1 : -1);
    return CompareTexts(a->FormatItem(), b->FormatItem());
}

void CBCGPGridCtrl::Sort()
{
    // Nothing is reported from here; SetSortColumn sends the Reset once the order is final.
    if (m_nSortColumn < 0 || m_rows.empty())
        return;
    // Every row's cell is needed for comparing, so rows promised by AddRowsLater are all made now.
    MakeAllRows();
    // The current cell and the selection follow their rows.
    CBCGPGridRow* current = GetCurSelRow();
    // Remembers the row object behind each range of one row, since its index is about to change. A
    // range over several rows is left out, because its rows may end up apart.
    std::vector<std::pair<CBCGPGridRow*, CBCGPGridRange>> selected;
    for (const CBCGPGridRange& range : m_selection)
        if (range.m_nTopRow == range.m_nBottomRow)
            selected.emplace_back(GetRow(range.m_nTopRow), range);
    // Each cell's text is made once: a sort of many rows compares it often.
    const int column = m_nSortColumn;
    const bool ascending = m_bAscending;
    // The rows are moved out of m_rows into the keys and sorted there. The item pointers stay
    // good, as moving a row's unique_ptr does not move the row.
    struct Key {
        std::string text;
        const CBCGPGridItem* item;
        std::unique_ptr<CBCGPGridRow> row;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (std::unique_ptr<CBCGPGridRow>& row : m_rows) {
        const CBCGPGridItem* item = row->GetItem(column);
        keys.push_back(Key{item ? item->FormatItem() : std::string(), item, std::move(row)});
    }
    // Equal rows keep their order, so sorting by one column and then by another leaves the first
    // order inside each group.
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        const bool textual = a.item && b.item && std::holds_alternative<std::string>(a.item->GetValue()) &&
                             std::holds_alternative<std::string>(b.item->GetValue());
        const int order = textual ? CompareTexts(a.text, b.text) : CompareItems(a.item, b.item);
        // For a descending sort the test is turned round rather than the result, which keeps equal
        // rows in their earlier order there too.
        return ascending ? order < 0 : order > 0;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        m_rows[i] = std::move(keys[i].row);
        m_later[i] = -1;
    }
    // The new indices must be in place before the current cell and the selection read them.
    Renumber(0);
    if (current)
        m_current.m_nRow = current->m_nIndex;
    // Equal sizes mean that each range covered one row, and all of them can follow. One range over
    // rows 2 to 4 makes the sizes differ, and the selection then shrinks to the current cell, or
    // to nothing when there is none.
    if (!selected.empty() && selected.size() == m_selection.size()) {
        m_selection.clear();
        for (auto& [row, range] : selected) {
            range.m_nTopRow = range.m_nBottomRow = row->m_nIndex;
            m_selection.push_back(range);
        }
    } else if (!m_selection.empty()) {
        m_selection.clear();
        if (!m_current.IsNull())
            m_selection.emplace_back(m_current.m_nColumn, m_current.m_nRow, m_current.m_nColumn, m_current.m_nRow);
    }
}

void CBCGPGridCtrl::SetSortColumn(int column, BOOL ascending)
{
    if (column >= GetColumnCount())
        return;
    // A negative column turns sorting off; the rows then stay in the order they have.
    m_nSortColumn = column < 0 ? -1 : column;
    m_bAscending = ascending != FALSE;
    Sort();
    Tell(Change::Reset);
}

void CBCGPGridCtrl::ToggleSortColumn(int column)
{
    // Needs a visible header that allows sorting and a column that exists; otherwise the call is
    // ignored.
    if (!m_bHeader || !(m_dwHeaderFlags & BCGP_GRID_HEADER_SORT) || column < 0 || column >= GetColumnCount())
        return;
    // The column already sorted by changes direction, while another one starts ascending.
    SetSortColumn(column, column == m_nSortColumn ? !m_bAscending : TRUE);
}

void CBCGPGridCtrl::SetReadOnly(BOOL readOnly)
{
    m_bReadOnly = readOnly != FALSE;
    Tell(Change::Reset);
}

bool CBCGPGridCtrl::CanEdit(int row, int column) const
{
    const CBCGPGridItem* item = GetItem(row, column);
    // The grid's read-only setting overrides the cell's own permission, and a place outside the
    // grid cannot be edited.
    return item && !m_bReadOnly && item->IsAllowEdit();
}

BOOL CBCGPGridCtrl::EndEditItem(int row, int column, const CBCGPGridValue& value)
{
    // Checked again here, so an edit begun before the grid became read-only does not get through.
    if (!CanEdit(row, column))
        return FALSE;
    CBCGPGridItem* item = GetItem(row, column);
    // The value is stored before the handler runs, so an override of OnCellValueChanged finds the
    // new one in the cell.
    item->SetValue(value, TRUE);
    OnCellValueChanged(item, row, column);
    return TRUE;
}

void CBCGPGridCtrl::TakeSelectionFromUser(const std::vector<CBCGPGridRange>& ranges, CBCGPGridItemID current)
{
    m_selection.clear();
    for (const CBCGPGridRange& range : ranges) {
        // Ranges are clipped as in SelectRange, so one that no longer fits the grid is cut or
        // dropped.
        const CBCGPGridRange clipped = Clip(range);
        if (!clipped.IsEmpty())
            m_selection.push_back(clipped);
    }
    // A current cell that does not exist becomes the null one. Unlike SelectRange, this calls
    // OnCurrentCellChanged and does not tell the listener.
    m_current = GetItem(current.m_nRow, current.m_nColumn) ? current : CBCGPGridItemID();
    OnCurrentCellChanged(m_selection.empty() ? CBCGPGridRange() : m_selection.front(), !m_selection.empty());
}

void CBCGPGridCtrl::InvalidateItem(const CBCGPGridItem& item)
{
    // Cells of a row in another grid, or of a row that has no index yet, are not reported, since
    // the listener could not place them.
    if (const CBCGPGridRow* row = item.GetParentRow(); row && row->GetOwnerList() == this && row->m_nIndex >= 0)
        Tell(Change::Cell, row->m_nIndex, item.GetColumnId());
}

void CBCGPGridCtrl::OnCellValueChanged(CBCGPGridItem*, int, int) {}

void CBCGPGridCtrl::OnCurrentCellChanged(const CBCGPGridRange&, BOOL) {}

namespace {

void ContextMenuToParent(const CWnd& window, CWnd* from, CPoint screenPoint)
{
    // The request climbs one parent at a time: the grid hands it to the view, and the view to its
    // own parent. The window clicked and the screen point go along unchanged.
    if (CWnd* parent = window.GetParent())
        parent->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(from ? from->GetSafeHwnd() : nullptr),
                            MakePointParam(screenPoint.x, screenPoint.y));
}

}  // namespace

void CBCGPGridCtrl::OnContextMenu(CWnd* window, CPoint screenPoint)
{
    ContextMenuToParent(*this, window, screenPoint);
}

// ---- The view ----------------------------------------------------------------------------------

CBCGPGridView::CBCGPGridView() = default;

CBCGPGridView::~CBCGPGridView() = default;

CBCGPGridCtrl* CBCGPGridView::CreateGrid()
{
    return new CBCGPGridCtrl;
}

int CBCGPGridView::OnCreate(LPCREATESTRUCT create)
{
    // -1 makes the creation of the window fail, so each failure below answers the same.
    if (CView::OnCreate(create) == -1)
        return -1;
    // The view owns the grid object, while the window made below is the view's child.
    m_pWndGridCtrl.reset(CreateGrid());
    if (!m_pWndGridCtrl)
        return -1;
    RECT client{};
    GetClientRect(&client);
    if (!m_pWndGridCtrl->CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "", client, this, 1)) {
        // Without a window the object is dropped, so the later tests of m_pWndGridCtrl find no
        // grid.
        m_pWndGridCtrl.reset();
        return -1;
    }
    return 0;
}

void CBCGPGridView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // A size can arrive before OnCreate has made the grid or after its window went. The grid fills
    // the whole client area.
    if (m_pWndGridCtrl && m_pWndGridCtrl->GetSafeHwnd())
        m_pWndGridCtrl->MoveWindow(0, 0, cx, cy);
}

void CBCGPGridView::OnSetFocus(CWnd* previous)
{
    CView::OnSetFocus(previous);
    // The view takes no keys itself; handing the focus on lets them reach the grid.
    if (m_pWndGridCtrl && m_pWndGridCtrl->GetSafeHwnd())
        m_pWndGridCtrl->SetFocus();
}

void CBCGPGridView::OnContextMenu(CWnd* window, CPoint screenPoint)
{
    ContextMenuToParent(*this, window, screenPoint);
}

void CBCGPGridView::OnDestroy()
{
    // The grid's window goes before the base handles the view's end. The grid object remains until
    // the view is destroyed, so the other handlers test its handle as well as the pointer.
    if (m_pWndGridCtrl && m_pWndGridCtrl->GetSafeHwnd())
        m_pWndGridCtrl->DestroyWindow();
    CView::OnDestroy();
}
