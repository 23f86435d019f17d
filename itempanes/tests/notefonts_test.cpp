// The note window's font steps and boxes, remove formatting, the sum stamp
// and the symbol command, through its command routing.
#include "itempanes/CharFormat.h"
#include "itempanes/FormatDialogs.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/note_fixture.h"

#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/MsgData.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/controls.h"
#include "wintools/DrawHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace itempanes_test;

namespace {

// Runs the note window's formatting, stamp, symbol and list commands and checks the result in the
// engine's document, then covers how opening a note applies its default font. A test opens a note,
// sets the caret or selection, queues the answer to any dialog or prompt and then runs the
// command, since the answer must be waiting when the question comes. The tests share m_hTer, which
// refers to the editor of the window opened last. PointsAt turns the stored half-points into whole
// points, so 24 reads as 12.
class NoteFonts : public NoteFixture {
protected:
    const ter::CCharFormat& FormatAt(long pos) { return NoteFixture::FormatAt(static_cast<std::size_t>(pos)); }
    int PointsAt(long pos) { return FormatAt(pos).nHalfPoints / 2; }
    std::string Text() { return TerGetEditor(m_hTer)->GetDocument().GetPlainText(); }
};

TEST_F(NoteFonts, FontStepsAndBoxesChangeTheSelection)
{
    Open("some words");
    // The arguments are start line and column, then end line and column, so this selects "some".
    // Position 6, checked below, lies in "words".
    TerSelectBlock(m_hTer, 0, 0, 0, 4, FALSE);
    int before = PointsAt(0);
    Run(CNoteTxWnd::ID_FONT_SIZE_UP);
    Run(CNoteTxWnd::ID_FONT_SIZE_UP);
    // A step is one point here: two up and one down leave the text one point above where it began.
    EXPECT_EQ(PointsAt(0), before + 2);
    Run(CNoteTxWnd::ID_FONT_SIZE_DOWN);
    EXPECT_EQ(PointsAt(0), before + 1);
    EXPECT_EQ(PointsAt(6), before) << "outside the selection";

    NMCHARFORMAT record;
    // The mask names the members that count, here face and size. The height is in twips, so 400
    // means 20 points.
    record.cf.dwMask = CFM_FACE | CFM_SIZE;
    record.cf.yHeight = 400;
    std::strcpy(record.cf.szFaceName, "DejaVu Sans Mono");
    LRESULT result = 0;
    m_Wnd.OnSetCharFormat(&record.hdr, &result);
    EXPECT_EQ(result, 1);
    // A fresh record is read back, so the values must come from the window and not from the record
    // that was sent.
    NMCHARFORMAT read;
    m_Wnd.OnGetCharFormat(&read.hdr, &result);
    EXPECT_STREQ(read.cf.szFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(read.cf.yHeight, 400);
}

TEST_F(NoteFonts, TheStepsAreDisabledOnAReadOnlyNote)
{
    Open("text");
    CCmdUI ui;
    // Reset starts the query afresh for this command, so the second answer cannot be left over
    // from the first.
    ui.Reset(CNoteTxWnd::ID_FONT_SIZE_UP);
    m_Wnd.OnCmdMsg(CNoteTxWnd::ID_FONT_SIZE_UP, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.GetState().enabled);
    m_Wnd.GetEditorWnd()->SetReadOnly(TRUE);
    ui.Reset(CNoteTxWnd::ID_FONT_SIZE_UP);
    m_Wnd.OnCmdMsg(CNoteTxWnd::ID_FONT_SIZE_UP, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_FALSE(ui.GetState().enabled);
}

TEST_F(NoteFonts, RemoveFormattingClearsWhatIsTickedAndKeepsTheChoice)
{
    Open("x");
    HWND ter = m_hTer;
    ter::CEditor& engine = *TerGetEditor(ter);
    // Replaces the whole document with one whose text has every property the test looks at: 20
    // points, bold, italic, underlined, coloured, and a paragraph indent of 720.
    engine.SetDocument([] {
        ter::CDocument doc;
        ter::ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
                     "\\li720\\f1\\fs40\\b\\i\\ul\\cf1 styled words}",
                     doc);
        return doc;
    }());
    m_Options.SetNumber("EditorGroup", "RemoveFormatting", 0x1);   // bold, from last time
    LOGFONTA font;
    // The note font from the options supplies the size that cleared text falls back to, so it has
    // to be set before the command runs.
    font.lfHeight = Pts2PixY(11);
    SetLogFontFaceName(font, "Arial");
    m_Options.SetNoteFont(font);
    TerSelectBlock(ter, 0, 0, 0, 6, FALSE);
    m_Prompt.QueueDialogScript([](CDialog& shown) {
        // The box is ticked already because the dialog opens with the stored choice, 0x1.
        EXPECT_EQ(dynamic_cast<CButton*>(shown.GetDlgItem(11005))->GetCheck(), 1);
        for (UINT id : {11006u, 11000u, 11012u})   // italics, point size, indentation
            dynamic_cast<CButton*>(shown.GetDlgItem(id))->SetCheck(1);
        return IDOK;
    });
    Run(CNoteTxWnd::ID_REMOVE_FORMAT);
    // The three boxes ticked in the script add 0x4, 0x40 and 0x400 to the stored 0x1, which makes
    // 0x445.
    EXPECT_EQ(m_Options.GetNumber("EditorGroup", "RemoveFormatting"), 0x445);
    const ter::CCharFormat& cleared = FormatAt(0);
    EXPECT_EQ(cleared.nStyle & (ter::TS_BOLD | ter::TS_ITALIC), 0u);
    EXPECT_EQ(cleared.nStyle & ter::TS_ULINE, ter::TS_ULINE) << "underline was not ticked";
    EXPECT_EQ(cleared.nHalfPoints / 2, PixY2Pts(font.lfHeight));
    EXPECT_EQ(cleared.nColor, 1) << "colour was not ticked";
    EXPECT_EQ(FormatAt(8).nStyle & ter::TS_BOLD, ter::TS_BOLD) << "outside the selection";
    const ter::CDocument& doc = engine.GetDocument();
    // Indentation belongs to the paragraph, so it goes for the whole line although just its first
    // word was selected.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 0);
    // One undo step each: the styles first.
    EXPECT_TRUE(engine.Undo());
    EXPECT_EQ(FormatAt(0).nStyle & ter::TS_BOLD, ter::TS_BOLD);
}

// Without a selection the command is disabled. After Cancel the stored choice must still be the
// 0x41 set before, so a dismissed dialog does not change what is ticked next time.
TEST_F(NoteFonts, RemoveFormattingWantsASelectionAndCancelChangesNothing)
{
    Open("plain");
    CCmdUI ui;
    ui.Reset(CNoteTxWnd::ID_REMOVE_FORMAT);
    m_Wnd.OnUpdateRemoveFormat(&ui);
    EXPECT_FALSE(ui.GetState().enabled);
    TerSelectBlock(m_hTer, 0, 0, 0, 3, FALSE);
    m_Wnd.OnUpdateRemoveFormat(&ui);
    EXPECT_TRUE(ui.GetState().enabled);
    m_Options.SetNumber("EditorGroup", "RemoveFormatting", 0x41);
    m_Prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    Run(CNoteTxWnd::ID_REMOVE_FORMAT);
    EXPECT_EQ(m_Options.GetNumber("EditorGroup", "RemoveFormatting"), 0x41);
}

TEST_F(NoteFonts, TheSumStampGoesOnALineOfItsOwnAfterTheSelection)
{
    Open("3 apples\r\n4 pears\r\nnext");
    // From the first line's start to the third line's start: the end is at
    // column 0, so the sum and a line end go in before the third line.
    TerSelectBlock(m_hTer, 0, 0, 2, 0, FALSE);
    // The command asks before it inserts, so the answer is queued first. The numbers in the two
    // selected lines give 3 + 4 = 7.
    m_Prompt.QueueAnswer(IDYES);
    Run(CNoteTxWnd::ID_STAMP_SUM);
    EXPECT_EQ(Text(), "3 apples\r\n4 pears\r\n7 \r\nnext");

    // Ending inside a line: a line end before the sum.
    TerSelectBlock(m_hTer, 0, 0, 0, 8, FALSE);
    m_Prompt.QueueAnswer(IDYES);
    Run(CNoteTxWnd::ID_STAMP_SUM);
    EXPECT_EQ(Text(), "3 apples\r\n3 \r\n4 pears\r\n7 \r\nnext");

    // No: nothing goes in.
    TerSelectBlock(m_hTer, 0, 0, 0, 8, FALSE);
    m_Prompt.QueueAnswer(IDNO);
    Run(CNoteTxWnd::ID_STAMP_SUM);
    EXPECT_EQ(Text(), "3 apples\r\n3 \r\n4 pears\r\n7 \r\nnext");
}

TEST_F(NoteFonts, AHostStampReplacesTheSelection)
{
    m_Options.SetCommandText(40113, "28.12.2026");
    Open("date: here");
    // Columns 6 to 10 hold "here". The text set for the command's ID takes its place, and "date: "
    // stays.
    TerSelectBlock(m_hTer, 0, 6, 0, 10, FALSE);
    Run(40113);
    EXPECT_EQ(Text(), "date: 28.12.2026");
}

TEST_F(NoteFonts, TheSymbolCommandInsertsTheChosenCharacters)
{
    Open("90 C");
    // Column 2 lies between "90" and the blank, which is where the signs must appear.
    TerSetCursorPos(m_hTer, 0, 2, FALSE);
    // The degree sign, remembered from last time, and the trademark sign.
    CInsertSymbolDlg::SetRememberedIndex(14);
    m_Prompt.QueueDialogScript([](CDialog& shown) {
        // Passing true adds the row to the remembered one instead of replacing it. The trademark
        // sign comes out first although the degree sign was selected before it.
        dynamic_cast<CInsertSymbolDlg&>(shown).SelectRow(5, true);
        return IDOK;
    });
    Run(CNoteTxWnd::ID_INSERT_SYMBOL);
    EXPECT_EQ(Text(), "90\xE2\x84\xA2\xC2\xB0 C");
}

TEST_F(NoteFonts, IndentAndOutdentMoveAListParagraphBetweenLevels)
{
    Open("one\r\ntwo");
    CQBTer& editor = *m_Wnd.GetEditorWnd();
    TerSetCursorPos(m_hTer, 1, 0, FALSE);
    ASSERT_TRUE(editor.ApplyList(editor.GetNumberedListId(1)));
    int listId = 0, level = -1;
    // ApplyList leaves the paragraph at level 0, so one indent gives level 1. Ten more would reach
    // 11 but stop at 8, and one outdent then gives 7.
    Run(CNoteTxWnd::ID_INDENT_RIGHT);
    ASSERT_TRUE(editor.GetParagraphList(listId, level));
    EXPECT_EQ(level, 1);
    for (int i = 0; i < 10; ++i)
        Run(CNoteTxWnd::ID_INDENT_RIGHT);
    editor.GetParagraphList(listId, level);
    EXPECT_EQ(level, 8) << "level 8 is the last";
    Run(CNoteTxWnd::ID_INDENT_LEFT);
    editor.GetParagraphList(listId, level);
    EXPECT_EQ(level, 7);

    // Outside a list the paragraph's own indent moves, never below 0.
    TerSetCursorPos(m_hTer, 0, 0, FALSE);
    Run(CNoteTxWnd::ID_INDENT_RIGHT);
    const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
    // One step outside a list is 720. The first outdent brings the indent back to 0 and the second
    // must leave it there instead of going negative.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 720);
    Run(CNoteTxWnd::ID_INDENT_LEFT);
    Run(CNoteTxWnd::ID_INDENT_LEFT);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 0);
    EXPECT_FALSE(editor.GetParagraphList(listId, level));
}

TEST_F(NoteFonts, TheListPaletteGivesASelectionLevelsByItsIndents)
{
    Open("x");
    // The document is read from RTF because the levels are taken from paragraph indents, which
    // plain text given to Open would not have.
    TerGetEditor(m_hTer)->SetDocument([] {
        ter::CDocument doc;
        ter::ReadRtf("{\\rtf1\\li1440 deep\\par\\pard top\\par\\li720 middle\\par\\pard last}", doc);
        return doc;
    }());
    // The selection ends after "middle" on the third line, so "last" stays outside and keeps level
    // -1 and an empty label.
    TerSelectBlock(m_hTer, 0, 0, 2, 6, FALSE);
    // The choice must be set before the command runs, as the command ID itself does not say which
    // list is meant.
    m_Wnd.SetListPaletteChoice(1);   // the outline list
    Run(CNoteTxWnd::ID_BULLET_PALETTE_MULTI);
    const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
    std::vector<int> levels;
    std::vector<std::string> labels;
    for (std::size_t p = 0; p < 4; ++p) {
        levels.push_back(doc.GetParaFormat(doc.m_vParas[p].nParaFormat).nLevel);
        labels.push_back(doc.m_vParas[p].sLabel);
    }
    // The indents 1440, 0 and 720 become levels 2, 0 and 1, and the labels below show that each
    // level has its own numbering style.
    EXPECT_EQ(levels, (std::vector<int>{2, 0, 1, -1}));
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "I.", "A.", ""}));

    // Bullets on a paragraph in a list take it out; on another they put it in.
    TerSetCursorPos(m_hTer, 1, 0, FALSE);
    // The same command works both ways: the second paragraph is in the outline list and leaves it,
    // while the fourth is in none and gets a bullet.
    Run(CNoteTxWnd::ID_BULLET);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).nList, 0);
    EXPECT_EQ(doc.m_vParas[1].sLabel, "");
    TerSetCursorPos(m_hTer, 3, 0, FALSE);
    Run(CNoteTxWnd::ID_BULLET);
    EXPECT_EQ(doc.m_vParas[3].sLabel, "\xE2\x97\x8F");
    // The palette's first item switches lists off.
    m_Wnd.SetListPaletteChoice(0);
    Run(CNoteTxWnd::ID_BULLET_PALETTE_MULTI);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[3].nParaFormat).nList, 0);
}

}  // namespace

namespace {

// The structure is zeroed first, so two fonts built here differ in nothing but face, height and
// weight, the properties that the rows vary.
LOGFONTA FontOf(const char* face, int points, bool bold = false)
{
    LOGFONTA font{};
    font.lfHeight = Pts2PixY(points);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    SetLogFontFaceName(font, face);
    return font;
}

// "old default " in Times New Roman 12, "other" in Courier New 12.
const char* kTwoFonts =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier New;}}\\f0\\fs24 old default \\f1 other}";

// Adds notes loaded from RTF, with or without a stored default font, and a way to read the face at
// a position.
class NoteDefaultFont : public NoteFonts {
protected:
    // The stored font has to be in the note's data before the window is made, because opening is
    // when old default text is moved. A null pointer stands for a note that never had a default
    // font. Afterwards m_hTer refers to this window's editor.
    void OpenWith(CNoteNode* note, CNoteTxWnd& wnd, const char* rtf, const LOGFONTA* stored)
    {
        CMsgData& data = note->GetData();
        data.SetRTFData(reinterpret_cast<const BYTE*>(rtf), static_cast<DWORD>(std::strlen(rtf)), "", true, true);
        if (stored)
            data.SetDefaultFont(*stored);
        ASSERT_TRUE(Make(wnd, note));
        m_hTer = wnd.GetEditorWnd()->GetTerWindow();
    }
    std::string FaceAt(long pos)
    {
        // The character format holds a key into the document's font table. A key without an entry
        // gives an empty name, so the comparison fails instead of the test crashing.
        const ter::CFontDef* font = TerGetEditor(m_hTer)->GetDocument().FindFont(FormatAt(pos).nFont);
        return font ? font->sName : std::string();
    }
};

// One opening of the two-font note. The stored font is used only when the flag before it is true,
// and the last member says whether opening should leave the editor modified.
struct DefaultFontRow {
    const char* name;
    bool stored;
    LOGFONTA storedFont;
    LOGFONTA options;
    const char* faceAfter;   // of "old default"
    int pointsAfter;
    bool modified;
};

class NoteDefaultFontRows : public NoteDefaultFont, public ::testing::WithParamInterface<DefaultFontRow> {};

TEST_P(NoteDefaultFontRows, OpeningTheNoteMovesTextInItsOldDefaultFontToTheOptionsFont)
{
    const DefaultFontRow& row = GetParam();
    // The options' font comes before the opening, which compares the note's stored font with it.
    m_Options.SetNoteFont(row.options);
    OpenWith(m_pFirst, m_Wnd, kTwoFonts, row.stored ? &row.storedFont : nullptr);
    EXPECT_EQ(FaceAt(0), row.faceAfter);
    EXPECT_EQ(PointsAt(0), row.pointsAfter);
    // "old default " takes positions 0 to 11, so 13 lies inside "other".
    EXPECT_EQ(FaceAt(13), "Courier New") << "text in another font keeps it";
    EXPECT_EQ(Text(), "old default other");
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetModify() != FALSE, row.modified);
    // The editor takes the options' font as its default in every row, even where no text was
    // changed.
    const LOGFONT& kept = m_Wnd.GetEditorWnd()->GetDefaultFont();
    EXPECT_TRUE(m_Wnd.GetEditorWnd()->GetHaveDefaultFont());
    // The same face in other letters counts as the same font.
    EXPECT_STRCASEEQ(GetLogFontFaceName(kept).c_str(), GetLogFontFaceName(row.options).c_str());

    // What is saved names the options' font as the note's default.
    m_Wnd.GetEditorWnd()->SetModify(TRUE);
    m_Wnd.SaveContent();
    ASSERT_TRUE(m_pFirst->GetData().GetHaveDefaultFont());
    EXPECT_STRCASEEQ(GetLogFontFaceName(m_pFirst->GetData().GetDefaultFont()).c_str(),
                     GetLogFontFaceName(row.options).c_str());
}

// In the first row the stored font matches the text at \fs24, which is 12 points, so it becomes
// Arial 10 and the note counts as modified. The other rows each lack one condition for the move
// and must leave the text alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, NoteDefaultFontRows,
    ::testing::Values(
        DefaultFontRow{"OtherFont", true, FontOf("Times New Roman", 12), FontOf("Arial", 10), "Arial", 10, true},
        // The same face in other letters, height and style: nothing changes.
        DefaultFontRow{"SameInOtherCase", true, FontOf("times new roman", 12), FontOf("Times New Roman", 12),
                       "Times New Roman", 12, false},
        // Bold is another font: no text of the note is in it.
        DefaultFontRow{"OtherStyle", true, FontOf("Times New Roman", 12, true), FontOf("Arial", 10),
                       "Times New Roman", 12, false},
        // Never stored, or no text in the old one: kept, the text as it was.
        DefaultFontRow{"NoneStored", false, LOGFONTA{}, FontOf("Arial", 10), "Times New Roman", 12, false},
        DefaultFontRow{"NoTextInIt", true, FontOf("Georgia", 12), FontOf("Arial", 10), "Times New Roman", 12,
                       false}),
    [](const ::testing::TestParamInfo<DefaultFontRow>& info) { return std::string(info.param.name); });

// Both notes have the same Georgia text, but only the first has Georgia stored as its default. If
// the reused editor kept that setting, the second note's text would wrongly turn into Arial.
TEST_F(NoteDefaultFont, ANoteWithoutADefaultFontDoesNotTakeThePreviousOwnersFromThePooledEditor)
{
    m_Options.SetNoteFont(FontOf("Arial", 10));
    const LOGFONTA georgia = FontOf("Georgia", 12);
    const char* inGeorgia = "{\\rtf1\\ansi{\\fonttbl{\\f0 Georgia;}}\\f0\\fs24 in georgia}";
    OpenWith(m_pFirst, m_Wnd, inGeorgia, &georgia);
    EXPECT_EQ(FaceAt(0), "Arial") << "the first note's own default font follows the options";
    CQBTer* pooled = m_Wnd.GetEditorWnd();
    m_Wnd.SaveContent();
    // Hides the scroll bar before the editor is given up, so the check further down can tell
    // whether the next note gets it back.
    TerShowVerticalScrollBar(pooled->GetTerWindow(), FALSE);
    // The first window must be gone before the second opens, or its editor would still be in use
    // and could not be handed on.
    m_Wnd.DestroyWindow();

    CNoteTxWnd second;
    OpenWith(m_pSecond, second, inGeorgia, nullptr);
    ASSERT_EQ(second.GetEditorWnd(), pooled) << "the test needs the same pooled editor";
    EXPECT_EQ(FaceAt(0), "Georgia") << "the second note never had Georgia as its default";
    EXPECT_FALSE(second.GetEditorWnd()->GetModify());
    EXPECT_TRUE(TerIsVerticalScrollBarShown(m_hTer)) << "each note shows the scroll bar again";
    second.GetEditorWnd()->SetModify(TRUE);
    second.SaveContent();
    // The text stays in Georgia, yet the saved default is Arial: a note without one takes the
    // options' font on saving.
    EXPECT_EQ(GetLogFontFaceName(m_pSecond->GetData().GetDefaultFont()), "Arial");
    second.DestroyWindow();
}

}  // namespace
