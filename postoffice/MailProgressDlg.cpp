/*
 * Shows one list row per account with a progress bar, and below it the message in transfer. The
 * rows' state lives in m_rows by key and is kept even while there is no window; each list item
 * carries the same key, so the two are matched by key and not by position. A setter changes the
 * state and RefreshRow invalidates the cell, then the list's custom draw reads the state again and
 * paints the bar. AddAccountRow must come first for a key, as the other setters ignore one they do
 * not know.
 */
#include "postoffice/MailProgressDlg.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/sysmetrics.h"
#include "postoffice/Mailer.h"
#include "widgetkit/WidgetKitModule.h"

#include <cstdio>
#include <mutex>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

// The base constructor only notes the template's ID; the template itself has to be registered
// before Create looks for it.
CMailProgressDlg::CMailProgressDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

// Destroys the window while this class's part of the object, with its list and handlers, still
// exists.
CMailProgressDlg::~CMailProgressDlg()
{
    DestroyWindow();
}

void CMailProgressDlg::RegisterTemplate()
{
    static std::once_flag once;
    // The template is registered once per process, however many dialogs are made.
    std::call_once(once, [] {
        DialogTemplate dialog = widgetkit::ModalTemplate(300, 180, kCaption, "MS Sans Serif");
        // Without this style Create leaves the window hidden until someone shows it.
        dialog.style &= ~WS_VISIBLE;
        auto& items = dialog.items;
        constexpr DWORD text = kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
        items.emplace_back("SysListView32", "", kListId, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL,
                           7, 7, 286, 70);
        items.emplace_back("Button", "Current Message", 0xFFFF, kChild | BS_GROUPBOX, 7, 82, 286, 72);
        const auto field = [&](const char* label, UINT id, int y) {
            // The label is 8 high and the field 12, so 2 units down centres it.
            items.emplace_back("Static", label, 0xFFFF, kChild, 14, y + 2, 40, 8);
            items.emplace_back("Edit", "", id, text, 56, y, 230, 12);
        };
        field("From:", kFromId, 94);
        field("To:", kToId, 108);
        field("Subject:", kSubjectId, 122);
        field("Size:", kSizeId, 136);
        items.emplace_back("Button", "&Hide", kHideId, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 184, 160, 50, 14);
        items.emplace_back("Button", "&Abort", kAbortId, kChild | WS_TABSTOP, 243, 160, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

BOOL CMailProgressDlg::Create()
{
    return CDialog::Create(kTemplateId, nullptr);
}

void CMailProgressDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    // Ties m_list to its control at the first exchange, which CDialog::OnInitDialog runs. The list
    // cannot be used before that.
    DDX_Control(exchange, kListId, m_list);
    DDX_Text(exchange, kFromId, m_sFrom);
    DDX_Text(exchange, kToId, m_sTo);
    DDX_Text(exchange, kSubjectId, m_sSubject);
    DDX_Text(exchange, kSizeId, m_sSize);
}

BOOL CMailProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect client;
    m_list.GetClientRect(&client);
    // Room for a vertical scroll bar is left out, so that its appearance does not force a
    // horizontal one.
    const int width = (client.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 2;
    m_list.InsertColumn(0, "Account", LVCFMT_LEFT, width);
    m_list.InsertColumn(1, "Progress", LVCFMT_LEFT, width);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    ClearMessageFields();
    return TRUE;
}

void CMailProgressDlg::OnCancel()
{
    // Only hides: the window and its rows stay, so the progress is still followed and can be shown
    // again.
    ShowWindow(SW_HIDE);
}

BOOL CMailProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Asks the mailer to stop and leaves the rows alone; they go through FinishRow or ClearRows.
    // Without a mailer the click is used up with no effect.
    if (LOWORD(wParam) == kAbortId && HIWORD(wParam) == BN_CLICKED) {
        if (m_pMailer)
            m_pMailer->AbortMailTransfer(false);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CMailProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Caught ahead of the base class so that the CDRF_ value goes back to the list as the
    // message's result.
    if (message == WM_NOTIFY && lParam) {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        if (pHeader->code == NM_CUSTOMDRAW && pHeader->idFrom == kListId)
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// --- Rows -------------------------------------------------------------------------------------

CMailProgressDlg::Row* CMailProgressDlg::FindRow(std::uint32_t key)
{
    // The pointer stays good while other rows are added to the map, but not after this row is
    // erased.
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : &found->second;
}

// Searches by the key stored as item data, because positions shift when a row above is deleted.
// Gives -1 without a window or a match.
int CMailProgressDlg::FindListItem(std::uint32_t key) const
{
    LVFINDINFO find;
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(key);
    return m_list.GetSafeHwnd() ? m_list.FindItem(&find) : -1;
}

// Gives an empty text once the count is known, as the bar then takes the cell.
std::string CMailProgressDlg::GetProgressText(const Row& row)
{
    if (row.state == WaitingForUser)
        return kWaitingText;
    if (row.state == Running && row.total == 0)
        return kConnectingText;
    return {};
}

// Needs both the map's row and the list's item, so the callers check for a window first.
void CMailProgressDlg::RefreshRow(std::uint32_t key)
{
    const int item = FindListItem(key);
    const Row* pRow = FindRow(key);
    QBX_ASSERT(item >= 0 && pRow);
    if (item < 0 || !pRow)
        return;
    m_list.SetItemText(item, 1, GetProgressText(*pRow).c_str());
    // Invalidated explicitly: going from message 3 to 4 changes the bar but leaves the cell's text
    // empty as before.
    CRect cell;
    if (m_list.GetSubItemRect(item, 1, LVIR_BOUNDS, cell))
        m_list.InvalidateRect(&cell);
}

// A key already present gets the new caption and keeps its counts and state. Without a window only
// the map is changed.
void CMailProgressDlg::AddAccountRow(std::uint32_t key, const std::string& text)
{
    m_rows[key].text = text;
    if (!GetSafeHwnd())
        return;
    int item = FindListItem(key);
    if (item < 0) {
        item = m_list.InsertItem(m_list.GetItemCount(), text.c_str());
        // Must come before RefreshRow, which finds the item by this key.
        m_list.SetItemData(item, key);
    } else {
        m_list.SetItemText(item, 0, text.c_str());
    }
    RefreshRow(key);
    ClearMessageFields();
}

void CMailProgressDlg::SetRowStarted(std::uint32_t key)
{
    if (Row* pRow = FindRow(key)) {
        pRow->state = Running;
        if (GetSafeHwnd())
            RefreshRow(key);
    }
}

void CMailProgressDlg::SetRowCount(std::uint32_t key, long count)
{
    // Starts the count over: the bar is then drawn empty, with "0 of" the total.
    if (Row* pRow = FindRow(key)) {
        pRow->total = count;
        pRow->current = 0;
        pRow->state = Running;
        if (GetSafeHwnd())
            RefreshRow(key);
    }
}

void CMailProgressDlg::SetRowCurrent(std::uint32_t key, long number)
{
    if (Row* pRow = FindRow(key)) {
        pRow->current = number;
        pRow->state = Running;
        if (GetSafeHwnd()) {
            RefreshRow(key);
            // The fields still show the previous message; they stay blank until ShowMessageInfo
            // fills them.
            ClearMessageFields();
        }
    }
}

// Leaves the counts untouched, so the next SetRowCurrent brings the bar back where it was.
void CMailProgressDlg::SetRowWaiting(std::uint32_t key)
{
    if (Row* pRow = FindRow(key)) {
        pRow->state = WaitingForUser;
        if (GetSafeHwnd())
            RefreshRow(key);
    }
}

void CMailProgressDlg::FinishRow(std::uint32_t key)
{
    if (!FindRow(key))
        return;
    // Erased from the map before the list item goes, so a paint in between finds no row;
    // OnCustomDraw allows for that.
    m_rows.erase(key);
    if (!GetSafeHwnd())
        return;
    ClearMessageFields();
    const int item = FindListItem(key);
    if (item >= 0)
        m_list.DeleteItem(item);
    // The window hides itself with its last account. ClearRows, in contrast, leaves it as it is.
    if (m_list.GetItemCount() == 0)
        ShowWindow(SW_HIDE);
}

void CMailProgressDlg::ClearRows()
{
    m_rows.clear();
    if (GetSafeHwnd())
        m_list.DeleteAllItems();
}

// --- The message in transfer ---------------------------------------------------------------------

std::string CMailProgressDlg::FormatSize(long size)
{
    char text[32];
    // Units are decimal and round down, and the limits belong to the smaller unit: 1000 stays
    // "1000", 2999 gives "2 Kb", 1000000 gives "1000 Kb".
    if (size > 1000000)
        std::snprintf(text, sizeof text, "%ld Mb", size / 1000000);
    else if (size > 1000)
        std::snprintf(text, sizeof text, "%ld Kb", size / 1000);
    else
        std::snprintf(text, sizeof text, "%ld", size);
    return text;
}

void CMailProgressDlg::ClearMessageFields()
{
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    m_sFrom.clear();
    m_sTo.clear();
    m_sSubject.clear();
    m_sSize.clear();
    UpdateData(FALSE);
}

void CMailProgressDlg::ShowMessageInfo(const MessageInfo* pInfo)
{
    if (!GetSafeHwnd() || !pInfo)
        return;
    UpdateData(TRUE);
    m_sFrom = pInfo->from;
    m_sTo = pInfo->to;
    m_sSubject = pInfo->subject;
    m_sSize = FormatSize(pInfo->size);
    UpdateData(FALSE);
}

// --- Drawing ---------------------------------------------------------------------------------------

void CMailProgressDlg::DrawProgressBar(HDC dc, const RECT& cell, long current, long total)
{
    // Also keeps the division below from a zero total.
    if (total <= 0)
        return;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
    CRect inside(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
    // The current message is still under way, so only those before it count: at 3 of 4 in a width
    // of 200, 200 * 2 / 4 fills 100. The product is taken in 64 bits so that it does not overflow
    // a long.
    const long done = current > 0 ? static_cast<long>(static_cast<long long>(inside.Width()) * (current - 1) / total)
                                  : 0;
    CRect filled(inside.left, inside.top, inside.left + done, inside.bottom);
    CRect rest(filled.right, inside.top, inside.right, inside.bottom);
    HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    if (current > 0 && done > 0) {
        SelectObject(dc, highlight);
        PatBlt(dc, filled.left, filled.top, filled.Width(), filled.Height(), PATCOPY);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%ld of %ld", current, total);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    // Draws the whole caption centred in the full bar but clipped to one part. Called for both
    // parts, it lets a letter on the border change colour in the middle.
    const auto drawIn = [&](const CRect& part, COLORREF color) {
        if (part.IsRectEmpty())
            return;
        HRGN clip = CreateRectRgn(part.left, part.top, part.right, part.bottom);
        SelectClipRgn(dc, clip);
        SetTextColor(dc, color);
        CRect place = inside;
        DrawTextA(dc, text, -1, &place, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Selecting a clip region uses a copy, so the original can be deleted right away.
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
    };
    drawIn(filled, GetSysColor(COLOR_WINDOW));
    drawIn(rest, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    // The old brush goes back first, because a brush must not be deleted while the device context
    // holds it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(highlight);
}

// Each stage has to ask for the next: without the item and subitem requests the list would never
// report the progress cell on its own.
LRESULT CMailProgressDlg::OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        if (draw.iSubItem != 1)
            return CDRF_DODEFAULT;
        const Row* pRow = FindRow(static_cast<std::uint32_t>(draw.nmcd.lItemlParam));
        // In these cases the list draws the cell itself, with the text RefreshRow put there.
        if (!pRow || pRow->state == WaitingForUser || pRow->total == 0)
            return CDRF_DODEFAULT;
        DrawProgressBar(draw.nmcd.hdc, draw.nmcd.rc, pRow->current, pRow->total);
        // Keeps the list from drawing its own cell over the bar.
        return CDRF_SKIPDEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}
