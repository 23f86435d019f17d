#include "itempanes/FieldWnd.h"

#include "itempanes/FormBaseWnd.h"
#include "itempanes/FormMenus.h"
#include "itempanes/ItemPaneMessages.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/GeneralViewData.h"
#include "platform/wintypes/date.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/EditComboValuesDlg.h"

#include <algorithm>
#include <ctime>

const int CDBFieldWnd::c_iDX = 3;
const int CDBFieldWnd::c_iDY = 3;

namespace {

constexpr int kComboDropDown = 150;

void Shrink(CRect& r, int dx, int dy)
{
    r.InflateRect(-dx, -dy);
}

CRect LabelRect(int x, int y, SIZE label)
{
    if (label.cx == 0 || label.cy == 0)
        return CRect();
    return CRect(x, y, x + label.cx, y + label.cy);
}

}  // namespace

FieldRects FieldRectsFromControl(int labelPos, const CRect& control, SIZE label, int captionWidth)
{
    const int eW = control.Width();
    const int eH = control.Height();
    const int lW = label.cx;
    const int lH = label.cy;
    const int cW = captionWidth;
    int wW = 0, wH = 0, eX = 0, eY = 0, lX = 0, lY = 0;
    switch (labelPos) {
    case flpNone:
        wW = cW + 6 + eW;
        wH = eH + 6;
        eX = (wW - cW - eW) / 2;
        eY = (wH - eH) / 2;
        break;
    case flpTop:
        wW = cW + std::max(eW + 6, lW);
        wH = eH + 6 + lH;
        eX = (wW - cW - eW) / 2;
        eY = lH + 3;
        lX = (wW - lW - cW) / 2;
        break;
    case flpLeft:
        wW = cW + lW + eW + 6;
        wH = std::max(eH + 6, lH);
        eX = lW + 3;
        eY = (wH - eH) / 2;
        lY = (wH - lH) / 2;
        break;
    default: QBX_ASSERT(!"a label position"); break;
    }
    FieldRects rects;
    rects.control = CRect(eX, eY, eX + eW, eY + eH);
    rects.label = labelPos == flpNone ? CRect() : LabelRect(lX, lY, label);
    rects.window = CRect(control.left - eX, control.top - eY, control.left - eX + wW, control.top - eY + wH);
    return rects;
}

FieldRects FieldRectsFromWindow(int labelPos, SIZE window, SIZE label, int captionWidth)
{
    const int wW = window.cx;
    const int wH = window.cy;
    const int lW = label.cx;
    const int lH = label.cy;
    const int cW = captionWidth;
    FieldRects rects;
    int eW = 0, eH = 0, eX = 0, eY = 0;
    switch (labelPos) {
    case flpNone:
        eW = wW - cW - 6;
        eH = wH - 6;
        eX = (wW - eW - cW) / 2;
        eY = (wH - eH) / 2;
        break;
    case flpTop:
        eW = wW - cW - 6;
        eH = wH - lH - 6;
        eX = (wW - eW - cW) / 2;
        eY = lH + 3;
        rects.label = LabelRect(5, 0, label);
        break;
    case flpLeft:
        eW = wW - lW - cW - 6;
        eH = wH - 6;
        eX = lW + 3;
        eY = (wH - eH) / 2;
        rects.label = LabelRect(0, 5, label);
        break;
    default: QBX_ASSERT(!"a label position"); return rects;
    }
    rects.control = CRect(eX, eY, eX + eW, eY + eH);
    return rects;
}

// ---- CDBFieldWnd -------------------------------------------------------------------------------

CDBFieldWnd::CDBFieldWnd()
{
    SetVerticalCaption(true);
    SetHasCaptionButton(false);
    SetResizable(true);
    SetAllowedResizeModes(0xFF);
}

CDBFieldWnd::~CDBFieldWnd() = default;

CFormBaseWnd* CDBFieldWnd::GetFormWnd() const
{
    return dynamic_cast<CFormBaseWnd*>(GetParent());
}

const CDBValue& CDBFieldWnd::GetValue() const
{
    static const CDBValue kNone;
    const CDBField* field = GetDBFieldNode();
    if (!field) {
        QBX_ASSERT(!"pField");
        return kNone;
    }
    const auto* form = dynamic_cast<const CFormBase*>(field->GetParent());
    return field->GetDBValue(form ? form->GetCurRecordI() : 0);
}

void CDBFieldWnd::SetValue(const CDBValue& value, bool notify)
{
    CDBField* field = GetDBFieldNode();
    if (!field) {
        QBX_ASSERT(!"pField");
        return;
    }
    if (value == GetValue())
        return;
    (void)notify;
    const auto* form = dynamic_cast<const CFormBase*>(field->GetParent());
    field->SetDBValue(form ? form->GetCurRecordI() : 0, value);
}

FieldLabelPos CDBFieldWnd::GetLabelPos() const
{
    const CDBField* field = GetDBFieldNode();
    return field ? field->GetLabelPos() : flpNone;
}

void CDBFieldWnd::SetLabelPos(FieldLabelPos pos)
{
    if (CDBField* field = GetDBFieldNode())
        field->SetLabelPos(pos);
}

CSize CDBFieldWnd::ComputeLabelWindowSize(const std::string& text) const
{
    if (GetLabelPos() == flpNone || text.empty())
        return CSize(0, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = GetFieldFont() ? ::SelectObject(dc.GetSafeHdc(), GetFieldFont()) : nullptr;
    SIZE extent{};
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), text.c_str(), static_cast<int>(text.size()), &extent);
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    return CSize(extent.cx + 3, extent.cy + 3);
}

void CDBFieldWnd::ComputeRectsFromEditRect(CRect& edit, CRect& label, CRect& window) const
{
    const CDBField* field = GetDBFieldNode();
    const CSize labelSize = ComputeLabelWindowSize(field ? field->GetCaption() : std::string());
    const FieldRects rects = FieldRectsFromControl(GetLabelPos(), edit, labelSize, kCaptionHeight / 2);
    edit = rects.control;
    label = rects.label;
    window = rects.window;
}

void CDBFieldWnd::ComputeRectsFromWindowRect(const CRect& window, CRect& edit, CRect& label) const
{
    const CDBField* field = GetDBFieldNode();
    const CSize labelSize = ComputeLabelWindowSize(field ? field->GetCaption() : std::string());
    const FieldRects rects =
        FieldRectsFromWindow(GetLabelPos(), CSize(window.Width(), window.Height()), labelSize, kCaptionHeight / 2);
    edit = rects.control;
    label = rects.label;
}

void CDBFieldWnd::RepositionControls()
{
    if (!GetSafeHwnd())
        return;
    CRect window;
    GetWindowRect(&window);
    CRect edit, label;
    ComputeRectsFromWindowRect(window, edit, label);
    // While the window is being made its control may not exist yet.
    if (m_pControl && m_pControl->GetSafeHwnd())
        m_pControl->MoveWindow(edit, TRUE);
    if (m_Label.GetSafeHwnd())
        m_Label.MoveWindow(label, TRUE);
}

void CDBFieldWnd::RepositionControlsByBasisControl()
{
    if (!GetSafeHwnd() || !GetParent())
        return;
    CRect resizable;
    GetResizableRect(resizable);
    ClientToScreen(&resizable);
    GetParent()->ScreenToClient(&resizable);
    Shrink(resizable, 2, 2);
    CRect label, window;
    ComputeRectsFromEditRect(resizable, label, window);
    MoveWindow(window, TRUE);
    RepositionControls();
}

void CDBFieldWnd::SetActive(bool active)
{
    if (active == IsActive())
        return;
    CElementWnd::SetActive(active);
    if (active && GetSafeHwnd()) {
        QBX_ASSERT(!IsPinupMode());
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    if (GetSafeHwnd()) {
        RECT caption;
        GetCaptionRect(&caption);
        InvalidateRect(&caption, FALSE);
    }
}

void CDBFieldWnd::GetCaptionRect(RECT* rect) const
{
    CElementWnd::GetCaptionRect(rect);
    RECT resizable;
    GetResizableRect(resizable);
    rect->top = resizable.top;
    rect->bottom = resizable.bottom;
}

void CDBFieldWnd::GetMoveableRect(RECT* rect) const
{
    CRect edit, label, window;
    ComputeRectsFromEditRect(edit, label, window);
    *rect = label;
}

SIZE CDBFieldWnd::GetMinWindowSize() const
{
    const CDBField* field = GetDBFieldNode();
    CSize size = ComputeLabelWindowSize(field ? field->GetCaption() : std::string());
    const SIZE minimum = CElementWnd::GetMinWindowSize();
    if (GetLabelPos() == flpLeft)
        size.cx += minimum.cx;
    size.cx = std::max<LONG>(size.cx, minimum.cx);
    size.cy = std::max<LONG>(size.cy, minimum.cy);
    return size;
}

void CDBFieldWnd::GetResizableRect(RECT& rect) const
{
    if (m_pControl && m_pControl->GetSafeHwnd()) {
        CRect control;
        m_pControl->GetWindowRect(&control);
        ScreenToClient(&control);
        control.InflateRect(2, 2);
        // The combo box reaches down for its list; its field does not.
        if (dynamic_cast<const CDBComboFieldWnd*>(this))
            control.bottom -= kComboDropDown;
        rect = control;
        return;
    }
    CRect client;
    GetClientRect(&client);
    Shrink(client, 2, 2);
    rect = client;
}

void CDBFieldWnd::GetWindowRectToStore(RECT& rect)
{
    GetResizableRect(rect);
    ClientToScreen(&rect);
}

void CDBFieldWnd::OnCaptionChanged()
{
    CElementWnd::OnCaptionChanged();
    SetWindowText("");
    const CDBField* field = GetDBFieldNode();
    // The item tells every change of a property here, a value set in any
    // record too: rebuilt for those, the window stored its control's state
    // over the value just set (a combo box its old list over the new one).
    if (!m_Label.GetSafeHwnd() || !field || m_Label.GetWindowText() == field->GetCaption())
        return;
    m_Label.SetWindowText(field->GetCaption());
    Recreate();
}

BOOL CDBFieldWnd::CreatePopupMenu(CMenu& menu)
{
    CQBXFrame* frame = GetQBXFrame();
    HMENU source = frame ? frame->GetMenuForResource(IDR_FIELD_MENU) : nullptr;
    if (!source)
        return FALSE;
    if (HMENU first = ::GetSubMenu(source, 0))
        source = first;
    menu.CreatePopupMenu();
    itempanes::MergeHostMenu(menu, source, true);
    return TRUE;
}

CRect CDBFieldWnd::GetTileRect() const
{
    CRect window;
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    const CFormBaseWnd* form = GetFormWnd();
    const int d = form ? form->GetFieldMargin() : 20;
    int x = 0;
    if (GetLabelPos() == flpLeft) {
        const CDBField* field = GetDBFieldNode();
        x = std::max<int>(0, 3 * d - ComputeLabelWindowSize(field ? field->GetCaption() : "").cx);
    }
    window.left -= x + d;
    return window;
}

void CDBFieldWnd::SetTileRect(const CRect& rect)
{
    const CFormBaseWnd* form = GetFormWnd();
    const int d = form ? form->GetFieldMargin() : 20;
    int x = 0;
    if (GetLabelPos() == flpLeft) {
        const CDBField* field = GetDBFieldNode();
        x = std::max<int>(0, 3 * d - ComputeLabelWindowSize(field ? field->GetCaption() : "").cx);
    }
    SetWindowPos(nullptr, rect.left + x + d, rect.top, rect.right - (rect.left + x + d), rect.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RepositionControls();
}

const void* CDBFieldWnd::GetItemParent() const
{
    const CNode* node = GetNode();
    return node ? node->GetParent() : nullptr;
}

long CDBFieldWnd::GetItemIndex() const
{
    const CDBField* field = GetDBFieldNode();
    const auto* form = field ? dynamic_cast<const CFormBase*>(field->GetParent()) : nullptr;
    return form ? form->GetFieldIndex(field) : -1;
}

CRect CDBFieldWnd::GetStoredControlRect()
{
    RECT stored;
    GetViewData().GetWindowRect(stored);
    CRect control(stored);
    Shrink(control, c_iDX - 1, c_iDY - 1);
    return control;
}

void CDBFieldWnd::ComputeCreationRects(CRect& control, CRect& label, CRect& window)
{
    // The window was created at its stored place in the form: the control
    // lies 2 pixels inside it.
    CRect placed;
    GetWindowRect(&placed);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&placed);
    control = placed;
    Shrink(control, c_iDX - 1, c_iDY - 1);
    ComputeRectsFromEditRect(control, label, window);
}

int CDBFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    SetWindowText("");
    const CQBX* qbx = GetQBX();
    const CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options) {
        QBX_ASSERT(!"pOptions");
    } else {
        LOGFONTA font = options->GetFormFont();
        if (!m_Font.CreateFontIndirect(&font))
            QBX_ASSERT(!"font");
    }
    return 0;
}

void CDBFieldWnd::CreateLabel(const CRect& rect)
{
    const CDBField* field = GetDBFieldNode();
    m_Label.CreateEx(0, 0x50000000, field ? field->GetCaption() : std::string(), rect, this, 2);
    if (GetFieldFont())
        m_Label.SetFont(GetFieldFont());
}

void CDBFieldWnd::OnDestroy()
{
    m_Font.DeleteObject();
    CElementWnd::OnDestroy();
}

void CDBFieldWnd::OnSize(UINT type, int cx, int cy)
{
    RepositionControls();
    CElementWnd::OnSize(type, cx, cy);
}

void CDBFieldWnd::OnSetFocus(CWnd* oldFocus)
{
    CElementWnd::OnSetFocus(oldFocus);
    if (m_pControl && m_pControl->GetSafeHwnd())
        m_pControl->SetFocus();
}

void CDBFieldWnd::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    CElementWnd::OnRButtonDown(flags, point);
}

void CDBFieldWnd::OnMouseMove(UINT flags, CPoint point)
{
    const bool resizing = IsMoving() && GetCurrentResizeMode() != RM_NONE;
    CElementWnd::OnMouseMove(flags, point);
    if (resizing)
        RepositionControls();
}

void CDBFieldWnd::OnLButtonUp(UINT flags, CPoint point)
{
    const bool moved = IsMoving();
    CElementWnd::OnLButtonUp(flags, point);
    if (moved)
        NotifyPositionChanged();
}

void CDBFieldWnd::NotifyPositionChanged()
{
    if (IsMaximized())
        return;
    CFormBaseWnd* form = GetFormWnd();
    if (form && form->IsArranging())
        return;
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_QBX_CHILD_POSITION_CHANGED, reinterpret_cast<WPARAM>(GetSafeHwnd()), 0);
}

LRESULT CDBFieldWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU && m_pControl && m_pControl->GetSafeHwnd() &&
        reinterpret_cast<HWND>(wParam) == m_pControl->GetSafeHwnd())
        return CElementWnd::WindowProc(message, reinterpret_cast<WPARAM>(GetSafeHwnd()), lParam);
    return CElementWnd::WindowProc(message, wParam, lParam);
}

void CDBFieldWnd::Recreate()
{
    UpdateView();
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_QB_RECREATE_FIELD, 0, static_cast<LPARAM>(GetDlgCtrlID()));
}

void CDBFieldWnd::NotifyForm(UINT message)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, 0, static_cast<LPARAM>(GetDlgCtrlID()));
}

bool CDBFieldWnd::ForwardEscape(const MSG* message)
{
    if (!m_bEscapeToParent || message->message != WM_KEYDOWN || message->wParam != VK_ESCAPE || !m_pControl ||
        message->hwnd != m_pControl->GetSafeHwnd())
        return false;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, ID_ELEMENT_ESCAPE, 0);
    return true;
}

BOOL CDBFieldWnd::PreTranslateMessage(MSG* message)
{
    if (message && ForwardEscape(message))
        return TRUE;
    return CElementWnd::PreTranslateMessage(message);
}

// ---- Controls -----------------------------------------------------------------------------------

void CFieldComboBox::OnSetFocus(CWnd* oldFocus)
{
    CComboBox::OnSetFocus(oldFocus);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SETFOCUS),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CFieldComboBox::OnKillFocus(CWnd* newFocus)
{
    CComboBox::OnKillFocus(newFocus);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_KILLFOCUS),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// ---- Check box ----------------------------------------------------------------------------------

CDBCheckFieldWnd::CDBCheckFieldWnd()
{
    m_pControl = &m_Button;
    m_bEscapeToParent = true;
    SetResizable(false);
}

int CDBCheckFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CDBFieldWnd::OnCreate(create) == -1)
        return -1;
    CRect control, label, window;
    ComputeCreationRects(control, label, window);
    const CElement* element = GetElement();
    const DWORD style = element && element->GetReadOnly() ? 0x58010003 : 0x50010003;
    m_Button.CreateEx(0, style, "", control, this, 1);
    CreateLabel(label);
    MoveWindow(window, TRUE);
    return 0;
}

BOOL CDBCheckFieldWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1 && HIWORD(wParam) == FN_GOT_FOCUS) {
        NotifyForm(WM_FIELD_ACTIVATED);
        return TRUE;
    }
    if (LOWORD(wParam) == 1 && HIWORD(wParam) == BN_CLICKED) {
        UpdateValue();
        return TRUE;
    }
    return CDBFieldWnd::OnCommand(wParam, lParam);
}

void CDBCheckFieldWnd::LoadFromValue()
{
    m_Button.SetCheck(GetValue().GetCheckValue() ? BST_CHECKED : BST_UNCHECKED);
}

void CDBCheckFieldWnd::UpdateValue()
{
    if (!GetDBFieldNode())
        return;
    const bool checked = m_Button.GetCheck() == BST_CHECKED;
    if (checked == GetValue().GetCheckValue())
        return;
    CDBValue value = GetValue();
    value.SetCheckValue(checked, true);
    SetValue(value, true);
}

// ---- Combo box ----------------------------------------------------------------------------------

CDBComboFieldWnd::CDBComboFieldWnd()
{
    m_pControl = &m_Combo;
    m_bEscapeToParent = true;
    SetAllowedResizeModes(RM_LEFT | RM_RIGHT);
}

int CDBComboFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CDBFieldWnd::OnCreate(create) == -1)
        return -1;
    CRect control, label, window;
    ComputeCreationRects(control, label, window);
    const CElement* element = GetElement();
    const DWORD style = element && element->GetReadOnly() ? 0x58A10003 : 0x50A10003;
    CRect dropped = control;
    dropped.bottom += kComboDropDown;
    m_Combo.CreateEx(0, style, "", dropped, this, 1);
    if (GetFieldFont())
        m_Combo.SetFont(GetFieldFont());
    CreateLabel(label);
    MoveWindow(window, TRUE);
    return 0;
}

void CDBComboFieldWnd::RepositionControls()
{
    CDBFieldWnd::RepositionControls();
    if (!GetSafeHwnd() || !m_Combo.GetSafeHwnd())
        return;
    CRect window;
    GetWindowRect(&window);
    CRect edit, label;
    ComputeRectsFromWindowRect(window, edit, label);
    edit.bottom += kComboDropDown;
    m_Combo.MoveWindow(edit, TRUE);
}

BOOL CDBComboFieldWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1) {
        switch (HIWORD(wParam)) {
        case CBN_SETFOCUS: NotifyForm(WM_FIELD_ACTIVATED); return TRUE;
        case CBN_KILLFOCUS: NotifyForm(WM_FIELD_DEACTIVATED); return TRUE;
        case CBN_SELCHANGE: UpdateValue(); return TRUE;
        default: break;
        }
    }
    if (LOWORD(wParam) == ID_FIELD_EDIT_VALUES && HIWORD(wParam) == 0) {
        OnEditValues();
        return TRUE;
    }
    return CDBFieldWnd::OnCommand(wParam, lParam);
}

void CDBComboFieldWnd::LoadFromValue()
{
    const CDBValue& value = GetValue();
    std::vector<std::string> list;
    value.GetComboList(list);
    if (list.empty())
        if (const CDBField* field = GetDBFieldNode())
            field->GetDefaultDBValue().GetComboList(list);
    m_Combo.ResetContent();
    for (const std::string& item : list)
        m_Combo.AddString(item.c_str());
    const int selected = value.GetComboValue();
    m_Combo.SetCurSel(selected >= 0 && selected < m_Combo.GetCount() ? selected : -1);
}

void CDBComboFieldWnd::UpdateValue()
{
    CDBField* field = GetDBFieldNode();
    if (!field)
        return;
    const std::vector<std::string>& items = m_Combo.GetItems();
    CDBValue value = GetValue();
    field->GetDefaultDBValue().SetComboList(items, false);
    value.SetComboList(items, false);
    if (m_Combo.GetCurSel() >= 0)
        value.SetComboValue(m_Combo.GetCurSel(), true);
    else
        value.SetIncludeValue(false);
    SetValue(value, true);
}

BOOL CDBComboFieldWnd::CreatePopupMenu(CMenu& menu)
{
    if (!CDBFieldWnd::CreatePopupMenu(menu))
        return FALSE;
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, ID_FIELD_EDIT_VALUES, "Edit &Values...");
    return TRUE;
}

void CDBComboFieldWnd::OnEditValues()
{
    CDBField* field = GetDBFieldNode();
    if (!field)
        return;
    std::vector<std::string> list = m_Combo.GetItems();
    CEditComboValuesDlg dialog(field->GetCaption(), list, -1, false, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_Combo.ResetContent();
    for (const std::string& item : list)
        m_Combo.AddString(item.c_str());
    field->SetDirty(true, true, true);
    if (const int index = dialog.GetDefaultIndex(); index != -1) {
        QBX_ASSERT(index < m_Combo.GetCount());
        if (index < m_Combo.GetCount())
            m_Combo.SetCurSel(index);
    }
    UpdateValue();
    if (dialog.GetCaption() != field->GetCaption())
        field->SetCaption(dialog.GetCaption());
}

// ---- Date ---------------------------------------------------------------------------------------

CDBDateFieldWnd::CDBDateFieldWnd()
{
    m_pControl = &m_Date;
}

int CDBDateFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CDBFieldWnd::OnCreate(create) == -1)
        return -1;
    CRect control, label, window;
    ComputeCreationRects(control, label, window);
    m_Date.CreateEx(0, 0x50810000, "", control, this, 1);
    if (GetFieldFont()) {
        m_Date.SetFont(GetFieldFont());
        m_Date.SetMonthCalFont(GetFieldFont());
    }
    CreateLabel(label);
    MoveWindow(window, TRUE);
    return 0;
}

BOOL CDBDateFieldWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 1 && HIWORD(wParam) == FN_GOT_FOCUS) {
        NotifyForm(WM_FIELD_ACTIVATED);
        return TRUE;
    }
    return CDBFieldWnd::OnCommand(wParam, lParam);
}

void CDBDateFieldWnd::LoadFromValue()
{
    CDate date;
    GetValue().GetDateValue(date);
    if (date.IsNull()) {
        // Today first, so that the calendar opens there, then no date.
        CDate today;
        today.SetToday();
        SYSTEMTIME now;
        now.wYear = static_cast<WORD>(today.GetYear());
        now.wMonth = static_cast<WORD>(today.GetMonth());
        now.wDay = static_cast<WORD>(today.GetDay());
        m_Date.SetTime(&now);
        m_Date.SetTime(nullptr);
        return;
    }
    SYSTEMTIME time;
    time.wYear = static_cast<WORD>(date.GetYear());
    time.wMonth = static_cast<WORD>(date.GetMonth());
    time.wDay = static_cast<WORD>(date.GetDay());
    m_Date.SetTime(&time);
}

void CDBDateFieldWnd::UpdateValue()
{
    if (!GetDBFieldNode())
        return;
    CDate shown;
    SYSTEMTIME time;
    if (m_Date.GetTime(time) == GDT_VALID)
        shown.Set(time.wYear, time.wMonth, time.wDay);
    CDate stored;
    GetValue().GetDateValue(stored);
    if (shown.AsDWORD() == stored.AsDWORD())
        return;
    CDBValue value = GetValue();
    value.SetValue(shown, true);
    SetValue(value, true);
}

// ---- Image --------------------------------------------------------------------------------------

CDBImageFieldWnd::CDBImageFieldWnd()
{
    m_pControl = &m_View;
}

int CDBImageFieldWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CDBFieldWnd::OnCreate(create) == -1)
        return -1;
    CRect control, label, window;
    ComputeCreationRects(control, label, window);
    LoadFromValue();
    const CDBField* field = GetDBFieldNode();
    m_View.CreateEx(0, 0x50810000, field ? field->GetCaption() : std::string(), control, this, 1);
    CreateLabel(label);
    MoveWindow(window, TRUE);
    m_View.MoveWindow(control, TRUE);
    return 0;
}

void CDBImageFieldWnd::LoadFromValue()
{
    if (!m_View.GetSafeHwnd())
        return;
    const CDBField* field = GetDBFieldNode();
    m_View.SetWindowText(field ? field->GetCaption() : std::string());
}
