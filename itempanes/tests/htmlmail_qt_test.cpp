// The e-mail window's HTML body on the Qt face with the real browser
// component, offscreen: a received mail's web references, frames, scripts
// and outside files stay unfetched until its web pictures are allowed, its
// picture sent by content identifier shows, saving stores no blocking and
// reads no file the user did not put in; the body's modes switch and come
// back as one undo step each.
#include "itempanes/EmailWnd.h"
#include "itempanes/tests/browser_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/search/SearchFind.h"
#include "corestore/search/SearchKey.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "itempanes/EditHyperlinkDlg.h"
#include "itempanes/HTMLMailText.h"
#include "itempanes/MailEncodings.h"
#include "plaintools/RegistryUtils.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtwait.h"
#include "wintools/TextHelpers.h"
#include "widgetkit/ColorMenuButton.h"

#include "platform/browserweb/tests/browsertest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

using namespace itempanes_test;

namespace {

using browsertest::CPageServer;
using browsertest::WritePng;



// Pure channel colours, so that counting pixels of one exact colour tells which picture is on
// screen. A test gives each picture it must tell apart its own colour.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

// The tests run in the same order: add a mail, set its HTML or RTF, open the window on it, act,
// then read the page, the stored data and the files. CFaceFirst is the first base, so it is built
// before WindowFixture and destroyed after it.
class HTMLMailQt : public CFaceFirst, public WindowFixture {
protected:
    // m_Main comes from a base, so it already exists here and is on screen before a test opens a
    // mail window.
    HTMLMailQt() : m_Outside(testsupport::MakeTempFolder("mail-outside")) { m_Main.ShowWindow(SW_SHOW); }
    // The mail comes back with no body: the caller sets one before making the window, which shows
    // what the node holds then. Pass true for received to get a mail that came in, whose outside
    // pictures start out blocked, and false for one the user is writing.
    CEmailNode* AddEmail(NODETYPE kind, bool received)
    {
        auto* email = dynamic_cast<CEmailNode*>(Doc().CreateNode(kind, true));
        email->SetCaption("Pictures");
        email->SetSubject("Pictures");
        email->SetFrom("ann@example.org");
        email->SetIncoming(received);
        m_File.GetFileItem()->AddNode(email);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        return email;
    }
    // False when the window cannot be made or the body does not load in time. It needs an HTML
    // body, since the wait is for the browser control. Tests that must act between making the
    // window and the end of loading call Make themselves.
    bool Open(CEmailWnd& wnd, CEmailNode* email)
    {
        if (!Make(wnd, email, RECT {0, 0, 640, 480}))
            return false;
        wnd.ShowWindow(SW_SHOW);
        return WaitLoaded(wnd);
    }
    // Runs the Qt loop until the control exists and reports its body loaded, then flushes the
    // document, so that reads after it see a settled page. The control is looked up afresh on each
    // poll because a change of the body's mode can create or remove it. Flush is not reached when
    // the wait fails.
    static bool WaitLoaded(CEmailWnd& wnd)
    {
        return testsupport::RunQtUntil([&] { return wnd.GetHTMLCtrl() && wnd.GetHTMLCtrl()->m_bLoaded; }) &&
               wnd.GetHTMLCtrl()->GetDHtmlDocument()->Flush();
    }
    // Pictures are painted some time after loading, so a test polls for at least 60 * 40 = 2400
    // pixels, the area of one picture, and asks for zero once something else has shown that the
    // page is drawn.
    static int Pixels(CEmailWnd& wnd, QColor color) { return CountViewPixels(*wnd.GetHTMLCtrl(), color); }
    // The widget of the page that takes keys and the mouse.
    static QWidget* PageInput(CEmailWnd& wnd)
    {
        // The control's widget holds the view as a direct child, and the view passes its focus on
        // to an inner widget. Made-up keys and mouse moves go to that inner one. Null when a link
        // of this chain is missing, so callers assert on the result first.
        QWidget* host = uiqt::GetWidget(*wnd.GetHTMLCtrl());
        QWidget* view = host ? host->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return view ? view->focusProxy() : nullptr;
    }
    // What a key posted to the main window (the keys are delivered at once).
    bool TakePosted(UINT message, MSG& posted)
    {
        // The same number as lower and upper bound picks out this one message. It is taken off the
        // queue, so a later call cannot find it again. There is no waiting: false means nothing of
        // the kind is posted yet.
        return PeekMessage(&posted, m_Main.GetSafeHwnd(), message, message, PM_REMOVE);
    }

    // A folder that is no mail's attachment folder. Files here stand for what a message must not
    // pull in by itself, and the page server has it as its root.
    std::string m_Outside;
};

TEST_F(HTMLMailQt, AReceivedMailFetchesNothingUntilItsPicturesAreAllowed)
{
    // The server hands out files of m_Outside, so a request for remote.png or frame.html would be
    // answered if one were made. Its log is the proof that none was.
    CPageServer server(m_Outside);
    WritePng(m_Outside + "/remote.png", kBlue);
    WritePng(m_Outside + "/outside.png", kGreen);
    testsupport::WriteFile(m_Outside + "/frame.html", "<p>frame</p>");
    CEmailNode* email = AddEmail(NT_EMAIL_10, true);
    // The picture sent with the message, known by its content identifier.
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*email);
    WritePng(folder + "/sent.png", kRed);
    auto* sent = new CTXPictureAttachment(email, -1, folder + "/sent.png");
    sent->SetContentID("part1@example.org");
    email->GetAttachments().Add(sent);
    // One of each way a message can reach outwards: a style's background, a web picture, a file on
    // disk, a link, a frame, a script in place and a script from the web. The script in place
    // would leave data-ran on the body, which is what the check on the document's HTML looks for.
    const std::string body =
        "<html><head><style>body { margin: 0; background: url(" + server.Url("/css.png") +
        ") }</style></head><body>"
        "<img src=\"cid:part1@example.org\"><img src=\"" + server.Url("/remote.png") + "\">"
        "<img src=\"" + Path2Url(m_Outside + "/outside.png") + "\">"
        "<a href=\"" + server.Url("/link.html") + "\">link</a>"
        "<iframe src=\"" + server.Url("/frame.html") + "\"></iframe>"
        "<script>document.body.setAttribute('data-ran', '1')</script>"
        "<script src=\"" + server.Url("/script.js") + "\"></script>"
        "</body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);

    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    ASSERT_TRUE(wnd.GetHTMLCtrl()->m_bBlockExternalImages);
    // This wait comes first on purpose. Once the sent picture is painted the page is drawn, so the
    // zero counts for blue and green below mean blocked and not merely too early.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    SaveScreenshot(wnd, "html-mail");
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    EXPECT_EQ(Pixels(wnd, kBlue), 0);
    EXPECT_EQ(Pixels(wnd, kGreen), 0);
    EXPECT_EQ(document->GetDocumentHTML().find("data-ran=\"1\""), std::string::npos);
    // An empty log covers all the web addresses in the body at once, the style's background
    // included.
    EXPECT_EQ(server.GetLog(), "");

    // Saved while blocked: the web address as it came, no object for it or
    // for the outside file, the sent picture by its bare name.
    document->SetDirty(true);
    // Nothing was edited, so the document was marked dirty by hand to have the page's HTML stored,
    // with the blocking still in force.
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    EXPECT_EQ(saved.find(htmlmail::kBlockedPrefix), std::string::npos) << saved;
    // The quote stands directly before the address, so a blocking prefix left in front of it would
    // fail this as well as the check above.
    EXPECT_NE(saved.find("src=\"" + server.Url("/remote.png") + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"sent.png\""), std::string::npos) << saved;
    const CTXAttachments& objects = email->GetAttachments();
    // ASSERT, because the next line reads the first element. The count also shows that saving made
    // no attachment out of the web picture or the outside file.
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects.GetAt(0)->GetFileName(), "sent.png");
    EXPECT_FALSE(testsupport::FileExists(folder + "/outside.png"));
    EXPECT_EQ(server.GetLog(), "");

    // The context menu's "Show external images" as the host answers it.
    EXPECT_TRUE(wnd.CanShowExternalImages());
    wnd.ShowExternalImages();
    // The choice is kept on the mail and not just in the window, and the command is no longer
    // offered once it is made.
    EXPECT_TRUE(email->IsShowExternalHTMLImages());
    EXPECT_FALSE(wnd.CanShowExternalImages());
    // Allowing the pictures loads the body again, so the control's state and the pixels are read
    // after this wait.
    ASSERT_TRUE(WaitLoaded(wnd));
    EXPECT_FALSE(wnd.GetHTMLCtrl()->m_bBlockExternalImages);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kBlue) >= 60 * 40; }));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    // The permission is for web pictures. The file on disk stays out, checked when both other
    // pictures are already painted.
    EXPECT_EQ(Pixels(wnd, kGreen), 0);
    const std::string log = server.GetLog();
    EXPECT_EQ(server.Count("GET /remote.png"), 1u) << log;
    // Frames and scripts stay unfetched even with pictures allowed, and a link is not followed by
    // being shown. The style's background is not listed, as it is a picture too.
    for (const char* never : {"frame.html", "script.js", "link.html"})
        EXPECT_EQ(log.find(never), std::string::npos) << log;
}

TEST_F(HTMLMailQt, KeysInTheBodyReachTheWindowFirstAndALinkShowsInTheStatusBar)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    email->SetTo("bob@example.org");
    // With no margin and a link shown as a block 80 pixels high, a point 30 pixels down is over
    // the link without measuring the layout, and a point near the bottom of the page is off it.
    const char* body = "<html><body style=\"margin:0\"><a href=\"https://example.org/far\" "
                       "style=\"display:block;height:80px;font-size:40px\">far</a><p>words</p></body></html>";
    email->GetData().SetHTMLData(body, true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    QWidget* input = PageInput(wnd);
    ASSERT_NE(input, nullptr);
    wnd.GetHTMLCtrl()->SetFocus();

    // Ctrl+Tab in the body goes to the first field, as from the editor.
    QTest::keyClick(input, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(CWnd::GetFocus(), wnd.GetDlgItem(CEmailWnd::ID_TO));
    // Esc ends editing and the host hears of it.
    MSG posted {};
    QTest::keyClick(input, Qt::Key_Escape);
    ASSERT_TRUE(TakePosted(WM_COMMAND, posted));
    EXPECT_EQ(LOWORD(posted.wParam), CElementWnd::ID_ELEMENT_ESCAPED);
    // Ctrl+Enter is the e-mail window's: saved, and the host asked to send.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(TakePosted(WM_QBX_EMAIL_SEND_CTRL_ENTER, posted));
    // The message carries the node as a CNode pointer, so it is read back as that type and the
    // mail is converted to its base for the comparison. Casting straight to CEmailNode could give
    // another address.
    EXPECT_EQ(reinterpret_cast<CNode*>(posted.wParam), email);
    // Delete deletes what is selected.
    wnd.GetHTMLCtrl()->SetFocus();
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    // The selection is reported some time after the command. Without this wait Delete might act on
    // a bare caret and leave the text.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    QTest::keyClick(input, Qt::Key_Delete);
    // An emptied body may still hold a line break, so both an empty text and a lone "\n" count as
    // empty. Flush comes first in the condition so that the text is read after the edit has
    // arrived.
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return document->Flush() && document->GetBodyText().find_first_not_of("\n") == std::string::npos;
    })) << document->GetBodyText();

    // The status bar: the address of the link under the mouse, then none.
    email->GetData().SetHTMLData(body, true);
    // Delete emptied the page, so the link has to be put back before the mouse can go over it.
    wnd.LoadContent();
    ASSERT_TRUE(WaitLoaded(wnd));
    std::vector<std::string> shown;
    // The text is copied into a string as the message goes by, since its pointer need not outlive
    // the message. A null pointer means that the mouse left the link. From here to the handler's
    // removal the checks are EXPECTs, so a failure still reaches the line that takes the handler
    // off.
    wintypes::SetThreadMessageHandler([&](const MSG& message) {
        if (message.message == WM_QBX_STATUSBAR_SHOW)
            shown.push_back(message.lParam ? reinterpret_cast<const char*>(message.lParam) : "(none)");
    });
    // The event goes straight to the page's widget. The real pointer does not move.
    const auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, input->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(input, &move);
    };
    int step = 0;
    // Each poll moves the mouse to another spot, x being 21, 22, 23, 24, 20 and so on, so the page
    // keeps getting true moves until it answers. The posted status messages must be pumped by hand
    // for the handler to see them.
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        moveTo(QPoint(20 + ++step % 5, 30));
        wintypes::PumpMessages();
        return !shown.empty() && shown.back() == "https://example.org/far";
    }));
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        moveTo(QPoint(300 + ++step % 5, input->height() - 5));
        wintypes::PumpMessages();
        return !shown.empty() && shown.back() == "(none)";
    }));
    // The handler refers to locals of this test, so it must be gone before they are.
    wintypes::SetThreadMessageHandler(nullptr);
}

TEST_F(HTMLMailQt, TheLinkAtTheCaretIsEditedInTheHyperlinkDialog)
{
    // The dialog keeps its place in the workspace's settings.
    CScopedWorkspace workspace;
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    const std::string picture = CTXAttachment::MakeAttachmentFolderOf(*email) + "/dot.png";
    WritePng(picture, kRed);
    // Two links: one with text, and one that holds nothing but a picture and therefore has no text
    // to edit.
    const std::string body = "<html><body><p><a href=\"https://example.org/a\">the page</a> after</p>"
                             "<p><a id=\"pic\" href=\"https://example.org/p\"><img src=\"" + Path2Url(picture) +
                             "\"></a></p></body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    QWidget* input = PageInput(wnd);
    ASSERT_NE(input, nullptr);
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    std::string address, text;
    // The body has no caret yet, so there is no link to report and the call says false.
    EXPECT_FALSE(wnd.GetHTMLHyperlink(address, text));

    // The caret inside the first link, as the arrow keys put it there.
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    wnd.GetHTMLCtrl()->SetFocus();
    // Left drops the selection and puts the caret at the start of the body, Right moves it one
    // letter on, between the "t" and the "h" of "the page". That is inside the link and not at its
    // edge, where it could count as outside.
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Right);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.GetHTMLCtrl()->IsLinkSelected(); }));
    ASSERT_TRUE(wnd.GetHTMLHyperlink(address, text));
    EXPECT_EQ(address, "https://example.org/a");
    EXPECT_EQ(text, "the page");

    std::string shownLabel, shownAddress;
    // Queued before the command because the dialog runs inside it. The script notes what the
    // fields showed, then overwrites both and answers OK.
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        shownLabel = dialog.GetDlgItemText(CEditHyperlinkDlg::kLabelId);
        shownAddress = dialog.GetDlgItemText(CEditHyperlinkDlg::kAddressId);
        dialog.SetDlgItemText(CEditHyperlinkDlg::kLabelId, "the other page");
        dialog.SetDlgItemText(CEditHyperlinkDlg::kAddressId, "https://example.org/b");
        return IDOK;
    });
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_EDIT_LINK, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(shownLabel, "the page");
    EXPECT_EQ(shownAddress, "https://example.org/a");
    ASSERT_TRUE(document->Flush());
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    // The parsed form has a line per node and leaves out attributes, so this shows the new text
    // lying directly in the link. The address is looked for in the raw HTML instead.
    const std::string parsed = Parsed(saved);
    EXPECT_NE(parsed.find("<a\nthe other page\n"), std::string::npos) << parsed;
    EXPECT_NE(saved.find("href=\"https://example.org/b\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("example.org/a"), std::string::npos) << saved;

    // Cancelled: nothing changes.
    m_Prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    EXPECT_FALSE(wnd.EditHTMLHyperlink());

    // A link around a picture shows no text and keeps its picture when
    // none is given.
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End puts the caret beside the picture at the end of the second link. The address is
    // part of the condition because until the caret has moved the call may still find the first
    // link.
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        return wnd.GetHTMLHyperlink(address, text) && address == "https://example.org/p";
    }));
    EXPECT_EQ(text, "");
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        dialog.SetDlgItemText(CEditHyperlinkDlg::kAddressId, "https://example.org/q");
        return IDOK;
    });
    ASSERT_TRUE(wnd.EditHTMLHyperlink());
    ASSERT_TRUE(document->Flush());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) > 0; }));
    // The address was the link's last attribute, so the picture's tag must follow it at once: the
    // link was changed in place, with the picture left inside.
    EXPECT_NE(document->GetDocumentHTML().find("href=\"https://example.org/q\"><img"), std::string::npos)
        << document->GetDocumentHTML();
}

TEST_F(HTMLMailQt, AnEncodingLineShowsTheBodyAgainInItsCharsetAndIsChecked)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, true);
    // UTF-8 sent as Latin-1, and read so.
    email->SetDefCodePage("iso-8859-1");
    // The letter é is C3 A9 in UTF-8. Read as Latin-1 these are two characters, U+00C3 and U+00A9,
    // and written in UTF-8 they become C3 83 C2 A9, which is what the body holds.
    email->GetData().SetHTMLData("<html><head></head><body><p>caf\xc3\x83\xc2\xa9</p></body></html>", true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    // The menu: a line per row, a separator where a row has no code page.
    HMENU menu = CEmailWnd::CreateEncodingMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), GetEncodingCount());
    int utf8 = -1, latin1 = -1, jis = -1;
    // Walks the table and the menu in step, since a row's number is also its place in the menu.
    // UTF-8 is found by its Windows code page, 65001, the other two by charset name. A row left at
    // -1 was not found, and the asserts below stop the test before it is used.
    for (int row = 0; row < GetEncodingCount(); ++row) {
        const UINT id = GetMenuItemID(menu, row);
        if (GetEncodingCodePage(row) == -1) {
            EXPECT_EQ(GetMenuState(menu, row, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR)) << row;
            continue;
        }
        EXPECT_EQ(id, CEmailWnd::kEncodingFirst + row);
        if (GetEncodingCodePage(row) == 65001)
            utf8 = row;
        if (GetEncodingCharset(row) == "iso-8859-1")
            latin1 = row;
        if (GetEncodingCharset(row) == "iso-2022-jp")
            jis = row;
    }
    DestroyMenu(menu);
    ASSERT_GE(utf8, 0);
    ASSERT_GE(latin1, 0);
    // Asks the window for the state of a line through the same update call a menu makes, so the
    // check mark comes from the mail's current charset and not from the menu built above.
    const auto checked = [&](int row) {
        CCmdUI ui;
        ui.m_nID = CEmailWnd::kEncodingFirst + row;
        wnd.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.GetState().check;
    };
    EXPECT_EQ(checked(latin1), 1);
    EXPECT_EQ(checked(utf8), 0);

    // The two characters go back to the Latin-1 bytes C3 A9, and these read as UTF-8 give the
    // single letter é. The mail's current charset, the page, the stored HTML and the plain text
    // must all follow.
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::kEncodingFirst + utf8, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(email->GetCurCodePage(), GetEncodingCharset(utf8));
    ASSERT_TRUE(WaitLoaded(wnd));
    EXPECT_EQ(checked(utf8), 1);
    EXPECT_EQ(checked(latin1), 0);
    EXPECT_EQ(wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetBodyText(), "caf\xc3\xa9");
    std::string stored;
    email->GetData().GetHTMLData(stored);
    // The "<" right after the letter shows that nothing of the old reading is left behind it.
    EXPECT_NE(stored.find("caf\xc3\xa9<"), std::string::npos) << stored;
    EXPECT_EQ(email->GetData().GetPlainText().find("caf\xc3\xa9"), 0u) << email->GetData().GetPlainText();

    // Bytes a seven-bit charset does not have: told, and nothing changes.
    ASSERT_GE(jis, 0);
    // The command counts as handled although the charset is refused. iso-2022-jp uses bytes below
    // 80 hex, while the body's C3 and A9 are above it.
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::kEncodingFirst + jis, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("cannot be shown as"), std::string::npos) << Prompts()[0];
    EXPECT_EQ(email->GetCurCodePage(), GetEncodingCharset(utf8));
    std::string kept;
    email->GetData().GetHTMLData(kept);
    // The whole stored body is compared, so a half-done change would show as well.
    EXPECT_EQ(kept, stored);

    // Back to Latin-1 shows it as it came.
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::kEncodingFirst + latin1, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(WaitLoaded(wnd));
    // The way back gives the four bytes the body started with: no switch on the way, the refused
    // one included, lost anything.
    EXPECT_EQ(wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetBodyText(), "caf\xc3\x83\xc2\xa9");
}

TEST_F(HTMLMailQt, AnInsertedPictureLandsUnderAFreeNameWithABareSource)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*email);
    // Blue, while the inserted picture is red, so the red seen later cannot come from the file
    // that already had the name.
    WritePng(folder + "/pic.png", kBlue);   // the name is taken
    const std::string inserted = m_Outside + "/pic.png";
    WritePng(inserted, kRed);
    const std::string body = "<html><body><p>see</p><img src=\"" + Path2Url(inserted) + "\"></body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);
    CEmailWnd wnd;
    // Make and not Open, because the chosen file has to be allowed before the body that names it
    // has finished loading.
    ASSERT_TRUE(Make(wnd, email, RECT {0, 0, 640, 480}));
    // As the picture command does with the file the user chose.
    wnd.GetHTMLCtrl()->AllowInsertedFile(inserted);
    ASSERT_TRUE(WaitLoaded(wnd));
    EXPECT_FALSE(wnd.IsReadOnly());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    wnd.GetHTMLCtrl()->GetDHtmlDocument()->SetDirty(true);
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    // As pic.png is taken in the mail's folder, the copy is called pic1.png, and the HTML names it
    // without a path.
    EXPECT_NE(saved.find("src=\"pic1.png\""), std::string::npos) << saved;
    ASSERT_TRUE(testsupport::FileExists(folder + "/pic1.png"));
    EXPECT_EQ(testsupport::ReadFile(folder + "/pic1.png"), testsupport::ReadFile(inserted));
    ASSERT_EQ(email->GetAttachments().Count(), 1);
    EXPECT_EQ(email->GetAttachments().GetAt(0)->GetFileName(), "pic1.png");
    // A picture adds nothing to the plain text, so the paragraph's word is all there is.
    EXPECT_EQ(email->GetData().GetPlainText(), "see");
}

TEST_F(HTMLMailQt, AMessageBeingWrittenTakesAPictureAStampAndAPasteAndCopiesItsLink)
{
    ui::CScopedHeadlessFileDialog files;
    // Gives the stamp command a fixed text, so the expected body does not depend on the day the
    // test runs.
    m_Options.SetCommandText(40113, "2026-03-14");
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*email);
    email->GetData().SetHTMLData("<html><body><p><a href=\"https://example.org/a\">the page</a> after</p></body></html>",
                                 true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    QWidget* input = PageInput(wnd);
    ASSERT_NE(input, nullptr);
    const auto command = [&](UINT id) { return wnd.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
    // The text as shown, the blanks an edit leaves unbreakable as blanks.
    const auto shown = [&] {
        // An edit can leave U+00A0, two bytes in UTF-8, where a blank was typed. Each pass turns
        // one into a single blank and adds none, so the loop ends.
        std::string text = document->GetBodyText();
        for (std::size_t at; (at = text.find("\xc2\xa0")) != std::string::npos;)
            text.replace(at, 2, " ");
        return text;
    };

    // The caret in the link, as the arrow keys put it there.
    ASSERT_TRUE(command(57642));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    wnd.GetHTMLCtrl()->SetFocus();
    QTest::keyClick(input, Qt::Key_Left);
    QTest::keyClick(input, Qt::Key_Right);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.GetHTMLCtrl()->IsLinkSelected(); }));
    // Puts a known other text on the clipboard first, so that the address found there can only
    // have come from the command.
    QGuiApplication::clipboard()->setText("before");
    ASSERT_TRUE(command(CEmailWnd::ID_COPY_HYPERLINK));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "https://example.org/a");

    // Copied and pasted back as text at the end.
    wnd.OnSelectAll();
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "the page after"; }));
    ASSERT_TRUE(command(CEmailWnd::ID_EDIT_COPY));
    // The page fills the clipboard in its own time. Pasting before it has would insert the link
    // address copied above.
    ASSERT_TRUE(testsupport::RunQtUntil(
        [&] { return QGuiApplication::clipboard()->text().toStdString() == "the page after"; }));
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    // The paste must go in at a bare caret. With the text still selected it would replace it, and
    // the body would hold one copy and not two.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText().empty(); }));
    ASSERT_TRUE(command(CEmailWnd::ID_PASTE_TEXT));
    EXPECT_TRUE(testsupport::RunQtUntil(
        [&] { return document->Flush() && shown() == "the page afterthe page after"; }))
        << shown();

    // The date stamp at the caret.
    ASSERT_TRUE(command(40113));
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return document->Flush() && shown() == "the page afterthe page after2026-03-14";
    })) << shown();

    // Out of edit mode the host inserts; in it the chosen picture's copy
    // shows at the caret.
    ASSERT_TRUE(command(CEmailWnd::ID_INSERT_PICTURE));
    // The main window's whole list is compared: up to here this single command was passed on to
    // it, and neither the paste nor the stamp was.
    EXPECT_EQ(m_Main.m_commands, std::vector<UINT>{CEmailWnd::ID_HOST_INSERT_PICTURE});
    const std::string chosen = m_Outside + "/dot.png";
    WritePng(chosen, kRed);
    ASSERT_TRUE(wnd.EnterEditMode(0));
    // The answer has to wait in the queue before the command runs, as the dialog is opened and
    // answered inside it.
    files.QueueAnswer(ui::FileDialogAnswer{{chosen}});
    ASSERT_TRUE(command(CEmailWnd::ID_INSERT_PICTURE));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    // The copy lies in the mail's own folder, byte for byte the chosen file. The saved body names
    // this copy.
    EXPECT_EQ(testsupport::ReadFile(folder + "/dot.png"), testsupport::ReadFile(chosen));
    ASSERT_TRUE(document->Flush());
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    EXPECT_NE(saved.find("src=\"dot.png\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find(m_Outside), std::string::npos) << "the chosen file is not named: " << saved;
    EXPECT_EQ(email->GetAttachments().Count(), 1);
}

// Alignment reaches the browser body, not the editor's commands of the
// same ids; the colours, which the browser does not take here, are off.
TEST_F(HTMLMailQt, AlignmentGoesToTheBrowserBody)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    email->GetData().SetHTMLData("<html><body><p>to the middle</p></body></html>", true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_PARA_CENTER, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(document->Flush());
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    // The engine may write the alignment as an attribute, a tag or a style, so just the word is
    // looked for. The text says "middle", so the word cannot come from the message itself.
    EXPECT_NE(saved.find("center"), std::string::npos) << saved;
}

// The menu's text colours colour the selection of an HTML body.
TEST_F(HTMLMailQt, TheTextColoursGoToTheBrowserBody)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    email->GetData().SetHTMLData("<html><body><p>coloured words</p></body></html>", true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    CCmdUI ui;
    ui.Reset(CEmailWnd::ID_TEXT_COLOR);
    ui.DoUpdate(&wnd, FALSE);
    EXPECT_TRUE(ui.GetState().enabled);
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    // The colour is kept per command and read when the command runs, so both are set before either
    // command is sent. Red goes to the letters and yellow behind them, two values that cannot be
    // mixed up in the saved HTML.
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_COLOR, RGB(255, 0, 0));
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_BK_COLOR, RGB(255, 255, 0));
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_TEXT_COLOR, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_TEXT_BK_COLOR, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(document->Flush());
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    // The engine writes the colours as it likes: a font colour or a style.
    const std::string lower = [&] {
        // Hex colours may come in either case, so the search runs on a lower-case copy. The cast
        // to unsigned char is needed because tolower is undefined for negative values, which bytes
        // above 7F can be in a plain char.
        std::string out = saved;
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }();
    EXPECT_TRUE(lower.find("#ff0000") != std::string::npos || lower.find("rgb(255, 0, 0)") != std::string::npos)
        << saved;
    EXPECT_TRUE(lower.find("#ffff00") != std::string::npos || lower.find("rgb(255, 255, 0)") != std::string::npos)
        << saved;
    EXPECT_NE(saved.find("coloured words"), std::string::npos);

    // A read-only message takes no colour.
    wnd.EnableEditing(false, false);
    // Reset clears the enabled state left by the first query, so the answer below is the window's
    // new one.
    ui.Reset(CEmailWnd::ID_TEXT_COLOR);
    ui.DoUpdate(&wnd, FALSE);
    EXPECT_FALSE(ui.GetState().enabled);
}

TEST_F(HTMLMailQt, FilterKeysShowInTheTextOnlyAndAreNeverStored)
{
    CQBFilter* filter = Doc().GetFilterManager().CreateFilter();
    filter->SetSearchTextKey({"plain", ""});
    CQBXContext* context = Doc().GetContextManager().GetDefaultContext();
    context->SetFilterID(filter->GetID());
    // The filter is chosen and switched on before the window opens, so the body is marked from its
    // first showing.
    context->SetFiltering(true);
    CEmailNode* email = AddEmail(NT_EMAIL_10, true);
    // The word stands twice in the text in the filter's own letter case. The other places are a
    // capital one, a comment, an address and a title, so a count of 2 rules out all four.
    const std::string body = "<html><body><p>plain one, <b>plain</b> two, Plain</p><!-- plain -->"
                             "<p><a href=\"https://plain.example/\" title=\"plain\">link</a></p></body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    // The colour the marks are painted in. The saved body is later searched for the same value
    // written as ffff00.
    const QColor kMark(255, 255, 0);
    // Both hits in the text; the address, the title, the comment and the
    // other letter case are left alone.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return document->Flush() && document->GetHighlightCount() == 2; }))
        << document->GetHighlightCount();
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kMark) > 100; }));
    const std::string html = document->GetDocumentHTML();
    // The marks are on screen at this point and yet absent from the page's HTML, so they can
    // neither split a text nor get into a save.
    EXPECT_EQ(html.find("data-qbx-highlight"), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"https://plain.example/\" title=\"plain\""), std::string::npos) << html;
    EXPECT_EQ(document->GetBodyText().find("plain one, plain two, Plain"), 0u) << document->GetBodyText();

    // Editing takes them away; leaving it puts them back.
    ASSERT_TRUE(wnd.EnterEditMode(1));
    // The count drops first and the repaint follows, hence two waits. The pixel check shows that
    // the marks are gone from the screen as well.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return document->Flush() && document->GetHighlightCount() == 0; }));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kMark) == 0; }));
    ASSERT_TRUE(wnd.ExitEditMode());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return document->Flush() && document->GetHighlightCount() == 2; }));

    // Stored while shown: without a mark.
    document->SetDirty(true);
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    EXPECT_EQ(saved.find("data-qbx-highlight"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("ffff00"), std::string::npos) << saved;
    // The bold word comes back whole, with nothing put around or inside it.
    EXPECT_NE(saved.find("<b>plain</b>"), std::string::npos) << saved;
}

TEST_F(HTMLMailQt, TheMessagesOwnPictureIsSavedWhereTheUserSaysAndNoOtherFileIsRead)
{
    ui::CScopedHeadlessFileDialog files;
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*email);
    WritePng(folder + "/own.png", kRed);
    WritePng(m_Outside + "/other.png", kGreen);
    // Fixed sizes and a line break give each picture a line of its own and the area of 60 * 40
    // pixels the wait below asks for.
    const std::string body = "<html><body style=\"margin:0\"><img src=\"" + Path2Url(folder + "/own.png") +
                             "\" width=\"60\" height=\"40\"><br><img src=\"" + Path2Url(m_Outside + "/other.png") +
                             "\" width=\"60\" height=\"40\"></body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    QWidget* input = PageInput(wnd);
    ASSERT_NE(input, nullptr);

    // The first picture selected by the keys, once the body has a caret.
    wnd.OnSelectAll();
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionType() != "None"; }));
    wnd.GetHTMLCtrl()->SetFocus();
    QTest::keyClick(input, Qt::Key_Home, Qt::ControlModifier);
    // The caret is before the first picture, so one step with Shift selects just that picture.
    QTest::keyClick(input, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectedPicture().empty(); }))
        << document->GetSelectionType() << " [" << document->GetSelectionText() << "]";
    const std::string target = m_Outside + "/saved.png";
    files.QueueAnswer(ui::FileDialogAnswer{{target}});
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_SAVE_ATTACHMENT_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(testsupport::ReadFile(target), testsupport::ReadFile(folder + "/own.png"));
    ASSERT_EQ(files.GetRecords().size(), 1u);
    // The dialog offers the picture's own file name, without its folder.
    EXPECT_EQ(files.GetRecords()[0].fileName, "own.png");

    // A file the HTML names outside the message stays unread.
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    // The mirror of the first selection: from the end of the body one step back takes in the last
    // picture, the one outside the mail's folder.
    QTest::keyClick(input, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(testsupport::RunQtUntil(
        [&] { return document->GetSelectedPicture().find("other.png") != std::string::npos; }));
    // An answer is queued although no dialog should come. If one did, the file would be written
    // under this name and the checks below would notice.
    files.QueueAnswer(ui::FileDialogAnswer{{m_Outside + "/stolen.png"}});
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_SAVE_ATTACHMENT_AS, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(files.GetRecords().size(), 1u) << "no dialog";
    EXPECT_FALSE(testsupport::FileExists(m_Outside + "/stolen.png"));
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Cannot download file!"});
}

TEST_F(HTMLMailQt, FindSelectsTheHitAndAskedEarlyWaitsForTheBody)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, true);
    email->GetData().SetHTMLData("<html><body><p>Hello world, and <b>world</b> again</p></body></html>", true);
    CEmailWnd wnd;
    // Make and not Open, since Open would wait for the body and the first search has to be asked
    // before it is in.
    ASSERT_TRUE(Make(wnd, email, RECT {0, 0, 640, 480}));
    wnd.ShowWindow(SW_SHOW);
    // Builds a request as the host would and hands it to the window. The result tells whether
    // there is a hit, or, while the body is still loading, that the search has been taken on.
    const auto find = [&](const char* text, bool matchCase) {
        CSearchSubKey term;
        term.CreateTextSubKey(text, false, false, true, false);
        term.m_bCaseSensitive = matchCase;
        CSearchFind request(term);
        request.m_nMode = CSearchFind::ModeFind;
        return wnd.Find(request);
    };
    ASSERT_FALSE(wnd.GetHTMLCtrl()->m_bLoaded) << "asked before the body is in";
    EXPECT_TRUE(find("world", false));
    ASSERT_TRUE(WaitLoaded(wnd));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    // The search asked for before loading is carried out by itself once the body is in; nothing
    // asks again here.
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "world"; }))
        << document->GetSelectionText();

    EXPECT_FALSE(find("planet", false));
    EXPECT_EQ(document->GetSelectionText(), "world") << "a miss keeps the selection";
    // The body has the word in small letters, so it is missed when case counts and found when it
    // does not.
    EXPECT_FALSE(find("WORLD", true));
    EXPECT_TRUE(find("WORLD", false));
    EXPECT_EQ(document->GetSelectionText(), "world");
    std::string saved;
    email->GetData().GetHTMLData(saved);
    // The whole body is compared, so a search that left marks or had the HTML written out anew
    // would be caught.
    EXPECT_EQ(saved, "<html><body><p>Hello world, and <b>world</b> again</p></body></html>") << "finding changes nothing";
}

// The host's font box over a message being written: the face and size it
// sets on the selection (80 per HTML size) are what it reads back and what
// the saved body holds.
TEST_F(HTMLMailQt, TheFontBoxSetsAndReadsTheSelectionsFontInEightiethsOfASize)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    email->GetData().SetHTMLData("<html><body><p>Dear Ann</p></body></html>", true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    CIECtrlEx& body = *wnd.GetHTMLCtrl();
    browser::IBrowserDocument* document = body.GetDHtmlDocument();
    ASSERT_TRUE(body.ExecIfEnabled(browser::IDM_SELECTALL));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "Dear Ann"; }));
    NMCHARFORMAT set {};
    // The mask names the two fields that are to be set. All others stay at zero and are not meant
    // for the selection.
    set.cf.dwMask = CFM_FACE | CFM_SIZE;
    std::strcpy(set.cf.szFaceName, "Liberation Mono");
    // 5 * 80 + 79 is 479, which divided by 80 gives the HTML size 5 with 79 left over. Read back,
    // size 5 is 5 * 80 = 400.
    set.cf.yHeight = 5 * 80 + 79;   // the rest is dropped
    EXPECT_EQ(SendFontBox(wnd, charformat::kSetCharFormat, set), 1);
    ASSERT_TRUE(document->Flush());
    NMCHARFORMAT read {};
    EXPECT_EQ(SendFontBox(wnd, charformat::kGetCharFormat, read), 1);
    // The mask of the answer tells which fields hold a value. The charset comes back with the face
    // although it was not set.
    EXPECT_EQ(read.cf.dwMask, static_cast<DWORD>(CFM_SIZE | CFM_FACE | CFM_CHARSET));
    EXPECT_STREQ(read.cf.szFaceName, "Liberation Mono");
    EXPECT_EQ(read.cf.yHeight, 400);

    document->SetDirty(true);
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    const std::string parsed = Parsed(saved, true);
    // With true the parsed form includes the attributes, so face, size and text are checked in one
    // go.
    EXPECT_NE(parsed.find("<font face=Liberation Mono size=5\nDear Ann\n"), std::string::npos) << parsed;
}

TEST_F(HTMLMailQt, RtfToHtmlAndBackKeepsTheItemEachSwitchOneUndoStep)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, false);
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world\\par}";
    email->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                "Hello bold world", false, true);
    const CQBXID id = email->GetID();
    CEmailWnd wnd;
    // The body is RTF, so there is no browser control to wait for and Open would fail.
    ASSERT_TRUE(Make(wnd, email, RECT {0, 0, 640, 480}));
    const auto steps = [&] { return Doc().GetUndoManager().GetUndoList().size(); };
    // Taken after the window is made, so that steps from setting up the mail do not count.
    const std::size_t before = steps();
    CCmdUI html;
    html.m_nID = CEmailWnd::ID_HTML_MODE;
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_HTML_MODE, CN_UPDATE_COMMAND_UI, &html, nullptr));
    EXPECT_TRUE(html.GetState().enabled);
    ASSERT_TRUE(wnd.OnCmdMsg(CEmailWnd::ID_HTML_MODE, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_10);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_HTML);
    ASSERT_TRUE(WaitLoaded(wnd));
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetBodyText().find("Hello bold world") != std::string::npos;
    }));
    // The change of node type, the converted body and the new control together are one step for
    // the user to undo.
    EXPECT_EQ(steps(), before + 1);
    const std::string parsed = Parsed(wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetDocumentHTML());
    EXPECT_NE(parsed.find("bold"), std::string::npos) << parsed;

    wnd.OnRTFMode();
    // The browser control goes with the mode, so a pointer to it or its document must not be kept
    // across this call.
    EXPECT_EQ(wnd.GetHTMLCtrl(), nullptr);
    ASSERT_NE(wnd.GetEditorWnd(), nullptr);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(email->GetID(), id);
    // The same object is still found under the same identifier after both switches, so references
    // to the mail stay good.
    EXPECT_EQ(Doc().GetNodeByID(id, true, true), email);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_NE(email->GetData().GetPlainText().find("Hello bold world"), std::string::npos);
}

}  // namespace

namespace {

// Every command of a menu and its submenus.
void MenuCommands(HMENU menu, std::set<UINT>& ids)
{
    // Goes down into submenus. An entry with a submenu has no command of its own, a separator
    // gives 0, and an entry without an identifier gives -1, so these are left out. A command that
    // stands in two places is counted once.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            MenuCommands(sub, ids);
        else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1))
            ids.insert(id);
    }
}

// An HTML body's menu is the host's second editor menu, with the link
// commands as the page's caret and selection give them.
TEST_F(HTMLMailQt, TheMenuOfAnHtmlBodyIsTheHostsHtmlMenuAndFollowsTheLinkAtTheCaret)
{
    HMODULE module = RegisterModule("htmlmailmenu-test.dll");
    // Two popups under one resource. The check mark command is in the first one alone, so finding
    // it later would mean the wrong popup was taken.
    RegisterMenuTemplate(module, MAKEINTRESOURCE(CIECtrlEx::IDR_CONTEXT_MENU),
                         {{"Editor", 0, MF_POPUP, {{"Check mark", 40054}, {"Cut", 57635}}},
                          {"HTML", 0, MF_POPUP,
                           {{"Cut", 57635}, {"Copy", 57634}, {"Paste", 57637}, {"Make link", 40478},
                            {"Edit link", 40479}, {"Add", 40488}, {"Font", 40594}}}});
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    // Puts the resource handle back when the test ends, also when a failed ASSERT leaves it early.
    // Otherwise later tests would load their resources from this small module.
    struct Restore {
        HINSTANCE module;
        ~Restore() { AfxSetResourceHandle(module); }
    } restore {previous};
    CEmailNode* email = AddEmail(NT_EMAIL_10, true);
    email->GetData().SetHTMLData("<html><body><p>Write to <a href=\"mailto:ann@example.org\">Ann</a></p>"
                                 "</body></html>",
                                 true);
    CEmailWnd wnd;
    ASSERT_TRUE(Open(wnd, email));
    // A new menu for each call, because its entries depend on where the caret is at that moment.
    // The commands are copied out before the menu is destroyed.
    auto commands = [&] {
        CMenu menu;
        std::set<UINT> ids;
        if (wnd.CreatePopupMenu(menu))
            MenuCommands(menu.m_hMenu, ids);
        menu.DestroyMenu();
        return ids;
    };
    std::set<UINT> ids = commands();
    // The first three come from the template. The command for external images does not, so the
    // window adds it for this received mail.
    for (UINT id : {57635u, 57634u, 57637u, CEmailWnd::ID_SHOW_EXTERNAL_IMAGES})
        EXPECT_TRUE(ids.count(id)) << id;
    // The rich-text menu's own, what no mail offers, and links where none is.
    for (UINT id : {40054u, 40594u, 40478u, 40479u, 40488u})
        EXPECT_FALSE(ids.count(id)) << id;

    // The caret inside the mail address: its link commands come.
    QWidget* input = PageInput(wnd);
    ASSERT_NE(input, nullptr);
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
    wnd.GetHTMLCtrl()->SetFocus();
    // End drops the selection and goes behind "Ann", the last thing on the line. Left steps back
    // in between the last two letters, so the caret is inside the link.
    QTest::keyClick(input, Qt::Key_End);
    QTest::keyClick(input, Qt::Key_Left);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd.GetHTMLCtrl()->IsLinkSelected(); }));
    ids = commands();
    EXPECT_TRUE(ids.count(40479));
    EXPECT_TRUE(ids.count(40488));
    // The caret already stands in a link, so editing it and adding the mail address are offered
    // and making a link is not.
    EXPECT_FALSE(ids.count(40478));
}

}  // namespace
