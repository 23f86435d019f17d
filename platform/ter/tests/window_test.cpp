/*
 * Drives an editor window through its Ter functions and window messages and checks what comes
 * back. A test loads text through a global memory block, acts on it by calls, WM_COMMAND or
 * WM_CHAR, and reads it again as RTF or as the plain text taken from that RTF. Some tests also
 * reach the editor object behind the window with TerGetEditor, for undo, selection and the
 * document itself. Positions run through the whole text from 0, and a paragraph end, a line break,
 * a cell or row end and an object take one position like a letter does. The HeaderFooter tests
 * need no window and work on RTF strings and documents alone.
 */
#include "platform/ter/ter.h"

#include "platform/rtfshift/rtfshift.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terheaderfooter.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

// Copies the bytes out and frees the block, so the caller must not use the handle again. The size
// leaves out the terminating zero, hence the one byte more expected of the block. A null block
// fails the test but gives an empty string, so the caller can go on.
std::string FromBlock(HGLOBAL block, long size)
{
    EXPECT_NE(block, nullptr);
    if (!block)
        return {};
    EXPECT_EQ(GlobalSize(block), static_cast<std::size_t>(size) + 1);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    std::string out(bytes, static_cast<std::size_t>(size));
    EXPECT_EQ(bytes[size], '\0');
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

// The block is exactly as long as the bytes, with no zero added, so a reader has to go by the size
// it is told. The caller owns the block.
HGLOBAL ToBlock(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Each test gets a fresh editor under a parent window that records what the editor reports. The
// parent must exist first, because its handle is passed to CreateTerWindow, and it is destroyed
// last.
class TerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hParent = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // The two messages carry the editor's handle in different places: TER_MODIFIED in
            // wParam, TER_ACTION in lParam, where wParam is the code of the action. Messages about
            // another window are not counted.
            if (message == TER_MODIFIED && reinterpret_cast<HWND>(wParam) == m_hTer)
                ++m_nModified;
            if (message == TER_ACTION && reinterpret_cast<HWND>(lParam) == m_hTer)
                m_actions.push_back(wParam);
            return 0;
        });
        m_hTer = CreateTerWindow(0, 0, 300, 300, 1, m_hParent, 0);
        // A failure here skips the test's body, but TearDown still runs.
        ASSERT_NE(m_hTer, nullptr);
    }
    void TearDown() override
    {
        CloseTer(m_hTer, FALSE);
        DestroyWindow(m_hParent);
    }
    // The block is freed right after the call, so the editor has to take what it needs during
    // TerSetBuffer. A failed assertion leaves only this helper, not the test that called it.
    void Load(const std::string& bytes)
    {
        HGLOBAL block = ToBlock(bytes);
        ASSERT_TRUE(TerSetBuffer(m_hTer, block, static_cast<long>(bytes.size())));
        GlobalFree(block);
    }
    // Returns the text in the output format that is set, which is RTF unless a test has changed
    // it.
    std::string Rtf()
    {
        long size = 0;
        HGLOBAL block = TerGetBuffer(m_hTer, &size);
        return FromBlock(block, size);
    }
    // Goes through the RTF the editor writes, so a wrong text can come from the loading, the
    // editing or the writing. Paragraphs are parted by "\r\n" here.
    std::string Text() { return rtf_shift::RtfToPlainText(Rtf()); }

    HWND m_hParent = nullptr;
    HWND m_hTer = nullptr;
    // Counts up over the whole test and is never set back, so tests compare it with a lower bound
    // or an earlier value.
    int m_nModified = 0;
    std::vector<WPARAM> m_actions;   // the codes of TER_ACTION, in order
};

// One call takes all kinds of text, and the content alone decides how it is read. Each load
// replaces the former text and leaves the editor unmodified.
TEST_F(TerWindow, LoadsRtfHtmlAndText)
{
    Load("{\\rtf1 from {\\b rtf}}");
    EXPECT_EQ(Text(), "from rtf");
    Load("<html><body><p>from <b>html</b></p></body></html>");
    EXPECT_EQ(Text(), "from html");
    EXPECT_NE(Rtf().find("\\b html"), std::string::npos);
    Load("plain\r\ntext");
    EXPECT_EQ(Text(), "plain\r\ntext");
    Load("caf\xE9");   // not UTF-8: the legacy code page
    EXPECT_EQ(Text(), "caf\xC3\xA9");
    EXPECT_FALSE(TerIsModified(m_hTer));
    HGLOBAL small = ToBlock("abc");
    // Three bytes are there and ten are claimed. The call must refuse before reading, and the text
    // loaded earlier has to survive this and the null block, which the last line checks.
    EXPECT_FALSE(TerSetBuffer(m_hTer, small, 10));   // more than the block holds
    GlobalFree(small);
    EXPECT_FALSE(TerSetBuffer(m_hTer, nullptr, 0));
    EXPECT_EQ(Text(), "caf\xC3\xA9");
}

TEST_F(TerWindow, OutputFormats)
{
    Load("{\\rtf1 one\\par two}");
    // The call returns the format that was set before, here the one a new editor starts with.
    EXPECT_EQ(TerSetOutputFormat(m_hTer, TER_FORMAT_TEXT), TER_FORMAT_RTF);
    long size = 0;
    HGLOBAL text = TerGetBuffer(m_hTer, &size);
    EXPECT_EQ(FromBlock(text, size), "one\r\ntwo");
    TerSetOutputFormat(m_hTer, TER_FORMAT_RTF);
    // Searching backwards from index 0 can only match at index 0, so this asks whether the text
    // starts with the word.
    EXPECT_EQ(Rtf().rfind("{\\rtf1", 0), 0u);
}

TEST_F(TerWindow, PositionsLinesAndColumns)
{
    Load("{\\rtf1 ab\\par cde\\line fg}");
    EXPECT_EQ(TerGetInfo(m_hTer, TER_INFO_LINE_COUNT), 3);
    EXPECT_EQ(TerRowColToAbs(m_hTer, 1, 2), 5);
    EXPECT_EQ(TerRowColToAbs(m_hTer, 6, -1), 6);   // a column of -1: the line is a position
    EXPECT_EQ(TerRowColToAbs(m_hTer, 99, 0), 9);    // past the last line: the end
    long line = 0, column = 0;
    ASSERT_TRUE(TerAbsToRowCol(m_hTer, 7, &line, &column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(TerGetLineLength(m_hTer, 1, 3), 3);
    EXPECT_EQ(TerGetLineLength(m_hTer, 5, 3), 9999);
    EXPECT_EQ(TerGetLineInfo(m_hTer, 0, TER_LINE_ENDS_PARAGRAPH), 1);
    EXPECT_EQ(TerGetLineInfo(m_hTer, 1, TER_LINE_ENDS_PARAGRAPH), 0);
    // Room for two characters and the terminating zero, so "cde" is cut to "cd" and 2 is returned.
    // A line that does not exist gives -1.
    char buffer[3];
    EXPECT_EQ(TerGetLineText(m_hTer, 1, buffer, sizeof(buffer)), 2);   // cut to the buffer
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(TerGetLineText(m_hTer, 7, buffer, sizeof(buffer)), -1);

    // Line -1 puts the caret at the end of the text.
    ASSERT_TRUE(TerSetCursorPos(m_hTer, -1, 0, FALSE));
    EXPECT_EQ(TerGetCaretPos(m_hTer), 9);
    ASSERT_TRUE(TerSetCursorPos(m_hTer, 1, 1, FALSE));
    EXPECT_EQ(TerGetInfo(m_hTer, TER_INFO_CARET_LINE), 1);
    EXPECT_EQ(TerGetInfo(m_hTer, TER_INFO_CARET_COLUMN), 1);
    // The second argument is read as well as written: -1 on entry asks for the position, 3 + 1 =
    // 4, in the first one. With 0 on entry the pair comes back as line and column, so both are set
    // again before the second call.
    long pos = 0, minus = -1;
    TerGetCursorPos(m_hTer, &pos, &minus);
    EXPECT_EQ(pos, 4);
    line = column = 0;
    TerGetCursorPos(m_hTer, &line, &column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1);
}

// Walks one deletion through undo and redo. TerCommandState gives 0 for a command that can run, 1
// for one that is greyed and -1 for an id the editor does not know. The columns 5 to 11 leave out
// the last one, so the selection is " world" with its leading space.
TEST_F(TerWindow, SelectionDeleteAndUndoCommands)
{
    Load("{\\rtf1 hello world}");
    ASSERT_TRUE(TerSelectBlock(m_hTer, 0, 5, 0, 11, FALSE));
    long l1, c1, l2, c2;
    ASSERT_TRUE(TerGetSelection(m_hTer, &l1, &c1, &l2, &c2));
    EXPECT_EQ(c1, 5);
    EXPECT_EQ(c2, 11);
    long size = 0;
    HGLOBAL selected = TerGetSelectionBuffer(m_hTer, &size);
    EXPECT_EQ(rtf_shift::RtfToPlainText(FromBlock(selected, size)), " world");
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_DELETE), 0);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_DELETE, 0), 1);
    EXPECT_EQ(Text(), "hello");
    EXPECT_TRUE(TerIsModified(m_hTer));
    // Only a lower bound, so the editor is free to report one edit more than once.
    EXPECT_GE(m_nModified, 1);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_DELETE), 1);   // nothing selected
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_REDO), 1);   // nothing undone yet
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_UNDO, 0), 1);
    EXPECT_EQ(Text(), "hello world");
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_REDO), 0);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_REDO, 0), 1);
    EXPECT_EQ(Text(), "hello");
    // Brings the text back, so that the command that follows has something to select.
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_UNDO, 0), 1);
    SendMessage(m_hTer, WM_COMMAND, ID_TER_SELECT_ALL, 0);
    EXPECT_TRUE(TerGetSelection(m_hTer, &l1, &c1, &l2, &c2));
    TerDeselect(m_hTer, FALSE);
    EXPECT_FALSE(TerGetSelection(m_hTer, &l1, &c1, &l2, &c2));
    EXPECT_EQ(TerCommandState(m_hTer, 12345), -1);
}

// Read-only must hold for direct calls as well as for commands: the insertion returns FALSE, the
// command is greyed and the text stays.
TEST_F(TerWindow, ReadOnlyEditorRefusesEdits)
{
    Load("{\\rtf1 fixed}");
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_TRUE(TerIsReadOnly(m_hTer));
    EXPECT_FALSE(TerInsertText(m_hTer, "x", FALSE));
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_DELETE_LINE), 1);
    EXPECT_EQ(Text(), "fixed");
}

// The three words start at 0, 4 and 8. Without SRCH_CASE the first matches too; with it the search
// passes on to 4. SRCH_UP from -1 starts at the end of the text and finds 8.
TEST_F(TerWindow, SearchAndReplaceFlags)
{
    Load("{\\rtf1 Abc abc abc}");
    EXPECT_EQ(TerSearchReplace(m_hTer, "abc", "", ter::SRCH_SEARCH, 0, -1), 0);
    EXPECT_EQ(TerSearchReplace(m_hTer, "abc", "", ter::SRCH_SEARCH | ter::SRCH_CASE, 0, -1), 4);
    EXPECT_EQ(TerSearchReplace(m_hTer, "abc", "", ter::SRCH_SEARCH | ter::SRCH_UP, -1, -1), 8);
    // With an empty search text the given range itself is replaced. Positions 4 to 6 are the three
    // letters of the second word, and the result is where the replacement starts.
    EXPECT_EQ(TerSearchReplace(m_hTer, "", "X", ter::SRCH_REPLACE, 4, 6), 4);   // the end is included
    EXPECT_EQ(Text(), "Abc X abc");
    EXPECT_EQ(TerSearchReplace(m_hTer, "zzz", "", ter::SRCH_SEARCH, 0, -1), -1);
}

// Follows a style from a LOGFONT to the caret, then to a selection, and last to the default font.
// A font id stands for a look, so comparing two ids tells whether two places look the same.
TEST_F(TerWindow, CharacterStylesFontsAndDefaultFont)
{
    Load("plain text");
    DWORD style = 0;
    LOGFONT font;
    font.lfWeight = FW_BOLD;
    font.lfUnderline = 1;
    style = LogFont2TerStyle(&font);
    EXPECT_EQ(style, ter::TS_BOLD | ter::TS_ULINE);
    // Nothing selected: the text keeps its look, what is typed next takes it.
    ASSERT_TRUE(TerSetCharStyle(m_hTer, style, TRUE, FALSE));
    UINT caretBits = 0;
    ASSERT_TRUE(TerGetFontInfo(m_hTer, TerGetCaretFontId(m_hTer), nullptr, 0, nullptr, &caretBits));
    EXPECT_EQ(caretBits, ter::TS_BOLD | ter::TS_ULINE);
    EXPECT_NE(TerGetCaretFontId(m_hTer), TerGetFontId(m_hTer, 0, 2));
    // Columns 0 to 5 are the word "plain". Position 2 below lies in it and must show all three
    // changes; position 7 lies outside and must keep another id.
    TerSelectBlock(m_hTer, 0, 0, 0, 5, FALSE);
    ASSERT_TRUE(TerSetCharStyle(m_hTer, style, TRUE, FALSE));
    ASSERT_TRUE(TerSetFontFace(m_hTer, "Arial", FALSE));
    ASSERT_TRUE(TerSetPointSize(m_hTer, 20, FALSE));
    int id = TerGetFontId(m_hTer, 0, 2);
    char face[32];
    int points = 0;
    UINT bits = 0;
    ASSERT_TRUE(TerGetFontInfo(m_hTer, id, face, sizeof(face), &points, &bits));
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(points, 20);
    EXPECT_EQ(bits, ter::TS_BOLD | ter::TS_ULINE);
    EXPECT_NE(TerGetFontId(m_hTer, 0, 7), id);

    // Plain text loaded later takes the default font.
    ASSERT_TRUE(TerSetDefaultFont(m_hTer, "Courier New", 9, ter::TS_ITALIC, RGB(0, 0, 255), FALSE));
    Load("typed");
    std::string rtf = Rtf();
    EXPECT_NE(rtf.find("Courier New;"), std::string::npos) << rtf;
    // RTF counts font sizes in half points, so 9 points are written as \fs18.
    EXPECT_NE(rtf.find("\\fs18\\i"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\red0\\green0\\blue255"), std::string::npos);
}

// The place is a line and a column, but a line of -1 means the caret and -2 the end of the text.
// The bytes need not be RTF, as the plain "start " shows. Data that is null is refused although a
// length is given.
TEST_F(TerWindow, InsertRtfAtTheCaretTheEndOrAPlace)
{
    Load("{\\rtf1 ac}");
    TerSetCursorPos(m_hTer, 0, 1, FALSE);
    std::string b = "{\\rtf1 b}";
    ASSERT_TRUE(TerInsertRtf(m_hTer, reinterpret_cast<const BYTE*>(b.data()), static_cast<long>(b.size()), -1, 0, FALSE));
    EXPECT_EQ(Text(), "abc");
    std::string d = "{\\rtf1 d}";
    ASSERT_TRUE(TerInsertRtf(m_hTer, reinterpret_cast<const BYTE*>(d.data()), static_cast<long>(d.size()), -2, 0, FALSE));
    EXPECT_EQ(Text(), "abcd");
    std::string s = "start ";
    ASSERT_TRUE(TerInsertRtf(m_hTer, reinterpret_cast<const BYTE*>(s.data()), static_cast<long>(s.size()), 0, 0, FALSE));
    EXPECT_EQ(Text(), "start abcd");
    EXPECT_FALSE(TerInsertRtf(m_hTer, nullptr, 4, -1, 0, FALSE));
    ASSERT_TRUE(TerDeleteContents(m_hTer));
    EXPECT_EQ(Text(), "");
}

// An inserted object is known by the id that the call returns, which is above 0; 0 means that
// nothing was inserted. The same id then serves to ask for its type, size, place and name.
TEST_F(TerWindow, ObjectsFromFiles)
{
    std::string folder = testsupport::MakeTempFolder("objects");
    std::string png = folder + "/p.png";
    testsupport::WriteFile(png, testimages::MakePng(8, 4, 0, 0, 0));
    std::string doc = folder + "/d.txt";
    testsupport::WriteFile(doc, "words");
    Load("ab");
    TerSetCursorPos(m_hTer, 0, 1, FALSE);
    int picture = TerInsertObjectFile(m_hTer, png.c_str(), 0, FALSE, -1, -1, nullptr);
    ASSERT_GT(picture, 0);
    // The icon is the picture shown for the text file. The block stays the caller's and is freed
    // after the call, and the object must still have its picture later.
    HGLOBAL icon = ToBlock(testimages::MakePng(2, 2, 1, 1, 1));
    int object = TerInsertObjectFile(m_hTer, doc.c_str(), 0, TRUE, -1, -1, icon);
    GlobalFree(icon);
    ASSERT_GT(object, 0);
    EXPECT_NE(picture, object);
    EXPECT_EQ(TerInsertObjectFile(m_hTer, (folder + "/missing").c_str(), 0, FALSE, -1, -1, nullptr), 0);

    EXPECT_EQ(TerGetPictType(m_hTer, picture), TER_PICT_PNG);
    EXPECT_EQ(TerGetPictType(m_hTer, object), TER_PICT_PNG);   // its shown picture
    EXPECT_EQ(TerGetFontParam(m_hTer, picture, TER_OBJ_IS_PICTURE), 1);
    EXPECT_EQ(TerGetFontParam(m_hTer, picture, TER_OBJ_IS_ICON), 0);
    EXPECT_EQ(TerGetFontParam(m_hTer, object, TER_OBJ_IS_ICON), 1);
    // The picture is 8 pixels wide and the answer is in twips: 8 times 15 is 120, as 1440 twips to
    // the inch make 15 for each of 96 pixels.
    EXPECT_EQ(TerGetFontParam(m_hTer, picture, TER_OBJ_WIDTH), 120);
    EXPECT_EQ(TerGetFontParam(m_hTer, TerGetFontId(m_hTer, 0, 0), TER_OBJ_IS_PICTURE), 0);
    ASSERT_TRUE(TerSetObjectSize(m_hTer, picture, 600, 300));
    EXPECT_EQ(TerGetFontParam(m_hTer, picture, TER_OBJ_SHOWN_WIDTH), 600);
    EXPECT_EQ(TerGetFontParam(m_hTer, picture, TER_OBJ_SHOWN_HEIGHT), 300);

    // The picture went in at the caret after "a" and took column 1. The caret moved behind it, so
    // the object took column 2.
    long line = -1, column = -1;
    ASSERT_TRUE(TerGetObjectPosition(m_hTer, picture, &line, &column));
    EXPECT_EQ(column, 1);
    ASSERT_TRUE(TerGetObjectPosition(m_hTer, object, &line, &column));
    EXPECT_EQ(column, 2);
    ASSERT_TRUE(TerSetObjectFileName(m_hTer, picture, u"renamed.png"));
    std::u16string name;
    ASSERT_TRUE(TerGetObjectFileName(m_hTer, picture, name));
    EXPECT_EQ(name, u"renamed.png");
    char buffer[64];
    // The return value is the length of the name without its terminating zero: 7 letters and
    // ".png" make 11.
    EXPECT_EQ(TerGetObjectName(m_hTer, picture, 1, buffer, sizeof(buffer)), 11);
    EXPECT_STREQ(buffer, "renamed.png");

    // The search includes the place where it starts: from column 2 it finds the object at 2, and
    // from column 3 only "b" is left. Line and column go in by address, so the test sets the
    // column anew before each call.
    line = 0;
    column = 0;
    long hit = -1;
    ASSERT_TRUE(TerFindNextStyle(m_hTer, ter::TS_PICT, &line, &column, &hit));
    EXPECT_EQ(hit, 1);
    column = 2;
    ASSERT_TRUE(TerFindNextStyle(m_hTer, ter::TS_PICT, &line, &column, &hit));
    EXPECT_EQ(hit, 2);
    column = 3;
    EXPECT_FALSE(TerFindNextStyle(m_hTer, ter::TS_PICT, &line, &column, &hit));

    // Objects may be forbidden.
    TerSetFlags(m_hTer, TRUE, TFLAG_NO_OLE);
    // The flag refuses a plain picture file too, with the same 0 as a missing file.
    EXPECT_EQ(TerInsertObjectFile(m_hTer, png.c_str(), 0, FALSE, -1, -1, nullptr), 0);
}

// The text is a, object, b, object, c, object, so the objects stand at 1, 3 and 5. The first has a
// class and data, the second only data and the third only a class.
TEST_F(TerWindow, AnObjectsClassAndDataAsTheTextHoldsThem)
{
    Load("{\\rtf1 a{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0001ff\r\n7f}}"
         "b{\\object\\objemb{\\*\\objdata 41}}c{\\object\\objemb{\\*\\objclass Paint.Picture}}}");
    const int named = TerGetFontId(m_hTer, 0, 1);
    const int bare = TerGetFontId(m_hTer, 0, 3);
    const int empty = TerGetFontId(m_hTer, 0, 5);
    ASSERT_GT(named, 0);
    ASSERT_NE(bare, named);
    std::string className = "left", data = "left";
    ASSERT_TRUE(TerGetObjectData(m_hTer, named, className, data));
    EXPECT_EQ(className, "Package");
    // The line break within the hexadecimal digits is skipped. The length 4 is given because the
    // data begins with a zero byte, where a plain C string would end.
    EXPECT_EQ(data, std::string("\x00\x01\xff\x7f", 4));
    ASSERT_TRUE(TerGetObjectData(m_hTer, bare, className, data));
    // An object without a class must empty the string, or "Package" from the call before would
    // remain. The digits 41 are the letter A.
    EXPECT_EQ(className, "");
    EXPECT_EQ(data, "A");
    // No data, a picture and no object give nothing.
    EXPECT_FALSE(TerGetObjectData(m_hTer, empty, className, data));
    EXPECT_FALSE(TerGetObjectData(m_hTer, TerGetFontId(m_hTer, 0, 0), className, data));
    TerSetCursorPos(m_hTer, 0, 0, FALSE);
    const std::string png = testsupport::MakeTempFolder("objectdata") + "/p.png";
    testsupport::WriteFile(png, testimages::MakePng(2, 2, 0, 0, 0));
    const int picture = TerInsertObjectFile(m_hTer, png.c_str(), 0, FALSE, -1, -1, nullptr);
    ASSERT_GT(picture, 0);
    EXPECT_FALSE(TerGetObjectData(m_hTer, picture, className, data));
}

// A clipboard that lives in the test, so that what the editor hands over can be looked at. Both
// forms are kept, but a paste is given the RTF only, and without RTF it counts as empty.
class CMemoryClipboard : public ITerClipboard {
public:
    bool SetData(const std::string& rtf, const std::string& text) override
    {
        m_sRtf = rtf;
        m_sText = text;
        return true;
    }
    bool GetData(std::string& data, bool& bIsRtf) override
    {
        if (m_sRtf.empty())
            return false;
        data = m_sRtf;
        bIsRtf = true;
        return true;
    }
    std::string m_sRtf, m_sText;
};

// Uses the program's shared clipboard as another program would see it, with RTF and UTF-16 text
// side by side. The bold word shows that formatting survives both the copy and the paste.
TEST_F(TerWindow, CutCopyAndPasteGoThroughTheProgramsClipboard)
{
    Load("{\\rtf1 one {\\b two}}");
    TerSelectBlock(m_hTer, 0, 4, 0, 7, FALSE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_COPY, 0), 1);
    // Others find RTF and the plain text on it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard owns these two blocks. They are copied into strings before CloseClipboard and
    // are not freed here.
    HANDLE rtf = GetClipboardData(RegisterClipboardFormatA("Rich Text Format"));
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(rtf, nullptr);
    ASSERT_NE(wide, nullptr);
    std::string rtfText(static_cast<const char*>(GlobalLock(rtf)));
    GlobalUnlock(rtf);
    std::u16string wideText(static_cast<const char16_t*>(GlobalLock(wide)));
    GlobalUnlock(wide);
    CloseClipboard();
    EXPECT_EQ(rtf_shift::RtfToPlainText(rtfText), "two");
    EXPECT_NE(rtfText.find("\\b two"), std::string::npos);
    EXPECT_EQ(wideText, u"two");

    // The selection from the copy is still there, so the same word is cut, and the paste below
    // puts it at position 0.
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_CUT, 0), 1);
    EXPECT_EQ(Text(), "one ");
    TerSetCursorPos(m_hTer, 0, 0, FALSE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE, 0), 1);
    EXPECT_EQ(Text(), "twoone ");
    EXPECT_NE(Rtf().find("\\b two"), std::string::npos);

    // Plain text that another program put there.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying it first removes the editor's RTF; otherwise the paste could take that in place of
    // the new text.
    EmptyClipboard();
    std::u16string pasted = u"\u00e9t\u00e9 ";
    // The extra character is the zero that must end CF_UNICODETEXT.
    HGLOBAL block = GlobalAlloc(GHND, (pasted.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), pasted.c_str(), (pasted.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    // From here on the clipboard owns the block, so it is not freed.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    TerSetCursorPos(m_hTer, 0, 0, FALSE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE, 0), 1);
    EXPECT_EQ(Text(), "\xC3\xA9t\xC3\xA9 twoone ");
}

// Copies the bold "two" and pastes it as text over "one". The new word must not join the bold one,
// so the search for a bold "two two" has to fail.
TEST_F(TerWindow, PastingTheTextLeavesTheFormattingBehind)
{
    Load("{\\rtf1 one {\\b two}}");
    TerSelectBlock(m_hTer, 0, 4, 0, 7, FALSE);
    ASSERT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_COPY, 0), 1);
    // In place of the selection, as the formatted paste does.
    TerSelectBlock(m_hTer, 0, 0, 0, 3, FALSE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE_TEXT, 0), 1);
    EXPECT_EQ(Text(), "two two");
    EXPECT_EQ(Rtf().find("\\b two two"), std::string::npos);
    // The first and the last place found are the same only when the word occurs once.
    EXPECT_EQ(Rtf().find("\\b"), Rtf().rfind("\\b")) << "only the copied word is bold: " << Rtf();
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_PASTE_TEXT), 1) << "greyed while read-only";
}

// The parent hears of RTF that a paste brought in (its objects may need
// their names shortened), once a paste, and of nothing else pasted.
TEST_F(TerWindow, APasteOfRtfTellsTheParentAndOtherPastesDoNot)
{
    Load("{\\rtf1 one {\\b two}}");
    CMemoryClipboard clipboard;
    // The call names no window, so the clipboard is not bound to one editor. It has to be taken
    // out again before this local object is gone, which the last line of the test does.
    TerSetClipboard(&clipboard);
    TerSelectBlock(m_hTer, 0, 4, 0, 7, FALSE);
    ASSERT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_COPY, 0), 1);
    EXPECT_TRUE(m_actions.empty()) << "a copy is no paste";
    TerSetCursorPos(m_hTer, 0, 0, FALSE);
    ASSERT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE, 0), 1);
    // The copied word goes in at the caret at position 0, and the selected original stays because
    // a copy removes nothing.
    EXPECT_EQ(Text(), "twoone two");
    // Comparing the whole list checks both the code and that it came once.
    EXPECT_EQ(m_actions, std::vector<WPARAM>{TER_ACTION_RTF_PASTED});
    ASSERT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE_TEXT, 0), 1);
    EXPECT_EQ(m_actions.size(), 1u) << "the text alone brings no object";
    // Refused while read-only: nothing came in, nothing is told.
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_PASTE, 0), 0);
    EXPECT_EQ(m_actions.size(), 1u);
    TerSetClipboard(nullptr);
}

TEST_F(TerWindow, AnotherClipboardMayBeInstalled)
{
    Load("{\\rtf1 abc}");
    CMemoryClipboard clipboard;
    TerSetClipboard(&clipboard);
    TerSelectBlock(m_hTer, 0, 1, 0, 2, FALSE);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_COPY, 0), 1);
    EXPECT_EQ(clipboard.m_sText, "b");
    // Null brings back the program's own clipboard. The text kept here is cleared first, so that a
    // copy still arriving in this object would show.
    TerSetClipboard(nullptr);
    clipboard.m_sText.clear();
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_COPY, 0), 1);
    EXPECT_EQ(clipboard.m_sText, "");   // the program's clipboard took it
}

TEST_F(TerWindow, HighlightBlocks)
{
    EXPECT_TRUE(TerAddHighlightBlock(m_hTer, 0, 1, 3));
    // A block whose start lies after its end is refused and must not be counted.
    EXPECT_FALSE(TerAddHighlightBlock(m_hTer, 0, 3, 1));
    EXPECT_EQ(TerGetHighlightBlockCount(m_hTer), 1);
    TerRemoveHighlightBlocks(m_hTer);
    EXPECT_EQ(TerGetHighlightBlockCount(m_hTer), 0);
}

// Another thread gets nothing from an editor it does not own.
TEST_F(TerWindow, OnlyTheOwningThreadMayCall)
{
    Load("{\\rtf1 mine}");
    // Both start with values that the refusal cannot give, so -1 and FALSE below prove that the
    // calls on the other thread set them.
    long result = 0;
    BOOL bIs = TRUE;
    // Must be in place before the thread starts, since the refused calls raise the assertion
    // there. It notes what it has seen, and the test then checks that the assertion really came.
    testsupport::CExpectedAssertions expected({"called from a thread that does not own it"});
    std::thread other([&] {
        result = TerGetCaretPos(m_hTer);
        bIs = IsTerWindow(m_hTer);
    });
    // The results are read only after the thread has ended, and the checks then run on the thread
    // that owns the editor.
    other.join();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(bIs);
    EXPECT_FALSE(expected.Seen().empty());
    EXPECT_EQ(Text(), "mine");
}

// Closes an editor of its own, so the fixture's one is left for TearDown. The old handle is then
// used on purpose: a second close returns FALSE and no editor is found for it.
TEST_F(TerWindow, ClosedEditorIsGone)
{
    HWND ter = CreateTerWindow(0, 0, 10, 10, 2, nullptr, 0);
    ASSERT_TRUE(IsTerWindow(ter));
    EXPECT_TRUE(CloseTer(ter, FALSE));
    EXPECT_FALSE(IsTerWindow(ter));
    EXPECT_FALSE(IsWindow(ter));
    EXPECT_FALSE(CloseTer(ter, FALSE));
    EXPECT_EQ(TerGetEditor(ter), nullptr);
}

}  // namespace

namespace {

// Lists how each paragraph ends, which shows a table's structure without its text. Each cell ends
// a paragraph, and so does each row after its last cell.
std::vector<ter::EParaEnd> Ends(HWND ter)
{
    std::vector<ter::EParaEnd> ends;
    for (const ter::CParagraph& para : TerGetEditor(ter)->GetDocument().m_vParas)
        ends.push_back(para.eEnd);
    return ends;
}

}  // namespace

// The caret at 7 stands after "before ", and the split puts a paragraph end there. The first row's
// cells are then at 8, 9 and 10 with the row's end at 11. Typing "x" moves what follows by one, so
// position 11 is the third cell, number 2, and 12 is the row's end.
TEST_F(TerWindow, ATableGoesBetweenTheCaretsTwoHalvesWithTheCaretInItsFirstCell)
{
    Load("{\\rtf1\\paperw12240\\margl1440\\margr1440 before after}");
    ASSERT_TRUE(TerSetCaretPos(m_hTer, 7));
    ASSERT_TRUE(TerInsertTable(m_hTer, 2, 3, FALSE));
    using E = ter::EParaEnd;
    EXPECT_EQ(Ends(m_hTer), (std::vector<E>{E::Par, E::Cell, E::Cell, E::Cell, E::Row, E::Cell, E::Cell, E::Cell,
                                            E::Row, E::None}));
    EXPECT_EQ(TerGetCaretPos(m_hTer), 8);
    EXPECT_EQ(TerGetTableCell(m_hTer), 0);
    ASSERT_TRUE(TerInsertText(m_hTer, "x", FALSE));
    TerSetCaretPos(m_hTer, 11);
    EXPECT_EQ(TerGetTableCell(m_hTer), 2);
    TerSetCaretPos(m_hTer, 12);
    EXPECT_EQ(TerGetTableCell(m_hTer), -1) << "a row's end is no cell";
    // A table in a table is refused; so is one in a read-only editor.
    TerSetCaretPos(m_hTer, 9);
    EXPECT_FALSE(TerInsertTable(m_hTer, 1, 1, FALSE));

    // The written row names its cells across the text's width, and reads back.
    const std::string rtf = ter::WriteRtf(TerGetEditor(m_hTer)->GetDocument());
    // The paper of 12240 less two margins of 1440 leaves 9360 twips, and a third of that is 3120
    // for each cell.
    EXPECT_NE(rtf.find("\\cellx3120\\cellx6240\\cellx9360"), std::string::npos) << rtf;
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(rtf, back));
    // After "x" come eight ends: three cells and the row's end, twice.
    EXPECT_EQ(back.GetPlainText(ter::SPlainTextOptions{"|"}), "before |x||||||||after");

    // One undo takes the whole table away.
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    EXPECT_EQ(Ends(m_hTer), (std::vector<E>{E::None}));
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(), "before after");
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_FALSE(TerInsertTable(m_hTer, 1, 1, FALSE));
}

// Tries sizes on both sides of the limits: zero and negative counts, 63 against 64 columns, and
// 1001 rows.
TEST_F(TerWindow, TableSizesOutsideTheLimitsAreRefused)
{
    struct Size {
        int rows, columns;
        bool bTaken;
    };
    for (const Size& size : {Size{0, 1, false}, Size{1, 0, false}, Size{-1, 3, false}, Size{1, 63, true},
                             Size{1, 64, false}, Size{1001, 1, false}}) {
        // Loaded anew for each size, because a table that was taken leaves the caret inside it,
        // where a further one would be refused for that reason.
        Load("a");
        EXPECT_EQ(TerInsertTable(m_hTer, size.rows, size.columns, FALSE) != FALSE, size.bTaken)
            << size.rows << " x " << size.columns;
    }
}

// Position 4 is the start of "two", so the table goes in front of it without an empty paragraph.
// The four bars are the end of "one", two cells and the row's end. The selected row runs from 4 up
// to 7 and so takes in the row's end at 6.
TEST_F(TerWindow, ATableAtAParagraphsStartSplitsNothingAndItsRowIsSelectedWhole)
{
    Load("{\\rtf1 one\\par two}");
    TerSetCaretPos(m_hTer, 4);
    ASSERT_TRUE(TerInsertTable(m_hTer, 1, 2, FALSE));
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(ter::SPlainTextOptions{"|"}), "one||||two");
    EXPECT_TRUE(TerSelectTableRow(m_hTer, FALSE));
    std::size_t from = 0, to = 0;
    TerGetEditor(m_hTer)->GetSelection(from, to);
    EXPECT_EQ(from, 4u);
    EXPECT_EQ(to, 7u);
    TerSetCaretPos(m_hTer, 0);
    EXPECT_FALSE(TerSelectTableRow(m_hTer, FALSE));
    EXPECT_EQ(TerGetTableCell(m_hTer), -1);
}

// The break is a property of the paragraph, not a character. The first round splits the text at 3
// and leaves "two" starting at 4, which is where the second round acts.
TEST_F(TerWindow, APageBreakStartsTheCaretsParagraphOnANewPage)
{
    Load("{\\rtf1 onetwo\\par three}");
    for (long caret : {3L, 4L}) {
        TerSetCaretPos(m_hTer, caret);
        EXPECT_EQ(TerCommandState(m_hTer, ID_TER_PAGE_BREAK), 0);
        ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_PAGE_BREAK, 0), 0);
    }
    // The first splits "onetwo", the second stands at a paragraph's start
    // and splits nothing.
    const std::string rtf = ter::WriteRtf(TerGetEditor(m_hTer)->GetDocument());
    EXPECT_NE(rtf.find("\\pard\\pagebb\\plain{two}"), std::string::npos) << rtf;
    // One occurrence only: setting the break again on the same paragraph adds no second one.
    EXPECT_EQ(rtf.find("pagebb"), rtf.rfind("pagebb")) << rtf;
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(ter::SPlainTextOptions{"|"}), "one|two|three");
    EXPECT_EQ(TerGetCaretPos(m_hTer), 4);
    // Each of the two commands is a step of its own, even the one that split nothing.
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    EXPECT_EQ(Rtf().find("pagebb"), std::string::npos);
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(ter::SPlainTextOptions{"|"}), "onetwo|three");
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_PAGE_BREAK), 1);
}

// The paragraphs start at 0, 4 and 8 and are left, centred and justified. The caret at 9 checks
// none of the three commands, and the selection from 0 to 6 none either, because its two
// paragraphs differ.
TEST_F(TerWindow, AlignmentCommandsShowCheckedWhenEveryParagraphOfTheSelectionHoldsThem)
{
    Load("{\\rtf1 one\\par\\qc two\\par\\qj three}");
    struct Case {
        long from, to;
        int left, center, right;
    };
    for (const Case& c : {Case{0, 0, 1, 0, 0}, Case{5, 5, 0, 1, 0}, Case{9, 9, 0, 0, 0}, Case{0, 6, 0, 0, 0}}) {
        TerGetEditor(m_hTer)->Select(static_cast<std::size_t>(c.from), static_cast<std::size_t>(c.to));
        EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_LEFT), c.left) << c.from;
        EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_CENTER), c.center) << c.from;
        EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_RIGHT), c.right) << c.from;
    }
    // A command that has no checked state gives -1, not 0.
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_UNDO), -1);
    TerGetEditor(m_hTer)->Select(0, 6);
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_PARA_RIGHT, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_RIGHT), 1);
    TerSetCaretPos(m_hTer, 9);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_RIGHT), 0) << "the third paragraph kept its own";
    // A single undo puts both paragraphs back, so the second is centred again.
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    TerSetCaretPos(m_hTer, 5);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_PARA_CENTER), 1);
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_PARA_LEFT), 1);
}

// The last number is what a line has beyond a single one, in percent. A value of -1 leaves that
// part of the spacing as it is, and null may be passed for a value that is not wanted.
TEST_F(TerWindow, ParagraphSpacingSetsWhatItIsGivenAndKeepsTheRest)
{
    Load("{\\rtf1 one\\par\\pard\\sa120\\sl360\\slmult1 two\\par\\pard\\sl-300 three\\par\\pard four}");
    struct Case {
        long line;
        int before, after, lineExtra;
    };
    // Lines of 1.5 (360 of 240 twips) and exactly 300 twips read as 50 and 25.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 120, 50}, Case{2, 0, 0, 25}, Case{3, 0, 0, 0}}) {
        // None of the expected values is -9, so a value that was not filled in would show.
        int before = -9, after = -9, lineExtra = -9;
        ASSERT_TRUE(TerGetParaSpacing(m_hTer, c.line, &before, &after, &lineExtra));
        EXPECT_EQ(before, c.before) << c.line;
        EXPECT_EQ(after, c.after) << c.line;
        EXPECT_EQ(lineExtra, c.lineExtra) << c.line;
    }
    // Lines count from 0, so 4 is past the four paragraphs.
    EXPECT_FALSE(TerGetParaSpacing(m_hTer, 4, nullptr, nullptr, nullptr));
    TerGetEditor(m_hTer)->Select(5, 9);   // "wo" to "th": the second and third paragraphs
    ASSERT_TRUE(TerSetParaSpacing(m_hTer, -1, 200, -1, TRUE));
    int after = 0, lineExtra = 0;
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 1, nullptr, &after, &lineExtra));
    EXPECT_EQ(after, 200);
    EXPECT_EQ(lineExtra, 50) << "the line spacing stays";
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 2, nullptr, &after, &lineExtra));
    EXPECT_EQ(after, 200);
    EXPECT_EQ(lineExtra, 25);
    // 100 percent more is a double line, 480 twips with \slmult1, and it takes the place of the
    // exact 300 twips. The space after, set by the call before, stays at 200.
    ASSERT_TRUE(TerSetParaSpacing(m_hTer, -1, -1, 100, TRUE));
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 2, nullptr, &after, &lineExtra));
    EXPECT_EQ(lineExtra, 100);
    EXPECT_EQ(after, 200);
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 0, nullptr, &after, &lineExtra));
    EXPECT_EQ(after, 0) << "outside the selection";
    const std::string rtf = Rtf();
    EXPECT_NE(rtf.find("\\sl480\\slmult1"), std::string::npos) << rtf;
    ASSERT_TRUE(TerGetEditor(m_hTer)->Undo());
    ASSERT_TRUE(TerGetParaSpacing(m_hTer, 2, nullptr, nullptr, &lineExtra));
    EXPECT_EQ(lineExtra, 25) << "one step each";
    // Each of these has one value out of range: below -1, too many twips, or a percentage above
    // the limit.
    EXPECT_FALSE(TerSetParaSpacing(m_hTer, -2, 0, 0, TRUE));
    EXPECT_FALSE(TerSetParaSpacing(m_hTer, 0, 40000, 0, TRUE));
    EXPECT_FALSE(TerSetParaSpacing(m_hTer, 0, 0, 401, TRUE));
    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_FALSE(TerSetParaSpacing(m_hTer, 0, 0, 0, TRUE));
}

// A format holds no colour itself but an index into the document's colour table, where 0 means
// automatic. The colours are given as 0x00BBGGRR, so 0x0000FF is red.
TEST_F(TerWindow, TextColoursGoToTheSelectionAndAutomaticTakesTheirsAway)
{
    Load("{\\rtf1 red and plain}");
    EXPECT_FALSE(TerSetTextColor(m_hTer, 0x0000FF, TRUE)) << "no selection";
    TerGetEditor(m_hTer)->Select(0, 3);
    ASSERT_TRUE(TerSetTextColor(m_hTer, 0x0000FF, TRUE));
    ASSERT_TRUE(TerSetTextBkColor(m_hTer, 0x00FFFF, TRUE));
    const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
    // Finds the format at a position by adding up the lengths of the paragraph's runs until one
    // reaches past the offset. The document is held by reference, so later calls see later
    // changes. A place behind the last run gives a default format.
    auto look = [&](std::size_t pos) {
        const ter::SLocation at = doc.Locate(pos);
        std::size_t offset = 0;
        for (const ter::CRun& run : doc.m_vParas[at.nPara].vRuns) {
            if (offset + run.nChars > at.nOffset)
                return doc.GetFormat(run.nFormat);
            offset += run.nChars;
        }
        return ter::CCharFormat{};
    };
    ASSERT_GT(look(0).nColor, 0);
    EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(look(0).nColor)].rgb, 0x0000FFu);
    EXPECT_EQ(doc.m_vColors[static_cast<std::size_t>(look(0).nBackColor)].rgb, 0x00FFFFu);
    EXPECT_EQ(look(4).nColor, 0);
    ASSERT_TRUE(TerSetTextColor(m_hTer, TER_COLOR_AUTO, TRUE));
    ASSERT_TRUE(TerSetTextBkColor(m_hTer, TER_COLOR_AUTO, TRUE));
    EXPECT_EQ(look(0).nColor, 0);
    EXPECT_EQ(look(0).nBackColor, 0);

    // Cleared first because the colours above were edits; only then does the last check say
    // something about the background alone.
    TerSetModified(m_hTer, FALSE);
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, FALSE), TER_COLOR_AUTO);
    // Sets two colours at once; the flag of TerGetBackgroundColor chooses which one is returned.
    ASSERT_TRUE(TerSetBackgroundColor(m_hTer, 0xFFFFFF, 0xC0C0C0, TRUE));
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, FALSE), 0xFFFFFFu);
    EXPECT_EQ(TerGetBackgroundColor(m_hTer, TRUE), 0xC0C0C0u);
    EXPECT_FALSE(TerIsModified(m_hTer)) << "painting is no edit";
}

// The hidden word takes positions 5 to 10. A caret at 5 still follows the visible space and one at
// 6 follows the hidden "s". For a selection the selected text itself counts, so 5 to 8 is hidden.
TEST_F(TerWindow, HiddenTextAndPageViewCommandsToggleAndShowTheirState)
{
    Load("{\\rtf1 seen {\\v secret} seen}");
    struct Case {
        std::size_t from, to;
        int hidden;
    };
    // The caret takes the look of the character before it.
    for (const Case& c : {Case{0, 0, 0}, Case{5, 5, 0}, Case{6, 6, 1}, Case{5, 8, 1}, Case{12, 12, 0}}) {
        TerGetEditor(m_hTer)->Select(c.from, c.to);
        EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HIDDEN_AT_CARET), c.hidden) << c.from << ".." << c.to;
    }
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_SHOW_HIDDEN), 1);
    EXPECT_TRUE(TerIsHiddenTextShown(m_hTer));
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_SHOW_HIDDEN, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_SHOW_HIDDEN), 0);
    EXPECT_FALSE(TerIsHiddenTextShown(m_hTer));

    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_FITTED_VIEW), 1) << "fitted, no pages, at first";
    EXPECT_FALSE(TerIsPageView(m_hTer));
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_FITTED_VIEW, 0), 0);
    // The command turns the fitted view off, and the page view is its opposite, so the two states
    // change together.
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_FITTED_VIEW), 0);
    EXPECT_TRUE(TerIsPageView(m_hTer));
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_REPAGINATE), 0);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_HIDDEN_AT_CARET), 1) << "a state without work";

    TerGetEditor(m_hTer)->Select(0, 4);
    ASSERT_TRUE(TerSetCharStyle(m_hTer, ter::TS_HIDDEN, TRUE, TRUE));
    // The caret at 1 follows the first letter, which has just been hidden.
    TerGetEditor(m_hTer)->Select(1, 1);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HIDDEN_AT_CARET), 1);
    EXPECT_NE(Rtf().find("\\v"), std::string::npos);
}

namespace {

// A text of n one-letter paragraphs in 12 points: 240 twips a line with
// fixed widths, 54 lines on a letter page inside its default margins.
std::string Paragraphs(int n, const std::string& sectionWords = "")
{
    // Each paragraph gives one line, and the empty paragraph after the last \par gives one more,
    // so n paragraphs make n + 1 lines. The section words come before the first paragraph.
    std::string rtf = "{\\rtf1\\fs24" + sectionWords;
    for (int k = 0; k < n; ++k)
        rtf += " x\\par";
    return rtf + "}";
}

}  // namespace

TEST_F(TerWindow, PagesAreCutBySectionMarginsBreaksAndSections)
{
    struct Case {
        const char* name;
        std::string rtf;
        int pages;
    };
    // Names the ways in which a page can end, each with its page count. With ten lines to a page,
    // 24 paragraphs make 25 lines and so three pages. The document margins stand in a header of
    // their own, so substr(11) cuts off the "{\rtf1\fs24" that Paragraphs wrote.
    const Case cases[] = {
        {"empty text", "{\\rtf1 }", 1},
        {"a full page", Paragraphs(53), 1},   // 53 ends and the empty last line
        {"one line over", Paragraphs(54), 2},
        // 3880 - 720 - 720 twips hold ten lines.
        {"section margins", Paragraphs(24, "\\sectd\\pghsxn3880\\margtsxn720\\margbsxn720"), 3},
        {"document margins", "{\\rtf1\\paperh3880\\margt720\\margb720\\fs24" + Paragraphs(24).substr(11), 3},
        {"page break before", "{\\rtf1\\fs24 a\\par\\pagebb b\\par\\pard c}", 2},
        {"page break character", "{\\rtf1\\fs24 a\\page b\\page c}", 3},
        {"new section", "{\\rtf1\\fs24 a\\sect b}", 2},
        {"section without a break", "{\\rtf1\\fs24 a\\sect\\sectd\\sbknone b}", 1},
        // A long paragraph wraps: 72 characters a line, 55 lines of them.
        {"wrapped lines", "{\\rtf1\\fs24 " + std::string(72 * 55, 'w') + "}", 2},
    };
    for (const Case& c : cases) {
        Load(c.rtf);
        EXPECT_EQ(TerGetPageCount(m_hTer), c.pages) << c.name;
    }
    // Without a window there are no pages, not even the one of an empty text.
    EXPECT_EQ(TerGetPageCount(nullptr), 0);
}

TEST_F(TerWindow, TheCaretsPageFollowsItAndGoToPageMovesItToThePagesStart)
{
    Load(Paragraphs(120));   // 54, 54 and 13 lines
    ASSERT_EQ(TerGetPageCount(m_hTer), 3);
    ter::CEditor& e = *TerGetEditor(m_hTer);
    struct Case {
        long line;
        int page;
    };
    for (const Case& c : {Case{0, 0}, Case{53, 0}, Case{54, 1}, Case{107, 1}, Case{108, 2}, Case{120, 2}}) {
        ASSERT_TRUE(TerSetCursorPos(m_hTer, c.line, 0, FALSE));
        EXPECT_EQ(TerGetCurPage(m_hTer), c.page) << "line " << c.line;
    }
    for (int page : {2, 0, 1}) {
        ASSERT_TRUE(TerGotoPage(m_hTer, page, TRUE)) << page;
        long line = 0, column = 0;
        TerGetCursorPos(m_hTer, &line, &column);
        EXPECT_EQ(line, page * 54) << page;
        EXPECT_EQ(column, 0);
        EXPECT_EQ(TerGetCurPage(m_hTer), page);
    }
    const std::size_t before = e.GetCaret();
    EXPECT_FALSE(TerGotoPage(m_hTer, 3, TRUE)) << "past the last page";
    EXPECT_FALSE(TerGotoPage(m_hTer, -1, TRUE));
    EXPECT_EQ(e.GetCaret(), before) << "a refused page leaves the caret";
    EXPECT_FALSE(TerIsModified(m_hTer)) << "moving is no edit";

    // An edit is paginated anew: deleting a page's worth of lines.
    e.DeleteRange(0, 2 * 60);
    EXPECT_EQ(TerGetPageCount(m_hTer), 2);
    // The count was already right after the edit, so paginating again by command must not change
    // it.
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_REPAGINATE, 0), 0);
    EXPECT_EQ(TerGetPageCount(m_hTer), 2);
}

// On the last page, down goes on to the last line, 120, and stays there; up from there stops at
// 108. At either end the call still succeeds although the caret does not move.
TEST_F(TerWindow, PageDownAndUpGoFromPageStartToPageStart)
{
    Load(Paragraphs(120));   // pages start at lines 0, 54 and 108
    auto caretLine = [&] {
        long line = 0, column = 0;
        TerGetCursorPos(m_hTer, &line, &column);
        return line;
    };
    TerSetCursorPos(m_hTer, 3, 1, FALSE);
    struct Step {
        bool down;
        long line;
    };
    for (const Step& s : {Step{true, 54}, Step{true, 108}, Step{true, 120}, Step{true, 120}, Step{false, 108},
                          Step{false, 54}, Step{false, 0}, Step{false, 0}}) {
        ASSERT_TRUE(s.down ? TerPageDown(m_hTer, TRUE) : TerPageUp(m_hTer, TRUE));
        EXPECT_EQ(caretLine(), s.line) << (s.down ? "down" : "up");
    }
    // Inside a page, up goes to that page's start first.
    TerSetCursorPos(m_hTer, 60, 0, FALSE);
    TerPageUp(m_hTer, TRUE);
    EXPECT_EQ(caretLine(), 54);
    EXPECT_FALSE(TerPageDown(nullptr, TRUE));
}

// The first section names nothing of its own and takes the document's page. The second turns the
// paper and names its left and bottom margins, so the right one still comes from the document. A
// negative margin is passed on with its sign.
TEST_F(TerWindow, ASectionsPaperAndMarginsComeFromItsOwnWordsOverTheDocuments)
{
    Load("{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr1100\\margt1200\\margb1300 a\\sect"
         "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn500\\margbsxn-20 b}");
    int w = 0, h = 0;
    RECT m{};
    ASSERT_TRUE(TerGetSectionPage(m_hTer, 0, &w, &h, &m));
    EXPECT_EQ(w, 11906);
    EXPECT_EQ(h, 16838);
    EXPECT_EQ(m.left, 1000);
    EXPECT_EQ(m.top, 1200);
    EXPECT_EQ(m.right, 1100);
    EXPECT_EQ(m.bottom, 1300);
    ASSERT_TRUE(TerGetSectionPage(m_hTer, 1, &w, &h, &m));
    EXPECT_EQ(w, 16838);
    EXPECT_EQ(h, 11906);
    EXPECT_EQ(m.left, 500);
    EXPECT_EQ(m.right, 1100) << "what the section does not name stays the document's";
    EXPECT_EQ(m.bottom, -20);
    // Sections count from 0, so a third one does not exist.
    EXPECT_FALSE(TerGetSectionPage(m_hTer, 2, &w, &h, &m));
}

// The command only flips what is shown, so read-only does not stop it: the first run shows the
// ruler and the second hides it.
TEST_F(TerWindow, TheRulerCommandTogglesItsCheckedState)
{
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_RULER), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_RULER), 0) << "hidden at first";
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_RULER, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_RULER), 1);
    EXPECT_TRUE(TerIsRulerShown(m_hTer));
    TerSetReadOnly(m_hTer, TRUE);
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_RULER, 0), 0) << "a read-only text shows its ruler too";
    EXPECT_FALSE(TerIsRulerShown(m_hTer));
}

// The editor's own context menu: what it offers at the caret's place, each
// item with its state.
struct PopupRow {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* rtf;
    long from, to;    // the selection (the caret alone when equal)
    bool readOnly;
    bool typed;       // a step of undo before the menu is made
    // What Describe has to return for the menu, with the ids in the order of the items.
    const char* items;
};

// Adds a row of the table below to the editor window that the fixture sets up.
class TerPopupMenu : public TerWindow, public ::testing::WithParamInterface<PopupRow> {};

// The menu as "id" for an item, "(id)" for a greyed one, "-" for a separator.
std::string Describe(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (!out.empty())
            out += ' ';
        // Asked by position because a separator has no id to ask by. It is dealt with first for
        // the same reason.
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            out += '-';
            continue;
        }
        const std::string id = std::to_string(GetMenuItemID(menu, i));
        out += (state & MF_GRAYED) ? "(" + id + ")" : id;
    }
    return out;
}

// One insertion and one deletion, both by entry 1 of the revision table, whose entries count from
// 0. The deleted letter is still part of the text and takes a position.
constexpr char kChangesRtf[] = "{\\rtf1{\\*\\revtbl {Unknown;}{Grace;}}a {\\revised\\revauth1 b} c "
                               "{\\deleted\\revauthdel1 d} e}";

TEST_P(TerPopupMenu, OffersWhatAppliesAtTheCaretsPlace)
{
    const PopupRow& row = GetParam();
    Load(row.rtf);
    // The typing comes before read-only is set, which would refuse it, and before the selection,
    // whose positions then count the added letter.
    if (row.typed) {
        TerSetCaretPos(m_hTer, 0);
        ASSERT_TRUE(TerInsertText(m_hTer, "x", FALSE));
    }
    TerGetEditor(m_hTer)->Select(static_cast<std::size_t>(row.from), static_cast<std::size_t>(row.to));
    TerSetReadOnly(m_hTer, row.readOnly ? TRUE : FALSE);
    HMENU menu = TerCreatePopupMenu(m_hTer);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Describe(menu), row.items);
    // The menu belongs to the caller, who has to destroy it.
    DestroyMenu(menu);
}

// The item 1500 is greyed until there has been an edit, and again when read-only. The items 1502
// and 1503 appear only on a change in a text that may be edited, and 1505 only in a table. The
// selection from 3 to 6 shows that its end is left out: the deleted letter at 6 is not touched.
INSTANTIATE_TEST_SUITE_P(
    Places, TerPopupMenu,
    ::testing::Values(
        PopupRow{"plainText", "{\\rtf1 one two}", 2, 2, false, false, "(1500) (1501) - 1504"},
        PopupRow{"afterAnEdit", "{\\rtf1 one two}", 2, 2, false, true, "1500 (1501) - 1504"},
        // Positions: a0 b2 c4 d6 e8; b inserted, d deleted.
        PopupRow{"onAnInsertion", kChangesRtf, 2, 2, false, false, "(1500) (1501) - 1502 1503 1504"},
        PopupRow{"onADeletion", kChangesRtf, 6, 6, false, false, "(1500) (1501) - 1502 1503 1504"},
        PopupRow{"besideAChange", kChangesRtf, 4, 4, false, false, "(1500) (1501) - 1504"},
        PopupRow{"aSelectionOverAChange", kChangesRtf, 0, 3, false, false, "(1500) (1501) - 1502 1503 1504"},
        PopupRow{"aSelectionBesideChanges", kChangesRtf, 3, 6, false, false, "(1500) (1501) - 1504"},
        PopupRow{"readOnlyOnAChange", kChangesRtf, 2, 2, true, true, "(1500) (1501) - 1504"},
        PopupRow{"inATable", "{\\rtf1 one\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row two}", 4, 4,
                 false, false, "(1500) (1501) - 1504 1505"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the menu's commands by message, without the menu. A result of 0 means that there was
// nothing to do at the caret.
TEST_F(TerWindow, ThePopupCommandsActAtTheCaret)
{
    Load(kChangesRtf);
    // The reference is used again after the second Load, so loading has to keep the same editor
    // object.
    ter::CEditor& editor = *TerGetEditor(m_hTer);
    // Accept the inserted b, reject the deleted d: neither is a change then.
    TerSetCaretPos(m_hTer, 2);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_ACCEPT, 0), 0);
    TerSetCaretPos(m_hTer, 6);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_REJECT, 0), 0);
    EXPECT_TRUE(editor.GetDocument().GetRevisions().empty());
    // Accepting an insertion keeps its letter, and rejecting a deletion keeps the letter too, so
    // the text reads as before.
    EXPECT_EQ(editor.GetDocument().GetPlainText(), "a b c d e");
    // With no change left there is nothing to accept; undo and redo walk the
    // two steps.
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_ACCEPT, 0), 0);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_UNDO, 0), 0);
    // Undo takes back the rejection only, so the deleted letter is the one change that is there
    // again.
    EXPECT_EQ(editor.GetDocument().GetRevisions().size(), 1u);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_REDO, 0), 0);
    EXPECT_TRUE(editor.GetDocument().GetRevisions().empty());

    // The caret's paragraph without its end; the table row; an id of the
    // range with no work of its own does nothing.
    Load("{\\rtf1 one\\par two three\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row}");
    TerSetCaretPos(m_hTer, 6);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_SELECT_PARAGRAPH, 0), 0);
    std::size_t from = 0, to = 0;
    editor.GetSelection(from, to);
    EXPECT_EQ(editor.GetDocument().GetPlainText(from, to), "two three");
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_SELECT_ROW, 0), 0) << "not in a table";
    // Position 13 is the end of the second paragraph, "a" is at 14 and its cell's end at 15, so
    // the row is selected from 14.
    TerSetCaretPos(m_hTer, 15);
    EXPECT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_SELECT_ROW, 0), 0);
    editor.GetSelection(from, to);
    EXPECT_EQ(from, 14u);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_POPUP_LAST), 1);
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_POPUP_LAST, 0), 0);
    // The load left the text unmodified, and selecting does not count as an edit.
    EXPECT_FALSE(TerGetEditor(m_hTer)->IsModified());
}

// The editor by itself knows no screen places: without hooks a point gives -1, and
// TerClientToScreen fails and leaves the point as it was. The hooks here are simple sums, so 3, 4
// becomes 103, 204.
TEST_F(TerWindow, APointIsAPositionAndOnTheScreenOnlyThroughAView)
{
    Load("{\\rtf1 one}");
    EXPECT_EQ(TerPosFromPoint(m_hTer, 5, 5), -1);
    POINT point{3, 4};
    EXPECT_FALSE(TerClientToScreen(m_hTer, &point));
    EXPECT_EQ(point.x, 3);
    STerViewHooks hooks;
    hooks.positionAt = [](int x, int) -> long { return x; };
    hooks.toScreen = [](POINT client) { return POINT{client.x + 100, client.y + 200}; };
    ASSERT_TRUE(TerSetViewHooks(m_hTer, hooks));
    EXPECT_EQ(TerPosFromPoint(m_hTer, 2, 0), 2);
    ASSERT_TRUE(TerClientToScreen(m_hTer, &point));
    EXPECT_EQ(point.x, 103);
    EXPECT_EQ(point.y, 204);
    // The hook answers 99 for a text of three letters, so the editor has to check the answer
    // against its text.
    EXPECT_EQ(TerPosFromPoint(m_hTer, 99, 0), -1) << "past the text";
    EXPECT_EQ(TerPosFromPoint(nullptr, 2, 0), -1);
}

namespace {

// Tells three cases apart for the first section: no value when there is no such group, an empty
// string when the group has no text, and a word that no row expects when the RTF cannot be read.
std::optional<std::string> HeaderOf(const std::string& rtf, bool bFooter)
{
    ter::CDocument doc;
    if (!ter::ReadRtf(rtf, doc))
        return std::string("unreadable");
    return ter::GetHeaderFooterText(doc, 0, bFooter);
}

}   // namespace

TEST(HeaderFooter, ReadsTheGroupsTextWithFieldResultsAndLeavesTheOthersAlone)
{
    struct Row {
        const char* rtf;
        std::optional<std::string> header, footer;
    };
    const Row rows[] = {
        {"{\\rtf1\\ansi\\sectd{\\header\\pard\\plain\\f0\\fs20 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}\\par "
         "caf\\u233?\\'e9\\par}\\pard body\\par}",
         "Page 3\ncaf\xC3\xA9\xC3\xA9", std::nullopt},
        // Only the pages' common header and footer; the first page's and the
        // left pages' are kept but not taken.
        {"{\\rtf1\\ansi\\sectd{\\headerf\\pard first\\par}{\\footerl\\pard left\\par}{\\footer\\pard a\\{b\\}\\\\c\\par}"
         "\\pard body\\par}",
         std::nullopt, "a{b}\\c"},
        {"{\\rtf1\\ansi\\pard body\\par}", std::nullopt, std::nullopt},
        {"{\\rtf1\\ansi\\sectd{\\header}\\pard body\\par}", std::string(), std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(HeaderOf(row.rtf, false), row.header) << row.rtf;
        EXPECT_EQ(HeaderOf(row.rtf, true), row.footer) << row.rtf;
    }
}

// Writes a text into a section's words, reads it back, and then writes a second one over it. The
// texts hold what could be taken for RTF: braces, a backslash, and a margin word that would change
// the left margin of 900 if it were not escaped.
TEST(HeaderFooter, TextSetIntoTheWordsReadsBackTheSameAndReplacesTheGroupInPlace)
{
    const std::string texts[] = {"", "plain", "ends a line\n", "two\nlines\twith a tab", "{braces} and \\", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
                                 "astral \xF0\x9F\x98\x80",
                                 "\\marglsxn9000 looks like a word"};
    const std::string before = "\\pgwsxn12240{\\footer\\pard foot\\par}\\marglsxn900";
    for (const std::string& text : texts) {
        const std::string raw = ter::WithHeaderFooterText(before, false, text);
        ter::CDocument doc;
        ASSERT_TRUE(ter::ReadRtf("{\\rtf1\\ansi\\sectd" + raw + "\\pard body}", doc));
        EXPECT_EQ(ter::GetHeaderFooterText(doc, 0, false), text);
        EXPECT_EQ(ter::GetHeaderFooterText(doc, 0, true), "foot");
        EXPECT_EQ(doc.GetPlainText(), "body");
        EXPECT_EQ(ter::GetSectionGeometry(doc, 0).nMargL, 900) << "the header's text shapes no page";
        // Set again: one header group, where the first one stood.
        const std::string again = ter::WithHeaderFooterText(raw, false, "x");
        // There was no header before, so the new group stands after the other words, and the
        // second text replaces it there.
        EXPECT_EQ(again, before + "{\\header\\pard\\plain x\\par}");
    }
    // The footer did exist, so it is replaced where it stood, between the two page words.
    EXPECT_EQ(ter::WithHeaderFooterText(before, true, "new"), "\\pgwsxn12240{\\footer\\pard\\plain new\\par}\\marglsxn900");
}

// Goes through showing, editing, saving and loading again. TerGetEditedHeaderFooter gives 1 while
// the header is typed in and 2 for the footer.
TEST_F(TerWindow, HeaderCommandsAreCheckedWhileOnAndEditingTypesIntoTheHeaderAndFooter)
{
    Load("{\\rtf1\\ansi\\pard body}");
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HDR_FTR), 0);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_HDR_FTR), 0) << "enabled";
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HDR_FTR), 1);
    EXPECT_TRUE(TerIsHeaderFooterOn(m_hTer));
    EXPECT_EQ(Rtf().find("\\header"), std::string::npos) << "showing them makes none";
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HDR_FTR), 0);

    // Editing shows them and makes the missing header, empty.
    const int modified = m_nModified;
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 1);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_HDR_FTR), 1);
    EXPECT_EQ(TerGetEditedHeaderFooter(m_hTer, nullptr), 1);
    EXPECT_EQ(HeaderOf(Rtf(), false), std::string());
    EXPECT_GT(m_nModified, modified);

    auto type = [this](const std::u32string& keys) {
        for (const char32_t key : keys)
            SendMessage(m_hTer, WM_CHAR, key, 0);
    };
    // Return starts a new line and the backspace takes the "x" away again, which leaves "Top" and
    // the second line.
    type(U"Top\r" U"lin\u00e9x\b\u0001");   // Ctrl+A's character types nothing
    // Tab goes on from the header to the footer and is not typed itself.
    type(U"\tPage end");
    EXPECT_EQ(TerGetEditedHeaderFooter(m_hTer, nullptr), 2);
    EXPECT_EQ(SendMessage(m_hTer, WM_KEYDOWN, VK_DELETE, 0), 0) << "the body's keys do nothing";
    EXPECT_NE(SendMessage(m_hTer, WM_KEYDOWN, VK_ESCAPE, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 0);
    // After Escape the keys go to the body again, where the caret is still at its start, hence
    // "!body".
    type(U"!");

    const std::string saved = Rtf();
    EXPECT_EQ(HeaderOf(saved, false), "Top\nlin\xC3\xA9");
    EXPECT_EQ(HeaderOf(saved, true), "Page end");
    EXPECT_EQ(TerGetEditor(m_hTer)->GetDocument().GetPlainText(), "!body");

    // Reopened, the text keeps them; a text loaded ends the typing, which
    // starts again at the header.
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    Load(saved);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 0);
    EXPECT_EQ(HeaderOf(Rtf(), false), "Top\nlin\xC3\xA9");
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    // The header has eight characters with its line break. Ten backspaces empty it, and the two
    // left over do no harm. Typing therefore starts at the end of the existing header.
    type(U"\b\b\b\b\b\b\b\b\b\bNew");
    EXPECT_EQ(HeaderOf(Rtf(), false), "New");
    EXPECT_EQ(HeaderOf(Rtf(), true), "Page end");
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 0) << "hiding them ends the editing";
}

// The header carries a style, alignment, font and field that its plain text would lose. It is
// shown while the body is edited, and must then be found in the written RTF letter for letter.
TEST_F(TerWindow, AHeaderNotEditedIsWrittenBackAsItCameAndAReadOnlyTextIsNotEdited)
{
    const std::string header = "{\\header\\pard\\plain\\s15\\qc\\f0\\fs18\\b Report {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}";
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd" + header + "\\pard body\\par}");
    ASSERT_NE(SendMessage(m_hTer, WM_COMMAND, ID_TER_HDR_FTR, 0), 0);
    SendMessage(m_hTer, WM_CHAR, 'x', 0);
    EXPECT_NE(Rtf().find(header), std::string::npos) << Rtf();
    EXPECT_EQ(HeaderOf(Rtf(), false), "Report 1");

    TerSetReadOnly(m_hTer, TRUE);
    EXPECT_EQ(TerCommandState(m_hTer, ID_TER_EDIT_HDR_FTR), 1) << "disabled";
    // The message is refused as well as greyed, and editing stays off.
    EXPECT_EQ(SendMessage(m_hTer, WM_COMMAND, ID_TER_EDIT_HDR_FTR, 0), 0);
    EXPECT_EQ(TerCommandChecked(m_hTer, ID_TER_EDIT_HDR_FTR), 0);
}
