/*
 * Copies a mail container's settings into the controls of a form and back, and turns the controls'
 * notifications into calls of two hooks the derived form supplies, OnControlChanged and
 * UpdateEnabling. LoadContainer fills the controls and SaveContainer reads them again; between the
 * two the controls themselves hold the edited values, and the priority is also kept in m_nPriority
 * so that a real slider move can be recognised. The grid check takes another path: a click sends a
 * command to the main window, and OnEventEnd corrects the check once the model has changed.
 */
#include "itempanes/MailContainerWnd.h"

#include "itempanes/EMailGridDlg.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/tree/GridHeader.h"
#include "plaintools/StringResources.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/window.h"

#include <charconv>
#include <cstdio>

namespace {

// The ids run in the order of the confirmation modes: LoadContainer adds 120, 121 and 122 to the
// list, so mode 0 reads "Always" and mode 2 "Never", and SaveContainer stores the list index as
// the mode.
const SStringResource kStrings[] = {{120, "Always"}, {121, "Ask Me"}, {122, "Never"}};
const CStringTable g_strings(kStrings);

// Index i stands for action i + 1 in LoadContainer, so the order matters: action 2 checks ID_WAIT,
// at index 1.
constexpr UINT kActions[] = {CMailContainerWnd::ID_SHOW_ICON, CMailContainerWnd::ID_WAIT,
                             CMailContainerWnd::ID_DO_NOTHING, CMailContainerWnd::ID_DELETE};

// The decimal number the text starts with; 0 when it starts with none.
int LeadingNumber(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over here. A lone "+"
    // leaves an empty range, which gives 0.
    if (text[at] == '+')
        ++at;
    int value = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so "12h" gives 12. A text without a
    // number and a number too large for int both set an error and give 0.
    return result.ec == std::errc() ? value : 0;
}

}  // namespace

// The ids repeat the values of the ID_ constants in the class (406 is ID_SHOW_ICON, 305 is
// ID_GRID); a constant changed there must be changed here too, or its control loses its tip.
const CMailContainerWnd::ToolTip CMailContainerWnd::kSharedTips[] = {
    {406, "Check if you want to be informed when you get new e-mail for this person."},
    {454, "Check if you want the new mail icon to be displayed after the specified number of hours."},
    {295, "Do not show the new mail icon for new messages. For example, you might want to ignore e-mail from a "
          "company that put you on an e-mail list that does not interest you. New messages will be accumulated in "
          "the Delivery but you will not be alerted to or distracted by such messages."},
    {293, "Check to delete the new messages upon receipt. For example, you might want to automatically delete new "
          "messages from a spammer."},
    {409, "Use to give preference to one Delivery over another when it is ambiguous which Delivery should receive a "
          "certain kind of message. 10 is the highest priority."},
    {277, "Select the reaction to e-mail messages which require Delivery confirmation. Choose \"Ask Me\" if you want "
          "to be prompted before sending the confirmation, or \"Always\" to automatically send confirmations. Choose "
          "\"Never\" if you don't want to send delivery confirmations to this recipient."},
    {404, "Check if you want messages in this Delivery to be displayed as Selector Grid. Click Selector Grid... to "
          "adjust Selector Grid properties, if necessary."},
    {305, "Click to adjust Selector Grid properties."},
    {246, "Check to automatically send receipt confirmations to message senders."},
    {413, "Here you can specify a distinguishing sound to be played when a new message is received into this "
          "Delivery. Click \"...\" button to select the audio file from the hard disk."},
    {258, "Click to select the audio file from the hard disk."},
};
// The header declares the array without a bound, so code outside this file can't take its size and
// needs this count.
const std::size_t CMailContainerWnd::kSharedTipCount = std::size(CMailContainerWnd::kSharedTips);

CMailContainerWnd::CMailContainerWnd(UINT templateId, UINT hoursId, UINT priorityLabelId)
    : CFormWnd(templateId), m_nHoursId(hoursId), m_nPriorityLabelId(priorityLabelId)
{
    MapEditCommands();
}

CEmailContainer* CMailContainerWnd::GetContainer() const
{
    // Null when the form has no node or its node is no mail container, so callers test the result.
    return dynamic_cast<CEmailContainer*>(GetNode());
}

CButton* CMailContainerWnd::Button(UINT id) const
{
    // The cast gives null for a missing control and for one of another class alike, so one test
    // covers both.
    return dynamic_cast<CButton*>(GetDlgItem(id));
}

CComboBox* CMailContainerWnd::Combo(UINT id) const
{
    return dynamic_cast<CComboBox*>(GetDlgItem(id));
}

bool CMailContainerWnd::IsChecked(UINT id) const
{
    const CButton* button = Button(id);
    // A missing button counts as unchecked.
    return button && button->GetCheck() == BST_CHECKED;
}

void CMailContainerWnd::SetChecked(UINT id, bool on)
{
    if (CButton* button = Button(id))
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

void CMailContainerWnd::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

void CMailContainerWnd::SetEditReadOnly(UINT id, bool readOnly)
{
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id)))
        edit->SetReadOnly(readOnly ? TRUE : FALSE);
}

void CMailContainerWnd::ShowPriority(int priority)
{
    char text[32];
    std::snprintf(text, sizeof text, "&Priority: %i", priority);
    SetDlgItemText(m_nPriorityLabelId, text);
}

void CMailContainerWnd::AddToolTips(const ToolTip* tips, std::size_t count)
{
    // The tip window is made on the first call and kept, so several tables can be added one after
    // another. If it can't be made, the form works on without tips.
    if (!m_ToolTips.GetSafeHwnd() && !m_ToolTips.Create(this, TTS_ALWAYSTIP))
        return;
    for (std::size_t i = 0; i < count; ++i)
        if (CWnd* control = GetDlgItem(tips[i].id))
            m_ToolTips.AddTool(control, tips[i].text);
}

BOOL CMailContainerWnd::PreTranslateMessage(MSG* message)
{
    // Relayed before the base class gets the message, because a message the base class consumes
    // would otherwise never reach the tips.
    if (message && m_ToolTips.GetSafeHwnd())
        m_ToolTips.RelayEvent(message);
    return CFormWnd::PreTranslateMessage(message);
}

// ---- The shared controls and the item ------------------------------------------------------------

void CMailContainerWnd::LoadContainer(const CEmailContainer& container)
{
    const int action = container.GetActionForNewMessages();
    // An action outside 1 to 4 leaves all four buttons clear, and SaveContainer then keeps the
    // stored action.
    for (int i = 0; i < 4; ++i)
        SetChecked(kActions[i], action == i + 1);
    // The hours show only for the waiting action; for the others the field is blank although the
    // item still holds a timeout.
    SetDlgItemText(m_nHoursId, action == 2 ? std::to_string(container.GetTodoTimeout()) : std::string());

    if (CComboBox* confirmation = Combo(ID_CONFIRMATION)) {
        // Without this a second load would add the three texts again and shift the meaning of the
        // indexes.
        confirmation->ResetContent();
        for (UINT id : {120u, 121u, 122u})
            confirmation->AddString(LoadStringA(id).c_str());
        const int mode = container.GetSendConfirmation();
        // An unknown mode selects nothing, which SaveContainer takes as a sign to leave the stored
        // mode alone.
        confirmation->SetCurSel(mode >= 0 && mode <= 2 ? mode : -1);
    }

    m_nPriority = container.GetSortingPriority();
    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(ID_PRIORITY))) {
        slider->SetRange(0, 10);
        slider->SetPos(m_nPriority);
    }
    ShowPriority(m_nPriority);

    // Asks for the node rather than calling GetGridHeader, which makes a header when there is
    // none.
    SetChecked(ID_SHOW_GRID, container.GetGridHeaderNode() != nullptr);
    SetChecked(ID_AUTO_CONFIRM, container.IsAutoConfirmDelivery());
    SetDlgItemText(ID_SOUND, container.GetSoundFile());
}

void CMailContainerWnd::SaveContainer(CEmailContainer& container)
{
    // Starts from the stored value so that a blank hours field can't overwrite it: with 24 stored
    // and ID_DELETE checked, 24 is written back. The field is read only when ID_WAIT is checked.
    std::int32_t hours = container.GetTodoTimeout();
    if (IsChecked(ID_SHOW_ICON)) {
        container.SetActionForNewMessages(CEmailContainer::NMA_KEEP_UNREAD);
    } else if (IsChecked(ID_WAIT)) {
        container.SetActionForNewMessages(CEmailContainer::NMA_MARK_READ);
        hours = LeadingNumber(GetDlgItemText(m_nHoursId));
    } else if (IsChecked(ID_DO_NOTHING)) {
        container.SetActionForNewMessages(CEmailContainer::NMA_SPAM_MARK_READ);
    } else if (IsChecked(ID_DELETE)) {
        container.SetActionForNewMessages(CEmailContainer::NMA_REFUSE);
    }
    container.SetTodoTimeout(hours);

    if (CComboBox* confirmation = Combo(ID_CONFIRMATION); confirmation && confirmation->GetCurSel() >= 0)
        container.SetSendConfirmation(static_cast<CEmailContainer::CONFIRMATION_REQUEST>(confirmation->GetCurSel()));

    if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(ID_PRIORITY))) {
        m_nPriority = slider->GetPos();
        container.SetSortingPriority(static_cast<std::int16_t>(m_nPriority));
    }
    // The grid check is not saved along with these, since the presence of the header node is its
    // stored state.
    container.SetAutoConfirmDelivery(IsChecked(ID_AUTO_CONFIRM));
    container.SetSoundFile(GetDlgItemText(ID_SOUND));
}

void CMailContainerWnd::OnGrid()
{
    CEmailContainer* container = GetContainer();
    if (!container)
        return;
    CGridHeader& header = container->GetGridHeader();
    // The dialog works on the item's own header, so a copy taken beforehand is the only way to see
    // whether OK changed anything.
    const CGridHeader before(header);
    CEMailGridDlg dialog(this, header);
    if (dialog.DoModal() == IDOK && !header.IsEqual(before))
        OnControlChanged();
}

bool CMailContainerWnd::OnContainerCommand(UINT id, UINT code)
{
    if (id == ID_SHOW_ICON || id == ID_WAIT || id == ID_DO_NOTHING || id == ID_DELETE) {
        if (code == BN_CLICKED) {
            OnControlChanged();
            UpdateEnabling();
        }
        return true;
    }
    if (id == ID_SHOW_GRID) {
        if (code == BN_CLICKED) {
            // SendMessage returns after the main window has handled the command, so UpdateEnabling
            // runs after that. OnControlChanged is not called, as SaveContainer writes nothing for
            // this check.
            if (CWnd* main = AfxGetMainWnd())
                main->SendMessage(WM_COMMAND, ID_TOGGLE_GRID_HEADER, 0);
            UpdateEnabling();
        }
        return true;
    }
    if (id == ID_BROWSE_SOUND) {
        if (code == BN_CLICKED)
            OnBrowseSound();
        return true;
    }
    if (id == ID_GRID) {
        if (code == BN_CLICKED)
            OnGrid();
        return true;
    }
    const bool changed = (id == ID_AUTO_CONFIRM && code == BN_CLICKED) ||
                         ((id == m_nHoursId || id == ID_SOUND) && code == EN_CHANGE) ||
                         (id == ID_CONFIRMATION && code == CBN_SELCHANGE);
    if (changed)
        OnControlChanged();
    // These controls are claimed whatever the notification code, so a focus change, for example,
    // counts as handled but not as a change.
    return id == ID_AUTO_CONFIRM || id == m_nHoursId || id == ID_SOUND || id == ID_CONFIRMATION;
}

void CMailContainerWnd::OnHScroll(UINT code, UINT position, CWnd* scrollBar)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(ID_PRIORITY));
    // A message from another scroll bar goes to the base class; one without a sender is taken as
    // the slider's.
    if (!slider || (scrollBar && scrollBar != slider)) {
        CFormWnd::OnHScroll(code, position, scrollBar);
        return;
    }
    const int now = slider->GetPos();
    // A slider sends further messages at a position already shown, for instance when the mouse is
    // released. Moving from 3 to 4 and letting go thus reports one change, not two.
    if (now == m_nPriority && scrollBar)
        return;
    m_nPriority = now;
    ShowPriority(now);
    OnControlChanged();
}

void CMailContainerWnd::OnEventEnd(const CQBEvent* event)
{
    CFormWnd::OnEventEnd(event);
    if (!event)
        return;
    const CQBEvent::Type type = event->GetType();
    if (type != CQBEvent::ET_NODE_INSERTED && type != CQBEvent::ET_NODE_REMOVED)
        return;
    CEmailContainer* container = GetContainer();
    if (!container || !GetSafeHwnd())
        return;
    const bool hasHeader = container->GetGridHeaderNode() != nullptr;
    if (type == CQBEvent::ET_NODE_INSERTED) {
        CNode* node = event->ExtractEventNode();
        // Insertions anywhere in the tree arrive here; only a grid header directly below this item
        // concerns the check.
        if (node && node->GetNodeType() == NT_GRID_HEADER && node->GetParent() == container) {
            SetChecked(ID_SHOW_GRID, hasHeader);
            UpdateEnabling();
        }
    } else if (!hasHeader && IsChecked(ID_SHOW_GRID)) {
        // Removal is judged by the item's present state, not by the event's node: the check is
        // cleared only if it is set while the header is gone, so removals elsewhere change
        // nothing.
        SetChecked(ID_SHOW_GRID, false);
        UpdateEnabling();
    }
}

void CMailContainerWnd::OnBrowseSound()
{
    CFileDialog dialog(TRUE, nullptr, GetDlgItemText(ID_SOUND).c_str(),
                       OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       "Sounds|*.wav;*.ogg;*.mp3|All files|*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    // The field is set first, because OnControlChanged may store the item at once and
    // SaveContainer reads the path from the field.
    SetDlgItemText(ID_SOUND, dialog.GetPathName());
    OnControlChanged();
}
