// Pasted RTF that holds an embedded file, through the host's rich-text
// service: its name and bytes, and the attachment or image item it becomes.
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "host/tests/rtfhost.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/oledata.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qbxhost::CRTFService;
using qbxtest::RTFHost;

// --- Pasted RTF with an embedded file ------------------------------------------------

HGLOBAL Block(const std::string& bytes)
{
    // The block is exactly as long as the string and gets no ending zero, so callers that want a
    // terminated text put the '\0' into bytes themselves. A movable block has no fixed address:
    // GlobalLock gives the pointer to copy to, and the handle goes back to the caller unlocked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The stream's bytes, the stream released; "<no stream>" without one.
std::string TakeBytes(IStream* pStream)
{
    if (!pStream)
        return "<no stream>";
    std::string bytes;
    char chunk[4096];
    ULONG nRead = 0;
    // At the end of a stream Read may still report success with zero bytes read, so the count has
    // to be tested along with the result. Chunks are appended by length, which keeps zero bytes
    // inside the data.
    while (SUCCEEDED(pStream->Read(chunk, sizeof chunk, &nRead)) && nRead > 0)
        bytes.append(chunk, nRead);
    pStream->Release();
    return bytes;
}

// Writes the RTF of a short text followed by one object that names path. An empty picture gives an
// object of class "Package" with both picture flags off; otherwise the picture's bytes fill
// object.pict. The file is named here, not created: a caller writes it beforehand, or leaves it
// out to test a missing one.
std::string RtfWithFile(const std::string& path, bool bAsIcon, const std::string& picture)
{
    ter::CDocument doc;
    doc.InsertText(0, "see the file ", 0);
    ter::CEmbeddedObject object;
    object.sFilePath = path;
    object.bAsIcon = bAsIcon;
    object.bPicture = !picture.empty();
    object.bHasPicture = !picture.empty();
    if (!picture.empty())
        EXPECT_TRUE(ter::MakePicture(picture, object.pict));
    else
        object.sClass = "Package";
    // GetLength() is the position behind the text, so the object comes last.
    doc.InsertObject(doc.GetLength(), doc.AddObject(object, ter::CCharFormat {}));
    return ter::WriteRtf(doc);
}

struct PasteFileRow {
    const char* name;
    bool bAsIcon;
    bool bPicture;     // the object shows the file's picture
    const char* file;  // its name
    NODETYPE kind;     // what the paste makes
};

class PastedFile : public RTFHost, public ::testing::WithParamInterface<PasteFileRow> {};

TEST_P(PastedFile, GivesItsNameAndBytesAndTheItemOfItsKind)
{
    const PasteFileRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("pasted");
    const std::string png = Png(20, 10);
    // The count is given because the literal holds a zero byte, where a plain conversion to a
    // string would stop. Its 15 characters and its own ending zero make 16, so the file has one
    // zero in the middle and one at the end.
    const std::string bytes = row.bPicture ? png : std::string("report\r\n\0second", 16);
    const std::string path = folder + "/" + row.file;
    testsupport::WriteFile(path, bytes);
    const std::string rtf = RtfWithFile(path, row.bAsIcon, row.bPicture ? png : std::string());

    int nAttachments = 0;
    std::string name;
    IStream* pStream = nullptr;
    bool bShownAsPicture = false;
    ASSERT_TRUE(CClipboardManager::GetAttachment(rtf, nAttachments, name, &pStream, bShownAsPicture));
    EXPECT_EQ(nAttachments, 1);
    // The full path comes back here, while the attachment item pasted below keeps just the file's
    // name.
    EXPECT_EQ(name, path);
    // PictureAsIcon carries a picture and still expects false: being shown as an icon outweighs
    // it.
    EXPECT_EQ(bShownAsPicture, row.bPicture && !row.bAsIcon);
    EXPECT_EQ(TakeBytes(pStream), bytes);
    EXPECT_EQ(CRTFService::ForThread().GetOpenCount(), 0u);

    CClipboardManager& clip = m_Doc.GetClipboardManager();
    COleDataSource source;
    source.CacheGlobalData(clip.GetFormat(CClipboardManager::CF_QBX_RTF), Block(rtf + '\0'));
    COleDataObject data;
    data.Attach(&source);
    EXPECT_TRUE(clip.IsAttachment(data));
    CNodeVector pasted;
    ASSERT_EQ(clip.PasteAsNodes(&data, m_Doc.GetRootElement(), pasted, false, 0), 1);
    ASSERT_EQ(pasted.front()->GetNodeType(), row.kind);
    // Both kinds must keep the file's bytes but give them through different calls, so the cast
    // picks the check that fits the item.
    if (auto* pAttachment = dynamic_cast<CAttachmentNode*>(pasted.front())) {
        EXPECT_EQ(pAttachment->GetFileName(), row.file);
        const std::vector<BYTE>& kept = pAttachment->GetBytes();
        EXPECT_EQ(std::string(kept.begin(), kept.end()), bytes);
    }
    if (auto* pImage = dynamic_cast<CImageNode*>(pasted.front())) {
        const std::vector<BYTE>& kept = pImage->GetContent().GetData();
        EXPECT_EQ(std::string(kept.begin(), kept.end()), bytes) << "a PNG keeps its bytes";
    }
    m_Doc.GetRootElement()->AddNode(pasted.front());
}

// The last two rows differ in bAsIcon alone: the same picture file becomes an image item when its
// picture is shown and an attachment when it stands as an icon.
INSTANTIATE_TEST_SUITE_P(Rows, PastedFile,
                         ::testing::Values(PasteFileRow {"FileAsIcon", true, false, "report.txt", NT_ATTACHMENT},
                                           PasteFileRow {"PictureShown", false, true, "photo.png", NT_IMAGE},
                                           PasteFileRow {"PictureAsIcon", true, true, "photo.png", NT_ATTACHMENT}),
                         [](const ::testing::TestParamInfo<PasteFileRow>& info) { return std::string(info.param.name); });

TEST_F(RTFHost, PastedRtfWithoutAFileOrWithOneThatIsGoneIsANote)
{
    CClipboardManager& clip = m_Doc.GetClipboardManager();
    const std::string folder = testsupport::MakeTempFolder("gone");
    // The first text holds no object at all; the second names a file that was never written into
    // the new folder. For both, IsAttachment must say no before the paste makes a note.
    for (const std::string& rtf : {std::string("{\\rtf1\\ansi just\\par words}"),
                                   RtfWithFile(folder + "/missing.txt", true, std::string())}) {
        COleDataSource source;
        source.CacheGlobalData(clip.GetFormat(CClipboardManager::CF_QBX_RTF), Block(rtf + '\0'));
        COleDataObject data;
        data.Attach(&source);
        EXPECT_FALSE(clip.IsAttachment(data)) << rtf;
        CNodeVector pasted;
        ASSERT_EQ(clip.PasteAsNodes(&data, m_Doc.GetRootElement(), pasted, false, 0), 1);
        EXPECT_EQ(pasted.front()->GetNodeType(), NT_NOTE);
        m_Doc.GetRootElement()->AddNode(pasted.front());
    }
    // The first picture of a text, from the picture itself when no file stands behind it.
    const std::string png = Png(12, 12);
    std::string name;
    IStream* pStream = nullptr;
    ASSERT_TRUE(CClipboardManager::GetPictureFile(RtfWithPicture("a picture ", png), name, &pStream));
    // RtfWithPicture sets no file path and no name, so this name has to come from the call itself.
    EXPECT_EQ(name, "picture.png");
    EXPECT_EQ(TakeBytes(pStream), png);
}

TEST_F(RTFHost, PastedHtmlOfAPictureAloneIsAnImageItemUnlessNotesAreAsked)
{
    const std::string png = Png(24, 18);
    const std::string html = "Version:0.9\r\nSourceURL:http://example.com/\r\n<html><body><!--StartFragment-->"
                             "<img src=\"data:image/png;base64," + testimages::Base64(png) +
                             "\"><!--EndFragment--></body></html>";
    CClipboardManager& clip = m_Doc.GetClipboardManager();
    // A paste adds the one item it gives, and nothing else: the picture made
    // on the way to a note goes again. (The document's first paste makes
    // an item of its own once: one is made before.)
    {
        COleDataSource source;
        // The length 6 counts the five letters and the zero, which ends the text inside the block.
        source.CacheGlobalData(CF_TEXT, Block(std::string("first\0", 6)));
        COleDataObject data;
        data.Attach(&source);
        CNodeVector pasted;
        ASSERT_EQ(clip.PasteAsNodes(&data, m_Doc.GetRootElement(), pasted, false, 0), 1);
        m_Doc.GetRootElement()->AddNode(pasted.front());
    }
    std::vector<std::size_t> added;
    for (bool bAlwaysNote : {false, true}) {
        m_Options.SetFlag("EditorGroup", "AlwaysPasteAsNote", bAlwaysNote);
        COleDataSource source;
        source.CacheGlobalData(clip.GetFormat(CClipboardManager::CF_QBX_HTML), Block(html + '\0'));
        COleDataObject data;
        data.Attach(&source);
        // Taken anew in each pass, because the item of the pass before is still in the document
        // and would be counted again.
        const std::size_t nMapped = m_Doc.GetNodeMapCount();
        CNodeVector pasted;
        ASSERT_EQ(clip.PasteAsNodes(&data, m_Doc.GetRootElement(), pasted, false, 0), 1);
        // Measured before AddNode below, so the difference is what the paste itself left in the
        // node map. A picture item left over from making the note would give 2 in the second pass.
        added.push_back(m_Doc.GetNodeMapCount() - nMapped);
        if (bAlwaysNote) {
            EXPECT_EQ(pasted.front()->GetNodeType(), NT_NOTE);
        } else {
            auto* pImage = dynamic_cast<CImageNode*>(pasted.front());
            ASSERT_NE(pImage, nullptr);
            const std::vector<BYTE>& kept = pImage->GetContent().GetData();
            EXPECT_EQ(std::string(kept.begin(), kept.end()), png);
        }
        m_Doc.GetRootElement()->AddNode(pasted.front());
    }
    EXPECT_EQ(added, (std::vector<std::size_t> {1, 1}));
}

}  // namespace
