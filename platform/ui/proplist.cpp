/*
 * Implements a two-column property grid: a window that lays out a tree of named, typed values as
 * rows, paints them and lets one be edited in place. The list owns its top items and each group
 * owns its sub-items, while m_pSel names the row that may hold in-place windows. Mouse and
 * keyboard handlers select a row with SetCurSel and open it with EditItem; EndEditItem turns the
 * text back into the typed value, and the parent window hears of a change by message. A change to
 * which rows are shown must be followed by AdjustLayout, or by UpdateScrollBar and then
 * ReposItems, because hit testing, painting and the in-place windows use the rectangles stored
 * there. Ending an edit destroys its windows at once but frees their objects later, since it often
 * happens inside their own handlers.
 */
#include "platform/ui/proplist.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/comboex.h"
#include "platform/ui/durationctrl.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/scrollstep.h"
#include "platform/ui/sound.h"
#include "platform/ui/tooltip.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cctype>
#include <utility>

// Registering the same string gives the same number throughout the session, so a parent window
// gets this value by registering the name itself. It is known only at run time and cannot be a
// case label.
const UINT BCGM_PROPERTY_CHANGED = RegisterWindowMessage("BCGM_PROPERTYCHANGED");

namespace {

// Posted to the list when its in-place windows lost the focus to a window
// outside it: editing ends once the handlers that moved the focus are done.
const UINT kEndEditMessage = RegisterWindowMessage("QBX_PROPLIST_ENDEDIT");

// The edit and the combo of an item share this id, so OnCommand tells them apart by window handle.
constexpr UINT kInPlaceId = 3;
constexpr UINT kValueTipId = 1;
constexpr int kTextMargin = 3;
// Pixels to either side of the dividing line that still grab it: with 2 the zone is 5 pixels wide.
constexpr int kSplitterSlack = 2;

// The text cut to the width with "..." at its end (whole characters).
std::string FitText(HDC dc, const std::string& text, int width, bool& cut)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Set before the first return, so the caller learns of a cut even when nothing of the text can
    // be shown.
    cut = size.cx > width;
    if (!cut)
        return text;
    std::string fitted = text;
    while (!fitted.empty()) {
        do
            fitted.pop_back();
        while (!fitted.empty() && (static_cast<unsigned char>(fitted.back()) & 0xC0) == 0x80);
        if (!fitted.empty() && (static_cast<unsigned char>(fitted.back()) & 0xC0) == 0xC0)
            fitted.pop_back();
        const std::string candidate = fitted + "...";
        // The dots count toward the width, so each shorter candidate is measured together with
        // them.
        GetTextExtentPoint32A(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
        if (size.cx <= width)
            return candidate;
    }
    // Not even the dots alone fit, so nothing is drawn; cut stays true and the value can still be
    // offered as a tip.
    return std::string();
}

// The margins taken off by callers can turn a narrow rectangle negative, for example 4 wide less 3
// on each side gives -2, so the width is held at 0 before fitting. DT_NOPREFIX keeps an ampersand
// in the text as it is.
void DrawLineText(CDC* dc, const std::string& text, CRect rect, bool& cut)
{
    const std::string shown = FitText(dc->GetSafeHdc(), text, std::max(0, rect.Width()), cut);
    dc->DrawText(shown.c_str(), static_cast<int>(shown.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Only ASCII characters are compared; a character of 128 or more matches nothing, because text[0]
// may be just the first byte of a longer UTF-8 sequence. The cast to unsigned char is needed since
// tolower must not be given a negative value.
bool StartsWithNoCase(const std::string& text, UINT character)
{
    return !text.empty() && character < 128 &&
           std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(static_cast<int>(character));
}

// The in-place edit of the list: Return and Escape end editing, and the
// focus leaving the list ends it too.
class CPropInPlaceEdit : public CEdit {
public:
    explicit CPropInPlaceEdit(CBCGPPropList& list) : m_list(list) {}
    bool WantsKeysFirst() const override { return true; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The key may have ended editing, in which case this window is already destroyed and only
        // its object is still held by the list. The handler therefore returns without touching the
        // base class.
        if (message == WM_KEYDOWN && m_list.OnEditKey(static_cast<UINT>(wParam)))
            return 0;
        // The request is turned into the ES_PASSWORD style, set for a nonzero character and
        // removed for zero, and does not reach the base class.
        if (message == EM_SETPASSWORDCHAR) {
            ModifyStyle(wParam ? 0 : ES_PASSWORD, wParam ? ES_PASSWORD : 0);
            return 0;
        }
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Handled after the base class has finished its own focus work. For this message wParam is
        // the window that gains the focus, null if there is none.
        if (message == WM_KILLFOCUS)
            m_list.OnInPlaceFocusLost(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
        return result;
    }

private:
    CBCGPPropList& m_list;
};

}  // namespace

// ---- Items -------------------------------------------------------------------------------

CBCGPProp::CBCGPProp(const std::string& name, const _variant_t& value, const char* description, DWORD_PTR data)
    : m_strName(name), m_varValue(value), m_varValueOrig(value), m_strDescr(description ? description : ""),
      m_dwData(data)
{
}

// A group is given no value of its own. isValueList marks a group that OnEdit still opens and that
// reports a value through GetAccessibleRow.
CBCGPProp::CBCGPProp(const std::string& groupName, DWORD_PTR data, BOOL isValueList)
    : m_strName(groupName), m_dwData(data), m_bGroup(TRUE), m_bIsValueList(isValueList)
{
}

// Deletes the whole branch below the item, as each sub-item deletes its own in turn. Pointers to
// sub-items held elsewhere are dead afterwards.
CBCGPProp::~CBCGPProp()
{
    for (CBCGPProp* sub : m_lstSubItems)
        delete sub;
    delete m_pWndInPlace;
    delete m_pWndCombo;
}

// On TRUE the group owns the item and will delete it; on FALSE ownership stays with the caller.
BOOL CBCGPProp::AddSubItem(CBCGPProp* prop)
{
    // An item that already has a parent or a list is refused, because two owners would delete it
    // twice. The assertion speaks up only for a null item or a parent that is no group.
    if (!prop || !m_bGroup || prop->m_pParent || prop->m_pWndList) {
        QBX_ASSERT(prop && m_bGroup);
        return FALSE;
    }
    prop->m_pParent = this;
    // The item may bring a branch built earlier, so the list is passed down through it. While this
    // group is itself not in a list the pointer is null, and AddProperty spreads the real one
    // later.
    prop->SetOwnerList(m_pWndList);
    m_lstSubItems.push_back(prop);
    if (m_pWndList)
        m_pWndList->AdjustLayout();
    return TRUE;
}

CBCGPProp* CBCGPProp::GetSubItem(int index) const
{
    return index >= 0 && index < GetSubItemsCount() ? m_lstSubItems[static_cast<std::size_t>(index)] : nullptr;
}

// Recurses so that a whole branch agrees on its list; drawing, fonts and editing of an item depend
// on this pointer.
void CBCGPProp::SetOwnerList(CBCGPPropList* list)
{
    m_pWndList = list;
    for (CBCGPProp* sub : m_lstSubItems)
        sub->SetOwnerList(list);
}

// A null option is stored as an empty string. With insertUnique an exact match is refused, so
// "Red" and "red" can both be present.
BOOL CBCGPProp::AddOption(const char* option, BOOL insertUnique)
{
    const std::string text = option ? option : "";
    if (insertUnique && std::find(m_lstOptions.begin(), m_lstOptions.end(), text) != m_lstOptions.end())
        return FALSE;
    m_lstOptions.push_back(text);
    return TRUE;
}

// The pointer belongs to the stored string, so adding another option may invalidate it. An index
// out of range gives null.
const char* CBCGPProp::GetOption(int index) const
{
    return index >= 0 && index < GetOptionCount() ? m_lstOptions[static_cast<std::size_t>(index)].c_str() : nullptr;
}

void CBCGPProp::Enable(BOOL enable)
{
    // Both sides are reduced to true or false first, since a BOOL may hold any nonzero value: 1
    // and 2 count as the same state here.
    if ((m_bEnabled != FALSE) == (enable != FALSE))
        return;
    m_bEnabled = enable ? TRUE : FALSE;
    // Disabling an item in the middle of an edit discards the typed text instead of storing it.
    if (!m_bEnabled && m_bInPlaceEdit && m_pWndList)
        m_pWndList->EndEditItem(FALSE);
    Redraw();
}

void CBCGPProp::Expand(BOOL expand)
{
    if ((m_bExpanded != FALSE) == (expand != FALSE))
        return;
    m_bExpanded = expand ? TRUE : FALSE;
    if (!m_pWndList)
        return;
    // A selection that the collapse hides moves up to this item.
    if (!m_bExpanded && m_pWndList->m_pSel) {
        // The walk begins at the parent of the selection: when this item is itself selected,
        // collapsing it hides only its sub-items and the selection can stay.
        for (CBCGPProp* up = m_pWndList->m_pSel->m_pParent; up; up = up->m_pParent) {
            if (up == this) {
                m_pWndList->SetCurSel(this);
                break;
            }
        }
    }
    m_pWndList->AdjustLayout();
}

// Looks at collapsed ancestors only. A row that is merely scrolled out of view still counts as
// visible.
BOOL CBCGPProp::IsVisible() const
{
    for (const CBCGPProp* up = m_pParent; up; up = up->m_pParent) {
        if (!up->m_bExpanded)
            return FALSE;
    }
    return TRUE;
}

BOOL CBCGPProp::IsSelected() const { return m_pWndList && m_pWndList->m_pSel == this; }

void CBCGPProp::SetName(const std::string& name, BOOL redraw)
{
    m_strName = name;
    if (redraw)
        Redraw();
}

// The first value fixes the type and later ones are converted to it, so text "42" set on an
// integer item is stored as the number 42. The parent window is not notified from here; that
// belongs to OnUpdateValue.
void CBCGPProp::SetValue(const _variant_t& value)
{
    if (m_varValue.vt == VT_EMPTY || m_varValue.vt == value.vt) {
        m_varValue = value;
    } else {
        try {
            _variant_t converted;
            // Conversion goes into a separate variant, so a failure leaves the present value
            // untouched.
            converted.ChangeType(m_varValue.vt, &value);
            m_varValue = converted;
        } catch (const _com_error&) {
            QBX_ASSERT(!"the value is of another type");
            return;
        }
    }
    // An open editor must show the new value too, or ending the edit would write its old text back
    // over it.
    if (m_pWndInPlace) {
        m_pWndInPlace->SetWindowText(FormatProperty());
        if (m_pWndCombo)
            m_pWndCombo->SelectString(-1, FormatProperty().c_str());
    }
    Redraw();
}

void CBCGPProp::SetOriginalValue(const _variant_t& value) { m_varValueOrig = value; }

void CBCGPProp::ResetOriginalValue()
{
    m_varValueOrig = m_varValue;
    Redraw();
}

// Groups are never reported as modified. For other items this decides whether GetValueFont uses
// the bold font, if the list marks modified values.
BOOL CBCGPProp::IsModified() const { return !m_bGroup && m_varValue != m_varValueOrig; }

void CBCGPProp::Redraw()
{
    // An empty rectangle means that ReposItems gave the item no row, so there is nothing to
    // repaint.
    if (m_pWndList && m_pWndList->GetSafeHwnd() && !m_Rect.IsRectEmpty()) {
        CRect rect = m_Rect;
        m_pWndList->InvalidateRect(&rect);
        // The description area shows the name and text of the selected item, so it goes stale
        // together with the row.
        if (IsSelected() && m_pWndList->IsDescriptionArea()) {
            rect = m_pWndList->m_rectDescr;
            m_pWndList->InvalidateRect(&rect);
        }
    }
}

// The area is written only on a hit, so the caller keeps its initial value otherwise. A point left
// of the indent counts as the expand box only if the item has sub-items; on a group the rest of
// the row is the name.
CBCGPProp* CBCGPProp::HitTest(CPoint point, ClickArea* area)
{
    if (m_Rect.PtInRect(point)) {
        if (area) {
            const int level = GetLevel();
            // The indent is one row height per level plus one for the box. With rows 17 high and
            // the list at 0, an item of level 1 has its box area up to x = 34. PaintRow computes
            // nameLeft the same way, and the two must agree.
            const int boxRight = m_pWndList ? m_pWndList->m_rectList.left + (level + 1) * m_pWndList->m_nRowHeight
                                            : m_Rect.left;
            const int column = m_pWndList ? m_pWndList->m_nLeftColumnWidth : m_Rect.Width() / 2;
            if (!m_lstSubItems.empty() && point.x < boxRight)
                *area = ClickExpandBox;
            else if (m_bGroup || point.x < m_Rect.left + column)
                *area = ClickName;
            else
                *area = ClickValue;
        }
        return this;
    }
    // Rows below a collapsed item have no rectangles, so the search can stop here.
    if (!m_bExpanded)
        return nullptr;
    for (CBCGPProp* sub : m_lstSubItems) {
        if (CBCGPProp* hit = sub->HitTest(point, area))
            return hit;
    }
    return nullptr;
}

int CBCGPProp::GetLevel() const
{
    int level = 0;
    for (const CBCGPProp* up = m_pParent; up; up = up->m_pParent)
        ++level;
    return level;
}

HFONT CBCGPProp::GetValueFont() const
{
    if (!m_pWndList)
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (IsModified() && m_pWndList->IsMarkModifiedProperties())
        return m_pWndList->GetBoldFont();
    return m_pWndList->GetListFont();
}

COLORREF CBCGPProp::GetItemTextColor() const
{
    if (!m_bEnabled)
        return GetSysColor(COLOR_GRAYTEXT);
    return m_pWndList ? m_pWndList->GetTextColor() : GetSysColor(COLOR_WINDOWTEXT);
}

void CBCGPProp::OnDrawName(CDC* dc, CRect rect)
{
    HGDIOBJ old = nullptr;
    // Only groups change the font; for other items old stays null and the font chosen by PaintRow
    // remains in use.
    if (m_bGroup && m_pWndList)
        old = dc->SelectObject(m_pWndList->GetBoldFont());
    rect.DeflateRect(kTextMargin, 0);
    bool cut = false;
    DrawLineText(dc, m_strName, rect, cut);
    if (old)
        dc->SelectObject(old);
}

void CBCGPProp::OnDrawValue(CDC* dc, CRect rect)
{
    HGDIOBJ old = dc->SelectObject(GetValueFont());
    const COLORREF oldColor = dc->SetTextColor(GetItemTextColor());
    rect.DeflateRect(kTextMargin, 0);
    bool cut = false;
    DrawLineText(dc, FormatProperty(), rect, cut);
    // Recorded while painting and read by GetValueTipAt, so whether a tip is offered follows from
    // how the value was last drawn.
    m_bValueIsTrancated = cut ? TRUE : FALSE;
    dc->SetTextColor(oldColor);
    dc->SelectObject(old);
}

void CBCGPProp::OnDrawButton(CDC* dc, CRect rectButton)
{
    CRect face = rectButton;
    DrawFrameControl(dc->GetSafeHdc(), &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    const COLORREF color = m_bEnabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    // A button that opens a choice gets the arrow; a button on an item with neither options nor a
    // boolean value gets three dots.
    if (!m_lstOptions.empty() || m_varValue.vt == VT_BOOL) {
        // A small arrow pointing down, drawn a line at a time.
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = dc->SelectObject(pen);
        // A fifth of the shorter side, at least 2. For a button 17 by 16 this is 3, so the arrow
        // has three rows.
        const int half = std::max(2, std::min(rectButton.Width(), rectButton.Height()) / 5);
        const int x = rectButton.left + rectButton.Width() / 2;
        const int y = rectButton.top + (rectButton.Height() - half) / 2;
        // LineTo leaves out its end point, so with half = 3 the rows are 5, 3 and 1 pixels wide,
        // centred on x.
        for (int row = 0; row < half; ++row) {
            MoveToEx(dc->GetSafeHdc(), x - half + row + 1, y + row, nullptr);
            LineTo(dc->GetSafeHdc(), x + half - row, y + row);
        }
        // The pen has to leave the device context before it can be deleted.
        dc->SelectObject(old);
        DeleteObject(pen);
        return;
    }
    const COLORREF oldColor = dc->SetTextColor(color);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CRect text = rectButton;
    dc->DrawText("...", 3, &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
}

// Draws the name in bold on the first line and the description below it, wrapped. The name's
// height is measured with the bold font selected, because the text starts 2 pixels under it.
void CBCGPProp::OnDrawDescription(CDC* dc, CRect rect)
{
    if (!m_pWndList)
        return;
    HGDIOBJ old = dc->SelectObject(m_pWndList->GetBoldFont());
    TEXTMETRICA metrics{};
    dc->GetTextMetrics(&metrics);
    CRect name = rect;
    name.bottom = name.top + metrics.tmHeight;
    bool cut = false;
    DrawLineText(dc, m_strName, name, cut);
    dc->SelectObject(m_pWndList->GetListFont());
    CRect text = rect;
    text.top = name.bottom + 2;
    // In a very low area the name can use up all the height, and the description is then left out.
    if (text.top < text.bottom)
        dc->DrawText(m_strDescr.c_str(), static_cast<int>(m_strDescr.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    dc->SelectObject(old);
}

// Gives the text that is drawn, put into the editor and compared in OnUpdateValue, so TextToVar
// has to understand what is produced here.
std::string CBCGPProp::FormatProperty()
{
    switch (m_varValue.vt) {
    case VT_EMPTY:
    case VT_NULL: return std::string();
    case VT_BOOL:
        if (m_pWndList)
            return m_varValue.boolVal ? m_pWndList->GetTrueText() : m_pWndList->GetFalseText();
        return m_varValue.boolVal ? "True" : "False";
    default: break;
    }
    // A value that cannot be turned into text shows as blank, which keeps the exception from
    // escaping into painting.
    try {
        return static_cast<std::string>(m_varValue);
    } catch (const _com_error&) {
        return std::string();
    }
}

// Parses text into the item's present type and stores it. On FALSE the old value is intact, which
// lets EndEditItem keep the editor open.
BOOL CBCGPProp::TextToVar(const std::string& text)
{
    switch (m_varValue.vt) {
    case VT_EMPTY:
    // An item without a type yet becomes a text item through its first edit.
    case VT_BSTR: m_varValue = _variant_t(text); return TRUE;
    case VT_BOOL: {
        // Binding to a const reference keeps the temporary string alive when there is no list to
        // supply the label.
        const std::string& yes = m_pWndList ? m_pWndList->GetTrueText() : std::string("True");
        const std::string& no = m_pWndList ? m_pWndList->GetFalseText() : std::string("False");
        // The comparison is exact: with the label "True", the text "true" is refused.
        if (text != yes && text != no)
            return FALSE;
        m_varValue = _variant_t(text == yes);
        return TRUE;
    }
    default: break;
    }
    if (!IsNumericVarType(m_varValue.vt))
        return FALSE;
    try {
        const _variant_t typed(text);
        _variant_t converted;
        // For an integer item "12" becomes the number 12, while "abc" makes ChangeType throw and
        // the function report FALSE.
        converted.ChangeType(m_varValue.vt, &typed);
        m_varValue = converted;
        return TRUE;
    } catch (const _com_error&) {
        return FALSE;
    }
}

// Moves the editor's text into the value. FALSE means that no editor is open or that the text does
// not suit the type; unchanged text counts as success.
BOOL CBCGPProp::OnUpdateValue()
{
    if (!m_pWndInPlace)
        return FALSE;
    const std::string text = m_pWndInPlace->GetWindowText();
    // Unchanged text is not parsed again, so opening and closing an editor cannot alter a value
    // whose text form is shorter than the value itself.
    if (text == FormatProperty())
        return TRUE;
    const _variant_t old = m_varValue;
    if (!TextToVar(text))
        return FALSE;
    // Values are compared, not texts: typing "012" over 12 parses to the same number, so the
    // parent is not told.
    if (m_varValue != old && m_pWndList)
        m_pWndList->OnPropertyChanged(this);
    return TRUE;
}

// Creates the editor, plus a combo for items with choices, and sets m_bInPlaceEdit only at the
// end, so a failed attempt does not leave the item marked as being edited. EditItem is the caller
// that selects the item first and sets the focus afterwards.
BOOL CBCGPProp::OnEdit(LPPOINT clickPoint)
{
    (void)clickPoint;
    // An empty rectangle means that the row is not on screen and gives no place for the windows.
    // Plain groups have nothing to edit.
    if (!m_pWndList || (m_bGroup && !m_bIsValueList) || !m_bEnabled || m_Rect.IsRectEmpty())
        return FALSE;
    delete m_pWndInPlace;
    m_pWndInPlace = nullptr;
    delete m_pWndCombo;
    m_pWndCombo = nullptr;

    CRect rectEdit, rectSpin;
    AdjustInPlaceEditRect(rectEdit, rectSpin);
    BOOL defaultFormat = TRUE;
    m_pWndInPlace = CreateInPlaceEdit(rectEdit, defaultFormat);
    if (!m_pWndInPlace)
        return FALSE;
    // A CreateInPlaceEdit that clears defaultFormat has filled in its own text, which must not be
    // overwritten.
    if (defaultFormat)
        m_pWndInPlace->SetWindowText(FormatProperty());
    // The in-place window need not be an edit control. Where it is, all text is selected, so that
    // typing replaces it.
    if (auto* edit = dynamic_cast<CEdit*>(m_pWndInPlace))
        edit->SetSel(0, -1);

    if (!m_lstOptions.empty() || m_varValue.vt == VT_BOOL) {
        CRect rectCombo(m_Rect.left + m_pWndList->m_nLeftColumnWidth, m_Rect.top, m_Rect.right, m_Rect.bottom);
        // For a drop-down combo the height given at creation includes the opened list, hence far
        // more than a row.
        rectCombo.bottom = rectCombo.top + 400;
        m_pWndCombo = CreateCombo(m_pWndList, rectCombo);
        if (m_pWndCombo) {
            m_pWndCombo->SetFont(m_pWndList->GetListFont(), FALSE);
            // A CreateCombo that already filled its list keeps it; only an empty one gets the
            // labels or options.
            if (m_pWndCombo->GetCount() == 0) {
                if (m_varValue.vt == VT_BOOL && m_lstOptions.empty()) {
                    m_pWndCombo->AddString(m_pWndList->GetTrueText().c_str());
                    m_pWndCombo->AddString(m_pWndList->GetFalseText().c_str());
                }
                for (const std::string& option : m_lstOptions)
                    m_pWndCombo->AddString(option.c_str());
            }
            const std::vector<std::string>& items = m_pWndCombo->GetItems();
            const auto found = std::find(items.begin(), items.end(), FormatProperty());
            // A value that is not among the choices leaves the combo without a selection.
            m_pWndCombo->SetCurSel(found == items.end() ? -1 : static_cast<int>(found - items.begin()));
            // An item that only chooses shows its list in the edit's place
            // (also when its own edit was made hidden).
            if (!m_bAllowEdit) {
                m_pWndInPlace->ShowWindow(SW_HIDE);
                m_pWndCombo->ShowWindow(SW_SHOW);
            }
        }
    }
    m_bInPlaceEdit = TRUE;
    return TRUE;
}

// Needs the item to be in a list, which OnEdit has checked. An item that may only be chosen from
// gets a read-only edit, whose text still carries the value for OnUpdateValue.
CWnd* CBCGPProp::CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (!m_bEnabled || !m_bAllowEdit)
        style |= ES_READONLY;
    CEdit* edit = CBCGPPropList::MakeInPlaceEdit(*m_pWndList, style, rectEdit, kInPlaceId);
    if (!edit)
        return nullptr;
    edit->SetFont(GetValueFont(), FALSE);
    defaultFormat = TRUE;
    return edit;
}

// Created without WS_VISIBLE: the combo appears when OnEdit finds that the item only chooses, or
// when OnClickButton asks for it.
CComboBox* CBCGPProp::CreateCombo(CWnd* parent, CRect rect)
{
    auto* combo = new CComboBox;
    if (!combo->CreateEx(0, WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, std::string(), rect, parent, kInPlaceId)) {
        delete combo;
        return nullptr;
    }
    return combo;
}

// The hidden edit still serves as the carrier of the text that OnUpdateValue reads. The qualified
// call uses the basic edit whatever a derived item creates.
CWnd* CBCGPProp::CreateHiddenInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    CWnd* edit = CBCGPProp::CreateInPlaceEdit(rectEdit, defaultFormat);
    if (edit)
        edit->ShowWindow(SW_HIDE);
    return edit;
}

// Takes over the combo passed in: on failure it is deleted here and the caller must not use it
// again. CBS_HASSTRINGS makes the owner-drawn control keep the strings, so their text can be read
// back.
CComboBox* CBCGPProp::CreateOwnerDrawnCombo(CComboBox* combo, CWnd* parent, CRect rect, DWORD extraStyle)
{
    rect.bottom = rect.top + 400;
    if (!combo->CreateEx(0, WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | extraStyle,
                         std::string(), rect, parent, kInPlaceId)) {
        delete combo;
        return nullptr;
    }
    return combo;
}

void CBCGPProp::OnClickButton(CPoint point)
{
    (void)point;
    if (!m_pWndCombo || !m_pWndInPlace)
        return;
    // The list takes the edit's place until editing ends.
    m_pWndInPlace->ShowWindow(SW_HIDE);
    m_pWndCombo->ShowWindow(SW_SHOW);
    m_pWndCombo->SetFocus();
}

// Steps to the next choice, and returns TRUE if it did, which stops the list from treating the
// double click as a request to expand.
BOOL CBCGPProp::OnDblClick(CPoint point)
{
    (void)point;
    if (!m_pWndInPlace)
        return FALSE;
    std::vector<std::string> choices = m_lstOptions;
    if (choices.empty() && m_varValue.vt == VT_BOOL && m_pWndList)
        choices = {m_pWndList->GetTrueText(), m_pWndList->GetFalseText()};
    if (choices.size() < 2)
        return FALSE;
    const std::string text = m_pWndInPlace->GetWindowText();
    const auto found = std::find(choices.begin(), choices.end(), text);
    // The step wraps: of three choices the last, index 2, leads to (2 + 1) % 3 = 0. Text that is
    // not a choice starts at 0.
    const std::size_t next = found == choices.end() ? 0 : (static_cast<std::size_t>(found - choices.begin()) + 1) % choices.size();
    m_pWndInPlace->SetWindowText(choices[next]);
    if (m_pWndCombo)
        m_pWndCombo->SetCurSel(static_cast<int>(next));
    // The choice is stored at once, so the parent hears of it while the editor is still open.
    OnUpdateValue();
    return TRUE;
}

BOOL CBCGPProp::OnSetCursor() const { return FALSE; }

BOOL CBCGPProp::PushChar(UINT character)
{
    if (!m_pWndInPlace || !m_bEnabled || character < 32)
        return FALSE;
    if (!m_bAllowEdit) {
        // The next option that starts with the character is chosen.
        const std::size_t count = m_lstOptions.size();
        const std::string text = m_pWndInPlace->GetWindowText();
        const auto at = std::find(m_lstOptions.begin(), m_lstOptions.end(), text);
        // When the text is no option, the search starts behind the last one, so index 0 is tried
        // first. Without options the subtraction wraps, but the loop then does not run.
        const std::size_t start = at == m_lstOptions.end() ? count - 1 : static_cast<std::size_t>(at - m_lstOptions.begin());
        // Begins after the current option and ends on it. With Red, Green, Rose and the text Red,
        // typing "r" passes Green and picks Rose; typing it again wraps round to Red.
        for (std::size_t step = 1; step <= count; ++step) {
            const std::size_t i = (start + step) % count;
            if (StartsWithNoCase(m_lstOptions[i], character)) {
                m_pWndInPlace->SetWindowText(m_lstOptions[i]);
                if (m_pWndCombo)
                    m_pWndCombo->SetCurSel(static_cast<int>(i));
                OnUpdateValue();
                return TRUE;
            }
        }
        return FALSE;
    }
    // The typed character replaces the text, as typing over a selection does.
    std::string typed;
    // The character is stored as UTF-8 in one to three bytes: U+00E9 becomes C3 A9. Values of
    // 0x10000 and above are refused.
    if (character < 0x80) {
        typed.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        typed.push_back(static_cast<char>(0xC0 | (character >> 6)));
        typed.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        typed.push_back(static_cast<char>(0xE0 | (character >> 12)));
        typed.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        typed.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        return FALSE;
    }
    m_pWndInPlace->SetWindowText(typed);
    // With the caret at position 1, the next key follows the first character instead of going in
    // front of it.
    if (auto* edit = dynamic_cast<CEdit*>(m_pWndInPlace))
        edit->SetSel(1, 1);
    m_pWndInPlace->SetFocus();
    return TRUE;
}

void CBCGPProp::OnClickName(CPoint point) { (void)point; }

// ReposItems calls this for items whose row moved, appeared or vanished, passing the former
// rectangle; m_Rect already holds the new one.
void CBCGPProp::OnPosSizeChanged(CRect rectOld) { (void)rectOld; }

// SetCurSel calls this after the item has become the selection and been scrolled into view, so
// m_Rect is current.
void CBCGPProp::OnSetSelection(CBCGPProp* oldSelection)
{
    (void)oldSelection;
    Redraw();
}

// The selection has already moved on when this runs, so IsSelected is false here and only the row
// is invalidated, not the description.
void CBCGPProp::OnKillSelection(CBCGPProp* newSelection)
{
    (void)newSelection;
    Redraw();
}

// A square at the right end of the row, less one pixel at the top: for a row from 0 to 17 that
// ends at x = 200, the button spans 183 to 200 and 1 to 17.
void CBCGPProp::AdjustButtonRect()
{
    m_rectButton = m_Rect;
    m_rectButton.left = m_rectButton.right - m_rectButton.Height();
    m_rectButton.top += 1;
}

// The edit starts one pixel right of the dividing line and one below the row's top, and stops
// where the button begins. The button rectangle must therefore be set before this is called.
void CBCGPProp::AdjustInPlaceEditRect(CRect& rectEdit, CRect& rectSpin)
{
    rectSpin.SetRectEmpty();
    rectEdit = m_Rect;
    if (m_pWndList)
        rectEdit.left = m_pWndList->m_rectList.left + m_pWndList->m_nLeftColumnWidth + 1;
    rectEdit.top += 1;
    if (HasButton() && !m_rectButton.IsRectEmpty())
        rectEdit.right = m_rectButton.left;
}

BOOL CBCGPProp::HasButton() const { return !m_lstOptions.empty() || m_varValue.vt == VT_BOOL; }

// Closes the in-place windows without storing their text; saving is the task of EndEditItem.
BOOL CBCGPProp::OnEndEdit()
{
    m_bInPlaceEdit = FALSE;
    // Flag and pointers are cleared before the windows go, because destroying a focused window
    // makes it lose the focus. OnInPlaceFocusLost then finds no edit in progress and does not
    // start a second ending.
    CWnd* edit = std::exchange(m_pWndInPlace, nullptr);
    CWnd* combo = std::exchange(m_pWndCombo, nullptr);
    if (m_pWndList) {
        m_pWndList->Retire(edit);
        m_pWndList->Retire(combo);
    } else {
        delete edit;
        delete combo;
    }
    Redraw();
    return TRUE;
}

BOOL CBCGPProp::OnClickValue(UINT message, CPoint point)
{
    // A hidden editor means that the combo has its place, so there is no caret to set.
    if (!m_pWndInPlace || !m_pWndInPlace->IsWindowVisible())
        return FALSE;
    CRect place;
    m_pWndInPlace->GetWindowRect(&place);
    m_pWndList->ScreenToClient(&place);
    if (!place.PtInRect(point))
        return FALSE;
    m_pWndInPlace->SetFocus();
    // The click that opened the editor is passed on in the editor's own coordinates, so the caret
    // lands where the user pointed: x = 130 in the list is 29 in an edit that begins at 101.
    m_pWndInPlace->SendMessage(message, MK_LBUTTON, MakePointParam(point.x - place.left, point.y - place.top));
    return TRUE;
}

// Copies the chosen text into the edit and stores it through the same path as typed text, without
// waiting for the edit to end.
void CBCGPProp::OnSelectCombo()
{
    if (!m_pWndCombo || !m_pWndInPlace)
        return;
    std::string text;
    if (m_pWndCombo->GetLBText(m_pWndCombo->GetCurSel(), text) == CB_ERR)
        return;
    m_pWndInPlace->SetWindowText(text);
    OnUpdateValue();
}

// ---- The list ----------------------------------------------------------------------------

CBCGPPropList::CBCGPPropList() { MakeFonts(); }

// The window goes first while the items still exist, because OnDestroy closes an open editor
// through m_pSel.
CBCGPPropList::~CBCGPPropList()
{
    if (GetSafeHwnd())
        DestroyWindow();
    for (CBCGPProp* prop : m_lstProps)
        delete prop;
    m_lstProps.clear();
}

BOOL CBCGPPropList::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style | WS_CHILD | WS_VSCROLL, std::string(), rect, parent, id);
}

int CBCGPPropList::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // The fonts are made again now that a window exists, and before the layout, which depends on
    // the row height found here.
    MakeFonts();
    AdjustLayout();
    m_pToolTip = std::make_unique<CToolTipCtrl>();
    if (m_pToolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        const RECT none{0, 0, 0, 0};
        // The tool starts with no text and an empty rectangle; OnMouseMove gives it both when the
        // pointer rests on a cut value. If the tip window cannot be created, the list works
        // without it.
        m_pToolTip->AddTool(this, "", &none, kValueTipId);
    }
    return 0;
}

void CBCGPPropList::OnDestroy()
{
    // The item is closed directly, not through EndEditItem: unsaved text is dropped and cannot
    // hold up the destruction.
    if (m_pSel && m_pSel->m_bInPlaceEdit)
        m_pSel->OnEndEdit();
    if (m_pToolTip && m_pToolTip->GetSafeHwnd())
        m_pToolTip->DestroyWindow();
    m_pToolTip.reset();
    CWnd::OnDestroy();
}

// Gives the full text only for a value that was drawn cut and is not being edited; otherwise the
// result is empty and valueRect is left alone.
std::string CBCGPPropList::GetValueTipAt(CPoint point, CRect* valueRect) const
{
    CBCGPProp::ClickArea area = CBCGPProp::ClickName;
    CBCGPProp* prop = HitTest(point, &area);
    if (!prop || area != CBCGPProp::ClickValue || !prop->m_bValueIsTrancated || prop->m_bInPlaceEdit)
        return std::string();
    if (valueRect) {
        *valueRect = prop->m_Rect;
        valueRect->left = m_rectList.left + m_nLeftColumnWidth;
    }
    // As the list shows it: a password stays in stars.
    return prop->FormatProperty();
}

// Derives the bold font and the row height from the list font. A font 13 pixels high gives rows of
// 17; if the font cannot be read, the former values stay. A memory device context is used, so this
// works before the window exists.
void CBCGPPropList::MakeFonts()
{
    LOGFONTA font{};
    if (GetObjectA(GetListFont(), sizeof font, &font) == 0)
        return;
    font.lfWeight = FW_BOLD;
    m_fontBold.DeleteObject();
    m_fontBold.CreateFontIndirect(&font);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(GetListFont());
    TEXTMETRICA metrics{};
    if (dc.GetTextMetrics(&metrics) && metrics.tmHeight > 0)
        m_nRowHeight = metrics.tmHeight + 4;
    dc.SelectObject(old);
}

HFONT CBCGPPropList::GetListFont() const
{
    return GetFont() ? GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

COLORREF CBCGPPropList::GetBkColor() const { return GetSysColor(COLOR_WINDOW); }

COLORREF CBCGPPropList::GetTextColor() const { return GetSysColor(COLOR_WINDOWTEXT); }

// The list takes ownership and returns the index, or returns -1 and leaves the item to the caller.
// When adding many items, adjustLayout can be FALSE until the last; new items have no row until a
// layout has run.
int CBCGPPropList::AddProperty(CBCGPProp* prop, BOOL redraw, BOOL adjustLayout)
{
    if (!prop || prop->m_pWndList || prop->m_pParent) {
        QBX_ASSERT(prop != nullptr);
        return -1;
    }
    prop->SetOwnerList(this);
    m_lstProps.push_back(prop);
    if (adjustLayout)
        AdjustLayout();
    if (redraw && GetSafeHwnd())
        Invalidate();
    return GetPropertyCount() - 1;
}

// Works on top-level items only; a sub-item is not found and gives FALSE. The caller's pointer is
// set to null once the item is deleted.
BOOL CBCGPPropList::DeleteProperty(CBCGPProp*& prop, BOOL redraw, BOOL adjustLayout)
{
    const auto found = std::find(m_lstProps.begin(), m_lstProps.end(), prop);
    if (!prop || found == m_lstProps.end())
        return FALSE;
    // The selection goes when it is the item or one of its sub-items.
    for (CBCGPProp* sel = m_pSel; sel; sel = sel->m_pParent) {
        if (sel == prop) {
            // Clearing the selection first tries to store an open edit. If its text is refused,
            // the selection remains and the item must not be deleted under its editor.
            SetCurSel(nullptr, FALSE);
            if (m_pSel)
                return FALSE;   // its editing could not end
            break;
        }
    }
    m_lstProps.erase(found);
    delete prop;
    prop = nullptr;
    if (adjustLayout)
        AdjustLayout();
    if (redraw && GetSafeHwnd())
        Invalidate();
    return TRUE;
}

// Unlike DeleteProperty this cannot be refused: an open edit is closed and its text dropped.
void CBCGPPropList::RemoveAll()
{
    if (m_pSel && m_pSel->m_bInPlaceEdit)
        m_pSel->OnEndEdit();
    // Cleared before the items are deleted, since the layout that follows looks at m_pSel.
    m_pSel = nullptr;
    for (CBCGPProp* prop : m_lstProps)
        delete prop;
    m_lstProps.clear();
    m_nVertScrollOffset = 0;
    AdjustLayout();
    if (GetSafeHwnd())
        Invalidate();
}

CBCGPProp* CBCGPPropList::GetProperty(int index) const
{
    return index >= 0 && index < GetPropertyCount() ? m_lstProps[static_cast<std::size_t>(index)] : nullptr;
}

namespace {
CBCGPProp* FindByData(CBCGPProp* prop, DWORD_PTR data)
{
    if (prop->GetData() == data)
        return prop;
    for (int i = 0; i < prop->GetSubItemsCount(); ++i) {
        if (CBCGPProp* found = FindByData(prop->GetSubItem(i), data))
            return found;
    }
    return nullptr;
}
}  // namespace

// Top-level items take precedence: if a sub-item of the first item and the second top-level item
// hold the same data, the second top-level item is returned. Only then are branches searched,
// depth first.
CBCGPProp* CBCGPPropList::FindItemByData(DWORD_PTR data, BOOL searchSubItems) const
{
    for (CBCGPProp* prop : m_lstProps) {
        if (prop->GetData() == data)
            return prop;
    }
    if (!searchSubItems)
        return nullptr;
    for (CBCGPProp* prop : m_lstProps) {
        if (CBCGPProp* found = FindByData(prop, data))
            return found;
    }
    return nullptr;
}

CBCGPProp* CBCGPPropList::HitTest(CPoint point, CBCGPProp::ClickArea* area) const
{
    if (m_bDescriptionArea && m_rectDescr.PtInRect(point)) {
        if (area)
            *area = CBCGPProp::ClickDescription;
        // The description belongs to the selected item, so the result is null when nothing is
        // selected, although the area is set.
        return m_pSel;
    }
    if (!m_rectList.PtInRect(point))
        return nullptr;
    for (CBCGPProp* prop : m_lstProps) {
        if (CBCGPProp* hit = prop->HitTest(point, area))
            return hit;
    }
    return nullptr;
}

// A parent comes directly before its sub-items, which is the order of the rows on screen.
void CBCGPPropList::CollectVisible(CBCGPProp* prop, std::vector<CBCGPProp*>& items) const
{
    items.push_back(prop);
    if (!prop->m_bExpanded)
        return;
    for (CBCGPProp* sub : prop->m_lstSubItems)
        CollectVisible(sub, items);
}

// The index in this vector is the row number used for scrolling, for moving the selection and for
// accessibility. Rows scrolled out of view are included.
std::vector<CBCGPProp*> CBCGPPropList::VisibleItems() const
{
    std::vector<CBCGPProp*> items;
    for (CBCGPProp* prop : m_lstProps)
        CollectVisible(prop, items);
    return items;
}

BOOL CBCGPPropList::GetAccessibleRow(int row, ui::AccessibleRow& out)
{
    const std::vector<CBCGPProp*> items = VisibleItems();
    if (row < 0 || row >= static_cast<int>(items.size()))
        return FALSE;
    CBCGPProp* prop = items[static_cast<std::size_t>(row)];
    out = ui::AccessibleRow();
    out.name = prop->GetName();
    if (!prop->IsGroup() || prop->m_bIsValueList)
        out.value = prop->FormatProperty();
    out.description = prop->GetDescription();
    for (CBCGPProp* up = prop->GetParent(); up; up = up->GetParent())
        ++out.level;
    out.selected = prop == m_pSel;
    out.enabled = prop->IsEnabled();
    out.expandable = prop->GetSubItemsCount() > 0;
    out.expanded = out.expandable && prop->IsExpanded();
    // The row is clipped to the list area; if nothing is left of it, as for a row scrolled away,
    // the rectangle keeps its default.
    const CRect shown(std::max(prop->m_Rect.left, m_rectList.left), std::max(prop->m_Rect.top, m_rectList.top),
                      std::min(prop->m_Rect.right, m_rectList.right), std::min(prop->m_Rect.bottom, m_rectList.bottom));
    if (shown.left < shown.right && shown.top < shown.bottom)
        out.rect = shown;
    return TRUE;
}

int CBCGPPropList::GetAccessibleCurrentRow()
{
    const std::vector<CBCGPProp*> items = VisibleItems();
    const auto found = std::find(items.begin(), items.end(), m_pSel);
    return m_pSel && found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

// A point in the description area gives the row of the selected item, because HitTest answers with
// the selection there.
int CBCGPPropList::GetAccessibleRowAt(POINT point)
{
    CBCGPProp* prop = HitTest(CPoint(point.x, point.y));
    if (!prop)
        return -1;
    const std::vector<CBCGPProp*> items = VisibleItems();
    const auto found = std::find(items.begin(), items.end(), prop);
    return found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

void CBCGPPropList::EnableHeaderCtrl(BOOL enable, const char* leftColumn, const char* rightColumn)
{
    m_bHeaderCtrl = enable ? TRUE : FALSE;
    m_strHeaderLeft = leftColumn ? leftColumn : "";
    m_strHeaderRight = rightColumn ? rightColumn : "";
    AdjustLayout();
}

void CBCGPPropList::EnableDescriptionArea(BOOL enable)
{
    m_bDescriptionArea = enable ? TRUE : FALSE;
    AdjustLayout();
}

void CBCGPPropList::SetVSDotNetLook(BOOL set)
{
    m_bVSDotNetLook = set ? TRUE : FALSE;
    if (GetSafeHwnd())
        Invalidate();
}

void CBCGPPropList::MarkModifiedProperties(BOOL mark, BOOL redraw)
{
    m_bMarkModifiedProperties = mark ? TRUE : FALSE;
    if (redraw && GetSafeHwnd())
        Invalidate();
}

// These labels are also the texts that TextToVar accepts for a boolean value, so the shown text
// and the parsed text change together.
void CBCGPPropList::SetBoolLabels(const char* trueText, const char* falseText)
{
    m_strTrue = trueText ? trueText : "";
    m_strFalse = falseText ? falseText : "";
    if (GetSafeHwnd())
        Invalidate();
}

void CBCGPPropList::SetPropertyColumnWidth(int width)
{
    // Leaves at least two row heights to each column. With rows of 17 and a list 300 wide, the
    // width is held between 34 and 266, so 500 becomes 266 and 10 becomes 34. In a list too narrow
    // for both, the lower bound wins.
    m_nLeftColumnWidth = std::max(m_nRowHeight * 2, std::min(width, std::max(m_nRowHeight * 2, m_rectList.Width() - m_nRowHeight * 2)));
    // From now on AdjustLayout keeps this width instead of halving the list.
    m_bColumnSet = true;
    AdjustLayout();
    if (GetSafeHwnd())
        Invalidate();
}

// Recomputes all areas from the client rectangle, then the scroll range, then the rows. Without a
// window it does nothing, and OnCreate catches up.
void CBCGPPropList::AdjustLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_nHeaderHeight = m_bHeaderCtrl ? m_nRowHeight : 0;
    // The description may take at most half of the window: three rows of 17 plus 4 make 55, but in
    // a client 80 high it gets 40.
    m_nDescrHeight = m_bDescriptionArea ? std::min(client.Height() / 2, m_nRowHeight * m_nDescrRows + 4) : 0;
    m_rectList = client;
    m_rectList.top += m_nHeaderHeight;
    m_rectList.bottom -= m_nDescrHeight;
    if (m_rectList.bottom < m_rectList.top)
        m_rectList.bottom = m_rectList.top;
    if (GetStyle() & WS_VSCROLL)
        m_rectList.right = std::max(m_rectList.left, m_rectList.right - GetSystemMetrics(SM_CXVSCROLL));
    m_rectDescr = client;
    m_rectDescr.top = client.bottom - m_nDescrHeight;
    if (!m_bColumnSet)
        m_nLeftColumnWidth = m_rectList.Width() / 2;
    // The scroll position has to be brought into range first, because ReposItems uses it as the
    // index of the first row.
    UpdateScrollBar();
    ReposItems();
    Invalidate();
}

void CBCGPPropList::UpdateScrollBar()
{
    const int rows = static_cast<int>(VisibleItems().size());
    const int page = m_nRowHeight > 0 ? std::max(1, m_rectList.Height() / m_nRowHeight) : 1;
    // Stops where the last page is full: 30 rows with 10 to a page allow offsets up to 20. With
    // fewer rows than fit, the difference is negative and the offset becomes 0.
    m_nVertScrollOffset = std::max(0, std::min(m_nVertScrollOffset, rows - page));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its last row and the page size is taken off by the control, so for 30
    // rows and a page of 10 the thumb stops at 29 - 10 + 1 = 20, the same limit as above.
    info.nMax = std::max(0, rows - 1);
    info.nPage = static_cast<UINT>(page);
    info.nPos = m_nVertScrollOffset;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void CBCGPPropList::ReposItems()
{
    const std::vector<CBCGPProp*> shown = VisibleItems();
    // Every item first loses its row; the shown ones get theirs below.
    std::vector<std::pair<CBCGPProp*, CRect>> old;
    std::vector<CBCGPProp*> all;
    for (CBCGPProp* prop : m_lstProps) {
        // An explicit stack reaches sub-items of collapsed parents too; their old rectangles must
        // be cleared or they would still be hit.
        std::vector<CBCGPProp*> stack{prop};
        while (!stack.empty()) {
            CBCGPProp* item = stack.back();
            stack.pop_back();
            all.push_back(item);
            for (CBCGPProp* sub : item->m_lstSubItems)
                stack.push_back(sub);
        }
    }
    for (CBCGPProp* item : all) {
        old.emplace_back(item, item->m_Rect);
        item->m_Rect.SetRectEmpty();
        item->m_rectButton.SetRectEmpty();
    }
    int y = m_rectList.top;
    for (std::size_t i = static_cast<std::size_t>(m_nVertScrollOffset); i < shown.size() && y < m_rectList.bottom; ++i) {
        CBCGPProp* item = shown[i];
        // The last row is cut at the bottom edge: in a list 100 high with rows of 17, the sixth
        // spans 85 to 100.
        item->m_Rect = CRect(m_rectList.left, y, m_rectList.right, std::min(y + m_nRowHeight, m_rectList.bottom));
        if (item->HasButton())
            item->AdjustButtonRect();
        y += m_nRowHeight;
    }
    // Items are told only after all rectangles are final, so a handler sees the finished layout.
    for (const auto& [item, rect] : old) {
        if (rect != item->m_Rect)
            item->OnPosSizeChanged(rect);
    }
    // The in-place windows follow their row; a row scrolled away ends them.
    if (m_pSel && m_pSel->m_bInPlaceEdit) {
        if (m_pSel->m_Rect.IsRectEmpty()) {
            EndEditItem(TRUE);
        } else {
            CRect rectEdit, rectSpin;
            m_pSel->AdjustInPlaceEditRect(rectEdit, rectSpin);
            if (m_pSel->m_pWndInPlace)
                m_pSel->m_pWndInPlace->MoveWindow(rectEdit);
            if (m_pSel->m_pWndCombo) {
                CRect rectCombo(m_rectList.left + m_nLeftColumnWidth, m_pSel->m_Rect.top, m_pSel->m_Rect.right,
                                m_pSel->m_Rect.top + 400);
                m_pSel->m_pWndCombo->MoveWindow(rectCombo);
            }
        }
    }
}

// The change can be refused: if the open edit holds text that does not fit, the old selection
// stays. Callers that go on to use the new selection compare m_pSel afterwards.
void CBCGPPropList::SetCurSel(CBCGPProp* prop, BOOL redraw)
{
    if (prop == m_pSel)
        return;
    if (m_pSel && m_pSel->m_bInPlaceEdit && !EndEditItem(TRUE))
        return;
    CBCGPProp* old = m_pSel;
    m_pSel = prop;
    if (old)
        old->OnKillSelection(prop);
    if (m_pSel) {
        EnsureVisible(m_pSel);
        m_pSel->OnSetSelection(old);
    }
    if (redraw && GetSafeHwnd())
        Invalidate();
}

// Scrolls by the least amount that brings the row into view, opening collapsed parents first if
// asked to.
void CBCGPPropList::EnsureVisible(CBCGPProp* prop, BOOL expandParents)
{
    if (!prop)
        return;
    if (expandParents) {
        for (CBCGPProp* up = prop->m_pParent; up; up = up->m_pParent) {
            if (!up->m_bExpanded) {
                up->m_bExpanded = TRUE;
                AdjustLayout();
            }
        }
    }
    const std::vector<CBCGPProp*> shown = VisibleItems();
    const auto found = std::find(shown.begin(), shown.end(), prop);
    if (found == shown.end() || m_nRowHeight <= 0)
        return;
    const int index = static_cast<int>(found - shown.begin());
    const int page = std::max(1, m_rectList.Height() / m_nRowHeight);
    int offset = m_nVertScrollOffset;
    // With 10 rows to a page, row 12 seen from offset 0 moves the offset to 3 and becomes the
    // bottom row; row 2 seen from offset 5 moves it to 2 and becomes the top row.
    if (index < offset)
        offset = index;
    else if (index >= offset + page)
        offset = index - page + 1;
    if (offset != m_nVertScrollOffset) {
        m_nVertScrollOffset = offset;
        UpdateScrollBar();
        ReposItems();
        Invalidate();
    }
}

// Sets the flags directly and lays out once at the end, instead of once per item as Expand would
// do.
void CBCGPPropList::ExpandAll(BOOL expand)
{
    std::vector<CBCGPProp*> stack(m_lstProps.begin(), m_lstProps.end());
    while (!stack.empty()) {
        CBCGPProp* item = stack.back();
        stack.pop_back();
        if (!item->m_lstSubItems.empty())
            item->m_bExpanded = expand ? TRUE : FALSE;
        for (CBCGPProp* sub : item->m_lstSubItems)
            stack.push_back(sub);
    }
    // Collapsing may hide the selection, which then moves to its top-level ancestor, a row that
    // cannot be hidden by a collapse.
    if (m_pSel && !m_pSel->IsVisible()) {
        CBCGPProp* top = m_pSel;
        while (top->m_pParent)
            top = top->m_pParent;
        SetCurSel(top);
    }
    AdjustLayout();
}

BOOL CBCGPPropList::EditItem(CBCGPProp* prop, LPPOINT clickPoint)
{
    if (!prop)
        return FALSE;
    // The item must be the selection before it opens, because EndEditItem, ReposItems and
    // OnCommand find the editor through m_pSel.
    if (m_pSel != prop) {
        SetCurSel(prop);
        if (m_pSel != prop)
            return FALSE;
    }
    if (prop->m_bInPlaceEdit)
        return TRUE;
    DropRetired();
    // Scrolling gives the item its rectangle, without which OnEdit refuses to open.
    EnsureVisible(prop);
    if (!prop->OnEdit(clickPoint))
        return FALSE;
    // Either the combo or the edit is on show, and the focus goes to the one the user sees.
    if (prop->m_pWndCombo && prop->m_pWndCombo->IsWindowVisible())
        prop->m_pWndCombo->SetFocus();
    else if (prop->m_pWndInPlace)
        prop->m_pWndInPlace->SetFocus();
    prop->Redraw();
    return TRUE;
}

// Returns TRUE when nothing is being edited, so callers need not check first. FALSE is possible
// only with updateData, when the text cannot be stored, and the edit then stays open.
BOOL CBCGPPropList::EndEditItem(BOOL updateData)
{
    if (!m_pSel || !m_pSel->m_bInPlaceEdit)
        return TRUE;
    CBCGPProp* prop = m_pSel;
    if (updateData && !prop->OnUpdateValue()) {
        // The text stays for the user to mend: nothing typed is lost.
        MessageBeep(static_cast<UINT>(-1));
        if (prop->m_pWndInPlace && prop->m_pWndInPlace->IsWindowVisible())
            prop->m_pWndInPlace->SetFocus();
        return FALSE;
    }
    // Has to be determined before OnEndEdit, which clears both pointers. The list takes the focus
    // back only if its editor had it, so a window the user moved to is not robbed of it.
    const bool focusInside = CWnd::GetFocus() && (CWnd::GetFocus() == prop->m_pWndInPlace || CWnd::GetFocus() == prop->m_pWndCombo);
    prop->OnEndEdit();
    if (focusInside && GetSafeHwnd())
        SetFocus();
    Invalidate();
    return TRUE;
}

// The edit class is local to this source, so items with an editor of their own get it through this
// function. The caller owns the result; null means that the window could not be created.
CEdit* CBCGPPropList::MakeInPlaceEdit(CBCGPPropList& list, DWORD style, const RECT& rect, UINT id)
{
    auto* edit = new CPropInPlaceEdit(list);
    if (!edit->CreateEx(0, style | WS_CHILD, std::string(), rect, &list, id)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

BOOL CBCGPPropList::PreTranslateMessage(MSG* message)
{
    // CPropInPlaceEdit sees Return and Escape in its own WindowProc. Other kinds of in-place
    // window have no such hook, so their keys are caught here before dispatch.
    if (message && message->message == WM_KEYDOWN && m_pSel && m_pSel->m_bInPlaceEdit && m_pSel->m_pWndInPlace &&
        message->hwnd == m_pSel->m_pWndInPlace->GetSafeHwnd() && !dynamic_cast<CPropInPlaceEdit*>(m_pSel->m_pWndInPlace))
        return OnEditKey(static_cast<UINT>(message->wParam));
    return CWnd::PreTranslateMessage(message);
}

BOOL CBCGPPropList::OnEditKey(UINT key)
{
    // The key counts as handled even if the text was refused and the edit stays open, so it does
    // not reach the control as well.
    if (key == VK_RETURN) {
        EndEditItem(TRUE);
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        EndEditItem(FALSE);
        return TRUE;
    }
    return FALSE;
}

void CBCGPPropList::OnInPlaceFocusLost(CWnd* newFocus)
{
    if (!m_pSel || !m_pSel->m_bInPlaceEdit)
        return;
    // Moving between the edit, its combo and the list itself does not end editing. With null the
    // destination is unknown, and the handler of the posted message looks at the focus again.
    if (newFocus && (newFocus == this || IsChild(newFocus)))
        return;
    PostMessage(kEndEditMessage);
}

// Takes ownership and destroys the window, but keeps the object: the call may come from that
// window's own WindowProc, as with the Return key, which still has to return through it.
void CBCGPPropList::Retire(CWnd* window)
{
    if (!window)
        return;
    if (window->GetSafeHwnd())
        window->DestroyWindow();
    m_retired.emplace_back(window);
}

void CBCGPPropList::DropRetired() { m_retired.clear(); }

// The message is sent, not posted, so the parent has dealt with the new value before this returns.
// wParam holds the control id and lParam the item.
void CBCGPPropList::OnPropertyChanged(CBCGPProp* prop) const
{
    if (!prop)
        return;
    prop->Redraw();
    if (CWnd* parent = GetParent())
        parent->SendMessage(BCGM_PROPERTY_CHANGED, GetDlgCtrlID(), reinterpret_cast<LPARAM>(prop));
}

LRESULT CBCGPPropList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEndEditMessage) {
        CWnd* focus = CWnd::GetFocus();
        // The focus may have come back since the message was posted, in which case editing goes
        // on.
        if (!focus || (focus != this && !IsChild(focus)))
            EndEditItem(TRUE);
        DropRetired();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CBCGPPropList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (m_pSel && m_pSel->m_pWndCombo && from == m_pSel->m_pWndCombo->GetSafeHwnd()) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            m_pSel->OnSelectCombo();
        // Notifications from the in-place windows end here and are not passed to the base class.
        return TRUE;
    }
    if (m_pSel && m_pSel->m_pWndInPlace && from == m_pSel->m_pWndInPlace->GetSafeHwnd()) {
        // An in-place window of its own drawing (a duration) lost the
        // focus; where it went is known once the move is done.
        if (HIWORD(wParam) == BN_KILLFOCUS)
            OnInPlaceFocusLost(nullptr);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// With the list at 0 and a column of 100, x from 98 to 102 counts, both in the rows and in the
// header above them.
bool CBCGPPropList::IsOnSplitter(CPoint point) const
{
    const int x = m_rectList.left + m_nLeftColumnWidth;
    const bool inRows = m_rectList.PtInRect(point) || (m_bHeaderCtrl && point.y >= m_rectList.top - m_nHeaderHeight &&
                                                       point.y < m_rectList.top);
    return inRows && point.x >= x - kSplitterSlack && point.x <= x + kSplitterSlack;
}

void CBCGPPropList::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // Taking the focus from the editor to the list does not end the edit, since OnInPlaceFocusLost
    // ignores moves within the list.
    if (CWnd::GetFocus() != this)
        SetFocus();
    // Tested before the rows, because the zone overlaps the ends of the name and value areas.
    if (IsOnSplitter(point)) {
        if (!EndEditItem(TRUE))
            return;
        m_bTracking = true;
        // Capture keeps the mouse moves coming while the pointer is outside the window, until the
        // button is released.
        SetCapture();
        return;
    }
    CBCGPProp::ClickArea area = CBCGPProp::ClickName;
    CBCGPProp* hit = HitTest(point, &area);
    if (!hit || area == CBCGPProp::ClickDescription) {
        // A click on empty space stores the edit, while one on the description leaves it open.
        if (!hit)
            EndEditItem(TRUE);
        return;
    }
    if (hit != m_pSel) {
        SetCurSel(hit);
        if (m_pSel != hit)
            return;
    }
    switch (area) {
    case CBCGPProp::ClickExpandBox:
        EndEditItem(TRUE);
        hit->Expand(!hit->IsExpanded());
        break;
    case CBCGPProp::ClickName:
        EndEditItem(TRUE);
        hit->OnClickName(point);
        break;
    case CBCGPProp::ClickValue:
        if (hit->HasButton() && hit->m_rectButton.PtInRect(point)) {
            if (EditItem(hit))
                hit->OnClickButton(point);
        } else if (hit->m_bInPlaceEdit || EditItem(hit, &point)) {
            hit->OnClickValue(WM_LBUTTONDOWN, point);
        }
        break;
    default: break;
    }
}

void CBCGPPropList::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (m_bTracking) {
        m_bTracking = false;
        ReleaseCapture();
    }
}

void CBCGPPropList::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bTracking) {
        if (!m_pToolTip || !m_pToolTip->GetSafeHwnd())
            return;
        const MSG relayed{GetSafeHwnd(), WM_MOUSEMOVE, flags, MakePointParam(point.x, point.y), 0};
        m_pToolTip->RelayEvent(&relayed);
        CRect value(0, 0, 0, 0);
        const std::string tip = GetValueTipAt(point, &value);
        // The tool is changed only when the text differs. Leaving a cut value gives an empty text
        // and rectangle, which takes the tip away.
        if (tip != m_pToolTip->GetText(this, kValueTipId)) {
            m_pToolTip->SetToolRect(this, kValueTipId, &value);
            m_pToolTip->UpdateTipText(tip, this, kValueTipId);
        }
        return;
    }
    // The release can go unseen, for instance if the capture was lost, so a move without the
    // button ends the dragging.
    if (!(flags & MK_LBUTTON)) {
        m_bTracking = false;
        ReleaseCapture();
        return;
    }
    SetPropertyColumnWidth(point.x - m_rectList.left);
}

void CBCGPPropList::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags;
    CBCGPProp::ClickArea area = CBCGPProp::ClickName;
    CBCGPProp* hit = HitTest(point, &area);
    if (!hit || area == CBCGPProp::ClickDescription)
        return;
    if (hit != m_pSel) {
        SetCurSel(hit);
        if (m_pSel != hit)
            return;
    }
    // The first click of the pair has already opened the editor through OnLButtonDown, so the item
    // can step through its choices here.
    if (hit->OnDblClick(point))
        return;
    // The expand box is left out because the first click has already toggled it, and a second
    // toggle would undo that.
    if (!hit->m_lstSubItems.empty() && area != CBCGPProp::ClickExpandBox) {
        EndEditItem(TRUE);
        hit->Expand(!hit->IsExpanded());
    }
}

void CBCGPPropList::MoveSelection(int rows)
{
    const std::vector<CBCGPProp*> shown = VisibleItems();
    if (shown.empty())
        return;
    const auto found = std::find(shown.begin(), shown.end(), m_pSel);
    // Without a visible selection the start lies just outside the rows: down goes from -1 to 0, up
    // goes from the row count to the last row.
    int index = found == shown.end() ? (rows > 0 ? -1 : static_cast<int>(shown.size())) : static_cast<int>(found - shown.begin());
    // Steps past an end stop there: in 5 rows, row 4 plus 10 stays at 4.
    index = std::max(0, std::min(static_cast<int>(shown.size()) - 1, index + rows));
    SetCurSel(shown[static_cast<std::size_t>(index)]);
}

void CBCGPPropList::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    const int page = m_nRowHeight > 0 ? std::max(1, m_rectList.Height() / m_nRowHeight) : 1;
    switch (key) {
    case VK_UP: MoveSelection(-1); break;
    case VK_DOWN: MoveSelection(1); break;
    case VK_PRIOR: MoveSelection(-page); break;
    case VK_NEXT: MoveSelection(page); break;
    case VK_HOME: MoveSelection(-1 << 20); break;
    // The step is 1048576 rows, which MoveSelection cuts back to the last row.
    case VK_END: MoveSelection(1 << 20); break;
    case VK_LEFT:
    case VK_RIGHT:
        if (m_pSel && !m_pSel->m_lstSubItems.empty())
            m_pSel->Expand(key == VK_RIGHT);
        break;
    case VK_RETURN:
        if (!m_pSel)
            break;
        if (m_pSel->m_bGroup && !m_pSel->m_lstSubItems.empty())
            m_pSel->Expand(!m_pSel->IsExpanded());
        else
            EditItem(m_pSel);
        break;
    case VK_F2: EditItem(m_pSel); break;
    case VK_F4:
        // Opens the list of choices from the keyboard. There is no click position, so a point
        // outside the client area is passed.
        if (m_pSel && EditItem(m_pSel) && m_pSel->HasButton())
            m_pSel->OnClickButton(CPoint(-1, -1));
        break;
    default: break;
    }
}

void CBCGPPropList::OnChar(UINT character, UINT repeat, UINT flags)
{
    (void)repeat;
    (void)flags;
    // Codes below 32 are control characters such as Return and Escape, which must not start an
    // edit.
    if (!m_pSel || character < 32)
        return;
    if (!m_pSel->m_bInPlaceEdit)
        EditItem(m_pSel);
    // If the item could not be opened it has no in-place window, and PushChar then returns without
    // doing anything.
    m_pSel->PushChar(character);
}

void CBCGPPropList::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    (void)scrollBar;
    const int page = m_nRowHeight > 0 ? std::max(1, m_rectList.Height() / m_nRowHeight) : 1;
    int offset = m_nVertScrollOffset;
    // The upper bound passed here is only a generous one; UpdateScrollBar cuts the offset to the
    // rows that exist.
    if (!ui::ScrollStep(code, position, page, 1 << 20, offset))
        return;
    if (offset == m_nVertScrollOffset)
        return;
    m_nVertScrollOffset = std::max(0, offset);
    UpdateScrollBar();
    ReposItems();
    Invalidate();
}

BOOL CBCGPPropList::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    (void)flags;
    (void)screenPoint;
    // Turning the wheel away from the user scrolls towards the start: a delta of 120 gives -3. A
    // delta smaller than 40 gives 0 and is reported as not handled.
    const int rows = -delta / 40;   // three rows a notch
    if (rows == 0)
        return FALSE;
    const int before = m_nVertScrollOffset;
    m_nVertScrollOffset = std::max(0, m_nVertScrollOffset + rows);
    UpdateScrollBar();
    // Compared after UpdateScrollBar has limited the offset, so nothing is repainted at either end
    // of the list.
    if (before != m_nVertScrollOffset) {
        ReposItems();
        Invalidate();
    }
    return TRUE;
}

BOOL CBCGPPropList::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    // While dragging, the sizing cursor stays even where the pointer has run past the allowed
    // column width.
    if (m_bTracking || IsOnSplitter(point)) {
        ::SetCursor(LoadStandardCursor(IDC_SIZEWE));
        return TRUE;
    }
    CBCGPProp::ClickArea area = CBCGPProp::ClickName;
    if (CBCGPProp* hit = HitTest(point, &area); hit && area == CBCGPProp::ClickValue && hit->OnSetCursor())
        return TRUE;
    return CWnd::OnSetCursor(window, hitTest, message);
}

void CBCGPPropList::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    AdjustLayout();
}

void CBCGPPropList::PaintHeader(CDC& dc)
{
    if (!m_bHeaderCtrl)
        return;
    CRect client;
    GetClientRect(&client);
    // The cells meet at the same x as the columns below. The right one runs on to the client edge,
    // beyond the list area.
    const CRect cells[2] = {CRect(client.left, client.top, m_rectList.left + m_nLeftColumnWidth, client.top + m_nHeaderHeight),
                            CRect(m_rectList.left + m_nLeftColumnWidth, client.top, client.right, client.top + m_nHeaderHeight)};
    const std::string* texts[2] = {&m_strHeaderLeft, &m_strHeaderRight};
    for (int i = 0; i < 2; ++i) {
        CRect cell = cells[i];
        dc.FillSolidRect(cell, GetSysColor(COLOR_BTNFACE));
        DrawEdge(dc.GetSafeHdc(), &cell, EDGE_RAISED, BF_RECT);
        cell.DeflateRect(kTextMargin + 1, 0);
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        bool cut = false;
        DrawLineText(&dc, *texts[i], cell, cut);
    }
}

// Draws one row from left to right; the item draws its own texts while the list supplies
// backgrounds, lines and the expand box.
void CBCGPPropList::PaintRow(CDC& dc, CBCGPProp* prop)
{
    const CRect row = prop->m_Rect;
    if (row.IsRectEmpty())
        return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF grid = m_bVSDotNetLook ? face : GetSysColor(COLOR_BTNSHADOW);
    const int level = prop->GetLevel();
    const int nameLeft = m_rectList.left + (level + 1) * m_nRowHeight;
    const int split = m_rectList.left + m_nLeftColumnWidth;
    // Focus in an in-place window counts too, so the selected row keeps its highlight during an
    // edit.
    const bool focused = CWnd::GetFocus() == this || (CWnd::GetFocus() && IsChild(CWnd::GetFocus()));

    // The gutter with the expand box, then the name, then the value.
    dc.FillSolidRect(CRect(row.left, row.top, nameLeft, row.bottom), m_bVSDotNetLook ? face : GetBkColor());
    // A group has no value column, so its name may use the whole row.
    CRect name(nameLeft, row.top, prop->m_bGroup ? row.right : split, row.bottom);
    const bool selected = prop == m_pSel;
    COLORREF nameBack = prop->m_bGroup && m_bVSDotNetLook ? face : GetBkColor();
    COLORREF nameText = prop->m_bEnabled ? GetTextColor() : GetSysColor(COLOR_GRAYTEXT);
    if (selected) {
        nameBack = focused ? GetSysColor(COLOR_HIGHLIGHT) : face;
        nameText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor();
    }
    dc.FillSolidRect(name, nameBack);
    if (!prop->m_lstSubItems.empty()) {
        // The box size is made odd so that the sign has a true middle line: rows of 17 give 8 | 1
        // = 9.
        const int box = std::max(5, (m_nRowHeight / 2) | 1);
        const int x = nameLeft - m_nRowHeight + (m_nRowHeight - box) / 2;
        const int y = row.top + (row.Height() - box) / 2;
        const CRect frame(x, y, x + box, y + box);
        dc.FillSolidRect(frame, GetBkColor());
        HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
        FrameRect(dc.GetSafeHdc(), &frame, shadow);
        DeleteObject(shadow);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ oldPen = dc.SelectObject(pen);
        MoveToEx(dc.GetSafeHdc(), x + 2, y + box / 2, nullptr);
        LineTo(dc.GetSafeHdc(), x + box - 2, y + box / 2);
        // The horizontal stroke alone is a minus; the vertical one turns it into a plus for a
        // collapsed item.
        if (!prop->m_bExpanded) {
            MoveToEx(dc.GetSafeHdc(), x + box / 2, y + 2, nullptr);
            LineTo(dc.GetSafeHdc(), x + box / 2, y + box - 2);
        }
        dc.SelectObject(oldPen);
        DeleteObject(pen);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(nameText);
    HGDIOBJ oldFont = dc.SelectObject(GetListFont());
    prop->OnDrawName(&dc, name);
    if (!prop->m_bGroup) {
        CRect value(split + 1, row.top, row.right, row.bottom);
        dc.FillSolidRect(value, GetBkColor());
        dc.SetTextColor(prop->GetItemTextColor());
        CRect valueText = value;
        // Room for the button is kept even while it is not drawn, which is the case for unselected
        // rows, so the text does not shift when the row is selected.
        if (prop->HasButton() && !prop->m_rectButton.IsRectEmpty())
            valueText.right = prop->m_rectButton.left;
        prop->OnDrawValue(&dc, valueText);
        if (prop->HasButton() && !prop->m_rectButton.IsRectEmpty() && selected)
            prop->OnDrawButton(&dc, prop->m_rectButton);
        dc.FillSolidRect(CRect(split, row.top, split + 1, row.bottom), grid);
    }
    dc.SelectObject(oldFont);
    // The line under an ordinary row begins at the name, leaving the indent unbroken; under a
    // group it spans the full width.
    dc.FillSolidRect(CRect(prop->m_bGroup ? row.left : nameLeft, row.bottom - 1, row.right, row.bottom), grid);
}

void CBCGPPropList::PaintDescription(CDC& dc)
{
    if (!m_bDescriptionArea || m_rectDescr.IsRectEmpty())
        return;
    CRect area = m_rectDescr;
    dc.FillSolidRect(area, GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(CRect(area.left, area.top, area.right, area.top + 1), GetSysColor(COLOR_BTNSHADOW));
    // Without a selection the area remains, but blank.
    if (!m_pSel)
        return;
    area.DeflateRect(kTextMargin + 1, kTextMargin);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = dc.SelectObject(GetListFont());
    m_pSel->OnDrawDescription(&dc, area);
    dc.SelectObject(old);
}

void CBCGPPropList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetBkColor());
    PaintHeader(dc);
    // Rows scrolled out of view are passed as well; PaintRow skips them because their rectangles
    // are empty.
    for (CBCGPProp* prop : VisibleItems())
        PaintRow(dc, prop);
    PaintDescription(dc);
}
