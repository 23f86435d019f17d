// The HTML note window on the Qt face with the real browser component,
// offscreen: the user's formatting, list and case commands saved into the
// note and read back by python3's html.parser, and a picture whose file was
// deleted shown again from the note's own copy.
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/tests/browser_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageData.h"
#include "platform/browser/browser.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/notifycodes.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "wintools/TextHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace itempanes_test;

namespace {

class HTMLNoteQt : public CFaceFirst, public WindowFixture {
protected:
    HTMLNoteQt()
    {
        m_pNote = dynamic_cast<CHTMLNoteNode*>(Doc().CreateNode(NT_HTML_NOTE, true));
        m_pNote->SetCaption("Page");
        m_File.GetFileItem()->AddNode(m_pNote);
        m_Main.ShowWindow(SW_SHOW);
    }
    bool Open(CHTMLNoteWnd& wnd)
    {
        if (!Make(wnd, m_pNote, RECT {0, 0, 500, 380}))
            return false;
        wnd.ShowWindow(SW_SHOW);
        return testsupport::RunQtUntil([&] { return wnd.IsLoaded(); }) &&
               wnd.GetIECtrl().GetDHtmlDocument()->Flush();
    }
    static int CountPixels(CHTMLNoteWnd& wnd, QColor color) { return CountViewPixels(wnd.GetIECtrl(), color); }

    CHTMLNoteNode* m_pNote = nullptr;
};

TEST_F(HTMLNoteQt, FormattingListAndCaseCommandsAreSavedIntoTheNote)
{
    m_pNote->GetHTMLData().SetHTML("<html><body><p>first words</p></body></html>");
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Open(wnd));
    browser::IBrowserDocument* document = wnd.GetIECtrl().GetDHtmlDocument();
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "first words"; }));
    ASSERT_TRUE(wnd.GetIECtrl().ChangeCase(CCM_UPPER));
    ASSERT_TRUE(document->Flush());
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "FIRST WORDS"; }));
    for (UINT command : {32784u, 32786u, 40270u}) {   // bold, italic, numbered list
        ASSERT_TRUE(wnd.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) << command;
        ASSERT_TRUE(document->Flush());
    }
    CCmdUI bold;
    bold.m_nID = 32784;
    EXPECT_TRUE(wnd.OnCmdMsg(32784, CN_UPDATE_COMMAND_UI, &bold, nullptr));
    EXPECT_EQ(bold.GetState().check, 1);
    wnd.SaveContent();
    const std::string parsed = Parsed(m_pNote->GetHTMLData().GetHTML());
    EXPECT_NE(parsed.find("<ol\n<li\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("<b\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("<i\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("FIRST WORDS\n"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("first words"), std::string::npos) << parsed;
}

// "Font..." shows the font dialog with the selection's font, and what the
// user picks there lands on the selection: only the face, size, effects
// and colour the user changed.
TEST_F(HTMLNoteQt, TheFontDialogStartsFromTheSelectionAndAppliesTheChoice)
{
    m_pNote->GetHTMLData().SetHTML("<html><body><p><b><font face=\"DejaVu Sans\" size=\"2\">Dear Ann</font></b>"
                                   "</p></body></html>");
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Open(wnd));
    browser::IBrowserDocument* document = wnd.GetIECtrl().GetDHtmlDocument();
    ASSERT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return document->GetSelectionText() == "Dear Ann"; }));
    ui::CHeadlessFontDialog dialog;
    ui::SetFontDialog(&dialog);
    LOGFONTA choice {};
    std::strcpy(choice.lfFaceName, "DejaVu Sans");
    choice.lfHeight = -32;   // 24 points: size 6
    choice.lfWeight = FW_NORMAL;
    choice.lfItalic = TRUE;
    dialog.QueueChoice(choice, RGB(255, 0, 0));
    const BOOL handled = wnd.OnCmdMsg(40594, CN_COMMAND, nullptr, nullptr);
    ui::SetFontDialog(nullptr);
    EXPECT_TRUE(handled);
    ASSERT_EQ(dialog.GetRecords().size(), 1u);
    const auto& shown = dialog.GetRecords()[0];
    EXPECT_STREQ(shown.font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(shown.font.lfWeight, FW_BOLD);
    EXPECT_FALSE(shown.font.lfItalic);
    EXPECT_EQ(shown.font.lfHeight, -13);   // 10 points, the page's size 2
    EXPECT_EQ(shown.color, RGB(0, 0, 0));
    ASSERT_TRUE(document->Flush());
    wnd.SaveContent();
    const std::string parsed = Parsed(m_pNote->GetHTMLData().GetHTML(), true);
    EXPECT_EQ(parsed.find("\n<b\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("\n<i\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("size=6"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("color=#ff0000"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("face=DejaVu Sans"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Dear Ann"), std::string::npos) << parsed;
}

TEST_F(HTMLNoteQt, APictureWhoseFileWasDeletedShowsAgain)
{
    const std::string picture = testsupport::MakeTempFolder("note-picture") + "/red.png";
    QImage red(80, 60, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
    m_pNote->GetHTMLData().GetImages().AddNewImage()->LoadFromFile(picture.c_str());
    const std::string html = "<html><body style=\"margin:0\"><img src=\"" + Path2Url(picture) + "\"></body></html>";
    m_pNote->GetHTMLData().SetHTML(html.c_str());
    std::filesystem::remove(picture);
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Open(wnd));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return CountPixels(wnd, QColor(255, 0, 0)) >= 80 * 60; }));
    wnd.SaveContent();
    EXPECT_EQ(std::string(m_pNote->GetHTMLData().GetHTML()).find("/img"), std::string::npos);
}

// While the host's font box has the focus, a click into the note only
// brings the focus back to the note: the selection stays, so a key typed
// next replaces it. Without the font box the click places the caret.
TEST_F(HTMLNoteQt, AClickWhileTheFontBoxHasTheFocusOnlyBringsTheFocusBack)
{
    m_pNote->GetHTMLData().SetHTML("<html><body><p>alpha beta gamma</p></body></html>");
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Open(wnd));
    browser::IBrowserDocument* document = wnd.GetIECtrl().GetDHtmlDocument();
    QWidget* host = uiqt::GetWidget(wnd.GetIECtrl());
    QWidget* view = host ? host->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QWidget* input = view ? view->focusProxy() : nullptr;
    ASSERT_NE(input, nullptr);
    // The font box stands beside the note in the main window.
    QLineEdit box(uiqt::GetWidget(m_Main));
    box.show();
    auto tellFontBox = [&](UINT code) {
        NMHDR focus {nullptr, CIECtrl::kFontBoxId, code};
        wnd.SendMessage(WM_NOTIFY, CIECtrl::kFontBoxId, reinterpret_cast<LPARAM>(&focus));
    };
    // All selected, the focus in the box, a click into the words, a key.
    auto clickFromTheBoxAndType = [&](const char* typed) {
        EXPECT_TRUE(wnd.OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return !document->GetSelectionText().empty(); }));
        const std::string before = document->GetBodyText();
        box.setFocus();
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return QApplication::focusWidget() == &box; }));
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(30, 16));
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return QApplication::focusWidget() == input; }));
        QTest::keyClicks(input, typed);
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return document->GetBodyText() != before; }));
        return document->GetBodyText();
    };

    tellFontBox(NM_SETFOCUS);
    EXPECT_EQ(clickFromTheBoxAndType("X"), "X");

    tellFontBox(NM_KILLFOCUS);
    EXPECT_EQ(clickFromTheBoxAndType("Y"), "XY");
}

}  // namespace
