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
#include "corestore/managers/UndoManager.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "itempanes/HTMLMailText.h"
#include "tests/support/qtwait.h"
#include "wintools/TextHelpers.h"

#include "platform/browserweb/tests/browsertest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace itempanes_test;

namespace {

using browsertest::CPageServer;
using browsertest::WritePng;



const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

class HTMLMailQt : public CFaceFirst, public WindowFixture {
protected:
    HTMLMailQt() : m_Outside(testsupport::MakeTempFolder("mail-outside")) { m_Main.ShowWindow(SW_SHOW); }
    CEmailNode* AddEmail(NODETYPE kind, bool received)
    {
        auto* email = dynamic_cast<CEmailNode*>(Doc().CreateNode(kind, true));
        email->SetCaption("Pictures");
        email->SetSubject("Pictures");
        email->SetFrom("ann@example.org");
        email->SetIncoming(received);
        m_File.GetFileItem()->AddNode(email);
        EXPECT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        return email;
    }
    bool Open(CEmailWnd& wnd, CEmailNode* email)
    {
        if (!Make(wnd, email, RECT {0, 0, 640, 480}))
            return false;
        wnd.ShowWindow(SW_SHOW);
        return WaitLoaded(wnd);
    }
    static bool WaitLoaded(CEmailWnd& wnd)
    {
        return testsupport::RunQtUntil([&] { return wnd.GetHTMLCtrl() && wnd.GetHTMLCtrl()->m_bLoaded; }) &&
               wnd.GetHTMLCtrl()->GetDHtmlDocument()->Flush();
    }
    static int Pixels(CEmailWnd& wnd, QColor color) { return CountViewPixels(*wnd.GetHTMLCtrl(), color); }

    std::string m_Outside;
};

TEST_F(HTMLMailQt, AReceivedMailFetchesNothingUntilItsPicturesAreAllowed)
{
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
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    browser::IBrowserDocument* document = wnd.GetHTMLCtrl()->GetDHtmlDocument();
    EXPECT_EQ(Pixels(wnd, kBlue), 0);
    EXPECT_EQ(Pixels(wnd, kGreen), 0);
    EXPECT_EQ(document->GetDocumentHTML().find("data-ran=\"1\""), std::string::npos);
    EXPECT_EQ(server.GetLog(), "");

    // Saved while blocked: the web address as it came, no object for it or
    // for the outside file, the sent picture by its bare name.
    document->SetDirty(true);
    wnd.SaveContent();
    std::string saved;
    email->GetData().GetHTMLData(saved);
    EXPECT_EQ(saved.find(htmlmail::kBlockedPrefix), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"" + server.Url("/remote.png") + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("src=\"sent.png\""), std::string::npos) << saved;
    const CTXAttachments& objects = email->GetAttachments();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects.GetAt(0)->GetFileName(), "sent.png");
    EXPECT_FALSE(testsupport::FileExists(folder + "/outside.png"));
    EXPECT_EQ(server.GetLog(), "");

    // The context menu's "Show external images" as the host answers it.
    EXPECT_TRUE(wnd.CanShowExternalImages());
    wnd.ShowExternalImages();
    EXPECT_TRUE(email->IsShowExternalHTMLImages());
    EXPECT_FALSE(wnd.CanShowExternalImages());
    ASSERT_TRUE(WaitLoaded(wnd));
    EXPECT_FALSE(wnd.GetHTMLCtrl()->m_bBlockExternalImages);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kBlue) >= 60 * 40; }));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Pixels(wnd, kRed) >= 60 * 40; }));
    EXPECT_EQ(Pixels(wnd, kGreen), 0);
    const std::string log = server.GetLog();
    EXPECT_EQ(server.Count("GET /remote.png"), 1u) << log;
    for (const char* never : {"frame.html", "script.js", "link.html"})
        EXPECT_EQ(log.find(never), std::string::npos) << log;
}

TEST_F(HTMLMailQt, AnInsertedPictureLandsUnderAFreeNameWithABareSource)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, false);
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*email);
    WritePng(folder + "/pic.png", kBlue);   // the name is taken
    const std::string inserted = m_Outside + "/pic.png";
    WritePng(inserted, kRed);
    const std::string body = "<html><body><p>see</p><img src=\"" + Path2Url(inserted) + "\"></body></html>";
    email->GetData().SetHTMLData(body.c_str(), true);
    CEmailWnd wnd;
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
    EXPECT_NE(saved.find("src=\"pic1.png\""), std::string::npos) << saved;
    ASSERT_TRUE(testsupport::FileExists(folder + "/pic1.png"));
    EXPECT_EQ(testsupport::ReadFile(folder + "/pic1.png"), testsupport::ReadFile(inserted));
    ASSERT_EQ(email->GetAttachments().Count(), 1);
    EXPECT_EQ(email->GetAttachments().GetAt(0)->GetFileName(), "pic1.png");
    EXPECT_EQ(email->GetData().GetPlainText(), "see");
}

TEST_F(HTMLMailQt, RtfToHtmlAndBackKeepsTheItemEachSwitchOneUndoStep)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, false);
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world\\par}";
    email->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                "Hello bold world", false, true);
    const CQBXID id = email->GetID();
    CEmailWnd wnd;
    ASSERT_TRUE(Make(wnd, email, RECT {0, 0, 640, 480}));
    const auto steps = [&] { return Doc().GetUndoManager().GetUndoList().size(); };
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
    EXPECT_EQ(steps(), before + 1);
    const std::string parsed = Parsed(wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetDocumentHTML());
    EXPECT_NE(parsed.find("bold"), std::string::npos) << parsed;

    wnd.OnRTFMode();
    EXPECT_EQ(wnd.GetHTMLCtrl(), nullptr);
    ASSERT_NE(wnd.GetEditorWnd(), nullptr);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(email->GetID(), id);
    EXPECT_EQ(Doc().GetNodeByID(id, true, true), email);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_NE(email->GetData().GetPlainText().find("Hello bold world"), std::string::npos);
}

}  // namespace
