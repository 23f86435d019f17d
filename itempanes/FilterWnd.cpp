/*
 * Builds the filter form's dialog template in code and moves settings between its controls and the
 * filter node. LoadForm fills the controls and SaveForm writes them back; in between, OnCommand
 * marks the window modified and UpdateEnabling keeps dependent controls in step with their check
 * boxes. The forward recipients have no control of their own, so they live in a member copy with a
 * changed flag until SaveForm. What the form shares with other mail containers is left to the base
 * class through LoadContainer, SaveContainer and OnContainerCommand.
 */
#include "itempanes/FilterWnd.h"

#include "itempanes/DialogTemplates.h"
#include "itempanes/RecipientsQuery.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/FilterRuleParser.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEsNumber = 0x2000;
// The id of texts and lines that no code looks up, so many controls can share it.
constexpr UINT kNoId = 0xFFFF;
// The item kind that the recipients query is opened for and that its new-item result creates.
constexpr int kKindDelivery = 6;

// The section captions that OnInitForm sets in bold; an id without a control is passed over.
constexpr UINT kCaptions[] = {436, 442, 427, 443, 431, 452};

// The order of the items matters: it is the tab order, and WS_GROUP on an item starts a group that
// runs to the next item with WS_GROUP. A control inserted with that style between radio buttons
// would split their group, and two of them could then be selected at once.
DialogTemplate FilterTemplate()
{
    DialogTemplate d;
    d.style = WS_CHILD;
    d.cx = 330;
    d.cy = 330;
    d.fontFace = "MS Shell Dlg";
    // The last argument replaces the default style and is not added to it: a caller must pass
    // kChild again for a visible label, and WS_CHILD alone makes a hidden one.
    auto label = [&](const char* text, UINT id, int x, int y, int cx, DWORD extra = kChild) {
        d.items.emplace_back("Static", text, id, extra, x, y, cx, 8);
    };
    auto check = [&](const char* text, UINT id, int x, int y, int cx = 60) {
        d.items.emplace_back("Button", text, id, kChild | kTab | BS_AUTOCHECKBOX, x, y, cx, 10);
    };
    // Only the first button of a group gets WS_GROUP and a tab stop; the arrow keys reach the
    // others.
    auto radio = [&](const char* text, UINT id, int x, int y, int cx, bool first) {
        d.items.emplace_back("Button", text, id, kChild | BS_AUTORADIOBUTTON | (first ? WS_GROUP | kTab : 0), x, y,
                             cx, 10);
    };
    // A line starts at 8 and is 314 wide, so it ends at 322 and leaves the same margin of 8 in the
    // width of 330.
    auto line = [&](int y) { d.items.emplace_back("Static", "", kNoId, kChild | 0x10, 8, y, 314, 1); };
    label("Field", 436, 8, 6, 100);
    check("&To", CFilterWnd::ID_TO, 12, 18);
    check("&From", CFilterWnd::ID_FROM, 76, 18);
    check("Sub&ject", CFilterWnd::ID_SUBJECT, 140, 18);
    check("&Cc", CFilterWnd::ID_CC, 12, 30);
    check("&Reply-To", CFilterWnd::ID_REPLY_TO, 76, 30);
    check("&Message", CFilterWnd::ID_MESSAGE, 140, 30);
    line(44);
    label("Filter Options", 442, 8, 50, 100);
    radio("Co&ntains", CFilterWnd::ID_CONTAINS, 12, 62, 60, true);
    radio("Doesn't contain", CFilterWnd::ID_NOT_CONTAINS, 76, 62, 70, false);
    // WS_GROUP here ends the group of the two contains buttons.
    d.items.emplace_back("Edit", "", CFilterWnd::ID_RULE, kChild | kTab | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 12,
                         75, 250, 12);
    check("Case Sensiti&ve", CFilterWnd::ID_MATCH_CASE, 12, 91, 80);
    line(105);
    label("Action", 427, 8, 111, 100);
    check("R&eply", CFilterWnd::ID_REPLY, 12, 123);
    d.items.emplace_back("Edit", "", CFilterWnd::ID_REPLY_TEXT,
                         kChild | kTab | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 76, 122, 246, 32);
    check("F&orward", CFilterWnd::ID_FORWARD, 12, 160);
    d.items.emplace_back("Button", "Edit recipients ...", CFilterWnd::ID_RECIPIENTS, kChild | kTab, 76, 158, 80, 14);
    line(178);
    label("For new messages", 443, 8, 184, 100);
    // This group of four choices runs on past the hours box and its label, which carry no
    // WS_GROUP, to the priority label, which does.
    radio("&Show New Mail icon", CMailContainerWnd::ID_SHOW_ICON, 12, 196, 140, true);
    radio("&Wait", CMailContainerWnd::ID_WAIT, 12, 209, 38, false);
    d.items.emplace_back("Edit", "", CFilterWnd::ID_HOURS, kChild | kTab | WS_BORDER | kEsNumber | SS_RIGHT, 52, 208,
                         22, 12);
    label("&hours before showing New Mail icon", kNoId, 78, 210, 140);
    radio("Do &nothing", CMailContainerWnd::ID_DO_NOTHING, 12, 222, 140, false);
    radio("&Delete the message", CMailContainerWnd::ID_DELETE, 12, 234, 140, false);
    label("&Priority: 10", CFilterWnd::ID_PRIORITY_LABEL, 230, 192, 90, kChild | WS_GROUP | SS_CENTER);
    d.items.emplace_back("msctls_trackbar32", "", CMailContainerWnd::ID_PRIORITY, kChild | kTab, 226, 204, 96, 16);
    line(250);
    label("Confirm inbound confirmation re&quests", 431, 8, 258, 150);
    d.items.emplace_back("ComboBox", "", CMailContainerWnd::ID_CONFIRMATION,
                         kChild | kTab | WS_VSCROLL | CBS_DROPDOWNLIST, 164, 256, 80, 60);
    d.items.emplace_back("Button", "Show e-mail messages as selector &grid", CMailContainerWnd::ID_SHOW_GRID,
                         kChild | kTab | BS_AUTOCHECKBOX, 8, 276, 200, 10);
    d.items.emplace_back("Button", "Selector gr&id...", CMailContainerWnd::ID_GRID, kChild | kTab, 254, 274, 68, 14);
    d.items.emplace_back("Button", "Send automatic ac&knowledgments on incoming emails",
                         CMailContainerWnd::ID_AUTO_CONFIRM, kChild | kTab | BS_AUTOCHECKBOX, 8, 290, 240, 10);
    // The sound row is made hidden; it is loaded and stored all the same.
    label("Pla&y sound for new e-mails", CMailContainerWnd::ID_SOUND_LABEL, 8, 306, 100, WS_CHILD);
    d.items.emplace_back("Edit", "", CMailContainerWnd::ID_SOUND, WS_CHILD | kTab | WS_BORDER | ES_AUTOHSCROLL, 110,
                         304, 190, 12);
    d.items.emplace_back("Button", "...", CMailContainerWnd::ID_BROWSE_SOUND, WS_CHILD | kTab, 304, 303, 18, 14);
    return d;
}

// The rule's search switches and their flags.
struct FlagBox {
    UINT id;
    unsigned long flag;
};
// LoadForm and SaveForm both walk this table, so a row is enough to load and store a check box. A
// new box must also go into the id lists of OnReadOnlyChanged and OnCommand. FF_ACCEPT_ON_TRUE is
// not here because a pair of radio buttons shows it.
constexpr FlagBox kFlagBoxes[] = {
    {CFilterWnd::ID_TO, CEmailFilterNode::FF_TEST_TO},           {CFilterWnd::ID_CC, CEmailFilterNode::FF_TEST_CC},
    {CFilterWnd::ID_FROM, CEmailFilterNode::FF_TEST_FROM},       {CFilterWnd::ID_MESSAGE, CEmailFilterNode::FF_TEST_BODY},
    {CFilterWnd::ID_SUBJECT, CEmailFilterNode::FF_TEST_SUBJECT}, {CFilterWnd::ID_REPLY_TO, CEmailFilterNode::FF_TEST_REPLY_TO},
    {CFilterWnd::ID_MATCH_CASE, CEmailFilterNode::FF_MATCH_CASE}, {CFilterWnd::ID_REPLY, CEmailFilterNode::FF_REPLY},
    {CFilterWnd::ID_FORWARD, CEmailFilterNode::FF_FORWARD},
};

// 449 is the value of CFilterWnd::ID_HOURS; the two must change together.
const CMailContainerWnd::ToolTip kTips[] = {
    {449, "Specify the number of hours which you want the new mail icon to be displayed after."},
};

}  // namespace

void CFilterWnd::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, FilterTemplate);
}

// The base constructor runs first and gets the template's id; the template itself is registered in
// the body, ahead of any window creation on this object.
CFilterWnd::CFilterWnd() : CMailContainerWnd(kTemplateId, ID_HOURS, ID_PRIORITY_LABEL)
{
    RegisterTemplate();
}

CFilterWnd::~CFilterWnd() = default;

// Null without a node or when the node is of another kind; callers have to check.
CEmailFilterNode* CFilterWnd::GetFilter() const
{
    return dynamic_cast<CEmailFilterNode*>(GetNode());
}

bool CFilterWnd::GetFindItems(CFindNextInfo& items)
{
    return AppendFindItems(items, {ID_RULE, ID_REPLY_TEXT, ID_SOUND});
}

void CFilterWnd::LoadForm()
{
    CEmailFilterNode* filter = GetFilter();
    if (!filter)
        return;
    for (const FlagBox& box : kFlagBoxes)
        SetChecked(box.id, filter->IsFilterFlag(box.flag));
    // One flag drives both radio buttons: set selects "Contains", clear selects "Doesn't contain".
    // SaveForm therefore reads only ID_CONTAINS.
    const bool contains = filter->IsFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE);
    SetChecked(ID_CONTAINS, contains);
    SetChecked(ID_NOT_CONTAINS, !contains);
    SetDlgItemText(ID_RULE, filter->GetText());
    SetDlgItemText(ID_REPLY_TEXT, filter->GetReplyText());
    LoadContainer(*filter);
    // A working copy: the query dialog's result goes here, and the node's own list stays as it is
    // until SaveForm.
    m_Recipients = filter->GetForwardRecipients();
    m_bRecipientsChanged = false;
    // Has to come last, since it reads the check boxes set above.
    UpdateEnabling();
}

void CFilterWnd::SaveForm()
{
    CEmailFilterNode* filter = GetFilter();
    if (!filter)
        return;
    // A rule that does not read as a whole would file mail by part of it.
    const std::string rule = GetDlgItemText(ID_RULE);
    // Only a changed rule is checked, so saving other settings never raises a message about the
    // stored rule. After a refusal the box goes back to the stored text, and the rest of the form
    // is still saved.
    if (rule != filter->GetText()) {
        const std::string fault = CFilterRuleParser::Check(rule);
        if (!fault.empty()) {
            MessageBox(GetSafeHwnd(), ("The rule is not taken: " + fault + ".").c_str(), "Quillbox",
                       MB_OK | MB_ICONEXCLAMATION);
            SetDlgItemText(ID_RULE, filter->GetText());
        } else {
            filter->SetText(rule);
        }
    }
    for (const FlagBox& box : kFlagBoxes)
        filter->SetFilterFlag(box.flag, IsChecked(box.id));
    filter->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, IsChecked(ID_CONTAINS));
    filter->SetReplyText(GetDlgItemText(ID_REPLY_TEXT));
    SaveContainer(*filter);
    // Without a change made through the query the node's list is not written, so a plain save
    // leaves it alone.
    if (m_bRecipientsChanged) {
        filter->GetForwardRecipients() = m_Recipients;
        m_bRecipientsChanged = false;
    }
}

// Does nothing on a read-only form, where a ticked box would otherwise enable its dependent
// control again after OnReadOnlyChanged had disabled it.
void CFilterWnd::UpdateEnabling()
{
    if (IsFormReadOnly())
        return;
    Enable(ID_REPLY_TEXT, IsChecked(ID_REPLY));
    Enable(ID_RECIPIENTS, IsChecked(ID_FORWARD));
    Enable(ID_HOURS, IsChecked(ID_WAIT));
    Enable(ID_GRID, IsChecked(ID_SHOW_GRID));
}

void CFilterWnd::OnControlChanged()
{
    SetDirty(true);
}

bool CFilterWnd::OnInitForm()
{
    CFormWnd::OnInitForm();
    for (UINT id : kCaptions)
        if (CWnd* caption = GetDlgItem(id); caption && GetBoldFont())
            caption->SetFont(GetBoldFont());
    AddToolTips(kSharedTips, kSharedTipCount);
    AddToolTips(kTips, std::size(kTips));
    // Called directly to give the controls their starting state, although nothing has changed yet.
    OnReadOnlyChanged();
    return true;
}

// Works in two passes: first everything is enabled or disabled as a whole, then, on an editable
// form, UpdateEnabling disables what its check box does not call for. With "Reply" unticked, for
// example, the reply text is enabled here and disabled again by the last call.
void CFilterWnd::OnReadOnlyChanged()
{
    const bool readOnly = IsFormReadOnly();
    for (UINT id : {ID_TO, ID_FROM, ID_SUBJECT, ID_CC, ID_REPLY_TO, ID_MESSAGE, ID_CONTAINS, ID_NOT_CONTAINS,
                    ID_MATCH_CASE, ID_REPLY, ID_FORWARD, ID_RECIPIENTS, ID_SHOW_ICON, ID_WAIT, ID_DO_NOTHING,
                    ID_DELETE, ID_HOURS, ID_CONFIRMATION, ID_SHOW_GRID, ID_GRID, ID_AUTO_CONFIRM, ID_SOUND,
                    ID_BROWSE_SOUND})
        Enable(id, !readOnly);
    // The texts stay selectable.
    SetEditReadOnly(ID_RULE, readOnly);
    SetEditReadOnly(ID_REPLY_TEXT, readOnly);
    if (readOnly)
        return;
    Enable(ID_RULE, true);
    Enable(ID_REPLY_TEXT, true);
    UpdateEnabling();
}

BOOL CFilterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Menu and accelerator commands have a zero lParam; they and ids that are no control of this
    // form go straight to the base.
    if (lParam == 0 || !GetDlgItem(id))
        return CMailContainerWnd::OnCommand(wParam, lParam);
    // The shared mail container controls get the first chance; only what they decline reaches the
    // switch.
    if (OnContainerCommand(id, code))
        return TRUE;
    switch (id) {
    case ID_RULE:
        // Typing only marks the window modified. Leaving the rule box asks for a save at once, so
        // a rule that cannot be read is reported while the user is still near it.
        if (code == EN_CHANGE)
            SetDirty(true);
        else if (code == EN_KILLFOCUS)
            SaveContent();
        return TRUE;
    case ID_REPLY_TEXT:
        if (code == EN_CHANGE)
            SetDirty(true);
        return TRUE;
    case ID_REPLY:
        if (code == BN_CLICKED) {
            SetDirty(true);
            UpdateEnabling();
        }
        return TRUE;
    case ID_FORWARD:
        if (code == BN_CLICKED) {
            SetDirty(true);
            UpdateEnabling();
            // Only ticking opens the query, and only while the list is empty; with recipients
            // present the user goes through the button.
            if (IsChecked(ID_FORWARD) && m_Recipients.empty())
                OnRecipients();
        }
        return TRUE;
    case ID_RECIPIENTS:
        if (code == BN_CLICKED)
            OnRecipients();
        return TRUE;
    default:
        // These controls have no dependents, so a click just marks the window modified. Their
        // other notifications are swallowed as well.
        for (UINT box : {ID_TO, ID_FROM, ID_SUBJECT, ID_CC, ID_REPLY_TO, ID_MESSAGE, ID_CONTAINS, ID_NOT_CONTAINS,
                         ID_MATCH_CASE})
            if (box == id) {
                if (code == BN_CLICKED)
                    SetDirty(true);
                return TRUE;
            }
        break;
    }
    return CMailContainerWnd::OnCommand(wParam, lParam);
}

// Without a filter or its document there is nothing to query, and the call ends quietly.
void CFilterWnd::OnRecipients()
{
    CEmailFilterNode* filter = GetFilter();
    CQBX* doc = filter ? filter->GetQBX() : nullptr;
    if (!doc)
        return;
    CQueryRecipientsDialog dialog(*doc, kKindDelivery, this);
    dialog.SetToList(m_Recipients);
    const INT_PTR result = dialog.DoModal();
    // OK is the only result that takes over the dialog's list; the flag makes the next SaveForm
    // write it to the node.
    if (result == IDOK) {
        m_Recipients = dialog.GetToList();
        m_bRecipientsChanged = true;
        SetDirty(true);
        return;
    }
    CQBXFrame* frame = GetQBXFrame();
    if (!frame)
        return;
    // These two results lead away from the form, to the item chosen in the dialog or to a new
    // delivery. Any other result is a cancel and changes nothing.
    if (result == CQueryRecipientsDialog::kShowItem && !dialog.GetShownItem().IsNull())
        frame->SelectNode(dialog.GetShownItem());
    else if (result == CQueryRecipientsDialog::kNewItem)
        frame->CreateItemOfKind(kKindDelivery);
}
