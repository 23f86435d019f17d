#include "widgetkit/XListBox.h"

#include "plaintools/ColorUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/XEdit.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD kClipChildren = 0x02000000;   // WS_CLIPCHILDREN

std::size_t ByteOffsetOf(const std::string& text, int characters)
{
    std::size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == characters)
            break;
    }
    return at;
}

CPoint CursorInClient(const CWnd& window)
{
    POINT point{0, 0};
    ::GetCursorPos(&point);
    window.ScreenToClient(&point);
    return CPoint(point.x, point.y);
}

}  // namespace

XListBox::XListBox() : m_nOwnerThread(GetCurrentThreadId())
{
    m_editBrush.Attach(::CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
}

XListBox::~XListBox()
{
    // The rows' objects go while this class's DeletePtr is still there.
    DestroyWindow();
}

DWORD XListBox::StyleOfOwnList(DWORD style)
{
    return style | kClipChildren | LBS_WANTKEYBOARDINPUT | LBS_USETABSTOPS |
           (IsVariableHeight() ? LBS_OWNERDRAWVARIABLE : LBS_OWNERDRAWFIXED);
}

BOOL XListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    CREATESTRUCT create;
    create.style = StyleOfOwnList(style);
    create.x = rect.left;
    create.y = rect.top;
    create.cx = rect.right - rect.left;
    create.cy = rect.bottom - rect.top;
    create.id = id;
    if (!PreCreateWindow(create))
        return FALSE;
    return CreateEx(create.dwExStyle, create.style, "", rect, parent, id);
}

BOOL XListBox::SubclassXListBox(UINT id, CWnd* parent)
{
    BOOL taken = FALSE;
    if (auto* dialog = dynamic_cast<CDialog*>(parent))
        taken = dialog->SubclassDlgItem(id, this);
    else if (auto* bar = dynamic_cast<CDialogBar*>(parent))
        taken = bar->SubclassDlgItem(id, this);
    if (!taken)
        return FALSE;
    // The template made a list of texts; owner drawing is a kind of list
    // of its own on every face, so the window is made again as one. Its
    // rows are objects, never texts of the list's own.
    CRect place;
    GetWindowRect(&place);
    parent->ScreenToClient(&place);
    const DWORD style = GetStyle();
    const DWORD exStyle = GetExStyle();
    DestroyWindow();
    return CreateEx(exStyle, StyleOfOwnList(style & ~LBS_HASSTRINGS), "", place, parent, id);
}

int XListBox::OnCreate(LPCREATESTRUCT create)
{
    if (CListBox::OnCreate(create) == -1)
        return -1;
    Initialize();
    return 0;
}

void XListBox::Initialize()
{
    m_nExtraItemHeight = 1;
    CFont system;
    system.Attach(::GetStockObject(SYSTEM_FONT));
    SetFont(&system, TRUE);
    system.Detach();
    m_nDragState = 0;
    m_nDragItem = -1;
}

// ---- Rows -----------------------------------------------------------------------------

int XListBox::Add(void* object)
{
    const int answer = AddItemData(reinterpret_cast<DWORD_PTR>(object));
    if (answer == LB_ERR || answer == LB_ERRSPACE) {
        DeletePtr(object);
        return answer;
    }
    ++m_nSize;
    QBX_ASSERT(m_nSize == CListBox::GetCount());
    if (m_nCurSel >= 0)
        m_nCurSel = CListBox::GetCurSel();
    return answer;
}

int XListBox::Insert(int index, void* object)
{
    const int answer = InsertItemData(index, reinterpret_cast<DWORD_PTR>(object));
    if (answer == LB_ERR || answer == LB_ERRSPACE) {
        DeletePtr(object);
        return answer;
    }
    ++m_nSize;
    OnRowInserted(answer);
    if (m_nCurSel >= answer)
        ++m_nCurSel;
    return answer;
}

int XListBox::Delete(int index)
{
    const int size = m_nSize;
    if (index < 0 || index > size - 1) {
        QBX_ASSERT(!"IsInRange (idxItem, 0, Size - 1)");
        return -1;
    }
    if (!OnDelete(index))
        return -1;
    const int deletedHeight = GetItemHeight(index);
    const int remaining = DeleteString(index);
    QBX_ASSERT(m_nSize == remaining);
    OnRowDeleted(index, deletedHeight);
    if (m_nCurSel == index)
        m_nCurSel = -2;
    return remaining;
}

void XListBox::ResetContent()
{
    QBX_ASSERT(m_hWnd != nullptr);
    QBX_ASSERT(m_nSize == CListBox::GetCount());
    for (int i = m_nSize - 1; i >= 0; --i)
        Delete(i);
    m_nCurSel = -2;
}

void XListBox::DeleteItem(LPDELETEITEMSTRUCT deleteItem)
{
    const int index = static_cast<int>(deleteItem->itemID);
    OnRowGoing(index);
    if (m_nCurSel > index)
        --m_nCurSel;
    DeletePtr(reinterpret_cast<void*>(deleteItem->itemData));
    --m_nSize;
}

void XListBox::DeletePtr(void* object)
{
    delete static_cast<std::string*>(object);
}

void* XListBox::GetAt(int index) const
{
    if (index < 0 || index >= CListBox::GetCount())
        return nullptr;
    return reinterpret_cast<void*>(GetItemData(index));
}

std::string XListBox::GetStringAt(int index, int) const
{
    const auto* text = static_cast<const std::string*>(GetAt(index));
    return text ? *text : std::string();
}

void XListBox::GetAsString(int index, std::string& text) const
{
    text = GetStringAt(index, 0);
}

void XListBox::SetAt(int index, void* object)
{
    if (index < 0 || index > CListBox::GetCount() - 1) {
        QBX_ASSERT(!"IsInRange (ItemIndex, 0, GetCount() - 1)");
        DeletePtr(object);
        return;
    }
    DeletePtr(GetAt(index));
    SetItemData(index, reinterpret_cast<DWORD_PTR>(object));
}

BOOL XListBox::SetStringAt(int index, const std::string& text)
{
    SetAt(index, new std::string(text));
    return TRUE;
}

void XListBox::InvalidateItem(int index)
{
    if (index < 0 || index >= GetCount()) {
        QBX_ASSERT(!"ItemIndex >= 0 && ItemIndex < GetCount()");
        return;
    }
    CRect rect;
    if (GetItemRect(index, &rect) != LB_ERR)
        InvalidateRect(&rect, TRUE);
}

bool XListBox::IsItemVisible(int index) const
{
    if (index < GetTopIndex())
        return false;
    CRect rect;
    if (GetItemRect(index, &rect) == LB_ERR)
        return false;
    CRect client;
    GetClientRect(&client);
    return rect.top >= client.top && rect.bottom <= client.bottom;
}

BOOL XListBox::GetAccessibleRow(int row, ui::AccessibleRow& out)
{
    if (row < 0 || row >= GetCount())
        return FALSE;
    std::string line;
    GetAsString(row, line);
    out = ui::AccessibleRow();
    out.name = GetShownText(line);
    out.selected = row == CListBox::GetCurSel();
    CRect rect;
    CRect client;
    GetClientRect(&client);
    if (row >= GetTopIndex() && GetItemRect(row, &rect) != LB_ERR && rect.top < client.bottom)
        out.rect = rect;
    return TRUE;
}

int XListBox::idxMapRow(CPoint point) const
{
    if (GetCount() == 0)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return -1;
    for (int i = GetTopIndex(); i < GetCount(); ++i) {
        CRect rect;
        if (GetItemRect(i, &rect) == LB_ERR || rect.top >= client.bottom)
            break;
        if (rect.PtInRect(point))
            return i;
    }
    return -1;
}

int XListBox::SetCurSel(int index)
{
    if (index == m_nCurSel || !OnSelect(index))
        return -1;
    m_nCurSel = index;
    return CListBox::SetCurSel(index);
}

int XListBox::ReadCurrentSelection()
{
    if (m_nCurSel == -2)
        m_nCurSel = CListBox::GetCurSel();
    return m_nCurSel;
}

BOOL XListBox::OnSelect(int)
{
    ExitEditMode();
    return TRUE;
}

// ---- In-place editing ----------------------------------------------------------------

namespace {

// Item form to editor form: soft breaks go, hard breaks become line ends.
std::string ToEditorForm(const std::string& item)
{
    std::string out;
    for (char c : item) {
        if (c == '\n')
            continue;
        if (c == '\r')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

XEdit* XListBox::CreateEditAt(int index)
{
    QBX_ASSERT(index >= 0 && index < GetCount());
    if (index < 0 || index >= GetCount())
        return nullptr;
    return new XEdit;
}

void XListBox::GetEditRect(RECT* rect)
{
    GetItemRect(m_nEditIdx, rect);
}

BOOL XListBox::OnKeyFromEdit(UINT& key)
{
    if (key == VK_ESCAPE) {
        ExitEditMode();
        return FALSE;
    }
    return TRUE;
}

BOOL XListBox::ValidEditKey(UINT key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END;
}

void XListBox::EnterEditMode(UINT character, BOOL keyDown)
{
    if (m_bEditing)
        return;
    m_nCurSel = CListBox::GetCurSel();
    m_nEditIdx = m_nCurSel;
    if (m_nEditIdx < 0)
        return;
    QBX_ASSERT(m_pEdit == nullptr);
    m_pClosedEdit.reset();
    m_pEdit.reset(CreateEditAt(m_nEditIdx));
    if (!m_pEdit)
        return;
    CRect rect;
    GetEditRect(&rect);
    m_strEditStartText = GetStringAt(m_nEditIdx, 1);
    std::string text = m_strEditStartText;
    if (IsVariableHeight()) {
        text = ToEditorForm(text);
        m_nEditLineCount = 1 + static_cast<int>(std::count(m_strEditStartText.begin(), m_strEditStartText.end(), '\r'));
    }
    m_pEdit->CreateInList(rect, this, character, keyDown, text, IsEditMultiLine(), kEditControlId);
    m_bEditing = TRUE;
    UpdateEdit();
}

std::string XListBox::ReadEditText(int* selStart, int* selEnd)
{
    int start = 0;
    int end = 0;
    m_pEdit->GetSel(start, end);
    const std::string plain = m_pEdit->GetWindowText();
    if (!IsVariableHeight()) {
        if (selStart)
            *selStart = static_cast<int>(ByteOffsetOf(plain, start));
        if (selEnd)
            *selEnd = static_cast<int>(ByteOffsetOf(plain, end));
        return plain;
    }
    // The soft breaks inserted as byte 10, "\r\n" as byte 13, and the caret
    // positions (characters of the plain text) carried onto those bytes, so
    // that a split falls where the caret stands.
    const std::vector<int> breaks = m_pEdit->GetSoftBreaks();
    std::string item;
    std::size_t nextBreak = 0;
    int character = 0;
    for (std::size_t i = 0; i <= plain.size();) {
        if (selStart && character == start)
            *selStart = static_cast<int>(item.size());
        if (selEnd && character == end)
            *selEnd = static_cast<int>(item.size());
        if (i == plain.size())
            break;
        if (nextBreak < breaks.size() && breaks[nextBreak] == character) {
            item += '\n';
            ++nextBreak;
        }
        if (plain.compare(i, 2, "\r\n") == 0) {
            item += '\r';
            i += 2;
            character += 2;
            continue;
        }
        std::size_t length = 1;
        while (i + length < plain.size() && (static_cast<unsigned char>(plain[i + length]) & 0xC0) == 0x80)
            ++length;
        item.append(plain, i, length);
        i += length;
        ++character;
    }
    return item;
}

void XListBox::CloseEditor()
{
    m_bEditing = FALSE;
    if (!m_pEdit)
        return;
    m_pEdit->OnEditClosing();
    m_pEdit->DestroyWindow();
    m_pClosedEdit = std::move(m_pEdit);
}

void XListBox::ExitEditMode()
{
    if (!m_bEditing)
        return;
    QBX_ASSERT(m_pEdit != nullptr);
    if (!m_pEdit) {
        m_bEditing = FALSE;
        return;
    }
    const std::string text = ReadEditText();
    const BOOL changed = m_pEdit->GetModify();
    const int index = m_nEditIdx;
    CloseEditor();
    if (changed)
        SetStringAt(index, text);
}

BOOL XListBox::ExitEditModeSplit(std::string& tail)
{
    if (!m_bEditing) {
        tail.clear();
        return TRUE;
    }
    QBX_ASSERT(m_pEdit != nullptr);
    if (!m_pEdit) {
        m_bEditing = FALSE;
        tail.clear();
        return TRUE;
    }
    int start = 0;
    int end = 0;
    const std::string text = ReadEditText(&start, &end);
    const int index = m_nEditIdx;
    CloseEditor();
    tail = text.substr(static_cast<std::size_t>(end));
    return SetStringAt(index, text.substr(0, static_cast<std::size_t>(start)));
}

void XListBox::UpdateEdit()
{
    if (!m_bEditing || !IsVariableHeight())
        return;
    QBX_ASSERT(m_pEdit != nullptr);
    if (!m_pEdit)
        return;
    const int lines = m_pEdit->GetLineCount();
    if (lines == m_nEditLineCount)
        return;
    SetStringAt(m_nEditIdx, ReadEditText());
    m_nEditLineCount = lines;
    CRect rect;
    GetEditRect(&rect);
    m_pEdit->MoveOverItem(rect);
}

void XListBox::UpdateEditPlacement()
{
    QBX_ASSERT(m_pEdit != nullptr);
    if (!m_bEditing || !m_pEdit)
        return;
    m_nEditLineCount = m_pEdit->GetLineCount();
    CRect rect;
    GetEditRect(&rect);
    m_pEdit->MoveOverItem(rect);
    UpdateEdit();
}

void XListBox::OnRowInserted(int index)
{
    if (!m_bEditing || m_nEditIdx < index)
        return;
    ++m_nEditIdx;
    if (m_pEdit && m_pEdit->GetSafeHwnd()) {
        CRect rect;
        m_pEdit->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.OffsetRect(0, GetItemHeight(IsVariableHeight() ? index : 0));
        m_pEdit->MoveOverItem(rect);
    }
}

void XListBox::OnRowDeleted(int index, int height)
{
    if (!m_bEditing || m_nEditIdx <= index)
        return;
    --m_nEditIdx;
    if (m_pEdit && m_pEdit->GetSafeHwnd()) {
        CRect rect;
        m_pEdit->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.OffsetRect(0, -height);
        m_pEdit->MoveOverItem(rect);
    }
}

void XListBox::OnRowGoing(int index)
{
    if (m_bEditing && index == m_nEditIdx)
        EndEditWithoutSaving();
}

void XListBox::EndEditWithoutSaving()
{
    if (!m_bEditing && !m_pEdit)
        return;
    CloseEditor();
}

bool XListBox::OnEditPress(int item)
{
    if (!m_bEditing)
        return false;
    if (item >= 0 && item != m_nCurSel && OnSelect(item)) {
        m_nCurSel = item;
        CListBox::SetCurSel(item);
    }
    return true;
}

bool XListBox::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_CTLCOLOREDIT) {
        // The editor shows the list's own colours.
        const auto dc = reinterpret_cast<HDC>(wParam);
        const COLORREF background = GetBackgroundColor();
        ::SetTextColor(dc, GetForegroundColor());
        ::SetBkColor(dc, background);
        m_editBrush.DeleteObject();
        m_editBrush.Attach(::CreateSolidBrush(background));
        result = reinterpret_cast<LRESULT>(m_editBrush.GetSafeHandle());
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kEditControlId && HIWORD(wParam) == EN_UPDATE) {
        // The user changed the editor's text (typed, or on screen its face).
        if (m_pEdit)
            m_pEdit->SetModify(TRUE);
        UpdateEdit();
        result = 0;
        return true;
    }
    (void)lParam;
    return false;
}

void XListBox::OnEditResize()
{
    if (!m_bEditing || !m_pEdit)
        return;
    UpdateEditPlacement();
    // The text set again so that it wraps to the new width.
    int start = 0;
    int end = 0;
    m_pEdit->GetSel(start, end);
    m_pEdit->SetWindowText(m_pEdit->GetWindowText());
    m_pEdit->SetSel(start, end);
}

void XListBox::OnEditScrolled()
{
    if (m_bEditing && !IsItemVisible(m_nEditIdx))
        ExitEditMode();
}

// ---- Measuring, comparing, drawing ---------------------------------------------------

int XListBox::MeasureRow(std::string_view text)
{
    return MeasureString(text) + m_nExtraItemHeight;
}

void XListBox::MeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (IsVariableHeight()) {
        std::string text;
        GetAsString(static_cast<int>(measureItem->itemID), text);
        measureItem->itemHeight = static_cast<UINT>(MeasureRow(text));
    } else {
        measureItem->itemHeight = static_cast<UINT>(MeasureRow("pf"));
    }
}

int XListBox::CompareItem(LPCOMPAREITEMSTRUCT compareItem)
{
    const auto* first = reinterpret_cast<const std::string*>(compareItem->itemData1);
    const auto* second = reinterpret_cast<const std::string*>(compareItem->itemData2);
    const int order = (first ? *first : std::string()).compare(second ? *second : std::string());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void XListBox::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!DrawingEnabled())
        return;
    CDC target;
    target.Attach(drawItem->hDC);
    const CRect item(drawItem->rcItem);
    const bool focused = GetFocus() == this;
    if (static_cast<int>(drawItem->itemID) < 0) {
        if (drawItem->itemState & ODS_FOCUS) {
            if (ShowSelectionOnWholeLine())
                DrawFocus(&target, item, drawItem->itemState);
            else
                DrawFocus(&target, [&] { CRect focus = GetLastFocusRect(); focus.OffsetRect(0, item.top); return focus; }(), drawItem->itemState);
        }
        target.Detach();
        return;
    }
    if (!(drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) {
        target.Detach();
        return;
    }
    const int index = static_cast<int>(drawItem->itemID);
    CDrawBuffer& buffer = *GetDrawBuffer().Prepare(std::max(1, item.Width()), std::max(1, item.Height()));
    const CRect rect(0, 0, item.Width(), item.Height());
    void* object = GetAt(index);
    COLORREF background = GetItemBgColor(object, index);
    COLORREF foreground = GetItemFgColor(object, index);
    const bool highlighted = (drawItem->itemState & ODS_SELECTED) && (focused || ShowSelectionOutOfFocus());
    if (highlighted && ShowSelectionOnWholeLine()) {
        background = focused ? GetHighlightColor() : GetInactiveHighlightColor();
        foreground = focused ? GetHighlightTextColor() : GetInactiveHighlightTextColor();
    }
    if (drawItem->itemState & ODS_GRAYED)
        foreground = GetGrayColor();
    buffer.FillSolidRect(rect, background);
    HPEN pen = ::CreatePen(PS_SOLID, 0, GetBorderColor());
    HGDIOBJ oldPen = buffer.SelectObject(pen);
    buffer.SetTextColor(foreground);
    buffer.SetBkMode(TRANSPARENT);
    std::string text;
    GetAsString(index, text);
    DrawLine(&buffer, CSize(rect.Width(), rect.Height()), text, highlighted ? 1 : 0, index, TRUE);
    buffer.SelectObject(oldPen);
    ::DeleteObject(pen);
    if ((drawItem->itemState & ODS_FOCUS) && focused) {
        if (ShowSelectionOnWholeLine())
            DrawFocus(&buffer, rect, drawItem->itemState);
        else
            DrawFocus(&buffer, GetLastFocusRect(), drawItem->itemState);
    }
    buffer.CopyTo(&target, item.left, item.top, item.Width(), item.Height());
    target.Detach();
}

void XListBox::DrawFocus(CDC* dc, const CRect& rect, UINT)
{
    QBX_ASSERT(0 == m_nRedrawCount);
    if (dc)
        ::DrawFocusRect(dc->GetSafeHdc(), &rect);
}

BOOL XListBox::OnEraseBkgnd(CDC* dc)
{
    if (!DrawingEnabled() || !dc)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    if (GetCount() > 0) {
        CRect last;
        GetItemRect(GetCount() - 1, &last);
        if (last.bottom >= client.bottom)
            return TRUE;
        client.top = std::max<LONG>(client.top, last.bottom);
    }
    dc->FillSolidRect(client, GetBackgroundColor());
    return TRUE;
}

BOOL XListBox::SetRedraw(BOOL redraw)
{
    if (GetCurrentThreadId() != m_nOwnerThread)
        return TRUE;
    if (!redraw) {
        ++m_nRedrawCount;
    } else {
        QBX_ASSERT(m_nRedrawCount > 0);
        if (m_nRedrawCount > 0 && --m_nRedrawCount == 0) {
            Invalidate();
            m_bSizeBarValid = TRUE;
        }
    }
    return m_nRedrawCount == 0;
}

// ---- Colours ------------------------------------------------------------------------------

COLORREF XListBox::GetHighlightColor() { return GetNamedColor(NC_SELECTOR_HIGHLIGHT); }
COLORREF XListBox::GetHighlightTextColor() { return GetNamedColor(NC_SELECTOR_HIGHLIGHT_TEXT); }
COLORREF XListBox::GetBackgroundColor() { return GetSysColor(COLOR_WINDOW); }
COLORREF XListBox::GetForegroundColor() { return GetSysColor(COLOR_WINDOWTEXT); }
COLORREF XListBox::GetGrayColor() { return GetSysColor(COLOR_GRAYTEXT); }
COLORREF XListBox::GetBorderColor() { return GetSysColor(COLOR_GRAYTEXT); }

// ---- Bitmaps ------------------------------------------------------------------------------

int XListBox::AddBitmap(UINT imageId, UINT maskId)
{
    auto image = std::make_unique<CBitmap>();
    if (!image->LoadBitmap(imageId))
        return 0;
    std::unique_ptr<CBitmap> mask;
    if (maskId != 0) {
        mask = std::make_unique<CBitmap>();
        if (!mask->LoadBitmap(maskId))
            return 0;
    }
    m_images.push_back(std::move(image));
    m_masks.push_back(std::move(mask));
    return 1;
}

BOOL XListBox::AddBitmaps(UINT stripId, int cellWidth, int cellHeight)
{
    CBitmap strip;
    if (cellWidth <= 0 || !strip.LoadBitmap(stripId))
        return FALSE;
    BITMAP info;
    if (!strip.GetBitmap(&info))
        return FALSE;
    QBX_ASSERT(info.bmWidth % cellWidth == 0);
    if (cellHeight <= 0)
        cellHeight = info.bmHeight;
    const int columns = info.bmWidth / cellWidth;
    const int rows = info.bmHeight / cellHeight;
    CDC source;
    source.CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = source.SelectObject(&strip);
    const COLORREF transparent = ::GetPixel(source.GetSafeHdc(), 0, 0);
    const bool dark = LightnessFromHLS(GetBackgroundColor()) < 120;
    CDC imageDC;
    CDC maskDC;
    imageDC.CreateCompatibleDC(nullptr);
    maskDC.CreateCompatibleDC(nullptr);
    BOOL result = TRUE;
    for (int row = 0; row < rows && result; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto image = std::make_unique<CBitmap>();
            auto mask = std::make_unique<CBitmap>();
            if (!CreateScreenBitmap(*image, cellWidth, cellHeight) || !CreateScreenBitmap(*mask, cellWidth, cellHeight)) {
                result = FALSE;
                break;
            }
            HGDIOBJ oldImage = imageDC.SelectObject(image.get());
            HGDIOBJ oldMask = maskDC.SelectObject(mask.get());
            for (int y = 0; y < cellHeight; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    const COLORREF pixel =
                        ::GetPixel(source.GetSafeHdc(), column * cellWidth + x, row * cellHeight + y);
                    if (pixel == transparent) {
                        ::SetPixel(imageDC.GetSafeHdc(), x, y, RGB(0, 0, 0));
                        ::SetPixel(maskDC.GetSafeHdc(), x, y, RGB(255, 255, 255));
                    } else {
                        ::SetPixel(imageDC.GetSafeHdc(), x, y, dark ? (pixel ^ 0x00FFFFFF) : pixel);
                        ::SetPixel(maskDC.GetSafeHdc(), x, y, RGB(0, 0, 0));
                    }
                }
            }
            imageDC.SelectObject(oldImage);
            maskDC.SelectObject(oldMask);
            m_images.push_back(std::move(image));
            m_masks.push_back(std::move(mask));
        }
    }
    source.SelectObject(oldSource);
    return result;
}

void XListBox::DeleteBitmap(int index)
{
    if (index < 0 || index >= GetNBitmaps())
        return;
    m_images.erase(m_images.begin() + index);
    m_masks.erase(m_masks.begin() + index);
}

CBitmap* XListBox::GetBitmap(int index, BOOL mask) const
{
    if (index < 0 || index >= GetNBitmaps())
        return nullptr;
    return mask ? m_masks[static_cast<std::size_t>(index)].get() : m_images[static_cast<std::size_t>(index)].get();
}

// ---- Fonts and tabs -------------------------------------------------------------------

void XListBox::SetFont(CFont* font, BOOL)
{
    if (!font || !font->GetSafeHandle()) {
        QBX_ASSERT(!"(pFont != NULL) && ((HFONT)pFont->GetSafeHandle() != NULL)");
        return;
    }
    LOGFONTA record;
    font->GetLogFont(&record);
    m_chCachedAttribute = 0;
    m_attributeFont.DeleteObject();
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&record);
    CWnd::SetFont(m_font, FALSE);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ orig = dc.SelectObject(font);
    TEXTMETRICA metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(orig);
    m_nCharHeight = metrics.tmHeight;
    m_nExternalLeading = metrics.tmExternalLeading;
    m_nAveCharWidth = std::max<int>(1, metrics.tmAveCharWidth);

    if (!m_hWnd)
        return;
    if (IsVariableHeight()) {
        if (CListBox::GetCount() > 0) {
            SetRedraw(FALSE);
            for (int i = 0; i < CListBox::GetCount(); ++i) {
                MEASUREITEMSTRUCT measure{ODT_LISTBOX, GetDlgCtrlID(), static_cast<UINT>(i), 0, 0, GetItemData(i)};
                MeasureItem(&measure);
                SetItemHeight(i, measure.itemHeight);
            }
            Invalidate();
            SetRedraw(TRUE);
        }
    } else {
        MEASUREITEMSTRUCT measure{ODT_LISTBOX, GetDlgCtrlID(), static_cast<UINT>(-1), 0, 0, 0};
        MeasureItem(&measure);
        SetItemHeight(0, measure.itemHeight);
        Invalidate();
    }
}

void XListBox::SetTabStops(const int& distance)
{
    m_tabStops = {-1, distance};
}

void XListBox::SetTabStops(int count, const int* stops)
{
    m_tabStops.assign(stops, stops + std::max(0, count));
}

// ---- Keyboard ---------------------------------------------------------------------------

void XListBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    ReadCurrentSelection();
    if (GetCount() == 0)
        return;
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
        if (m_nDragState == 3)
            DragOver(CursorInClient(*this));
        CListBox::OnKeyDown(key, repeat, flags);
        return;
    case VK_ESCAPE:
        if (m_nDragState == 3)
            AbortDragging();
        return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
        CListBox::OnKeyDown(key, repeat, flags);
        m_nCurSel = CListBox::GetCurSel();
        OnSelect(m_nCurSel);
        return;
    case VK_UP:
        if (m_nDragState != 0)
            return;
        if (m_nCurSel <= 0) {
            QBX_ASSERT(m_nCurSel >= 0);
            SetCurSel(0);
            return;
        }
        for (int i = m_nCurSel - 1; i >= 0; --i) {
            if (SetCurSel(i) != -1)
                break;
        }
        return;
    case VK_DOWN:
        if (m_nDragState != 0)
            return;
        for (int i = m_nCurSel + 1; i < GetCount(); ++i) {
            if (SetCurSel(i) != -1)
                break;
        }
        return;
    case VK_DELETE: {
        if (m_nDragState != 0 || m_nCurSel < 0)
            return;
        const int index = m_nCurSel;
        if (!OnDelete(index))
            return;
        const int remaining = Delete(index);
        if (remaining > 0 && index == remaining)
            SetCurSel(remaining - 1);
        return;
    }
    default:
        if (m_nDragState == 0)
            CListBox::OnKeyDown(key, repeat, flags);
        return;
    }
}

void XListBox::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if ((key == VK_SHIFT || key == VK_CONTROL) && m_nDragState == 3)
        DragOver(CursorInClient(*this));
    CListBox::OnKeyUp(key, repeat, flags);
}

// ---- Mouse and dragging ------------------------------------------------------------------

void XListBox::GetDragRect(int item, RECT* rect)
{
    GetItemRect(item, rect);
}

void XListBox::OnLButtonDown(UINT flags, CPoint point)
{
    const int item = idxMapRow(point);
    if (OnEditPress(item))
        return;
    if (item < 0 || !OnSelect(item))
        return;
    CListBox::OnLButtonDown(flags, point);
    m_nCurSel = item;
    CRect drag;
    GetDragRect(item, &drag);
    if (drag.PtInRect(point)) {
        m_nDragState = 2;
        m_dragStart = point;
        m_nDragItem = item;
    } else {
        m_nDragState = 1;
    }
}

void XListBox::OnMouseMove(UINT flags, CPoint point)
{
    CListBox::OnMouseMove(flags, point);
    if (m_nDragState == 2) {
        const int item = idxMapRow(point);
        const int height = GetItemHeight(IsVariableHeight() ? m_nDragItem : 0);
        if (item != m_nDragItem && std::abs(point.y - m_dragStart.y) > height / 2) {
            if (!StartDrag(m_nDragItem)) {
                QBX_ASSERT(flags & MK_LBUTTON);
                m_nDragState = 1;
            } else {
                m_nDragState = 3;
            }
        }
    } else if (m_nDragState == 3) {
        if (!DragOver(point)) {
            m_nDragState = 1;
            DropOver(point, -1);
        }
    }
}

void XListBox::OnLButtonUp(UINT flags, CPoint point)
{
    CListBox::OnLButtonUp(flags, point);
    if (m_nDragState != 3) {
        m_nDragState = 0;
        return;
    }
    int target = idxMapRow(point);
    if (target < 0)
        target = CListBox::GetCurSel();
    m_nDragState = 0;
    if (target < 0) {
        QBX_ASSERT(!"NoCurrentSelectorSelection");
        return;
    }
    if (target != m_nCurSel && OnSelect(target))
        CListBox::SetCurSel(target);
    m_nCurSel = -2;
    DropOver(point, target);
}

void XListBox::OnLButtonDblClk(UINT, CPoint point)
{
    m_nDragState = 0;
    if (CWnd* parent = GetParent(); parent && idxMapRow(point) >= 0)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_DBLCLK), reinterpret_cast<LPARAM>(m_hWnd));
}

void XListBox::OnKillFocus(CWnd* newFocus)
{
    CListBox::OnKillFocus(newFocus);
    if (m_nDragState == 2 || m_nDragState == 3)
        AbortDragging();
}

void XListBox::AbortDragging()
{
    m_nDragState = 0;
    DropOver(CursorInClient(*this), -1);
    const int selection = CListBox::GetCurSel();
    if (selection >= 0 && selection < GetCount())
        InvalidateItem(selection);
    if (m_nDragItem >= 0 && m_nDragItem < GetCount())
        InvalidateItem(m_nDragItem);
}

// ---- OLE drops ---------------------------------------------------------------------------

BOOL XListBox::ConnectToOleDragging()
{
    if (!m_pDropTarget)
        m_pDropTarget = _DndRegister(this);
    QBX_ASSERT(nullptr != m_pDropTarget);
    return m_pDropTarget != nullptr;
}

void XListBox::DisconnectFromOleDragging()
{
    if (m_pDropTarget)
        _DndRevoke(m_pDropTarget);
    m_pDropTarget = nullptr;
}

DROPEFFECT XListBox::DndEnter(COleDataObject*, CPoint)
{
    m_bOleDragInside = TRUE;
    return DROPEFFECT_NONE;
}

void XListBox::DndLeave()
{
    m_bOleDragInside = FALSE;
    OleHideInsertionPoint();
}

BOOL XListBox::DndScroll(UINT direction, CPoint)
{
    if (direction == DNDSCROLL_NONE)
        return FALSE;
    if (direction & DNDSCROLL_DOWN) {
        if (GetCount() == 0 || IsItemVisible(GetCount() - 1))
            return FALSE;
        OleHideInsertionPoint();
        SetTopIndex(GetTopIndex() + 1);
        return TRUE;
    }
    if (direction & DNDSCROLL_UP) {
        if (GetTopIndex() == 0)
            return FALSE;
        OleHideInsertionPoint();
        SetTopIndex(GetTopIndex() - 1);
        return TRUE;
    }
    return FALSE;
}

void XListBox::DndInvertTracker(const RECT* rect)
{
    if (!rect) {
        QBX_ASSERT(!"NULL != lprc");
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    ::PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATINVERT);
    ::ReleaseDC(m_hWnd, dc);
}

// ---- Messages ----------------------------------------------------------------------------

LRESULT XListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        const BOOL erased = OnEraseBkgnd(&dc);
        dc.Detach();
        return erased;
    }
    case WM_CANCELMODE: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        m_nDragState = 0;
        return result;
    }
    default: break;
    }
    LRESULT handled = 0;
    if (OnEditMessage(message, wParam, lParam, handled))
        return handled;
    return CListBox::WindowProc(message, wParam, lParam);
}

void XListBox::OnSize(UINT type, int cx, int cy)
{
    OnEditResize();
    CListBox::OnSize(type, cx, cy);
}

void XListBox::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    CListBox::OnVScroll(code, position, scrollBar);
    OnEditScrolled();
}

void XListBox::OnDestroy()
{
    DisconnectFromOleDragging();
    EndEditWithoutSaving();
    // The rows' objects go with the window, as the platform's list box
    // tells each row's deletion when it is destroyed.
    CListBox::ResetContent();
    m_nSize = 0;
    CListBox::OnDestroy();
    m_font.DeleteObject();
    if (m_attributeFont.GetSafeHandle()) {
        QBX_ASSERT(0 != m_chCachedAttribute);
        m_attributeFont.DeleteObject();
    }
}
