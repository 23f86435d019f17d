// A delivery made by qbx, opened in the desktop program offscreen in its
// window: the user types a first name and notes, picks Wait with hours,
// moves the priority slider, ticks a switch and picks a confirmation mode;
// after quitting, a fresh qbx reads every change back from the data file.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/tests/support/OlefileStreams.h"
#include "corestore/tree/GridHeader.h"
#include "itempanes/DeliveryDialogs.h"
#include "itempanes/DeliveryWnd.h"
#include "itempanes/EMailGridDlg.h"
#include "itempanes/ElementFrame.h"
#include "platform/gdi/gdi.h"
#include "platform/secretstore/secretstore.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treectrl.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;
using hosttest::TypeKeys;

// Expects RunProgram to give the exit code, a colon and the output, as in "0:abc\n". A code other
// than 0 records a failure, but the helper still returns the text after the first colon, so
// callers that need a result must check it themselves.
std::string Qbx(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    std::string text = out.substr(out.find(':') + 1);
    // Trims line ends at the end: "abc\n" becomes "abc". For output that is empty or just line
    // ends, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

// Each test drives a desktop program living in this process, while qbx runs as a separate process
// on the same file. SetUp makes the file and opens the window, and a test that wants its changes
// read from disk calls Quit before it calls Qbx again.
class DeliveryRoad : public ::testing::Test {
protected:
    // Runs before the first fixture object is built, so the GUI application exists by the time
    // m_face and m_app are constructed.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // InitInstance is given no path, so the file has to lie at the default place for the
        // program to open it.
        m_sFile = qbxhost::GetDefaultDataFile();
        std::filesystem::create_directories(std::filesystem::path(m_sFile).parent_path());
        // Each test its own file.
        std::filesystem::remove(m_sFile);
        // The file and its delivery must exist before InitInstance opens the data. What "add"
        // prints is kept as the delivery's id, for lookups in the program and for "show" later.
        Qbx({"new", m_sFile});
        m_sDelivery = Qbx({"add", m_sFile, "--kind", "delivery", "--caption", "Ann Smith"});
        ASSERT_FALSE(m_sDelivery.empty());
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
        m_pWindow->activateWindow();
        // Qt gives the keyboard focus to widgets of the active window. Without this wait, setFocus
        // would send no focus events, and a field that stores its text when it is left would not
        // do so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Quit has already called ExitInstance. The rest is for tests that end without Quit,
        // including those stopped early by a failed ASSERT.
        if (m_bQuit)
            return;
        m_app.ExitInstance();
        MSG quit;
        // Takes a WM_QUIT left in the queue, if there is one, so that it can't end a message loop
        // of the next test in this process.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    // Looks the node up by id on each call instead of keeping a pointer. The result is null when
    // the id isn't found or belongs to another kind of node.
    CDeliveryNode* Delivery()
    {
        CNode* node = m_app.GetDataFile()->GetDocument().GetNodeByID(CQBXID(m_sDelivery), true, true);
        return dynamic_cast<CDeliveryNode*>(node);
    }
    // Null when the delivery is missing or the item pane's frame has no delivery window for it,
    // which is why the tests select the node first.
    CDeliveryWnd* Window()
    {
        CDeliveryNode* delivery = Delivery();
        quillbox::CMainFrame* frame = m_app.GetMainFrame();
        return delivery ? dynamic_cast<CDeliveryWnd*>(frame->GetItemPane()->GetFrame().GetElementWnd(*delivery))
                        : nullptr;
    }
    // Dereferences Window() directly, so a test must have made sure that it isn't null. The result
    // is null if the id is unknown or its widget isn't of the type asked for.
    template <class Widget>
    Widget* Control(UINT id)
    {
        CWnd* control = Window()->GetDlgItem(id);
        return control ? qobject_cast<Widget*>(uiqt::GetWidget(*control)) : nullptr;
    }
    // A failed ASSERT in here returns from this helper alone; the calling test goes on with its
    // next step.
    void Click(UINT id)
    {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        // Half the height is used for x as well, so the click lands at the left end, where a check
        // box or radio button has its indicator. On a button 200 wide and 20 high that is (10,
        // 10), not the middle at (100, 10).
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QCoreApplication::processEvents();
    }
    void Quit()
    {
        // exec blocks, so the exit command is queued first and fires once the loop runs. The
        // program thus ends through its own menu action, and ExitInstance follows after the loop
        // has returned.
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_app.ExitInstance();
        m_bQuit = true;
    }

    // Members are built in this order and destroyed in reverse: the face and the prompt are there
    // before the program is built and outlive it.
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
    std::string m_sFile, m_sDelivery;
    // Set by Quit, so that TearDown doesn't end the program a second time.
    bool m_bQuit = false;
};

TEST_F(DeliveryRoad, WhatIsChangedInTheWindowIsReadBackByAFreshQbx)
{
    ASSERT_NE(Delivery(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Delivery()->GetID()));
    QCoreApplication::processEvents();
    CDeliveryWnd* wnd = Window();
    ASSERT_NE(wnd, nullptr) << "the delivery opens in its window";
    ASSERT_NE(uiqt::GetWidget(*wnd), nullptr);

    auto* first = Control<QLineEdit>(CDeliveryWnd::ID_FIRST_NAME);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Ann");
    EXPECT_EQ(Control<QLineEdit>(CDeliveryWnd::ID_LAST_NAME)->text(), "Smith");
    first->setFocus();
    // Puts the cursor at the end without selecting, so the typed "e" is appended and "Ann" becomes
    // "Anne".
    first->end(false);
    TypeKeys(*first, "e");
    auto* notes = Control<QPlainTextEdit>(CDeliveryWnd::ID_NOTES);
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    TypeKeys(*notes, "Phone 0123");
    auto* address = Control<QLineEdit>(CDeliveryWnd::ID_DEFAULT_ADDRESS);
    ASSERT_NE(address, nullptr);
    address->setFocus();
    TypeKeys(*address, "ann@example.org");
    // The focus is still in the address field here, so the delivery has no default address yet.
    // Leaving the field stores it, at the latest when the hours field takes the focus below.
    EXPECT_EQ(Delivery()->GetDefaultAddress(), nullptr) << "the address is stored when it is left";

    Click(CDeliveryWnd::ID_WAIT);
    auto* hours = Control<QLineEdit>(CDeliveryWnd::ID_HOURS);
    ASSERT_NE(hours, nullptr);
    // Checked before typing, because a disabled field can't take the focus.
    EXPECT_TRUE(hours->isEnabled()) << "Wait enables its hours";
    hours->setFocus();
    TypeKeys(*hours, "5");
    Click(CDeliveryWnd::ID_REMOVE_LINES);

    auto* slider = Control<QSlider>(CDeliveryWnd::ID_PRIORITY);
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    // Two steps to the right must end at 7, so with one unit for each key press a new delivery
    // starts at priority 5.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    QCoreApplication::processEvents();
    // The ampersand is part of the control's text and marks the shortcut letter.
    EXPECT_EQ(wnd->GetDlgItemText(CDeliveryWnd::ID_PRIORITY_LABEL), "&Priority: 7");

    auto* confirmation = Control<QComboBox>(CDeliveryWnd::ID_CONFIRMATION);
    ASSERT_NE(confirmation, nullptr);
    confirmation->setFocus();
    QTest::keyClick(confirmation, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(confirmation->currentText(), "Never");
    EXPECT_TRUE(hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, "deliveryroad_edited.png"));
    Quit();

    // The program has quit, so these values come from the disk. The line end in most expected
    // texts rules out longer values: "Hours: 5\n" doesn't match "Hours: 50". Qbx trims the end of
    // the output, so a text with a line end can't match on the very last line.
    const std::string shown = Qbx({"show", m_sFile, m_sDelivery});
    for (const char* line : {"First name: Anne\n", "Last name: Smith\n", "Default address: ann@example.org\n",
                             "New mail action: 2\n", "Hours: 5\n", "Priority: 7\n", "Confirmation: 2\n",
                             "Remove lines: yes\n", "Join: no\n", "Notes: Phone 0123",
                             "Account: Default account\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

// The activity plot of a delivery with mail of today and yesterday shows
// on screen: the received and sent colours are painted in its grids.
TEST_F(DeliveryRoad, TheActivityPlotShowsTheMailOfTheLastDays)
{
    CDeliveryNode* delivery = Delivery();
    ASSERT_NE(delivery, nullptr);
    CQBX& doc = m_app.GetDataFile()->GetDocument();
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* mail = dynamic_cast<CEmailNode*>(doc.CreateNode(NT_EMAIL, true));
        // Steps of 12 hours back from now: 0, 43200, 86400 and 129600 seconds. The mails now and
        // 24 hours ago are received, those 12 and 36 hours ago are sent, so both colours have
        // something to paint.
        mail->SetTime(CTime(now - i * 86400 / 2));
        mail->SetIncoming(i % 2 == 0);
        delivery->AddNode(mail);
    }
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(delivery->GetID()));
    QCoreApplication::processEvents();
    CDeliveryWnd* wnd = Window();
    ASSERT_NE(wnd, nullptr);
    int received = 0, sent = 0;
    // Queued before OnActivity opens the dialog, as the script runs while that call is still going
    // on. This also keeps the captured counters alive.
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        QWidget* widget = uiqt::GetWidget(dialog);
        // ASSERT macros work just in functions returning void. A script returns the dialog's
        // result, so it records the failure and leaves by hand.
        if (!widget) {
            ADD_FAILURE() << "the plot has no window on screen";
            return IDOK;
        }
        widget->show();
        QCoreApplication::processEvents();
        const QImage picture = widget->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // Counts exact matches, so pixels blended at the edges of a shape add nothing.
                const QRgb pixel = picture.pixel(x, y);
                received += pixel == qRgb(255, 0, 255);
                sent += pixel == qRgb(128, 128, 255);
            }
        // A name for each platform keeps a run on a real display from overwriting the offscreen
        // picture.
        const char* name = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" ? "deliveryroad_activity.png"
                                                                                  : "deliveryroad_x11_activity.png";
        EXPECT_TRUE(hosttest::SaveScreenshot(*widget, QBX_SCREENSHOT_DIR, name));
        return IDOK;
    });
    wnd->OnActivity();
    // The threshold keeps a few stray pixels from passing. If the script never ran, both counts
    // are still 0 and the test fails.
    EXPECT_GT(received, 50) << "received mail is painted magenta";
    EXPECT_GT(sent, 50) << "sent mail is painted blue";
}

// The addresses and the grid dialogs on screen, worked by mouse and keys:
// an address added, the default one edited in place, another made the
// default; a field moved up and hidden. A fresh qbx reads the addresses.
TEST_F(DeliveryRoad, TheAddressesAndGridDialogsAreWorkedOnScreen)
{
    ASSERT_NE(Delivery(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Delivery()->GetID()));
    QCoreApplication::processEvents();
    CDeliveryWnd* wnd = Window();
    ASSERT_NE(wnd, nullptr);
    auto* address = Control<QLineEdit>(CDeliveryWnd::ID_DEFAULT_ADDRESS);
    ASSERT_NE(address, nullptr);
    address->setFocus();
    // This address becomes the first row of the dialog: clicking the addresses button below takes
    // the focus from the field, which stores it.
    TypeKeys(*address, "ann@example.org");

    // What a script does in a dialog on screen: clicks and keys to the
    // widgets of its controls.
    auto widgetOf = [](CDialog& dialog, UINT id) {
        CWnd* control = dialog.GetDlgItem(id);
        return control ? uiqt::GetWidget(*control) : nullptr;
    };
    // Clicks the middle, which suits push buttons, unlike the fixture's Click, which aims at the
    // left end.
    auto press = [&](CDialog& dialog, UINT id) {
        auto* button = qobject_cast<QAbstractButton*>(widgetOf(dialog, id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        QCoreApplication::processEvents();
    };
    // Filled by the script and compared after the dialog has closed. Both start in a state that
    // fails the checks if the script stops early.
    std::vector<std::string> rows;
    bool editEnded = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        // A cast to a reference throws if some other dialog has opened, so the script can't go on
        // with the wrong one.
        auto& addresses = dynamic_cast<CDeliveryAddresses&>(dialog);
        QWidget* shown = uiqt::GetWidget(dialog);
        if (!shown) {
            ADD_FAILURE() << "the addresses dialog has no window on screen";
            return IDCANCEL;
        }
        shown->show();
        QCoreApplication::processEvents();
        auto* field = qobject_cast<QLineEdit*>(widgetOf(dialog, CDeliveryAddresses::ID_NEW));
        EXPECT_NE(field, nullptr);
        if (!field)
            return IDCANCEL;
        field->setFocus();
        TypeKeys(*field, "bo@example.org");
        press(dialog, CDeliveryAddresses::ID_ADD);
        CListCtrl* list = addresses.GetList();
        QWidget* listWidget = widgetOf(dialog, CDeliveryAddresses::ID_LIST);
        CRect cell;
        list->GetSubItemRect(0, 0, LVIR_BOUNDS, cell);
        // The cell's rectangle is in the list's own coordinates; the small offset from its corner
        // puts the click inside the row, which selects it for the Edit button.
        QTest::mouseClick(listWidget, Qt::LeftButton, {}, QPoint(cell.left + 10, cell.top + 5));
        QCoreApplication::processEvents();
        press(dialog, CDeliveryAddresses::ID_EDIT);
        // The edit control exists while a label is being edited and is null otherwise, which is
        // also how the end of the edit is told below.
        CEdit* edit = list->GetEditControl();
        auto* editWidget = edit ? qobject_cast<QLineEdit*>(uiqt::GetWidget(*edit)) : nullptr;
        EXPECT_NE(editWidget, nullptr) << "the label is edited in place";
        if (editWidget) {
            EXPECT_EQ(editWidget->text(), "ann@example.org") << "without the default's mark";
            editWidget->selectAll();
            TypeKeys(*editWidget, "ann.smith@example.org");
            QTest::keyClick(editWidget, Qt::Key_Return);
            QCoreApplication::processEvents();
            editEnded = list->GetEditControl() == nullptr;
        }
        // Row 1 is the address added above. Making it the default moves the " (default)" mark
        // there from row 0.
        list->GetSubItemRect(1, 0, LVIR_BOUNDS, cell);
        QTest::mouseClick(listWidget, Qt::LeftButton, {}, QPoint(cell.left + 10, cell.top + 5));
        QCoreApplication::processEvents();
        press(dialog, CDeliveryAddresses::ID_SET_DEFAULT);
        for (int i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItemText(i, 0));
        EXPECT_TRUE(hosttest::SaveScreenshot(*shown, QBX_SCREENSHOT_DIR, "deliveryroad_addresses.png"));
        return IDOK;
    });
    Click(CDeliveryWnd::ID_ADDRESSES);
    EXPECT_TRUE(editEnded) << "Return ends the edit";
    EXPECT_EQ(rows, (std::vector<std::string>{"ann.smith@example.org", "bo@example.org (default)"}));
    EXPECT_EQ(address->text(), "bo@example.org") << "the new default shows in the window";

    // The grid: shown, then its second field moved up and hidden.
    Click(CDeliveryWnd::ID_SHOW_GRID);
    ASSERT_TRUE(Control<QAbstractButton>(CDeliveryWnd::ID_GRID)->isEnabled());
    // Copies of the names and checks, since the dialog changes the header they come from.
    std::vector<std::string> before;
    std::vector<bool> visible;
    for (const CGridColumn& column : Delivery()->GetGridHeader().GetColumns()) {
        before.push_back(column.GetName());
        visible.push_back(column.IsVisible());
    }
    // The second field is the one moved, and before[1] is read below.
    ASSERT_GE(before.size(), 2u);
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& grid = dynamic_cast<CEMailGridDlg&>(dialog);
        QWidget* shown = uiqt::GetWidget(dialog);
        if (!shown) {
            ADD_FAILURE() << "the grid dialog has no window on screen";
            return IDCANCEL;
        }
        shown->show();
        QCoreApplication::processEvents();
        CTreeCtrl* tree = grid.GetFieldList();
        QWidget* treeWidget = widgetOf(dialog, CEMailGridDlg::ID_FIELDS);
        EXPECT_NE(treeWidget, nullptr);
        if (!treeWidget)
            return IDCANCEL;
        CRect row;
        tree->GetItemRect(tree->GetNextSiblingItem(tree->GetRootItem()), &row, TRUE);
        // The offset goes past the check box, so the click selects the row and leaves its check as
        // it was for the Space key.
        QTest::mouseClick(treeWidget, Qt::LeftButton, {}, QPoint(row.left + CTreeCtrl::kBoxSize + 12, row.top + 8));
        QCoreApplication::processEvents();
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(widgetOf(dialog, CEMailGridDlg::ID_UP))->isEnabled());
        press(dialog, CEMailGridDlg::ID_UP);
        // The selection has to follow the field as it moves up, so that Space toggles the moved
        // field and not the one it changed places with.
        QTest::keyClick(treeWidget, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_TRUE(hosttest::SaveScreenshot(*shown, QBX_SCREENSHOT_DIR, "deliveryroad_grid.png"));
        return IDOK;
    });
    Click(CDeliveryWnd::ID_GRID);
    const CGridHeader& header = Delivery()->GetGridHeader();
    ASSERT_EQ(header.GetTotalSize(), static_cast<int>(before.size()));
    // With fields A, B, C the order must now be B, A, C, and B's visibility the opposite of what
    // it was.
    EXPECT_EQ(header.GetColumns().front().GetName(), before[1]) << "moved up";
    EXPECT_EQ(std::next(header.GetColumns().begin())->GetName(), before[0]);
    EXPECT_EQ(header.GetColumns().front().IsVisible(), !visible[1]) << "Space toggled its check";
    Quit();

    const std::string shownText = Qbx({"show", m_sFile, m_sDelivery});
    for (const char* line :
         {"Default address: bo@example.org\n", "Address: ann.smith@example.org\n", "Address: bo@example.org\n"})
        EXPECT_NE(shownText.find(line), std::string::npos) << line << "\n" << shownText;
}

// Return in the addresses dialog's "New:" field adds the typed address (the
// dialog stays open) instead of pressing OK with the address lost.
TEST_F(DeliveryRoad, ReturnInTheNewAddressFieldAddsIt)
{
    ASSERT_NE(Delivery(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Delivery()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    std::vector<std::string> added;
    // A mark that isn't empty, so the check for an emptied field passes only if the script got to
    // its end.
    std::string left = "-";
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& addresses = dynamic_cast<CDeliveryAddresses&>(dialog);
        QWidget* shown = uiqt::GetWidget(dialog);
        if (!shown) {
            ADD_FAILURE() << "the addresses dialog has no window on screen";
            return IDCANCEL;
        }
        shown->show();
        QCoreApplication::processEvents();
        auto* field = qobject_cast<QLineEdit*>(uiqt::GetWidget(*dialog.GetDlgItem(CDeliveryAddresses::ID_NEW)));
        EXPECT_NE(field, nullptr);
        if (!field)
            return IDCANCEL;
        field->setFocus();
        // Two rounds in one dialog show that Return leaves it open. The second address has spaces
        // around it, which must be gone from the stored one.
        for (const char* typed : {"bo@example.org", "  cy@example.org "}) {
            TypeKeys(*field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        added = addresses.GetAddresses();
        left = field->text().toStdString();
        return IDOK;
    });
    Click(CDeliveryWnd::ID_ADDRESSES);
    EXPECT_EQ(added, (std::vector<std::string>{"bo@example.org", "cy@example.org"}));
    EXPECT_EQ(left, "") << "the field is emptied for the next address";
    Quit();
    // No default was chosen, so the first address added is expected to have become it.
    const std::string shownText = Qbx({"show", m_sFile, m_sDelivery});
    for (const char* line :
         {"Default address: bo@example.org\n", "Address: bo@example.org\n", "Address: cy@example.org\n"})
        EXPECT_NE(shownText.find(line), std::string::npos) << line << "\n" << shownText;
}

// Inside a private keyring session (the next CTest case starts one): the
// password typed in the encryption options goes to the desktop's secret
// store, which another program (secret-tool) finds it in, and no stream of
// the data file holds it; a fresh read of the file gets it back.
TEST_F(DeliveryRoad, ThePasswordTypedGoesToTheKeyringAndNotToTheFile)
{
    // The skip leaves the test body, but TearDown still runs and closes the program that SetUp
    // started.
    if (!std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "runs inside a keyring session only";
    ASSERT_TRUE(secretstore::GetSecretStore().IsAvailable());
    ASSERT_NE(Delivery(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Delivery()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    bool masked = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        QWidget* shown = uiqt::GetWidget(dialog);
        if (!shown) {
            ADD_FAILURE() << "the encryption options have no window on screen";
            return IDCANCEL;
        }
        shown->show();
        QCoreApplication::processEvents();
        auto* own = qobject_cast<QAbstractButton*>(
            uiqt::GetWidget(*dialog.GetDlgItem(CDeliveryPasswordDialog::ID_OWN)));
        EXPECT_NE(own, nullptr);
        if (!own)
            return IDCANCEL;
        // The option for an own password is chosen before the two password fields are filled.
        QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(own->height() / 2, own->height() / 2));
        QCoreApplication::processEvents();
        masked = true;
        for (UINT id : {CDeliveryPasswordDialog::ID_PASSWORD, CDeliveryPasswordDialog::ID_CONFIRM}) {
            auto* field = qobject_cast<QLineEdit*>(uiqt::GetWidget(*dialog.GetDlgItem(id)));
            EXPECT_NE(field, nullptr) << id;
            if (!field)
                return IDCANCEL;
            // One field that shows its text makes the result false for good, whichever of the two
            // it is.
            masked = masked && field->echoMode() == QLineEdit::Password;
            field->setFocus();
            TypeKeys(*field, "open sesame");
        }
        return IDOK;
    });
    Click(CDeliveryWnd::ID_ENCRYPTION);
    EXPECT_TRUE(masked) << "both password fields are masked";
    const std::string id = m_sDelivery;
    Quit();

    // The password comes back in capitals, so the file is searched for both the typed and the
    // stored form.
    for (const char* secret : {"OPEN SESAME", "open sesame"})
        EXPECT_FALSE(testsupport::OlefileHoldsText("/usr/bin/python3", m_sFile, secret)) << secret;
    std::string found;
    // The lookup names the item by the delivery's id, so it must find the entry of this very
    // delivery.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/secret-tool", "lookup", "application", "quillbox", "kind", "delivery",
                                       "item", id},
                                      &found),
              0);
    EXPECT_NE(found.find("OPEN SESAME"), std::string::npos);
    // A second document, opened after the program has quit, holds nothing from its memory. As the
    // file doesn't contain the password, getting it back here shows that it was fetched from the
    // secret store.
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_sFile));
    auto* read = dynamic_cast<CDeliveryNode*>(again.Find(CQBXID(id)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEncryptionInfo().GetQBPasswordRaw(), "OPEN SESAME");
    EXPECT_EQ(read->GetEncryptionInfo().GetEncryptionType(), CEncryptionInfo::ET_QB);
}

}  // namespace
