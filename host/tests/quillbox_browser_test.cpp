// The desktop program and the web engine, offscreen and in a fresh
// process each: starting it and opening a plain note maps no web engine
// library; opening an HTML note maps it and shows the note's page, and its
// context menu is the host's.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/NoteNode.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/webdesk.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/HTMLNoteWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtpopup.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <string>

namespace {

// Whether a library whose file name holds the text is mapped now.
bool Mapped(const std::string& name)
{
    return testsupport::ReadFile("/proc/self/maps").find(name) != std::string::npos;
}

class QuillboxBrowser : public hosttest::CWebDesk {};

TEST_F(QuillboxBrowser, OnlyAnHtmlItemOpensTheWebEngine)
{
    auto* note = dynamic_cast<CNoteNode*>(Document().CreateNode(NT_NOTE, true));
    note->SetCaption("Plain");
    note->SetText("Prune in March");
    ASSERT_NE(Open<CElementWnd>(note), nullptr);
    EXPECT_FALSE(Mapped("libQt6WebEngineCore.so"));
    EXPECT_FALSE(Mapped("libplatform_browserweb.so"));

    auto* page = dynamic_cast<CHTMLNoteNode*>(Document().CreateNode(NT_HTML_NOTE, true));
    page->SetCaption("Page");
    page->GetHTMLData().SetHTML("<html><body><p>Roses are red</p></body></html>");
    CHTMLNoteWnd* wnd = Open<CHTMLNoteWnd>(page);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(Mapped("libQt6WebEngineCore.so"));
    EXPECT_TRUE(Mapped("libplatform_browserweb.so"));
    EXPECT_EQ(wnd->GetFallbackReason(), "");
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return wnd->IsLoaded(); }));
    browser::IBrowserDocument* document = wnd->GetIECtrl().GetDHtmlDocument();
    ASSERT_TRUE(document->Flush());
    EXPECT_EQ(document->GetBodyText(), "Roses are red");

    // Undo in the page is the page's (enabled as the page says), not the
    // items' (of which there are none).
    QWidget* host = uiqt::GetWidget(wnd->GetIECtrl());
    QWidget* view = host ? host->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    ASSERT_NE(view, nullptr);
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    input->setFocus();
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return QApplication::focusWidget() == input; }));
    CCmdUI undo;
    undo.m_nID = quillbox::ID_EDIT_UNDO;
    ASSERT_TRUE(static_cast<CWnd*>(Frame())->OnCmdMsg(quillbox::ID_EDIT_UNDO, CN_UPDATE_COMMAND_UI, &undo, nullptr));
    EXPECT_TRUE(undo.GetState().enabled);
}

// A right click in an HTML note shows the host's menu for HTML bodies,
// and the entry picked acts on the page.
TEST_F(QuillboxBrowser, ARightClickInAnHtmlNoteShowsTheHostsMenuAndBoldActs)
{
    CHTMLNoteWnd* wnd = OpenPage("<html><body><p>Roses are red</p></body></html>");
    ASSERT_NE(wnd, nullptr);
    browser::IBrowserDocument* document = wnd->GetIECtrl().GetDHtmlDocument();
    ASSERT_TRUE(SelectAll(*wnd, "Roses are red"));
    QWidget* host = uiqt::GetWidget(wnd->GetIECtrl());
    ASSERT_NE(host, nullptr);
    QWidget* view = nullptr;
    for (QWidget* child : host->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            view = child;
    ASSERT_NE(view, nullptr);

    // A right click as the user gives it: the page asks for its menu.
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    const QStringList texts = testsupport::PickFromPopup(
        [&] { QTest::mouseClick(input, Qt::RightButton, {}, QPoint(20, 12)); }, "&Bold");
    wintypes::PumpMessages();
    ASSERT_FALSE(texts.isEmpty()) << "no menu showed";
    for (const char* text : {"Cu&t", "&Copy", "&Paste", "Select &All", "&Undo", "&Italic", "&Hyperlink..."})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("Check &Mark")) << "the rich-text editor's menu";
    ASSERT_TRUE(document->Flush());
    CCmdUI bold;
    bold.m_nID = 32784;
    ASSERT_TRUE(wnd->OnCmdMsg(32784, CN_UPDATE_COMMAND_UI, &bold, nullptr));
    EXPECT_EQ(bold.GetState().check, 1);
    wnd->SaveContent();
    const std::string saved = wnd->GetHTMLNoteNode()->GetHTMLData().GetHTML();
    EXPECT_NE(saved.find("<b>Roses are red</b>"), std::string::npos) << saved;
}

}  // namespace
