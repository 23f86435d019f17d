// The note window's pictures (view as image or icon, as thumbnail or at
// full size), what the wrapper tells of its pictures, and the check box.
#include "itempanes/tests/note_fixture.h"

#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace itempanes_test;

namespace {

class NotePictures : public NoteFixture {
protected:
    // A note holding "ab", then a 4 by 3 picture put in from a file of the
    // note's folder, then "cd"; the caret on the picture.
    void OpenWithPicture()
    {
        Open("abcd");
        const std::string source = m_sRoot + "/red.png";
        testsupport::WriteFile(source, testimages::MakePng(4, 3, 250, 10, 10));
        TerSetCaretPos(m_hTer, 2);
        m_Wnd.InsertAttachment(source, 2);
        TerSetCaretPos(m_hTer, 2);
        m_nFont = Font();
        ASSERT_GT(m_nFont, 0);
    }
    int Font() const { return TerGetFontId(m_hTer, 0, 2); }
    bool Icon() const { return TerGetFontParam(m_hTer, Font(), TER_OBJ_IS_ICON) != 0; }
    long ShownWidth() const { return TerGetFontParam(m_hTer, Font(), TER_OBJ_SHOWN_WIDTH); }
    CQBTer& Editor() { return *m_Wnd.GetEditorWnd(); }
    std::string Stored()
    {
        m_Wnd.GetEditorWnd()->SetModify(TRUE);
        m_Wnd.SaveContent();
        CRowBytes body;
        m_pFirst->GetData().GetBuffer(body);
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }
    int m_nFont = 0;
};

// View as image and view as thumbnail by the picture's state: shown as the
// image at its own size, at thumbnail size, or as the file's icon.
TEST_F(NotePictures, ViewAsImageAndAsThumbnailFollowThePicturesState)
{
    OpenWithPicture();
    struct Row {
        const char* state;
        bool imageEnabled, imageChecked, thumbEnabled, thumbChecked;
    };
    auto check = [&](const Row& row) {
        CRecordedUI image = State(CNoteTxWnd::ID_VIEW_AS_IMAGE), thumb = State(CNoteTxWnd::ID_VIEW_AS_THUMBNAIL);
        EXPECT_EQ(image.m_bEnabled, row.imageEnabled) << row.state;
        EXPECT_EQ(image.m_nCheck, row.imageChecked ? 1 : 0) << row.state;
        EXPECT_EQ(thumb.m_bEnabled, row.thumbEnabled) << row.state;
        EXPECT_EQ(thumb.m_nCheck, row.thumbChecked ? 1 : 0) << row.state;
    };
    check({"image at its own size", true, true, true, false});
    EXPECT_EQ(ShownWidth(), 4 * 15);

    // At the thumbnail size (2 inches, the longer side), and back.
    Run(CNoteTxWnd::ID_VIEW_AS_THUMBNAIL);
    EXPECT_EQ(ShownWidth(), 2880);
    EXPECT_EQ(TerGetFontParam(m_hTer, Font(), TER_OBJ_SHOWN_HEIGHT), 2160);
    check({"thumbnail", true, true, true, true});
    Run(CNoteTxWnd::ID_VIEW_AS_THUMBNAIL);
    EXPECT_EQ(ShownWidth(), 4 * 15);

    // As the file's icon: the thumbnail command does nothing to it.
    Run(CNoteTxWnd::ID_VIEW_AS_IMAGE);
    ASSERT_GT(Font(), 0);
    EXPECT_TRUE(Icon());
    EXPECT_EQ(Editor().GetPlainText(), "abcd");
    EXPECT_EQ(TerGetCaretPos(m_hTer), 2) << "the caret stays on the picture";
    check({"icon", true, false, true, false});
    const long iconWidth = ShownWidth();
    Run(CNoteTxWnd::ID_VIEW_AS_THUMBNAIL);
    EXPECT_EQ(ShownWidth(), iconWidth);
    // The file stays the note's, under its bare name.
    std::string name;
    EXPECT_FALSE(Editor().GetAttachment(Font(), name, nullptr)) << "a bare name, not a full path: " << name;

    // And back to the image, also in a read-only note, which stays read-only.
    TerSetReadOnly(m_hTer, TRUE);
    Run(CNoteTxWnd::ID_VIEW_AS_IMAGE);
    EXPECT_FALSE(Icon());
    EXPECT_TRUE(m_Wnd.IsReadOnly());
    check({"image again", true, true, true, false});

    // Off a picture both are disabled.
    TerSetCaretPos(m_hTer, 0);
    check({"no picture", false, false, false, false});
}

TEST_F(NotePictures, APictureWhoseFileIsGoneStaysAndTheUserIsTold)
{
    Open("ab");
    TerSetCaretPos(m_hTer, 1);
    const std::string rtf = "{\\rtf1 {\\pict\\pngblip\\picw1\\pich1 " + testimages::Hex(testimages::MakePng(1, 1, 0, 0, 0)) + "}}";
    ASSERT_TRUE(TerInsertRtf(m_hTer, reinterpret_cast<const BYTE*>(rtf.data()), static_cast<long>(rtf.size()), 0, 1, FALSE));
    const int font = TerGetFontId(m_hTer, 0, 1);
    ASSERT_GT(font, 0);
    ASSERT_TRUE(TerSetObjectFileName(m_hTer, font, u"gone.png"));
    TerSetCaretPos(m_hTer, 1);
    Run(CNoteTxWnd::ID_VIEW_AS_IMAGE);
    EXPECT_EQ(TerGetFontId(m_hTer, 0, 1), font) << "the picture is still there";
    EXPECT_FALSE(TerGetFontParam(m_hTer, font, TER_OBJ_IS_ICON));
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("gone.png"), std::string::npos) << Prompts()[0];
}

// A text of our own: "P" a picture with its file name, "I" the same shown
// as an icon, "T" one named as a text file; each with an attachment id.
std::string PictureText(const std::string& letters)
{
    const std::string png = testimages::Hex(testimages::MakePng(1, 1, 0, 0, 0));
    std::string rtf = "{\\rtf1 ";
    int id = 40;
    for (char c : letters) {
        if (c != 'P' && c != 'I' && c != 'T') {
            rtf += c;
            continue;
        }
        rtf += "{\\pict\\pngblip\\picw1\\pich1{\\*\\qbxfilepath " + std::string(c == 'T' ? "a.txt" : "a.png") + "}";
        if (c == 'I')
            rtf += "{\\*\\qbxasicon}";
        rtf += "{\\*\\qbxattid" + std::to_string(++id) + "} " + png + "}";
    }
    return rtf + "}";
}

struct PositionsRow {
    const char* letters;
    bool nonZero;
    std::set<int> ids;
};

class NoteImagePositions : public NotePictures, public ::testing::WithParamInterface<PositionsRow> {};

TEST_P(NoteImagePositions, AreTheImagesPastTheStartAndIdsAreEveryObjects)
{
    Open("");
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(PictureText(GetParam().letters), doc));
    TerGetEditor(m_hTer)->SetDocument(doc);
    EXPECT_EQ(Editor().HasNonZeroImagePositions(), GetParam().nonZero);
    std::set<int> ids{7};
    Editor().CollectAttachmentIDs(ids);
    std::set<int> expected = GetParam().ids;
    expected.insert(7);
    EXPECT_EQ(ids, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, NoteImagePositions,
                         ::testing::Values(PositionsRow{"no picture", false, {}},
                                           PositionsRow{"P at the start", false, {41}},
                                           PositionsRow{"text P", true, {41}},
                                           PositionsRow{"text T", false, {41}},
                                           PositionsRow{"text I", false, {41}},
                                           PositionsRow{"PIT P", true, {41, 42, 43, 44}}));

// An exported picture and the first image of a text open in PIL with their
// pixels; a picture of a kind that cannot be written gives false.
TEST_F(NotePictures, ExportedPicturesOpenInPilWithTheirPixels)
{
    OpenWithPicture();
    const std::string path = m_sRoot + "/out.png";
    ASSERT_TRUE(CQBTer::ExportTerPicture(m_hTer, m_nFont, path));
    int type = 0;
    std::string extension;
    ASSERT_TRUE(CQBTer::GetTerPictureFormat(m_hTer, m_nFont, type, extension));
    EXPECT_EQ(extension, ".png");
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                       "print(im.size, im.getpixel((3, 2)))",
                                       path},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "(4, 3) (250, 10, 10)\n");

    std::string name;
    IStream* stream = nullptr;
    ASSERT_TRUE(Editor().GetFirstImageAttachment(name, &stream));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(name, std::to_string(m_nFont) + ".png");
    stream->Release();

    // A metafile is not written, and nothing is left behind.
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf("{\\rtf1 {\\pict\\wmetafile8\\picw10\\pich10 0100090000}}", doc));
    TerGetEditor(m_hTer)->SetDocument(doc);
    const int metafile = TerGetFontId(m_hTer, 0, 0);
    ASSERT_GT(metafile, 0);
    EXPECT_FALSE(CQBTer::ExportTerPicture(m_hTer, metafile, m_sRoot + "/out.wmf"));
    EXPECT_FALSE(std::filesystem::exists(m_sRoot + "/out.wmf"));
    EXPECT_FALSE(Editor().GetFirstImageAttachment(name, &stream));
}

// The check box goes in at the caret or in place of the selection, stored
// as a form field that unrtf reads as its box.
TEST_F(NotePictures, TheCheckBoxGoesInAtTheCaretOrForTheSelection)
{
    Open("one two");
    TerSetCaretPos(m_hTer, 3);
    Run(CNoteTxWnd::ID_INSERT_CHECK_BOX);
    EXPECT_EQ(Editor().GetPlainText(), "one\xE2\x98\x90 two");
    TerSelectBlock(m_hTer, 5, -1, 8, -1, FALSE);
    Run(CNoteTxWnd::ID_INSERT_CHECK_BOX);
    EXPECT_EQ(Editor().GetPlainText(), "one\xE2\x98\x90 \xE2\x98\x90");
    const std::string stored = Stored();
    std::size_t boxes = 0;
    for (std::size_t at = stored.find("FORMCHECKBOX"); at != std::string::npos; at = stored.find("FORMCHECKBOX", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 2u) << stored;
    EXPECT_NE(stored.find("{\\*\\ffname checkbox}"), std::string::npos) << stored;

    testsupport::WriteFile(m_sRoot + "/boxes.rtf", stored);
    std::string html;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--html", m_sRoot + "/boxes.rtf"}, &html), 0);
    EXPECT_NE(html.find("one&#9744;"), std::string::npos) << html;

    // A read-only note takes none.
    TerSetReadOnly(m_hTer, TRUE);
    Run(CNoteTxWnd::ID_INSERT_CHECK_BOX);
    EXPECT_EQ(Editor().GetPlainText(), "one\xE2\x98\x90 \xE2\x98\x90");
}

}  // namespace
