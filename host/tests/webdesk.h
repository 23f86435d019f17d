// The desktop program offscreen with the web engine prepared, on a fresh
// data file for each test: the frame, the file's document and an item put
// under the file's row and opened in its window.
#pragma once

#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "selector/SelectorWidget.h"
#include "host/quillbox/QuillboxApp.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/HTMLNoteWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

namespace hosttest {

class CWebDesk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        quillbox::PrepareWebEngine();
        ASSERT_TRUE(gdi::EnsureGuiApplication());
    }
    void SetUp() override { ASSERT_TRUE(m_app.InitInstance()); }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    CQBX& Document() const { return m_app.GetDataFile()->GetDocument(); }
    CElement* Root() const { return m_app.GetDataFile()->GetFileItem(); }
    // The item under the file's row, made current; its window, or null.
    template <class Window>
    Window* Open(CElement* item)
    {
        Root()->AddNode(item);
        if (Frame()->GetItemTree()->GetSelector().MakeCurrent(item->GetID(), true) < 0)
            return nullptr;
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        return dynamic_cast<Window*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*item));
    }
    // An HTML note of this page opened and loaded; null when it did not.
    CHTMLNoteWnd* OpenPage(const std::string& html)
    {
        auto* page = dynamic_cast<CHTMLNoteNode*>(Document().CreateNode(NT_HTML_NOTE, true));
        page->SetCaption("Page");
        page->GetHTMLData().SetHTML(html.c_str());
        CHTMLNoteWnd* wnd = Open<CHTMLNoteWnd>(page);
        if (wnd == nullptr || !testsupport::RunQtUntil([&] { return wnd->IsLoaded(); }))
            return nullptr;
        return wnd;
    }
    // Select All in the page, true once the page's selection is this text.
    static bool SelectAll(CHTMLNoteWnd& wnd, const std::string& text)
    {
        browser::IBrowserDocument* document = wnd.GetIECtrl().GetDHtmlDocument();
        return wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr)
            && testsupport::RunQtUntil([&] { return document->GetSelectionText() == text; });
    }

    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app {quillbox::StartOptions {false}};
};

}  // namespace hosttest
