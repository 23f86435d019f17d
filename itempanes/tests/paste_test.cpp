/*
 * Puts chosen formats on the clipboard, lets a live editor paste them and reads back the text,
 * fonts and objects that result. The fixture joins a document with fake options, an editor holding
 * "text: " in DejaVu Sans at 14 points, and callbacks that offer a default font; pasted text thus
 * starts at position 6 unless a test loads something else. The clipboard outlives a single test,
 * so TearDown empties it. The last tests paste file contents and check the folder as well as the
 * text.
 */
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/document/QBX.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/clipboard.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {


struct SFont {
    std::string face;
    int points = 0;
    UINT style = 0;
};

class Paste : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_qbx.SetOptions(&m_options);
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1));
        m_ter.SetQBX(&m_qbx);
        m_ter.SetCallbacks(&m_callbacks);
        Load(m_ter, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 Liberation Mono;}}\\f0\\fs28 text: }");
        TerSetCursorPos(Ter(), -1, 0, FALSE);
    }
    void TearDown() override
    {
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        m_qbx.SetOptions(nullptr);
    }
    HWND Ter() const { return m_ter.GetTerWindow(); }
    SFont FontAt(long pos)
    {
        long line = 0, column = 0;
        TerAbsToRowCol(Ter(), pos, &line, &column);
        SFont font;
        char face[64] = {};
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a font.
        EXPECT_TRUE(TerGetFontInfo(Ter(), TerGetFontId(Ter(), line, column), face, sizeof face, &font.points,
                                   &font.style));
        font.face = face;
        return font;
    }

    struct CCallbacks : CQBTerCallbacks {
        bool GetDefaultTextFont(LOGFONT* font) override
        {
            ++m_nAsked;
            SetLogFontFaceName(*font, "Liberation Serif");
            font->lfHeight = -16;   // 12 points
            // The answer false does not discard the font filled in above:
            // OnAPictureTheOwnersDefaultFontIsTaken expects it to be used.
            return false;
        }
        int m_nAsked = 0;
    } m_callbacks;
    // Members are destroyed in reverse order, so the editor goes before the document it shows, and
    // the document before its options.
    testsupport::CFakeOptions m_options;
    CQBX m_qbx;
    CQBTer m_ter;
};

TEST_F(Paste, HtmlWinsOverRtf)
{
    // RTF is listed first, so HTML does not win by its place in the list. In "text: from html"
    // position 12 is the 't' of "html", inside the bold run.
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1 from rtf}"}, {"HTML Format", "<html><body><p>from <b>html</b></p></body></html>"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    EXPECT_EQ(Lines(m_ter), "text: from html");
    EXPECT_EQ(FontAt(12).style & ter::TS_BOLD, ter::TS_BOLD);   // "html" kept its bold
}

TEST_F(Paste, RtfKeepsItsOwnFontWithoutTheOption)
{
    // RTF gives font sizes in half points, so 40 is the 20 points expected below.
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1{\\fonttbl{\\f0 Liberation Mono;}}\\f0\\fs40 {\\b big}}"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    EXPECT_EQ(Lines(m_ter), "text: big");
    SFont pasted = FontAt(7);
    EXPECT_EQ(pasted.face, "Liberation Mono");
    EXPECT_EQ(pasted.points, 20);
    EXPECT_EQ(pasted.style & ter::TS_BOLD, ter::TS_BOLD);
}

TEST_F(Paste, WithTheOptionRtfTakesTheCaretsFont)
{
    // When true, the flag puts the caret's font in place of the pasted one: the 20 points and the
    // bold are lost and the 14 points of the loaded text apply. The owner isn't asked, since the
    // caret already has a text font to give.
    m_options.SetFlag("EditorGroup", "PastingIncludeFont", true);
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1{\\fonttbl{\\f0 Liberation Mono;}}\\f0\\fs40 {\\b big} words}"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    EXPECT_EQ(Lines(m_ter), "text: big words");
    SFont pasted = FontAt(7);
    EXPECT_EQ(pasted.face, "DejaVu Sans");
    EXPECT_EQ(pasted.points, 14);
    EXPECT_EQ(pasted.style & ter::TS_BOLD, 0u);
    EXPECT_EQ(m_callbacks.m_nAsked, 0);
}

TEST_F(Paste, WithTheOptionHtmlTakesTheCaretsFontToo)
{
    m_options.SetFlag("EditorGroup", "PastingIncludeFont", true);
    ASSERT_TRUE(SetClipboard({{"HTML Format", "<p style=\"font-family: Liberation Mono\">web</p>"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    EXPECT_EQ(Lines(m_ter), "text: web");
    EXPECT_EQ(FontAt(7).face, "DejaVu Sans");
}

TEST_F(Paste, OnAPictureTheOwnersDefaultFontIsTaken)
{
    m_options.SetFlag("EditorGroup", "PastingIncludeFont", true);
    std::string png = testimages::MakePng(2, 2, 9, 9, 9);
    Load(m_ter, "{\\rtf1{\\pict\\pngblip\\picw2\\pich2 " + testimages::Hex(png) + "}}");
    // With no text font at the caret, the owner is asked, once. The pasted text goes in front of
    // the picture, so position 0 then holds its first letter, in the callback's font.
    m_ter.SetCurPos(0);   // on the picture
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1{\\fonttbl{\\f0 Liberation Mono;}}\\f0 after}"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    EXPECT_EQ(m_callbacks.m_nAsked, 1);
    EXPECT_EQ(FontAt(0).face, "Liberation Serif");
    EXPECT_EQ(FontAt(0).points, 12);
}

TEST_F(Paste, AReadOnlyEditorPastesNothing)
{
    ASSERT_TRUE(SetClipboard({{"HTML Format", "<p>html</p>"}}));
    m_ter.SetReadOnly(TRUE);
    // S_FALSE is a success code, so a caller testing with SUCCEEDED can't tell this from a paste;
    // it has to compare with S_OK.
    EXPECT_EQ(m_ter.DoPaste(), S_FALSE);
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1 rtf}"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_FALSE);
    EXPECT_EQ(Lines(m_ter), "text: ");
}

TEST_F(Paste, WithoutADocumentNothingIsPasted)
{
    ASSERT_TRUE(SetClipboard({{"HTML Format", "<p>html</p>"}}));
    m_ter.SetQBX(nullptr);
    EXPECT_EQ(m_ter.DoPaste(), E_UNEXPECTED);
    EXPECT_EQ(Lines(m_ter), "text: ");
}

TEST_F(Paste, PicturesOfPastedHtmlComeOnlyFromDataAddresses)
{
    std::string png = testimages::MakePng(3, 3, 1, 2, 3);
    testsupport::WriteFile(testsupport::MakeTempFolder("paste") + "/local.png", png);
    ASSERT_TRUE(SetClipboard({{"HTML Format", "<p>a<img src=\"file:///etc/hostname\">b<img src=\"data:image/png;base64," +
                                      testimages::Base64(png) + "\"></p>"}}));
    EXPECT_EQ(m_ter.DoPaste(), S_OK);
    int pictures = 0;
    for (long pos = 0; pos < m_ter.GetTotalLength(); ++pos)
        pictures += TerGetFontParam(Ter(), TerGetFontId(Ter(), 0, pos), TER_OBJ_IS_PICTURE) != 0;
    EXPECT_EQ(pictures, 1);
}

// The names of the text's objects in their order.
std::vector<std::string> ObjectNames(HWND ter)
{
    std::vector<std::string> names;
    ter::CEditor* editor = TerGetEditor(ter);
    const ter::CDocument& doc = editor->GetDocument();
    for (std::size_t pos = 0; pos < doc.GetLength(); ++pos) {
        long line = 0, column = 0;
        TerAbsToRowCol(ter, static_cast<long>(pos), &line, &column);
        const int id = TerGetFontId(ter, line, column);
        if (TerGetFontParam(ter, id, TER_OBJ_IS_PICTURE) == 0)
            continue;
        char name[260] = {};
        TerGetObjectName(ter, id, 0, name, sizeof name);
        names.emplace_back(name);
    }
    return names;
}

TEST_F(Paste, ThreeFileContentsOfOneNameBecomeThreeFilesInTheirOrder)
{
    const std::string folder = testsupport::MakeTempFolder("paste-files");
    testsupport::WriteFile(folder + "/notes.txt", "already there");
    // Names are settled one after another: notes.txt is taken by the file already there, so the
    // first gets (2), the second (3) and the third (4). The "../" is dropped, so the third lands
    // inside the folder.
    ASSERT_TRUE(SetClipboardFiles({{"notes.txt", "first"}, {"notes.txt", "second"}, {"../notes.txt", "third"}}));
    EXPECT_EQ(m_ter.PasteFileContents(folder.c_str()), 3);
    EXPECT_EQ(testsupport::ListFolder(folder),
              (std::set<std::string> {"notes.txt", "notes (2).txt", "notes (3).txt", "notes (4).txt"}));
    EXPECT_EQ(testsupport::ReadFile(folder + "/notes.txt"), "already there");
    EXPECT_EQ(testsupport::ReadFile(folder + "/notes (2).txt"), "first");
    EXPECT_EQ(testsupport::ReadFile(folder + "/notes (3).txt"), "second");
    EXPECT_EQ(testsupport::ReadFile(folder + "/notes (4).txt"), "third");
    EXPECT_EQ(m_ter.GetAttachmentsCount(), 3);
    EXPECT_EQ(ObjectNames(Ter()), (std::vector<std::string> {"notes (2).txt", "notes (3).txt", "notes (4).txt"}));
}

TEST_F(Paste, FileContentsGoNowhereInAReadOnlyEditorOrWithoutFiles)
{
    const std::string folder = testsupport::MakeTempFolder("paste-files");
    ASSERT_TRUE(SetClipboardFiles({{"a.txt", "A"}}));
    m_ter.SetReadOnly(TRUE);
    EXPECT_EQ(m_ter.PasteFileContents(folder.c_str()), 0);
    // Writable again, so the second 0 comes from the clipboard alone, which by then holds RTF and
    // no files.
    m_ter.SetReadOnly(FALSE);
    ASSERT_TRUE(SetClipboard({{"Rich Text Format", "{\\rtf1 rtf}"}}));
    EXPECT_EQ(m_ter.PasteFileContents(folder.c_str()), 0);
    EXPECT_TRUE(testsupport::ListFolder(folder).empty());
    EXPECT_EQ(Lines(m_ter), "text: ");
}

}  // namespace
