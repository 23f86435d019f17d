// The item windows' editor widget over a wrapper: the item's text in and
// out, keys and paste routed through the wrapper, read-only.
#include "itempanes/QBTerView.h"

#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"
#include "corestore/document/QBX.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/spell32/spell32.h"
#include "platform/ui/opener.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using itempanes_test::SetClipboard;

namespace {


// Members are destroyed in reverse order, so the view goes first, while the wrapper, document and
// options it was set up with still exist. Keep m_view declared after m_ter.
class QBTerView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        QApplication::setCursorFlashTime(0);
    }

    void SetUp() override
    {
        m_qbx.SetOptions(&m_options);
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 7));
        m_ter.SetQBX(&m_qbx);
        m_view = std::make_unique<CQBTerView>();
        m_view->resize(400, 300);
        m_view->SetEditor(&m_ter);
        // The handler captures the fixture, which outlives the view. Its count lets a test check
        // how many changes the view reported, not just that something changed.
        m_view->SetModifiedHandler([this] { ++m_nModified; });
        m_view->show();
        // Simulated keys need a window that is really shown, so setup waits for exposure before it
        // gives the view the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setFocus();
    }

    // The clipboard is shared beyond one test, so it is emptied here; otherwise the formats put
    // there by the paste test would still be present for the next one.
    void TearDown() override
    {
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        m_qbx.SetOptions(nullptr);
    }

    std::string Text() const { return m_ter.GetPlainText(); }

    testsupport::CFakeOptions m_options;
    CQBX m_qbx;

    CQBTer m_ter;
    std::unique_ptr<CQBTerView> m_view;
    int m_nModified = 0;
};

TEST_F(QBTerView, TheItemsTextComesInIsEditedAndGoesOut)
{
    CMsgData data;
    const std::string rtf = "{\\rtf1 first {\\b line}\\par second}";
    // The RTF goes in as a pointer and a byte count, with its plain text beside it. A carriage
    // return separates the paragraphs there, the same form GetPlainText gives back.
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "first line\rsecond", false, true);
    int loadedEmpty = 0;
    m_view->Load(data, nullptr, nullptr, 0, &loadedEmpty);
    EXPECT_EQ(loadedEmpty, 0);
    EXPECT_EQ(Text(), "first line\rsecond");
    EXPECT_FALSE(m_view->IsModified());
    ASSERT_NE(m_view->GetLayout(), nullptr);
    // The single \par makes two paragraphs, and each is short enough for one line at this width,
    // hence two layout lines.
    EXPECT_EQ(m_view->GetLayout()->GetLines().size(), 2u);

    TerSetCaretPos(m_ter.GetTerWindow(), 0);
    // Reset after the load, so that only the typing is counted: "my " is three characters and must
    // give three notifications.
    m_nModified = 0;
    QTest::keyClicks(m_view.get(), "my ");
    EXPECT_EQ(m_nModified, 3);
    EXPECT_TRUE(m_view->IsModified());
    CMsgData out;
    m_view->Save(&out, nullptr, nullptr, 0);
    EXPECT_EQ(out.GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(out.GetPlainText(), "my first line\rsecond");
}

TEST_F(QBTerView, PasteGoesThroughTheWrapperAndAReadOnlyEditorTakesNothing)
{
    // Both formats are offered with different texts, so the result tells which one the wrapper
    // chose: HTML comes before RTF.
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1 from rtf}"}, {"HTML Format", "<html><body><p>from html</p></body></html>"}}));
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "from html");

    m_view->SetReadOnly(true);
    EXPECT_TRUE(m_view->IsReadOnly());
    // Pasting, typing and a direct command are tried in turn. None may change the text or raise
    // the count, and the command must also answer false.
    const int before = m_nModified;
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(m_view.get(), "typed");
    EXPECT_FALSE(m_view->RunCommand(57637));
    EXPECT_EQ(Text(), "from html");
    EXPECT_EQ(m_nModified, before);
}

TEST_F(QBTerView, ProgramCommandsRunThroughTheMapAndTheWrapper)
{
    QTest::keyClicks(m_view.get(), "alpha beta");
    TerSetCaretPos(m_ter.GetTerWindow(), 0);
    // With the caret at 0 the command removes "alpha" together with the space after it, which
    // leaves "beta" and not " beta".
    EXPECT_TRUE(m_view->RunCommand(ID_QBX_DELETE_WORD));
    EXPECT_EQ(Text(), "beta");
    EXPECT_TRUE(m_view->RunCommand(57643));   // undo, through the map
    EXPECT_EQ(Text(), "alpha beta");
    EXPECT_FALSE(m_view->RunCommand(1));      // not a command of the editor
}

TEST_F(QBTerView, AWrapperThatGoesLeavesTheViewEmpty)
{
    auto other = std::make_unique<CQBTer>();
    ASSERT_TRUE(other->Create(0, RECT{0, 0, 100, 100}, nullptr, 8));
    m_view->SetEditor(other.get());
    QTest::keyClicks(m_view.get(), "x");
    EXPECT_EQ(other->GetPlainText(), "x");
    // The wrapper is destroyed while the view still shows it. The view must drop its pointer by
    // itself, and a key, a command and a repaint must then all cope with having no editor.
    other.reset();
    EXPECT_EQ(m_view->GetQBTer(), nullptr);
    QTest::keyClicks(m_view.get(), "y");
    EXPECT_FALSE(m_view->RunCommand(57643));
    m_view->viewport()->repaint();
}

}  // namespace

namespace {

TEST_F(QBTerView, TypedKeysTakeTheWrappersPathsOfTheInputModes)
{
    m_ter.SetInputFormat(CQBTer::CurrencyField);
    // "1.23" is accepted, the 4 would be a third decimal and x is no digit, so the last two keys
    // are dropped.
    QTest::keyClicks(m_view.get(), "1.234x");
    EXPECT_EQ(Text(), "1.23");
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_EQ(m_ter.GetLineCount(), 1);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), "1.2");
    m_ter.SetInputFormat(CQBTer::FreeText);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_EQ(m_ter.GetLineCount(), 2);
}

TEST_F(QBTerView, ALinkOpensOnCtrlClickWhileEditingAndOnAClickWhileReading)
{
    ui::CScopedRecordingOpener opener;
    itempanes_test::Load(m_ter, "{\\rtf1\\ansi go {\\field{\\*\\fldinst HYPERLINK \"http://example.org/\"}{\\fldrslt "
                                "there}} now}");
    // The text was loaded into the wrapper directly, past the view, so the view has to be told to
    // take it up.
    m_view->Reload();
    // In the shown text "go there now" the linked word covers positions 3 to 7, so position 5 lies
    // inside it and position 1, used below, lies in "go".
    const QPoint inLink = m_view->PositionRect(5).center() + QPoint(2, 0);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, inLink);
    EXPECT_TRUE(opener.GetTargets().empty());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, inLink);
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{"http://example.org/"});
    m_view->SetReadOnly(true);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, inLink);
    // One target from the Ctrl+click and one from this plain click; the list is never cleared in
    // between.
    EXPECT_EQ(opener.GetTargets().size(), 2u);
    const QPoint outside = m_view->PositionRect(1).center();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_EQ(opener.GetTargets().size(), 2u);
}

// Counts clearly red pixels. Black text fails the test on red and a white background fails those
// on green and blue, while (200, 30, 30) would count as one.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

TEST_F(QBTerView, MisspelledWordsAreMarkedWhileTheFlagIsSet)
{
    if (SpellGetMainDictionary().empty())
        GTEST_SKIP() << "hunspell-en-us is not installed";
    itempanes_test::Load(m_ter, "good words only");
    m_view->Reload();
    m_ter.ShowMisspelledMarks(true);
    m_view->viewport()->update();
    // Correct words with marks on give zero, which also shows that ordinary text drawing yields no
    // pixel that RedPixels would count.
    EXPECT_EQ(RedPixels(m_view->viewport()->grab().toImage()), 0);
    itempanes_test::Load(m_ter, "good helo words");
    m_view->Reload();
    m_ter.ShowMisspelledMarks(false);
    EXPECT_FALSE(m_ter.AreMisspelledMarksShown());
    m_view->viewport()->update();
    EXPECT_EQ(RedPixels(m_view->viewport()->grab().toImage()), 0);
    m_ter.ShowMisspelledMarks(true);
    EXPECT_TRUE(m_ter.AreMisspelledMarksShown());
    m_view->viewport()->update();
    const QImage marked = m_view->viewport()->grab().toImage();
    // A lower bound only, so the test does not depend on the exact shape of the mark.
    EXPECT_GT(RedPixels(marked), 5);
    // Only under the wrong word: nothing red left of its first letter.
    const int wordLeft = m_view->PositionRect(5).left();
    // "helo" starts at position 5, after "good ". The strip to its left, less one pixel of margin,
    // must hold no red.
    EXPECT_EQ(RedPixels(marked.copy(0, 0, wordLeft - 1, marked.height())), 0);
}

}  // namespace
