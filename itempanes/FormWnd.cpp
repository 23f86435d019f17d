/*
 * Hosts a dialog template as a scrollable child window and moves data between its controls and an
 * element. Create builds the controls, sets the scroll range, shifts the controls below the
 * caption and then loads the content; OnDestroy saves it while the controls still exist. A dirty
 * mark and a busy count, shared by loading and saving, decide whether a save runs. Scroll offset
 * and caption shift are applied by moving the child windows themselves, so both are remembered and
 * only differences are applied. Searching, edit commands and the context menu work on the controls
 * and the node behind them.
 */
#include "itempanes/FormWnd.h"

#include "itempanes/FormMenus.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/resources.h"
#include "platform/ui/textmeasure.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <mutex>

namespace {

// Matches no case in OnScroll's switch, so the axis given this code stays put. 0 would not do, as
// it is SB_LINEUP.
constexpr UINT kNoCode = 0xFF;
constexpr DWORD kClipChildren = 0x02000000;

// Characters (code points) before a byte offset of UTF-8 text.
int CharactersBefore(const std::string& text, long long offset)
{
    int count = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted. In "Größe" the "ß" starts
    // at byte 4, but only 3 characters come before it. An offset past the end counts the whole
    // text.
    for (long long i = 0; i < offset && i < static_cast<long long>(text.size()); ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

// The busy count up while loading or saving, also when that throws.
class CBusy {
public:
    // Holds a reference to the window's own counter, so the counter must outlive this object.
    explicit CBusy(int& count) : m_count(count) { ++m_count; }
    ~CBusy() { --m_count; }
    // A copy would lower the count a second time when destroyed, so copying is ruled out.
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    int& m_count;
};

// 1 edit control, 2 combo box, 0 another control.
int ControlKind(const CWnd& control)
{
    // Goes by the exact window class name; a control registered under another name counts as 0,
    // even if it behaves like an edit control.
    const std::string name = control.GetWindowClassName();
    if (name == "Edit")
        return 1;
    if (name == "ComboBox")
        return 2;
    return 0;
}

}  // namespace

// Helper for GetFindItems overrides: takes each control's text as it is now and marks it
// replaceable. The true it returns is what FindInForm expects when there is something to search.
bool CFormWnd::AppendFindItems(CFindNextInfo& items, std::initializer_list<UINT> ids) const
{
    for (UINT id : ids) {
        CFindNextItem item;
        item.m_sText = GetDlgItemText(id);
        item.m_nControlID = id;
        item.m_bReplaceable = true;
        items.push_back(item);
    }
    return true;
}

// Either the document's mode or the element's own mark is enough. A missing document or element
// does not make the form read-only.
bool CFormWnd::IsFormReadOnly() const
{
    const CElement* element = GetElement();
    const CQBX* doc = GetQBX();
    return (doc && doc->IsReadOnlyMode()) || (element && element->GetReadOnly() != nullptr);
}

// ---- Creation ---------------------------------------------------------------------------------

BOOL CFormWnd::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    QBX_ASSERT(m_nTemplateId != 0);
    QBX_ASSERT(parent != nullptr);
    if (m_nTemplateId == 0 || !parent)
        return FALSE;
    LPCSTR name = MAKEINTRESOURCE(m_nTemplateId);
    const DialogTemplate* found = FindDialogTemplate(AfxFindResourceHandle(name, RT_DIALOG), name);
    if (!found)
        return FALSE;
    // Copied, so the steps after the window is created do not depend on what the pointer refers to
    // by then.
    const DialogTemplate dialog = *found;
    // OnCreate runs during this call, so the bold font is made before any template control exists.
    if (!CElementWnd::Create(style | kClipChildren, exStyle | WS_EX_CONTROLPARENT, rect, parent, id))
        return FALSE;
    const SIZE units = ui::GetDialogUnits(dialog);
    m_Controls = ui::CreateTemplateControls(*this, dialog, units);
    // The template gives its size in dialog units. The scroll range must be in pixels, hence the
    // mapping.
    CRect size(0, 0, dialog.cx, dialog.cy);
    ui::MapDialogUnits(&size, units);
    SetScrollSizes(SIZE{size.Width(), size.Height()}, SIZE{}, SIZE{});
    // What WM_INITDIALOG does for a dialog.
    OffsetControls();
    OnInitForm();
    return TRUE;
}

int CFormWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    LOGFONTA font{};
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    QBX_ASSERT(stock != nullptr);
    // GetObjectA returns the number of bytes it copied; anything but a full LOGFONT leaves the
    // bold font uncreated, and the window is still made.
    if (stock && GetObjectA(stock, sizeof font, &font) == sizeof font) {
        font.lfWeight = 700;
        m_BoldFont.CreateFontIndirect(&font);
    }
    return 0;
}

bool CFormWnd::OnInitForm()
{
    LoadContent();
    return true;
}

void CFormWnd::OnDestroy()
{
    // Must come before the base class and the clearing of m_Controls, as SaveForm may read the
    // controls.
    SaveContent();
    CElementWnd::OnDestroy();
    m_Controls.clear();
}

// ---- Data ---------------------------------------------------------------------------------------

void CFormWnd::SaveContent()
{
    CElement* element = GetElement();
    if (!element)
        return;
    // Held from the dirty check to the clearing of the mark, so other holders of this mutex do not
    // see a half-saved element. It is recursive, so SaveForm may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(element->GetMutex());
    // A non-zero busy count means a load or save is already running; saving then could store
    // half-filled controls.
    if (!IsDirty() || m_nBusy != 0)
        return;
    {
        CBusy busy(m_nBusy);
        SaveForm();
    }
    // Reached only if SaveForm did not throw; after an exception the form stays dirty and can be
    // saved later.
    SetDirty(false);
}

void CFormWnd::LoadContent()
{
    // Keeps a load from starting inside another load or a save.
    if (m_nBusy != 0)
        return;
    {
        CBusy busy(m_nBusy);
        LoadForm();
    }
    // Clears any mark set while the controls were being filled. It also drops the mark of earlier
    // edits, so a caller who wants those kept must call SaveContent first.
    SetDirty(false);
}

bool CFormWnd::CanExitEditMode() const
{
    if (!IsEditing())
        return true;
    // Walks up from the focused window. True if the focus is in a control inside this form; false
    // if the form itself has it, or a window outside, or none.
    for (const CWnd* focus = CWnd::GetFocus(); focus; focus = focus->GetParent()) {
        if (focus == this)
            return focus != CWnd::GetFocus();
    }
    return false;
}

BOOL CFormWnd::PreTranslateMessage(MSG* message)
{
    QBX_ASSERT(message != nullptr);
    // Only watches: while editing, keys and mouse messages other than plain moves count as
    // activity, and each message still goes on to the base class.
    if (message && IsEditing()) {
        const bool mouse = message->message >= WM_MOUSEFIRST && message->message < 0x20E &&
                           message->message != WM_MOUSEMOVE;
        const bool key = message->message >= 0x100 && message->message <= 0x109;
        if (mouse || key)
            SetFileNotIdle();
    }
    return CElementWnd::PreTranslateMessage(message);
}

BOOL CFormWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Esc in the template's controls.
    if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) {
        OnEscape();
        return TRUE;
    }
    return CElementWnd::OnCommand(wParam, lParam);
}

// ---- Edit commands --------------------------------------------------------------------------------

CWnd* CFormWnd::GetFocusedControl() const
{
    // Null when the form itself or a window outside has the focus. IsChild also accepts deeper
    // descendants, such as the edit field inside a combo box.
    CWnd* focus = CWnd::GetFocus();
    return focus && IsChild(focus) ? focus : nullptr;
}

void CFormWnd::MapEditCommands()
{
    // The focus is looked up when the command runs, not when it is mapped, so each command reaches
    // the control in use at that moment. Without one it does nothing.
    const auto send = [this](UINT message) {
        if (CWnd* focus = GetFocusedControl())
            focus->SendMessage(message);
    };
    MapCommand(ID_EDIT_COPY, [send] { send(WM_COPY); });
    MapCommand(ID_EDIT_CUT, [send] { send(WM_CUT); });
    MapCommand(ID_EDIT_PASTE, [send] { send(WM_PASTE); });
    MapCommand(ID_EDIT_PASTE_2, [send] { send(WM_PASTE); });
    MapCommand(ID_EDIT_UNDO, [send] { send(EM_UNDO); });
    MapCommand(ID_EDIT_SELECT_ALL, [this] {
        if (CWnd* focus = GetFocusedControl()) {
            // 0 to -1 selects the whole text; the second message then brings the caret into view.
            focus->SendMessage(EM_SETSEL, 0, -1);
            focus->SendMessage(EM_SCROLLCARET);
        }
    });
    MapUpdate(ID_EDIT_UNDO, [this](CCmdUI* cmdUI) {
        CWnd* focus = GetFocusedControl();
        // A control that does not know EM_CANUNDO normally answers 0, which leaves the command
        // disabled.
        cmdUI->Enable(focus && focus->SendMessage(EM_CANUNDO) != 0);
    });
}

// ---- Place of the controls ---------------------------------------------------------------------

void CFormWnd::ResetWindow()
{
    // The base class goes first, because the shift depends on the caption and the maximized state
    // it leaves.
    CElementWnd::ResetWindow();
    OffsetControls();
}

void CFormWnd::OffsetControls()
{
    int wanted = 0;
    if (!IsMaximized()) {
        RECT caption{};
        GetCaptionRect(&caption);
        wanted = caption.bottom - caption.top;
    }
    // Only the difference to the shift already applied is moved, so repeated calls do no harm.
    // With a caption 20 high, a shift of 0 gives a move of 20 down; maximizing later gives 0 - 20,
    // back up again.
    const int by = wanted - m_nControlShift;
    if (by == 0)
        return;
    // Loops over a copy of the child list, so changes to the window's own list during the moves
    // cannot upset it.
    for (CWnd* child : std::vector<CWnd*>(GetChildren())) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->SetWindowPos(nullptr, r.left, r.top + by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_nControlShift = wanted;
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CFormWnd::SetScrollSizes(SIZE total, SIZE page, SIZE line)
{
    QBX_ASSERT(total.cx >= 0 && total.cy >= 0);
    m_TotalDev = SIZE{std::abs(total.cx), std::abs(total.cy)};
    m_PageDev = SIZE{std::abs(page.cx), std::abs(page.cy)};
    m_LineDev = SIZE{std::abs(line.cx), std::abs(line.cy)};
    // A page or line of 0 asks for a default: a tenth of the total for the page, a tenth of the
    // page for the line. A total height of 600 gives 60 and 6.
    if (m_PageDev.cx == 0)
        m_PageDev.cx = m_TotalDev.cx / 10;
    if (m_PageDev.cy == 0)
        m_PageDev.cy = m_TotalDev.cy / 10;
    if (m_LineDev.cx == 0)
        m_LineDev.cx = m_PageDev.cx / 10;
    if (m_LineDev.cy == 0)
        m_LineDev.cy = m_PageDev.cy / 10;
    // Without a window the sizes are just stored, and a later UpdateBars applies them.
    if (GetSafeHwnd())
        UpdateBars();
}

void CFormWnd::UpdateBars()
{
    // Showing or hiding a bar can change the client area and come back here through OnSize; the
    // flag stops that nesting. It must be cleared on each way out.
    if (m_bInsideUpdate || !GetSafeHwnd())
        return;
    m_bInsideUpdate = true;
    CRect client;
    GetClientRect(&client);
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL) + ((GetStyle() & WS_BORDER) ? 0 : 1);
    const int barHeight = GetSystemMetrics(SM_CXVSCROLL) + ((GetStyle() & WS_BORDER) ? 0 : 1);
    SIZE room{client.Width(), client.Height()};
    // Too small in both directions to hold bars, so they are taken off. An empty client area keeps
    // its styles.
    if (room.cx <= barWidth && room.cy <= barHeight) {
        if (!client.IsRectEmpty())
            ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
        m_bInsideUpdate = false;
        return;
    }
    bool needH = m_TotalDev.cx > room.cx;
    bool needV = m_TotalDev.cy > room.cy;
    if (needH)
        room.cy -= barHeight;
    // One bar takes room from the other direction. With bars of 18 and a total of 300 by 200, a
    // client of 290 by 210 needs the horizontal bar; that leaves a height of 192, so the vertical
    // one is needed too.
    if (!needV && m_TotalDev.cy > room.cy)
        needV = true;
    if (needV) {
        room.cx -= barWidth;
        // The same the other way round: a client of 310 by 190 needs the vertical bar, the width
        // drops to 292, and 300 no longer fits.
        if (!needH && m_TotalDev.cx > room.cx) {
            needH = true;
            room.cy -= barHeight;
        }
    }
    POINT position = m_ScrollPos;
    // Pulls the position back when the window has grown. With a total of 300 and a position of 28,
    // a room of 280 allows at most 20, so the controls move 8 to the right. A direction without a
    // bar goes to 0.
    position.x = needH ? std::clamp<LONG>(position.x, 0, std::max<LONG>(0, m_TotalDev.cx - room.cx)) : 0;
    position.y = needV ? std::clamp<LONG>(position.y, 0, std::max<LONG>(0, m_TotalDev.cy - room.cy)) : 0;
    QBX_ASSERT(position.x >= 0 && position.y >= 0);
    ScrollToPosition(position);
    auto setBar = [&](int bar, bool needed, LONG total, LONG page, LONG pos) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
        info.nMin = 0;
        // With nMax at total - 1 and nPage at the visible room, the furthest position is total -
        // page: 299 - 272 + 1 = 28 for a total of 300 and a room of 272. OnScrollBy reckons its
        // limit in the same way.
        info.nMax = needed ? total - 1 : 0;
        info.nPage = needed ? static_cast<UINT>(page) : 0;
        info.nPos = needed ? pos : 0;
        SetScrollInfo(bar, &info, TRUE);
        ModifyStyle(needed ? 0 : (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL),
                    needed ? (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL) : 0);
    };
    setBar(SB_HORZ, needH, m_TotalDev.cx, room.cx, position.x);
    setBar(SB_VERT, needV, m_TotalDev.cy, room.cy, position.y);
    m_bInsideUpdate = false;
}

void CFormWnd::ScrollToPosition(POINT position)
{
    // The controls move against the position: going from 0 to 28 shifts them 28 up or left.
    const int dx = position.x - m_ScrollPos.x;
    const int dy = position.y - m_ScrollPos.y;
    if (dx == 0 && dy == 0)
        return;
    m_ScrollPos = position;
    // The controls move with the template, as SW_SCROLLCHILDREN does.
    for (CWnd* child : std::vector<CWnd*>(GetChildren())) {
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->SetWindowPos(nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate(TRUE);
}

bool CFormWnd::OnScroll(UINT codes, UINT position, bool doScroll)
{
    // Works out the wanted position for one axis without checking its range; OnScrollBy clamps it.
    // SB_BOTTOM therefore just asks for the largest value, and an unlisted code keeps the current
    // position.
    auto move = [&](UINT code, LONG current, LONG line, LONG page) -> LONG {
        switch (code) {
        case SB_LINEUP: return current - line;
        case SB_LINEDOWN: return current + line;
        case SB_PAGEUP: return current - page;
        case SB_PAGEDOWN: return current + page;
        case SB_THUMBTRACK: return static_cast<LONG>(position);
        case SB_TOP: return 0;
        case SB_BOTTOM: return 0x7FFFFFFF;
        default: return current;
        }
    };
    // The low byte of codes is the horizontal code, the next byte the vertical one.
    const LONG x = move(codes & 0xFF, m_ScrollPos.x, m_LineDev.cx, m_PageDev.cx);
    const LONG y = move((codes >> 8) & 0xFF, m_ScrollPos.y, m_LineDev.cy, m_PageDev.cy);
    const bool moved = OnScrollBy(SIZE{x - m_ScrollPos.x, y - m_ScrollPos.y}, doScroll);
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

bool CFormWnd::OnScrollBy(SIZE by, bool doScroll)
{
    // A direction without its scroll bar does not move.
    const DWORD style = GetStyle();
    if (!(style & WS_HSCROLL))
        by.cx = 0;
    if (!(style & WS_VSCROLL))
        by.cy = 0;
    auto limit = [&](int bar) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE))
            return 0;
        // Furthest position the bar allows, never below 0, so the clamp always gets a valid range.
        return std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
    };
    POINT target{std::clamp<LONG>(m_ScrollPos.x + by.cx, 0, limit(SB_HORZ)),
                 std::clamp<LONG>(m_ScrollPos.y + by.cy, 0, limit(SB_VERT))};
    // False tells the caller that the edge is reached or nothing was asked for. With doScroll off,
    // the method only answers whether a move is possible.
    if (target.x == m_ScrollPos.x && target.y == m_ScrollPos.y)
        return false;
    if (doScroll) {
        ScrollToPosition(target);
        // Puts the thumbs of both bars where the controls now are; only the position is set, range
        // and page stay.
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_POS;
            info.nPos = bar == SB_HORZ ? target.x : target.y;
            SetScrollInfo(bar, &info, TRUE);
        }
    }
    return true;
}

void CFormWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    // The new client size may need other bars or a smaller scroll position.
    UpdateBars();
    RECT caption{};
    GetCaptionRect(&caption);
    InvalidateRect(&caption, TRUE);
}

void CFormWnd::OnHScroll(UINT code, UINT position, CWnd* scrollBar)
{
    // A non-null pointer means a scroll bar control sent the message and not the window's own bar.
    if (scrollBar)
        return;
    OnScroll((code & 0xFF) | (kNoCode << 8), position, true);
}

void CFormWnd::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    if (scrollBar)
        return;
    OnScroll(kNoCode | ((code & 0xFF) << 8), position, true);
}

BOOL CFormWnd::OnMouseWheel(UINT, short, CPoint)
{
    // FALSE reports the wheel as not handled; the form does not scroll by it.
    return FALSE;
}

// ---- Find and replace ------------------------------------------------------------------------

bool CFormWnd::GetFindItems(CFindNextInfo&)
{
    // By default a form offers nothing to search, and FindInForm then gives up at once. An
    // override fills the list and returns true.
    return false;
}

bool CFormWnd::Find(CSearchFind& request)
{
    // The form's controls are searched only when the base class finds nothing.
    if (CElementWnd::Find(request))
        return true;
    return FindInForm(request);
}

bool CFormWnd::FindInForm(CSearchFind& request)
{
    CFindNextInfo items;
    if (!GetFindItems(items))
        return false;
    const CSearchSubKey& term = request.GetSearchSubKey();
    const bool replacing = request.m_nMode == CSearchFind::ModeReplace ||
                           request.m_nMode == CSearchFind::ModeReplaceAll ||
                           request.m_nMode == CSearchFind::ModeReplaceAllExact;
    // On from the entry after the last hit, past other entries of its control.
    int start = 0;
    // m_nBodyState is the list index of the last hit; a value outside the list starts from the
    // top. With entries for controls 10, 10 and 11 and a last hit at 0, the search goes on at
    // index 2.
    if (request.m_nBodyState >= 0 && request.m_nBodyState < static_cast<int>(items.size())) {
        const UINT last = items[static_cast<std::size_t>(request.m_nBodyState)].m_nControlID;
        start = request.m_nBodyState + 1;
        while (start < static_cast<int>(items.size()) && items[static_cast<std::size_t>(start)].m_nControlID == last)
            ++start;
    }
    for (int i = start; i < static_cast<int>(items.size()); ++i) {
        const CFindNextItem& item = items[static_cast<std::size_t>(i)];
        // A backward search starts at the end of the text, a forward one at 0.
        const long long hit = term.Find(item.m_sText, request.m_bBackward ? static_cast<long long>(item.m_sText.size()) : 0,
                                        request.m_bBackward);
        if (hit < 0)
            continue;
        CWnd* control = GetDlgItem(item.m_nControlID);
        if (!control)
            continue;
        const int kind = ControlKind(*control);
        // A replace passes over combo boxes and entries marked as not replaceable, before the
        // focus or the search state is touched.
        if (replacing && (!item.m_bReplaceable || kind == 2))
            continue;
        request.m_bFound = true;
        control->SetFocus();
        request.m_nBodyState = i;
        auto* edit = dynamic_cast<CEdit*>(control);
        const long long length = static_cast<long long>(term.m_sKey.size());
        // Hits are byte offsets, but the edit control's selection counts characters. For "ße" in
        // "Größe", bytes 4 to 7 become characters 3 to 5. Controls that are not a CEdit only get
        // the focus.
        auto select = [&](const std::string& text, long long at) {
            if (edit)
                edit->SetSel(CharactersBefore(text, at), CharactersBefore(text, at + length));
        };
        switch (request.m_nMode) {
        case CSearchFind::ModeFind:
        case CSearchFind::ModeFindNext:
            if (item.m_bReplaceable)
                select(item.m_sText, hit);
            request.m_nResult = CSearchFind::ResultSelected;
            return true;
        case CSearchFind::ModeReplace:
            // ReplaceSel works on the selection, so the hit must be selected first.
            select(item.m_sText, hit);
            if (edit)
                edit->ReplaceSel(request.m_sReplacement.c_str(), TRUE);
            ++request.m_nReplaceCount;
            request.m_nResult = CSearchFind::ResultReplaced;
            SetDirty(true);
            return true;
        case CSearchFind::ModeReplaceAll:
        case CSearchFind::ModeReplaceAllExact: {
            // Works on the control's current text and handles one control per call; the stored
            // index lets the next call go on with the following control.
            std::string text = control->GetWindowText();
            long long at = term.Find(text, request.m_bBackward ? static_cast<long long>(text.size()) : 0,
                                     request.m_bBackward);
            while (at >= 0) {
                text.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(length), request.m_sReplacement);
                ++request.m_nReplaceCount;
                if (request.m_bBackward) {
                    // There is nothing before offset 0, and at - 1 would be negative.
                    if (at == 0)
                        break;
                    at = term.Find(text, at - 1, true);
                } else {
                    // Goes on behind the inserted text, so a replacement that contains the search
                    // term is not found again. Turning "a" into "aa" in "banana" gives "baanana"
                    // after the first hit at 1, and the search resumes at 3.
                    at = term.Find(text, at + static_cast<long long>(request.m_sReplacement.size()), false);
                }
            }
            control->SetWindowText(text);
            request.m_nResult = CSearchFind::ResultReplaced;
            SetDirty(true);
            return true;
        }
        default: return false;
        }
    }
    return false;
}

// ---- Context menu ------------------------------------------------------------------------------

BOOL CFormWnd::CreatePopupMenu(CMenu& menu)
{
    CQBXFrame* frame = GetQBXFrame();
    if (!frame) {
        QBX_ASSERT(!"m_pQBXFrame != NULL");
        return FALSE;
    }
    CNode* node = GetNode();
    if (!node)
        return FALSE;
    HMENU items = frame->GetMenuForResource(606);
    if (!items) {
        QBX_ASSERT(!"hMenu != NULL");
        // The menu stays empty here, yet the answer is TRUE, unlike the cases without a frame or
        // node.
        return TRUE;
    }
    menu.CreatePopupMenu();
    // Takes the first submenu if the resource has one, otherwise its top level. The popup must
    // exist before the merge, and FitItemMenu comes after it because it works on the merged
    // entries.
    itempanes::MergeHostMenu(menu, ::GetSubMenu(items, 0) ? ::GetSubMenu(items, 0) : items, true);
    itempanes::FitItemMenu(menu, *node);
    return TRUE;
}
