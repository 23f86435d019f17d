// The grid on Qt's table view, offscreen: the model asks only for the rows
// the view shows, the user's edits by kind (text, an option, a check) reach
// the grid's notification, a title click sorts, the current cell goes both
// ways, and a cell that draws itself is drawn by its own handler.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/grid.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <set>
#include <string>
#include <vector>

namespace {

// The fixture and its face are built anew for each test, and the face outlives the holder and
// grid, which are locals of the test body.
class QtGrid : public ::testing::Test {
protected:
    // Runs once, before the first fixture is built, because Qt needs its application object before
    // any widget exists.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

// A cell that notes the rows whose text is asked for.
class CCountedItem : public CBCGPGridItem {
public:
    // The row number is fixed here, so item 7 shows "r7" and notes 7 wherever its row may stand
    // later. The set is kept by reference and shared by all the items.
    CCountedItem(int row, std::set<int>& asked) : CBCGPGridItem(std::string("r") + std::to_string(row)), m_nRow(row), m_asked(asked) {}
    std::string FormatItem() const override
    {
        // A set counts a row once however often it is painted, and its order makes begin() the
        // lowest row asked for and rbegin() the highest.
        m_asked.insert(m_nRow);
        return CBCGPGridItem::FormatItem();
    }

private:
    int m_nRow;
    std::set<int>& m_asked;
};

// A cell that paints a red square where it is told to draw.
class CSquareItem : public CBCGPGridItem {
public:
    bool DrawsOwnValue() const override { return true; }
    void OnDrawValue(CDC* dc, CRect rect) override
    {
        HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
        // FillRect leaves out the right and bottom edges, so the square covers offsets 2 to 9 from
        // the cell's corner: a pixel at 5 is red, one at 20 is not.
        RECT square{rect.left + 2, rect.top + 2, rect.left + 10, rect.top + 10};
        FillRect(dc->GetSafeHdc(), &square, red);
        // A brush is made on every paint, so it has to be released here or each repaint would leak
        // a GDI object.
        DeleteObject(red);
    }
};

// Both notifications go into one list in the order they come. Moves of the current cell start with
// "at ", which lets a test tell them from edits such as "0,1=blue".
class CNotedGrid : public CBCGPGridCtrl {
public:
    std::vector<std::string> notes;

protected:
    void OnCellValueChanged(CBCGPGridItem* item, int row, int column) override
    {
        notes.push_back(std::to_string(row) + "," + std::to_string(column) + "=" + GridValueText(item->GetValue()));
    }
    void OnCurrentCellChanged(const CBCGPGridRange& range, BOOL) override
    {
        notes.push_back("at " + std::to_string(range.m_nTopRow) + "," + std::to_string(range.m_nLeftCol));
    }
};

// A top-level window holding the grid.
class CHolder : public CWnd {};

// The cast gives null when the grid's widget is not a table view, so callers assert the result
// before using it.
QTableView* ViewOf(CBCGPGridCtrl& grid)
{
    return qobject_cast<QTableView*>(uiqt::GetWidget(grid));
}

// The point is in the viewport's coordinates, so clicks must be sent to view->viewport() and not
// to the view itself.
QPoint CellCentre(QTableView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}

TEST_F(QtGrid, AHundredThousandRowsAreAskedOnlyForTheOnesShown)
{
    CHolder holder;
    ASSERT_TRUE(holder.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 400, 300), nullptr, 0));
    CBCGPGridCtrl grid;
    ASSERT_TRUE(grid.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 400, 300), &holder, 1));
    std::set<int> asked;
    {
        // The inner braces end the batch before the view is examined.
        CBCGPGridCtrl::CBatch batch(grid);
        grid.InsertColumn(0, "name", 120);
        for (int i = 0; i < 100000; ++i) {
            CBCGPGridRow* row = grid.CreateRow(1);
            row->ReplaceItem(0, new CCountedItem(i, asked), FALSE);
            grid.AddRow(row, FALSE);
        }
    }
    QTableView* view = ViewOf(grid);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 100000);
    // Grabbing renders the widget synchronously, so the cells' texts are asked for here without
    // running the event loop.
    view->grab();
    ASSERT_FALSE(asked.empty());
    EXPECT_LT(asked.size(), 40u);
    // The count alone would accept a few scattered rows; the highest number shows that they come
    // from the top.
    EXPECT_LT(*asked.rbegin(), 40);
    // Emptied so that the next checks see only what the jump to the last row asks for.
    asked.clear();
    grid.SetCurSel(CBCGPGridItemID(99999, 0));
    view->grab();
    ASSERT_FALSE(asked.empty());
    // The lowest row asked for is near the end, so the rows passed over on the way were not
    // formatted.
    EXPECT_GT(*asked.begin(), 99950);
    EXPECT_LT(asked.size(), 40u);
}

TEST_F(QtGrid, TheUsersEditsReachTheGridByKind)
{
    CHolder holder;
    ASSERT_TRUE(holder.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 400, 200), nullptr, 0));
    CNotedGrid grid;
    ASSERT_TRUE(grid.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 400, 200), &holder, 1));
    grid.EnableHeader(TRUE, BCGP_GRID_HEADER_SORT);
    grid.SetEditFirstClick(FALSE);
    grid.InsertColumn(0, "text", 100);
    grid.InsertColumn(1, "choice", 100);
    grid.InsertColumn(2, "tick", 60);
    CBCGPGridRow* row = grid.CreateRow(3);
    row->GetItem(0)->SetValue(std::string("old"));
    row->GetItem(1)->AddOption("red");
    row->GetItem(1)->AddOption("green");
    row->ReplaceItem(2, new CBCGPGridCheckItem(false));
    grid.AddRow(row);
    QTableView* view = ViewOf(grid);
    ASSERT_NE(view, nullptr);
    // Pending layout events run first, because the click positions are computed from the cells'
    // rectangles.
    QApplication::processEvents();

    // A click makes the cell current, F2 opens its editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(view, 0, 0));
    QTest::keyClick(view, Qt::Key_F2);
    // Qt's item views make editors children of the viewport, so the editor is found by its type;
    // null means that F2 opened none.
    auto* edit = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // With the old text selected, typing replaces "old" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
    QTest::keyClick(edit, Qt::Key_Return);
    // Qt's stock delegates queue the commit that Return causes, so events must run before the
    // grid's value is read.
    QApplication::processEvents();
    EXPECT_EQ(grid.GetItem(0, 0)->FormatItem(), "typed");

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(view, 0, 1));
    QTest::keyClick(view, Qt::Key_F2);
    auto* combo = view->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "green");
    // "blue" is not among the options: the choice cell must also accept free text.
    combo->setEditText("blue");
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetItem(0, 1)->FormatItem(), "blue");

    const QModelIndex tick = view->model()->index(0, 2);
    EXPECT_TRUE(view->model()->setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(static_cast<CBCGPGridCheckItem*>(grid.GetItem(0, 2))->IsChecked());

    std::vector<std::string> edits;
    // Searching back from position 0 can match only at the start, so "at 0,1" is dropped and
    // "0,1=blue" is kept.
    for (const std::string& note : grid.notes)
        if (note.rfind("at ", 0) != 0)
            edits.push_back(note);
    // Comparing the whole list also fails on an edit reported twice or out of order. The check's
    // value is noted as 1.
    EXPECT_EQ(edits, (std::vector<std::string>{"0,0=typed", "0,1=blue", "0,2=1"}));

    // Read-only: no editor opens and nothing changes.
    grid.SetReadOnly(TRUE);
    // Cleared so that the final check covers only the refused change.
    grid.notes.clear();
    EXPECT_FALSE(view->model()->setData(tick, Qt::Unchecked, Qt::CheckStateRole));
    // Qt's views open an editor only on an index that has this flag.
    EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.notes.empty());
}

TEST_F(QtGrid, TitlesSortTheRowsAndTheCurrentCellGoesBothWays)
{
    CHolder holder;
    ASSERT_TRUE(holder.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 200), nullptr, 0));
    CNotedGrid grid;
    ASSERT_TRUE(grid.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 300, 200), &holder, 1));
    grid.EnableHeader(TRUE, BCGP_GRID_HEADER_MOVE_ITEMS | BCGP_GRID_HEADER_SORT);
    grid.InsertColumn(0, "name", 100);
    for (const char* name : {"pear", "apple", "fig"}) {
        CBCGPGridRow* row = grid.CreateRow(1);
        row->GetItem(0)->SetValue(std::string(name));
        grid.AddRow(row);
    }
    QTableView* view = ViewOf(grid);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->horizontalHeader()->isVisible());
    EXPECT_EQ(view->horizontalHeader()->sectionSize(0), 100);
    QApplication::processEvents();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(view, 2, 0));
    EXPECT_EQ(grid.GetCurSelItemID(), CBCGPGridItemID(2, 0));
    ASSERT_FALSE(grid.notes.empty());
    EXPECT_EQ(grid.notes.back(), "at 2,0");

    QHeaderView* header = view->horizontalHeader();
    // Twenty pixels in keeps the click off the section's edge, where a press would start a resize.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
    ASSERT_TRUE(grid.IsSortingMode());
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "apple");
    EXPECT_EQ(view->model()->index(2, 0).data().toString(), "pear");
    EXPECT_TRUE(header->isSortIndicatorShown());
    // The current cell stayed on its row ("fig").
    EXPECT_EQ(grid.GetCurSelItem()->FormatItem(), "fig");
    // Sorting gives apple, fig, pear, so "fig" moves from row 2 to row 1, and the view's current
    // index must follow the grid's.
    EXPECT_EQ(view->currentIndex().row(), grid.GetCurSelItemID().m_nRow);

    grid.SetCurSel(CBCGPGridItemID(0, 0));
    EXPECT_EQ(view->currentIndex().row(), 0);
    // Qt keeps the current index and the selection separately, so both are checked, and the row
    // left behind must be deselected.
    EXPECT_TRUE(view->selectionModel()->isSelected(view->model()->index(0, 0)));
    EXPECT_FALSE(view->selectionModel()->isSelected(view->model()->index(1, 0)));

    grid.EnableHeader(FALSE, 0);
    EXPECT_FALSE(view->horizontalHeader()->isVisible());
}

TEST_F(QtGrid, ACellThatDrawsItselfIsDrawnByItsHandlerWithItsColours)
{
    CHolder holder;
    ASSERT_TRUE(holder.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 100), nullptr, 0));
    CBCGPGridCtrl grid;
    ASSERT_TRUE(grid.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 300, 100), &holder, 1));
    grid.InsertColumn(0, "own", 60);
    grid.InsertColumn(1, "coloured", 80);
    CBCGPGridRow* row = grid.CreateRow(2);
    row->ReplaceItem(0, new CSquareItem);
    row->GetItem(1)->SetValue(std::string("x"));
    row->GetItem(1)->SetBackgroundColor(RGB(0, 0, 200));
    grid.AddRow(row);
    QTableView* view = ViewOf(grid);
    ASSERT_NE(view, nullptr);
    const QRect own = view->visualRect(view->model()->index(0, 0));
    const QRect coloured = view->visualRect(view->model()->index(0, 1));
    // The viewport is grabbed, not the whole view, so that visualRect's coordinates can index the
    // picture without an offset for header and frame.
    const QImage picture = view->viewport()->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(own.left() + 5, own.top() + 5)), QColor(220, 0, 0));
    EXPECT_NE(QColor(picture.pixel(own.left() + 20, own.top() + 5)), QColor(220, 0, 0));
    // Sampled near the top right corner, clear of the "x" and inside the cell's border lines.
    EXPECT_EQ(QColor(picture.pixel(coloured.right() - 3, coloured.top() + 3)), QColor(0, 0, 200));
    // The cell's colour changed later shows at once.
    grid.GetItem(0, 1)->SetBackgroundColor(RGB(0, 150, 0));
    const QImage again = view->viewport()->grab().toImage();
    EXPECT_EQ(QColor(again.pixel(coloured.right() - 3, coloured.top() + 3)), QColor(0, 150, 0));
}

}  // namespace
