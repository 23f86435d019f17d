// A filter made by qbx gets its rule typed into its window in the desktop
// program offscreen: a rule that does not read as a whole is refused with
// the parser's message and the stored one stays; the rule then typed makes
// "qbx mail receive" from a real dovecot file a matching message into the
// filter and leave another out, as a fresh "qbx tree" shows.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/qbx_run.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/FilterRuleParser.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/FilterWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;
using hosttest::TypeKeys;
using qbxtest::Result;

// Set for the server's user and typed into "qbx mail account add"; the two must agree for the
// login to work.
constexpr const char* kPassword = "Filter-Pa55";

// Sender, date and body are the same in each message, so just the subject and the identifier tell
// them apart. The word the rule looks for is not in the body.
std::string Message(const std::string& subject, const std::string& id)
{
    return "From: Bo <bo@example.org>\r\nTo: ada@example.org\r\nSubject: " + subject + "\r\nMessage-ID: <" + id +
           "@example.org>\r\nDate: Mon, 7 Dec 2026 10:00:00 +0100\r\n\r\nHello\r\n";
}

// The captions of the items listed below the item of the identifier.
std::vector<std::string> Below(const std::string& tree, const std::string& id)
{
    // Until the identifier turns up, depth stays at npos and lines are skipped. From there, lines
    // indented deeper than the item are collected, and the first one at its level or above ends
    // the list. With the item at indent 2, lines at 4 and 6 count and the next one at 2 stops the
    // loop. An unknown identifier gives an empty list.
    std::vector<std::string> found;
    std::istringstream lines(tree);
    std::string line;
    std::size_t depth = std::string::npos;
    while (std::getline(lines, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (depth == std::string::npos) {
            if (line.find(id) != std::string::npos)
                depth = indent;
            continue;
        }
        if (indent <= depth)
            break;
        // The caption starts two places after the closing brace of the identifier, past the brace
        // and the space.
        found.push_back(line.substr(line.find('}') + 2));
    }
    return found;
}

// Here qbx makes the file and the filter first, and the program then opens them in this process. A
// test that runs qbx on the file again must call Quit before it does.
class FilterMail : public ::testing::Test {
protected:
    // Starting a server is slow, so the suite shares one through a pointer. It is made once the
    // application object exists and deleted before the process ends. Tests keep apart by using
    // their own user names.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        s_server = new mailtest::CDovecotServer();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        m_sFile = qbxhost::GetDefaultDataFile();
        std::filesystem::create_directories(std::filesystem::path(m_sFile).parent_path());
        ASSERT_EQ(qbxtest::RunQbx({"new", m_sFile}).code, 0);
        Result added = qbxtest::RunQbx({"add", m_sFile, "--kind", "filter", "--caption", "Invoices"});
        ASSERT_EQ(added.code, 0) << added.output;
        // The first line of the output of "qbx add" is the new item's identifier; it finds the
        // filter both in the open document and in later qbx output.
        m_sFilter = added.output.substr(0, added.output.find('\n'));
        // The program object already exists as a member, but it must not be initialised before the
        // file with the filter is in place.
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        m_pWindow->activateWindow();
        // Leaving a field is what hands over the rule, and focus changes only work properly in an
        // active window, so the test waits for that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // After Quit the program has already been shut down, and doing it twice must be avoided.
        if (m_bQuit)
            return;
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    // Looked up by identifier on each call, so no pointer is held across steps that might replace
    // the item. An item of another type gives null.
    CEmailFilterNode* Filter()
    {
        CNode* node = m_app.GetDataFile()->GetDocument().GetNodeByID(CQBXID(m_sFilter), true, true);
        return dynamic_cast<CEmailFilterNode*>(node);
    }
    CFilterWnd* Window()
    {
        CEmailFilterNode* filter = Filter();
        return filter ? dynamic_cast<CFilterWnd*>(m_app.GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*filter))
                      : nullptr;
    }
    // The filter's window must be open when this is called. Null means that there is no such
    // control or that its widget is of another class.
    template <class Widget>
    Widget* Control(UINT id)
    {
        CWnd* control = Window()->GetDlgItem(id);
        return control ? qobject_cast<Widget*>(uiqt::GetWidget(*control)) : nullptr;
    }
    // Types the rule over the field's text and leaves the field.
    void TypeRule(const QString& rule)
    {
        auto* field = Control<QLineEdit>(CFilterWnd::ID_RULE);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        // The selected text is deleted by key, as a user would do it, so the new rule does not
        // join on to the old one.
        QTest::keyClick(field, Qt::Key_Delete);
        TypeKeys(*field, rule);
        // Moving the focus makes the field give up its text. The check box is only focused, not
        // clicked, so its state stays as it was.
        Control<QAbstractButton>(CFilterWnd::ID_MATCH_CASE)->setFocus();
        QCoreApplication::processEvents();
    }
    void Quit()
    {
        // The exit command is queued to run inside the event loop; triggered before exec, it would
        // have no running loop to end.
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_app.ExitInstance();
        m_bQuit = true;
    }

    static mailtest::CDovecotServer* s_server;
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    // Declared after the Qt face and the prompt, so it is built when both exist and destroyed
    // before them.
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
    std::string m_sFile, m_sFilter;
    bool m_bQuit = false;
};

mailtest::CDovecotServer* FilterMail::s_server = nullptr;

TEST_F(FilterMail, ARuleTypedInTheWindowIsTheRuleTheMailerFilesBy)
{
    ASSERT_NE(Filter(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Filter()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(Window(), nullptr) << "the filter opens in its window";
    auto* subject = Control<QAbstractButton>(CFilterWnd::ID_SUBJECT);
    ASSERT_NE(subject, nullptr);
    // The click goes to the left end, as far in as half the height, to land on the check mark; the
    // middle of a wide control might lie beyond its text.
    QTest::mouseClick(subject, Qt::LeftButton, {}, QPoint(subject->height() / 2, subject->height() / 2));
    QCoreApplication::processEvents();

    // The operator has no right-hand side, so the rule starts well but does not read as a whole.
    TypeRule("invoice AND");
    ASSERT_FALSE(m_prompt.GetRecords().empty()) << "the rule is refused";
    // The expected text is built from the parser's own message, so rewording that message does not
    // break the test.
    EXPECT_EQ(m_prompt.GetRecords().back().text,
              "The rule is not taken: " + CFilterRuleParser::Check("invoice AND") + ".");
    // Both the stored rule and the field must be back at the old value, which is empty for a new
    // filter.
    EXPECT_EQ(Filter()->GetText(), "");
    EXPECT_EQ(Control<QLineEdit>(CFilterWnd::ID_RULE)->text(), "");
    // Clearing the records means that the next check for an empty list speaks for the second rule
    // alone.
    m_prompt.Clear();

    TypeRule("invoice OR bill");
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    EXPECT_EQ(Filter()->GetText(), "invoice OR bill");
    // The program has to let go of the data file before the qbx processes below write to it.
    Quit();

    const std::string user = "filtermail";
    s_server->AddUser(user, kPassword);
    Result account = qbxtest::RunQbxWithInput({"mail", "account", "add", "Home", "--server", "127.0.0.1", "--port",
                                               std::to_string(s_server->GetPort()), "--login", user, "--plain"},
                                              std::string(kPassword) + "\n");
    ASSERT_EQ(account.code, 0) << account.output;
    // The first subject holds one of the two words, which is enough for OR, and with a capital, so
    // case is ignored. The second subject holds neither.
    s_server->AddMessage(user, Message("Invoice 7 of December", "invoice7"));
    s_server->AddMessage(user, Message("Holiday pictures", "holiday"));
    Result received = qbxtest::RunQbx({"mail", "receive"});
    ASSERT_EQ(received.code, 0) << received.output;

    Result tree = qbxtest::RunQbx({"tree"});
    ASSERT_EQ(tree.code, 0) << tree.output;
    // Comparing the whole list shows that the invoice went into the filter and that nothing else
    // did.
    EXPECT_EQ(Below(tree.output, m_sFilter), std::vector<std::string>{"Invoice 7 of December"}) << tree.output;
    // The other message must still be somewhere in the tree: left out of the filter, but not lost.
    EXPECT_NE(tree.output.find("Holiday pictures"), std::string::npos) << tree.output;
    Result shown = qbxtest::RunQbx({"show", m_sFile, m_sFilter});
    EXPECT_NE(shown.output.find("Rule: invoice OR bill\nFields: Subject\n"), std::string::npos) << shown.output;
}

}  // namespace
