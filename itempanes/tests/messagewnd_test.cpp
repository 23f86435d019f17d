// The message window base: labels by action, the header's layout, Tab
// between fields and body, Enter kept from the fields, fields that grow
// with their text.
#include "itempanes/MessageWnd.h"

#include "itempanes/AddressEdit.h"
#include "itempanes/ItemPaneMessages.h"
#include "itempanes/tests/window_fixture.h"
#include "foundation/QBXException.h"
#include "platform/ui/keyboard.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

// Drives a small header window with three fields above a body and checks its labels, layout, Tab
// order and field growth. The list set in UpdateFieldList gives both the stacking order and the
// Tab order, and CreateField decides which fields have their notifications bound. Layout requests
// are posted, so a test that changes text must pump the queue before it reads a rectangle, while
// one that calls RepositionControls can read at once. A label's control ID is its field's ID plus
// one, and these constants must keep to that.
constexpr UINT kTo = 446, kToLabel = 447, kSubject = 422, kSubjectLabel = 423, kCc = 262, kCcLabel = 263;

// Duplicate passes on the same counter pointer, so runs of the original and of its copies add up
// in one int, which must outlive them.
class CCountingAction : public CQBAction {
public:
    explicit CCountingAction(int* runs) : m_pRuns(runs) {}
    void Run() override { ++*m_pRuns; }
    std::unique_ptr<CQBAction> Duplicate() const override { return std::make_unique<CCountingAction>(m_pRuns); }
    int* m_pRuns;
};

class CNoMenuPresenter : public CPopupMenuPresenter {
public:
    void ShowPopupMenu(HMENU, POINT, CQBXMenuOwner*, CWnd*) override { ++m_nShown; }
    int m_nShown = 0;
};

// To (an address line with an action), Cc (an address line) and Subject,
// above a body.
class CTestMessageWnd : public CMessageWnd {
public:
    CWnd* GetWorkWindow() override { return &m_Body; }
    void UpdateFieldList() override
    {
        // The order matters: Tab moves through the fields in this order and the layout stacks them
        // from the top in it.
        FieldList() = {kTo, kCc, kSubject};
        // A second action for the same field is refused with an exception, so the old ones must go
        // before To gets its action again on a repeated call.
        ClearFieldActions();
        AddFieldAction(kTo, std::make_unique<CCountingAction>(&m_nRuns));
    }
    UINT GetLabelID(UINT) override { return 0; }
    UINT GetLabelCtrlID(UINT field) override { return field + 1; }
    void InitSpaces() override { SetSpaces(Spaces{23, 3, 53, 3, 3, 3}); }
    // The subject is a plain rich edit and the other two are address lines sharing one presenter.
    // ES_MULTILINE lets a field hold more than one line, and if Create fails the unique_ptr frees
    // the control before null is returned.
    CWnd* CreateField(UINT field, DWORD style, DWORD eventMask, HFONT) override
    {
        std::unique_ptr<CRichEditWndEx> wnd;
        if (field == kSubject)
            wnd = std::make_unique<CRichEditWndEx>();
        else
            wnd = std::make_unique<CAddressEdit>(GetQBX(), &m_Presenter);
        if (!wnd->Create(style | ES_MULTILINE, RECT{0, 0, 200, GetSpaces().nLabelHeight}, this, field))
            return nullptr;
        // ENM_REQUESTRESIZE makes the control report when its text needs another height; without
        // it a field could not follow its text.
        wnd->SetEventMask(eventMask | ENM_REQUESTRESIZE);
        // Binding is what keeps Enter out of the address lines. The subject stays unbound, so
        // Enter still breaks its line.
        if (field != kSubject)
            BindFieldNotifications(field);
        return AdoptChild(std::move(wnd));
    }
    void InitField(UINT) override {}
    void DestroyField(UINT field) override
    {
        DestroyChild(field);
        DestroyChild(GetLabelCtrlID(field));
    }
    int OnCreate(LPCREATESTRUCT create) override
    {
        // The base class goes first, and its failure ends the creation before the body is made.
        // The body's ID 1 is the one the Tab rows use.
        if (CMessageWnd::OnCreate(create) == -1)
            return -1;
        m_Body.Create(ES_MULTILINE | WS_TABSTOP, RECT{0, 0, 100, 100}, this, 1);
        return 0;
    }
    using CMessageWnd::AddFieldAction;

    CRichEditWndEx m_Body;
    CNoMenuPresenter m_Presenter;
    int m_nRuns = 0;
};

class MessageWndTest : public WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Make(m_Wnd, m_pFirst, RECT{0, 0, 400, 300}));
        Pump();
    }
    void TearDown() override
    {
        // Tab() leaves Shift and Control as its last call set them, so they are released here
        // before the next test.
        SetKeyDown(VK_SHIFT, false);
        SetKeyDown(VK_CONTROL, false);
        m_Wnd.DestroyWindow();
    }
    // The posted layout requests.
    void Pump()
    {
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    // Converts to the window's client coordinates, in which the expected margins are given. The ID
    // must belong to an existing child, as the result of GetDlgItem is used unchecked.
    RECT Rect(UINT id)
    {
        RECT r{};
        m_Wnd.GetDlgItem(id)->GetWindowRect(&r);
        m_Wnd.ScreenToClient(&r);
        return r;
    }
    // Hands the character straight to PreTranslateMessage, past the queue, so the return value
    // tells whether the window took the Tab. Focus and modifier keys are set first, because the
    // outcome depends on them.
    BOOL Tab(CWnd* focus, bool shift, bool control)
    {
        focus->SetFocus();
        SetKeyDown(VK_SHIFT, shift);
        SetKeyDown(VK_CONTROL, control);
        MSG msg{focus->GetSafeHwnd(), WM_CHAR, VK_TAB, 0};
        return m_Wnd.PreTranslateMessage(&msg);
    }
    CTestMessageWnd m_Wnd;
};

// Cc is an address line too but has no action, which shows that the action and not the kind of
// field selects the link label.
TEST_F(MessageWndTest, AFieldWithAnActionGetsALinkLabelTheOthersAStaticOne)
{
    auto* toLabel = dynamic_cast<CAddressLabelButton*>(m_Wnd.GetDlgItem(kToLabel));
    ASSERT_NE(toLabel, nullptr);
    EXPECT_EQ(toLabel->GetStyle(), CMessageWnd::kLabelButtonStyle);
    EXPECT_EQ(dynamic_cast<CMessageLabelButton*>(m_Wnd.GetDlgItem(kCcLabel)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(m_Wnd.GetDlgItem(kCcLabel)), nullptr);
    EXPECT_NE(dynamic_cast<CStatic*>(m_Wnd.GetDlgItem(kSubjectLabel)), nullptr);

    // The label runs its own copy of the action.
    EXPECT_NE(toLabel->GetAction(), m_Wnd.GetFieldAction(kTo));
    // Sends what a button sends its parent on a click. Both copies of the action count in m_nRuns,
    // so the pointer comparison above is what proves that they are separate.
    m_Wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kToLabel, BN_CLICKED), reinterpret_cast<LPARAM>(toLabel->GetSafeHwnd()));
    EXPECT_EQ(m_Wnd.m_nRuns, 1);
    EXPECT_TRUE(toLabel->SendMessage(WM_SETCURSOR, 0, 0));
}

TEST_F(MessageWndTest, ARightClickOnAnAddressLabelOpensTheLinesMenu)
{
    auto* line = dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kTo));
    ASSERT_NE(line, nullptr);
    line->EnableMenu(true);
    m_Wnd.GetDlgItem(kToLabel)->SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(m_Wnd.m_Presenter.m_nShown, 1);
}

// To already has an action from UpdateFieldList, so adding another fails. Cc has none, so there
// the null pointer alone is the reason for the refusal.
TEST_F(MessageWndTest, ASecondActionForAFieldIsRefused)
{
    int runs = 0;
    try {
        m_Wnd.AddFieldAction(kTo, std::make_unique<CCountingAction>(&runs));
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "ret.second");
    }
    try {
        m_Wnd.AddFieldAction(kCc, nullptr);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "NULL != pAction");
    }
}

TEST_F(MessageWndTest, FieldsStackBelowTheCaptionAndTheBodyFillsTheRest)
{
    m_Wnd.SetMaximized(false);
    m_Wnd.RepositionControls();
    RECT client{};
    m_Wnd.GetClientRect(&client);
    // The caption takes room only while the window is not maximized; maximized, the first field
    // starts at the top margin of 3.
    const int top = 3 + CElementWnd::kCaptionHeight;
    EXPECT_EQ(Rect(kTo).top, top);
    EXPECT_EQ(Rect(kTo).left, 53);
    EXPECT_EQ(Rect(kTo).right, client.right - 3);
    EXPECT_EQ(Rect(kToLabel).left, 0);
    // Fields start at 53 and the gap before them is 3, so labels end at 53 - 3 = 50.
    EXPECT_EQ(Rect(kToLabel).right, 50);
    EXPECT_EQ(Rect(kToLabel).bottom - Rect(kToLabel).top, Rect(kTo).bottom - Rect(kTo).top);
    EXPECT_EQ(Rect(kCc).top, Rect(kTo).bottom + 3);
    EXPECT_EQ(Rect(kSubject).top, Rect(kCc).bottom + 3);
    RECT work{};
    m_Wnd.GetWorkArea(&work);
    EXPECT_EQ(work.top, Rect(kSubject).bottom + 3);
    EXPECT_EQ(work.bottom, client.bottom);

    m_Wnd.SetMaximized(true);
    m_Wnd.RepositionControls();
    EXPECT_EQ(Rect(kTo).top, 3);
}

struct TabRow {
    const char* name;
    UINT from;   // 1: the body
    bool shift, control;
    UINT to;     // 0: not taken, left to the window
};

class MessageWndTabs : public MessageWndTest, public ::testing::WithParamInterface<TabRow> {};

TEST_P(MessageWndTabs, MoveTheFocusAsTheHeaderIsOrdered)
{
    const TabRow& row = GetParam();
    CWnd* from = m_Wnd.GetDlgItem(row.from);
    ASSERT_NE(from, nullptr);
    const BOOL taken = Tab(from, row.shift, row.control);
    // For a row with target 0 just the return value is checked, since the window left the key
    // alone.
    EXPECT_EQ(taken != FALSE, row.to != 0);
    if (row.to) {
        EXPECT_EQ(CWnd::GetFocus(), m_Wnd.GetDlgItem(row.to));
    }
}

// Past either end of the header the focus goes to the body: Tab from Subject and Shift+Tab from To
// both land there. Inside the body a plain Tab is left to the text, Control+Tab goes to To even
// with Shift held, and Shift+Tab alone goes to Subject.
INSTANTIATE_TEST_SUITE_P(Rows, MessageWndTabs,
                         ::testing::Values(TabRow{"toNext", kTo, false, false, kCc},
                                           TabRow{"lastToBody", kSubject, false, false, 1},
                                           TabRow{"shiftBack", kCc, true, false, kTo},
                                           TabRow{"shiftFromFirstToBody", kTo, true, false, 1},
                                           TabRow{"controlPlaysNoPartInFields", kTo, false, true, kCc},
                                           TabRow{"bodyControlToFirst", 1, false, true, kTo},
                                           TabRow{"bodyControlShiftToFirst", 1, true, true, kTo},
                                           TabRow{"bodyShiftToLast", 1, true, false, kSubject},
                                           TabRow{"bodyPlainTabStays", 1, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageWndTest, EnterReachesNoBoundField)
{
    auto* line = dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kTo));
    line->SetFocus();
    // Both messages of the key press are sent, because the character message could still insert a
    // line break if the key message alone were stopped.
    line->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    line->SendMessage(WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(line->GetLineCount(), 1);
    EXPECT_EQ(line->GetTextLength(), 0);
    // The subject is not bound: Enter is the control's.
    auto* subject = dynamic_cast<CRichEditWndEx*>(m_Wnd.GetDlgItem(kSubject));
    subject->SendMessage(WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(subject->GetLineCount(), 2);
}

TEST_F(MessageWndTest, AnAddressLineGrowsToThreeLinesThenScrollsAndShrinksBack)
{
    auto* line = dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kTo));
    const int labelHeight = Rect(kTo).bottom - Rect(kTo).top;
    // Types a line more at the end, as a long address list wraps.
    auto addLine = [&] {
        line->SetSel(line->GetTextLength(), line->GetTextLength());
        line->ReplaceSel("\rx", TRUE);
        Pump();
        return Rect(kTo).bottom - Rect(kTo).top;
    };
    // The empty field becomes two lines, then three, and grows both times. The fourth and fifth
    // lines leave the height as it was at three.
    const int two = addLine();
    EXPECT_GT(two, labelHeight);
    const int three = addLine();
    EXPECT_GT(three, two);
    EXPECT_EQ(addLine(), three);
    EXPECT_EQ(addLine(), three);
    // The fields below follow.
    EXPECT_EQ(Rect(kCc).top, Rect(kTo).bottom + 3);
    // Selecting everything and typing one letter leaves a single line, so the field must return to
    // its first height and Cc must move up with it.
    line->SetSel(0, -1);
    line->ReplaceSel("a", TRUE);
    Pump();
    EXPECT_EQ(Rect(kTo).bottom - Rect(kTo).top, labelHeight);
    EXPECT_EQ(Rect(kCc).top, Rect(kTo).bottom + 3);
}

}  // namespace
