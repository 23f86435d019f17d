/*
 * Runs the sheet as a cycle: the lists are filled from the chosen bar, OnCommand edits a copy of
 * the current buttons, and Apply writes that copy to the bar, saves it and fills the lists again
 * from what the bar now holds. The vectors m_available and m_current run parallel to their list
 * boxes, so a list index is also a vector index. The frame is kept as a handle and its bars are
 * gathered afresh for each use, which lets the sheet outlive either.
 */
#include "platform/ui/toolbarcustomize.h"

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;
// LBS_NOTIFY makes a list report LBN_SELCHANGE, which OnCommand needs to refill the buttons when
// another bar is chosen.
constexpr DWORD kList = kChild | WS_VSCROLL | WS_BORDER | LBS_NOTIFY;

void RegisterSheetTemplate()
{
    // The initialiser of a local static runs once, so later sheets reuse the registered template;
    // the returned value serves no other purpose.
    static const bool registered = [] {
        using Sheet = CBCGPToolbarCustomize;
        DialogTemplate d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        d.cx = 310;
        d.cy = 200;
        d.caption = "Customize";
        d.fontFace = "MS Shell Dlg";
        auto& i = d.items;
        i.emplace_back("Static", "Tool&bars:", 0xFFFF, kLabel, 7, 7, 150, 8);
        i.emplace_back("ListBox", "", Sheet::kToolBarListId, kList, 7, 17, 240, 32);
        i.emplace_back("Static", "A&vailable buttons:", 0xFFFF, kLabel, 7, 55, 90, 8);
        i.emplace_back("ListBox", "", Sheet::kAvailableListId, kList, 7, 65, 90, 100);
        i.emplace_back("Button", "&Add ->", Sheet::kAddId, kChild, 102, 65, 50, 14);
        i.emplace_back("Button", "<- &Remove", Sheet::kRemoveId, kChild, 102, 83, 50, 14);
        i.emplace_back("Static", "C&urrent buttons:", 0xFFFF, kLabel, 157, 55, 90, 8);
        i.emplace_back("ListBox", "", Sheet::kCurrentListId, kList, 157, 65, 90, 100);
        i.emplace_back("Button", "Move &Up", Sheet::kMoveUpId, kChild, 253, 65, 50, 14);
        i.emplace_back("Button", "Move &Down", Sheet::kMoveDownId, kChild, 253, 83, 50, 14);
        i.emplace_back("Button", "&Reset", Sheet::kResetId, kChild, 253, 101, 50, 14);
        i.emplace_back("Button", "Show text &labels", Sheet::kTextLabelsId, kChild | BS_AUTOCHECKBOX, 7, 174, 150, 10);
        // OnCommand has no case for IDCANCEL, so this button goes on to CDialog's handling and
        // from there to OnCancel.
        i.emplace_back("Button", "Close", IDCANCEL, kChild | BS_DEFPUSHBUTTON, 253, 179, 50, 14);
        RegisterDialogTemplate(RegisterModule("platform_ui"), MAKEINTRESOURCE(Sheet::kTemplateId), d);
        return true;
    }();
    (void)registered;
}

}  // namespace

CBCGPToolbarCustomize::CBCGPToolbarCustomize(CFrameWnd* frame, BOOL, UINT flags)
    : CDialog(kTemplateId, frame), m_hFrame(frame ? frame->GetSafeHwnd() : nullptr), m_nFlags(flags)
{
    // The template must be registered before Create asks for it by its id.
    RegisterSheetTemplate();
}

BOOL CBCGPToolbarCustomize::Create() { return Frame() ? CDialog::Create(kTemplateId, Frame()) : FALSE; }

CFrameWnd* CBCGPToolbarCustomize::Frame() const
{
    // A handle whose window is gone finds no permanent object, and one that belongs to another
    // kind of window fails the cast; both give null.
    return m_hFrame ? dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hFrame)) : nullptr;
}

// The order matters: OnInitDialog adds the names in this order and GetSelectedToolBar uses the
// list's index on the same sequence. Bars without a window are left out.
std::vector<CToolBar*> CBCGPToolbarCustomize::ToolBars() const
{
    std::vector<CToolBar*> bars;
    CFrameWnd* frame = Frame();
    for (CControlBar* bar : frame ? frame->GetControlBars() : std::vector<CControlBar*>{})
        if (auto* toolBar = dynamic_cast<CToolBar*>(bar); toolBar && toolBar->GetSafeHwnd())
            bars.push_back(toolBar);
    return bars;
}

CToolBar* CBCGPToolbarCustomize::GetSelectedToolBar() const
{
    const std::vector<CToolBar*> bars = ToolBars();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kToolBarListId));
    const int chosen = list ? list->GetCurSel() : -1;
    // With no list, no choice (-1) or an index past the bars there are now, the first bar stands
    // in, or null when the frame has none.
    if (chosen >= 0 && chosen < static_cast<int>(bars.size()))
        return bars[static_cast<std::size_t>(chosen)];
    return bars.empty() ? nullptr : bars.front();
}

std::string CBCGPToolbarCustomize::ButtonText(UINT id) const
{
    if (id == 0)
        return kSeparatorText;
    std::string prompt;
    if (CFrameWnd* frame = Frame())
        frame->GetMessageString(id, prompt);
    // A command's string holds the prompt, a line break and the short tip. "Open a file\nOpen"
    // gives "Open", "Open a file" alone gives the whole prompt, and a command 1234 without a
    // string gives "1234".
    const std::size_t cut = prompt.find('\n');
    const std::string tip = cut == std::string::npos ? std::string() : prompt.substr(cut + 1);
    if (!tip.empty())
        return tip;
    return prompt.empty() ? std::to_string(id) : prompt.substr(0, cut);
}

BOOL CBCGPToolbarCustomize::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kToolBarListId))) {
        for (CToolBar* bar : ToolBars()) {
            const std::string name = bar->GetWindowText();
            list->AddString(name.empty() ? "Toolbar" : name.c_str());
        }
        list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    }
    if (CWnd* labels = GetDlgItem(kTextLabelsId)) {
        // The box is hidden rather than left out of the template, so the check state below is set
        // in either case.
        if (!(m_nFlags & BCGCUSTOMIZE_TEXT_LABELS))
            labels->ShowWindow(SW_HIDE);
        const std::vector<CToolBar*> bars = ToolBars();
        if (auto* box = dynamic_cast<CButton*>(labels))
            box->SetCheck(!bars.empty() && bars.front()->AreTextLabels() ? BST_CHECKED : BST_UNCHECKED);
    }
    // Comes after the bar list has its selection, because FillButtons asks GetSelectedToolBar
    // which bar to show.
    FillButtons();
    return TRUE;
}

void CBCGPToolbarCustomize::FillButtons(int currentSelection)
{
    // The separator heads the available list and stays there however many the bar has. With
    // defaults {10, 0, 20, 30} and current buttons {10, 0, 20}, the available list becomes {0,
    // 30}.
    m_available.assign(1, 0);
    m_current.clear();
    if (CToolBar* bar = GetSelectedToolBar()) {
        m_current = bar->GetButtons().commands;
        for (UINT id : bar->GetDefaultButtons())
            if (id != 0 && std::find(m_current.begin(), m_current.end(), id) == m_current.end())
                m_available.push_back(id);
    }
    const auto fill = [this](UINT listId, const std::vector<UINT>& ids, int selection) {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(listId));
        if (!list)
            return;
        while (list->GetCount() > 0)
            list->DeleteString(0);
        for (UINT id : ids)
            list->AddString(ButtonText(id).c_str());
        // An index past the end falls back to the last entry: after removing index 2 of three,
        // min(2, 1) selects 1. An empty list gives -1, no selection.
        list->SetCurSel(std::min(selection, list->GetCount() - 1));
    };
    fill(kAvailableListId, m_available, 0);
    fill(kCurrentListId, m_current, currentSelection);
}

void CBCGPToolbarCustomize::Apply(const std::vector<UINT>& buttons, int currentSelection)
{
    CToolBar* bar = GetSelectedToolBar();
    if (!bar)
        return;
    bar->SetButtons(buttons);
    bar->SaveState();
    // The lists are read back from the bar, so they show what it took and not what was asked for.
    FillButtons(currentSelection);
}

BOOL CBCGPToolbarCustomize::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    auto selected = [this](UINT listId) {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(listId));
        return list ? list->GetCurSel() : -1;
    };
    const int current = selected(kCurrentListId);
    const int count = static_cast<int>(m_current.size());
    // The edits below work on this copy; m_current changes when FillButtons reads the bar again.
    std::vector<UINT> buttons = m_current;
    const auto at = [&buttons](int index) { return buttons.begin() + index; };
    switch (id) {
    case kToolBarListId:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            FillButtons();
        return TRUE;
    case kAddId: {
        const int available = selected(kAvailableListId);
        if (available < 0 || available >= static_cast<int>(m_available.size()))
            return TRUE;
        // Before the chosen current button, as the shell's sheet adds.
        const int place = current >= 0 && current < count ? current : count;
        // With {10, 20, 30} and 20 chosen, adding 40 gives {10, 40, 20, 30} and leaves 40 chosen.
        // Without a choice the button goes to the end.
        buttons.insert(at(place), m_available[static_cast<std::size_t>(available)]);
        Apply(buttons, place);
        return TRUE;
    }
    case kRemoveId:
        if (current >= 0 && current < count) {
            buttons.erase(at(current));
            // The same index now holds the following button, so repeated removal walks down the
            // bar; FillButtons pulls it back at the end.
            Apply(buttons, current);
        }
        return TRUE;
    case kMoveUpId:
    case kMoveDownId: {
        // Both indexes need their check: with nothing chosen (-1), moving down would make the
        // other index 0, which is in range.
        const int other = id == kMoveUpId ? current - 1 : current + 1;
        if (current >= 0 && current < count && other >= 0 && other < count) {
            std::iter_swap(at(current), at(other));
            Apply(buttons, other);
        }
        return TRUE;
    }
    case kResetId:
        if (CToolBar* bar = GetSelectedToolBar())
            Apply(bar->GetDefaultButtons(), 0);
        return TRUE;
    case kTextLabelsId: {
        auto* box = dynamic_cast<CButton*>(GetDlgItem(kTextLabelsId));
        // An automatic check box has already switched itself when its command arrives, so this
        // reads the new state.
        const BOOL labels = box && box->GetCheck() == BST_CHECKED;
        // The labels are the sheet's, for every bar of the frame.
        for (CToolBar* bar : ToolBars()) {
            bar->EnableTextLabels(labels);
            bar->SaveState();
        }
        // A bar with labels is taller: the frame lays its bars out again,
        // as after a resize.
        if (CFrameWnd* frame = Frame(); frame && frame->GetSafeHwnd()) {
            CRect client;
            frame->GetClientRect(&client);
            frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        }
        return TRUE;
    }
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// The sheet is modeless, so it destroys its window itself in place of the base's ending of a modal
// dialog.
void CBCGPToolbarCustomize::OnCancel() { DestroyWindow(); }

// The object is gone after this line, so no member may be touched once the window is destroyed.
void CBCGPToolbarCustomize::PostNcDestroy() { delete this; }
