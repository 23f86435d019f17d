// The note window's letter-case and boxed commands over selections made
// with the keyboard in the editor's widget (offscreen), the note saved and
// its RTF read back by unrtf.
#include "itempanes/QBTerView.h"
#include "itempanes/tests/note_fixture.h"

#include "corestore/texts/MsgData.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/tests/testimages.h"
#include "tests/support/testfolders.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace itempanes_test;

namespace {

// A picture, a link field and letters beyond ASCII: "abc<picture>déf
// Link ǆσ".
std::string CaseRtf()
{
    return "{\\rtf1\\ansi abc{\\pict\\pngblip\\picw2\\pich2 " + testimages::Hex(testimages::MakePng(2, 2, 0, 0, 255)) +
           "}d\\u233?f {\\field{\\*\\fldinst HYPERLINK \"https://example.org/AbC\"}{\\fldrslt Link}} \\u454?\\u963?}";
}

class NoteCaseBoxed : public NoteFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        QApplication::setCursorFlashTime(0);
    }
    void OpenRtf(const std::string& rtf)
    {
        m_pFirst->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                       true, true);
        ASSERT_TRUE(Make(m_Wnd, m_pFirst));
        m_hTer = m_Wnd.GetEditorWnd()->GetTerWindow();
        m_view = std::make_unique<CQBTerView>();
        m_view->resize(500, 300);
        m_view->SetEditor(m_Wnd.GetEditorWnd());
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        ASSERT_TRUE(m_Wnd.EnterEditMode(0));
        m_view->setFocus();
    }
    void TearDown() override
    {
        if (m_view)
            m_view->SetEditor(nullptr);
    }
    // The caret to a position, then count characters selected by
    // Shift+Right.
    void SelectByKeys(long from, int count)
    {
        TerSetCaretPos(m_hTer, from);
        for (int i = 0; i < count; ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Right, Qt::ShiftModifier);
    }
    std::string Text() const { return m_Wnd.GetEditorWnd()->GetPlainText(); }
    std::string Stored()
    {
        m_Wnd.SaveContent();
        CRowBytes body;
        m_pFirst->GetData().GetBuffer(body);
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }
    // What unrtf reads of the stored text, as plain text: its HTML, whose
    // entities keep every letter, without the tags.
    std::string Unrtf()
    {
        testsupport::WriteFile(m_sRoot + "/stored.rtf", Stored());
        const std::string command = "cd '" + m_sRoot +
                                    "' && unrtf --html stored.rtf 2>/dev/null | /usr/bin/python3 -c \"import sys, html, re; "
                                    "t = sys.stdin.read(); t = t[t.find('<body>') + 6:t.find('</body>')]; "
                                    "sys.stdout.write(html.unescape(re.sub('<[^>]*>', '', t)))\" > unrtf.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return testsupport::ReadFile(m_sRoot + "/unrtf.txt");
    }

    std::unique_ptr<CQBTerView> m_view;
};

struct CaseRow {
    UINT id;
    long from;      // where the keys start the selection
    int count;      // how many characters they select; 0: none
    long caret;     // the caret without a selection
    const char* text;
};

class NoteCaseCommands : public NoteCaseBoxed, public ::testing::WithParamInterface<CaseRow> {};

// Positions: a0 b1 c2 <picture>3 d4 é5 f6 blank7 L8 i9 n10 k11 blank12 ǆ13 σ14.
TEST_P(NoteCaseCommands, ChangeOnlyTheLettersOfTheSelectionOrOfTheCaretsWord)
{
    const CaseRow& row = GetParam();
    OpenRtf(CaseRtf());
    if (row.count > 0)
        SelectByKeys(row.from, row.count);
    else
        TerSetCaretPos(m_hTer, row.caret);
    const bool hadSelection = row.count > 0;
    Run(row.id);
    EXPECT_EQ(Text(), row.text);
    long start = 0, end = 0;
    const bool selected = m_Wnd.GetEditorWnd()->GetSelection(&start, &end) != 0;
    EXPECT_EQ(selected, hadSelection) << "no selection is left behind a change of the caret's word";
    if (!hadSelection) {
        EXPECT_EQ(TerGetCaretPos(m_hTer), row.caret);
    }

    // The picture and the link's address are as they were; unrtf reads the
    // new letters from the stored text.
    const std::string stored = Stored();
    EXPECT_NE(stored.find("\\pngblip"), std::string::npos);
    EXPECT_NE(stored.find("https://example.org/AbC"), std::string::npos) << stored;
    const std::string unrtf = Unrtf();
    // From the picture on: unrtf writes nothing for a picture.
    const std::string letters = row.text;
    const std::string tail = letters.substr(3);
    EXPECT_NE(unrtf.find(tail), std::string::npos) << "unrtf read:\n" << unrtf << "\nwanted " << tail;

    // One step of undo gives the text back.
    Run(57643);
    EXPECT_EQ(Text(), "abcd\xC3\xA9" "f Link \xC7\x86\xCF\x83");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NoteCaseCommands,
    ::testing::Values(
        // Upper, lower and inverted over the picture, the field and ǆσ.
        CaseRow{CNoteTxWnd::ID_UPPER_CASE, 0, 15, 0, "ABCD\xC3\x89" "F LINK \xC7\x84\xCE\xA3"},
        CaseRow{CNoteTxWnd::ID_LOWER_CASE, 0, 15, 0, "abcd\xC3\xA9" "f link \xC7\x86\xCF\x83"},
        CaseRow{CNoteTxWnd::ID_CHANGE_CASE, 0, 15, 0, "ABCD\xC3\x89" "F lINK \xC7\x84\xCE\xA3"},
        // One word by the keys; the caret's word without a selection.
        CaseRow{CNoteTxWnd::ID_UPPER_CASE, 8, 4, 0, "abcd\xC3\xA9" "f LINK \xC7\x86\xCF\x83"},
        CaseRow{CNoteTxWnd::ID_UPPER_CASE, 0, 0, 10, "abcd\xC3\xA9" "f LINK \xC7\x86\xCF\x83"},
        CaseRow{CNoteTxWnd::ID_CHANGE_CASE, 0, 0, 14, "abcd\xC3\xA9" "f Link \xC7\x84\xCE\xA3"},
        // Words' and sentences' first letters.
        CaseRow{CNoteTxWnd::ID_FONT_CAPITALIZE, 0, 15, 0, "AbcD\xC3\xA9" "f Link \xC7\x84\xCF\x83"},
        CaseRow{CNoteTxWnd::ID_SENTENCE_CASE, 0, 15, 0, "Abcd\xC3\xA9" "f Link \xC7\x86\xCF\x83"},
        CaseRow{CNoteTxWnd::ID_FONT_CAPITALIZE, 0, 0, 14, "abcd\xC3\xA9" "f Link \xC7\x84\xCF\x83"}));

TEST_F(NoteCaseBoxed, TheCaseCommandsHaveNoUpdateRuleAndChangeNothingInAReadOnlyNote)
{
    OpenRtf(CaseRtf());
    for (UINT id : {CNoteTxWnd::ID_UPPER_CASE, CNoteTxWnd::ID_LOWER_CASE, CNoteTxWnd::ID_CHANGE_CASE,
                    CNoteTxWnd::ID_FONT_CAPITALIZE, CNoteTxWnd::ID_SENTENCE_CASE}) {
        CRecordedUI state = State(id);
        EXPECT_EQ(state.m_nCheck, -1) << id;
    }
    TerSetReadOnly(m_hTer, TRUE);
    SelectByKeys(0, 15);
    Run(CNoteTxWnd::ID_UPPER_CASE);
    EXPECT_EQ(Text(), "abcd\xC3\xA9" "f Link \xC7\x86\xCF\x83");
}

TEST_F(NoteCaseBoxed, TheBoxedToggleFramesTheSelectionWhileTheTextHasTheFocus)
{
    OpenRtf("{\\rtf1\\ansi one two three}");
    // Nothing selected: the toggle is disabled and does nothing.
    TerSetCaretPos(m_hTer, 5);
    EXPECT_FALSE(State(CNoteTxWnd::ID_CHAR_BOXED).m_bEnabled);

    SelectByKeys(4, 3);
    CRecordedUI state = State(CNoteTxWnd::ID_CHAR_BOXED);
    EXPECT_TRUE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 0);
    Run(CNoteTxWnd::ID_CHAR_BOXED);
    EXPECT_EQ(State(CNoteTxWnd::ID_CHAR_BOXED).m_nCheck, 1);
    EXPECT_TRUE(ter::HasCharBorder(FormatAt(4)));
    EXPECT_TRUE(ter::HasCharBorder(FormatAt(6)));
    EXPECT_FALSE(ter::HasCharBorder(FormatAt(3)));
    EXPECT_FALSE(ter::HasCharBorder(FormatAt(7)));

    // Stored as a character border that unrtf reads past; the words stay.
    const std::string stored = Stored();
    const std::size_t border = stored.find("\\chbrdr");
    ASSERT_NE(border, std::string::npos) << stored;
    EXPECT_LT(border, stored.find("two"));
    EXPECT_NE(Unrtf().find("one two three"), std::string::npos);

    // Away from the text (the window is no longer focused) it is disabled.
    m_Wnd.ExitEditMode();
    m_Main.SetFocus();
    ASSERT_FALSE(m_Wnd.IsFocused());
    EXPECT_FALSE(State(CNoteTxWnd::ID_CHAR_BOXED).m_bEnabled);
    Run(CNoteTxWnd::ID_CHAR_BOXED);
    EXPECT_TRUE(ter::HasCharBorder(FormatAt(4)));

    // Off again: no border word is left.
    m_Wnd.EnterEditMode(0);
    m_view->setFocus();
    SelectByKeys(4, 3);
    Run(CNoteTxWnd::ID_CHAR_BOXED);
    EXPECT_FALSE(ter::HasCharBorder(FormatAt(4)));
    EXPECT_EQ(Stored().find("\\chbrdr"), std::string::npos);
}

}  // namespace

namespace {

// The other way of the shared case commands, which the e-mail window takes:
// upper and lower case switch the all-capitals style, the letters stay as
// typed and the view shows them in capitals.
TEST_F(NoteCaseBoxed, TheCapitalsStyleShowsTheSelectionInCapitalsAndKeepsItsLetters)
{
    OpenRtf("{\\rtf1\\ansi caps d\\u233?j\\u224? vu}");
    CQBTer& editor = *m_Wnd.GetEditorWnd();
    // Each picture with the caret at the start and nothing selected.
    auto shown = [this] {
        TerDeselect(m_hTer, FALSE);
        TerSetCaretPos(m_hTer, 0);
        return m_view->grab().toImage();
    };
    const QImage typedLower = shown();

    SelectByKeys(0, 9);
    EXPECT_TRUE(editor.RunCaseCommand(CQBTer::ID_UPPER_CASE, CQBTer::CaseMode::kCapsStyle));
    EXPECT_EQ(Text(), "caps d\xC3\xA9j\xC3\xA0 vu");
    EXPECT_TRUE(FormatAt(0).nStyle & ter::TS_CAPS);
    EXPECT_TRUE(FormatAt(8).nStyle & ter::TS_CAPS);
    EXPECT_FALSE(FormatAt(10).nStyle & ter::TS_CAPS);
    // The others have nothing to do in this way and change nothing.
    for (UINT id : {CQBTer::ID_CHANGE_CASE, CQBTer::ID_FONT_CAPITALIZE, CQBTer::ID_SENTENCE_CASE})
        EXPECT_FALSE(editor.RunCaseCommand(id, CQBTer::CaseMode::kCapsStyle)) << id;
    const std::string stored = Stored();
    EXPECT_NE(stored.find("\\caps"), std::string::npos) << stored;
    const QImage shownCaps = shown();

    // Drawn as the same letters typed in capitals would be.
    TerSelectBlock(m_hTer, 0, -1, 9, -1, FALSE);
    TerSetCharStyle(m_hTer, ter::TS_CAPS, FALSE, TRUE);
    editor.RunCaseCommand(CQBTer::ID_UPPER_CASE, CQBTer::CaseMode::kLetters);
    EXPECT_EQ(Text(), "CAPS D\xC3\x89J\xC3\x80 vu");
    EXPECT_EQ(shown(), shownCaps);
    EXPECT_NE(shownCaps, typedLower);

    // Lower case switches the style off again.
    TerSelectBlock(m_hTer, 0, -1, 9, -1, FALSE);
    editor.RunCaseCommand(CQBTer::ID_LOWER_CASE, CQBTer::CaseMode::kLetters);
    TerSetCharStyle(m_hTer, ter::TS_CAPS, TRUE, TRUE);
    EXPECT_TRUE(editor.RunCaseCommand(CQBTer::ID_LOWER_CASE, CQBTer::CaseMode::kCapsStyle));
    EXPECT_FALSE(FormatAt(0).nStyle & ter::TS_CAPS);
    EXPECT_EQ(shown(), typedLower);
}

}  // namespace

namespace {

// The editor's focus notifications: a note that keeps its edit state
// remembers the caret when the text loses the focus (and is saved), and
// gets it back when the focus comes by the keyboard; a click places it
// where it clicks.
TEST_F(NoteCaseBoxed, ANoteThatKeepsItsEditStateGetsItsCaretBackUnlessAClickPlacesIt)
{
    m_pFirst->SetRetainEditState(true);
    OpenRtf("{\\rtf1\\ansi first line\\par second line\\par third line}");
    ASSERT_TRUE(m_Wnd.IsEditing());
    TerSetCaretPos(m_hTer, 14);
    QTest::keyClicks(m_view.get(), "X");

    // Away from the text: the caret is kept in the note and the typing saved.
    m_Wnd.GetEditorWnd()->SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(m_pFirst->GetData().GetCaretPos(), 15);
    EXPECT_TRUE(m_pFirst->IsDirty());
    EXPECT_FALSE(m_Wnd.GetEditorWnd()->GetModify()) << "saved when the text lost the focus";
    CRowBytes body;
    m_pFirst->GetData().GetBuffer(body);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()).find("secXond"),
              std::string::npos);

    // Back by the keyboard, out of edit mode: edit mode and the caret come back.
    m_Wnd.ExitEditMode();
    TerSetCaretPos(m_hTer, 0);
    m_view->clearFocus();
    m_view->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(m_Wnd.IsEditing());
    EXPECT_EQ(TerGetCaretPos(m_hTer), 15);

    // Back by a click on the third line: the click's place wins.
    m_Wnd.GetEditorWnd()->SendMessage(WM_KILLFOCUS, 0, 0);
    m_view->clearFocus();
    const QRect third = m_view->PositionRect(26);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, third.center() + QPoint(1, 0));
    EXPECT_GE(TerGetCaretPos(m_hTer), 25);
    EXPECT_FALSE(m_Wnd.GetEditorWnd()->IsActivateByMouse()) << "cleared for the next focus";
}

}  // namespace

namespace {

// Dark pixels in a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

TEST_F(NoteCaseBoxed, ANumberedListShowsEachParagraphsNumberBeforeItsText)
{
    OpenRtf("{\\rtf1\\ansi one\\par two\\par three}");
    CQBTer& editor = *m_Wnd.GetEditorWnd();
    ter::CEditor& engine = *TerGetEditor(m_hTer);
    engine.Select(0, engine.GetDocument().GetLength());
    // The wrapper's decimal list (its second style): 1, 2, 3.
    ASSERT_TRUE(editor.ApplyList(editor.GetNumberedListId(1)));
    TerDeselect(m_hTer, FALSE);
    TerSetCaretPos(m_hTer, engine.GetDocument().GetLength());
    const QImage shown = m_view->viewport()->grab().toImage();
    const ter::CDocument& doc = engine.GetDocument();
    std::vector<QImage> labels;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::string label = doc.m_vParas[p].sLabel;
        EXPECT_EQ(label, std::to_string(p + 1));
        const QRect text = m_view->PositionRect(doc.GetParaStart(p));
        ASSERT_GT(text.left(), CTerView::kMargin + 4) << "the text stands after the label's room";
        const QRect band(CTerView::kMargin, text.top(), text.left() - CTerView::kMargin - 1, text.height());
        EXPECT_GT(DarkPixels(shown, band), 4) << "paragraph " << p << " shows its number";
        labels.push_back(shown.copy(band));
    }
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_NE(labels[1], labels[2]);
}

}  // namespace
