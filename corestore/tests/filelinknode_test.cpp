// File links: the shell file list they offer (read back by a Python reader),
// their captions, a path that survives copies and data files of both
// families, and opening that runs nothing unasked.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/datasource.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// The block is a 20-byte header, the path in bytes, the path's closing zero and one more zero that
// ends the list, hence the path length plus 22. The umlauts take two bytes each in UTF-8, and
// size() counts bytes, so the sum holds for them too.
TEST(FileLinkClipboard, TheFileListHoldsThePathForAPythonReader)
{
    const std::string folder = testsupport::MakeTempFolder("flink-drop");
    CFileLinkNode link;
    link.SetFilePath(folder + "/Größe a.txt");
    HGLOBAL hGlobal = nullptr;
    ASSERT_TRUE(link.Copy_CF_HDROP(hGlobal));
    EXPECT_EQ(GlobalSize(hGlobal), link.GetFilePath().size() + 22);
    // The index 0xFFFFFFFF asks for the number of files in the list and not for a name.
    EXPECT_EQ(DragQueryFileA(hGlobal, 0xFFFFFFFF, nullptr, 0), 1u);
    const char* p = static_cast<const char*>(GlobalLock(hGlobal));
    // The pointer is valid only until the unlock, so the bytes are written out first. The test
    // owns the block that Copy_CF_HDROP returned and frees it itself.
    testsupport::WriteFile(folder + "/drop.bin", std::string(p, GlobalSize(hGlobal)));
    GlobalUnlock(hGlobal);
    GlobalFree(hGlobal);
    std::string output;
    // The script splits the names at zero bytes, so the two closing zeros leave two empty parts at
    // the end, which it checks and drops. It writes without a final newline, so the output can be
    // compared with the path directly. A failed assert gives a non-zero exit code, and the output
    // is then shown.
    ASSERT_EQ(testsupport::RunProcess(
                  {QBX_PYTHON3, "-c",
                   "import struct, sys\n"
                   "b = open(sys.argv[1], 'rb').read()\n"
                   "offset, x, y, nc, wide = struct.unpack_from('<IiiII', b)\n"
                   "assert (offset, x, y, nc, wide) == (20, 0, 0, 1, 0), (offset, x, y, nc, wide)\n"
                   "names = b[offset:].split(b'\\0')\n"
                   "assert names[-2:] == [b'', b''], names\n"
                   "sys.stdout.write('\\n'.join(n.decode() for n in names[:-2]))\n",
                   folder + "/drop.bin"},
                  &output),
              0)
        << output;
    EXPECT_EQ(output, link.GetFilePath());
}

// Format 0 asks for everything the link can offer, which is the file list alone. A request for
// text fails and leaves the data source without formats.
TEST(FileLinkClipboard, OnlyTheFileListOrAllFormatsAreOffered)
{
    CFileLinkNode link;
    link.SetFilePath("/srv/a.txt");
    COleDataSource text;
    EXPECT_FALSE(link.GetAsDataSource(&text, CF_TEXT));
    EXPECT_TRUE(text.GetFormats().empty());
    COleDataSource all;
    EXPECT_TRUE(link.GetAsDataSource(&all, 0));
    EXPECT_EQ(all.GetFormats(), std::vector<CLIPFORMAT> {CF_HDROP});
    // The 20-byte header, the 10 characters, their zero and the closing zero.
    EXPECT_EQ(all.GetBytes(CF_HDROP).size(), 32u);
    // A broken link still has its path but offers no formats, and filling a data source from it
    // fails even when all formats are asked for.
    link.SetLinkBroken(true);
    CFORMATETCVector formats;
    link.GetAvailableFORMATETCs(formats);
    EXPECT_TRUE(formats.empty());
    COleDataSource broken;
    EXPECT_FALSE(link.GetAsDataSource(&broken, 0));
}

struct CaptionCase {
    const char* name;
    const char* caption;
    const char* path;
    bool bDefault;   // the element's own answer
};

class FileLinkCaption : public ::testing::TestWithParam<CaptionCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
};

// The caption wins, then the path. With neither, the link must answer like pBare, which was given
// nothing; comparing the two avoids fixing the default text here and only requires that it is not
// empty.
TEST_P(FileLinkCaption, TheCaptionElseThePath)
{
    testsupport::CFakeOptions options;
    CDataFileDocument doc(&options);
    auto* pLink = dynamic_cast<CFileLinkNode*>(doc.GetDocument().CreateNode(NT_FILE_LINK, false));
    auto* pBare = dynamic_cast<CFileLinkNode*>(doc.GetDocument().CreateNode(NT_FILE_LINK, false));
    ASSERT_TRUE(pLink && pBare);
    doc.GetFileItem()->AddNode(pLink);
    doc.GetFileItem()->AddNode(pBare);
    pLink->SetCaption(GetParam().caption);
    pLink->SetFilePath(GetParam().path);
    const std::string shown = pLink->GetNotEmptyCaption();
    if (GetParam().bDefault) {
        EXPECT_EQ(shown, pBare->GetNotEmptyCaption());
        EXPECT_FALSE(shown.empty());
    } else {
        // Tests the first character, because the row holds an empty string and not a null pointer
        // when there is no caption.
        EXPECT_EQ(shown, *GetParam().caption ? GetParam().caption : GetParam().path);
    }
}

INSTANTIATE_TEST_SUITE_P(Captions, FileLinkCaption,
                         ::testing::Values(CaptionCase {"caption", "Plans", "/srv/plans.odt", false},
                                           CaptionCase {"path", "", "/srv/plans.odt", false},
                                           CaptionCase {"neither", "", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The version is passed to Create and selects the format family that is written, so one test body
// covers both.
struct FamilyCase {
    const char* name;
    int version;
};

class FileLinkFile : public ::testing::TestWithParam<FamilyCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_P(FileLinkFile, ThePathComesBackAndACopyKeepsIt)
{
    const std::string folder = testsupport::MakeTempFolder("flink-file");
    testsupport::CFakeOptions options;
    const std::string target = folder + "/Ünterlagen/plan 1.odt";
    CQBXID id;
    {
        CDataFileDocument doc(&options);
        auto* pLink = dynamic_cast<CFileLinkNode*>(doc.GetDocument().CreateNode(NT_FILE_LINK, false));
        ASSERT_NE(pLink, nullptr);
        pLink->SetFilePath(target);
        doc.GetFileItem()->AddNode(pLink);
        // The id is kept outside the block because the node goes away with its document; it is the
        // only way to find the link again after loading.
        id = pLink->GetID();
        // The copy is not added to the document, so the test owns it and has to delete it.
        std::unique_ptr<CNode> pCopy(pLink->Duplicate());
        EXPECT_EQ(static_cast<CFileLinkNode*>(pCopy.get())->GetFilePath(), target);
        // Equality must follow the path: the fresh copy is equal, and changing the path of the
        // copy alone makes the two differ. This also shows that the copy holds its own path.
        EXPECT_TRUE(pLink->IsDataEqual(pCopy.get(), false));
        static_cast<CFileLinkNode*>(pCopy.get())->SetFilePath(folder + "/other");
        EXPECT_FALSE(pLink->IsDataEqual(pCopy.get(), false));
        // The document is written and then destroyed at the end of the block, so the path checked
        // below can only come from the file.
        ASSERT_EQ(doc.Create(folder + "/file.wd3", GetParam().version), S_OK);
    }
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(folder + "/file.wd3"));
    auto* pLink = dynamic_cast<CFileLinkNode*>(doc.Find(id));
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->GetFilePath(), target);
    EXPECT_EQ(pLink->NodeTypeName(), "File Link");
}

INSTANTIATE_TEST_SUITE_P(Families, FileLinkFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode is the file's permission bits, and opened is both the expected result and whether the
// opener should have received the path.
struct LinkOpenCase {
    const char* name;
    const char* file;
    const char* bytes;
    unsigned mode;
    bool opened;
};

// The recording opener takes the place of the desktop's one, so a case that does open only leaves
// its target in a list and starts no program.
class FileLinkOpen : public ::testing::TestWithParam<LinkOpenCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
    ui::CScopedRecordingOpener m_Opener;
};

TEST_P(FileLinkOpen, WhatWouldRunIsNotOpenedUnasked)
{
    const std::string folder = testsupport::MakeTempFolder("flink-open");
    const std::string path = folder + "/" + GetParam().file;
    testsupport::WriteFile(path, GetParam().bytes);
    // Sets the mode explicitly, since the bits of a newly written file depend on the process's
    // umask.
    ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
    CFileLinkNode link;
    link.SetFilePath(path);
    EXPECT_EQ(link.ExecuteShellOpen(), GetParam().opened);
    // The return value alone would not show a file that was opened and then reported as refused,
    // so the recorded targets are compared as well.
    EXPECT_EQ(m_Opener.GetTargets(), GetParam().opened ? std::vector<std::string> {path} : std::vector<std::string> {});
}

// Each refused row has a different reason. "x.desktop" and "tidy.sh" are refused without an
// executable bit, "tool" has a harmless name and content but mode 0755, and "notes.txt" has a
// harmless name and mode but starts with "#!".
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileLinkOpen,
    ::testing::Values(LinkOpenCase {"document", "plan.odt", "PK", 0644, true},
                      LinkOpenCase {"desktopEntry", "x.desktop", "[Desktop Entry]\nExec=true", 0644, false},
                      LinkOpenCase {"script", "tidy.sh", "echo", 0644, false},
                      LinkOpenCase {"executableBit", "tool", "data", 0755, false},
                      LinkOpenCase {"scriptUnderADocumentName", "notes.txt", "#!/bin/sh\n", 0644, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder exists and only the file is missing, so the link is refused for the file itself and
// the opener is not called.
TEST(FileLinkOpenMissing, AMissingFileOpensNothing)
{
    ui::CScopedRecordingOpener opener;
    CFileLinkNode link;
    link.SetFilePath(testsupport::MakeTempFolder("flink-missing") + "/gone.txt");
    EXPECT_FALSE(link.IsFileExist());
    EXPECT_FALSE(link.ExecuteShellOpen());
    EXPECT_TRUE(opener.GetTargets().empty());
}

}  // namespace
