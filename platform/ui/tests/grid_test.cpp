#include "platform/ui/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grid that records what it tells of the user.
class CRecordingGrid : public CBCGPGridCtrl {
public:
    struct Edit {
        CBCGPGridItem* item;
        int row;
        int column;
    };
    std::vector<Edit> edits;
    std::vector<CBCGPGridRange> moves;

protected:
    void OnCellValueChanged(CBCGPGridItem* item, int row, int column) override { edits.push_back({item, row, column}); }
    void OnCurrentCellChanged(const CBCGPGridRange& range, BOOL) override { moves.push_back(range); }
};

// A grid of rows whose data is their first index, texts from the table.
void Fill(CBCGPGridCtrl& grid, const std::vector<std::vector<std::string>>& rows)
{
    const int columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    for (int j = 0; j < columns; ++j)
        grid.InsertColumn(j, "c" + std::to_string(j), 50);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CBCGPGridRow* row = grid.CreateRow(columns);
        row->SetData(i);
        for (int j = 0; j < columns; ++j)
            row->GetItem(j)->SetValue(rows[i][static_cast<std::size_t>(j)], FALSE);
        grid.AddRow(row);
    }
}

std::vector<DWORD_PTR> RowData(const CBCGPGridCtrl& grid)
{
    std::vector<DWORD_PTR> data;
    for (int i = 0; i < grid.GetRowCount(); ++i)
        data.push_back(grid.GetRow(i)->GetData());
    return data;
}

TEST(BCGPGrid, RowsInsertedBehindAPlaceAreNumberedAndTheSelectionMovesWithTheirRows)
{
    CRecordingGrid grid;
    Fill(grid, {{"a"}, {"b"}, {"c"}});
    grid.SetCurSel(CBCGPGridItemID(2, 0));
    CBCGPGridRow* row = grid.CreateRow(1);
    row->SetData(9);
    EXPECT_EQ(grid.InsertRowAfter(0, row), 1);
    EXPECT_EQ(RowData(grid), (std::vector<DWORD_PTR>{0, 9, 1, 2}));
    for (int i = 0; i < grid.GetRowCount(); ++i)
        EXPECT_EQ(grid.GetRow(i)->GetRowId(), i);
    EXPECT_EQ(grid.GetCurSelRow()->GetData(), 2u);
    EXPECT_TRUE(grid.IsRowSelected(3));
    // Before the first row, and a place that is not there.
    EXPECT_EQ(grid.InsertRowAfter(-1, grid.CreateRow(1)), 0);
    EXPECT_EQ(grid.InsertRowAfter(5, grid.CreateRow(1)), -1);
    EXPECT_EQ(grid.GetRowCount(), 5);
}

TEST(BCGPGrid, SortIsStableIgnoresCaseAndKeepsTheCurrentCellOnItsRow)
{
    CRecordingGrid grid;
    Fill(grid, {{"pear", "1"}, {"Apple", "2"}, {"apple", "3"}, {"fig", "4"}, {"", "5"}});
    grid.SetCurSel(CBCGPGridItemID(3, 1));
    grid.SetSortColumn(0, TRUE);
    EXPECT_TRUE(grid.IsSortingMode());
    EXPECT_EQ(RowData(grid), (std::vector<DWORD_PTR>{4, 1, 2, 3, 0}));
    EXPECT_EQ(grid.GetCurSelRow()->GetData(), 3u);
    EXPECT_EQ(grid.GetCurSelItemID(), CBCGPGridItemID(3, 1));
    grid.SetSortColumn(0, FALSE);
    EXPECT_EQ(RowData(grid), (std::vector<DWORD_PTR>{0, 3, 1, 2, 4}));
    EXPECT_EQ(grid.GetCurSelRow()->GetData(), 3u);
    // Ending the sort keeps the order the rows have.
    grid.SetSortColumn(-1);
    EXPECT_FALSE(grid.IsSortingMode());
    EXPECT_EQ(RowData(grid), (std::vector<DWORD_PTR>{0, 3, 1, 2, 4}));
}

TEST(BCGPGrid, TheTitleSortsOnlyWhenTheHeaderMaySort)
{
    struct Case {
        BOOL header;
        DWORD flags;
        int clicks;
        bool sorted;
        bool ascending;
    };
    const Case cases[] = {
        {FALSE, BCGP_GRID_HEADER_SORT, 1, false, true},
        {TRUE, BCGP_GRID_HEADER_MOVE_ITEMS, 1, false, true},
        {TRUE, BCGP_GRID_HEADER_MOVE_ITEMS | BCGP_GRID_HEADER_SORT, 1, true, true},
        {TRUE, BCGP_GRID_HEADER_SORT, 2, true, false},
        {TRUE, BCGP_GRID_HEADER_SORT, 3, true, true},
    };
    for (const Case& c : cases) {
        CRecordingGrid grid;
        Fill(grid, {{"b"}, {"a"}, {"c"}});
        grid.EnableHeader(c.header, c.flags);
        for (int i = 0; i < c.clicks; ++i)
            grid.ToggleSortColumn(0);
        EXPECT_EQ(grid.IsSortingMode() != FALSE, c.sorted) << c.flags << " x" << c.clicks;
        if (c.sorted)
            EXPECT_EQ(grid.GetRow(0)->GetData(), c.ascending ? 1u : 2u) << c.clicks;
        else
            EXPECT_EQ(RowData(grid), (std::vector<DWORD_PTR>{0, 1, 2}));
    }
}

TEST(BCGPGrid, AnEditReachesTheGridOnlyWhereTheCellMayChange)
{
    struct Case {
        const char* name;
        bool readOnly;
        bool allowEdit;
        int row;
        bool taken;
    };
    const Case cases[] = {
        {"plain", false, true, 1, true},
        {"read-only grid", true, true, 1, false},
        {"cell not editable", false, false, 1, false},
        {"no such row", false, true, 7, false},
    };
    for (const Case& c : cases) {
        CRecordingGrid grid;
        Fill(grid, {{"x", "y"}, {"z", "w"}});
        grid.SetReadOnly(c.readOnly);
        grid.GetItem(1, 1)->AllowEdit(c.allowEdit);
        EXPECT_EQ(grid.EndEditItem(c.row, 1, std::string("new")) != FALSE, c.taken) << c.name;
        if (c.taken) {
            ASSERT_EQ(grid.edits.size(), 1u);
            EXPECT_EQ(grid.edits[0].item, grid.GetItem(1, 1));
            EXPECT_EQ(grid.edits[0].row, 1);
            EXPECT_EQ(grid.edits[0].column, 1);
            EXPECT_EQ(grid.GetItem(1, 1)->FormatItem(), "new");
        } else {
            EXPECT_TRUE(grid.edits.empty()) << c.name;
            EXPECT_EQ(grid.GetItem(1, 1)->FormatItem(), "w") << c.name;
        }
    }
}

TEST(BCGPGrid, SelectedRowsAndColumnsAreThoseOfAnyRange)
{
    CRecordingGrid grid;
    Fill(grid, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}, {"j", "k", "l"}});
    // The user's ranges, one reaching past the grid and one upside down.
    grid.TakeSelectionFromUser({CBCGPGridRange(2, 3, 5, 9), CBCGPGridRange(0, 1, 0, 0)}, CBCGPGridItemID(3, 2));
    ASSERT_EQ(grid.GetSelection().size(), 2u);
    EXPECT_EQ(grid.GetSelection()[0], CBCGPGridRange(2, 3, 2, 3));
    EXPECT_EQ(grid.GetSelection()[1], CBCGPGridRange(0, 0, 0, 1));
    const bool rows[] = {true, true, false, true};
    const bool columns[] = {true, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid.IsRowSelected(i) != FALSE, rows[i]) << i;
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(grid.IsColumnSelected(j) != FALSE, columns[j]) << j;
    EXPECT_FALSE(grid.IsItemSelected(3, 0));
    EXPECT_EQ(grid.GetCurSelItem(), grid.GetItem(3, 2));
    ASSERT_EQ(grid.moves.size(), 1u);
    EXPECT_EQ(grid.moves[0], CBCGPGridRange(2, 3, 2, 3));
    // A current cell that is not there is none.
    grid.TakeSelectionFromUser({}, CBCGPGridItemID(8, 0));
    EXPECT_EQ(grid.GetCurSelItem(), nullptr);
    EXPECT_TRUE(grid.moves.back().IsEmpty());
}

TEST(BCGPGrid, ABatchTellsTheFaceOneResetForAllItsRows)
{
    CBCGPGridCtrl grid;
    std::vector<CBCGPGridCtrl::Change> told;
    grid.SetChangeListener([&](CBCGPGridCtrl::Change change, int, int) { told.push_back(change); });
    {
        CBCGPGridCtrl::CBatch batch(grid);
        Fill(grid, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
        grid.GetItem(1, 1)->SetValue(std::string("x"));
    }
    EXPECT_EQ(told, (std::vector<CBCGPGridCtrl::Change>{CBCGPGridCtrl::Change::Reset}));
    told.clear();
    grid.AddRow(grid.CreateRow(2));
    grid.GetItem(3, 1)->SetTextColor(RGB(1, 2, 3));
    grid.GetItem(3, 0)->SetValue(std::string("quiet"), FALSE);
    EXPECT_EQ(told, (std::vector<CBCGPGridCtrl::Change>{CBCGPGridCtrl::Change::RowsInserted, CBCGPGridCtrl::Change::Cell}));
}

TEST(BCGPGrid, CellKindsShowTheirValues)
{
    CBCGPGridCheckItem check(true);
    EXPECT_TRUE(check.IsChecked());
    EXPECT_EQ(check.FormatItem(), "");
    CBCGPGridDateTimeItem date;
    date.SetDateOnly();
    EXPECT_EQ(date.FormatItem(), "1899-12-30");
    date.SetDate(COleDateTime(2024, 2, 29, 13, 5, 0));
    EXPECT_EQ(date.FormatItem(), "2024-02-29");
    date.SetDateOnly(false);
    EXPECT_EQ(date.FormatItem(), "2024-02-29 13:05");
    CBCGPGridItem number(std::int32_t{-42});
    EXPECT_EQ(number.FormatItem(), "-42");
    CBCGPGridItem options;
    EXPECT_TRUE(options.AddOption("one"));
    EXPECT_FALSE(options.AddOption("one"));
    EXPECT_TRUE(options.AddOption("one", FALSE));
    EXPECT_EQ(options.GetOptionCount(), 2);
}

}  // namespace

namespace {

TEST(BCGPGrid, RowsAddedForLaterAreMadeWhenFirstNeededWithTheirOwnNumbers)
{
    CBCGPGridCtrl grid;
    grid.InsertColumn(0, "n", 40);
    std::vector<int> made;
    grid.AddRowsLater(5, [&](int i) {
        made.push_back(i);
        if (i == 3)
            return static_cast<CBCGPGridRow*>(nullptr);
        CBCGPGridRow* row = grid.CreateRow(1);
        row->GetItem(0)->SetValue(std::string(1, static_cast<char>('e' - i)), FALSE);
        row->SetData(static_cast<DWORD_PTR>(i));
        return row;
    });
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(grid.GetItem(4, 0)->FormatItem(), "a");
    EXPECT_EQ(made, (std::vector<int>{4}));
    // A row put before them moves them down; each keeps its number.
    grid.InsertRowAfter(0, grid.CreateRow(1));
    EXPECT_EQ(grid.GetRow(2)->GetData(), 1u);
    EXPECT_EQ(grid.GetRow(2)->GetRowId(), 2);
    EXPECT_EQ(grid.GetRow(5)->GetData(), 4u);
    EXPECT_EQ(made, (std::vector<int>{4, 1}));
    // A row the maker does not give is an empty one; a sort makes them all.
    EXPECT_EQ(grid.GetItem(4, 0)->FormatItem(), "");
    grid.SetSortColumn(0, FALSE);
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(grid.GetItem(0, 0)->FormatItem(), "e");
    for (int i = 0; i < grid.GetRowCount(); ++i)
        EXPECT_EQ(grid.GetRow(i)->GetRowId(), i);
}

}  // namespace
