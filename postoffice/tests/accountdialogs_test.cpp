// The account dialogs without a display: what they show of an account,
// what they refuse and what OK writes back; the password prompt.
#include "corestore/mail/QBXMailAccount.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "postoffice/AccountDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Props = CMailAccountPropertiesDlg;
using Advanced = CMailAccountAdvancedPropertiesDlg;

// Each test starts from a fresh, completely filled account and drives a dialog without a user. A
// test queues a script, calls DoModal, and the script runs while the dialog is open, where it
// reads and sets controls. What it reads goes into locals captured by reference, which the test
// compares after DoModal has returned. The script's return value names the button that ends the
// dialog, and an OK that is refused shows up as IDCANCEL.
class AccountDialogs : public ::testing::Test {
protected:
    AccountDialogs()
    {
        // Tests compare against these values literally, for instance "Home" and "Secret-1" after a
        // refusal, so a change here has to be followed there.
        m_Account.SetName("Home");
        m_Account.SetUserName("Alice Example");
        m_Account.SetAddress("alice@example.org");
        m_Account.SetReplyTo("replies@example.org");
        m_Account.SetIncomingServer("pop.example.org");
        m_Account.SetIncomingLogin("alice");
        m_Account.SetIncomingPassword("Secret-1");
        m_Account.SetRememberIncomingPassword(true);
        m_Account.SetOutgoingServer("smtp.example.org");
        m_Account.SetIncludeIntoReceiveAll(true);
        m_Account.SetAutoReceiveMail(true);
        m_Account.SetAutoReceiveTimeout(15);
        // The local network is the starting connection, which is why the dial-up wait box is
        // expected to be disabled.
        m_Account.SetConnectionName(CQBXMailAccount::kLocalAreaNetwork);
    }

    // The texts of the message boxes so far, in the order they came. Dialogs are recorded too and
    // are skipped here, so comparing with a one-element vector also proves that no second message
    // appeared.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_Prompt.GetRecords())
            if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                texts.push_back(record.text);
        return texts;
    }
    // The three helpers below use the control without testing for null: the id must belong to a
    // control of the open dialog, and for Button and Combo to one of that class.
    static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static CButton& Button(CDialog& d, UINT id) { return *dynamic_cast<CButton*>(d.GetDlgItem(id)); }
    static CComboBox& Combo(CDialog& d, UINT id) { return *dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }
    // Clicks a check box or radio button as the user would: its state turns
    // and its parent hears of it.
    static void Click(CDialog& d, UINT id, int check)
    {
        // The state is set before the message goes out, so a handler that reads the button finds
        // the new state. The message carries the id in its low word and the notification in its
        // high word, as Windows sends it.
        Button(d, id).SetCheck(check);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CQBXMailAccount m_Account;
};

// One case of the required-field test: what is typed into the dialog and what must come of it. The
// name becomes the last part of the test's name, where googletest allows only letters, digits and
// underscores.
struct RequiredRow {
    const char* name;
    const char* accountName;
    const char* address;
    const char* server;
    bool bRemember;
    const char* password;
    const char* message;   // null: accepted
    UINT focus;            // the field that gets the focus on a refusal
};

// Takes over the filled account and the helpers, and adds the row as the test's parameter.
class AccountRequiredFields : public AccountDialogs, public ::testing::WithParamInterface<RequiredRow> {};

TEST_P(AccountRequiredFields, AreAskedForInTheirOrderAndARefusalKeepsTheDialogAndTheAccount)
{
    const RequiredRow& row = GetParam();
    Props dialog;
    dialog.SetAccount(&m_Account);
    // The controls go with the dialog: the focus is read while it runs.
    int nFocusId = -1;
    // OK is sent as a message instead of being returned, because the focus set by a refusal can
    // only be read before the dialog closes. The return value then follows the outcome: a dialog
    // that is still open after its OK was refused, and the script cancels it.
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SetDlgItemText(Props::kAccountNameId, row.accountName);
        d.SetDlgItemText(Props::kAddressId, row.address);
        d.SetDlgItemText(Props::kIncomingServerId, row.server);
        // The box is clicked before the password is typed, because unchecking it empties the
        // password field.
        Click(d, Props::kRememberPasswordId, row.bRemember ? BST_CHECKED : BST_UNCHECKED);
        d.SetDlgItemText(Props::kPasswordId, row.password);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (const CWnd* pFocus = CWnd::GetFocus())
            nFocusId = pFocus->GetDlgCtrlID();
        return d.IsEnded() ? IDOK : IDCANCEL;
    });
    const INT_PTR result = dialog.DoModal();
    // A refusal must leave the account whole, so both a field that was checked and the password
    // are compared with the fixture's values.
    if (row.message) {
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{row.message});
        EXPECT_EQ(nFocusId, static_cast<int>(row.focus));
        EXPECT_EQ(m_Account.GetName(), "Home");
        EXPECT_EQ(m_Account.GetIncomingPassword(), "Secret-1");
    } else {
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_EQ(m_Account.GetName(), row.accountName);
        EXPECT_EQ(m_Account.GetIncomingPassword(), row.password);
        EXPECT_EQ(m_Account.GetRememberIncomingPassword(), row.bRemember);
    }
}

// Each refused row fills the fields that are checked before its own, so the rows together fix the
// order: account name, address, server, password. The first row leaves three fields empty and
// still expects one message, which shows that checking stops at the first failure. Messages are
// compared letter by letter, so a change to a dialog's text must be made here as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, AccountRequiredFields,
    ::testing::Values(
        RequiredRow{"AllThreeEmptyNamesTheAccountNameOnly", "", "", "", true, "pw", "Account Name couldn't be empty.",
                    Props::kAccountNameId},
        RequiredRow{"NoAddress", "Work", "", "", true, "pw", "E-Mail Address couldn't be empty.", Props::kAddressId},
        RequiredRow{"NoServer", "Work", "w@example.org", "", true, "pw", "Incomging Server Name couldn't be empty.",
                    Props::kIncomingServerId},
        RequiredRow{"RememberedButEmptyPassword", "Work", "w@example.org", "pop.example.org", true, "",
                    "Please, enter password.", Props::kPasswordId},
        RequiredRow{"NotRememberedNeedsNoPassword", "Work", "w@example.org", "pop.example.org", false, "", nullptr, 0},
        RequiredRow{"Complete", "Work", "w@example.org", "pop.example.org", true, "New-2", nullptr, 0}),
    [](const ::testing::TestParamInfo<RequiredRow>& info) { return std::string(info.param.name); });

// Fields that the script leaves alone must come back from OK unchanged, and the three it changes
// must be stored.
TEST_F(AccountDialogs, PropertiesShowTheAccountAndOkWritesWhatWasChanged)
{
    Props dialog;
    dialog.SetAccount(&m_Account);
    std::vector<std::string> shown;
    // Both start as the opposite of what is expected, so the test fails if the script does not
    // run.
    bool bMinutesEnabled = false, bWaitEnabled = true;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        // The order of the ids is the order of the expected texts further down; the two lists must
        // be changed together.
        for (UINT id : {Props::kAccountNameId, Props::kUserNameId, Props::kAddressId, Props::kReplyToId,
                        Props::kIncomingServerId, Props::kIncomingUserId, Props::kPasswordId,
                        Props::kOutgoingServerId, Props::kAutoCheckMinutesId})
            shown.push_back(d.GetDlgItemText(id));
        bMinutesEnabled = Enabled(d, Props::kAutoCheckMinutesId);
        bWaitEnabled = Enabled(d, Props::kWaitForDialUpId);
        d.SetDlgItemText(Props::kReplyToId, "");
        d.SetDlgItemText(Props::kAutoCheckMinutesId, "30");
        // Only this box is cleared. Automatic receiving is a setting of its own and is expected to
        // stay on.
        Click(d, Props::kReceiveAllId, BST_UNCHECKED);
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<std::string>{"Home", "Alice Example", "alice@example.org", "replies@example.org",
                                                "pop.example.org", "alice", "Secret-1", "smtp.example.org", "15"}));
    EXPECT_TRUE(bMinutesEnabled);
    EXPECT_FALSE(bWaitEnabled);   // a local network waits for no dial-up
    EXPECT_EQ(m_Account.GetReplyTo(), "");
    // The field's text "30" comes back as the number 30.
    EXPECT_EQ(m_Account.GetAutoReceiveTimeout(), 30);
    EXPECT_FALSE(m_Account.GetIncludeIntoReceiveAll());
    EXPECT_TRUE(m_Account.GetAutoReceiveMail());
    EXPECT_EQ(m_Account.GetIncomingPassword(), "Secret-1");
    EXPECT_EQ(m_Account.GetConnectionName(), CQBXMailAccount::kLocalAreaNetwork);
}

// A password that the account holds but is not to remember must not appear in the dialog, and OK
// clears it from the account.
TEST_F(AccountDialogs, WithoutRememberingThePasswordFieldIsEmptyAndDisabled)
{
    m_Account.SetRememberIncomingPassword(false);
    // Gives the account a password to hide; with an empty one the checks for an empty field would
    // prove nothing.
    m_Account.SetIncomingPassword("Typed-at-the-prompt");
    Props dialog;
    dialog.SetAccount(&m_Account);
    // The question mark can't be mistaken for the expected empty text, so a script that did not
    // run is noticed.
    std::string shown = "?";
    std::vector<bool> enabled, afterCheck, afterUncheck;
    std::string afterUncheckText = "?";
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        shown = d.GetDlgItemText(Props::kPasswordId);
        // The label and both notes are checked along with the field, since all four are enabled
        // and disabled together.
        for (UINT id : {Props::kPasswordId, Props::kPasswordLabelId, Props::kPasswordNoteId,
                        Props::kBlankPasswordNoteId})
            enabled.push_back(Enabled(d, id));
        Click(d, Props::kRememberPasswordId, BST_CHECKED);
        for (UINT id : {Props::kPasswordId, Props::kPasswordLabelId, Props::kPasswordNoteId,
                        Props::kBlankPasswordNoteId})
            afterCheck.push_back(Enabled(d, id));
        d.SetDlgItemText(Props::kPasswordId, "Half-typed");
        // Unchecking again empties what was typed.
        Click(d, Props::kRememberPasswordId, BST_UNCHECKED);
        afterUncheckText = d.GetDlgItemText(Props::kPasswordId);
        afterUncheck.push_back(Enabled(d, Props::kPasswordId));
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(afterCheck, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(afterUncheckText, "");
    EXPECT_EQ(afterUncheck, std::vector<bool>{false});
    EXPECT_TRUE(MessageTexts().empty());   // OK did not ask for it
    EXPECT_FALSE(m_Account.GetRememberIncomingPassword());
    // Neither the password held before nor the half-typed one is stored.
    EXPECT_EQ(m_Account.GetIncomingPassword(), "");
}

// A stored connection name that the list does not offer falls back to the local network, and OK
// makes that choice lasting.
TEST_F(AccountDialogs, AConnectionNoLongerActiveShowsTheLocalNetworkAndOkStoresIt)
{
    m_Account.SetConnectionName("A dial-up link that is gone");
    // Set so that the test can tell whether falling back to another connection also drops this
    // setting.
    m_Account.SetWaitForDialupConnection(true);
    Props dialog;
    dialog.SetAccount(&m_Account);
    std::string selected;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        CComboBox& box = Combo(d, Props::kConnectionId);
        // The selected entry is read as text, so the test does not depend on its position in the
        // list.
        box.GetLBText(box.GetCurSel(), selected);
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(selected, CQBXMailAccount::kLocalAreaNetwork);
    EXPECT_EQ(m_Account.GetConnectionName(), CQBXMailAccount::kLocalAreaNetwork);
    // Nothing else of the account is lost.
    EXPECT_TRUE(m_Account.GetWaitForDialupConnection());
    EXPECT_EQ(m_Account.GetIncomingServer(), "pop.example.org");
}

// Starts as IMAP and switches to POP3, so both the first filling of the dialog and the later
// change of the group's title are seen.
TEST_F(AccountDialogs, TheProtocolNamesTheIncomingGroupAndIsStored)
{
    m_Account.SetPOP3Server(false);
    Props dialog;
    dialog.SetAccount(&m_Account);
    std::string title, titleAfter;
    int index = -1;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        title = d.GetDlgItemText(Props::kIncomingGroupId);
        index = Combo(d, Props::kProtocolId).GetCurSel();
        Combo(d, Props::kProtocolId).SetCurSel(0);
        // Setting the selection from code sends no notification in Windows, so the test sends the
        // one a user's choice would cause; the title follows from it.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kProtocolId, CBN_SELCHANGE), 0);
        titleAfter = d.GetDlgItemText(Props::kIncomingGroupId);
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Entry 1 is IMAP and entry 0 is POP3. The test selects by index, so reordering the list would
    // break it.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(title, " &Incoming mail server (IMAP) ");
    EXPECT_EQ(titleAfter, " &Incoming mail server (POP3) ");
    EXPECT_TRUE(m_Account.POP3Server());
}

// The Advanced button first stores the properties as OK would. Only when they are accepted does
// the second dialog open.
TEST_F(AccountDialogs, AdvancedCommitsFirstAndOpensOnlyWhenThatSucceeds)
{
    Props dialog;
    dialog.SetAccount(&m_Account);
    // Scripts are used in the order they are queued: this one serves the properties dialog, the
    // next one the advanced dialog opened from it. The second script runs inside the second click,
    // before that SendMessage returns.
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SetDlgItemText(Props::kAccountNameId, "");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kAdvancedId, BN_CLICKED), 0);   // refused: no dialog
        d.SetDlgItemText(Props::kAccountNameId, "Renamed");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kAdvancedId, BN_CLICKED), 0);   // commits, opens
        return IDCANCEL;
    });
    std::string advancedTitle;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        advancedTitle = d.GetWindowText();
        return IDCANCEL;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // One message only: the first click was refused for the empty name, and the second passed
    // without complaint.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Account Name couldn't be empty."});
    EXPECT_EQ(advancedTitle, "E-mail account: advanced options");
    // The commit before the advanced dialog stays, though the dialog was cancelled.
    EXPECT_EQ(m_Account.GetName(), "Renamed");
}

// The signature dialog writes to the account on its own OK, independent of how the properties
// dialog ends.
TEST_F(AccountDialogs, TheSignatureTextsComeFromTheAccountAndGoBackOnOkOnly)
{
    m_Account.SetSignatureBegin("Hello,");
    m_Account.SetSignatureEnd("-- \nAlice");
    Props dialog;
    dialog.SetAccount(&m_Account);
    std::vector<std::string> shown;
    // Opens the signature dialog twice in a row. The two scripts queued after this one serve those
    // two openings, the first ending in OK and the second in Cancel.
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kSignatureId, BN_CLICKED), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kSignatureId, BN_CLICKED), 0);
        return IDCANCEL;
    });
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        // Read at the first opening, before anything is changed, so these are the account's own
        // texts.
        shown = {d.GetWindowText(), d.GetDlgItemText(CMailAccountSignatureDlg::kBeforeId),
                 d.GetDlgItemText(CMailAccountSignatureDlg::kAfterId)};
        d.SetDlgItemText(CMailAccountSignatureDlg::kAfterId, "Cheers");
        return IDOK;
    });
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SetDlgItemText(CMailAccountSignatureDlg::kBeforeId, "Not kept");
        return IDCANCEL;
    });
    dialog.DoModal();
    EXPECT_EQ(shown, (std::vector<std::string>{"Signature", "Hello,", "-- \nAlice"}));
    // The text before the message keeps its first value, since the dialog in which it was changed
    // was cancelled. The text after it holds "Cheers" although the properties dialog itself ended
    // with Cancel.
    EXPECT_EQ(m_Account.GetSignatureBegin(), "Hello,");
    EXPECT_EQ(m_Account.GetSignatureEnd(), "Cheers");
}

// SetAccount is left out on purpose. The dialog must then work from its own fields and not reach
// for an account.
TEST_F(AccountDialogs, WithoutAnAccountThePropertiesStillCheckTheFields)
{
    Props dialog;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Props::kSignatureId, BN_CLICKED), 0);   // nothing without an account
        d.SetDlgItemText(Props::kAccountNameId, "New");
        d.SetDlgItemText(Props::kAddressId, "n@example.org");
        d.SetDlgItemText(Props::kIncomingServerId, "pop.example.org");
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // A signature dialog or a message box would each have added a record, so one record rules out
    // both.
    EXPECT_EQ(m_Prompt.GetRecords().size(), 1u);   // the properties dialog itself only
    // With no account to write to, the typed name is found in the dialog's own member.
    EXPECT_EQ(dialog.m_sAccountName, "New");
}

// The account keeps the time-out in milliseconds and the slider moves in steps of 30 seconds:
// 90000 is 90 seconds and position 3, and position 5 is 150 seconds, stored as 150000.
TEST_F(AccountDialogs, TheTimeOutSliderCountsHalfMinutes)
{
    m_Account.SetTimeout(90000);
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    int position = 0;
    std::string label, moved;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        auto* pSlider = dynamic_cast<CSliderCtrl*>(d.GetDlgItem(Advanced::kTimeoutId));
        position = pSlider->GetPos();
        label = d.GetDlgItemText(Advanced::kTimeoutLabelId);
        pSlider->SetPos(5);
        // Moving the slider from code does not tell the dialog, so the scroll message is sent by
        // hand, with the slider's handle as the sender. The label is expected to change with it.
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), reinterpret_cast<LPARAM>(pSlider->GetSafeHwnd()));
        moved = d.GetDlgItemText(Advanced::kTimeoutLabelId);
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(label, "90 seconds");
    EXPECT_EQ(moved, "150 seconds");
    EXPECT_EQ(m_Account.GetTimeout(), 150000);
}

// Without TLS the password would go in clear: OK asks first; No keeps the
// dialog (and the account as it was), Yes lets the account allow it.
TEST_F(AccountDialogs, SwitchingTlsOffAsksBeforeThePasswordMayGoInClear)
{
    // Runs the same steps once for each answer. The loop sets both account values anew, so the
    // second round does not depend on the first.
    for (const int answer : {IDNO, IDYES}) {
        // Drops what the round before recorded; otherwise the question would be counted twice in
        // the second round.
        m_Prompt.Clear();
        m_Account.SetIncomingServerUsesSSL(true);
        m_Account.SetAllowPlainPassword(false);
        Advanced dialog;
        dialog.SetAccount(&m_Account);
        m_Prompt.QueueDialogScript([&](CDialog& d) {
            Click(d, Advanced::kIncomingSSLId, BST_UNCHECKED);
            return IDOK;
        });
        // Answers the message box that OK brings up, so it must be queued before DoModal starts.
        m_Prompt.QueueAnswer(answer);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(MessageTexts(), std::vector<std::string> {Advanced::kPlainPasswordQuestion});
        EXPECT_EQ(result, answer == IDYES ? IDOK : IDCANCEL);
        // Yes stores both changes, TLS off and the plain password allowed. No stores neither, and
        // the result is IDCANCEL.
        EXPECT_EQ(m_Account.GetIncomingServerUsesSSL(), answer != IDYES);
        EXPECT_EQ(m_Account.GetAllowPlainPassword(), answer == IDYES);
    }
}

// One case of the days test; stored is what the account must hold afterwards, whether or not OK
// was accepted.
struct DaysRow {
    const char* name;
    bool bRemoveAfter;
    const char* days;
    const char* message;   // null: accepted
    int stored;
};

// A fixture of its own, because the parameter type differs from that of the required fields.
class AccountDays : public AccountDialogs, public ::testing::WithParamInterface<DaysRow> {};

TEST_P(AccountDays, AreStoredOnlyWhenRemovalIsCheckedAndWithinTheirRange)
{
    const DaysRow& row = GetParam();
    m_Account.SetIncomingServerUsesSSL(true);
    m_Account.SetStoreMessagesOnServer(true);
    // 7 is used by none of the typed values, so a 7 at the end means that the account was not
    // written, while 0 means that the box was unchecked.
    m_Account.SetDaysToKeepMessage(7);
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        // The box decides whether the text counts: unchecked, the field may hold anything, even
        // "many", and 0 is stored.
        Click(d, Advanced::kRemoveAfterId, row.bRemoveAfter ? BST_CHECKED : BST_UNCHECKED);
        d.SetDlgItemText(Advanced::kDaysId, row.days);
        return IDOK;
    });
    const INT_PTR result = dialog.DoModal();
    if (row.message) {
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{row.message});
    } else {
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(MessageTexts().empty());
    }
    EXPECT_EQ(m_Account.GetDaysToKeepMessage(), row.stored);
}

// 100 and 101 lie on the two sides of the upper limit. "4x" must be refused as a whole and not
// read as 4. Both refused rows expect the 7 set before the dialog opened.
INSTANTIATE_TEST_SUITE_P(
    Rows, AccountDays,
    ::testing::Values(DaysRow{"UncheckedStoresZeroWhateverTheField", false, "42", nullptr, 0},
                      DaysRow{"UncheckedIgnoresAFieldThatIsNoNumber", false, "many", nullptr, 0},
                      DaysRow{"CheckedStoresTheDays", true, "42", nullptr, 42},
                      DaysRow{"CheckedHundredIsTheMost", true, "100", nullptr, 100},
                      DaysRow{"CheckedOverAHundredIsRefused", true, "101",
                              "Please enter an integer between 0 and 100.", 7},
                      DaysRow{"CheckedNoNumberIsRefused", true, "4x", "Please enter an integer between 0 and 100.",
                              7}),
    [](const ::testing::TestParamInfo<DaysRow>& info) { return std::string(info.param.name); });

// Follows the port fields through a chain of changes. Switching a secure connection puts that
// protocol's usual port in the field, in place of a port that was set by hand.
TEST_F(AccountDialogs, PortsFollowTheSecureConnectionsAndTheDefaults)
{
    m_Account.SetIncomingPort(2110);
    m_Account.SetOutgoingPort(2525);
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    std::vector<std::string> ports;
    // Adds both ports as one text, incoming before outgoing, so each step of the script leaves one
    // entry to compare.
    const auto note = [&](CDialog& d) {
        ports.push_back(d.GetDlgItemText(Advanced::kIncomingPortId) + "/" +
                        d.GetDlgItemText(Advanced::kOutgoingPortId));
    };
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        note(d);
        Click(d, Advanced::kIncomingSSLId, BST_CHECKED);
        Click(d, Advanced::kOutgoingSSLId, BST_CHECKED);
        note(d);
        Click(d, Advanced::kIncomingSSLId, BST_UNCHECKED);
        Click(d, Advanced::kOutgoingSSLId, BST_UNCHECKED);
        note(d);
        // An unusual port is typed first, so that the default button has something to replace.
        d.SetDlgItemText(Advanced::kIncomingPortId, "7");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Advanced::kSetDefaultId, BN_CLICKED), 0);
        note(d);
        // The last change touches the incoming side only, so the stored ports differ in kind: 995
        // for the secure incoming connection and 25 for the plain outgoing one.
        Click(d, Advanced::kIncomingSSLId, BST_CHECKED);
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The four entries are the ports as stored, with both connections secure, with both plain
    // again, and after the default button. The third shows that 2110 and 2525 do not come back.
    EXPECT_EQ(ports, (std::vector<std::string>{"2110/2525", "995/465", "110/25", "110/25"}));
    EXPECT_EQ(m_Account.GetIncomingPort(), 995);
    EXPECT_EQ(m_Account.GetOutgoingPort(), 25);
    EXPECT_TRUE(m_Account.GetIncomingServerUsesSSL());
    EXPECT_FALSE(m_Account.GetOutgoingServerUsesSSL());
}

// 65536 is the first value above the range, which ends at 65535, the largest 16-bit port number.
TEST_F(AccountDialogs, APortOutsideItsRangeIsRefused)
{
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SetDlgItemText(Advanced::kOutgoingPortId, "65536");
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please enter an integer between 1 and 65535."});
    // The fixture sets no outgoing port, so 25 is the account's own default and shows that nothing
    // was written.
    EXPECT_EQ(m_Account.GetOutgoingPort(), 25);
}

// For IMAP the texts and the default port must change, and the POP3 login before sending must not
// be on offer.
TEST_F(AccountDialogs, AnImapAccountNamesItsServerAndOffersNoPop3BeforeSmtp)
{
    m_Account.SetPOP3Server(false);
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    std::vector<std::string> texts;
    // Starts as true because false is expected, so the check can't pass without the script.
    bool bPop3First = true;
    std::string port;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        texts = {d.GetDlgItemText(Advanced::kIncomingGroupId), d.GetDlgItemText(Advanced::kIncomingPortLabelId)};
        bPop3First = Enabled(d, Advanced::kPop3BeforeSmtpId);
        // On and off again makes the dialog fill in the port for a plain IMAP connection, 143,
        // whatever the field held before.
        Click(d, Advanced::kIncomingSSLId, BST_CHECKED);
        Click(d, Advanced::kIncomingSSLId, BST_UNCHECKED);
        port = d.GetDlgItemText(Advanced::kIncomingPortId);
        return IDCANCEL;
    });
    dialog.DoModal();
    EXPECT_EQ(texts, (std::vector<std::string>{"Incoming mail server (IMAP)", "&Incoming mail server (IMAP):"}));
    EXPECT_FALSE(bPop3First);
    EXPECT_EQ(port, "143");
}

// Checks that dependent fields wake up with the choice they belong to, and that what is typed
// there then reaches the account.
TEST_F(AccountDialogs, TheSmtpLoginFieldsServeOnlyTheLoginWithChoice)
{
    // These two settings put both groups of dependent fields to sleep at the start: no separate
    // SMTP login, and no messages left on the server.
    m_Account.SetAuthenticationType(2);
    m_Account.SetStoreMessagesOnServer(false);
    Advanced dialog;
    dialog.SetAccount(&m_Account);
    std::vector<bool> before, after;
    // The first four belong to the separate SMTP login, the last three to leaving messages on the
    // server. Both result lists follow this order.
    const std::vector<UINT> ids{Advanced::kSmtpUserId, Advanced::kSmtpPasswordId, Advanced::kSmtpRememberId,
                                Advanced::kSmtpSPAId, Advanced::kRemoveAfterId, Advanced::kDaysId,
                                Advanced::kLastCountId};
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        for (UINT id : ids)
            before.push_back(Enabled(d, id));
        // Setting one radio button from code does not clear its neighbour, as a user's click
        // would, so the old choice is cleared by hand.
        Button(d, Advanced::kIncomingLoginId).SetCheck(BST_UNCHECKED);
        Click(d, Advanced::kOwnLoginId, BST_CHECKED);
        // The boxes are clicked from the outside in: leaving messages on the server first, then
        // the two limits that depend on it, each with its own number field.
        Click(d, Advanced::kLeaveOnServerId, BST_CHECKED);
        Click(d, Advanced::kRemoveAfterId, BST_CHECKED);
        Click(d, Advanced::kKeepOnlyId, BST_CHECKED);
        for (UINT id : ids)
            after.push_back(Enabled(d, id));
        d.SetDlgItemText(Advanced::kSmtpUserId, "sender");
        d.SetDlgItemText(Advanced::kSmtpPasswordId, "Smtp-Secret");
        d.SetDlgItemText(Advanced::kDaysId, "3");
        d.SetDlgItemText(Advanced::kLastCountId, "50");
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(before, (std::vector<bool>{false, false, false, false, false, false, false}));
    EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, true, true, true}));
    // Choosing the separate login is stored as type 3, in place of the 2 set at the start.
    EXPECT_EQ(m_Account.GetAuthenticationType(), 3);
    EXPECT_EQ(m_Account.GetOutgoingLogin(), "sender");
    EXPECT_EQ(m_Account.GetOutgoingPassword(), "Smtp-Secret");
    EXPECT_TRUE(m_Account.GetStoreMessagesOnServer());
    EXPECT_EQ(m_Account.GetDaysToKeepMessage(), 3);
    EXPECT_EQ(m_Account.GetKeepLastNMails(), 1);
    EXPECT_EQ(m_Account.GetLastNMails(), 50);
}

// An empty password is refused with a message and the prompt stays open; a typed one is accepted
// and handed over in the dialog's member.
TEST_F(AccountDialogs, ThePasswordPromptNamesTheAccountAndWantsAPassword)
{
    CAskAccountPassword dialog;
    dialog.m_sAccountName = "Home";
    std::string shownName, title;
    bool bOpenAfterEmptyOk = false;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        title = d.GetWindowText();
        shownName = d.GetDlgItemText(CAskAccountPassword::kAccountNameId);
        // This first OK is sent as a message so that the script goes on running after the refusal
        // and can look at the dialog again.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        bOpenAfterEmptyOk = !d.IsEnded();
        d.SetDlgItemText(CAskAccountPassword::kPasswordId, "Typed-3");
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Enter Password");
    EXPECT_EQ(shownName, "Home");
    EXPECT_TRUE(bOpenAfterEmptyOk);
    // Compared before the second prompt runs, so only the message of the first one is counted.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please, enter password."});
    EXPECT_EQ(dialog.m_sPassword, "Typed-3");

    // Nobody to type: an empty OK keeps it open, so it ends cancelled.
    CAskAccountPassword unanswered;
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

}  // namespace
