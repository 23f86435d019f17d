// The desktop program answers the item windows' requests about files: an
// item window asks the host to make an item current, and an attachment
// window's open command opens the current item's file through the opener
// seam, never straight from the data file.
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ViewDataManager.h"
#include "itempanes/AttachmentWnd.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemFileCommands.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/selectorrows.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/menu.h"
#include "platform/ui/opener.h"
#include "platform/uiqt/qtface.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtwait.h"

#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/Message.h"
#include "platform/ui/prompt.h"
#include "tests/support/assertions.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace {

// Every test gets a freshly started program. Tests add their items through the helpers, then call
// Frame()->ShowDataFile(), and only then ask for rows, menus or command states.
class QuillboxItemFiles : public ::testing::Test {
protected:
    // Google Test runs this before it constructs the first fixture object, so the GUI application
    // already exists when m_face and m_app are built.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // A fatal failure here makes Google Test skip the test body, so the tests use the frame and
    // the data file without checking for null.
    void SetUp() override { ASSERT_TRUE(m_app.InitInstance()); }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        // The queue outlives a single test. The filter WM_QUIT to WM_QUIT takes out only a waiting
        // quit message, which the next test's message loop could otherwise find; when none is
        // waiting, nothing happens.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    // Builds the attachment from bytes in memory, so no source file is needed on disk. The caption
    // is "Letter" whatever the name, so tests can tell the caption from the file name, and must
    // tell two attachments apart by ID.
    CAttachmentNode* AddAttachment(const std::string& name, const std::string& text)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* attachment = dynamic_cast<CAttachmentNode*>(document.CreateNode(NT_ATTACHMENT, true));
        // The vector is filled from the whole range of the string, so zero bytes inside a PNG are
        // kept.
        attachment->GetAttachment()->Create(name, std::vector<BYTE>(text.begin(), text.end()));
        attachment->SetCaption("Letter");
        m_app.GetDataFile()->GetFileItem()->AddNode(attachment);
        return attachment;
    }

    // The cast result is used unchecked, so the type must be one that the document creates as a
    // CElement. Callers that need the concrete class cast the result again.
    CElement* AddItem(NODETYPE type, const std::string& caption)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* item = dynamic_cast<CElement*>(document.CreateNode(type, true));
        item->SetCaption(caption);
        m_app.GetDataFile()->GetFileItem()->AddNode(item);
        return item;
    }
    // The commands of the Selector's context menu on the item's row.
    std::set<UINT> MenuOf(const CElement* item)
    {
        CSelectorWnd& selector = Frame()->GetItemTree()->GetSelector();
        // The menu is built for the row set here, not for the current item, so a test can read an
        // item's menu without selecting it. The item needs a row in the Selector first.
        selector.SetMenuLocation(selector.GetItemIndexByNodeID(item->GetID()), 0);
        CMenu menu;
        EXPECT_TRUE(selector.CreatePopupMenu(menu));
        std::set<UINT> ids;
        // A separator has ID 0 and a submenu reports -1, so both are left out and commands inside
        // submenus are not collected. Because the result is a set, count() gives 0 or 1 even if a
        // command is listed twice.
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1))
                ids.insert(id);
        menu.DestroyMenu();
        return ids;
    }
    // Speaks about the current item, unlike MenuOf, so a test selects the item before it asks.
    bool Enabled(UINT id) { return State(id).enabled; }
    // Enabled, and the check mark.
    std::pair<bool, int> Mark(UINT id)
    {
        const CommandState state = State(id);
        return {state.enabled, state.check};
    }
    // Sends an update request for the command through the frame and reads back the outcome. TRUE
    // asks for a command without a handler to be disabled, so such a command reads as not enabled.
    CommandState State(UINT id)
    {
        CCmdUI ui;
        ui.Reset(id);
        ui.DoUpdate(Frame(), TRUE);
        return ui.GetState();
    }

    // Declared before m_app because members are constructed in order and destroyed in reverse: the
    // face is there before the program and outlives it.
    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
};

// A web page's menu opens its address in the user's browser, once; an
// address that is no web address is never handed on.
TEST_F(QuillboxItemFiles, AWebPagesMenuOpensItsAddressInTheBrowser)
{
    auto* page = dynamic_cast<CWebPageNode*>(AddItem(NT_WEB_PAGE, "Roses"));
    // The spaces around the address are deliberate: the target expected at the end of the test has
    // none, so they must be trimmed before opening.
    page->SetLocationURL("  https://example.org/roses ");
    auto* script = dynamic_cast<CWebPageNode*>(AddItem(NT_WEB_PAGE, "Trap"));
    script->SetLocationURL("javascript:alert(1)");
    Frame()->ShowDataFile();
    const UINT open = quillbox::ID_OPEN_IN_EXTERNAL_BROWSER;
    EXPECT_EQ(MenuOf(page).count(open), 1u);
    ui::CScopedRecordingOpener opener;
    ASSERT_TRUE(Frame()->SelectNode(script->GetID()));
    EXPECT_FALSE(Enabled(open));
    // Calling the function directly shows that it refuses the address itself and does not rely on
    // the command being greyed.
    EXPECT_FALSE(quillbox::OpenInExternalBrowser(script));
    ASSERT_TRUE(Frame()->SelectNode(page->GetID()));
    EXPECT_TRUE(Enabled(open));
    // PostMessage only queues the command, so the test has to run the event loop until a target
    // turns up.
    PostMessage(Frame()->GetSafeHwnd(), WM_COMMAND, open, 0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !opener.GetTargets().empty(); }));
    // Comparing the whole list also shows that the refused script address left no entry.
    EXPECT_EQ(opener.GetTargets(), (std::vector<std::string> {"https://example.org/roses"}));
}

// An attachment whose file is a picture is shown as the picture or its icon,
// the picture whole or as a thumbnail, from the Selector's menu; its window
// follows and the choice is the item's view data.
TEST_F(QuillboxItemFiles, TheAttachmentsMenuShowsItsFileAsThePictureWholeOrAsAThumbnail)
{
    // A real PNG is encoded in memory, so the attachment holds bytes that can be decoded as a
    // picture.
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    CAttachmentNode* picture = AddAttachment("field.png", png.toStdString());
    CAttachmentNode* letter = AddAttachment("letter.txt", "Dear reader,\n");
    CElement* image44 = AddItem(NT_IMAGE, "Photo");
    Frame()->ShowDataFile();
    auto& views = m_app.GetDataFile()->GetDocument().GetViewDataManager().GetAttachmentViewDataManager();
    const UINT asImage = quillbox::ID_ITEM_VIEW_AS_IMAGE, asThumbnail = quillbox::ID_ITEM_VIEW_AS_THUMBNAIL;
    // SendMessage returns once the command is handled, so view data can be checked straight away.
    // The event pass lets queued work run, and checks that depend on painting still wait with
    // RunQtUntil.
    const auto run = [&](UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        QApplication::processEvents();
    };

    EXPECT_EQ(MenuOf(picture).count(asImage), 1u);
    EXPECT_EQ(MenuOf(picture).count(asThumbnail), 0u) << "not while the icon shows";
    EXPECT_EQ(MenuOf(letter).count(asImage), 0u) << "a text has no picture";
    EXPECT_EQ(MenuOf(letter).count(asThumbnail), 0u);

    ASSERT_TRUE(Frame()->SelectNode(picture->GetID()));
    auto* wnd = dynamic_cast<CAttachmentWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*picture));
    ASSERT_NE(wnd, nullptr);
    // Waits for a first paint, seen by a non-empty icon rectangle. Before any paint, the check
    // that no picture is shown would prove nothing.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd->GetPaintedLayout().icon.right != 0; }));
    EXPECT_FALSE(wnd->HasPicture()) << "the icon is painted first";
    EXPECT_EQ(Mark(asImage), std::make_pair(true, 0));
    EXPECT_FALSE(Enabled(asThumbnail));

    // Turns the picture view on: the image entry goes from (enabled, 0) to (enabled, 1), and the
    // thumbnail entry becomes available but unchecked.
    run(asImage);
    EXPECT_TRUE(views.IsViewAsImage(picture->GetID()));
    EXPECT_EQ(Mark(asImage), std::make_pair(true, 1));
    EXPECT_EQ(Mark(asThumbnail), std::make_pair(true, 0));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return wnd->HasPicture(); })) << "the window repaints as the picture";
    EXPECT_EQ(MenuOf(picture).count(asThumbnail), 1u);

    run(asThumbnail);
    EXPECT_TRUE(views.IsViewAsThumbnail(picture->GetID()));
    EXPECT_EQ(Mark(asThumbnail), std::make_pair(true, 1));
    // The same command sent again turns the picture view off. The thumbnail choice stays stored as
    // true, but its command is disabled.
    run(asImage);
    EXPECT_FALSE(views.IsViewAsImage(picture->GetID()));
    EXPECT_FALSE(Enabled(asThumbnail));
    // Sent although it is disabled. The stored value was true from the earlier choice, so a
    // command that still toggled would leave it false.
    run(asThumbnail);
    EXPECT_TRUE(views.IsViewAsThumbnail(picture->GetID())) << "nothing changes while the icon shows";

    // A picture item shows itself; the entries stay in its menu, greyed.
    EXPECT_EQ(MenuOf(image44).count(asImage), 1u);
    // Here the menu and the state differ: the entry is listed for the picture item, yet disabled
    // once that item is current.
    ASSERT_TRUE(Frame()->SelectNode(image44->GetID()));
    EXPECT_FALSE(Enabled(asImage));
    EXPECT_FALSE(Enabled(asThumbnail));
    ASSERT_TRUE(Frame()->SelectNode(letter->GetID()));
    // The command is sent to a text attachment regardless of its state, and the stored view must
    // stay unchanged.
    run(asImage);
    EXPECT_FALSE(views.IsViewAsImage(letter->GetID()));
}

TEST_F(QuillboxItemFiles, TheOpenCommandOpensACopyOfTheCurrentAttachmentThroughTheOpener)
{
    CAttachmentNode* attachment = AddAttachment("letter.txt", "Dear reader,\n");
    Frame()->ShowDataFile();
    CSelectorWidget* tree = Frame()->GetItemTree();
    ASSERT_TRUE(Frame()->SelectNode(attachment->GetID()));
    // The row shows the caption and not the file name letter.txt.
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Letter");

    ui::CScopedRecordingOpener opener;
    PostMessage(Frame()->GetSafeHwnd(), WM_COMMAND, quillbox::ID_OPEN_CURRENT_ITEM_FILE, 0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !opener.GetTargets().empty(); }));
    const std::string opened = opener.GetTargets()[0];
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
    std::ifstream in(opened, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Dear reader,\n");
    // The folder of the copy is left open; only the last 10 characters, the length of
    // "letter.txt", are compared. The copy must keep its name and extension.
    EXPECT_EQ(opened.substr(opened.size() - 10), "letter.txt");
}

// A received message's stored source opens through the opener; a message
// that was not received, or whose file is gone, offers nothing, and a file
// that would run when opened is never handed on.
TEST_F(QuillboxItemFiles, TheSourceOfAReceivedMessageOpensAndNothingRunnableDoes)
{
    // The frame has no menu for one of the e-mail kinds the Selector asks for.
    testsupport::CExpectedAssertions noKindMenu({"kept != nullptr"});
    const std::string folder = testing::TempDir() + "quillbox_eml";
    std::filesystem::create_directories(folder);
    const std::string eml = folder + "/1.eml";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(eml) << "From: ann@example.org\r\nSubject: Hi\r\n\r\nHello\r\n";
    // The name ends in .eml like a message, but the content starts with "#!", so a check of the
    // extension alone would let it through.
    const std::string script = folder + "/2.eml";
    std::ofstream(script) << "#!/bin/sh\necho ran\n";
    auto message = [&](const char* caption, const std::string& path, bool incoming) {
        auto* mail = dynamic_cast<CMessage*>(AddItem(NT_EMAIL, caption));
        mail->SetIncoming(incoming);
        mail->SetEMLFilePath(path);
        return mail;
    };
    // Received and written share one existing file and differ only in the incoming flag. Gone is
    // incoming but its file was never created, and runnable is incoming with a script as its file.
    // Each refusal therefore has a single cause.
    CMessage* received = message("Received", eml, true);
    CMessage* written = message("Written", eml, false);
    CMessage* gone = message("Gone", folder + "/none.eml", true);
    CMessage* runnable = message("Runnable", script, true);
    Frame()->ShowDataFile();
    const UINT open = quillbox::ID_OPEN_MESSAGE_SOURCE;
    EXPECT_EQ(MenuOf(received).count(open), 1u);
    const UINT rtfMode = 42782;
    // Finding this entry shows that a menu really was built, so the missing open command below is
    // not just the result of an empty menu.
    EXPECT_EQ(MenuOf(written).count(rtfMode), 1u) << "the first e-mail menu";
    EXPECT_EQ(MenuOf(written).count(open), 0u);
    EXPECT_EQ(MenuOf(gone).count(open), 0u);

    ui::CScopedRecordingOpener opener;
    ui::CScopedHeadlessPrompt prompt;
    ASSERT_TRUE(Frame()->SelectNode(received->GetID()));
    EXPECT_TRUE(Enabled(open));
    PostMessage(Frame()->GetSafeHwnd(), WM_COMMAND, open, 0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !opener.GetTargets().empty(); }));
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{eml});

    EXPECT_FALSE(quillbox::OpenMessageSource(runnable));
    // This refusal is silent: after both calls there is one prompt record, and its text is the one
    // about running the file.
    EXPECT_FALSE(quillbox::OpenMessageSource(written));
    // The one target is still the received message's file from the posted command.
    EXPECT_EQ(opener.GetTargets().size(), 1u);
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_NE(prompt.GetRecords()[0].text.find("would run it"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST_F(QuillboxItemFiles, AnItemOutsideTheFileIsNotMadeCurrentAndAnotherKindOpensNothing)
{
    Frame()->ShowDataFile();
    // A second document with its own file item, so the topic below is a complete item that simply
    // does not belong to the file the frame shows.
    CDataFileDocument other(nullptr);
    auto* stranger = dynamic_cast<CElement*>(other.GetDocument().CreateNode(NT_TOPIC, true));
    other.GetFileItem()->AddNode(stranger);
    EXPECT_FALSE(Frame()->SelectNode(stranger->GetID()));

    ui::CScopedRecordingOpener opener;
    // A topic and a null pointer both give false, and neither reaches the opener.
    EXPECT_FALSE(quillbox::OpenItemFile(stranger));
    EXPECT_FALSE(quillbox::OpenItemFile(nullptr));
    EXPECT_TRUE(opener.GetTargets().empty());
}

}  // namespace

TEST_F(QuillboxItemFiles, TheSelectorsMenusOfEachKindOfferItsFileAndBodyCommands)
{
    CAttachmentNode* attachment = AddAttachment("letter.txt", "Dear reader,\n");
    const std::string path = testing::TempDir() + "quillbox_linked.txt";
    std::ofstream(path) << "linked";
    auto* link = dynamic_cast<CFileLinkNode*>(AddItem(NT_FILE_LINK, "Linked"));
    ASSERT_NE(link, nullptr);
    link->SetFilePath(path);
    auto* broken = dynamic_cast<CFileLinkNode*>(AddItem(NT_FILE_LINK, "Gone"));
    // This file is never created, so the two links differ only in whether their target exists.
    broken->SetFilePath(testing::TempDir() + "quillbox_no_such_file.txt");
    CElement* note = AddItem(NT_NOTE, "Plan");
    CElement* picture = AddItem(NT_IMAGE, "Photo");
    CElement* topic = AddItem(NT_TOPIC, "Shed");
    CElement* group = AddItem(NT_GROUP_DELIVERY, "Team");
    Frame()->ShowDataFile();

    const UINT open = quillbox::ID_OPEN_CURRENT_ITEM_FILE;
    // The expected menu per item. A file link offers opening only while its target exists, and of
    // these kinds only the note offers encrypting and decrypting.
    const struct {
        const char* name;
        const CElement* item;
        bool opens;
        bool crypts;
    } cases[] = {
        {"attachment", attachment, true, false}, {"file link", link, true, false},
        {"broken file link", broken, false, false}, {"note", note, false, true},
        {"picture", picture, true, false},        {"topic", topic, false, false},
        {"group delivery", group, false, false},
    };
    for (const auto& c : cases) {
        const std::set<UINT> ids = MenuOf(c.item);
        EXPECT_EQ(ids.count(open), c.opens ? 1u : 0u) << c.name;
        EXPECT_EQ(ids.count(quillbox::ID_ITEM_ENCRYPT), c.crypts ? 1u : 0u) << c.name;
        EXPECT_EQ(ids.count(quillbox::ID_ITEM_DECRYPT), c.crypts ? 1u : 0u) << c.name;
        // The copy command must be there for every kind, which also shows that a count of 0 above
        // comes from a menu that was built.
        EXPECT_EQ(ids.count(CSelectorWnd::kCmdCopy), 1u) << c.name << ": the base menu";
    }
    // Opening is offered where the current item has a file to open.
    const struct {
        const CElement* item;
        bool enabled;
    } states[] = {{attachment, true}, {link, true}, {picture, false}, {note, false}};
    // The picture is the telling case: its menu lists the open command, but the item was given
    // only a caption and no image, so the command is disabled when it is current.
    for (const auto& c : states) {
        ASSERT_TRUE(Frame()->SelectNode(c.item->GetID()));
        EXPECT_EQ(Enabled(open), c.enabled) << c.item->GetCaption();
    }
    // Removed last, because the menu and state checks above need the link's target to exist.
    std::remove(path.c_str());
}
