#include "widgetkit/CustomProperties.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

constexpr UINT kInPlaceId = 3;
constexpr double kSpanLimitDays = 3615897.0;
// Half a second, in days.
constexpr double kHalfSecond = 1.0 / 172800.0;

// The list's font for a value: bold when the item is modified and the list
// marks modified items, else the list window's own.
HFONT ValueFont(const CBCGPProp& prop)
{
    CBCGPPropList* list = prop.GetPropList();
    if (!list)
        return globalData.fontRegular();
    if (prop.IsModified() && list->IsMarkModifiedProperties())
        return list->GetBoldFont();
    return list->GetListFont();
}

}  // namespace

// ---- Check boxes ----------------------------------------------------------------------------

CCheckBoxProp::CCheckBoxProp(const std::string& name, int check, const char* description, DWORD data)
    : CBCGPProp(name, _variant_t(check != 0), description, data)
{
}

CCheckBoxProp::CCheckBoxProp(const std::string& groupName, bool check, DWORD data)
    : CBCGPProp(groupName, data, FALSE), m_bCheck(check)
{
}

BOOL CCheckBoxProp::GetCheck() const
{
    if (m_bGroup)
        return m_bCheck ? TRUE : FALSE;
    return static_cast<bool>(m_varValue) ? TRUE : FALSE;
}

void CCheckBoxProp::InvalidateCheck()
{
    if (m_pWndList && m_pWndList->GetSafeHwnd() && !m_rectCheck.IsRectEmpty())
        m_pWndList->InvalidateRect(&m_rectCheck, TRUE);
}

void CCheckBoxProp::SetCheck(bool check)
{
    if ((GetCheck() != FALSE) == check)
        return;
    if (m_bGroup) {
        m_bCheck = check;
    } else {
        m_varValue.Clear();
        m_varValue = _variant_t(check);
    }
    EnableSubItems();
    InvalidateCheck();
}

void CCheckBoxProp::EnableSubItems()
{
    if (!m_bGroup || !m_bEnableSubItemOnCheck)
        return;
    const BOOL enable = GetCheck();
    for (int i = 0; i < GetSubItemsCount(); ++i)
        GetSubItem(i)->Enable(enable);
}

void CCheckBoxProp::UpdateSubItemState()
{
    if (!m_bGroup)
        return;
    EnableSubItems();
    if (m_bExpandOnCheck)
        Expand(GetCheck());
}

void CCheckBoxProp::SetCheckV(bool check, EUpdateFrom from)
{
    SetCheck(check);
    auto* parent = dynamic_cast<CCheckBoxProp*>(GetParent());
    const bool up = parent && parent->m_bCheckSubItemOnCheck && from != eUpdateFromParent && check && !parent->GetCheck();
    const bool down = m_bGroup && m_bCheckSubItemOnCheck && from != eUpdateFromSubItem;
    if (!up && !down) {
        UpdateSubItemState();
        if (m_pWndList)
            m_pWndList->OnPropertyChanged(this);
        return;
    }
    if (from == eUpdateFromUser) {
        m_eUpdateState = eUpdateBegin;
        if (m_pWndList)
            m_pWndList->OnPropertyChanged(this);
    }
    if (down) {
        for (int i = 0; i < GetSubItemsCount(); ++i) {
            auto* sub = dynamic_cast<CCheckBoxProp*>(GetSubItem(i));
            if (sub && !sub->m_bExcludeFromCheckSubItemOnCheck)
                sub->SetCheckV(check, eUpdateFromParent);
        }
    }
    if (up)
        parent->SetCheckV(check, eUpdateFromSubItem);
    if (m_bGroup) {
        EnableSubItems();
        if (m_bExpandOnCheck)
            Expand(GetCheck());
    }
    EnableSubItems();
    if (from == eUpdateFromUser) {
        m_eUpdateState = eUpdateEnd;
        if (m_pWndList)
            m_pWndList->OnPropertyChanged(this);
        m_eUpdateState = eUpdateNone;
    } else if (m_pWndList) {
        m_pWndList->OnPropertyChanged(this);
    }
}

void CCheckBoxProp::OnDrawName(CDC* dc, CRect rect)
{
    m_rectCheck = rect;
    m_rectCheck.DeflateRect(1, 1);
    m_rectCheck.right = m_rectCheck.left + m_rectCheck.Height();
    CRect name = rect;
    name.left = m_rectCheck.right + 1;
    CBCGPProp::OnDrawName(dc, name);
    OnDrawCheckBox(dc, m_rectCheck, GetCheck() != FALSE);
}

void CCheckBoxProp::OnDrawCheckBox(CDC* dc, CRect rect, bool checked)
{
    const COLORREF text = GetTextColor(dc->GetSafeHdc());
    CBCGPVisualManager::GetInstance()->OnDrawCheckBox(dc, rect, FALSE, checked ? 1 : 0, IsEnabled());
    dc->SetTextColor(text);
}

void CCheckBoxProp::OnDrawValue(CDC*, CRect) {}

void CCheckBoxProp::OnDrawButton(CDC*, CRect) {}

BOOL CCheckBoxProp::OnEdit(LPPOINT) { return FALSE; }

void CCheckBoxProp::OnClickName(CPoint point)
{
    if (IsEnabled() && m_rectCheck.PtInRect(point))
        SetCheckV(!GetCheck(), eUpdateFromUser);
}

BOOL CCheckBoxProp::OnDblClick(CPoint point)
{
    // The first click of a double click in the box toggled it already.
    if (IsEnabled() && m_rectCheck.PtInRect(point))
        return TRUE;
    SetCheckV(!GetCheck(), eUpdateFromUser);
    return TRUE;
}

BOOL CCheckBoxProp::PushChar(UINT character)
{
    if (character == ' ')
        OnDblClick(CPoint(-1, -1));
    return TRUE;
}

BOOL CCheckBoxProp::HasButton() const { return FALSE; }

// ---- Combo boxes with images ------------------------------------------------------------------

CComboBoxExProp::CComboBoxExProp(const std::string& name, const std::string& value, const char* description,
                                 DWORD data, CImageList* images)
    : CBCGPProp(name, _variant_t(value), description, data), m_pImages(images)
{
}

BOOL CComboBoxExProp::AddOption(const char* option, int image, int indent)
{
    if (!CBCGPProp::AddOption(option, TRUE))
        return 0;
    m_lstIcons.push_back(image);
    m_lstIndents.push_back(indent);
    return 1;
}

CComboBox* CComboBoxExProp::CreateCombo(CWnd* parent, CRect rect)
{
    rect.bottom = rect.top + 400;
    auto* combo = new CComboBoxEx;
    if (!combo->CreateEx(0, WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, std::string(), rect, parent, kInPlaceId)) {
        delete combo;
        return nullptr;
    }
    if (m_pImages)
        combo->SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_pImages));
    return combo;
}

BOOL CComboBoxExProp::OnEdit(LPPOINT clickPoint)
{
    if (!CBCGPProp::OnEdit(clickPoint))
        return FALSE;
    auto* combo = dynamic_cast<CComboBoxEx*>(m_pWndCombo);
    if (!combo) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return FALSE;
    }
    combo->SendMessage(CB_RESETCONTENT);
    const std::string current = FormatProperty();
    int chosen = -1;
    for (int i = 0; i < GetOptionCount(); ++i) {
        std::string text = GetOption(i);
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT;
        item.iItem = i;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        item.iImage = m_lstIcons[static_cast<std::size_t>(i)];
        item.iSelectedImage = m_lstIcons[static_cast<std::size_t>(i)];
        item.iIndent = m_lstIndents[static_cast<std::size_t>(i)];
        combo->SendMessage(CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        if (text == current)
            chosen = i;
    }
    // The entries were made anew: the current value stays the one chosen.
    combo->SetCurSel(chosen);
    return TRUE;
}

// ---- Durations ----------------------------------------------------------------------------

CDurationProp::CDurationProp(const std::string& name, const COleDateTimeSpan& span, const char* description,
                             DWORD data)
    : CBCGPProp(name, _variant_t(span.GetTotalDays()), description, data)
{
}

CDurationProp::~CDurationProp()
{
    if (m_wndDuration.GetSafeHwnd())
        m_wndDuration.DestroyWindow();
}

COleDateTimeSpan CDurationProp::GetDuration() const
{
    const double days = m_varValue.vt == VT_R8 ? static_cast<double>(m_varValue)
                                              : static_cast<double>(_variant_t(m_varValue));
    COleDateTimeSpan span(days);
    span.SetStatus(days >= -kSpanLimitDays && days <= kSpanLimitDays ? COleDateTimeSpan::valid
                                                                      : COleDateTimeSpan::invalid);
    return span;
}

void CDurationProp::SetDuration(const COleDateTimeSpan& span) { SetValue(_variant_t(span.GetTotalDays())); }

void CDurationProp::AdjustInPlaceEditRect(CRect& rectEdit, CRect& rectSpin)
{
    rectSpin.SetRectEmpty();
    rectEdit = m_Rect;
    if (m_pWndList)
        rectEdit.left = m_pWndList->GetListRect().left + m_pWndList->GetPropertyColumnWidth();
    rectEdit.bottom += 1;
}

CWnd* CDurationProp::CreateInPlaceEdit(CRect, BOOL& defaultFormat)
{
    auto* control = new CBCGPDurationCtrl;
    control->SetTextColor(IsEnabled() ? m_pWndList->GetTextColor() : globalData.clrGrayedText(), FALSE);
    control->SetBackgroundColor(m_pWndList->GetBkColor(), FALSE);
    control->SetAutoResize(FALSE);
    CRect rectEdit, rectSpin;
    AdjustInPlaceEditRect(rectEdit, rectSpin);
    if (!control->CreateEx(0, WS_CHILD | WS_VISIBLE, std::string(), rectEdit, m_pWndList, kInPlaceId)) {
        delete control;
        return nullptr;
    }
    control->SetFont(ValueFont(*this), FALSE);
    control->SetState(DRTN_HOURS_MINS | DRTN_DAYS, DRTN_HOURS_MINS | DRTN_DAYS);
    control->SetDuration(GetDuration());
    defaultFormat = FALSE;
    return control;
}

void CDurationProp::OnPosSizeChanged(CRect)
{
    if (!m_pWndList || !m_pWndList->GetSafeHwnd())
        return;
    CRect rectEdit, rectSpin;
    AdjustInPlaceEditRect(rectEdit, rectSpin);
    if (!m_wndDuration.GetSafeHwnd()) {
        m_wndDuration.CreateEx(0, WS_CHILD, std::string(), rectEdit, m_pWndList, static_cast<UINT>(-1));
        m_wndDuration.SetAutoResize(FALSE);
        m_wndDuration.SetState(DRTN_HOURS_MINS | DRTN_DAYS, DRTN_HOURS_MINS | DRTN_DAYS);
        m_wndDuration.SetFont(ValueFont(*this), FALSE);
        m_wndDuration.SetDuration(GetDuration());
    } else {
        m_wndDuration.SetFont(ValueFont(*this), FALSE);
        m_wndDuration.SetWindowPos(nullptr, rectEdit.left, rectEdit.top, rectEdit.Width(), rectEdit.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_wndDuration.AdjustControl(rectEdit, TRUE);
}

void CDurationProp::OnDrawValue(CDC* dc, CRect rect)
{
    rect.top += 2;
    rect.bottom -= 2;
    if (m_pWndList)
        rect.left = m_pWndList->GetListRect().left + m_pWndList->GetPropertyColumnWidth() + 4;
    const COLORREF text = GetTextColor(dc->GetSafeHdc());
    m_wndDuration.SetTextColor(IsEnabled() && m_pWndList ? m_pWndList->GetTextColor() : globalData.clrGrayedText(), FALSE);
    m_wndDuration.SetBackgroundColor(m_pWndList ? m_pWndList->GetBkColor() : globalData.clrWindow(), FALSE);
    m_wndDuration.SetFont(ValueFont(*this), FALSE);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.hDC = dc->GetSafeHdc();
    item.rcItem = rect;
    m_wndDuration.DrawItem(&item);
    dc->SetTextColor(text);
}

BOOL CDurationProp::OnUpdateValue()
{
    auto* control = m_pWndInPlace ? dynamic_cast<CBCGPDurationCtrl*>(m_pWndInPlace) : nullptr;
    if (!m_pWndInPlace || !::IsWindow(m_pWndInPlace->GetSafeHwnd()))
        _brassert_("::IsWindow (m_pWndInPlace->GetSafeHwnd ())", __FILE__, __LINE__);
    if (!control)
        return TRUE;
    const COleDateTimeSpan old = GetDuration();
    const COleDateTimeSpan span = control->GetDuration();
    m_varValue = _variant_t(span.GetTotalDays());
    m_wndDuration.SetDuration(span);
    const bool same = old.GetStatus() == span.GetStatus() &&
                      (old.GetStatus() != COleDateTimeSpan::valid ||
                       std::fabs(old.GetTotalDays() - span.GetTotalDays()) < kHalfSecond);
    if (!same && m_pWndList)
        m_pWndList->OnPropertyChanged(this);
    return TRUE;
}

BOOL CDurationProp::PushChar(UINT character)
{
    if (!m_pWndList || m_pWndList->GetCurSel() != this)
        _brassert_("m_pWndList->GetCurSel () == this", __FILE__, __LINE__);
    if (IsEnabled() && IsAllowEdit() && m_pWndInPlace) {
        const UINT key = character < 128 ? static_cast<UINT>(std::toupper(static_cast<int>(character))) : character;
        m_pWndInPlace->SendMessage(WM_KEYDOWN, key, 1);
        return TRUE;
    }
    CBCGPProp::OnEndEdit();
    if (m_pWndList && CWnd::GetCapture() == m_pWndList)
        ReleaseCapture();
    return FALSE;
}

void CDurationProp::OnSetSelection(CBCGPProp*) { Redraw(); }

void CDurationProp::OnKillSelection(CBCGPProp*) { Redraw(); }

// ---- Icon lists ----------------------------------------------------------------------------

CIconListProp::CIconListProp(const std::string& name, const CImageList& icons, int selected,
                             const std::vector<std::string>* names, const char* description, DWORD data)
    : CBCGPProp(name, _variant_t(selected), description, data)
{
    m_imageListIcons.CreateFromImageList(icons);
    m_imageListIcons.SetTransparentColor(GetSysColor(COLOR_BTNFACE));
    if (names) {
        m_lstIconNames = *names;
        if (static_cast<int>(m_lstIconNames.size()) != m_imageListIcons.GetCount())
            _brassert_("m_lstIconNames.GetCount () == m_imageListIcons.GetCount ()", __FILE__, __LINE__);
    }
    for (int i = 0; i < m_imageListIcons.GetCount(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", i);
        CBCGPProp::AddOption(number);
    }
    AllowEdit(FALSE);
}

CWnd* CIconListProp::CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    return CreateHiddenInPlaceEdit(rectEdit, defaultFormat);
}

CComboBox* CIconListProp::CreateCombo(CWnd* parent, CRect rect)
{
    return CreateOwnerDrawnCombo(new CIconCombo(m_imageListIcons, m_lstIconNames), parent, rect);
}

void CIconListProp::OnDrawValue(CDC* dc, CRect rect)
{
    const std::string text = FormatProperty();
    int number = -1;
    if (text.empty() || m_imageListIcons.GetCount() == 0 || std::sscanf(text.c_str(), "%d", &number) != 1 || number < 0)
        return;
    HGDIOBJ oldFont = dc->SelectObject(ValueFont(*this));
    const COLORREF oldText = GetTextColor(dc->GetSafeHdc());
    CRect icon = rect;
    icon.right = icon.left + icon.Height();
    icon.DeflateRect(1, 1);
    if (m_imageListIcons.PrepareDrawImage()) {
        m_imageListIcons.Draw(dc, icon.left, icon.top, number, FALSE, FALSE, FALSE, FALSE, FALSE, 255);
        m_imageListIcons.EndDrawImage();
    }
    if (!m_lstIconNames.empty() && number < static_cast<int>(m_lstIconNames.size())) {
        CRect name = rect;
        name.left = icon.right + 6;
        const std::string& shown = m_lstIconNames[static_cast<std::size_t>(number)];
        dc->DrawText(shown.c_str(), static_cast<int>(shown.size()), &name, DT_VCENTER | DT_SINGLELINE);
    }
    dc->SelectObject(oldFont);
    dc->SetTextColor(oldText);
    m_bValueIsTrancated = FALSE;
}

CIconCombo::CIconCombo(const CBCGPToolBarImages& icons, const std::vector<std::string>& names)
    : m_imageListIcons(icons), m_lstIconNames(names)
{
}

void CIconCombo::OnDrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->hDC)
        return;
    CDC dc;
    dc.Attach(drawItem->hDC);
    const CRect rect = drawItem->rcItem;
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
    if (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
        dc.FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetTextColor(selected ? globalData.clrTextHilite() : globalData.clrWindowText());
    const int index = static_cast<int>(drawItem->itemID);
    if (index >= 0) {
        m_imageListIcons.Draw(&dc, rect.left + 3, rect.top + 3, index);
        if (!m_lstIconNames.empty() && index < static_cast<int>(m_lstIconNames.size())) {
            HGDIOBJ old = dc.SelectObject(globalData.fontRegular());
            dc.SetBkMode(TRANSPARENT);
            CRect name = rect;
            name.left += 6 + m_imageListIcons.GetImageSize().cx;
            const std::string& text = m_lstIconNames[static_cast<std::size_t>(index)];
            dc.DrawText(text.c_str(), static_cast<int>(text.size()), &name, DT_VCENTER | DT_SINGLELINE);
            dc.SelectObject(old);
        }
    }
    dc.Detach();
}

void CIconCombo::OnMeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (!measureItem)
        return;
    int textHeight = 0;
    int widest = 0;
    if (!m_lstIconNames.empty()) {
        textHeight = globalData.GetTextHeight();
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(globalData.fontRegular());
        for (const std::string& name : m_lstIconNames)
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(name.c_str()).cx));
        dc.SelectObject(old);
        widest += 3;
    }
    const CSize icon = m_imageListIcons.GetImageSize();
    measureItem->itemWidth = static_cast<UINT>(icon.cx + widest + 6);
    measureItem->itemHeight = static_cast<UINT>(std::max(textHeight, static_cast<int>(icon.cy) + 6));
}

// ---- Passwords ------------------------------------------------------------------------------

CPasswordProp::CPasswordProp(const std::string& name, const std::string& password, const char* description,
                             DWORD data)
    : CBCGPProp(name, _variant_t(password), description, data)
{
}

std::string CPasswordProp::FormatProperty()
{
    // One star a character (code point), whatever its bytes.
    const std::string text = static_cast<std::string>(m_varValue);
    std::string stars;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            stars.push_back('*');
    }
    return stars;
}

CWnd* CPasswordProp::CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_PASSWORD;
    if (!IsEnabled() || !IsAllowEdit())
        style |= ES_READONLY;
    CWnd* edit = CBCGPPropList::MakeInPlaceEdit(*m_pWndList, style, rectEdit, kInPlaceId);
    if (!edit)
        return nullptr;
    edit->SendMessage(EM_SETPASSWORDCHAR, '*');
    defaultFormat = TRUE;
    return edit;
}

// ---- Sliders ------------------------------------------------------------------------------

CPropSliderCtrl::CPropSliderCtrl(CSliderProp* prop, COLORREF background) : m_clrBack(background), m_pProp(prop)
{
    m_brBackground.CreateSolidBrush(background);
}

HBRUSH CPropSliderCtrl::CtlColor(CDC* dc, UINT)
{
    if (dc)
        dc->SetBkColor(m_clrBack);
    return ::CreateSolidBrush(m_brBackground.GetColor());
}

void CPropSliderCtrl::HScroll(UINT, UINT)
{
    if (!m_pProp)
        return;
    m_pProp->OnUpdateValue();
    m_pProp->Redraw();
}

LRESULT CPropSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TBM_GETPOS)
        return GetPos();
    if (message == TBM_SETPOS) {
        SetPos(static_cast<int>(lParam));
        return 0;
    }
    return CSliderCtrl::WindowProc(message, wParam, lParam);
}

BOOL CPropSliderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_HSCROLL) {
        HScroll(LOWORD(wParam), HIWORD(wParam));
        if (result)
            *result = 0;
        return TRUE;
    }
    return CSliderCtrl::OnChildNotify(message, wParam, lParam, result);
}

CSliderProp::CSliderProp(const std::string& name, long value, const char* description, DWORD data)
    : CBCGPProp(name, _variant_t(value), description, data)
{
}

CWnd* CSliderProp::CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    auto* slider = new CPropSliderCtrl(this, m_pWndList->GetBkColor());
    CRect rect = rectEdit;
    rect.left += rect.Height() + 5;
    if (!slider->CreateEx(0, WS_CHILD | WS_VISIBLE, std::string(), rect, m_pWndList, kInPlaceId)) {
        delete slider;
        return nullptr;
    }
    slider->SendMessage(TBM_SETPOS, TRUE, static_cast<long>(m_varValue));
    defaultFormat = TRUE;
    return slider;
}

BOOL CSliderProp::OnUpdateValue()
{
    if (!m_pWndInPlace || !::IsWindow(m_pWndInPlace->GetSafeHwnd())) {
        _brassert_("::IsWindow (m_pWndInPlace->GetSafeHwnd ())", __FILE__, __LINE__);
        return TRUE;
    }
    const long old = static_cast<long>(m_varValue);
    const long position = static_cast<long>(m_pWndInPlace->SendMessage(TBM_GETPOS));
    m_varValue = _variant_t(position);
    if (position != old && m_pWndList)
        m_pWndList->OnPropertyChanged(this);
    return TRUE;
}

BOOL CSliderProp::OnSetCursor() const { return FALSE; }

// ---- An own description ------------------------------------------------------------------------

COwnerDrawDescrProp::COwnerDrawDescrProp(const std::string& name, const _variant_t& value) : CBCGPProp(name, value)
{
}

void COwnerDrawDescrProp::OnDrawDescription(CDC* dc, CRect rect)
{
    CBCGPDrawManager(*dc).FillGradient2(rect, RGB(102, 200, 238), RGB(0, 129, 185), 45);
    HGDIOBJ old = dc->SelectObject(globalData.fontBold());
    dc->SetBkMode(TRANSPARENT);
    const char* text = "Custom Text";
    constexpr UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc->SetTextColor(RGB(0, 65, 117));
    dc->DrawText(text, -1, &rect, format);
    rect.OffsetRect(-2, -2);
    dc->SetTextColor(RGB(155, 251, 255));
    dc->DrawText(text, -1, &rect, format);
    dc->SelectObject(old);
}

// ---- Two buttons ------------------------------------------------------------------------------

CTwoButtonsProp::CTwoButtonsProp(const std::string& name, const _variant_t& value) : CBCGPProp(name, value)
{
    m_images.Create(14, 14, ILC_MASK | ILC_COLOR8, 0, 0);
    // Arrows of our own: left and right, in the button text colour on magenta.
    for (int image = 0; image < 2; ++image) {
        CBitmap bitmap;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 14, 14);
        HGDIOBJ old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 14, 14), RGB(255, 0, 255));
        for (int column = 0; column < 5; ++column) {
            const int x = image == 0 ? 4 + column : 9 - column;
            dc.FillSolidRect(CRect(x, 7 - column, x + 1, 7 + column + 1), GetSysColor(COLOR_BTNTEXT));
        }
        dc.SelectObject(old);
        m_images.Add(&bitmap, RGB(255, 0, 255));
    }
}

void CTwoButtonsProp::AdjustButtonRect()
{
    CBCGPProp::AdjustButtonRect();
    m_rectButton.left = 2 * m_rectButton.left - m_rectButton.right;
}

void CTwoButtonsProp::OnDrawButton(CDC* dc, CRect rectButton)
{
    const int half = rectButton.Width() / 2;
    const CRect halves[2] = {CRect(rectButton.left, rectButton.top, rectButton.left + half, rectButton.bottom),
                             CRect(rectButton.right - half, rectButton.top, rectButton.right, rectButton.bottom)};
    for (int i = 0; i < 2; ++i) {
        CBCGPToolbarButton button;
        button.m_rect = halves[i];
        CBCGPVisualManager::GetInstance()->OnFillButtonInterior(dc, &button, halves[i],
                                                                static_cast<CBCGPVisualManager::BCGBUTTON_STATE>(2));
        m_images.Draw(dc, i, halves[i].TopLeft(), ILD_NORMAL);
        CBCGPVisualManager::GetInstance()->OnDrawButtonBorder(dc, &button, halves[i],
                                                              static_cast<CBCGPVisualManager::BCGBUTTON_STATE>(2));
    }
}

void CTwoButtonsProp::OnClickButton(CPoint point)
{
    const HWND owner = m_pWndList ? m_pWndList->GetSafeHwnd() : nullptr;
    if (point.x < m_rectButton.left + m_rectButton.Width() / 2)
        MessageBox(owner, "Left button clicked", "", MB_OK);
    else
        MessageBox(owner, "Right button clicked", "", MB_OK);
}

BOOL CTwoButtonsProp::HasButton() const { return TRUE; }

// ---- A dialog of its own ----------------------------------------------------------------------

CCustomDlgProp::CCustomDlgProp(const std::string& name, const _variant_t& value) : CBCGPProp(name, value) {}

void CCustomDlgProp::OnClickButton(CPoint)
{
    MessageBox(m_pWndList ? m_pWndList->GetSafeHwnd() : nullptr, "Show your dialog here...", "", MB_OK);
    SetValue(_variant_t("New value"));
}

BOOL CCustomDlgProp::HasButton() const { return TRUE; }
