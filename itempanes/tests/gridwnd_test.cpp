// The grid window of a database, headless: cells by field kind, the user's
// edits stored into the records the rows show (also after a sort), clearing
// and colouring the rows' own records, the delete dialog's choices, the
// model's events, copy and paste between two databases, and the icon cell.
#include "itempanes/GridWnd.h"
#include "itempanes/tests/formwnd_fixture.h"

#include "corestore/kinds/CompressedImage.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/NodeVector.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/oledata.h"
#include "tests/support/assertions.h"
#include "wintools/DIB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <atomic>
#include <thread>

namespace {

using itempanes_test::FormFixture;

// The main window as the host is to the grid: it records deletions and the
// column properties asked for.
class CGridMainWnd : public CWnd {
public:
    // Handles the two host messages and hands the rest to CWnd. The answers differ, 1 for a
    // deletion and 0 for column properties. No node is deleted here: the pointers are just noted,
    // so the tests' database stays whole after a deletion has been asked for.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_QBX_DELETE_NODES) {
            auto* nodes = reinterpret_cast<CNodeVector*>(wParam);
            // The pointers are copied out of the sender's vector, so a test can compare them after
            // the call has returned, whatever has become of that vector.
            deleted.assign(nodes->begin(), nodes->end());
            told = static_cast<int>(lParam);
            return 1;
        }
        if (message == WM_QBX_SHOW_DB_COLUMN_PROPERTIES) {
            properties.push_back(reinterpret_cast<CNode*>(wParam));
            // The callback runs inside the message, so its changes to the field are made before
            // the sender goes on. A node that is not a field reaches it as null.
            if (onProperties)
                onProperties(dynamic_cast<CDBField*>(reinterpret_cast<CNode*>(wParam)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<CNode*> deleted;
    int told = -1;
    std::vector<CNode*> properties;
    std::function<void(CDBField*)> onProperties;   // what the user changes there
};

// Number cells are compared with the text the value itself displays, so the tests need not spell
// out how a number is formatted.
std::string DisplayOf(const CDBValue& value)
{
    std::string text;
    value.GetDisplayValue(text, 0);
    return text;
}

// A small image that is not empty: pixel (x, y) has the colour (60x, 60y, 90), which stays within
// a byte as the largest part is 3 * 60 = 180.
CCompressedImage Picture()
{
    CDIBitmap dib;
    dib.Create(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            dib.SetPixelColor(RGB(x * 60, y * 60, 90), CPoint(x, y));
    CCompressedImage image;
    image.CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false);
    return image;
}

// Fields 0 to 6 of the database are used as text, number, price, image, combo, check and date. The
// names of records 0, 1 and 2 are not in alphabetical order, so after a sort row numbers and
// record numbers part, which the sorting tests depend on.
class GridWnd : public FormFixture {
protected:
    GridWnd()
    {
        m_GridMain.CreateEx(0, 0, "grid main", RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_GridMain);
        m_pDatabase->SetGridMode(true);
        // Three records: Ann, Cy, Bo.
        while (m_pDatabase->GetCountRecord() < 3)
            m_pDatabase->AddRecord();
        // The loop above can only add records, so this catches a fixture database that already
        // starts with more than three.
        EXPECT_EQ(m_pDatabase->GetCountRecord(), 3);
        const char* names[] = {"Ann", "Cy", "Bo"};
        for (int r = 0; r < 3; ++r) {
            Set(0, r, [&](CDBValue& v) { v.SetValue(std::string(names[r]), true); });
            Set(1, r, [&](CDBValue& v) { v.SetValue(double(r + 1), true); });
        }
        // All three records get the list, but only record 0 gets a choice further down: entry 1,
        // green. Records 1 and 2 stay without one, and the tests expect an empty cell there.
        for (int r = 0; r < 3; ++r)
            Set(4, r, [](CDBValue& v) { v.SetComboList(std::vector<std::string>{"red", "green", "blue"}, false); });
        // Record 0 holds an image value with nothing in it and record 1 a real picture; the cell
        // test tells the two apart by the icon.
        Set(3, 0, [](CDBValue& v) { v.SetValue(CCompressedImage(), true); });
        Set(3, 1, [](CDBValue& v) { v.SetValue(Picture(), true); });
        Set(4, 0, [](CDBValue& v) { v.SetComboValue(1, false); });
        Set(5, 0, [](CDBValue& v) { v.SetCheckValue(true, true); });
        Set(6, 0, [](CDBValue& v) { v.SetValue(CDate(COleDateTime(2024, 3, 5, 0, 0, 0)), false); });
    }
    // The window is closed while m_GridMain is still the main window. The fixture's own main
    // window is then put back, because m_GridMain is destroyed right after this body and must not
    // remain registered.
    ~GridWnd() override
    {
        Close();
        AfxSetMainWnd(&m_Main);
    }
    // Reads the value, lets the callable alter it and writes it back with SetDBValue. The callable
    // runs before Set returns, so it may capture locals by reference. Tests that write this way
    // under an open grid call RebuildGrid before they use the cells.
    template <typename Change>
    void Set(int field, int record, Change change)
    {
        CDBValue value = Field(field)->GetDBValue(record);
        change(value);
        Field(field)->SetDBValue(record, value);
    }
    CGridWnd* OpenGrid()
    {
        // A function that returns a value cannot use ASSERT, so a failed open is reported here and
        // null is still returned. Grid passes the null on, and the tests stop at their own
        // ASSERT_NE.
        CGridWnd* wnd = Open<CGridWnd>();
        EXPECT_NE(wnd, nullptr);
        return wnd;
    }
    CQBGridCtrl* Grid(CGridWnd* wnd) { return wnd && wnd->GetGridView() ? wnd->GetGridView()->GetGrid() : nullptr; }
    // Text and Number read the record and not the cell. A test that also looks at FormatItem
    // therefore compares two separate sources.
    std::string Text(int field, int record) { return Field(field)->GetDBValue(record).GetMsgValue().GetPlainText(); }
    double Number(int field, int record)
    {
        double number = 0;
        Field(field)->GetDBValue(record).GetFloatValue(number);
        return number;
    }

    CGridMainWnd m_GridMain;
};

TEST_F(GridWnd, CellsFollowTheFieldKinds)
{
    CGridWnd* wnd = OpenGrid();
    CQBGridCtrl* grid = Grid(wnd);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetColumnCount(), 7);
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetColumnName(2), "Price");
    EXPECT_TRUE(grid->IsHeaderEnabled());
    EXPECT_EQ(grid->GetHeaderFlags(), 5u);
    EXPECT_FALSE(grid->IsEditFirstClick());
    struct Case {
        int row, column;
        CBCGPGridItem::Kind kind;
        std::string text;
        bool editable;
        bool icon;
    };
    // Nothing is sorted here, so row r shows record r, and the checks below can use the row number
    // to find the record.
    const Case cases[] = {
        {0, 0, CBCGPGridItem::Kind::Plain, "Ann", true, false},
        {2, 0, CBCGPGridItem::Kind::Plain, "Bo", true, false},
        {1, 1, CBCGPGridItem::Kind::Plain, DisplayOf(Field(1)->GetDBValue(1)), true, false},
        {0, 3, CBCGPGridItem::Kind::Plain, "", false, false},    // an empty image
        {1, 3, CBCGPGridItem::Kind::Plain, "", false, true},     // an image
        {0, 4, CBCGPGridItem::Kind::Plain, "green", true, false},
        {1, 4, CBCGPGridItem::Kind::Plain, "", true, false},     // nothing chosen
        {0, 5, CBCGPGridItem::Kind::Check, "", true, false},
        {0, 6, CBCGPGridItem::Kind::Date, "2024-03-05", true, false},
    };
    for (const Case& c : cases) {
        CBCGPGridItem* cell = grid->GetItem(c.row, c.column);
        ASSERT_NE(cell, nullptr) << c.row << "," << c.column;
        EXPECT_EQ(cell->GetKind(), c.kind) << c.column;
        EXPECT_EQ(cell->FormatItem(), c.text) << c.row << "," << c.column;
        EXPECT_EQ(grid->CanEdit(c.row, c.column), c.editable) << c.row << "," << c.column;
        // An icon cell reports the same kind as a text cell, Plain, so its class is what tells it
        // apart.
        EXPECT_EQ(dynamic_cast<CIconGridItem*>(cell) != nullptr, c.icon) << c.row << "," << c.column;
        // A cell carries its field and its row carries its record. Together these pointers lead to
        // the stored value without the row number, which is what keeps edits right after a sort.
        EXPECT_EQ(cell->GetData(), reinterpret_cast<DWORD_PTR>(Field(c.column))) << c.column;
        EXPECT_EQ(cell->GetParentRow()->GetData(), reinterpret_cast<DWORD_PTR>(m_pDatabase->GetRecord(c.row)));
    }
    EXPECT_EQ(grid->GetItem(0, 4)->GetOptions(), (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_TRUE(static_cast<CBCGPGridCheckItem*>(grid->GetItem(0, 5))->IsChecked());
    EXPECT_FALSE(static_cast<CBCGPGridCheckItem*>(grid->GetItem(1, 5))->IsChecked());
    EXPECT_EQ(static_cast<CIconGridItem*>(grid->GetItem(1, 3))->GetIcon(), kGridImageIcon);
}

TEST_F(GridWnd, EditsAreStoredIntoTheRowsRecordsByKind)
{
    CGridWnd* wnd = OpenGrid();
    CQBGridCtrl* grid = Grid(wnd);
    ASSERT_NE(grid, nullptr);
    // Sorted by name: Ann, Bo, Cy; row 1 shows record 2, whatever is current.
    grid->SetSortColumn(0, TRUE);
    ASSERT_EQ(grid->GetRow(1)->GetData(), reinterpret_cast<DWORD_PTR>(m_pDatabase->GetRecord(2)));
    // Row 1 shows record 2 while record 0 is current. A text edit that went to the current record
    // would change Ann, which the loop checks after every case.
    m_pDatabase->SetCurRecord(0);
    struct Case {
        const char* name;
        int column;
        CBCGPGridValue typed;
        std::function<void()> check;
    };
    // Taken before the cases run, because the refused number must leave both the record and the
    // cell with this text.
    const std::string before = DisplayOf(Field(2)->GetDBValue(2));
    // The cases run in order on the same row. "Bodil" still sorts between Ann and Cy, so row 1
    // would keep record 2 even if the rows were sorted again. 16777217.25 lies just above 2^24,
    // where a float holds only even whole numbers and would give 16777218. "purple" replaces the
    // stored choice 2 with -1, that is, no choice.
    const Case cases[] = {
        {"text", 0, std::string("Bodil"), [&] { EXPECT_EQ(Text(0, 2), "Bodil"); }},
        {"leading number", 1, std::string("12abc"), [&] { EXPECT_EQ(Number(1, 2), 12.0); }},
        {"past single precision", 1, std::string("16777217.25"), [&] { EXPECT_EQ(Number(1, 2), 16777217.25); }},
        {"no number keeps the value", 2, std::string("abc"),
         [&] {
             EXPECT_EQ(DisplayOf(Field(2)->GetDBValue(2)), before);
             EXPECT_EQ(grid->GetItem(1, 2)->FormatItem(), before);
         }},
        {"listed choice", 4, std::string("blue"), [&] { EXPECT_EQ(Field(4)->GetDBValue(2).GetComboValue(), 2); }},
        {"choice not listed", 4, std::string("purple"), [&] { EXPECT_EQ(Field(4)->GetDBValue(2).GetComboValue(), -1); }},
        {"check", 5, true, [&] { EXPECT_TRUE(Field(5)->GetDBValue(2).GetCheckValue()); }},
        {"date", 6, COleDateTime(2025, 12, 31, 0, 0, 0),
         [&] {
             CDate day;
             ASSERT_TRUE(Field(6)->GetDBValue(2).GetDateValue(day));
             const COleDateTime date = day;
             // The date is packed into one number, 2025 * 10000 + 12 * 100 + 31 = 20251231, so a
             // single comparison covers year, month and day.
             EXPECT_EQ(date.GetYear() * 10000 + date.GetMonth() * 100 + date.GetDay(), 20251231);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True is expected for "abc" in the price column too, so the result does not tell whether
        // a new value was stored; the case's own check does.
        ASSERT_TRUE(grid->EndEditItem(1, c.column, c.typed));
        c.check();
        // The current record was not touched.
        EXPECT_EQ(Text(0, 0), "Ann");
    }
    // The cell must show what the record now holds, here the last number typed, and not the raw
    // text of the edit.
    EXPECT_EQ(grid->GetItem(1, 1)->FormatItem(), DisplayOf(Field(1)->GetDBValue(2)));
    EXPECT_FALSE(grid->EndEditItem(1, 3, std::string("x")));
}

TEST_F(GridWnd, AfterASortClearingAndColouringHitTheRowsOwnRecords)
{
    CGridWnd* wnd = OpenGrid();
    CBCGGridView* view = wnd ? wnd->GetGridView() : nullptr;
    ASSERT_NE(view, nullptr);
    CQBGridCtrl* grid = view->GetGrid();
    // In this order no row number equals its record number, so taking one for the other hits a
    // wrong record in every row.
    grid->SetSortColumn(0, FALSE);   // Cy, Bo, Ann: rows 0, 1, 2 show records 1, 2, 0
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"text colour",
         [&] { view->SetSelectionTextColor(RGB(200, 0, 0)); },
         [&] {
             EXPECT_TRUE(Field(0)->GetDBValue(1).GetIncludeTextColor());
             EXPECT_EQ(Field(0)->GetDBValue(1).GetTextColor(), RGB(200, 0, 0));
             // Record 0 is the one that would be coloured if row 0 were taken for a record number.
             EXPECT_FALSE(Field(0)->GetDBValue(0).GetIncludeTextColor());
             EXPECT_EQ(grid->GetItem(0, 0)->GetTextColor(), RGB(200, 0, 0));
         }},
        {"back colour",
         [&] { view->SetSelectionBackColor(RGB(0, 0, 90)); },
         [&] {
             EXPECT_EQ(Field(0)->GetDBValue(1).GetBackColor(), RGB(0, 0, 90));
             EXPECT_FALSE(Field(0)->GetDBValue(0).GetIncludeBackColor());
         }},
        {"clear",
         [&] { view->ClearSelectedCells(); },
         [&] {
             EXPECT_EQ(Text(0, 1), "");
             EXPECT_EQ(Text(0, 0), "Ann");
             EXPECT_EQ(Text(0, 2), "Bo");
             EXPECT_EQ(grid->GetItem(0, 0)->FormatItem(), "");
         }},
    };
    // The cases act on the same cell one after another. Clearing comes last and empties the name
    // the grid is sorted by, yet row 0 must go on showing record 1: the rows are not sorted again,
    // and the check after the loop relies on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCurSel(CBCGPGridItemID(0, 0));
        c.act();
        c.check();
    }
    // The current record is found by its row, not by its index.
    m_pDatabase->SetCurRecord(2);
    // Record 2 stands in row 1, so the expected cell is (1, 1); using the record number as the row
    // would give (2, 1).
    m_pDatabase->SetSelFieldI(1);
    view->SyncCurrentCell(true);
    EXPECT_EQ(grid->GetCurSelItemID(), CBCGPGridItemID(1, 1));
}

// Column properties (691): the host is asked for the current cell's field
// while the grid waits; a combo column then offers the field's new entries
// and shows a renamed one, in the rows' own records after a sort; a text
// column gets no pick list; without a current cell nobody is asked.
TEST_F(GridWnd, ColumnPropertiesAskTheHostThenTheComboColumnShowsTheNewEntries)
{
    CGridWnd* wnd = OpenGrid();
    CQBGridCtrl* grid = Grid(wnd);
    ASSERT_NE(grid, nullptr);
    const UINT kColumnProperties = 691;
    // SendMessage returns after the command has been handled, so the host's list can be read at
    // once.
    wnd->SendMessage(WM_COMMAND, kColumnProperties);
    EXPECT_TRUE(m_GridMain.properties.empty()) << "no current cell";

    // Record 2 ("Bo") chose blue; the rows sorted by name put it second.
    Set(4, 2, [](CDBValue& v) { v.SetComboValue(2, false); });
    grid->SetSortColumn(0, TRUE);   // Ann, Bo, Cy
    ASSERT_EQ(grid->GetItem(1, 0)->FormatItem(), "Bo");
    // The second list names the old index of each new entry, with -1 for an added one. Ann's
    // choice 1 (green) becomes entry 2, lime, and Bo's choice 2 (blue) becomes entry 0. A failing
    // ASSERT in here leaves just the lambda, not the test.
    m_GridMain.onProperties = [&](CDBField* field) {
        ASSERT_NE(field, nullptr);
        // green renamed lime, blue moved first, black added.
        field->ChangeAllComboValue({"blue", "red", "lime", "black"}, {2, 0, 1, -1}, -1, false);
    };
    grid->SetCurSel(CBCGPGridItemID(0, 4));
    m_pDatabase->SetSelFieldI(4);   // as the grid's focus makes it
    wnd->SendMessage(WM_COMMAND, kColumnProperties);
    // Exactly one request is expected, which also shows that the command sent without a current
    // cell left no trace.
    ASSERT_EQ(m_GridMain.properties, std::vector<CNode*>{Field(4)});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid->GetItem(row, 4)->GetOptions(), (std::vector<std::string>{"blue", "red", "lime", "black"}))
            << row;
    EXPECT_EQ(grid->GetItem(0, 4)->FormatItem(), "lime") << "Ann chose green";
    EXPECT_EQ(grid->GetItem(1, 4)->FormatItem(), "blue") << "Bo's row, not record 1's";
    EXPECT_EQ(grid->GetItem(2, 4)->FormatItem(), "") << "Cy chose nothing";

    // Without a callback the host still notes the request but changes nothing, so the text column
    // is seen just as the command leaves it.
    m_GridMain.onProperties = nullptr;
    grid->SetCurSel(CBCGPGridItemID(0, 0));
    m_pDatabase->SetSelFieldI(0);
    wnd->SendMessage(WM_COMMAND, kColumnProperties);
    EXPECT_EQ(m_GridMain.properties.back(), Field(0));
    EXPECT_TRUE(grid->GetItem(0, 0)->GetOptions().empty()) << "a text cell stays free text";
}

TEST_F(GridWnd, TheDeleteDialogsChoices)
{
    CGridWnd* wnd = OpenGrid();
    CQBGridCtrl* grid = Grid(wnd);
    ASSERT_NE(grid, nullptr);
    struct Case {
        const char* name;
        UINT radio;   // 0: the preset
        int button;
        std::vector<CNode*> deleted;
        bool cleared;
    };
    // The expected nodes belong to the range selected below, columns 0 to 1 and rows 1 to 2. The
    // host removes none of them, so these pointers stay valid from case to case.
    const Case cases[] = {
        {"preset clears", 0, IDOK, {}, true},
        {"records", CDelModeSelectDlg::kRecordsId, IDOK, {m_pDatabase->GetRecord(1), m_pDatabase->GetRecord(2)}, false},
        {"fields", CDelModeSelectDlg::kFieldsId, IDOK, {Field(0), Field(1)}, false},
        {"grid", CDelModeSelectDlg::kGridId, IDOK, {m_pDatabase}, false},
        {"cancel", CDelModeSelectDlg::kRecordsId, IDCANCEL, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case clears this name. It is put back before each case, so the check at the
        // end of the loop tells what this case did and not an earlier one.
        Set(0, 1, [](CDBValue& v) { v.SetValue(std::string("Cy"), true); });
        wnd->GetGridView()->RebuildGrid();
        m_GridMain.deleted.clear();
        // The range is given as left column, top row, right column, bottom row, with both ends
        // included.
        grid->SelectRange(CBCGPGridRange(0, 1, 1, 2));
        // Stays -1 if the dialog does not open or has no button checked, which then fails the
        // comparison with kClear.
        int preset = -1;
        // The script must be queued before OnGridDelete, which opens the dialog and runs it. The
        // value it returns stands for the button pressed.
        m_Prompt.QueueDialogScript([&](CDialog& dialog) {
            // The four radio buttons have consecutive ids from kRecordsId on, so the preset is
            // kept as an offset from that id, and kClear is compared as such an offset.
            for (int i = 0; i < 4; ++i) {
                auto* b = dynamic_cast<CButton*>(dialog.GetDlgItem(CDelModeSelectDlg::kRecordsId + i));
                if (b && b->GetCheck() == BST_CHECKED)
                    preset = i;
            }
            if (c.radio)
                ui::CheckRadioOfGroup(*dynamic_cast<CButton*>(dialog.GetDlgItem(c.radio)));
            return c.button;
        });
        wnd->OnGridDelete();
        EXPECT_EQ(preset, CDelModeSelectDlg::kClear);
        EXPECT_EQ(m_GridMain.deleted, c.deleted);
        // The count keeps its value from the last message, so it says something only where this
        // case has sent one.
        if (!c.deleted.empty()) {
            EXPECT_EQ(m_GridMain.told, static_cast<int>(c.deleted.size()));
        }
        EXPECT_EQ(Text(0, 1).empty(), c.cleared);
    }
}

}  // namespace

namespace {

// A memory DC of the size, white.
class CWhiteDC : public CDC {
public:
    CWhiteDC(int width, int height)
    {
        CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(GetSafeHdc(), width, height);
        // The DC's first bitmap is kept so that the destructor can select it again.
        m_old = ::SelectObject(GetSafeHdc(), m_bitmap);
        ::FillSolidRect(GetSafeHdc(), CRect(0, 0, width, height), RGB(255, 255, 255));
    }
    // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the old one
    // goes back first. The DC still exists here, as the base class destructor runs afterwards.
    ~CWhiteDC() override
    {
        ::SelectObject(GetSafeHdc(), m_old);
        DeleteObject(m_bitmap);
    }
    COLORREF Pixel(int x, int y) const { return ::GetPixel(GetSafeHdc(), x, y); }

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST(IconGridItem, DrawsItsIconInTheSquareAtTheLeftAndNeverEdits)
{
    RegisterGridCellImages();
    CImageList images;
    // The strip is cut into images 16 pixels wide, and pixels of the light grey given last become
    // transparent.
    ASSERT_TRUE(images.Create(IDB_GRID_CELL_IMAGES, 16, 0, RGB(192, 192, 192)));
    ASSERT_EQ(images.GetImageCount(), 7);
    CIconGridItem cell(images, kGridImageIcon);
    EXPECT_FALSE(cell.IsAllowEdit());
    EXPECT_EQ(cell.FormatItem(), "");
    std::vector<COLORREF> pixels;
    std::vector<bool> transparent;
    ASSERT_TRUE(images.GetImagePixels(kGridImageIcon, pixels, transparent));
    struct Case {
        CRect rect;
    };
    // A 40 x 18 rectangle, at the origin and elsewhere: the icon stands in
    // (1, 1) to (17, 17) of it, whatever its width.
    for (const CRect rect : {CRect(0, 0, 40, 18), CRect(10, 5, 50, 23), CRect(3, 2, 80, 20)}) {
        // A new white DC for each rectangle, large enough for all three, so a pixel that is not
        // white was drawn by this call.
        CWhiteDC dc(100, 40);
        cell.OnDrawValue(&dc, rect);
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The pixels are stored row by row: (3, 2) is entry 2 * 16 + 3 = 35.
                const std::size_t i = static_cast<std::size_t>(y * 16 + x);
                const COLORREF seen = dc.Pixel(rect.left + 1 + x, rect.top + 1 + y);
                // A transparent pixel must leave the background as it was, not paint the mask
                // colour over it.
                if (transparent[i]) {
                    EXPECT_EQ(seen, RGB(255, 255, 255)) << x << "," << y;
                } else {
                    EXPECT_EQ(seen, pixels[i]) << x << "," << y;
                    ++drawn;
                }
            }
        // Guards the loop above, which would also pass for an icon that is wholly transparent and
        // draws nothing. At least 101 of the 256 pixels must have been compared with a colour.
        EXPECT_GT(drawn, 100);
        // Beside the icon the cell must stay white: for the rectangle from 10 to 50 these are
        // column 10 and columns 27 to 49.
        for (int y = rect.top; y < rect.bottom; ++y) {
            EXPECT_EQ(dc.Pixel(rect.left, y), RGB(255, 255, 255));
            for (int x = rect.left + 17; x < rect.right; ++x)
                ASSERT_EQ(dc.Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
        }
    }
    // In a grid the cell is never edited, read-only or not.
    CBCGPGridCtrl grid;
    grid.InsertColumn(0, "photo", 40);
    CBCGPGridRow* row = grid.CreateRow(1);
    row->ReplaceItem(0, new CIconGridItem(images, kGridImageIcon));
    grid.AddRow(row);
    // Both ways in are tried: whether an edit may start, and whether a typed value is taken
    // although none was started.
    EXPECT_FALSE(grid.CanEdit(0, 0));
    EXPECT_FALSE(grid.EndEditItem(0, 0, std::string("typed")));
}

TEST_F(GridWnd, ModelEventsRebuildOrInsertAsThePartsOfTheGridChange)
{
    CGridWnd* wnd = OpenGrid();
    CQBGridCtrl* grid = Grid(wnd);
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> told;
    // Only resets and inserted rows are noted, the latter with the first row's number; other
    // changes are ignored and cannot upset the comparison.
    grid->SetChangeListener([&](CBCGPGridCtrl::Change change, int first, int) {
        if (change == CBCGPGridCtrl::Change::Reset)
            told.push_back("reset");
        else if (change == CBCGPGridCtrl::Change::RowsInserted)
            told.push_back("row " + std::to_string(first));
    });
    // The event is a local object, built and destroyed before the lambda returns, so its whole
    // life lies within one case.
    auto raise = [&](CQBEvent::Type type, CNode* node, CNode* parent) {
        CQBEvent event(&Doc(), type, std::make_unique<CQBEvNode>(node, node, parent), false, true);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> told;
        int rows;
    };
    // The cases build on each other, with 3 rows growing to 4 and 5, staying at 5 for the new
    // field and falling back to 4. A record put in at 0 resets the grid, while one put in at 2 is
    // told as a single new row.
    const Case cases[] = {
        {"record at the top",
         [&] {
             auto* record = dynamic_cast<CDBRecordNode*>(Doc().CreateNode(NT_DB_RECORD, true));
             m_pDatabase->InsertRecord(0, record);
         },
         {"reset"}, 4},
        {"record further down",
         [&] {
             auto* record = dynamic_cast<CDBRecordNode*>(Doc().CreateNode(NT_DB_RECORD, true));
             m_pDatabase->InsertRecord(2, record);
         },
         {"row 2"}, 5},
        {"a field", [&] { m_pDatabase->AddField(static_cast<NODETYPE>(15)); }, {"reset"}, 5},
        {"a record removed inside a removal of several",
         [&] {
             CNode* record = m_pDatabase->GetRecord(4);
             // The outer event lives until this lambda returns, so the removal happens inside it.
             // While it lasts the grid must stay silent; the one reset is expected when it ends,
             // and is compared after the act.
             CQBEvent outer(&Doc(), static_cast<CQBEvent::Type>(CGridWnd::kEventNodesRemoving),
                            std::make_unique<CQBEvNode>(record, record, m_pDatabase), false, true);
             m_pDatabase->RemoveRecord(4);
             EXPECT_TRUE(told.empty());
         },
         {"reset"}, 4},
        {"an item elsewhere", [&] { raise(CQBEvent::ET_NODE_INSERTED, m_pFirst, m_pFirst->GetParent()); }, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        c.act();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(grid->GetRowCount(), c.rows);
        EXPECT_EQ(grid->GetColumnCount(), m_pDatabase->GetCountField());
        // Whichever way the grid was updated, each row must be tied to the record of the same
        // number, as no sort is set.
        for (int r = 0; r < grid->GetRowCount(); ++r)
            EXPECT_EQ(grid->GetRow(r)->GetData(), reinterpret_cast<DWORD_PTR>(m_pDatabase->GetRecord(r))) << r;
    }
}

}  // namespace

namespace {

// A second database beside the fixture's, in its own grid window: the source
// of copies.
class GridCopies : public GridWnd {
protected:
    GridCopies()
    {
        m_pSource = dynamic_cast<CDataBaseNode*>(Doc().CreateNode(NT_DATABASE, true));
        m_pSource->SetCaption("Source");
        m_pSource->SetGridMode(true);
        m_File.GetFileItem()->AddNode(m_pSource);
    }
    // The source window exists only after FillSource. It is destroyed here, before the members and
    // the base fixture go.
    ~GridCopies() override
    {
        if (m_SourceWnd.GetSafeHwnd())
            m_SourceWnd.DestroyWindow();
    }
    // The source's fields of the kinds, records of the texts (a number
    // field takes the text as a number, a check "1" as ticked).
    void FillSource(const std::vector<int>& kinds, const std::vector<std::vector<std::string>>& records)
    {
        for (int kind : kinds)
            m_pSource->AddField(static_cast<NODETYPE>(kind))->SetCaption("k" + std::to_string(kind));
        // Only missing records are added, so a source that is used again must be emptied first, as
        // the pasting test does.
        while (m_pSource->GetCountRecord() < static_cast<int>(records.size()))
            m_pSource->AddRecord();
        for (std::size_t r = 0; r < records.size(); ++r)
            for (std::size_t f = 0; f < kinds.size(); ++f) {
                CDBField* field = m_pSource->GetField(static_cast<int>(f));
                CDBValue value = field->GetDBValue(static_cast<int>(r));
                const std::string& text = records[r][f];
                // Kind 16 is read with std::stod, which throws on text that is no number, so the
                // records given for it must be numeric.
                if (kinds[f] == 16)
                    value.SetValue(std::stod(text), true);
                else if (kinds[f] == 20)
                    value.SetCheckValue(text == "1", true);
                else
                    value.SetValue(text, true);
                field->SetDBValue(static_cast<int>(r), value);
            }
        // The window is made after the data, so its grid starts out with all fields and records.
        // It must not exist already; a test that fills the source again destroys it first.
        ASSERT_TRUE(Make(m_SourceWnd, m_pSource, RECT{0, 0, 300, 200}));
    }
    // Copies the source's whole grid.
    bool CopySource()
    {
        // Needs the window that FillSource makes.
        CQBGridCtrl* grid = m_SourceWnd.GetGridView()->GetGrid();
        grid->SelectRange(CBCGPGridRange(0, 0, grid->GetColumnCount() - 1, grid->GetRowCount() - 1));
        return m_SourceWnd.OnEditCopy();
    }
    int FileItems() { return static_cast<int>(m_File.GetFileItem()->GetChildrenCount(0)); }

    CDataBaseNode* m_pSource = nullptr;
    CGridWnd m_SourceWnd;
};

TEST_F(GridCopies, PastesBetweenDatabasesByKindThenAsTextThenNotAtAll)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<std::vector<std::string>> records;
        int row, column;   // the target cell
        std::vector<std::string> names;   // the target's text field after
        std::vector<double> counts;       // its number field after
        bool layoutMessage;
    };
    // In the second case the paste starts at the last row, so x and 7 land there and the second
    // record is dropped. In the last case the text column alone would fit, but the paste is
    // refused as a whole and Ann stays.
    const Case cases[] = {
        {"same kinds", {15, 16}, {{"x", "7"}, {"y", "8.5"}}, 1, 0, {"Ann", "x", "y"}, {1, 7, 8.5}, false},
        {"larger than the room", {15, 16}, {{"x", "7"}, {"y", "8.5"}}, 2, 0, {"Ann", "Cy", "x"}, {1, 2, 7}, false},
        {"smaller than the room", {15}, {{"x"}}, 0, 0, {"x", "Cy", "Bo"}, {1, 2, 3}, false},
        {"second kind differs: text into a number column", {15, 20}, {{"x", "1"}}, 0, 0, {"Ann", "Cy", "Bo"},
         {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both windows are closed before the fields and records beneath them are changed; each
        // case then opens a fresh grid on the new data.
        Close();
        if (m_SourceWnd.GetSafeHwnd())
            m_SourceWnd.DestroyWindow();
        while (m_pSource->GetCountField() > 0)
            m_pSource->RemoveField(0);
        while (m_pSource->GetCountRecord() > 0)
            m_pSource->RemoveRecord(0);
        for (int r = 0; r < 3; ++r) {
            Set(0, r, [&](CDBValue& v) { v.SetValue(std::string(r == 0 ? "Ann" : r == 1 ? "Cy" : "Bo"), true); });
            Set(1, r, [&](CDBValue& v) { v.SetValue(double(r + 1), true); });
        }
        FillSource(c.kinds, c.records);
        CGridWnd* target = OpenGrid();
        ASSERT_NE(target, nullptr);
        // Counted once the source is filled and the target is open, so a later difference can only
        // come from the copy or the paste.
        const int items = FileItems();
        const std::size_t indexed = Doc().GetNodeMapCount();
        ASSERT_TRUE(CopySource());
        EXPECT_EQ(FileItems(), items);
        EXPECT_EQ(Doc().GetNodeMapCount(), indexed) << "the copy's database stayed in the document";
        const std::size_t prompts = Prompts().size();
        target->GetGridView()->GetGrid()->SetCurSel(CBCGPGridItemID(c.row, c.column));
        target->OnEditPaste();
        std::vector<std::string> names;
        std::vector<double> counts;
        for (int r = 0; r < 3; ++r) {
            names.push_back(Text(0, r));
            counts.push_back(Number(1, r));
            // The cells show what the records hold.
            EXPECT_EQ(target->GetGridView()->GetGrid()->GetItem(r, 0)->FormatItem(), names.back());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(counts, c.counts);
        const std::vector<std::string> told = Prompts();
        // Prompts pile up over the cases, so the last one counts only if the list has grown since
        // this paste began.
        const bool layout = told.size() > prompts && told.back() == "Data on the Clipboard does not match the Database layout.";
        EXPECT_EQ(layout, c.layoutMessage);
        // Neither the copy nor the paste leaves an item behind.
        EXPECT_EQ(FileItems(), items);
        EXPECT_EQ(Doc().GetNodeMapCount(), indexed) << "the pasted database stayed in the document";
    }
}

TEST_F(GridCopies, TextPastesIntoTextCellsCutToTheGridAndRefusesWhatIsNotUtf8)
{
    FillSource({15}, {{"s"}});
    CGridWnd* target = OpenGrid();
    ASSERT_NE(target, nullptr);
    CQBGridCtrl* grid = target->GetGridView()->GetGrid();
    auto offer = [](const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        // Formats left from an earlier copy are dropped, so that the paste finds text and nothing
        // it might prefer to it.
        EmptyClipboard();
        // Once this succeeds the clipboard owns the block, so it is not freed here.
        SetClipboardData(CF_TEXT, GlobalBlockOf(bytes.data(), bytes.size()));
        CloseClipboard();
    };
    struct Case {
        const char* name;
        std::string text;
        int row;
        std::vector<std::string> names;
        const char* message;
    };
    const std::string longText(100000, 'z');
    // CR LF, LF and CR each end a line, which gives p, q, r and s; from row 1 there is room for p
    // and q. The tab sends q to the number column, so p is not stored either. The byte E9 opens a
    // three-byte UTF-8 sequence that does not follow, so the text is refused.
    const Case cases[] = {
        {"one cell", "Dora", 1, {"Ann", "Dora", "Bo"}, nullptr},
        {"lines below the last row are left out", "p\r\nq\nr\rs\n", 1, {"Ann", "p", "q"}, nullptr},
        {"a tab reaches the number column", "p\tq", 0, {"Ann", "Cy", "Bo"},
         "Data on the Clipboard does not match the Database layout."},
        {"any length", longText, 2, {"Ann", "Cy", longText}, nullptr},
        {"not UTF-8", std::string("caf\xe9"), 0, {"Ann", "Cy", "Bo"},
         "The text on the Clipboard is not Unicode (UTF-8) text and cannot be pasted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 3; ++r)
            Set(0, r, [&](CDBValue& v) { v.SetValue(std::string(r == 0 ? "Ann" : r == 1 ? "Cy" : "Bo"), true); });
        target->GetGridView()->RebuildGrid();
        offer(c.text);
        const std::size_t prompts = Prompts().size();
        grid->SetCurSel(CBCGPGridItemID(c.row, 0));
        target->OnEditPaste();
        std::vector<std::string> names;
        for (int r = 0; r < 3; ++r)
            names.push_back(Text(0, r));
        EXPECT_EQ(names, c.names);
        const std::vector<std::string> told = Prompts();
        if (c.message) {
            // ASSERT and not EXPECT, because back() on an empty list is undefined.
            ASSERT_GT(told.size(), prompts);
            EXPECT_EQ(told.back(), c.message);
        } else {
            EXPECT_EQ(told.size(), prompts);
        }
    }
}

TEST_F(GridCopies, ACutWhoseCopyFailedClearsNothing)
{
    FillSource({15}, {{"keep"}});
    CQBGridCtrl* grid = m_SourceWnd.GetGridView()->GetGrid();
    grid->SetCurSel(CBCGPGridItemID(0, 0));
    // Another thread holds the clipboard: the copy cannot be made.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        held = OpenClipboard(nullptr) != FALSE;
        // The clipboard has to stay open during the cut and be closed by the thread that opened
        // it, so the holder waits here instead of returning.
        while (!release)
            std::this_thread::yield();
        if (held)
            CloseClipboard();
    });
    // The cut may start only when the other thread really has the clipboard; otherwise the copy
    // could succeed and the cell would rightly be cleared.
    while (!held)
        std::this_thread::yield();
    {
        // The expected assertion is limited to this block, so it does not cover the second cut.
        testsupport::CExpectedAssertions failedCopy({"bOk"});
        m_SourceWnd.OnEditCut();
    }
    release = true;
    // Joining before the second cut makes certain that the clipboard has been closed.
    holder.join();
    // Read through the source's own field, since Text looks into the fixture's database.
    EXPECT_EQ(m_pSource->GetField(0)->GetDBValue(0).GetMsgValue().GetPlainText(), "keep");
    // Once the clipboard is free the cut clears.
    m_SourceWnd.OnEditCut();
    EXPECT_EQ(m_pSource->GetField(0)->GetDBValue(0).GetMsgValue().GetPlainText(), "");
}

}  // namespace

namespace {

TEST_F(GridCopies, ASelectorColumnOrCellFillsTheFieldsCellsDownFromTheTarget)
{
    CGridWnd* target = OpenGrid();
    ASSERT_NE(target, nullptr);
    CQBGridCtrl* grid = target->GetGridView()->GetGrid();
    CClipboardManager& clipboard = Doc().GetClipboardManager();
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        CClipboardManager::FormatIndex format;
        int row, column;
        std::vector<std::string> names;
        bool layoutMessage;
    };
    // Starting at row 1, the column a to d fills records 1 and 2 with a and b, and the rest is
    // left out. The last case is refused although "5" and "6" would read as numbers: these formats
    // go into text fields.
    const Case cases[] = {
        {"a column longer than the room", {"a", "b", "c", "d"}, CClipboardManager::CF_QBX_SELECTOR_COLUMN, 1, 0,
         {"Ann", "a", "b"}, false},
        {"a cell", {"z"}, CClipboardManager::CF_QBX_SELECTOR_CELL, 2, 0, {"Ann", "Cy", "z"}, false},
        {"a column into a number field", {"5", "6"}, CClipboardManager::CF_QBX_SELECTOR_COLUMN, 0, 1,
         {"Ann", "Cy", "Bo"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 3; ++r)
            Set(0, r, [&](CDBValue& v) { v.SetValue(std::string(r == 0 ? "Ann" : r == 1 ? "Cy" : "Bo"), true); });
        target->GetGridView()->RebuildGrid();
        // The texts are put on the clipboard directly in the wanted format, so the source database
        // and its window play no part here.
        ASSERT_TRUE(clipboard.Copy(c.texts, clipboard.GetFormat(c.format)));
        const std::size_t prompts = Prompts().size();
        grid->SetCurSel(CBCGPGridItemID(c.row, c.column));
        target->OnEditPaste();
        std::vector<std::string> names;
        for (int r = 0; r < 3; ++r) {
            names.push_back(Text(0, r));
            EXPECT_EQ(grid->GetItem(r, 0)->FormatItem(), names.back());
        }
        EXPECT_EQ(names, c.names);
        // Record 0's number is the target cell of the last case and must still be the 1 set by the
        // fixture; the other cases must not touch it either.
        EXPECT_EQ(Number(1, 0), 1.0);
        EXPECT_EQ(Prompts().size() > prompts, c.layoutMessage);
    }
}

}  // namespace
