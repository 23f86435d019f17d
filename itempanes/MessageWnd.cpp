/*
 * Runs the header of a message window: creates fields and labels, stacks them above the body, and
 * steers focus and field heights. OnCreate takes the spaces and the field list from the derived
 * class, makes the windows and posts WM_QB_POST_RESIZE; that message, like a size change, leads to
 * RepositionControls, which also sets the work area for the body. WindowProc picks out the
 * notifications of bound fields. A label whose field has an action becomes a button that owns a
 * copy of it. Broken preconditions raise CQBXException, which OnCreate reports before it fails the
 * creation.
 */
#include "itempanes/MessageWnd.h"

#include "foundation/QBXException.h"
#include "itempanes/AddressEdit.h"
#include "itempanes/ItemPaneMessages.h"
#include "plaintools/StringResources.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/richedit/richedit.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <exception>

namespace {

constexpr char kSource[] = "MessageWnd";
constexpr char kCtrlsSource[] = "MessageCtrls";
// The 3-D edge of the system's controls, in pixels.
constexpr int kEdge = 2;

// The text is the condition that did not hold. Callers go on without a return because control does
// not come back from here; during OnCreate the exception ends in its handlers.
[[noreturn]] void Raise(const char* text, const char* source = kSource)
{
    CQBXException::RaiseError(text, nullptr, source, -1);
}

}  // namespace

// ---- actions ----

void CChangeRecipientsAction::Run()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, ID_CHANGE_RECIPIENTS, 0);
}

std::unique_ptr<CQBAction> CChangeRecipientsAction::Duplicate() const
{
    return std::make_unique<CChangeRecipientsAction>(m_pQBX, m_ID, m_nField);
}

// ---- label buttons ----

int CMessageLabelButton::OnCreate(LPCREATESTRUCT create)
{
    m_hCursor = LoadStandardCursor(IDC_HAND);
    return CButton::OnCreate(create);
}

BOOL CMessageLabelButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        OnClicked();
        return TRUE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

void CMessageLabelButton::OnClicked()
{
    if (m_pAction)
        m_pAction->Run();
}

BOOL CMessageLabelButton::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hCursor)
        return FALSE;
    ::SetCursor(m_hCursor);
    return TRUE;
}

void CMessageLabelButton::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem)
        return;
    CWnd* parent = GetParent();
    if (!parent)
        Raise("NULL != pParentWnd", kCtrlsSource);
    HDC dc = drawItem->hDC;
    HGDIOBJ oldFont = nullptr;
    // Saved before the parent is asked for its brush, because a WM_CTLCOLORSTATIC handler may
    // change colours in the same device context; they are put back at the end.
    const COLORREF oldColor = GetTextColor(dc);
    const int oldMode = GetBkMode(dc);
    const auto brush = reinterpret_cast<HBRUSH>(
        parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(GetSafeHwnd())));
    // A parent that leaves the colour to the default gets the window's paper,
    // which the other labels stand on.
    HBRUSH paper = brush ? nullptr : CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &drawItem->rcItem, brush ? brush : paper);
    if (paper)
        DeleteObject(paper);
    // Made once, at the first drawing, from the label's font and then kept; the font has to be set
    // before that, as CreateLabelButton does right after creating the button.
    if (!m_UnderlinedFont.GetSafeHandle()) {
        HFONT font = GetFont() ? GetFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        LOGFONTA logfont{};
        if (GetObjectA(font, sizeof(logfont), &logfont) != 0) {
            logfont.lfUnderline = TRUE;
            m_UnderlinedFont.CreateFontIndirect(&logfont);
        }
    }
    const UINT state = drawItem->itemState;
    SetTextColor(dc, (state & ODS_DISABLED)   ? GetSysColor(COLOR_GRAYTEXT)
                     : (state & ODS_SELECTED) ? RGB(255, 0, 0)
                                              : GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    if (m_UnderlinedFont.GetSafeHandle())
        oldFont = SelectObject(dc, m_UnderlinedFont.GetSafeHandle());
    const std::string text = GetWindowText();
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT client{};
    GetClientRect(&client);
    // The text stands at the right: in a client area 120 wide, a text of 50 by 13 gives left 120 -
    // 50 - 2 = 68, right 118, top 2 and bottom 2 + 13 + 4 = 19. A text wider than the area gets a
    // negative left and loses its beginning.
    m_TextRect = RECT{client.right - extent.cx - kEdge, kEdge, client.right - kEdge, kEdge + extent.cy + 2 * kEdge};
    RECT textRect = m_TextRect;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_LEFT | DT_SINGLELINE);
    if ((state & ODS_FOCUS) || (drawItem->itemAction & ODA_FOCUS)) {
        RECT focus = m_TextRect;
        focus.left -= kEdge / 2;
        focus.top -= kEdge / 2;
        focus.right += kEdge / 2;
        focus.bottom += kEdge / 2;
        DrawFocusRect(dc, &focus);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

void CAddressLabelButton::OnContextMenu(CWnd*, CPoint screenPoint)
{
    m_Line.ShowContextMenu(screenPoint);
}

// ---- the message window ----

CMessageWnd::CMessageWnd() = default;

CMessageWnd::~CMessageWnd()
{
    ClearFieldActions();
}

CQBAction* CMessageWnd::GetFieldAction(UINT field) const
{
    const auto it = m_Actions.find(field);
    return it == m_Actions.end() ? nullptr : it->second.get();
}

// Actions belong in the map before CreateFieldWindows runs, since CreateLabelButton looks there to
// choose between a button and a plain label. The existing action stays when a second one is
// refused.
void CMessageWnd::AddFieldAction(UINT field, std::unique_ptr<CQBAction> action)
{
    if (!action)
        Raise("NULL != pAction");
    if (!m_Actions.emplace(field, std::move(action)).second)
        Raise("ret.second");
}

void CMessageWnd::ClearFieldActions()
{
    m_Actions.clear();
}

void CMessageWnd::RemoveFieldFromList(UINT field)
{
    const auto it = std::find(m_FieldList.begin(), m_FieldList.end(), field);
    if (it != m_FieldList.end())
        m_FieldList.erase(it);
}

// A field id stays bound for the life of this object, also when its control is destroyed and made
// again.
void CMessageWnd::BindFieldNotifications(UINT field)
{
    m_BoundFields.insert(field);
}

CWnd* CMessageWnd::AdoptChild(std::unique_ptr<CWnd> child)
{
    CWnd* raw = child.get();
    if (raw)
        m_OwnedChildren.push_back(std::move(child));
    return raw;
}

void CMessageWnd::DestroyChild(UINT id)
{
    CWnd* child = GetDlgItem(id);
    if (!child)
        return;
    // The window is destroyed while its object still exists, since it receives messages during
    // destruction; the object is freed afterwards. A child that was not adopted is not in the
    // list, and its object stays with its owner.
    child->DestroyWindow();
    const auto it = std::find_if(m_OwnedChildren.begin(), m_OwnedChildren.end(),
                                 [child](const std::unique_ptr<CWnd>& owned) { return owned.get() == child; });
    if (it != m_OwnedChildren.end())
        m_OwnedChildren.erase(it);
}

int CMessageWnd::OnCreate(LPCREATESTRUCT create)
{
    _brtrace_("CMessageWnd::OnCreate\n");
    try {
        // The spaces come first so that a layout started while the base class creates the window
        // finds them set; the list must be filled before CreateFieldWindows walks it. A result of
        // -1 makes the creation fail.
        InitSpaces();
        if (CElementWnd::OnCreate(create) == -1)
            return -1;
        UpdateFieldList();
        CreateFieldWindows();
        return 0;
    } catch (const CQBXException& e) {
        CQBXException error(e);
        _brtrace_("CMessageWnd::OnCreate Failed:");
        _brtrace_("%s\n", error.GetErrorMessage().c_str());
        error.PrependDescription("Failed to create view");
        error.ReportError(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
    } catch (const std::exception& e) {
        // RaiseError wraps the exception by throwing, so it is caught at once to get an object
        // that can be reported.
        CQBXException error;
        try {
            CQBXException::RaiseError(e, "Failed to create view", kSource, -1);
        } catch (const CQBXException& raised) {
            error = raised;
        }
        error.ReportError(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
    }
    return -1;
}

void CMessageWnd::OnDestroy()
{
    CElementWnd::OnDestroy();
    // A copy, because DestroyField may take the field out of m_FieldList while the loop runs.
    // Windows destroys the children after the parent's WM_DESTROY, so their windows can still be
    // found here.
    const std::list<UINT> fields = m_FieldList;
    for (UINT field : fields)
        DestroyField(field);
}

void CMessageWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    RepositionControls();
}

bool CMessageWnd::CreateFieldWindows()
{
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!font)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Again a copy, as CreateField may change the list. Fields that have a window are skipped, so
    // a call after adding a field makes just the new one.
    for (UINT field : std::list<UINT>(m_FieldList)) {
        if (GetDlgItem(field))
            continue;
        CWnd* fieldWnd = CreateField(field, kFieldStyle, kFieldEventMask, font);
        if (!fieldWnd)
            Raise("pFieldWnd != 0");
        CreateLabelButton(field, fieldWnd, font);
    }
    PostMessage(WM_QB_POST_RESIZE);
    return true;
}

void CMessageWnd::CreateLabelButton(UINT field, CWnd* fieldWnd, HFONT font)
{
    std::string text;
    LoadString(GetLabelID(field), text);
    const RECT rect{0, 0, 200, m_Spaces.nLabelHeight};
    const UINT id = GetLabelCtrlID(field);
    // The button gets a duplicate, so the action in m_Actions and the one behind the label can be
    // freed at different times. An address line is recognised by its type, not by its field id.
    if (CQBAction* action = GetFieldAction(field)) {
        std::unique_ptr<CQBAction> copy = action->Duplicate();
        if (!copy)
            Raise("NULL != pActionDuplicate");
        std::unique_ptr<CMessageLabelButton> button;
        if (auto* line = dynamic_cast<CAddressEdit*>(fieldWnd))
            button = std::make_unique<CAddressLabelButton>(std::move(copy), *line);
        else
            button = std::make_unique<CMessageLabelButton>(std::move(copy));
        if (!button->CreateEx(0, kLabelButtonStyle, text, rect, this, id))
            Raise("TRUE == bOk", kCtrlsSource);
        button->SetFont(font, TRUE);
        AdoptChild(std::move(button));
        return;
    }
    auto label = std::make_unique<CStatic>();
    if (!label->CreateEx(0, kLabelStaticStyle, text, rect, this, id))
        Raise("bOk != 0", kCtrlsSource);
    if (font)
        label->SetFont(font, TRUE);
    AdoptChild(std::move(label));
}

// Each listed field must have both its window and its label, or this raises. In a maximised window
// with a top margin of 4, two fields 20 high and a gap of 3, the fields stand at 4 and 27 and the
// work area starts at 50.
void CMessageWnd::RepositionControls()
{
    RECT client{};
    GetClientRect(&client);
    // The element window's caption bar takes the top of a window that is not
    // maximised.
    int y = m_Spaces.nTopMargin + (IsMaximized() ? 0 : kCaptionHeight);
    const int labelWidth = GetLabelColumnWidth();
    const int width = (client.right - client.left) - labelWidth - m_Spaces.nRightMargin;
    for (UINT field : m_FieldList) {
        CWnd* fieldWnd = GetDlgItem(field);
        if (!fieldWnd)
            Raise("pWnd!=NULL");
        const int height = LaidOutHeight(*fieldWnd);
        fieldWnd->SetWindowPos(nullptr, labelWidth, y, width, height, SWP_NOZORDER);
        fieldWnd->Invalidate();
        CWnd* label = GetDlgItem(GetLabelCtrlID(field));
        if (!label)
            Raise("pWnd!=NULL");
        label->SetWindowPos(nullptr, 0, y, labelWidth - m_Spaces.nLabelGap, height, SWP_NOZORDER);
        label->Invalidate();
        y += height + m_Spaces.nVerticalGap;
    }
    m_WorkArea = RECT{client.left, y, client.right, client.bottom};
}

// A drop-down made 120 high counts as 20 when the label height is 20; other fields count with
// their window's height.
int CMessageWnd::LaidOutHeight(CWnd& field) const
{
    RECT rect{};
    field.GetWindowRect(&rect);
    const int height = rect.bottom - rect.top;
    // A drop-down combo box (not the simple kind, 1) is made with the height
    // of its open list; closed it takes a line, and the fields below follow.
    if (dynamic_cast<CComboBox*>(&field) && (field.GetStyle() & 0x3) != 0x1)
        return std::min(height, m_Spaces.nLabelHeight);
    return height;
}

int CMessageWnd::GetLabelColumnWidth()
{
    // The column is wide enough for the widest label in the desktop's font
    // (a longer text than the layout's space would be cut off at the left).
    int widest = 0;
    for (UINT field : m_FieldList) {
        CWnd* label = GetDlgItem(GetLabelCtrlID(field));
        if (!label)
            continue;
        const std::string text = label->GetWindowText();
        HDC dc = label->GetDC();
        if (!dc)
            continue;
        HGDIOBJ old = label->GetFont() ? SelectObject(dc, label->GetFont()) : nullptr;
        SIZE extent{};
        if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent))
            widest = std::max(widest, static_cast<int>(extent.cx));
        if (old)
            SelectObject(dc, old);
        label->ReleaseDC(dc);
    }
    // DrawItem keeps an edge free and the label is set narrower by the gap, so both are added. A
    // widest text of 90 with a gap of 6 needs 90 + 4 + 6 = 100, which wins over a layout width of
    // 80.
    const int needed = widest > 0 ? widest + 2 * kEdge + m_Spaces.nLabelGap : 0;
    return std::max(m_Spaces.nLabelWidth, needed);
}

void CMessageWnd::GetWorkArea(RECT* rect)
{
    if (rect)
        *rect = m_WorkArea;
}

// Enter reaches a rich edit control as a key press and as a character, and both are kept out; 1
// tells the control to ignore the message.
LRESULT CMessageWnd::OnFieldMsgFilter(const MSGFILTER& filter)
{
    return (filter.msg == WM_KEYDOWN || filter.msg == WM_CHAR) && filter.wParam == VK_RETURN ? 1 : 0;
}

LRESULT CMessageWnd::OnFieldRequestResize(const REQRESIZE& request)
{
    auto* field = dynamic_cast<CRichEditCtrl*>(GetDlgItem(static_cast<UINT>(request.nmhdr.idFrom)));
    if (field) {
        RECT window{}, client{};
        field->GetWindowRect(&window);
        field->GetClientRect(&client);
        const int present = window.bottom - window.top;
        const int border = present - (client.bottom - client.top);
        // The request covers the text, so the border is added: a window 24 high with a client area
        // of 20 has a border of 4, and a request of 33 makes 37. With more lines than
        // kMaxGrowLines the field does not grow, while shrinking is allowed at any line count.
        const int wanted = std::max<int>(request.rc.bottom - request.rc.top + border, m_Spaces.nLabelHeight);
        const bool grow = wanted > present && field->GetLineCount() <= kMaxGrowLines;
        if (grow || wanted < present)
            field->SetWindowPos(nullptr, 0, 0, window.right - window.left, wanted, SWP_NOZORDER | SWP_NOMOVE);
    }
    PostMessage(WM_QB_POST_RESIZE);
    return 0;
}

LRESULT CMessageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QB_POST_RESIZE && message != 0) {
        RepositionControls();
        return 0;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The code is tested before the cast, as lParam points to a different structure for each
        // of the two notifications; unbound ids go on to the base class.
        if (m_BoundFields.count(static_cast<UINT>(header->idFrom))) {
            if (header->code == EN_MSGFILTER)
                return OnFieldMsgFilter(*reinterpret_cast<const MSGFILTER*>(lParam));
            if (header->code == EN_REQUESTRESIZE)
                return OnFieldRequestResize(*reinterpret_cast<const REQRESIZE*>(lParam));
        }
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

BOOL CMessageWnd::PreTranslateMessage(MSG* message)
{
    // The window layer offers keys going down for translation, not the
    // characters they type: Tab is taken as either.
    const bool tab = message && (message->message == WM_CHAR || message->message == WM_KEYDOWN) &&
                     message->wParam == VK_TAB;
    if (tab && MoveFocusByTab(CWnd::GetFocus(), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0))
        return TRUE;
    return CElementWnd::PreTranslateMessage(message);
}

// The order of m_FieldList decides: with fields 1, 2 and 3, Tab leads from 3 to the body and
// Shift+Tab from 1 to the body. Plain Tab in the body finds no target and gives false, which
// leaves the key to the base class; with both keys held there, Ctrl wins over Shift.
bool CMessageWnd::MoveFocusByTab(CWnd* focus, bool shift, bool control)
{
    if (!focus || m_FieldList.empty())
        return false;
    CWnd* body = GetWorkWindow();
    QBX_ASSERT(body && "pWorkView");
    CWnd* target = nullptr;
    if (body && (focus == body || body->IsChild(focus))) {
        if (control)
            target = GetDlgItem(m_FieldList.front());
        else if (shift)
            target = GetDlgItem(m_FieldList.back());
    } else if (focus->GetParent() == this) {
        const auto it = std::find(m_FieldList.begin(), m_FieldList.end(), focus->GetDlgCtrlID());
        if (it != m_FieldList.end()) {
            if (shift)
                target = it == m_FieldList.begin() ? body : GetDlgItem(*std::prev(it));
            else
                target = std::next(it) == m_FieldList.end() ? body : GetDlgItem(*std::next(it));
        }
    }
    if (!target)
        return false;
    target->SetFocus();
    return true;
}
