// The delivery window: each control shows the delivery's data and stores
// a change into it at once, as the data file then keeps it; an account
// that matches no account owner shows the default entry and is stored as
// that entry; Wait with hours and Do nothing after it; the priority slider;
// a second load keeps three confirmation modes; read-only mode; and the
// grid check asking the host and following the grid header's insertion
// and removal.
#include "itempanes/DeliveryDialogs.h"
#include "itempanes/DeliveryWnd.h"
#include "itempanes/EMailGridDlg.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/managers/ContextMgr.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tree/GridHeader.h"
#include "plaintools/StringResources.h"
#include "platform/secretstore/secretstore.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/treectrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace itempanes_test;

namespace {

// The text of the account list's first entry, which the tests below expect both on screen and in
// the delivery. The table is built from this array, so the array comes first.
const SStringResource kHostStrings[] = {{CDeliveryWnd::IDS_DEFAULT_ACCOUNT, "Default account"}};
const CStringTable g_hostStrings(kHostStrings);

// The document's events to the window, as the window container relays them.
class CRelay : public CQBEventReceiver {
public:
    // Holds the window by reference and does not own it. A relay added to the document must be
    // removed again before it goes out of scope, or the document would keep a pointer to a dead
    // object.
    explicit CRelay(CDeliveryWnd& wnd) : m_Wnd(wnd) {}
    void OnEventBegin(const CQBEvent*) override {}
    // Only the end of an event is passed on, when the change to the tree has been made.
    void OnEventEnd(const CQBEvent* e) override { m_Wnd.OnEventEnd(e); }

private:
    CDeliveryWnd& m_Wnd;
};

// The base of the fixtures below: a delivery in the data file, two account owners and a window
// that each test opens itself. Tests prepare the delivery first and call Open afterwards, so that
// the window loads the prepared data. The helpers imitate the user by changing a control and then
// sending the notification that Windows would send.
class DeliveryWnd : public WindowFixture {
protected:
    DeliveryWnd()
    {
        // The captions of deliveries ask the default context.
        Doc().GetContextManager().GetDefaultContext();
        m_pDelivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
        m_pDelivery->SetCaption("Ann");
        m_pDelivery->SetFirstName("Ann");
        m_pDelivery->SetLastName("Smith");
        m_pDelivery->SetDefaultAddress("ann@example.org");
        // The account is kept as text in the form "name <address>". It has to equal the entry made
        // from the account owner Work below, otherwise the window would show the default entry.
        m_pDelivery->SetMailAccount("Work <me@work.example>");
        m_File.GetFileItem()->AddNode(m_pDelivery);
        for (const char* user : {"Home", "Work"}) {
            auto account = std::make_unique<CQBXMailAccount>();
            account->SetUserName(user);
            account->SetAddress(std::string("me@") + (user[0] == 'H' ? "home" : "work") + ".example");
            Doc().GetMailAccounts()->AddAccount(std::move(account));
        }
    }
    // The window is destroyed here, while the document and the main window of the base class still
    // exist; members and base are torn down only after this body. A test that never opened the
    // window has no handle to destroy.
    ~DeliveryWnd() override
    {
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    // Uses EXPECT instead of ASSERT because a fatal assertion needs a function that returns void.
    // A failed creation is therefore reported, but the test goes on.
    CDeliveryWnd& Open()
    {
        EXPECT_TRUE(Make(m_Wnd, m_pDelivery, RECT{0, 0, 700, 800}));
        return m_Wnd;
    }
    CButton* Button(UINT id) { return dynamic_cast<CButton*>(m_Wnd.GetDlgItem(id)); }
    CComboBox* Combo(UINT id) { return dynamic_cast<CComboBox*>(m_Wnd.GetDlgItem(id)); }
    // What the user's actions send to the window.
    void Click(UINT id)
    {
        // A bare BN_CLICKED does not change the button, so the state that an automatic radio
        // button or check box would take by itself is set first. The window's handler then reads
        // the new state. A plain push button gets the notification only.
        CButton* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        if (button->GetButtonStyle() == BS_AUTORADIOBUTTON)
            ui::CheckRadioOfGroup(*button);
        else if (button->GetButtonStyle() == BS_AUTOCHECKBOX)
            button->SetCheck(button->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        Notify(id, BN_CLICKED);
    }
    // Replaces the whole text and notifies once, so one call stands for one change and not for one
    // per character. A combo box reports typing with a code of its own, hence the choice by the
    // control's type.
    void Type(UINT id, const std::string& text)
    {
        m_Wnd.SetDlgItemText(id, text);
        Notify(id, dynamic_cast<CComboBox*>(m_Wnd.GetDlgItem(id)) ? CBN_EDITCHANGE : EN_CHANGE);
    }
    void Choose(UINT id, int index)
    {
        // SetCurSel sends no CBN_SELCHANGE; that comes only with a choice by the user, so it is
        // sent by hand.
        Combo(id)->SetCurSel(index);
        Notify(id, CBN_SELCHANGE);
    }
    // Moving the slider from code does not tell its parent. The scroll message carries the
    // position in the high word and the slider's handle in lParam, as for a thumb dragged by the
    // user.
    void Slide(int position)
    {
        auto* slider = dynamic_cast<CSliderCtrl*>(m_Wnd.GetDlgItem(CDeliveryWnd::ID_PRIORITY));
        slider->SetPos(position);
        m_Wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                          reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
    }
    // WM_COMMAND holds the control's id in the low word and the notification code in the high
    // word. The control must exist, as its handle is taken without a check.
    void Notify(UINT id, UINT code)
    {
        m_Wnd.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_Wnd.GetDlgItem(id)->GetSafeHwnd()));
    }
    bool Checked(UINT id) { return Button(id)->GetCheck() == BST_CHECKED; }
    bool Enabled(UINT id) { return m_Wnd.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The delivery as a fresh read of the saved data file gives it.
    template <class Check>
    void ReadBack(Check check)
    {
        // The file is saved and then opened a second time as a document of its own, so the check
        // sees what was written and not the nodes in memory. The delivery is found again by its
        // id, which must survive saving. The check must not keep the pointer, because the second
        // document ends with this function. A failed ASSERT leaves only ReadBack, not the test
        // that called it.
        ASSERT_EQ(m_File.Save(), S_OK);
        CDataFileDocument again(&m_Options, CDataFileDocument::Access::Inspect);
        ASSERT_TRUE(again.Open(m_sPath));
        auto* delivery = dynamic_cast<CDeliveryNode*>(again.Find(m_pDelivery->GetID()));
        ASSERT_NE(delivery, nullptr);
        check(*delivery);
    }

    // The test's own secret store, so that no desktop's is asked.
    secretstore::CScopedMemorySecretStore m_Store;
    // The fixture deletes neither this node nor the accounts it handed over.
    CDeliveryNode* m_pDelivery = nullptr;
    CDeliveryWnd m_Wnd;
};

// Gives each setting a value before the window opens and then looks at the controls alone, so this
// covers loading without any storing.
TEST_F(DeliveryWnd, ShowsTheDeliverysData)
{
    m_pDelivery->SetTitle("Dr.");
    m_pDelivery->SetNotes("Phone 0123");
    // Marking as read with a timeout is what the form calls Wait: the test expects that radio
    // button checked and the hours field enabled with 12.
    m_pDelivery->SetActionForNewMessages(CEmailContainer::NMA_MARK_READ);
    m_pDelivery->SetTodoTimeout(12);
    m_pDelivery->SetSendConfirmation(CEmailContainer::CR_NEVER);
    m_pDelivery->SetSortingPriority(3);
    m_pDelivery->SetRemoveLines(true);
    m_pDelivery->SetShowExternalImages(true);
    Open();
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_TITLE), "Dr.");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_FIRST_NAME), "Ann");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_LAST_NAME), "Smith");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_DEFAULT_ADDRESS), "ann@example.org");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_NOTES), "Phone 0123");
    EXPECT_FALSE(Checked(CDeliveryWnd::ID_SHOW_ICON));
    EXPECT_TRUE(Checked(CDeliveryWnd::ID_WAIT));
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_HOURS), "12");
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_HOURS));
    // The list's order is Always, Ask Me, Never, so CR_NEVER is index 2.
    EXPECT_EQ(Combo(CDeliveryWnd::ID_CONFIRMATION)->GetCurSel(), 2);
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_PRIORITY_LABEL), "&Priority: 3");
    EXPECT_EQ(m_Wnd.GetPriority(), 3);
    EXPECT_TRUE(Checked(CDeliveryWnd::ID_REMOVE_LINES));
    EXPECT_TRUE(Checked(CDeliveryWnd::ID_EXTERNAL_IMAGES));
    EXPECT_FALSE(Checked(CDeliveryWnd::ID_JOIN));
    EXPECT_FALSE(Checked(CDeliveryWnd::ID_SHOW_GRID));
    // The default entry stands first and the account owners follow, so Home is index 1 and Work
    // index 2. The choice by index in the rows below relies on this order.
    EXPECT_EQ(Combo(CDeliveryWnd::ID_ACCOUNT)->GetItems(),
              (std::vector<std::string>{"Default account", "Home <me@home.example>", "Work <me@work.example>"}));
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_ACCOUNT), "Work <me@work.example>");
    // Only the first 31 characters are compared, which ends the expected text within a word.
    EXPECT_EQ(m_Wnd.GetToolTips().GetText(m_Wnd.GetDlgItem(CDeliveryWnd::ID_PRIORITY)).substr(0, 31),
              "Use to give preference to one D");
    EXPECT_FALSE(m_Wnd.GetDlgItem(CDeliveryWnd::ID_SOUND)->IsWindowVisible()) << "the sound row is hidden";
}

// One user action on the form and what the delivery then holds, in memory
// at once and in the saved file.
struct ControlRow {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(DeliveryWnd&)> act;
    // Called twice, on the delivery in memory and on the one read back, so it must only look and
    // change nothing.
    std::function<bool(const CDeliveryNode&)> holds;
};

// The helpers are protected in the base fixture. The using declarations make them public, as the
// lambdas of the rows call them from outside the class.
class DeliveryWndControls : public DeliveryWnd, public ::testing::WithParamInterface<ControlRow> {
public:
    using DeliveryWnd::Choose;
    using DeliveryWnd::Click;
    using DeliveryWnd::Slide;
    using DeliveryWnd::Notify;
    using DeliveryWnd::Type;
};

// The first check comes before any saving and shows that the action alone reached the delivery.
// The window must then have nothing left to store. Only after that is the file written and read.
TEST_P(DeliveryWndControls, StoresTheChangeAtOnce)
{
    const ControlRow& row = GetParam();
    Open();
    row.act(*this);
    EXPECT_TRUE(row.holds(*m_pDelivery)) << "in memory";
    EXPECT_FALSE(m_Wnd.IsDirty());
    ReadBack([&](const CDeliveryNode& read) { EXPECT_TRUE(row.holds(read)) << "read back"; });
}

using W = CDeliveryWnd;
using D = const CDeliveryNode&;
// The rows are typed on DeliveryWnd, because ControlRow is declared before the class with the
// public helpers. This wrapper casts back to that class. The static_cast holds as long as the rows
// run in DeliveryWndControls only, since nothing checks it at run time.
template <class F>
std::function<void(DeliveryWnd&)> Act(F f)
{
    return [f](DeliveryWnd& w) { f(static_cast<DeliveryWndControls&>(w)); };
}

// Each row starts from the fixture's delivery, so a click on a check box turns its initial state
// round: the address book is on at first and the others are off. The four radio buttons are
// expected as the stored numbers 1 to 4, with Wait as 2. The row for external images also makes
// sure that the neighbouring option for sending HTML stays off.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeliveryWndControls,
    ::testing::Values(
        ControlRow{"Title", Act([](auto& w) { w.Type(W::ID_TITLE, "Prof."); }), [](D d) { return d.GetTitle() == "Prof."; }},
        ControlRow{"FirstName", Act([](auto& w) { w.Type(W::ID_FIRST_NAME, "Anne"); }),
                   [](D d) { return d.GetFirstName() == "Anne"; }},
        ControlRow{"LastName", Act([](auto& w) { w.Type(W::ID_LAST_NAME, "Smythe"); }),
                   [](D d) { return d.GetLastName() == "Smythe"; }},
        ControlRow{"Notes", Act([](auto& w) { w.Type(W::ID_NOTES, "line one\r\nline two"); }),
                   [](D d) { return d.GetNotes() == "line one\r\nline two"; }},
        ControlRow{"DefaultAddressOnLeaving",
                   Act([](auto& w) {
                       w.Type(W::ID_DEFAULT_ADDRESS, "a");
                       w.Type(W::ID_DEFAULT_ADDRESS, "ann@smith.example");
                       w.Notify(W::ID_DEFAULT_ADDRESS, EN_KILLFOCUS);
                   }),
                   [](D d) {
                       // No address for each keystroke.
                       return d.GetDefaultAddress() && *d.GetDefaultAddress() == "ann@smith.example" &&
                              d.GetAddresses().GetCount() == 2;
                   }},
        ControlRow{"ShowIcon", Act([](auto& w) { w.Click(W::ID_SHOW_ICON); }),
                   [](D d) { return d.GetActionForNewMessages() == 1; }},
        ControlRow{"DoNothing", Act([](auto& w) { w.Click(W::ID_DO_NOTHING); }),
                   [](D d) { return d.GetActionForNewMessages() == 3; }},
        ControlRow{"Delete", Act([](auto& w) { w.Click(W::ID_DELETE); }),
                   [](D d) { return d.GetActionForNewMessages() == 4; }},
        ControlRow{"WaitFiveHoursThenDoNothingKeepsThem",
                   Act([](auto& w) {
                       // Wait is chosen first, as the hours field is enabled only with it.
                       // Choosing Do nothing afterwards changes the action to 3 but must leave the
                       // 5 hours in place.
                       w.Click(W::ID_WAIT);
                       w.Type(W::ID_HOURS, "5");
                       w.Click(W::ID_DO_NOTHING);
                   }),
                   [](D d) { return d.GetActionForNewMessages() == 3 && d.GetTodoTimeout() == 5; }},
        ControlRow{"HoursThatAreNoNumberAreNone",
                   Act([](auto& w) {
                       w.Click(W::ID_WAIT);
                       // Text that does not begin with a number counts as 0 hours; the digit after
                       // the letter is not picked up. The action stays Wait.
                       w.Type(W::ID_HOURS, "x7");
                   }),
                   [](D d) { return d.GetActionForNewMessages() == 2 && d.GetTodoTimeout() == 0; }},
        ControlRow{"SliderToSeven", Act([](auto& w) { w.Slide(7); }), [](D d) { return d.GetSortingPriority() == 7; }},
        ControlRow{"ConfirmAlways", Act([](auto& w) { w.Choose(W::ID_CONFIRMATION, 0); }),
                   [](D d) { return d.GetSendConfirmation() == 0; }},
        ControlRow{"AccountHome", Act([](auto& w) { w.Choose(W::ID_ACCOUNT, 1); }),
                   [](D d) { return d.GetMailAccount() == "Home <me@home.example>"; }},
        ControlRow{"AddressBook", Act([](auto& w) { w.Click(W::ID_ADDRESS_BOOK); }),
                   [](D d) { return !d.GetIncludeToAB(); }},
        ControlRow{"DeliveryReport", Act([](auto& w) { w.Click(W::ID_DELIVERY_REPORT); }),
                   [](D d) { return d.IsDeliveryReport(); }},
        ControlRow{"RemoveLines", Act([](auto& w) { w.Click(W::ID_REMOVE_LINES); }), [](D d) { return d.IsRemoveLines(); }},
        ControlRow{"Join", Act([](auto& w) { w.Click(W::ID_JOIN); }), [](D d) { return d.IsAutoJoinEmail(); }},
        ControlRow{"AttachHtml", Act([](auto& w) { w.Click(W::ID_ATTACH_HTML); }), [](D d) { return d.IsAttachHTML(); }},
        ControlRow{"ExternalImages", Act([](auto& w) { w.Click(W::ID_EXTERNAL_IMAGES); }),
                   [](D d) { return d.IsShowExternalImages() && !d.IsSendHTML(); }},
        ControlRow{"AutoConfirm", Act([](auto& w) { w.Click(W::ID_AUTO_CONFIRM); }),
                   [](D d) { return d.IsAutoConfirmDelivery(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Storing writes the account with the other fields. The change of the last name alone therefore
// replaces the unknown account with the text of the entry on display, and the old text is gone
// from then on.
TEST_F(DeliveryWnd, AnAccountOfNoOwnerShowsTheDefaultEntryAndIsStoredAsIt)
{
    m_pDelivery->SetMailAccount("Gone <old@example.org>");
    Open();
    EXPECT_EQ(Combo(CDeliveryWnd::ID_ACCOUNT)->GetCurSel(), 0);
    Type(CDeliveryWnd::ID_LAST_NAME, "Smith-Jones");
    EXPECT_EQ(m_pDelivery->GetMailAccount(), "Default account");
}

// Loading must be repeatable. If it added the modes without emptying the list first, they would
// appear more than once. The priority is read from the delivery again, so the label still says 7.
TEST_F(DeliveryWnd, TheSliderShowsAndStoresThePriorityAndASecondLoadKeepsThreeModes)
{
    Open();
    Slide(7);
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_PRIORITY_LABEL), "&Priority: 7");
    EXPECT_EQ(m_pDelivery->GetSortingPriority(), 7);
    m_Wnd.LoadContent();
    m_Wnd.LoadContent();
    EXPECT_EQ(Combo(CDeliveryWnd::ID_CONFIRMATION)->GetItems(), (std::vector<std::string>{"Always", "Ask Me", "Never"}));
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_PRIORITY_LABEL), "&Priority: 7");
}

// With no radio button checked the form has no action to store. Typing a name causes a store, and
// this must leave the 9 alone instead of writing a default over it.
TEST_F(DeliveryWnd, AnActionOutsideTheFourChecksNoneAndIsKept)
{
    m_pDelivery->SetActionForNewMessages(static_cast<CEmailContainer::NEW_MESSAGE_ACTION>(9));
    Open();
    for (UINT id : {W::ID_SHOW_ICON, W::ID_WAIT, W::ID_DO_NOTHING, W::ID_DELETE})
        EXPECT_FALSE(Checked(id)) << id;
    Type(CDeliveryWnd::ID_FIRST_NAME, "Anna");
    EXPECT_EQ(m_pDelivery->GetActionForNewMessages(), 9);
}

TEST_F(DeliveryWnd, ReadOnlyModeLocksTheControlsAndLeavingItFreesThem)
{
    // The mode is set before the window opens, so the first load has to apply it. Later on the
    // window has to be told of the change.
    Doc().SetReadOnlyMode(true);
    Open();
    auto* first = dynamic_cast<CEdit*>(m_Wnd.GetDlgItem(CDeliveryWnd::ID_FIRST_NAME));
    // Edit fields are locked with ES_READONLY and stay enabled, so their text can still be
    // selected and copied. The controls in the loop have no such state and are disabled.
    EXPECT_NE(first->GetStyle() & ES_READONLY, 0u);
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_FIRST_NAME)) << "read-only edits stay selectable";
    for (UINT id : {W::ID_TITLE, W::ID_SHOW_ICON, W::ID_PRIORITY, W::ID_ACCOUNT, W::ID_SHOW_GRID, W::ID_GREETINGS,
                    W::ID_HOURS, W::ID_AUTO_CONFIRM})
        EXPECT_FALSE(Enabled(id)) << id;
    Doc().SetReadOnlyMode(false);
    // Changing the document's mode is followed by this explicit call, which makes the window set
    // its controls again. The hours field must stay disabled even then, as it depends on Wait as
    // well as on the mode.
    m_Wnd.OnReadOnlyChanged();
    EXPECT_EQ(first->GetStyle() & ES_READONLY, 0u);
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_TITLE));
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_GREETINGS));
    EXPECT_FALSE(Enabled(CDeliveryWnd::ID_HOURS)) << "Wait is not chosen";
}

// The check box does not insert the header item itself. It sends a command to the main window, and
// its own state follows the insertion and removal that the document reports.
TEST_F(DeliveryWnd, TheGridCheckAsksTheHostAndFollowsTheHeaderItem)
{
    Open();
    Click(CDeliveryWnd::ID_SHOW_GRID);
    // A fatal check, because back() on an empty list is undefined.
    ASSERT_FALSE(m_Main.m_commands.empty());
    EXPECT_EQ(m_Main.m_commands.back(), CDeliveryWnd::ID_TOGGLE_GRID_HEADER);
    EXPECT_FALSE(m_Wnd.IsDirty()) << "the check itself is no change of the delivery";

    // The host's answer: the header item comes and goes.
    CRelay relay(m_Wnd);
    Doc().AddReceiver(&relay);
    // Takes back the state left by the click, so that a checked box further down can come only
    // from the insertion event.
    Button(CDeliveryWnd::ID_SHOW_GRID)->SetCheck(BST_UNCHECKED);
    CNode* header = Doc().CreateNode(NT_GRID_HEADER, true);
    m_pDelivery->InsertNode(0, header, 0);
    EXPECT_TRUE(Checked(CDeliveryWnd::ID_SHOW_GRID));
    AddNote("elsewhere");
    EXPECT_TRUE(Checked(CDeliveryWnd::ID_SHOW_GRID)) << "another item's insertion changes nothing";
    // The removal has to happen while the relay is still attached, as its event clears the check.
    // The relay is detached next, so the window hears nothing of the discarding. The header is out
    // of the tree by then and is given up separately.
    ASSERT_TRUE(m_pDelivery->RemoveChild(header));
    Doc().RemoveReceiver(&relay);
    Doc().DiscardNewNode(header);
    EXPECT_FALSE(Checked(CDeliveryWnd::ID_SHOW_GRID));
    EXPECT_FALSE(m_Wnd.IsDirty());
}

// The same texts are entered twice. The first dialog is cancelled and must leave the greeting as
// it was, the second is confirmed and stores both texts. The starting text is checked in the first
// dialog only.
TEST_F(DeliveryWnd, GreetingsAreStoredOnOkOnly)
{
    m_pDelivery->SetGreetingText("Hello Ann,");
    Open();
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CDeliveryGreetings::ID_BEFORE), "Hello Ann,");
        dialog.SetDlgItemText(CDeliveryGreetings::ID_BEFORE, "Dear Ann,");
        dialog.SetDlgItemText(CDeliveryGreetings::ID_AFTER, "Yours, Bo");
        return IDCANCEL;
    });
    m_Wnd.OnGreetings();
    EXPECT_EQ(m_pDelivery->GetGreetingText(), "Hello Ann,");
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        dialog.SetDlgItemText(CDeliveryGreetings::ID_BEFORE, "Dear Ann,");
        dialog.SetDlgItemText(CDeliveryGreetings::ID_AFTER, "Yours, Bo");
        return IDOK;
    });
    m_Wnd.OnGreetings();
    ReadBack([](const CDeliveryNode& read) {
        EXPECT_EQ(read.GetGreetingText(), "Dear Ann,");
        EXPECT_EQ(read.GetEndingText(), "Yours, Bo");
    });
}

// The encryption options: one user's work in the dialog and what the
// delivery then holds; an empty password means the dialog stayed open (and
// was cancelled) with that message.
struct EncryptionRow {
    const char* name;
    // The id of the radio button that the script chooses.
    UINT mode;
    const char* password;
    const char* confirm;
    const char* message;    // empty: none shown
    std::int32_t type;      // the stored type; -1: nothing stored
    // The password expected in the delivery; not looked at when the type is -1.
    const char* stored;
};

// Adds only the row to the delivery fixture, so the test body has the window, the prompt and
// ReadBack at hand.
class DeliveryEncryption : public DeliveryWnd, public ::testing::WithParamInterface<EncryptionRow> {};

TEST_P(DeliveryEncryption, ModesAndPasswordRules)
{
    const EncryptionRow& row = GetParam();
    // PGP is a starting value that no row chooses. A refused dialog can thus be told from one that
    // stored its own mode or none.
    m_pDelivery->GetEncryptionInfo().SetEncryptionType(CEncryptionInfo::ET_PGP);
    Open();
    // Both flags start with the wrong answer, so the test also fails if the script never ran.
    bool masked = false, pgpOffered = true;
    // Drops earlier records, so that the messages collected below come from this dialog alone.
    m_Prompt.Clear();
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& options = dynamic_cast<CDeliveryPasswordDialog&>(dialog);
        masked = (dialog.GetDlgItem(CDeliveryPasswordDialog::ID_PASSWORD)->GetStyle() & ES_PASSWORD) &&
                 (dialog.GetDlgItem(CDeliveryPasswordDialog::ID_CONFIRM)->GetStyle() & ES_PASSWORD) &&
                 (dialog.GetDlgItem(CDeliveryPasswordDialog::ID_PASSPHRASE)->GetStyle() & ES_PASSWORD);
        pgpOffered = dialog.GetDlgItem(CDeliveryPasswordDialog::ID_PGP)->IsWindowEnabled() != FALSE;
        // Choosing the radio button from code notifies nobody, so the dialog is told by the call
        // of OnModeChanged. The password fields are filled after that, in the state which the mode
        // has given them.
        ui::CheckRadioOfGroup(*dynamic_cast<CButton*>(dialog.GetDlgItem(row.mode)));
        options.OnModeChanged();
        if (row.mode == CDeliveryPasswordDialog::ID_OWN) {
            EXPECT_TRUE(options.IsChangingPassword()) << "no password yet: it is asked for";
            dialog.SetDlgItemText(CDeliveryPasswordDialog::ID_PASSWORD, row.password);
            dialog.SetDlgItemText(CDeliveryPasswordDialog::ID_CONFIRM, row.confirm);
        }
        return IDOK;
    });
    m_Wnd.OnEncryption();
    EXPECT_TRUE(masked) << "password fields are masked";
    EXPECT_FALSE(pgpOffered) << "PGP is offered only with a provider";
    std::vector<std::string> shown;
    // The prompt records more than message boxes, so the others are left out before comparing.
    for (const auto& record : m_Prompt.GetRecords())
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            shown.push_back(record.text);
    if (*row.message)
        EXPECT_EQ(shown, std::vector<std::string>{row.message});
    else
        EXPECT_TRUE(shown.empty());
    const CEncryptionInfo& info = m_pDelivery->GetEncryptionInfo();
    // For a refused password the type from before the dialog is all there is to check; the rest
    // applies to stored values.
    if (row.type < 0) {
        EXPECT_EQ(info.GetEncryptionType(), CEncryptionInfo::ET_PGP) << "nothing stored";
        return;
    }
    EXPECT_EQ(info.GetEncryptionType(), row.type);
    EXPECT_EQ(info.GetQBPasswordRaw(), row.stored);
    EXPECT_EQ(m_pDelivery->IsEncrypted(), row.type != CEncryptionInfo::ET_NONE);
}

// The first row confirms in a different case and is accepted, so the comparison ignores case, and
// the password is kept in capitals. The letters a to u are 21 characters, the longest password
// allowed, and a to v are one too many. An empty password has a message of its own. The last row
// needs no password and replaces PGP with no encryption.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeliveryEncryption,
    ::testing::Values(
        EncryptionRow{"LowerCaseIsStoredInCapitals", CDeliveryPasswordDialog::ID_OWN, "s3cret pass", "S3CRET pass", "",
                      CEncryptionInfo::ET_QB, "S3CRET PASS"},
        EncryptionRow{"TwentyOneCharacters", CDeliveryPasswordDialog::ID_OWN, "abcdefghijklmnopqrstu",
                      "abcdefghijklmnopqrstu", "", CEncryptionInfo::ET_QB, "ABCDEFGHIJKLMNOPQRSTU"},
        EncryptionRow{"TwentyTwoAreRefused", CDeliveryPasswordDialog::ID_OWN, "abcdefghijklmnopqrstuv",
                      "abcdefghijklmnopqrstuv", "A password (up to twenty one characters) is required.", -1, ""},
        EncryptionRow{"DifferentConfirmation", CDeliveryPasswordDialog::ID_OWN, "one", "two",
                      "Confirmed password and password are different.", -1, ""},
        EncryptionRow{"NoPassword", CDeliveryPasswordDialog::ID_OWN, "", "",
                      "You must provide a password to use QB Encryption.", -1, ""},
        EncryptionRow{"DontEncrypt", CDeliveryPasswordDialog::ID_NONE, "", "", "", CEncryptionInfo::ET_NONE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A password goes to the secret store; while none answers, the user is
// told that it is kept for this run only, and it stays in the program's
// memory and out of the data file. Either way no fresh read finds it in the
// file once the store (or the session) has forgotten it.
struct SecretRow {
    // Serves as the test's name as well, so it may hold no spaces.
    const char* name;
    // Whether the test's secret store answers. If it does not, the password is expected in the
    // session store and one message is shown.
    bool answering;
};

// Adds the row and a helper that empties a store, used on both stores to play the start of a new
// run.
class DeliverySecrets : public DeliveryWnd, public ::testing::WithParamInterface<SecretRow> {
protected:
    static void ForgetAll(secretstore::CMemorySecretStore& store)
    {
        for (const auto& item : store.GetItems())
            store.Clear(item.first);
    }
};

TEST_P(DeliverySecrets, APasswordGoesToTheStoreOrIsKeptForTheSessionButNeverIntoTheFile)
{
    const SecretRow& row = GetParam();
    // The session store is shared by the whole test program, so it is emptied first; a password
    // left by an earlier test would spoil the count below.
    secretstore::CMemorySecretStore& session = secretstore::GetSessionStore();
    ForgetAll(session);
    // Has to be set before the dialog is confirmed, as the password is put away then.
    m_Store.SetAnswering(row.answering);
    Open();
    m_Prompt.Clear();
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        ui::CheckRadioOfGroup(*dynamic_cast<CButton*>(dialog.GetDlgItem(CDeliveryPasswordDialog::ID_OWN)));
        dynamic_cast<CDeliveryPasswordDialog&>(dialog).OnModeChanged();
        dialog.SetDlgItemText(CDeliveryPasswordDialog::ID_PASSWORD, "open sesame");
        dialog.SetDlgItemText(CDeliveryPasswordDialog::ID_CONFIRM, "open sesame");
        return IDOK;
    });
    m_Wnd.OnEncryption();
    std::vector<std::string> shown;
    for (const auto& record : m_Prompt.GetRecords())
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            shown.push_back(record.text);
    // The message is shown only when the store does not answer; a password that was put into the
    // store needs no notice.
    EXPECT_EQ(shown, row.answering ? std::vector<std::string>{}
                                   : std::vector<std::string>{CDeliveryPasswordDialog::kNotKept});
    EXPECT_EQ(m_pDelivery->GetEncryptionInfo().GetQBPasswordRaw(), "OPEN SESAME");
    // In this run a fresh read gets it back from where it was kept.
    ReadBack([&](const CDeliveryNode& read) { EXPECT_EQ(read.GetEncryptionInfo().GetQBPasswordRaw(), "OPEN SESAME"); });
    // The password lies in exactly one place: one item in the store and none in the session, or
    // the other way round.
    EXPECT_EQ(m_Store.GetItems().size(), row.answering ? 1u : 0u);
    EXPECT_EQ(session.GetItems().size(), row.answering ? 0u : 1u);
    // The next run has neither: the file alone holds no password.
    m_Store.SetAnswering(true);
    // Both stores are emptied, since either could hand the password back. ReadBack saves once more
    // before it reads, so the empty result also shows that this saving did not put the password
    // back into a store.
    ForgetAll(m_Store);
    ForgetAll(session);
    ReadBack([&](const CDeliveryNode& read) { EXPECT_EQ(read.GetEncryptionInfo().GetQBPasswordRaw(), ""); });
    // Looks through the raw bytes of the file for the password as stored, in capitals, which a
    // check through the delivery alone could not show.
    EXPECT_EQ(testsupport::ReadFile(m_sPath).find("OPEN SESAME"), std::string::npos);
}

// One row for each place the password can go to.
INSTANTIATE_TEST_SUITE_P(Rows, DeliverySecrets,
                         ::testing::Values(SecretRow{"StoreAnswers", true}, SecretRow{"NoStore", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The e-mail grid dialog ---------------------------------------------------------------------

// The grid dialog on the delivery's grid header, opened from the window's
// button; the scripts do what a user does: keys in the field list, the
// dialog's buttons, the length field.
class EMailGridDlg : public DeliveryWnd {
protected:
    using D = CEMailGridDlg;
    // A column or a field as its name, "-name" when hidden.
    static std::string Shown(const std::string& name, bool visible) { return (visible ? "" : "-") + name; }
    // Gives the columns in the header's order. Fields below writes the dialog's list in the same
    // form, so order and visibility can be compared in one step.
    static std::vector<std::string> Columns(const CGridHeader& header)
    {
        std::vector<std::string> out;
        for (const CGridColumn& column : header.GetColumns())
            out.push_back(Shown(column.GetName(), column.IsVisible()));
        return out;
    }
    static std::vector<std::string> Fields(const D& dialog)
    {
        std::vector<std::string> out;
        // Walks the top level of the tree from the root item on; the fields are a flat list, and
        // its order is the column order.
        CTreeCtrl* tree = dialog.GetFieldList();
        for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i))
            out.push_back(Shown(tree->GetItemText(i), tree->GetCheck(i) != FALSE));
        return out;
    }
    // Sends the command only and does not toggle a check box. For a check box the test sets the
    // state itself before pressing.
    static void Press(D& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    // The key goes straight to the field list, whichever control has the focus.
    static void Key(D& dialog, UINT key) { dialog.GetFieldList()->SendMessage(WM_KEYDOWN, key, 0); }
    static bool On(const D& dialog, UINT id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Opens the dialog by the window's button with the script.
    void RunFromButton(std::function<int(D&)> script)
    {
        // The script is copied into the queue, while the variables it refers to stay in the test.
        // That works because SendMessage returns only after the dialog has closed. Notify does not
        // ask whether the button is enabled, so a test can open the dialog without checking the
        // grid option first.
        m_Prompt.QueueDialogScript([script](CDialog& dialog) { return script(dynamic_cast<D&>(dialog)); });
        Notify(CDeliveryWnd::ID_GRID, BN_CLICKED);
    }
    CGridHeader& Header() { return m_pDelivery->GetGridHeader(); }
};

// The fields are moved, hidden and measured in one dialog and confirmed, then the header is
// compared in memory and after a fresh read.
TEST_F(EMailGridDlg, TheButtonFollowsTheGridCheckAndTheDialogReordersAndHidesFields)
{
    Open();
    EXPECT_FALSE(Enabled(CDeliveryWnd::ID_GRID)) << "no grid shown";
    Click(CDeliveryWnd::ID_SHOW_GRID);
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_GRID));
    const std::vector<std::string> before = Columns(Header());
    // Fatal, because the first two entries are used by index below.
    ASSERT_GE(before.size(), 3u);
    std::vector<std::string> shown;
    std::string length;
    RunFromButton([&](D& dialog) {
        shown = Fields(dialog);
        length = dialog.GetDlgItemText(D::ID_MAX_LENGTH);
        // Nothing is selected when the dialog opens, so the first key selects the first field and
        // the second key the next one. Up then carries the selection along with the field, and
        // Space toggles the field that was moved.
        Key(dialog, VK_DOWN);   // the first field
        Key(dialog, VK_DOWN);   // the second
        Press(dialog, D::ID_UP);
        Key(dialog, VK_SPACE);  // the moved field's check
        // The blanks around the number are accepted and dropped; 40 is stored.
        dialog.SetDlgItemText(D::ID_MAX_LENGTH, " 40 ");
        return IDOK;
    });
    EXPECT_EQ(shown, before) << "the header's columns, checked when visible";
    EXPECT_EQ(length, "100");
    std::vector<std::string> expected = before;
    std::swap(expected[0], expected[1]);
    // Turns the visibility round in the notation of Shown: a name gets the leading "-", and a name
    // that has it loses it.
    expected[0] = expected[0][0] == '-' ? expected[0].substr(1) : "-" + expected[0];
    EXPECT_EQ(Columns(Header()), expected);
    EXPECT_EQ(Header().GetColumnMaxWidth(), 40);
    ReadBack([&](const CDeliveryNode& read) {
        // Checked before the pointer is used. A failure here leaves only the lambda.
        ASSERT_NE(read.GetGridHeaderPtr(), nullptr);
        EXPECT_EQ(Columns(*read.GetGridHeaderPtr()), expected);
        EXPECT_EQ(read.GetGridHeaderPtr()->GetColumnMaxWidth(), 40);
    });
}

TEST_F(EMailGridDlg, OkWithoutChangesKeepsTheColumnsAndCancelKeepsEverything)
{
    // Makes the header differ from the default one. Without this the Default button would have
    // nothing to change, and the comparison of its result with the old columns would fail.
    Header().SetVisibleColumn(Header().GetColumns().front().GetName(), !Header().GetColumns().front().IsVisible());
    const std::vector<std::string> before = Columns(Header());
    Open();
    // Clears the events of the preparation, so that only those caused by the dialog count.
    m_Log.m_events.clear();
    RunFromButton([](D&) { return IDOK; });
    EXPECT_EQ(Columns(Header()), before);
    EXPECT_TRUE(m_Log.Of({19}).empty()) << "nothing of the delivery changed";

    // "Default" shows the default columns, but Cancel leaves the header.
    std::vector<std::string> defaults;
    RunFromButton([&](D& dialog) {
        Press(dialog, D::ID_DEFAULT);
        defaults = Fields(dialog);
        dialog.SetDlgItemText(D::ID_MAX_LENGTH, "12");
        return IDCANCEL;
    });
    EXPECT_NE(defaults, before);
    EXPECT_EQ(Columns(Header()), before);
    EXPECT_EQ(Header().GetColumnMaxWidth(), 100);
    // A separate header made by the same default routine serves as the measure, so the test does
    // not list the default columns itself.
    CGridHeader fresh;
    fresh.CreateDefaultEMailGridHeader(false);
    EXPECT_EQ(defaults, Columns(fresh));
    // And OK takes them.
    RunFromButton([](D& dialog) {
        Press(dialog, D::ID_DEFAULT);
        return IDOK;
    });
    EXPECT_EQ(Columns(Header()), Columns(fresh));
}

// Up and Down are enabled by the position of the selected field: neither without a selection, only
// Down on the first field, only Up on the last.
TEST_F(EMailGridDlg, TheArrowsStopAtTheEndsAndTheGridCheckDisablesTheFields)
{
    Open();
    const std::vector<std::string> before = Columns(Header());
    RunFromButton([&](D& dialog) {
        EXPECT_FALSE(On(dialog, D::ID_UP)) << "nothing selected";
        EXPECT_FALSE(On(dialog, D::ID_DOWN));
        Key(dialog, VK_HOME);
        EXPECT_FALSE(On(dialog, D::ID_UP)) << "the first field";
        EXPECT_TRUE(On(dialog, D::ID_DOWN));
        Press(dialog, D::ID_UP);
        Key(dialog, VK_END);
        EXPECT_TRUE(On(dialog, D::ID_UP));
        EXPECT_FALSE(On(dialog, D::ID_DOWN)) << "the last field";
        // Called directly, as the button is disabled here. The handler itself must stop at the
        // last field and not rely on the button's state.
        dialog.OnDown();
        EXPECT_EQ(Fields(dialog), before) << "nothing moves past the ends";
        // TVGN_LASTVISIBLE means the last expanded item of the tree, not the last one scrolled
        // into view, so this is the end of the list.
        EXPECT_EQ(dialog.GetFieldList()->GetSelectedItem(), dialog.GetFieldList()->GetNextItem(nullptr, TVGN_LASTVISIBLE));

        auto* check = dynamic_cast<CButton*>(dialog.GetDlgItem(D::ID_SHOW_GRID));
        EXPECT_EQ(check->GetCheck(), BST_CHECKED) << "shown after construction";
        // The state is set first and Press only notifies, so the handler finds the box unchecked.
        // All four controls are then off, whatever field is selected.
        check->SetCheck(BST_UNCHECKED);
        Press(dialog, D::ID_SHOW_GRID);
        for (UINT id : {D::ID_FIELDS, D::ID_MAX_LENGTH, D::ID_UP, D::ID_DOWN})
            EXPECT_FALSE(On(dialog, id)) << id;
        check->SetCheck(BST_CHECKED);
        Press(dialog, D::ID_SHOW_GRID);
        EXPECT_TRUE(On(dialog, D::ID_FIELDS));
        // Switching the grid on again must not simply enable both arrows; they follow the
        // selection, which the disabling has kept.
        EXPECT_TRUE(On(dialog, D::ID_UP)) << "the last field is still selected";
        EXPECT_FALSE(On(dialog, D::ID_DOWN));
        return IDCANCEL;
    });
}

TEST_F(EMailGridDlg, ALengthThatIsNoNumberIsRefusedAndNothingWritten)
{
    Open();
    const std::vector<std::string> before = Columns(Header());
    bool stayedOpen = false;
    m_Prompt.Clear();
    RunFromButton([&](D& dialog) {
        // Toggles the first field, so that a dialog which wrote the columns before checking the
        // number would be noticed.
        Key(dialog, VK_HOME);
        Key(dialog, VK_SPACE);
        // A digit followed by the letter O: text that only begins with a number is refused as a
        // whole.
        dialog.SetDlgItemText(D::ID_MAX_LENGTH, "4O");
        // OK is called inside the script so that the test can see the dialog still open
        // afterwards. The script then ends it with Cancel.
        dialog.OnOK();
        stayedOpen = !dialog.IsEnded();
        return IDCANCEL;
    });
    EXPECT_TRUE(stayedOpen);
    std::vector<std::string> messages;
    for (const auto& record : m_Prompt.GetRecords())
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            messages.push_back(record.text);
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(Columns(Header()), before);
    EXPECT_EQ(Header().GetColumnMaxWidth(), 100);
}

TEST_F(EMailGridDlg, TheCallerPresetsReadsAndHidesTheGridChoice)
{
    Open();
    // Built by hand instead of through the window's button, because the settings have to be made
    // before DoModal and read after it.
    CEMailGridDlg dialog(&m_Wnd, Header());
    EXPECT_EQ(dialog.GetShowGrid(), 1);
    dialog.SetShowGrid(0);
    dialog.HideOption(true);
    // Both start as true, the opposite of what is expected, so a script that did not run would
    // show.
    bool optionShown = true, fieldsOn = true;
    m_Prompt.QueueDialogScript([&](CDialog& shown) {
        optionShown = shown.GetDlgItem(D::ID_SHOW_GRID)->IsWindowVisible() != FALSE;
        fieldsOn = shown.GetDlgItem(D::ID_FIELDS)->IsWindowEnabled() != FALSE;
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(optionShown);
    EXPECT_FALSE(fieldsOn) << "the preset choice is shown";
    // With its check box hidden, the choice comes back from OK exactly as the caller set it.
    EXPECT_EQ(dialog.GetShowGrid(), 0);
}

// ---- The addresses dialog -----------------------------------------------------------------------

// The addresses dialog on a delivery of three addresses, the second the
// default, opened by the window's button.
class DeliveryAddresses : public DeliveryWnd {
protected:
    using A = CDeliveryAddresses;
    DeliveryAddresses()
    {
        m_pDelivery->AddAddress("bo@example.org");
        m_pDelivery->AddAddress("cy@example.org");
        m_pDelivery->SetDefaultAddress("bo@example.org");
    }
    // The row's text as displayed, so the default address carries its " (default)" mark here,
    // unlike in Stored.
    static std::vector<std::string> Rows(const A& dialog)
    {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.GetList()->GetItemCount(); ++i)
            out.push_back(dialog.GetList()->GetItemText(i, 0));
        return out;
    }
    static void Press(A& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
    }
    // A click on the row, with Ctrl to add it to the selection.
    static void ClickRow(A& dialog, int row, bool control = false)
    {
        // The click needs a point inside the row, so the row's rectangle is asked for and a few
        // pixels are added. The list selects on the button going down; no release is sent.
        CRect cell;
        dialog.GetList()->GetSubItemRect(row, 0, LVIR_BOUNDS, cell);
        dialog.GetList()->SendMessage(WM_LBUTTONDOWN, control ? MK_CONTROL : 0,
                                      MakePointParam(cell.left + 5, cell.top + 3));
    }
    static bool On(const A& dialog, UINT id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The x position goes into the low word and y into the high word, as mouse messages carry
    // them.
    static LPARAM MakePointParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); }
    void Run(std::function<int(A&)> script)
    {
        m_Prompt.QueueDialogScript([script](CDialog& dialog) { return script(dynamic_cast<A&>(dialog)); });
        // The script is queued before the click, which returns only after the dialog has closed
        // and the window has taken over the result.
        Click(CDeliveryWnd::ID_ADDRESSES);
    }
    std::vector<std::string> Stored() const
    {
        const CStringList& list = m_pDelivery->GetAddresses().GetStrings();
        return {list.begin(), list.end()};
    }
    // A delivery without a default address gives a null pointer. The placeholder lets that be
    // compared as text and keeps it apart from an empty address.
    std::string StoredDefault() const
    {
        const std::string* address = m_pDelivery->GetDefaultAddress();
        return address ? *address : "(none)";
    }
    // The texts of the message boxes in the order shown, so a test can check both the wording and
    // how often the user was asked.
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> out;
        for (const auto& record : m_Prompt.GetRecords())
            if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                out.push_back(record.text);
        return out;
    }
};

TEST_F(DeliveryAddresses, TheListShowsTheDefaultAndTheButtonsFollowTheSelection)
{
    Open();
    EXPECT_TRUE(Enabled(CDeliveryWnd::ID_ADDRESSES));
    Run([&](A& dialog) {
        EXPECT_EQ(Rows(dialog),
                  (std::vector<std::string>{"ann@example.org", "bo@example.org (default)", "cy@example.org"}));
        EXPECT_EQ(dialog.GetList()->GetColumnHeading(0), "E-mail Address");
        EXPECT_TRUE(dialog.GetList()->IsWindowEnabled());
        // Remove, Edit, Set as Default, by what is selected and focused.
        struct Step {
            int row;
            bool control;
            bool remove, edit, setDefault;
        };
        // The steps build on one another: the last one adds row 2 with Ctrl to row 1, selected by
        // the step before. Remove works on any selection, Edit needs a single row, and Set as
        // Default also needs that row not to be the default already.
        const Step steps[] = {
            {-1, false, false, false, false},  // nothing selected
            {0, false, true, true, true},      // one, not the default
            {1, false, true, true, false},     // the default
            {2, true, true, false, false},     // two selected
        };
        for (const Step& step : steps) {
            if (step.row >= 0)
                ClickRow(dialog, step.row, step.control);
            EXPECT_EQ(On(dialog, A::ID_REMOVE), step.remove) << step.row;
            EXPECT_EQ(On(dialog, A::ID_EDIT), step.edit) << step.row;
            EXPECT_EQ(On(dialog, A::ID_SET_DEFAULT), step.setDefault) << step.row;
        }
        return IDOK;
    });
    EXPECT_EQ(Stored(), (std::vector<std::string>{"ann@example.org", "bo@example.org", "cy@example.org"}));
}

TEST_F(DeliveryAddresses, OkWithoutChangesLeavesTheDeliveryAndTheFlagClear)
{
    Open();
    m_Log.m_events.clear();
    // Made directly, since the test asks the dialog for IsChanged after it has closed.
    CDeliveryAddresses dialog(*m_pDelivery, &m_Wnd);
    m_Prompt.QueueDialogScript([](CDialog& shown) {
        auto& addresses = dynamic_cast<A&>(shown);
        ClickRow(addresses, 0);
        // The default goes to the first address and back again. The outcome equals the start, so
        // the dialog must report no change, although the user did something.
        addresses.OnSetDefault();
        ClickRow(addresses, 1);
        addresses.OnSetDefault();   // and back
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.IsChanged());
    EXPECT_TRUE(m_Log.Of({19}).empty()) << "nothing of the delivery changed";
    EXPECT_EQ(StoredDefault(), "bo@example.org");
}

TEST_F(DeliveryAddresses, AddEditAndSetAsDefaultAreWrittenOnOkAndShownInTheWindow)
{
    Open();
    Run([&](A& dialog) {
        // Blanks and tabs around a new address are cut off. The second attempt consists of blanks
        // only and must add no row, which the list of four rows below confirms.
        dialog.SetDlgItemText(A::ID_NEW, "  dee@example.org \t");
        Press(dialog, A::ID_ADD);
        EXPECT_EQ(dialog.GetDlgItemText(A::ID_NEW), "") << "the field is emptied";
        dialog.SetDlgItemText(A::ID_NEW, "   ");
        Press(dialog, A::ID_ADD);
        // Editing the default shows it without its mark and puts the mark back.
        ClickRow(dialog, 1);
        Press(dialog, A::ID_EDIT);
        CEdit* edit = dialog.GetList()->GetEditControl();
        EXPECT_NE(edit, nullptr);
        // Leaves the script by hand, as a fatal assertion cannot be used in a lambda that returns
        // a value.
        if (!edit)
            return IDCANCEL;
        EXPECT_EQ(edit->GetWindowText(), "bo@example.org");
        edit->SetWindowText("bob@example.org");
        // Return ends the editing in place and takes over the text; the mark of the default is
        // then back in the row.
        edit->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        // An edit of another row.
        ClickRow(dialog, 2);
        Press(dialog, A::ID_EDIT);
        dialog.GetList()->GetEditControl()->SetWindowText("cyd@example.org");
        dialog.GetList()->GetEditControl()->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"ann@example.org", "bob@example.org (default)",
                                                          "cyd@example.org", "dee@example.org"}));
        ClickRow(dialog, 3);
        Press(dialog, A::ID_SET_DEFAULT);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"ann@example.org", "bob@example.org", "cyd@example.org",
                                                          "dee@example.org (default)"}));
        return IDOK;
    });
    const std::vector<std::string> expected{"ann@example.org", "bob@example.org", "cyd@example.org",
                                            "dee@example.org"};
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(StoredDefault(), "dee@example.org");
    // The window behind the dialog must show the new default too. Otherwise its next store could
    // write the old address back.
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_DEFAULT_ADDRESS), "dee@example.org");
    ReadBack([&](const CDeliveryNode& read) {
        const CStringList& list = read.GetAddresses().GetStrings();
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), expected);
        ASSERT_NE(read.GetDefaultAddress(), nullptr);
        EXPECT_EQ(*read.GetDefaultAddress(), "dee@example.org");
    });
}

// Covers three removals in one dialog: a refused one, one of two rows that include the default,
// and one of the last address.
TEST_F(DeliveryAddresses, RemovingAsksAndTheFirstLeftBecomesTheDefault)
{
    Open();
    m_Prompt.Clear();
    Run([&](A& dialog) {
        ClickRow(dialog, 2);
        // The answer applies to the next question only. The later removals have no answer queued
        // and go through.
        m_Prompt.QueueAnswer(IDCANCEL);
        Press(dialog, A::ID_REMOVE);
        EXPECT_EQ(dialog.GetAddresses().size(), 3u) << "Cancel removes nothing";
        ClickRow(dialog, 1);
        ClickRow(dialog, 2, true);
        Press(dialog, A::ID_REMOVE);
        EXPECT_EQ(Rows(dialog), std::vector<std::string>{"ann@example.org (default)"});
        ClickRow(dialog, 0);
        Press(dialog, A::ID_REMOVE);
        // With the last address gone the list is of no use, so it is disabled, and the focus moves
        // to the field for a new address. The default's index becomes -1.
        EXPECT_FALSE(dialog.GetList()->IsWindowEnabled()) << "no address left";
        EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(A::ID_NEW));
        EXPECT_EQ(dialog.GetDefault(), -1);
        return IDOK;
    });
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Remove e-mail address?", "Remove e-mail addresses?",
                                                      "Remove e-mail address?"}));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(StoredDefault(), "(none)");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CDeliveryWnd::ID_DEFAULT_ADDRESS), "");
}

// Unlike above, two addresses remain here. The new default is the first of the list, not the row
// that moved into the gap.
TEST_F(DeliveryAddresses, RemovingTheDefaultWithOthersLeftMakesTheFirstTheDefault)
{
    Open();
    Run([&](A& dialog) {
        ClickRow(dialog, 1);
        Press(dialog, A::ID_REMOVE);
        return IDOK;
    });
    EXPECT_EQ(Stored(), (std::vector<std::string>{"ann@example.org", "cy@example.org"}));
    EXPECT_EQ(StoredDefault(), "ann@example.org");
}

// The dialog works on its own list until OK. A removal and an addition are both made here, and
// neither may reach the delivery.
TEST_F(DeliveryAddresses, CancelLeavesTheDelivery)
{
    Open();
    Run([&](A& dialog) {
        ClickRow(dialog, 0);
        Press(dialog, A::ID_REMOVE);
        dialog.SetDlgItemText(A::ID_NEW, "zed@example.org");
        Press(dialog, A::ID_ADD);
        return IDCANCEL;
    });
    EXPECT_EQ(Stored(), (std::vector<std::string>{"ann@example.org", "bo@example.org", "cy@example.org"}));
    EXPECT_EQ(StoredDefault(), "bo@example.org");
}

}  // namespace
