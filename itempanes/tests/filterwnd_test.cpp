// The filter window: the controls against the filter's flags and texts, the
// save only when the form base saves; a rule that does not read as a whole
// refused with the parser's message and the stored rule kept; Forward
// without recipients opening the recipients query, its OK taking the list
// and its other ends asking the host; an action outside the four kept; a
// read-only filter's texts selectable but not editable.
#include "itempanes/EMailGridDlg.h"
#include "itempanes/FilterWnd.h"
#include "itempanes/RecipientsQuery.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/managers/ContextMgr.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/FilterRuleParser.h"
#include "corestore/tree/GridHeader.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

// Stands in for the host: both overrides only record the request and report success, so a test can
// compare the recorded ids and kinds with what the window should have asked for.
class CHostFrame : public CPoolFrame {
public:
    bool SelectNode(const CQBXID& id) override
    {
        m_shown.push_back(id);
        return true;
    }
    bool CreateItemOfKind(int kind) override
    {
        m_made.push_back(kind);
        return true;
    }
    std::vector<CQBXID> m_shown;
    std::vector<int> m_made;
};

// The constructor builds the nodes but opens no window, so a test can still change the filter or
// the document's mode and have Open() load that state. The node pointers are plain pointers that
// the fixture never deletes.
class FilterWnd : public WindowFixture {
protected:
    FilterWnd()
    {
        // The captions of deliveries ask the default context.
        Doc().GetContextManager().GetDefaultContext();
        m_pFilter = dynamic_cast<CEmailFilterNode*>(Doc().CreateNode(NT_EMAIL_FILTER, true));
        m_pFilter->SetCaption("Invoices");
        m_pFilter->SetText("invoice");
        m_File.GetFileItem()->AddNode(m_pFilter);
        // This is the only delivery the fixture adds, which is why the tests can select row 0 of
        // the query's source list and expect Ann.
        m_pAnn = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
        m_pAnn->SetCaption("Ann Smith");
        m_pAnn->SetDefaultAddress("ann@example.org");
        m_File.GetFileItem()->AddNode(m_pAnn);
    }
    ~FilterWnd() override
    {
        // Runs before the members and the base fixture are destroyed, so the container is still
        // there when its child window goes. The handle check covers a window that was never
        // created.
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    void Open()
    {
        // The node, container and frame are handed over before Create, and the tests read filled
        // controls straight after Open() returns.
        m_Wnd.SetNode(m_pFilter);
        m_Wnd.SetContainer(&m_Container);
        m_Wnd.SetQBXFrame(&m_Host);
        ASSERT_TRUE(m_Wnd.Create(0, 0, RECT{0, 0, 700, 800}, &m_Container, 2));
    }
    CButton* Button(UINT id) { return dynamic_cast<CButton*>(m_Wnd.GetDlgItem(id)); }
    // Packs the message as a control does: id in the low word, notification code in the high word,
    // the control's handle in lParam. SendMessage returns only after the handler has run, so a
    // test can check the result on the next line.
    void Notify(UINT id, UINT code)
    {
        m_Wnd.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_Wnd.GetDlgItem(id)->GetSafeHwnd()));
    }
    void Click(UINT id)
    {
        // The message alone would not change the button, so the check state is set first and the
        // handler then finds the new state. A radio button is chosen within its group; any other
        // button is toggled, so a second Click on a check box takes the first one back.
        CButton* button = Button(id);
        if (button->GetButtonStyle() == BS_AUTORADIOBUTTON)
            ui::CheckRadioOfGroup(*button);
        else
            button->SetCheck(button->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        Notify(id, BN_CLICKED);
    }
    // Replaces the control's whole text instead of adding to it, then reports the change.
    void Type(UINT id, const std::string& text)
    {
        m_Wnd.SetDlgItemText(id, text);
        Notify(id, EN_CHANGE);
    }
    bool Checked(UINT id) { return Button(id)->GetCheck() == BST_CHECKED; }
    bool Enabled(UINT id) { return m_Wnd.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CHostFrame m_Host;
    CEmailFilterNode* m_pFilter = nullptr;
    CDeliveryNode* m_pAnn = nullptr;
    CFilterWnd m_Wnd;
};

TEST_F(FilterWnd, TheControlsAreStoredWhenTheFormSaves)
{
    Open();
    EXPECT_EQ(m_Wnd.GetDlgItemText(CFilterWnd::ID_RULE), "invoice");
    EXPECT_TRUE(Checked(CFilterWnd::ID_CONTAINS));
    EXPECT_FALSE(Enabled(CFilterWnd::ID_REPLY_TEXT));
    Click(CFilterWnd::ID_SUBJECT);
    Click(CFilterWnd::ID_FROM);
    Click(CFilterWnd::ID_NOT_CONTAINS);
    Click(CFilterWnd::ID_MATCH_CASE);
    Click(CFilterWnd::ID_REPLY);
    EXPECT_TRUE(Enabled(CFilterWnd::ID_REPLY_TEXT)) << "Reply enables its text";
    Type(CFilterWnd::ID_REPLY_TEXT, "Thank you");
    Type(CFilterWnd::ID_RULE, "invoice OR bill > 1");
    Click(CFilterWnd::ID_WAIT);
    Type(CFilterWnd::ID_HOURS, "3");
    // Up to here the edits live in the controls alone: the form is dirty while the node still
    // holds the old rule.
    EXPECT_TRUE(m_Wnd.IsDirty());
    EXPECT_EQ(m_pFilter->GetText(), "invoice") << "not before the form saves";
    m_Wnd.SaveContent();
    EXPECT_EQ(m_pFilter->GetText(), "invoice OR bill > 1");
    EXPECT_EQ(m_pFilter->GetReplyText(), "Thank you");
    // The whole flag word is compared, so a bit too many fails as well as a missing one.
    // ID_NOT_CONTAINS adds no flag of its own to the expected value.
    EXPECT_EQ(m_pFilter->GetEmailFilterFlagsDWORD(),
              CEmailFilterNode::kFilterFlagsGroup | CEmailFilterNode::FF_TEST_SUBJECT | CEmailFilterNode::FF_TEST_FROM |
                  CEmailFilterNode::FF_MATCH_CASE | CEmailFilterNode::FF_REPLY);
    EXPECT_EQ(m_pFilter->GetActionForNewMessages(), 2);
    // The number typed into the hours field is stored as it stands: "3" gives 3.
    EXPECT_EQ(m_pFilter->GetTodoTimeout(), 3);
    EXPECT_EQ(m_pFilter->GetForwardRecipients().size(), 0u);
}

TEST_F(FilterWnd, ARuleThatDoesNotReadAsAWholeIsRefusedAndTheStoredOneKept)
{
    Open();
    Type(CFilterWnd::ID_RULE, "invoice AND (bill");
    // A second, valid change, to show that refusing the rule does not drop the rest of the form.
    Click(CFilterWnd::ID_TO);
    // Emptied first so that the single prompt expected below can only come from leaving the field.
    m_Prompt.Clear();
    // Losing the focus is what stores the form here; the test never calls SaveContent.
    Notify(CFilterWnd::ID_RULE, EN_KILLFOCUS);
    const std::vector<std::string> prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The expected text is built from the parser's own answer, so the parser's wording can change
    // without breaking this test; the window adds the lead-in and the full stop.
    EXPECT_EQ(prompts[0], "The rule is not taken: " + CFilterRuleParser::Check("invoice AND (bill") + ".");
    EXPECT_EQ(m_pFilter->GetText(), "invoice");
    EXPECT_EQ(m_Wnd.GetDlgItemText(CFilterWnd::ID_RULE), "invoice") << "the field shows the stored rule again";
    EXPECT_TRUE(m_pFilter->IsFilterFlag(CEmailFilterNode::FF_TEST_TO)) << "the other changes are stored";
}

// Rules and whether the window takes them: the parser's check.
struct RuleRow {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* rule;
    const char* fault;   // a part of the message; empty: taken
};

class RuleCheck : public ::testing::TestWithParam<RuleRow> {};

TEST_P(RuleCheck, TellsWhyARuleDoesNotReadAsAWhole)
{
    const std::string fault = CFilterRuleParser::Check(GetParam().rule);
    // An empty fault needs its own branch: find("") succeeds in every string, so the search below
    // would pass for a rule that was refused.
    if (*GetParam().fault == '\0')
        EXPECT_EQ(fault, "");
    else
        EXPECT_NE(fault.find(GetParam().fault), std::string::npos) << fault;
}

// Positions count from 1. In "bill > many" the "m" is character 8; "a AND" has five characters, so
// its missing word is reported at 6, just past the end. Two words without an operator, as in "big
// bill", are taken.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCheck,
    ::testing::Values(RuleRow{"Empty", "", ""}, RuleRow{"Word", "invoice", ""},
                      RuleRow{"Nested", "(a OR b) AND NOT (c OR \"d e\")", ""}, RuleRow{"Count", "bill >= 2", ""},
                      RuleRow{"TwoWords", "big bill", ""}, RuleRow{"Unclosed", "a AND (b", "A \")\" is missing"},
                      RuleRow{"MissingOperand", "a AND", "A word is missing at character 6"},
                      RuleRow{"LoneNot", "NOT", "A word is missing"},
                      RuleRow{"OperatorFirst", "OR a", "\"OR\" stands where a word belongs at character 1"},
                      RuleRow{"EmptyGroup", "()", "\")\" stands where a word belongs"},
                      RuleRow{"CountNoNumber", "bill > many", "A count must be a number at character 8"},
                      RuleRow{"CountMissing", "bill >", "A count is missing"},
                      RuleRow{"IgnoredTail", "a ) b", "The rule ends at character 3"},
                      RuleRow{"EmptyQuote", "a \"\" b", "The rule ends at character 3"},
                      RuleRow{"LoneBang", "a ! b", "The rule ends at character 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterWnd, ForwardWithoutRecipientsOpensTheQueryWhoseOkTakesTheList)
{
    Open();
    EXPECT_FALSE(Enabled(CFilterWnd::ID_RECIPIENTS));
    int queries = 0;
    // The script must be queued before the click, because the query opens and ends inside it. What
    // the script returns is the dialog's result, and the counter proves that it ran, without which
    // the check inside would be skipped unnoticed.
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        ++queries;
        auto& query = dynamic_cast<CQueryRecipientsDialog&>(dialog);
        EXPECT_EQ(query.GetSources(), std::vector<CNode*>{m_pAnn}) << "deliveries only";
        return IDCANCEL;
    });
    Click(CFilterWnd::ID_FORWARD);
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(Checked(CFilterWnd::ID_FORWARD)) << "a cancelled query leaves Forward checked";
    EXPECT_TRUE(m_Wnd.GetRecipients().empty());
    EXPECT_TRUE(Enabled(CFilterWnd::ID_RECIPIENTS));

    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& query = dynamic_cast<CQueryRecipientsDialog&>(dialog);
        dynamic_cast<CListBox*>(query.GetDlgItem(CQueryRecipientsDialog::ID_SOURCE))->SetCurSel(0);
        query.OnAdd();
        // The second add of the same delivery must not create a second entry.
        query.OnAdd();
        query.SetDlgItemText(CQueryRecipientsDialog::ID_ADDRESS, "  bo@example.org ");
        query.OnAddAddress();
        return IDOK;
    });
    Notify(CFilterWnd::ID_RECIPIENTS, BN_CLICKED);
    ASSERT_EQ(m_Wnd.GetRecipients().size(), 2u) << "Ann once, and the typed address";
    m_Wnd.SaveContent();
    const CDeliveryItemList& stored = m_pFilter->GetForwardRecipients();
    // Fatal on purpose, since the lines below dereference the first and second entries.
    ASSERT_EQ(stored.size(), 2u);
    // An entry taken from a delivery carries that node's kind and id; a typed address has kind 0
    // and only its email is checked.
    EXPECT_EQ((*stored.begin())->GetKind(), NT_DELIVERY);
    EXPECT_EQ((*stored.begin())->GetItemID(), m_pAnn->GetID());
    EXPECT_EQ((*std::next(stored.begin()))->GetEmail(), "bo@example.org");
    EXPECT_EQ((*std::next(stored.begin()))->GetKind(), 0);
    EXPECT_TRUE(m_pFilter->GetForwardAction());
}

TEST_F(FilterWnd, SavingWithoutTheQueryLeavesTheFiltersRecipientsAlone)
{
    Open();
    auto entry = std::make_unique<CDeliveryItem>();
    entry->SetEmail("later@example.org");
    // The entry is added behind the open window's back. If every save wrote the window's own list,
    // still empty from opening, this recipient would be lost.
    m_pFilter->GetForwardRecipients().push_back(std::move(entry));
    // Makes the form dirty so that the save has something to store.
    Type(CFilterWnd::ID_RULE, "invoices");
    m_Wnd.SaveContent();
    EXPECT_EQ(m_pFilter->GetForwardRecipients().size(), 1u);
}

TEST_F(FilterWnd, TheQuerysOtherEndsAskTheHostToShowOrMakeADelivery)
{
    Open();
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        dynamic_cast<CListBox*>(dialog.GetDlgItem(CQueryRecipientsDialog::ID_SOURCE))->SetCurSel(0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CQueryRecipientsDialog::ID_SHOW, BN_CLICKED), 0);
        // The button's command has ended the dialog by now, so its own result is passed on and the
        // window can tell this end from OK and Cancel.
        return dialog.GetModalResult();
    });
    m_Wnd.OnRecipients();
    EXPECT_EQ(m_Host.m_shown, std::vector<CQBXID>{m_pAnn->GetID()});
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CQueryRecipientsDialog::ID_NEW, BN_CLICKED), 0);
        return dialog.GetModalResult();
    });
    m_Wnd.OnRecipients();
    EXPECT_EQ(m_Host.m_made, std::vector<int>{NT_DELIVERY});
    // Neither end counts as a change to the recipients.
    EXPECT_FALSE(m_Wnd.AreRecipientsChanged());
}

TEST_F(FilterWnd, AnActionOutsideTheFourIsKeptAndReadOnlyTextsStaySelectable)
{
    // Set before Open() so that the window loads a value none of its four radio buttons stands
    // for.
    m_pFilter->SetActionForNewMessages(static_cast<CEmailContainer::NEW_MESSAGE_ACTION>(7));
    Doc().SetReadOnlyMode(true);
    Open();
    for (UINT id : {CFilterWnd::ID_SHOW_ICON, CFilterWnd::ID_WAIT, CFilterWnd::ID_DO_NOTHING, CFilterWnd::ID_DELETE})
        EXPECT_FALSE(Checked(id)) << id;
    // The rule field stays enabled and gets the read-only style instead, because a disabled edit
    // control cannot take the focus for selecting and copying.
    EXPECT_TRUE(Enabled(CFilterWnd::ID_RULE));
    EXPECT_NE(m_Wnd.GetDlgItem(CFilterWnd::ID_RULE)->GetStyle() & ES_READONLY, 0u);
    for (UINT id : {CFilterWnd::ID_TO, CFilterWnd::ID_FORWARD, CFilterWnd::ID_CONFIRMATION, CFilterWnd::ID_HOURS})
        EXPECT_FALSE(Enabled(id)) << id;
    Doc().SetReadOnlyMode(false);
    // Called by hand after the mode changes; the same window then becomes editable without being
    // reopened.
    m_Wnd.OnReadOnlyChanged();
    EXPECT_EQ(m_Wnd.GetDlgItem(CFilterWnd::ID_RULE)->GetStyle() & ES_READONLY, 0u);
    EXPECT_TRUE(Enabled(CFilterWnd::ID_TO));
    // A real edit goes through the save, showing that with no radio button checked the stored 7 is
    // not overwritten.
    Type(CFilterWnd::ID_RULE, "bills");
    m_Wnd.SaveContent();
    EXPECT_EQ(m_pFilter->GetActionForNewMessages(), 7);
}

// The grid button follows the grid check and opens the grid dialog on the
// filter's own header; what OK takes marks the form modified.
TEST_F(FilterWnd, TheGridButtonOpensTheGridDialogOnTheFiltersHeader)
{
    Open();
    EXPECT_FALSE(Enabled(CFilterWnd::ID_GRID));
    Click(CFilterWnd::ID_SHOW_GRID);
    EXPECT_TRUE(Enabled(CFilterWnd::ID_GRID));
    const std::string first = m_pFilter->GetGridHeader().GetColumns().front().GetName();
    // The starting state is read, not assumed, so the script can flip it and the check below holds
    // either way.
    const bool shown = m_pFilter->GetGridHeader().GetColumns().front().IsVisible();
    std::string listed;
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& grid = dynamic_cast<CEMailGridDlg&>(dialog);
        CTreeCtrl* tree = grid.GetFieldList();
        listed = tree->GetItemText(tree->GetRootItem());
        tree->SetCheck(tree->GetRootItem(), shown ? FALSE : TRUE);
        return IDOK;
    });
    // The form is clean even after the click on the grid check, so the dirty state at the end
    // comes from the dialog's OK.
    EXPECT_FALSE(m_Wnd.IsDirty());
    Notify(CFilterWnd::ID_GRID, BN_CLICKED);
    EXPECT_EQ(listed, first);
    // The header already has the new visibility although SaveContent has not been called, unlike
    // the texts and flags.
    EXPECT_EQ(m_pFilter->GetGridHeader().GetColumns().front().IsVisible(), !shown);
    EXPECT_TRUE(m_Wnd.IsDirty());
}

}  // namespace

// The shared edit commands act on the focused control of the form: select
// all and copy from the rule, paste into the reply text (the form is then
// changed), undo while that control can, and nothing while the focus is
// outside the form.
TEST_F(FilterWnd, TheEditCommandsActOnTheFocusedControl)
{
    // Needed before Open() so that the reply text is enabled and can take the focus.
    m_pFilter->SetReplyAction(true);
    Open();
    const auto command = [this](UINT id) { return m_Wnd.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; };
    // Asks the window for the state of the undo command as a menu or toolbar would, without
    // running it.
    const auto undoOffered = [this] {
        CCmdUI cmdUI;
        cmdUI.Reset(CFormWnd::ID_EDIT_UNDO);
        EXPECT_TRUE(cmdUI.DoUpdate(&m_Wnd, TRUE));
        return cmdUI.GetState().enabled;
    };
    CWnd* rule = m_Wnd.GetDlgItem(CFilterWnd::ID_RULE);
    CWnd* reply = m_Wnd.GetDlgItem(CFilterWnd::ID_REPLY_TEXT);
    ASSERT_TRUE(rule && reply && reply->IsWindowEnabled());
    rule->SetFocus();
    EXPECT_TRUE(command(CFormWnd::ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(command(CFormWnd::ID_EDIT_COPY));
    EXPECT_FALSE(undoOffered()) << "nothing to undo yet";
    // Selecting and copying leave the form clean; the clipboard now holds "invoice".
    EXPECT_FALSE(m_Wnd.IsDirty());

    reply->SetFocus();
    dynamic_cast<CEdit*>(reply)->SetSel(0, -1);
    // The second paste id must act like ID_EDIT_PASTE, which is used further down.
    EXPECT_TRUE(command(CFormWnd::ID_EDIT_PASTE_2));
    EXPECT_EQ(reply->GetWindowText(), "invoice");
    EXPECT_TRUE(m_Wnd.IsDirty()) << "a paste changes the form as typing does";
    EXPECT_TRUE(undoOffered());
    EXPECT_TRUE(command(CFormWnd::ID_EDIT_UNDO));
    EXPECT_EQ(reply->GetWindowText(), "");

    // The undo left the field empty. The first paste leaves the caret behind its text, so the
    // second adds to it and does not replace it.
    command(CFormWnd::ID_EDIT_PASTE);
    command(CFormWnd::ID_EDIT_PASTE);
    EXPECT_EQ(reply->GetWindowText(), "invoiceinvoice");

    // Cut: the reply is emptied, its text replaces the rule.
    command(CFormWnd::ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(command(CFormWnd::ID_EDIT_CUT));
    EXPECT_EQ(reply->GetWindowText(), "");
    rule->SetFocus();
    command(CFormWnd::ID_EDIT_SELECT_ALL);
    command(CFormWnd::ID_EDIT_PASTE);
    EXPECT_EQ(rule->GetWindowText(), "invoiceinvoice");

    // The focus outside the form: the commands reach no control of it.
    CWnd outside;
    // A child of the container and thus a sibling of the form, not one of its controls.
    ASSERT_TRUE(outside.CreateEx(0, WS_CHILD, "", CRect(0, 0, 10, 10), &m_Container, 77));
    outside.SetFocus();
    EXPECT_FALSE(undoOffered());
    // The clipboard still holds "invoiceinvoice" from the cut, so a paste that reached either
    // field would show: the reply would no longer be empty.
    command(CFormWnd::ID_EDIT_PASTE);
    EXPECT_EQ(rule->GetWindowText(), "invoiceinvoice");
    EXPECT_EQ(reply->GetWindowText(), "");
    m_Wnd.SaveContent();
    EXPECT_EQ(m_pFilter->GetText(), "invoiceinvoice");
    EXPECT_EQ(m_pFilter->GetReplyText(), "");
    outside.DestroyWindow();
}
