/*
 * Shows a database item as a grid, a column for each field and a row for each record, and carries
 * edits, colours, deletions and clipboard blocks between the two. The window makes a document
 * template, whose frame holds the view with the grid; the view finds the database by walking back
 * up its parents. Cells and rows carry raw pointers to their field and record, which keeps them
 * matched after a sort but ties them to the life of those nodes. Model changes arrive in
 * OnEventEnd and rebuild or refresh the grid, while a newly current cell is reported to the main
 * window.
 */
#include "itempanes/GridWnd.h"

#include "corestore/kinds/DBImageField.h"
#include "itempanes/FormMenus.h"
#include "corestore/document/QBX.h"
#include "foundation/QBXException.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeVector.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/oledata.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/unicode.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/ColorMenuButton.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <mutex>

namespace {

constexpr NODETYPE kText = static_cast<NODETYPE>(15);
constexpr NODETYPE kNumber = static_cast<NODETYPE>(16);
constexpr NODETYPE kCurrency = static_cast<NODETYPE>(17);
constexpr NODETYPE kCombo = static_cast<NODETYPE>(19);
constexpr NODETYPE kCheck = static_cast<NODETYPE>(20);
constexpr NODETYPE kDate = static_cast<NODETYPE>(21);

constexpr DWORD kHeaderFlags = BCGP_GRID_HEADER_MOVE_ITEMS | BCGP_GRID_HEADER_SORT;   // 5
constexpr DWORD kSelectOne = SM_SINGE_SEL_GROUP | SM_SET_ACTIVE_ITEM;                 // 0x88

constexpr COLORREF kSilver = RGB(192, 192, 192);
// The model's event of the item made current.
constexpr int kEventCurrentItem = 18;

CWnd* MainWindow()
{
    return AfxGetMainWnd();
}

// The host deletes the items (asking first) while the message is sent.
void AskToDelete(CNodeVector& nodes)
{
    // The message carries a pointer to the caller's local vector, so it must be sent and not
    // posted: the vector is gone once the caller returns. An empty list is sent too, with a count
    // of 0.
    if (CWnd* main = MainWindow())
        main->SendMessage(WM_QBX_DELETE_NODES, reinterpret_cast<WPARAM>(&nodes), static_cast<LPARAM>(nodes.size()));
}

CDBField* FieldOf(const CBCGPGridItem* cell)
{
    return cell ? reinterpret_cast<CDBField*>(cell->GetData()) : nullptr;
}

CDBRecordNode* RecordOf(const CBCGPGridRow* row)
{
    return row ? reinterpret_cast<CDBRecordNode*>(row->GetData()) : nullptr;
}

bool IsEmptyImage(const CDBValue& value)
{
    return value.GetImageValue().IsEmpty();
}

std::string ComboText(const CDBValue& value)
{
    // The selection is an index into the value's own list. One outside the list, such as -1, shows
    // as an empty cell.
    const int selected = value.GetComboValue();
    if (selected < 0 || selected >= value.GetComboListSize())
        return {};
    return value.GetComboListValueAt(selected);
}

void AddComboOptions(CBCGPGridItem& cell, const CDBValue& value)
{
    std::vector<std::string> entries;
    value.GetComboList(entries);
    // A list without entries still gets one empty option, which keeps the cell a pick list.
    if (entries.empty()) {
        cell.AddOption("", FALSE);
        return;
    }
    for (const std::string& entry : entries)
        cell.AddOption(entry, FALSE);
}

// Only colours the value says it includes are applied; the rest stay the grid's own. FALSE leaves
// out the redraw, as the cell is still being built.
void SetColours(CBCGPGridItem& cell, const CDBValue& value)
{
    if (value.GetIncludeTextColor())
        cell.SetTextColor(value.GetTextColor(), FALSE);
    if (value.GetIncludeBackColor())
        cell.SetBackgroundColor(value.GetBackColor(), FALSE);
}

std::string DisplayText(const CDBValue& value)
{
    std::string text;
    value.GetDisplayValue(text, 0);
    return text;
}

// The leading number of the text in double precision, in the C locale
// (blanks and a plus sign before it are passed over); false when the text
// does not begin with a finite number.
bool LeadingNumber(const std::string& text, double& number)
{
    // from_chars takes neither blanks nor a plus sign in front, hence the two skips. " +12.5 kg"
    // gives 12.5 and "1,234" gives 1, while "abc" fails. "1e400" is out of range and "inf" is
    // parsed but not finite, so both are refused.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::general);
    return error == std::errc() && stop != begin && std::isfinite(number);
}

}  // namespace

// ---- The icon cell ----------------------------------------------------------------------------

namespace {

// The strip of resource 45: seven pictures of the cells' marks on silver;
// picture 6, the image mark, a framed picture with a sun and a hill.
std::vector<COLORREF> GridCellStrip()
{
    constexpr int kWidth = 16 * 7;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(kWidth * 16), kSilver);
    auto put = [&](int picture, int x, int y, COLORREF colour) {
        // The strip is one bitmap 112 pixels wide, stored row by row. Pixel (1, 2) of picture 6 is
        // at 2 * 112 + 6 * 16 + 1 = 321.
        pixels[static_cast<std::size_t>(y * kWidth + picture * 16 + x)] = colour;
    };
    // A black dash goes into all seven pictures first; the loop below then paints over the one in
    // the image picture.
    for (int picture = 0; picture < 7; ++picture)
        for (int i = 3; i < 13; ++i)
            put(picture, i, 8, RGB(0, 0, 0));
    constexpr int kIcon = kGridImageIcon;
    for (int y = 2; y < 14; ++y)
        for (int x = 1; x < 15; ++x) {
            const bool frame = y == 2 || y == 13 || x == 1 || x == 14;
            COLORREF colour = frame ? RGB(0, 0, 128) : RGB(255, 255, 255);
            // The hill rises towards the middle by a third of the distance from the nearer side:
            // at x = 2 it is green from y = 10 down, at x = 7 from y = 8 down.
            if (!frame && y > 9 - (x > 7 ? 14 - x : x) / 3)
                colour = RGB(0, 128, 0);
            // A squared distance of at most 2 from (10, 5) covers the 3 by 3 pixels from (9, 4) to
            // (11, 6), which stay clear of the hill.
            if (!frame && (x - 10) * (x - 10) + (y - 5) * (y - 5) <= 2)
                colour = RGB(255, 200, 0);
            put(kIcon, x, y, colour);
        }
    return pixels;
}

}  // namespace

void RegisterGridCellImages()
{
    // Made by the first call and kept until the process ends. RebuildGrid calls this before it
    // loads the image list, which looks the strip up by its resource number.
    static CImageResource* strip =
        new CImageResource(CImageResource::Kind::Bitmap, IDB_GRID_CELL_IMAGES, 16 * 7, 16, GridCellStrip());
    (void)strip;
}

CIconGridItem::CIconGridItem(const CImageList& images, int icon) : CBCGPGridItem(std::string()), m_nIcon(icon)
{
    // The cell's own copy of the pictures, each with its mask.
    const CSize size = images.GetImageSize();
    if (images.IsCreated() && size.cx > 0 && size.cy > 0 && m_Images.Create(size.cx, size.cy, ILC_MASK, 0, 1)) {
        for (int i = 0; i < images.GetImageCount(); ++i) {
            HICON icon = images.ExtractIcon(i);
            if (!icon)
                continue;
            m_Images.Add(icon);
            // ExtractIcon hands over a new icon that the caller owns, and the image list keeps its
            // own copy of the picture, so the icon is destroyed after each Add; otherwise one
            // handle would leak a picture.
            DestroyIcon(icon);
        }
    }
    AllowEdit(FALSE);
}

CIconGridItem::~CIconGridItem()
{
    m_Images.DeleteImageList();
}

void CIconGridItem::OnDrawValue(CDC* dc, CRect rect)
{
    if (!dc)
        return;
    // A square as tall as the rectangle at its left, 1 pixel inside: the
    // icon does not stretch with the column.
    CRect square(rect.left, rect.top, rect.left + (rect.bottom - rect.top), rect.bottom);
    // For a cell 18 pixels high whose left edge is 100, the square runs from 100 to 118 and
    // shrinks to 101 to 117, so the icon is drawn from x = 101.
    square.DeflateRect(1, 1);
    m_Images.Draw(dc, m_nIcon, CPoint(square.left, square.top), ILD_TRANSPARENT);
    m_dwDrawState = 0;
}

// ---- The grid control ---------------------------------------------------------------------------

void CQBGridCtrl::ForgetLastCurrentCell()
{
    // The pointer is only compared, not followed. It has to go before the cells are deleted: a new
    // cell may get the same address, and OnCurrentCellChanged would then take it for the old one
    // and report nothing.
    m_pLastCurCell = nullptr;
}

// Carries an edit from the cell to the model. It takes a copy of the record's value, changes the
// part that fits the field's kind and stores the copy, so what the edit does not touch, such as
// colours and the combo list, is kept. RefreshCell goes the other way.
void CQBGridCtrl::OnCellValueChanged(CBCGPGridItem* item, int row, int column)
{
    (void)column;
    if (!item)
        return;
    CDBField* field = FieldOf(item);
    if (!field) {
        QBX_ASSERT(!"pDBField");
        return;
    }
    auto* view = dynamic_cast<CBCGGridView*>(GetParent());
    CDataBaseNode* database = view ? view->GetDatabase() : nullptr;
    if (!database)
        return;
    // The edited row's own record: the current record follows the current
    // cell, but the row says which record it shows.
    int record = view->RecordIndexOfRow(row);
    // Without a record on the row the database's current one is used; if that is missing as well,
    // the edit is not stored.
    if (record < 0)
        record = database->GetCurRecordI();
    if (record < 0)
        return;
    const CBCGPGridValue& typed = item->GetValue();
    CDBValue value = field->GetDBValue(record);
    switch (static_cast<int>(field->GetNodeType())) {
    case kText: value.SetValue(GridValueText(typed), true); break;
    case kNumber:
    case kCurrency: {
        double number = 0;
        // Text that does not start with a number leaves the stored value alone. The cell is then
        // written from the value in both cases: "abc" turns back into the old number, and "12 pcs"
        // is shown as 12 in the field's own format.
        if (LeadingNumber(GridValueText(typed), number))
            value.SetValue(number, true);
        item->SetValue(DisplayText(value), TRUE);
        break;
    }
    case kCheck: {
        // A typed value that is not a truth value counts as unchecked.
        const auto* truth = std::get_if<bool>(&typed);
        value.SetCheckValue(truth && *truth, true);
        break;
    }
    case kDate:
        // When the cell holds no date the stored one stays.
        if (const auto* date = std::get_if<COleDateTime>(&typed))
            value.SetValue(CDate(*date), false);
        break;
    case kCombo: {
        // The value keeps the number of the chosen entry, not its text, so the typed text is
        // looked up in the value's list.
        value.SetComboValue(value.FindInComboList(GridValueText(typed)), false);
        break;
    }
    default: break;
    }
    field->SetDBValue(record, value);
    database->SetDirty(true, true, true);
}

void CQBGridCtrl::OnCurrentCellChanged(const CBCGPGridRange&, BOOL)
{
    // The grid may report the same cell again; the remembered pointer filters that out. When no
    // cell is current nothing is sent, but the null is remembered, so a return to the earlier cell
    // is reported. The message goes to the view, which handles it in OnCurDbItemChanged.
    CBCGPGridItem* current = GetCurSelItem();
    if (current == m_pLastCurCell)
        return;
    CBCGPGridRow* row = GetCurSelRow();
    if (current && row && GetParent())
        GetParent()->SendMessage(WM_QBX_CUR_DB_ITEM_CHANGED, static_cast<WPARAM>(current->GetData()),
                                 static_cast<LPARAM>(row->GetData()));
    m_pLastCurCell = current;
}

// ---- The view -----------------------------------------------------------------------------------

CBCGPGridCtrl* CBCGGridView::CreateGrid()
{
    return new CQBGridCtrl;
}

void CBCGGridView::OnInitialUpdate()
{
    CBCGPGridView::OnInitialUpdate();
    CQBGridCtrl* grid = GetGrid();
    if (!grid)
        return;
    grid->EnableHeader(TRUE, kHeaderFlags);
    grid->EnableMarkSortedColumn(TRUE, TRUE);
    grid->SetEditFirstClick(FALSE);
    RebuildGrid();
}

// Goes from the view to its frame, to the grid window, and to that window's node. The result is
// null while one of these links is missing or when the node is not a database, so callers test it.
CDataBaseNode* CBCGGridView::GetDatabase() const
{
    auto* frame = dynamic_cast<CGridFrame*>(GetParent());
    if (!frame) {
        QBX_ASSERT(!"pMainFrame");
        return nullptr;
    }
    auto* window = dynamic_cast<CGridWnd*>(frame->GetParent());
    return window ? dynamic_cast<CDataBaseNode*>(window->GetNode()) : nullptr;
}

CDBRecordNode* CBCGGridView::RecordOfRow(int row) const
{
    CQBGridCtrl* grid = GetGrid();
    return grid ? RecordOf(grid->GetRow(row)) : nullptr;
}

// Asks the database for the position each time, because insertions and deletions shift the records
// and a sort moves the rows. The answer is -1 when the row has no record.
int CBCGGridView::RecordIndexOfRow(int row) const
{
    CDBRecordNode* record = RecordOfRow(row);
    CDataBaseNode* database = record ? GetDatabase() : nullptr;
    return database ? database->GetRecordIndex(record) : -1;
}

// Makes a row for one record and returns it for the caller to hand to the grid. The grid must
// exist and have its columns, since the row gets as many cells as there are columns, and the
// record number must be valid. The row's plain cells are swapped for cells of the field's kind,
// and the field pointer goes into the cell's data for FieldOf.
CBCGPGridRow* CBCGGridView::BuildRow(CDataBaseNode& database, int record)
{
    CQBGridCtrl* grid = GetGrid();
    CBCGPGridRow* row = grid->CreateRow(grid->GetColumnCount());
    row->SetData(reinterpret_cast<DWORD_PTR>(database.GetRecord(record)));
    for (int j = 0; j < database.GetCountField(); ++j) {
        CDBField* field = database.GetField(j);
        if (!field)
            continue;
        const CDBValue& value = field->GetDBValue(record);
        const auto data = reinterpret_cast<DWORD_PTR>(field);
        CBCGPGridItem* cell = nullptr;
        switch (static_cast<int>(field->GetNodeType())) {
        case kText: cell = new CBCGPGridItem(value.GetMsgValue().GetPlainText()); break;
        case kNumber:
        case kCurrency: cell = new CBCGPGridItem(DisplayText(value)); break;
        case NT_DBFIELD_IMAGE:
            // An empty image keeps the row's plain cell, a filled one gets the icon. Both store
            // the field pointer here and skip the common end of the loop, so image cells take no
            // colours.
            if (IsEmptyImage(value)) {
                if (CBCGPGridItem* empty = row->GetItem(j)) {
                    empty->SetData(data);
                    empty->AllowEdit(FALSE);
                }
            } else {
                row->ReplaceItem(j, new CIconGridItem(m_Images, kGridImageIcon), FALSE);
                row->GetItem(j)->SetData(data);
            }
            continue;
        case kCombo:
            cell = new CBCGPGridItem(ComboText(value));
            AddComboOptions(*cell, value);
            break;
        case kCheck: cell = new CBCGPGridCheckItem(value.GetCheckValue()); break;
        case kDate: {
            auto* date = new CBCGPGridDateTimeItem;
            date->SetDateOnly();
            CDate day;
            if (value.GetDateValue(day))
                date->SetDate(static_cast<COleDateTime>(day), FALSE);
            cell = date;
            break;
        }
        default:
            // A field whose values carry their own kind: a number, not edited.
            if (CBCGPGridItem* other = row->GetItem(j)) {
                // The number comes from the position alone: the third column of the fifth record
                // shows 3 * 5 = 15.
                other->SetValue(static_cast<std::int32_t>((j + 1) * (record + 1)), FALSE);
                other->AllowEdit(FALSE);
                SetColours(*other, value);
            }
            continue;
        }
        // The data and colours are set while the cell is still at hand; after ReplaceItem it
        // belongs to the row. No redraw is asked for, as the row is not in the grid yet.
        cell->SetData(data);
        SetColours(*cell, value);
        row->ReplaceItem(j, cell, FALSE);
    }
    return row;
}

// Throws the whole content away and sets it up again from the database. Cell and row pointers
// taken earlier are dead after this call. It runs at the start and whenever fields or records
// change in a way that a single row or cell can't show.
void CBCGGridView::RebuildGrid()
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!database) {
        QBX_ASSERT(!"pDatabase");
        return;
    }
    if (!grid)
        return;
    if (!m_Images.IsCreated()) {
        RegisterGridCellImages();
        m_Images.Create(IDB_GRID_CELL_IMAGES, 16, 0, kSilver);
    }
    {
        // The braces end the batch before the last call, so the current cell is set on a grid that
        // already has its columns and rows.
        CBCGPGridCtrl::CBatch batch(*grid);
        grid->ForgetLastCurrentCell();
        grid->RemoveAll();
        grid->DeleteAllColumns();
        // A missing field still gets a column, nameless and 0 wide, so that column j stays field
        // j. The rest of the code uses the two numbers interchangeably.
        for (int j = 0; j < database->GetCountField(); ++j) {
            const CDBField* field = database->GetField(j);
            grid->InsertColumn(j, field ? field->GetCaption() : std::string(), field ? field->GetSizeInGrid() : 0);
        }
        // A row is built when the grid first needs it: a large database
        // opens as fast as its first screen.
        grid->AddRowsLater(database->GetCountRecord(), [this](int record) -> CBCGPGridRow* {
            // This runs later, when the row is first needed. The database is therefore looked up
            // again and the number checked against the current count; a record that is gone gives
            // no row.
            CDataBaseNode* shown = GetDatabase();
            return shown && record < shown->GetCountRecord() ? BuildRow(*shown, record) : nullptr;
        });
        CQBX* qbx = database->GetQBX();
        grid->SetReadOnly(database->IsReadOnly() || (qbx && qbx->IsReadOnlyMode()));
    }
    SyncCurrentCell(false);
}

void CBCGGridView::InsertRecordRow(int record)
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!grid || !database)
        return;
    // A new first record has no row before it to be inserted after, so the whole grid is rebuilt.
    // A number below 0 or past the end is ignored.
    if (record == 0) {
        RebuildGrid();
        return;
    }
    if (record < 0 || record >= database->GetCountRecord())
        return;
    // The rows not built yet know their records by number, which the new
    // record shifts.
    grid->MakeAllRows();
    grid->InsertRowAfter(record - 1, BuildRow(*database, record), TRUE);
}

// Writes the stored value into an existing cell and redraws it. The row's record and the cell's
// field lead to the value, so this is right after a sort too. Colours are not touched; whoever
// changes them must set them on the cell as well.
void CBCGGridView::RefreshCell(CBCGPGridItem* cell)
{
    CDBRecordNode* record = cell ? RecordOf(cell->GetParentRow()) : nullptr;
    CDBField* field = FieldOf(cell);
    CDataBaseNode* database = record && field ? GetDatabase() : nullptr;
    if (!record || !field) {
        QBX_ASSERT(!"0");
        return;
    }
    if (!database)
        return;
    const CDBValue value = field->GetDBValue(database->GetRecordIndex(record));
    switch (static_cast<int>(field->GetNodeType())) {
    case kText: cell->SetValue(value.GetMsgValue().GetPlainText(), TRUE); break;
    case kNumber:
    case kCurrency: cell->SetValue(DisplayText(value), TRUE); break;
    case NT_DBFIELD_IMAGE:
        // An icon cell draws its picture itself and has no text to renew; any other cell of an
        // image field is emptied.
        if (!dynamic_cast<CIconGridItem*>(cell))
            cell->SetValue(std::string(), TRUE);
        cell->AllowEdit(FALSE);
        break;
    case kCombo: cell->SetValue(ComboText(value), TRUE); break;
    case kCheck: cell->SetValue(value.GetCheckValue(), TRUE); break;
    case kDate:
        if (auto* date = dynamic_cast<CBCGPGridDateTimeItem*>(cell)) {
            CDate day;
            date->SetDate(value.GetDateValue(day) ? static_cast<COleDateTime>(day) : COleDateTime(), TRUE);
        }
        break;
    default: break;
    }
}

void CBCGGridView::RefreshCells(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    CQBGridCtrl* grid = GetGrid();
    if (!grid)
        return;
    // Both ends are included, and a last number below the first does nothing. PasteElement relies
    // on this: no pasted rows gives the range row to row - 1.
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            if (CBCGPGridItem* cell = grid->GetItem(row, column))
                RefreshCell(cell);
}

void CBCGGridView::GetSelectionRange(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) const
{
    // The result is the span from the first to the last selected column and row, gaps included:
    // columns 1 and 3 give 1 to 3. The two directions are found independently, and -1 in both
    // numbers of a pair means none, which callers must test before using them.
    firstRow = lastRow = firstColumn = lastColumn = -1;
    CQBGridCtrl* grid = GetGrid();
    if (!grid)
        return;
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        if (grid->IsColumnSelected(column)) {
            if (firstColumn < 0)
                firstColumn = column;
            lastColumn = column;
        }
    for (int row = 0; row < grid->GetRowCount(); ++row)
        if (grid->IsRowSelected(row)) {
            if (firstRow < 0)
                firstRow = row;
            lastRow = row;
        }
}

// Calls visit for the selected cells alone, so a selection with gaps is respected, unlike in
// GetSelectionRange. Rows without a selection are skipped whole, and the cell passed on is not
// null. The visitor must not add or remove rows, as the loop goes by row number.
template <typename Visit>
void CBCGGridView::ForSelectedCells(Visit visit) const
{
    CQBGridCtrl* grid = GetGrid();
    if (!grid)
        return;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        if (!grid->IsRowSelected(row))
            continue;
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            if (grid->IsItemSelected(row, column))
                if (CBCGPGridItem* cell = grid->GetItem(row, column))
                    visit(row, cell);
    }
}

void CBCGGridView::ClearSelectedCells()
{
    ForSelectedCells([this](int, CBCGPGridItem* cell) {
        CDBRecordNode* record = RecordOf(cell->GetParentRow());
        if (!record) {
            QBX_ASSERT(!"0");
            return;
        }
        CDataBaseNode* database = GetDatabase();
        CDBField* field = FieldOf(cell);
        if (!database || !field) {
            QBX_ASSERT(!"0");
            return;
        }
        const int index = database->GetRecordIndex(record);
        // The value is cleared on a copy and stored back. The record and the field stay, only
        // their meeting point is emptied, and the cell is then redrawn from the model.
        CDBValue value = field->GetDBValue(index);
        value.Clear();
        field->SetDBValue(index, value);
        database->SetDirty(true, true, true);
        RefreshCell(cell);
    });
}

void CBCGGridView::ColourSelection(COLORREF color, bool text)
{
    ForSelectedCells([this, color, text](int, CBCGPGridItem* cell) {
        CDBField* field = FieldOf(cell);
        CDBRecordNode* record = RecordOf(cell->GetParentRow());
        CDataBaseNode* database = GetDatabase();
        if (!field) {
            QBX_ASSERT(!"pDBField");
            return;
        }
        if (!record || !database)
            return;
        const int index = database->GetRecordIndex(record);
        CDBValue value = field->GetDBValue(index);
        // The include flag goes with the colour: SetColours ignores a colour without it, and the
        // cell would lose its colour at the next rebuild.
        if (text) {
            value.SetIncludeTextColor(true);
            value.SetTextColor(color);
        } else {
            value.SetIncludeBackColor(true);
            value.SetBackColor(color);
        }
        field->SetDBValue(index, value);
        // The cell is coloured directly because RefreshCell leaves colours alone.
        if (text)
            cell->SetTextColor(color, TRUE);
        else
            cell->SetBackgroundColor(color, TRUE);
    });
}

void CBCGGridView::SetSelectionTextColor(COLORREF color)
{
    ColourSelection(color, true);
}

void CBCGGridView::SetSelectionBackColor(COLORREF color)
{
    ColourSelection(color, false);
}

void CBCGGridView::DeleteSelectedRecords()
{
    CQBGridCtrl* grid = GetGrid();
    if (!grid)
        return;
    // The records are gathered first and sent in one message. The host may delete them during the
    // send, which rebuilds the grid, so the walk over the rows has to be finished by then.
    CNodeVector nodes;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        if (!grid->IsRowSelected(row))
            continue;
        CDBRecordNode* record = RecordOfRow(row);
        if (!record) {
            QBX_ASSERT(!"pRecord");
            continue;
        }
        nodes.push_back(record);
    }
    AskToDelete(nodes);
}

void CBCGGridView::DeleteSelectedFields()
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!grid || !database)
        return;
    CNodeVector nodes;
    for (int column = 0; column < grid->GetColumnCount(); ++column) {
        if (!grid->IsColumnSelected(column))
            continue;
        // Without rows there are no cells: the column is the field's.
        CDBField* field = grid->GetRowCount() > 0 ? FieldOf(grid->GetItem(0, column)) : database->GetField(column);
        if (field)
            nodes.push_back(field);
    }
    AskToDelete(nodes);
}

void CBCGGridView::RenameColumns()
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!grid || !database)
        return;
    // Changes the headings only; rows, widths and selection stay. The loop stops at the smaller of
    // the two counts, so neither a column nor a field past the end is asked for.
    for (int j = 0; j < grid->GetColumnCount() && j < database->GetCountField(); ++j) {
        if (const CDBField* field = database->GetField(j))
            grid->SetColumnName(j, field->GetCaption());
        grid->EnableMarkSortedColumn(TRUE, TRUE);
    }
}

void CBCGGridView::ShowColumnProperties()
{
    CQBGridCtrl* grid = GetGrid();
    CBCGPGridItem* cell = grid ? grid->GetCurSelItem() : nullptr;
    if (!cell)
        return;
    // The send returns once the host is done. The cell must not be used after it, because a
    // changed field can rebuild the grid and delete its cells. The next call therefore starts from
    // the database's selected field.
    if (CWnd* main = MainWindow())
        main->SendMessage(WM_QBX_SHOW_DB_COLUMN_PROPERTIES, static_cast<WPARAM>(cell->GetData()), 0);
    RefreshColumnOptions();
}

void CBCGGridView::RefreshColumnOptions()
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!grid || !database)
        return;
    const int column = database->GetSelFieldI();
    const CDBField* field = database->GetField(column);
    // Only a combo column has options: a text cell given the one empty
    // option would become a pick list.
    if (!field || field->GetNodeType() != kCombo)
        return;
    for (int row = 0; row < grid->GetRowCount(); ++row) {
        CBCGPGridItem* cell = grid->GetItem(row, column);
        // The list is taken from the record this row shows, since after a sort the row number is
        // not the record number.
        const int record = RecordIndexOfRow(row);
        if (!cell || record < 0)
            continue;
        // The old entries go first, otherwise each call would append the list once more.
        cell->RemoveAllOptions();
        AddComboOptions(*cell, field->GetDBValue(record));
        // A renamed entry shows its new text.
        RefreshCell(cell);
    }
}

void CBCGGridView::StoreColumnWidths()
{
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!database) {
        QBX_ASSERT(!"pDatabase");
        return;
    }
    if (!grid)
        return;
    // A width is written only when it differs, so a layout nobody changed writes nothing to the
    // fields.
    for (int j = 0; j < grid->GetColumnCount(); ++j)
        if (CDBField* field = database->GetField(j); field && field->GetSizeInGrid() != grid->GetColumnWidth(j))
            field->SetSizeInGrid(grid->GetColumnWidth(j));
}

bool CBCGGridView::HasGridFocus() const
{
    CQBGridCtrl* grid = GetGrid();
    // True only when the grid itself has the focus; a child window of the grid with the focus does
    // not count.
    return grid && CWnd::GetFocus() == grid;
}

// Makes the grid's current cell follow the database's current record and selected field. Unless
// forced, it does nothing while the grid lacks the focus; the model's own event of a new current
// item forces it.
void CBCGGridView::SyncCurrentCell(bool force)
{
    if (!force && !HasGridFocus())
        return;
    CQBGridCtrl* grid = GetGrid();
    CDataBaseNode* database = GetDatabase();
    if (!grid || !database)
        return;
    const int field = database->GetSelFieldI();
    int row = database->GetCurRecordI();
    // In a sorted grid the row number and the record number differ, so the row is searched by its
    // record. If record 4 is shown in row 0, row 0 is selected.
    if (grid->IsSortingMode()) {
        const CDBRecordNode* current = database->GetCurRecord();
        for (int i = 0; i < grid->GetRowCount(); ++i)
            if (RecordOfRow(i) == current) {
                row = i;
                break;
            }
    }
    grid->SetCurSel(CBCGPGridItemID(row, field), kSelectOne, TRUE);
    // Selecting the cell can come back through OnCurrentCellChanged and touch the database's
    // selection. The field read at the start is written last, so it is the one that stands.
    if (field != -1)
        database->SetSelFieldI(field);
}

void CBCGGridView::SetGridReadOnly(int readOnly)
{
    if (CQBGridCtrl* grid = GetGrid())
        grid->SetReadOnly(readOnly == 1);
}

// Passes the user's move to another cell on to the database and the host. Without the grid focus
// it is ignored and 1 returned, so a cell selected by SyncCurrentCell on behalf of another window
// is not reported back as a new move.
LRESULT CBCGGridView::OnCurDbItemChanged(WPARAM wParam, LPARAM lParam)
{
    if (!HasGridFocus())
        return 1;
    CDataBaseNode* database = GetDatabase();
    if (!database) {
        QBX_ASSERT(!"pDatabase");
        return 1;
    }
    auto* field = reinterpret_cast<CDBField*>(wParam);
    auto* record = reinterpret_cast<CDBRecordNode*>(lParam);
    CWnd* main = MainWindow();
    // In record mode the record becomes the host's current item and the field is just noted as
    // selected; otherwise the record is made current in the database and the field becomes the
    // host's item. The message is posted, so the host acts after the grid has finished changing
    // its selection.
    if (database->GetRecordMode()) {
        if (main)
            main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(record), 1);
        if (const int index = database->GetFieldIndex(field); index != -1)
            database->SetSelFieldI(index);
        return 0;
    }
    database->SetCurRecord(record);
    if (main)
        main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(field), 1);
    return 0;
}

LRESULT CBCGGridView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number 0 is WM_NULL. It is ruled out so that it would not be taken for the private
    // message if that number were itself 0, as after a failed registration.
    if (message != 0 && message == WM_QBX_CUR_DB_ITEM_CHANGED)
        return OnCurDbItemChanged(wParam, lParam);
    return CBCGPGridView::WindowProc(message, wParam, lParam);
}

// ---- Frame and template -----------------------------------------------------------------------------

LRESULT CGridFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The context menu belongs to the item window, which builds it in CreatePopupMenu, so the
    // frame passes the request up.
    if (message == WM_CONTEXTMENU && m_pGridWnd)
        return m_pGridWnd->SendMessage(message, wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

CGridDocTemplate::CGridDocTemplate()
    : CDocTemplate(
          kResourceId, [] { return std::make_unique<CBCGGridDoc>(); },
          [] { return std::make_unique<CGridFrame>(); }, [] { return std::make_unique<CBCGGridView>(); })
{
}

CFrameWnd* CGridDocTemplate::CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect)
{
    CFrameWnd* frame = CDocTemplate::CreateNewFrame(pDoc, pParent, rect);
    auto* grid = dynamic_cast<CGridFrame*>(frame);
    if (!grid) {
        _brtrace_("Warning: CDocTemplate couldn't create a frame.\n");
        return nullptr;
    }
    // Frame and window are linked both ways: the frame needs the window for the context menu, the
    // window needs the frame in GetGridView and OnSize. The frame is placed at the window's corner
    // with the size of the rectangle: 10, 20, 310, 220 gives 300 by 200 at 0, 0.
    grid->m_pGridWnd = m_pGridWnd;
    grid->MoveWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    if (m_pGridWnd)
        m_pGridWnd->m_pGridFrame = grid;
    return frame;
}

void CGridDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible)
{
    CDocTemplate::InitialUpdateFrame(pFrame, pDoc, makeVisible);
}

// ---- The delete dialog ----------------------------------------------------------------------------

namespace {

DialogTemplate DeleteTemplate()
{
    // WS_GROUP on the first radio button opens the group and on OK closes it. The four buttons
    // between exclude each other and share the arrow keys; without the second one the group would
    // run on into the push buttons.
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 150;
    dialog.cy = 84;
    dialog.caption = "Delete";
    dialog.fontFace = "MS Shell Dlg";
    dialog.items.emplace_back("Button", "Delete", 0xFFFF, kChild | BS_GROUPBOX, 6, 4, 80, 74);
    dialog.items.emplace_back("Button", "&Record(s)", CDelModeSelectDlg::kRecordsId,
                              kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 18, 66, 10);
    dialog.items.emplace_back("Button", "&Field(s)", CDelModeSelectDlg::kFieldsId, kChild | BS_AUTORADIOBUTTON, 14, 32,
                              66, 10);
    dialog.items.emplace_back("Button", "&Grid", CDelModeSelectDlg::kGridId, kChild | BS_AUTORADIOBUTTON, 14, 46, 66,
                              10);
    dialog.items.emplace_back("Button", "C&lear cell(s)", CDelModeSelectDlg::kClearId, kChild | BS_AUTORADIOBUTTON, 14,
                              60, 66, 10);
    dialog.items.emplace_back("Button", "&OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 94, 8, 50, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 94, 26, 50, 14);
    dialog.items.emplace_back("Button", "&Help", CDelModeSelectDlg::kHelpId, kChild | WS_TABSTOP, 94, 44, 50, 14);
    return dialog;
}

// The place in this array is the choice number that OnInitDialog and OnOK use, so the order must
// match the constants OnGridDelete switches on.
constexpr UINT kRadios[] = {CDelModeSelectDlg::kRecordsId, CDelModeSelectDlg::kFieldsId, CDelModeSelectDlg::kGridId,
                            CDelModeSelectDlg::kClearId};

}  // namespace

CDelModeSelectDlg::CDelModeSelectDlg(CWnd* parent) : CFixPosDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(RegisterModule("itempanes-grid"), MAKEINTRESOURCE(kTemplateId), DeleteTemplate());
        return true;
    }();
    (void)registered;
}

BOOL CDelModeSelectDlg::OnInitDialog()
{
    CFixPosDialog::OnInitDialog();
    if (m_nChoice < 0 || m_nChoice > 3) {
        QBX_ASSERT(!"false");
        return TRUE;
    }
    CWnd* radio = GetDlgItem(kRadios[m_nChoice]);
    if (auto* button = dynamic_cast<CButton*>(radio))
        ui::CheckRadioOfGroup(*button);
    if (radio)
        radio->SetFocus();
    // FALSE tells Windows that the focus has been set here; TRUE would let it move to the first
    // control that takes it.
    return FALSE;
}

void CDelModeSelectDlg::OnOK()
{
    // If none of the buttons is checked the earlier choice stays.
    for (int i = 0; i < 4; ++i)
        if (auto* button = dynamic_cast<CButton*>(GetDlgItem(kRadios[i])); button && button->GetCheck() == BST_CHECKED)
            m_nChoice = i;
    CFixPosDialog::OnOK();
}

BOOL CDelModeSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHelpId)
        return TRUE;
    return CFixPosDialog::OnCommand(wParam, lParam);
}

// ---- The window ---------------------------------------------------------------------------------

namespace {

constexpr const char* kLayoutMessage = "Data on the Clipboard does not match the Database layout.";
constexpr const char* kNotUtf8Message = "The text on the Clipboard is not Unicode (UTF-8) text and cannot be pasted.";

void Tell(const char* text)
{
    CWnd* main = MainWindow();
    ::MessageBox(main ? main->GetSafeHwnd() : nullptr, text, "Quillbox", MB_OK);
}

// The new field command of the host for each insert command of the grid.
UINT HostFieldCommand(UINT id)
{
    static constexpr UINT kMap[] = {40144, 40143, 40141, 40140, 40139, 40138, 40142};
    // The id is not checked: the mapped range must not be longer than the seven entries. The first
    // id gives 40144, the one 6 further 40142.
    return kMap[id - CGridWnd::ID_INSERT_FIELD_FIRST];
}

// A temporary item out of the tree goes again; nothing it held stays behind.
void DeleteLoose(CQBX* qbx, CNode* node)
{
    if (!qbx || !node)
        return;
    // The error ends here because this is called while cleaning up, also from loops over several
    // items and from a handler; one item that can't be deleted must not keep the others.
    try {
        qbx->DeleteNodeRaw(node, false, true);
    } catch (const CQBXException&) {
        _brtrace_("GridWnd: a temporary item could not be deleted\n");
    }
}

// The text cut into lines (CR LF, LF or CR) and cells (tabs); a last empty
// line (the text's final line end) is none.
std::vector<std::vector<std::string>> CellsOf(const std::string& text)
{
    // There is at least one line with one cell at any time, so back() is valid in the loop. "a",
    // tab, "b", CR LF, "c", CR LF becomes the lines {a, b} and {c}; an empty text becomes one line
    // with one empty cell.
    std::vector<std::vector<std::string>> lines(1);
    lines.back().emplace_back();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
            lines.back().emplace_back();
        } else if (c == '\t') {
            lines.back().emplace_back();
        } else {
            lines.back().back().push_back(c);
        }
    }
    // Just one final empty line is dropped, so a blank line before it still counts as a row. A
    // last line holding a single tab has two cells and stays.
    if (lines.size() > 1 && lines.back().size() == 1 && lines.back().front().empty())
        lines.pop_back();
    return lines;
}

}  // namespace

CGridWnd::CGridWnd()
{
    MapCommand(ID_COLUMN_PROPERTIES, [this] {
        if (CBCGGridView* view = GetGridView())
            view->ShowColumnProperties();
    });
    MapCommand(ID_ADD_RECORD, [this] {
        if (CBCGGridView* view = GetGridView()) {
            // Brings the grid's current cell in line with the database before the host adds the
            // record; the field commands below do the same.
            view->SyncCurrentCell(false);
            if (CWnd* main = MainWindow())
                main->SendMessage(WM_COMMAND, 40078, 0);
        }
    });
    MapCommandRange(ID_INSERT_FIELD_FIRST, ID_INSERT_FIELD_LAST, [this](UINT id) {
        if (CBCGGridView* view = GetGridView()) {
            view->SyncCurrentCell(false);
            if (CWnd* main = MainWindow())
                main->SendMessage(WM_COMMAND, HostFieldCommand(id), 0);
        }
    });
    MapCommand(ID_ITEM_INFO, [this] {
        if (GetGridView())
            if (CWnd* main = MainWindow())
                main->SendMessage(WM_COMMAND, 40450, 0);
    });
    MapCommand(ID_ITEM_PROPERTIES, [this] {
        if (GetGridView())
            if (CWnd* main = MainWindow())
                main->SendMessage(WM_COMMAND, 40360, 0);
    });
    MapCommand(ID_BK_COLOR, [this] {
        // The colour is the one chosen in the menu button that OnShowPopupMenu makes for this
        // command id.
        if (CBCGGridView* view = GetGridView())
            view->SetSelectionBackColor(CBCGPColorMenuButton::GetColorByCmdID(ID_BK_COLOR));
    });
    MapCommand(ID_TEXT_COLOR, [this] {
        if (CBCGGridView* view = GetGridView())
            view->SetSelectionTextColor(CBCGPColorMenuButton::GetColorByCmdID(ID_TEXT_COLOR));
    });
    MapCommand(ID_GRID_DELETE, [this] { OnGridDelete(); });
    MapCommand(ID_DELETE, [this] { OnGridDelete(); });
    MapCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    MapCommand(ID_GRID_COPY, [this] { OnEditCopy(); });
    MapCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    MapCommand(ID_GRID_CUT, [this] { OnEditCut(); });
    MapCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    MapCommand(ID_GRID_PASTE, [this] { OnEditPaste(); });
    auto update = [this](CCmdUI* ui) { ui->Enable(IsCommandEnabled()); };
    // These two ranges follow the read-only state. They take in whatever ids lie between their
    // ends, so a new id placed there gets the same rule.
    MapUpdateRange(ID_ADD_RECORD, ID_INSERT_FIELD_LAST, update);
    MapUpdateRange(ID_BK_COLOR, ID_GRID_DELETE, update);
    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    for (UINT id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
        MapUpdate(id, always);
    MapUpdateRange(ID_GRID_COPY, ID_GRID_CUT, always);
}

CGridWnd::~CGridWnd()
{
    m_pTemplate.reset();
}

CDataBaseNode* CGridWnd::GetDatabase() const
{
    return dynamic_cast<CDataBaseNode*>(GetNode());
}

CBCGGridView* CGridWnd::GetGridView() const
{
    // Null before OnCreate has made the frame and when making it failed. Callers test the result.
    auto* view = m_pGridFrame ? dynamic_cast<CBCGGridView*>(m_pGridFrame->GetActiveView()) : nullptr;
    if (!view)
        QBX_ASSERT(!"pGridView");
    return view;
}

bool CGridWnd::IsCommandEnabled() const
{
    const CDataBaseNode* database = GetDatabase();
    CQBX* qbx = database ? database->GetQBX() : nullptr;
    // Two things can lock the item, the document's read-only mode and the item's own flag; either
    // is enough, and so is having no database.
    if (qbx && qbx->IsReadOnlyMode())
        return false;
    return database && !database->IsReadOnly();
}

int CGridWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    if (!GetNode()) {
        QBX_ASSERT(!"pNode != NULL");
        CQBXException::RaiseError("pNode != NULL", nullptr, "GridWnd", 186);
    }
    m_pTemplate = std::make_unique<CGridDocTemplate>();
    // Set before the frame is made, since CreateNewFrame copies this pointer into the frame and
    // stores the frame here.
    m_pTemplate->m_pGridWnd = this;
    CDocument* document = m_pTemplate->CreateNewDocument();
    // Without a document or a frame the window still opens, but empty. Only the base window's
    // failure stops the creation.
    if (!document || !document->OnNewDocument())
        return 0;
    RECT area{};
    GetWorkArea(&area);
    CFrameWnd* frame = m_pTemplate->CreateNewFrame(document, this, area);
    if (!frame)
        return 0;
    frame->MoveWindow(&area, FALSE);
    // Comes last: it leads to the view's OnInitialUpdate, which builds the grid and finds the
    // database through the parents, so the frame must already sit in this window.
    m_pTemplate->InitialUpdateFrame(frame, document, TRUE);
    return 0;
}

void CGridWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    // A size can arrive before the frame exists, during creation. The frame takes the work area in
    // this window's coordinates; the view fills the frame and so starts at 0, 0.
    if (!m_pGridFrame || !m_pGridFrame->GetSafeHwnd())
        return;
    RECT area{};
    GetWorkArea(&area);
    m_pGridFrame->MoveWindow(&area);
    if (CView* view = m_pGridFrame->GetActiveView())
        view->MoveWindow(0, 0, area.right - area.left, area.bottom - area.top);
}

BOOL CGridWnd::CreatePopupMenu(CMenu& menu)
{
    CQBXFrame* frame = GetQBXFrame();
    if (!frame)
        return FALSE;
    HMENU items = frame->GetMenuForResource(kContextMenuId);
    if (!items)
        return FALSE;
    menu.CreatePopupMenu();
    // Menus loaded from a resource usually hold the popup as their first entry; if there is one
    // its entries are merged, else those of the menu itself.
    itempanes::MergeHostMenu(menu, ::GetSubMenu(items, 0) ? ::GetSubMenu(items, 0) : items, true);
    return TRUE;
}

BOOL CGridWnd::OnShowPopupMenu(HMENU menu)
{
    if (!menu) {
        QBX_ASSERT(!"pMenu");
        return FALSE;
    }
    const bool back = CreateColorMenuButton(menu, ID_BK_COLOR) != 0;
    const bool text = CreateColorMenuButton(menu, ID_TEXT_COLOR) != 0;
    return back && text;
}

void CGridWnd::SaveContent()
{
    CBCGGridView* view = GetGridView();
    CDataBaseNode* database = GetDatabase();
    if (!view || !database)
        return;
    // Only the column widths are left to save, since edits reach the database when a cell changes.
    // The lock is held while the fields are written, and being recursive it may already be held by
    // this thread.
    std::lock_guard<std::recursive_mutex> lock(database->GetMutex());
    view->StoreColumnWidths();
}

BOOL CGridWnd::PreTranslateMessage(MSG* message)
{
    if (message && message->message == WM_KEYDOWN) {
        const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const WPARAM key = message->wParam;
        std::function<void()> command;
        // The Insert and Delete combinations work beside the letters: Ctrl+Insert copies,
        // Shift+Delete cuts, Shift+Insert pastes. Delete opens the dialog only without Ctrl and
        // Shift, so Ctrl+Delete goes on to the base class.
        if ((control && key == 'C') || (control && key == VK_INSERT))
            command = [this] { OnEditCopy(); };
        else if ((control && key == 'X') || (shift && key == VK_DELETE))
            command = [this] { OnEditCut(); };
        else if ((control && key == 'V') || (shift && key == VK_INSERT))
            command = [this] { OnEditPaste(); };
        else if (!control && !shift && key == VK_DELETE)
            command = [this] { OnGridDelete(); };
        if (command) {
            command();
            // TRUE ends the key here; passed on, it would also reach the grid.
            return TRUE;
        }
    }
    return CElementWnd::PreTranslateMessage(message);
}

// Asks what to delete, starting on clearing the cells, and hands the choice to the view. In the
// case of the whole grid the host may destroy this window along with its item, so nothing may use
// the window after AskToDelete returns.
void CGridWnd::OnGridDelete()
{
    CBCGGridView* view = GetGridView();
    if (!view)
        return;
    CDelModeSelectDlg dialog(this);
    dialog.m_nChoice = CDelModeSelectDlg::kClear;
    if (dialog.DoModal() != IDOK)
        return;
    switch (dialog.m_nChoice) {
    case CDelModeSelectDlg::kRecords: view->DeleteSelectedRecords(); break;
    case CDelModeSelectDlg::kFields: view->DeleteSelectedFields(); break;
    case CDelModeSelectDlg::kGrid: {
        CNodeVector nodes;
        nodes.push_back(GetNode());
        AskToDelete(nodes);
        break;
    }
    case CDelModeSelectDlg::kClear: view->ClearSelectedCells(); break;
    default: break;
    }
}

namespace {

void PutBlockText(CBCGGridView& view, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // Other programs (a spreadsheet, a text editor) take the block as the
    // cells show it: a line a row, a tab between cells; tabs and line ends
    // inside a cell would break its shape and become blanks.
    CQBGridCtrl* grid = view.GetGrid();
    if (!grid)
        return;
    std::string text;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const CBCGPGridItem* item = grid->GetItem(row, column);
            std::string cell;
            // A check cell is written as "1" or as nothing, not as its display text.
            if (auto* check = dynamic_cast<const CBCGPGridCheckItem*>(item))
                cell = check->IsChecked() ? "1" : "";
            else if (item)
                cell = item->FormatItem();
            std::replace_if(cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
            text += (column > firstColumn ? "\t" : "") + cell;
        }
        text += "\r\n";
    }
    // The clipboard is opened but not emptied, so the element that the clipboard manager has just
    // placed there stays beside the text.
    if (!OpenClipboard(nullptr))
        return;
    // The element's own text goes; the block takes its place in both kinds.
    const bool wide = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    // The extra byte is the closing NUL. After a successful SetClipboardData the block belongs to
    // the system; only a refused one is freed here.
    if (HGLOBAL block = GlobalBlockOf(text.c_str(), text.size() + 1); block && !SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    if (wide) {
        const std::u16string utf16 = Utf8ToUtf16(text);
        if (HGLOBAL block = GlobalBlockOf(utf16.c_str(), (utf16.size() + 1) * sizeof(char16_t));
            block && !SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

}  // namespace

// Copies the span of the selection by way of a temporary database: the chosen fields first, then a
// record for each row, filled cell by cell. The clipboard manager writes it out, and it is deleted
// again whether or not that worked. The block then also goes out as text if both rows and columns
// were selected.
bool CGridWnd::OnEditCopy()
{
    CBCGGridView* view = GetGridView();
    if (!view)
        return false;
    CDataBaseNode* database = GetDatabase();
    CQBX* qbx = database ? database->GetQBX() : nullptr;
    if (!database || !qbx) {
        QBX_ASSERT(!"pDatabase");
        return false;
    }
    CClipboardManager& clipboard = qbx->GetClipboardManager();
    if (!clipboard.ConfirmCopyCut())
        return false;
    int firstRow, lastRow, firstColumn, lastColumn;
    view->GetSelectionRange(firstRow, lastRow, firstColumn, lastColumn);
    // The fields of the columns, then the records the selected rows show,
    // in the rows' order (after a sort that is not the records' order).
    CDataBaseNode* copy = database->CopyRangeToNewDB(firstColumn, lastColumn, 0, -1);
    if (!copy)
        return false;
    if (firstRow >= 0) {
        for (int row = firstRow; row <= lastRow; ++row) {
            const int record = view->RecordIndexOfRow(row);
            auto* added = record >= 0 ? dynamic_cast<CDBRecordNode*>(qbx->CreateNode(NT_DB_RECORD, true)) : nullptr;
            // A record the copy does not take is still outside the tree and has to be deleted
            // here; DeleteLoose also accepts the null left when none was made.
            if (!added || !copy->AddRecord(added)) {
                DeleteLoose(qbx, added);
                continue;
            }
            const int into = copy->GetCountRecord() - 1;
            // Field f of the copy came from column firstColumn + f, so with columns 2 to 4 copied,
            // field 1 takes its values from column 3.
            for (int f = 0; f < copy->GetCountField(); ++f)
                if (const CDBField* source = database->GetField(firstColumn + f))
                    copy->GetField(f)->SetDBValue(into, source->GetDBValue(record));
        }
    }
    const bool copied = clipboard.Copy(copy, false);
    DeleteLoose(qbx, copy);
    if (!copied)
        QBX_ASSERT(!"bOk");
    else if (firstRow >= 0 && firstColumn >= 0)
        PutBlockText(*view, firstRow, lastRow, firstColumn, lastColumn);
    return copied;
}

void CGridWnd::OnEditCut()
{
    // Only what went onto the clipboard is cleared.
    if (!OnEditCopy())
        return;
    // The copy holds the whole span, gaps included, while clearing touches only the cells really
    // selected.
    if (CBCGGridView* view = GetGridView())
        view->ClearSelectedCells();
}

// Pastes an element copied from a grid, field by field. It returns false when the format is absent
// or the layout does not fit, which lets OnEditPaste try the next format. The pasted nodes are
// temporary and are deleted on success and failure alike.
bool CGridWnd::PasteElement(COleDataObject& data, CDataBaseNode& target, int row, int column)
{
    CQBX* qbx = target.GetQBX();
    if (!qbx)
        return false;
    CClipboardManager& clipboard = qbx->GetClipboardManager();
    if (!data.IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_ELEMENT)))
        return false;
    CNodeVector pasted;
    int count = 0;
    try {
        count = clipboard.PasteAsNodes(&data, &target, pasted, false, 0);
    } catch (const CQBXException&) {
        // Damaged data: as if the format were not offered.
        for (CNode* node : pasted)
            DeleteLoose(qbx, node);
        return false;
    }
    bool done = false;
    // Exactly one pasted item, and that a database, is accepted.
    auto* source = count == 1 && !pasted.empty() ? dynamic_cast<CDataBaseNode*>(pasted.front()) : nullptr;
    CBCGGridView* view = GetGridView();
    if (source && view) {
        CNodeConversionMap map;
        int i = 0;
        bool same = true;
        // Pairs the columns until either side runs out: four source fields pasted at column 3 of
        // five pair up two. A single pair of different kinds refuses the whole paste before a
        // value has been changed. The map leads from the target field's id to the source field's.
        for (; i < source->GetCountField() && column + i < target.GetCountField(); ++i) {
            const CDBField* into = target.GetField(column + i);
            const CDBField* from = source->GetField(i);
            if (!into || !from || into->GetNodeType() != from->GetNodeType()) {
                same = false;
                break;
            }
            map.SetAt(into->GetID(), from->GetID());
        }
        if (same) {
            CQBGridCtrl* grid = view->GetGrid();
            const int rows = grid ? grid->GetRowCount() : 0;
            int j = 0;
            // Goes down the rows as shown, so a sorted grid is filled in its visible order. Source
            // records beyond the last row are left out.
            for (; j < source->GetCountRecord() && row + j < rows; ++j) {
                CDBRecordNode* record = view->RecordOfRow(row + j);
                const CDBRecordNode* from = source->GetRecord(j);
                if (record && from)
                    record->CopyFieldValues(*from, map);
            }
            // After the loops i and j are counts, so the last column and row are the start plus
            // the count minus 1.
            view->RefreshCells(row, row + j - 1, column, column + i - 1);
            target.SetDirty(true, true, true);
            done = true;
        }
    }
    for (CNode* node : pasted)
        DeleteLoose(qbx, node);
    return done;
}

bool CGridWnd::PasteText(COleDataObject& data, CDataBaseNode& target, int row, int column)
{
    std::string text;
    if (!data.IsDataAvailable(CF_TEXT) || !CClipboardManager::GetDataFromClipboard(&data, CF_TEXT, text))
        return false;
    // The text may end at its first NUL, as plain text on the clipboard does.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    // True here means dealt with, not pasted: the user has been told, and OnEditPaste must not add
    // its layout message.
    if (!IsValidUtf8(text)) {
        Tell(kNotUtf8Message);
        return true;
    }
    return PasteCells(target, row, column, CellsOf(text));
}

bool CGridWnd::PasteSelectorTexts(COleDataObject& data, CDataBaseNode& target, int row, int column)
{
    CQBX* qbx = target.GetQBX();
    if (!qbx)
        return false;
    CClipboardManager& clipboard = qbx->GetClipboardManager();
    if (!data.IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_COLUMN)) &&
        !data.IsDataAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_SELECTOR_CELL)))
        return false;
    std::vector<std::string> texts;
    try {
        if (!clipboard.PasteAsColumnOrCell(&data, texts) || texts.empty())
            return false;
    } catch (const CQBXException&) {
        // Damaged data: as if the format were not offered.
        return false;
    }
    // A Selector's column or cell: one text a row, down from the target.
    std::vector<std::vector<std::string>> cells;
    // All texts are checked before the first one is written, so a bad one in the middle leaves the
    // grid as it was.
    for (std::string& text : texts) {
        if (!IsValidUtf8(text)) {
            Tell(kNotUtf8Message);
            return true;
        }
        cells.push_back({std::move(text)});
    }
    return PasteCells(target, row, column, cells);
}

// Writes a block of texts with its top left corner at the given cell. One pass checks the columns,
// a second one writes, so a refused block changes nothing. False means that the block did not fit.
bool CGridWnd::PasteCells(CDataBaseNode& target, int row, int column, const std::vector<std::vector<std::string>>& cells)
{
    CBCGGridView* view = GetGridView();
    CQBGridCtrl* grid = view ? view->GetGrid() : nullptr;
    if (!grid)
        return false;
    // The block is cut to the grid: what lies right of the last column or
    // below the last row is left out.
    const int rows = std::min<int>(static_cast<int>(cells.size()), grid->GetRowCount() - row);
    int columns = 0;
    for (int i = 0; i < rows; ++i)
        columns = std::max(columns, static_cast<int>(cells[static_cast<std::size_t>(i)].size()));
    // The width is that of the longest line left, cut at the last field: four cells at column 2 of
    // five fields leave three.
    columns = std::min(columns, target.GetCountField() - column);
    if (rows <= 0 || columns <= 0)
        return false;
    // Text goes into text fields only; any other column in the block and
    // nothing is changed.
    for (int j = 0; j < columns; ++j) {
        const CDBField* field = target.GetField(column + j);
        if (!field || field->GetNodeType() != kText)
            return false;
    }
    for (int i = 0; i < rows; ++i) {
        const int record = view->RecordIndexOfRow(row + i);
        const std::vector<std::string>& line = cells[static_cast<std::size_t>(i)];
        // A line shorter than the block leaves the cells to its right as they are, and a row
        // without a record is passed over.
        for (int j = 0; j < columns && j < static_cast<int>(line.size()) && record >= 0; ++j) {
            CDBField* field = target.GetField(column + j);
            CDBValue value = field->GetDBValue(record);
            value.SetValue(line[static_cast<std::size_t>(j)], false);
            field->SetDBValue(record, value);
        }
    }
    target.SetDirty(true, true, true);
    view->RefreshCells(row, row + rows - 1, column, column + columns - 1);
    return true;
}

void CGridWnd::OnEditPaste()
{
    CBCGGridView* view = GetGridView();
    if (!view)
        return;
    COleDataObject data;
    if (!data.AttachClipboard()) {
        QBX_ASSERT(!"bClipboardAttached");
        return;
    }
    int firstRow, lastRow, firstColumn, lastColumn;
    view->GetSelectionRange(firstRow, lastRow, firstColumn, lastColumn);
    CDataBaseNode* target = GetDatabase();
    if (!target) {
        QBX_ASSERT(!"pTargetDatabase");
        return;
    }
    if (firstRow >= 0 && firstColumn >= 0) {
        // The order matters because the clipboard can hold several formats of the same data: a
        // block copied from a grid lies there as an element and as text. Tried first, the text
        // would win over the richer form. Each attempt that returns true ends the paste; if all
        // refuse or nothing is selected, the message follows.
        if (PasteSelectorTexts(data, *target, firstRow, firstColumn))
            return;
        if (PasteElement(data, *target, firstRow, firstColumn))
            return;
        if (PasteText(data, *target, firstRow, firstColumn))
            return;
    }
    Tell(kLayoutMessage);
}

void CGridWnd::OnEventEnd(const CQBEvent* event)
{
    CElementWnd::OnEventEnd(event);
    if (!event)
        return;
    const int type = static_cast<int>(event->GetType());
    if (type < 5 || type > 94)
        return;
    CDataBaseNode* database = GetDatabase();
    auto* payload = dynamic_cast<CQBEvNode*>(event->GetObj());
    // The main node is preferred, and the plain node is used when the event has none.
    CNode* node = payload ? (payload->GetMainNode() ? payload->GetMainNode() : payload->GetNode()) : nullptr;
    switch (type) {
    case CQBEvent::ET_NODE_INSERTED: {
        // Only direct children of this window's database matter; for others the view is not even
        // asked for.
        CBCGGridView* view = node && database && node->GetParent() == database ? GetGridView() : nullptr;
        if (!view)
            break;
        // A new field changes the columns and needs a full rebuild; a new record needs just its
        // own row.
        if (node->IsDBField())
            view->RebuildGrid();
        else if (auto* record = dynamic_cast<CDBRecordNode*>(node))
            view->InsertRecordRow(database->GetRecordIndex(record));
        break;
    }
    case CQBEvent::ET_NODE_REMOVED:
    case CQBEvent::ET_NODE_MOVED_OUT:
    case kEventNodesRemoving: {
        CQBX* qbx = database ? database->GetQBX() : nullptr;
        // While several nodes are being removed together, the single removals inside are skipped.
        // The event of the whole group then rebuilds the grid once instead of once a node.
        if (type != kEventNodesRemoving && qbx && qbx->IsProcessing(static_cast<CQBEvent::Type>(kEventNodesRemoving)))
            break;
        if (!payload) {
            QBX_ASSERT(!"pObj!=NULL");
            break;
        }
        // The event's own parent is asked first, because a node already taken out may have lost
        // its link to it.
        CNode* parent = payload->GetMainParentNode();
        if (!parent && node)
            parent = node->GetParent();
        if (parent && parent == database)
            if (CBCGGridView* view = GetGridView())
                view->RebuildGrid();
        break;
    }
    case kEventCurrentItem:
        // Forced, as the item was usually made current in another window and the grid does not
        // have the focus then.
        if (payload && payload->GetNode())
            if (CBCGGridView* view = GetGridView())
                view->SyncCurrentCell(true);
        break;
    case CQBEvent::ET_PROPERTY_CHANGED:
        if (payload) {
            // A copy: a reaction may raise further changes.
            const CPropertyList<ELEM_PROPERTY> properties = payload->GetPropertyList();
            for (ELEM_PROPERTY property : properties)
                OnAfterElemPropertyChanged(property, payload->GetNode());
        }
        break;
    default: break;
    }
}

// Reacts to two properties: the caption of a direct child and the read-only flag of the database
// itself. A field's new caption changes just the headings, while a record's rebuilds the grid.
// Changes to other nodes have no effect here.
void CGridWnd::OnAfterElemPropertyChanged(int property, CNode* node)
{
    CDataBaseNode* database = GetDatabase();
    if (!database) {
        QBX_ASSERT(!"pDatabase");
        return;
    }
    if (!node)
        return;
    CBCGGridView* view = nullptr;
    if (property == EP_CAPTION && node->GetParent() == database) {
        view = GetGridView();
        if (!view)
            return;
        if (node->GetNodeType() == NT_DB_RECORD)
            view->RebuildGrid();
        else if (node->IsDBField())
            view->RenameColumns();
    } else if (property == EP_READ_ONLY && node == database) {
        if ((view = GetGridView()))
            view->SetGridReadOnly(database->IsReadOnly() ? 1 : 0);
    }
}
