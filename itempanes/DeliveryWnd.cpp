/*
 * Builds the form that shows and edits one delivery and moves its values between controls and
 * node. LoadForm copies the delivery into the controls and SaveForm copies them back, with the
 * fields shared with other mail containers left to CMailContainerWnd on both paths. OnCommand
 * turns control notifications into a dirty mark and a save, or opens a modal dialog that works on
 * the same delivery. Enabling has two layers: the read-only state governs the whole form, and
 * within an editable form some controls follow a check box or radio button. The dialog template
 * has to be registered before a window is made from it, which the constructor sees to.
 */
#include "itempanes/DeliveryWnd.h"

#include "itempanes/DeliveryDialogs.h"
#include "itempanes/DialogTemplates.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tree/GridHeader.h"
#include "plaintools/StringResources.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <stdexcept>

namespace {

// The default style of the template's controls. A control that is to exist but stay hidden passes
// plain WS_CHILD instead, as the sound row does.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEsNumber = 0x2000;
// A combo box with an edit field, so text outside the list can be typed; OnCommand therefore
// listens for CBN_EDITCHANGE as well as CBN_SELCHANGE on the title.
constexpr DWORD kCbsDropDown = 0x0002;
// Sorted boxes place a string by its text, so the order of AddString calls says nothing about the
// final index; FillAccounts depends on knowing this.
constexpr DWORD kCbsSort = 0x0100;
// Shared by all labels that no code looks up. A label that needs a bold font, a text change or
// hiding must get an id of its own.
constexpr UINT kNoId = 0xFFFF;

// Captions that OnInitForm sets in bold. The ids are plain numbers and must agree with those given
// to the labels in DeliveryTemplate, for example 432 for "E-Mail Address".
constexpr UINT kCaptions[] = {432, 433, 444, 431, 426, 452, 445};

// Describes the form in dialog units. The order of the items matters as much as their places: it
// is the tab order, it bounds the radio group, and a label's mnemonic moves the focus to the
// control that follows it, so a label has to come directly before its field.
DialogTemplate DeliveryTemplate()
{
    DialogTemplate d;
    d.style = WS_CHILD;
    // The layout keeps a margin of 8 on both sides, so controls at the right edge end at 322: the
    // "Additional..." button starts at 254 and is 68 wide, and the notes start at 8 and are 314
    // wide.
    d.cx = 330;
    d.cy = 384;
    d.fontFace = "MS Shell Dlg";
    // The last argument replaces the default style rather than adding to it, so a caller that
    // passes it must repeat kChild to keep the label visible.
    auto label = [&](const char* text, UINT id, int x, int y, int cx, DWORD extra = kChild) {
        d.items.emplace_back("Static", text, id, extra, x, y, cx, 8);
    };
    // Edits are 12 high, labels 8 and buttons 14, so parts of one row need different y values to
    // share a centre line. In the default address row the label at 56, the edit at 54 and the
    // button at 53 are all centred on 60.
    auto edit = [&](UINT id, int x, int y, int cx, int cy = 12, DWORD extra = kChild) {
        d.items.emplace_back("Edit", "", id, extra | kTab | WS_BORDER | ES_AUTOHSCROLL, x, y, cx, cy);
    };
    auto button = [&](const char* text, UINT id, int x, int y, int cx, DWORD extra = kChild) {
        d.items.emplace_back("Button", text, id, extra | kTab, x, y, cx, 14);
    };
    auto check = [&](const char* text, UINT id, int y) {
        d.items.emplace_back("Button", text, id, kChild | kTab | BS_AUTOCHECKBOX, 8, y, 240, 10);
    };
    label("&Title", kNoId, 8, 8, 40);
    d.items.emplace_back("ComboBox", "", CDeliveryWnd::ID_TITLE, kChild | kTab | WS_VSCROLL | kCbsDropDown, 52, 6,
                         60, 90);
    label("&First Name", kNoId, 8, 24, 42);
    edit(CDeliveryWnd::ID_FIRST_NAME, 52, 22, 104);
    label("&Last Name", kNoId, 164, 24, 42);
    edit(CDeliveryWnd::ID_LAST_NAME, 208, 22, 114);
    label("E-Mail Address", 432, 8, 42, 120);
    label("Defa&ult", kNoId, 8, 56, 42);
    edit(CDeliveryWnd::ID_DEFAULT_ADDRESS, 52, 54, 196);
    button("Additional...", CDeliveryWnd::ID_ADDRESSES, 254, 53, 68);
    label("Encryption Options", 433, 8, 74, 120);
    button("Change ...", CDeliveryWnd::ID_ENCRYPTION, 254, 71, 68);
    label("For new messages", 444, 8, 92, 120);
    // WS_GROUP opens the radio group that the next three radio buttons join. Only this one has a
    // tab stop; the arrow keys move within the group.
    d.items.emplace_back("Button", "&Show New Mail icon", CDeliveryWnd::ID_SHOW_ICON,
                         kChild | kTab | WS_GROUP | BS_AUTORADIOBUTTON, 12, 104, 140, 10);
    d.items.emplace_back("Button", "&Wait", CDeliveryWnd::ID_WAIT, kChild | BS_AUTORADIOBUTTON, 12, 117, 38, 10);
    edit(CDeliveryWnd::ID_HOURS, 52, 116, 22, 12, kChild | kEsNumber);
    label("&hours before showing New Mail icon", kNoId, 78, 118, 140);
    d.items.emplace_back("Button", "Do &nothing", CDeliveryWnd::ID_DO_NOTHING, kChild | BS_AUTORADIOBUTTON, 12, 130,
                         140, 10);
    d.items.emplace_back("Button", "&Delete the message", CDeliveryWnd::ID_DELETE, kChild | BS_AUTORADIOBUTTON, 12,
                         142, 140, 10);
    // WS_GROUP on this label closes the radio group begun at "Show New Mail icon"; without it the
    // group would run on into the controls below.
    label("&Priority: 10", CDeliveryWnd::ID_PRIORITY_LABEL, 230, 100, 90, kChild | WS_GROUP | SS_CENTER);
    d.items.emplace_back("msctls_trackbar32", "", CDeliveryWnd::ID_PRIORITY, kChild | kTab, 226, 112, 96, 16);
    label("Confirm inbound confirmation re&quests", 431, 8, 160, 150);
    d.items.emplace_back("ComboBox", "", CDeliveryWnd::ID_CONFIRMATION,
                         kChild | kTab | WS_VSCROLL | CBS_DROPDOWNLIST | kCbsSort, 164, 158, 80, 60);
    label("E-&mail account from which messages will be sent", 426, 8, 176, 200);
    // The height of a combo box includes its dropped list, hence 80 for a control that shows one
    // line when closed.
    d.items.emplace_back("ComboBox", "", CDeliveryWnd::ID_ACCOUNT,
                         kChild | kTab | WS_VSCROLL | CBS_DROPDOWNLIST | kCbsSort, 8, 187, 200, 80);
    // The check boxes follow at steps of 12, from 206 to 290, each 10 high. Inserting one means
    // moving everything below it.
    check("Include in Address &Book", CDeliveryWnd::ID_ADDRESS_BOOK, 206);
    check("&Confirm delivery of outbound messages", CDeliveryWnd::ID_DELIVERY_REPORT, 218);
    check("&Remove opening and closing lines in reply", CDeliveryWnd::ID_REMOVE_LINES, 230);
    check("&Join e-mails with the same information in To, Cc, Bcc", CDeliveryWnd::ID_JOIN, 242);
    check("Process HTML messages as &attachments", CDeliveryWnd::ID_ATTACH_HTML, 254);
    check("Show externally referenced images for HTML e-mail", CDeliveryWnd::ID_EXTERNAL_IMAGES, 266);
    check("Show e-mail messages as selector &grid", CDeliveryWnd::ID_SHOW_GRID, 278);
    button("Selector Gr&id...", CDeliveryWnd::ID_GRID, 254, 276, 68);
    check("Send automatic ac&knowledgments on incoming emails", CDeliveryWnd::ID_AUTO_CONFIRM, 290);
    // The sound row is made hidden; it is loaded and stored all the same.
    label("Pla&y sound for new e-mails", CDeliveryWnd::ID_SOUND_LABEL, 8, 304, 100, WS_CHILD);
    edit(CDeliveryWnd::ID_SOUND, 110, 302, 190, 12, WS_CHILD);
    button("...", CDeliveryWnd::ID_BROWSE_SOUND, 304, 301, 18, WS_CHILD);
    // This caption takes the room of the hidden sound row: the sound label covers 304 to 312 and
    // this one 306 to 314. Showing the row would need a new place for one of them.
    label("N&otes", 445, 8, 306, 60);
    // ES_WANTRETURN lets Return start a new line in the notes instead of pressing the dialog's
    // default button.
    edit(CDeliveryWnd::ID_NOTES, 8, 317, 314, 40, kChild | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    button("Gr&eetings...", CDeliveryWnd::ID_GREETINGS, 8, 364, 68);
    button("Map of Acti&vity...", CDeliveryWnd::ID_ACTIVITY, 82, 364, 80);
    return d;
}

// Keyed by control id, written as plain numbers, so renumbering a control means changing its entry
// here too. OnInitForm adds these after the shared tips.
const CMailContainerWnd::ToolTip kTips[] = {
    {399, "Enter the salutation for the person."},
    {315, "Enter the person's first name."},
    {347, "Enter the person's last name."},
    {291, "Enter the default e-mail address for the person."},
    {370, "Click to add more addresses for this recipient or associate several people with the Delivery."},
    {372, "Click to set the encryption options for this recipient."},
    {448, "Specify the number of hours which you want the new mail icon to be displayed after."},
    {352, "Select the E-mail account from which the e-mail messages will be sent to this address."},
    {342, "Check if you want the person to show in the e-mail address book."},
    {395, "Check if you want to be sure that the person gets your messages. For each message you send you will "
          "receive a confirmation of delivery by e-mail."},
    {392, "Check to set Quillbox to automatically remove opening and closing lines in the Reply to e-mail message "
          "stored in this Delivery. The first lines of an e-mail message before the first empty line are considered "
          "as Opening Lines. All lines after the last empty line in the message are considered as Closing Lines."},
    {247, "Check to have all messages with the same information in the To, CC and BCC fields joined into a single "
          "message. This will simplify replying to multiple messages from one person."},
    {380, "Check to have the contents of incoming HTML e-mail messages presented as an *.HTML file attachment."},
    {294, "You can store any text here such as a persons phone number."},
    {324, "Click to setup personal greetings for this Delivery. The greeting text will be added to all new messages "
          "created inside this Delivery."},
    {239, "Click to display a graphical summary of e-mail activity in the Delivery. You can review the amount of "
          "Received and Sent messages."},
};

// The delivery's own six switches (the seventh is the container's) and the delivery's flags.
struct Switch {
    UINT id;
    bool (*get)(const CDeliveryNode&);
    void (*set)(CDeliveryNode&, bool);
};
// Drives LoadForm, SaveForm and the click handling in OnCommand, so a further flag of the delivery
// needs no new code there. It does need a row here, a check box in DeliveryTemplate and its id in
// the list in OnReadOnlyChanged. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
const Switch kSwitches[] = {
    {CDeliveryWnd::ID_ADDRESS_BOOK, [](const CDeliveryNode& d) { return d.GetIncludeToAB(); },
     [](CDeliveryNode& d, bool on) { d.SetIncludeToAB(on); }},
    {CDeliveryWnd::ID_DELIVERY_REPORT, [](const CDeliveryNode& d) { return d.IsDeliveryReport(); },
     [](CDeliveryNode& d, bool on) { d.SetDeliveryReport(on); }},
    {CDeliveryWnd::ID_REMOVE_LINES, [](const CDeliveryNode& d) { return d.IsRemoveLines(); },
     [](CDeliveryNode& d, bool on) { d.SetRemoveLines(on); }},
    {CDeliveryWnd::ID_JOIN, [](const CDeliveryNode& d) { return d.IsAutoJoinEmail(); },
     [](CDeliveryNode& d, bool on) { d.SetAutoJoinEmail(on); }},
    {CDeliveryWnd::ID_ATTACH_HTML, [](const CDeliveryNode& d) { return d.IsAttachHTML(); },
     [](CDeliveryNode& d, bool on) { d.SetAttachHTML(on); }},
    {CDeliveryWnd::ID_EXTERNAL_IMAGES, [](const CDeliveryNode& d) { return d.IsShowExternalImages(); },
     [](CDeliveryNode& d, bool on) { d.SetShowExternalImages(on); }},
};

}  // namespace

void CDeliveryWnd::RegisterTemplate()
{
    // Runs for every window constructed, so the registration has to tolerate being asked for
    // repeatedly.
    itempanes::RegisterTemplateOnce(kTemplateId, DeliveryTemplate);
}

CDeliveryWnd::CDeliveryWnd() : CMailContainerWnd(kTemplateId, ID_HOURS, ID_PRIORITY_LABEL)
{
    RegisterTemplate();
}

CDeliveryWnd::~CDeliveryWnd() = default;

// Null when the form has no node or the node is of another kind. Callers test for it before
// touching the delivery.
CDeliveryNode* CDeliveryWnd::GetDelivery() const
{
    return dynamic_cast<CDeliveryNode*>(GetNode());
}

// ---- Loading and storing ------------------------------------------------------------------------

bool CDeliveryWnd::GetFindItems(CFindNextInfo& items)
{
    return AppendFindItems(items, {ID_TITLE, ID_FIRST_NAME, ID_LAST_NAME, ID_DEFAULT_ADDRESS, ID_NOTES, ID_SOUND});
}

void CDeliveryWnd::LoadForm()
{
    CDeliveryNode* delivery = GetDelivery();
    if (!delivery)
        return;
    const std::string* address = delivery->GetDefaultAddress();
    SetDlgItemText(ID_TITLE, delivery->GetTitle());
    SetDlgItemText(ID_FIRST_NAME, delivery->GetFirstName());
    SetDlgItemText(ID_LAST_NAME, delivery->GetLastName());
    // A delivery without a default address yields null, shown as an empty field.
    SetDlgItemText(ID_DEFAULT_ADDRESS, address ? *address : std::string());
    SetDlgItemText(ID_NOTES, delivery->GetNotes());
    LoadContainer(*delivery);
    for (const Switch& s : kSwitches)
        SetChecked(s.id, s.get(*delivery));
    FillAccounts(delivery->GetMailAccount());
    // Reads the states of the "Wait" button and the selector grid box, so it has to come after the
    // controls have been loaded.
    UpdateEnabling();
}

// Fills the account box and selects the entry whose text equals the given account, or the default
// entry when none does. With "Default account", "Home" and "Work" in the box, "Work" selects index
// 2 and an unknown name selects index 0. Throws std::runtime_error when there is no delivery, no
// data file or no account collection, before the box is touched.
void CDeliveryWnd::FillAccounts(const std::string& account)
{
    CDeliveryNode* delivery = GetDelivery();
    CQBX* doc = delivery ? delivery->GetQBX() : nullptr;
    CQBXMailAccountCollection* accounts = doc ? doc->GetMailAccounts() : nullptr;
    if (!accounts)
        throw std::runtime_error(doc ? "The data file has no mail accounts" : "The delivery lies in no data file");
    CComboBox* box = Combo(ID_ACCOUNT);
    if (!box)
        return;
    // The form can be loaded more than once, and without this the entries would pile up.
    box->ResetContent();
    // The host names the default account; without it, this text.
    std::string standard = "Default account";
    LoadString(IDS_DEFAULT_ACCOUNT, standard);
    box->AddString(standard.c_str());
    for (int i = 0; i < accounts->GetCount(); ++i)
        box->AddString(accounts->GetAccount(i).GetOwnerName().c_str());
    // The box sorts its entries, so the index of an account in the collection is not its index
    // here; the texts are read back and searched instead.
    const std::vector<std::string>& entries = box->GetItems();
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(entries.size()) && chosen < 0; ++i)
        if (entries[static_cast<std::size_t>(i)] == account)
            chosen = i;
    // Searches from the end, so if an account's owner name equals the default text, the last of
    // the equal entries is taken.
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0 && chosen < 0; --i)
        if (entries[static_cast<std::size_t>(i)] == standard)
            chosen = i;
    box->SetCurSel(chosen);
}

void CDeliveryWnd::SaveForm()
{
    CDeliveryNode* delivery = GetDelivery();
    if (!delivery)
        return;
    delivery->SetTitle(GetDlgItemText(ID_TITLE));
    delivery->SetFirstName(GetDlgItemText(ID_FIRST_NAME));
    delivery->SetLastName(GetDlgItemText(ID_LAST_NAME));
    const std::string address = GetDlgItemText(ID_DEFAULT_ADDRESS);
    delivery->SetDefaultAddress(address.c_str());
    delivery->SetNotes(GetDlgItemText(ID_NOTES));
    SaveContainer(*delivery);
    // Writes all the switches on each save, whichever control caused it.
    for (const Switch& s : kSwitches)
        s.set(*delivery, IsChecked(s.id));
    // Accounts are stored by the text of their entry, the same text FillAccounts compares. With no
    // selection the first entry counts, and an empty box leaves the delivery's account as it was.
    if (CComboBox* box = Combo(ID_ACCOUNT); box && box->GetCount() > 0) {
        std::string text;
        box->GetLBText(box->GetCurSel() >= 0 ? box->GetCurSel() : 0, text);
        delivery->SetMailAccount(text);
    }
}

// ---- The form's behaviour ---------------------------------------------------------------------

void CDeliveryWnd::UpdateEnabling()
{
    // OnReadOnlyChanged has disabled these controls in a read-only form; without this test, a
    // later LoadForm would enable them again when their box is ticked.
    if (IsFormReadOnly())
        return;
    Enable(ID_HOURS, IsChecked(ID_WAIT));
    Enable(ID_GRID, IsChecked(ID_SHOW_GRID));
}

// Saves at once, so an edit does not wait for the control to lose the focus. The default address
// is treated differently in OnCommand.
void CDeliveryWnd::OnControlChanged()
{
    SetDirty(true);
    SaveContent();
}

bool CDeliveryWnd::OnInitForm()
{
    CFormWnd::OnInitForm();
    // A caption that does not exist, or a missing bold font, is skipped, and the label keeps its
    // normal font.
    for (UINT id : kCaptions)
        if (CWnd* caption = GetDlgItem(id); caption && GetBoldFont())
            caption->SetFont(GetBoldFont());
    AddToolTips(kSharedTips, kSharedTipCount);
    AddToolTips(kTips, std::size(kTips));
    // Brings the newly made controls into line with the read-only state the form already has.
    OnReadOnlyChanged();
    return true;
}

void CDeliveryWnd::OnReadOnlyChanged()
{
    const bool readOnly = IsFormReadOnly();
    // Text fields become read-only instead of disabled, so their text can still be selected and
    // copied.
    for (UINT id : {ID_FIRST_NAME, ID_LAST_NAME, ID_DEFAULT_ADDRESS, ID_NOTES})
        SetEditReadOnly(id, readOnly);
    for (UINT id : {ID_ENCRYPTION, ID_GRID, ID_GREETINGS, ID_ACTIVITY, ID_BROWSE_SOUND, ID_TITLE, ID_CONFIRMATION,
                    ID_ACCOUNT, ID_HOURS, ID_SHOW_ICON, ID_WAIT, ID_DO_NOTHING, ID_DELETE, ID_ADDRESS_BOOK,
                    ID_DELIVERY_REPORT, ID_REMOVE_LINES, ID_JOIN, ID_SHOW_GRID, ID_ATTACH_HTML, ID_EXTERNAL_IMAGES,
                    ID_AUTO_CONFIRM, ID_SOUND, ID_PRIORITY, ID_ADDRESSES})
        Enable(id, !readOnly);
    if (readOnly)
        return;
    // The loop above has just enabled everything, including the hours field and the grid button,
    // so their own conditions must be applied again afterwards.
    UpdateEnabling();
}

BOOL CDeliveryWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A zero lParam means a menu or accelerator command, not a control's notification. Those, and
    // ids that name no control of this form, go to the base class.
    if (lParam == 0 || !GetDlgItem(id))
        return CMailContainerWnd::OnCommand(wParam, lParam);
    // The container sees the notification first; what it reports as handled does not reach the
    // cases below.
    if (OnContainerCommand(id, code))
        return TRUE;
    switch (id) {
    case ID_ADDRESSES:
        if (code == BN_CLICKED)
            OnAddresses();
        return TRUE;
    case ID_GREETINGS:
        if (code == BN_CLICKED)
            OnGreetings();
        return TRUE;
    case ID_ENCRYPTION:
        if (code == BN_CLICKED)
            OnEncryption();
        return TRUE;
    case ID_ACTIVITY:
        if (code == BN_CLICKED)
            OnActivity();
        return TRUE;
    case ID_DEFAULT_ADDRESS:
        // Typing only marks the form dirty, and the save follows when the field loses the focus,
        // so SetDefaultAddress is not called for each keystroke with a half-typed address.
        if (code == EN_KILLFOCUS && IsDirty())
            SaveContent();
        else if (code == EN_CHANGE)
            SetDirty(true);
        return TRUE;
    case ID_TITLE:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)
            OnControlChanged();
        return TRUE;
    case ID_FIRST_NAME:
    case ID_LAST_NAME:
    case ID_NOTES:
        if (code == EN_CHANGE)
            OnControlChanged();
        return TRUE;
    case ID_ACCOUNT:
        if (code == CBN_SELCHANGE)
            OnControlChanged();
        return TRUE;
    default:
        // Looks for a check box of the table. An id found there is consumed whatever its
        // notification; others leave the switch and go to the base class.
        for (const Switch& s : kSwitches)
            if (s.id == id) {
                if (code == BN_CLICKED)
                    OnControlChanged();
                return TRUE;
            }
        break;
    }
    return CMailContainerWnd::OnCommand(wParam, lParam);
}

// ---- The buttons ---------------------------------------------------------------------------------

void CDeliveryWnd::OnEncryption()
{
    // The dialog holds a reference to the delivery, which must therefore outlive the modal loop.
    // The form displays none of the encryption settings, so nothing is reloaded afterwards.
    if (CDeliveryNode* delivery = GetDelivery()) {
        CDeliveryPasswordDialog dialog(*delivery, this);
        dialog.DoModal();
    }
}

void CDeliveryWnd::OnActivity()
{
    if (CDeliveryNode* delivery = GetDelivery()) {
        CDeliveryActivityPlotDlg dialog(*delivery, this);
        dialog.DoModal();
    }
}

// Opens the address list and brings the default address field up to date after it. Cancel, or an
// OK that changed nothing, leaves the field and the dirty mark alone.
void CDeliveryWnd::OnAddresses()
{
    CDeliveryNode* delivery = GetDelivery();
    if (!delivery)
        return;
    // The default typed in the field is part of the list the dialog shows.
    if (IsDirty())
        SaveContent();
    CDeliveryAddresses dialog(*delivery, this);
    if (dialog.DoModal() != IDOK || !dialog.IsChanged())
        return;
    // The dialog may have changed the default. The field must take the new one before anything is
    // saved, because SaveForm writes the field's text back and would otherwise restore the old
    // address.
    const std::string* address = delivery->GetDefaultAddress();
    SetDlgItemText(ID_DEFAULT_ADDRESS, address ? *address : std::string());
    OnControlChanged();
}

void CDeliveryWnd::OnGreetings()
{
    if (CDeliveryNode* delivery = GetDelivery()) {
        CDeliveryGreetings dialog(*delivery, this);
        dialog.DoModal();
    }
}
