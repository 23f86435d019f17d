// Attachment items: a file taken from disk with its names, copies that hold
// the bytes themselves, and the item through a data file of both families.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built from the iterators, so NUL bytes in the content are kept and compared too.
std::string Text(const std::vector<BYTE>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

struct NameCase {
    const char* name;
    const char* file;
    const char* shown;
};

class AttachmentNames : public ::testing::TestWithParam<NameCase> {};

// The file on disk keeps its own name in GetFileName; the change of letters concerns the display
// name alone.
TEST_P(AttachmentNames, TheFileNameIsShownWithSmallLettersWhenItHasNone)
{
    const std::string folder = testsupport::MakeTempFolder("att-names");
    const std::string path = folder + "/" + GetParam().file;
    testsupport::WriteFile(path, "bytes");
    CAttachmentNode item;
    ASSERT_TRUE(item.Create(path));
    EXPECT_EQ(item.GetFileName(), GetParam().file);
    EXPECT_EQ(item.GetDisplayName(), GetParam().shown);
    EXPECT_EQ(Text(item.GetBytes()), "bytes");
}

// "REPORT.DOC" has no small letter, so all but its first letter is made small. One small letter is
// enough to leave a name alone, as "Report.DOC" shows. Digits do not count as small letters, so
// "2024.TXT" becomes "2024.txt".
INSTANTIATE_TEST_SUITE_P(Names, AttachmentNames,
                         ::testing::Values(NameCase {"capitals", "REPORT.DOC", "Report.doc"},
                                           NameCase {"mixed", "Report.DOC", "Report.DOC"},
                                           NameCase {"small", "notes.txt", "notes.txt"},
                                           NameCase {"digitsOnly", "2024.TXT", "2024.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentNode, AFileThatCannotBeReadChangesNothing)
{
    CAttachmentNode item;
    // A name set beforehand shows that a failed Create leaves the earlier state as it was, and
    // does not merely end with an empty item.
    item.SetDisplayName("kept");
    EXPECT_FALSE(item.Create(testsupport::MakeTempFolder("att-missing") + "/missing.bin"));
    EXPECT_EQ(item.GetDisplayName(), "kept");
    EXPECT_TRUE(item.GetBytes().empty());
}

// The version given to Create selects the family in which the data file is written.
struct FamilyCase {
    const char* name;
    int version;
};

class AttachmentFile : public ::testing::TestWithParam<FamilyCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_P(AttachmentFile, NamesAndBytesComeBackInAFreshDocument)
{
    const std::string folder = testsupport::MakeTempFolder("att-file");
    std::string bytes;
    // The 3000 bytes run through the values 0 to 250 eleven times and then through 239 more. NUL
    // is among them, and since 251 divides no usual block size, a shifted or repeated block would
    // show.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i % 251);
    testsupport::WriteFile(folder + "/Photo.jpg", bytes);
    testsupport::CFakeOptions options;
    // Both documents below use this one options object, so the second looks for attachments in the
    // folder the first one used.
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder + "/att");
    CQBXID id;
    {
        CDataFileDocument doc(&options);
        auto* pItem = dynamic_cast<CAttachmentNode*>(doc.GetDocument().CreateNode(NT_ATTACHMENT, false));
        ASSERT_NE(pItem, nullptr);
        ASSERT_TRUE(pItem->Create(folder + "/Photo.jpg"));
        pItem->SetDisplayName("Holiday photo");
        doc.GetFileItem()->AddNode(pItem);
        id = pItem->GetID();
        // The duplicate is not added to any tree, so the test owns it and deletes it. The item
        // itself was handed to the file item.
        CNode* pCopy = pItem->Duplicate();
        EXPECT_EQ(Text(static_cast<CAttachmentNode*>(pCopy)->GetBytes()), bytes);
        delete pCopy;
        ASSERT_EQ(doc.Create(folder + "/file.wd3", GetParam().version), S_OK);
    }
    // Nothing but the identifier is carried over from the first document, so names and bytes can
    // come only from what was saved.
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(folder + "/file.wd3"));
    auto* pItem = dynamic_cast<CAttachmentNode*>(doc.Find(id));
    ASSERT_NE(pItem, nullptr);
    // At 1102 a single name comes back, the shown one, and it serves as the file name too. At 1104
    // both names return separately.
    EXPECT_EQ(pItem->GetFileName(), GetParam().version > 1102 ? "Photo.jpg" : "Holiday photo");
    EXPECT_EQ(pItem->GetDisplayName(), "Holiday photo");
    // This goes with the file name that came back: "Photo.jpg" counts as an image, "Holiday
    // photo", without an extension, does not.
    EXPECT_EQ(pItem->CanViewAsImage(), GetParam().version > 1102);
    EXPECT_EQ(Text(pItem->GetBytes()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Families, AttachmentFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

// The node-stream family keeps the shown name in the record: a name that
// starts like a drive letter is a file name here and must not lose its start
// on each load.
TEST(AttachmentNode, AShownNameThatStartsLikeADriveComesBackWholeFromEachLoad)
{
    // The name starts with "C:" twice. If each load took one away, the first would leave
    // "C:notes.txt" and the second "notes.txt", so a loss would show at either step.
    ui::CScopedHeadlessPrompt prompt;
    const std::string folder = testsupport::MakeTempFolder("att-drive");
    testsupport::WriteFile(folder + "/C:C:notes.txt", "bytes");
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder + "/att");
    CQBXID id;
    {
        CDataFileDocument doc(&options);
        auto* pItem = dynamic_cast<CAttachmentNode*>(doc.GetDocument().CreateNode(NT_ATTACHMENT, false));
        ASSERT_NE(pItem, nullptr);
        ASSERT_TRUE(pItem->Create(folder + "/C:C:notes.txt"));
        EXPECT_EQ(pItem->GetDisplayName(), "C:C:notes.txt");
        doc.GetFileItem()->AddNode(pItem);
        id = pItem->GetID();
        ASSERT_EQ(doc.Create(folder + "/one.wd3", 1102), S_OK);
    }
    // Each file is read and written again as the next one.
    const std::vector<std::string> files = {"/one.wd3", "/two.wd3", "/three.wd3"};
    // Two rounds for three files: the first is read and written as the second, the second is read
    // and written as the third. The last file is written but not read.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        CDataFileDocument doc(&options);
        ASSERT_TRUE(doc.Open(folder + files[i]));
        auto* pItem = dynamic_cast<CAttachmentNode*>(doc.Find(id));
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->GetDisplayName(), "C:C:notes.txt") << files[i];
        EXPECT_EQ(Text(pItem->GetBytes()), "bytes");
        ASSERT_EQ(doc.Create(folder + files[i + 1], 1102), S_OK);
    }
}

// --- Paths a data file names stay inside their folders --------------------

// A new data file whose attachment folder is `inside`, holding one attachment
// item that the test names.
struct AttachmentInNewFile {
    // ASSERT macros cannot be used in a constructor, so a failure is recorded here and m_pItem may
    // stay null; each test checks it before use.
    AttachmentInNewFile(const std::string& file, const std::string& inside)
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", inside);
        // The document is created in the body and not as a plain member, so that the attachment
        // folder is already set in the options it receives.
        m_Doc = std::make_unique<CDataFileDocument>(&m_Options);
        EXPECT_EQ(m_Doc->Create(file, 1104), S_OK);
        m_pItem = dynamic_cast<CAttachmentNode*>(m_Doc->GetDocument().CreateNode(NT_ATTACHMENT, false));
        if (m_pItem)
            m_Doc->GetFileItem()->AddNode(m_pItem);
    }

    // Declared before the document, which holds a pointer to it. Members are destroyed in reverse
    // order, so the options outlive the document.
    testsupport::CFakeOptions m_Options;
    std::unique_ptr<CDataFileDocument> m_Doc;
    // Points into the document's tree, which holds the item; it is valid as long as m_Doc is.
    CAttachmentNode* m_pItem = nullptr;
};

struct DiskNameCase {
    const char* name;
    // The stored disk file name; "@" stands for the attachment folder, "~"
    // for a folder outside it that holds the same name.
    const char* stored;
    // Whether the bytes of kept.bin are to be found through the stored name.
    bool readable;
};

class AttachmentDiskName : public ::testing::TestWithParam<DiskNameCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_P(AttachmentDiskName, OnlyAFileInsideTheAttachmentFolderIsRead)
{
    const std::string folder = testsupport::MakeTempFolder("att-disk");
    const std::string inside = folder + "/att";
    const std::string outside = folder + "/outside";
    ASSERT_EQ(::mkdir(inside.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    // The files inside and outside have different contents, so the check of the bytes tells which
    // file was read and not just that one was.
    testsupport::WriteFile(inside + "/kept.bin", "inside bytes");
    testsupport::WriteFile(outside + "/secret", "outside bytes");
    testsupport::WriteFile(folder + "/x", "outside bytes");
    std::string stored = GetParam().stored;
    // With the folder put in, "@/kept.bin" becomes the full path of kept.bin in "att". A row
    // without either sign, such as "../../x", is stored as written.
    if (stored[0] == '@')
        stored = inside + stored.substr(1);
    else if (stored[0] == '~')
        stored = outside + stored.substr(1);
    AttachmentInNewFile file(folder + "/file.wd3", inside);
    CAttachmentNode* pItem = file.m_pItem;
    ASSERT_NE(pItem, nullptr);
    pItem->SetStoredNames("shown", stored, "shown");
    EXPECT_EQ(pItem->GetAttachment()->IsDiskFileLost(), !GetParam().readable);
    EXPECT_EQ(Text(pItem->GetBytes()), GetParam().readable ? "inside bytes" : "");
    const std::string out = folder + "/out.bin";
    // SaveAs answers 0 on success. When it refuses, the check below also wants no file at the
    // target, not even an empty one.
    EXPECT_EQ(pItem->SaveAs(out) == 0, GetParam().readable);
    EXPECT_EQ(testsupport::FileExists(out), GetParam().readable);
}

// The folder "outside" holds no kept.bin, so "~/kept.bin" is readable through the file of that
// name in the attachment folder. "~/secret" does exist outside, but the attachment folder has no
// file of that name, and the item counts as lost.
INSTANTIATE_TEST_SUITE_P(
    Paths, AttachmentDiskName,
    ::testing::Values(DiskNameCase {"inside", "@/kept.bin", true},
                      // A stored path elsewhere counts by its name in the folder.
                      DiskNameCase {"elsewhereWithAKnownName", "~/kept.bin", true},
                      DiskNameCase {"absoluteOutside", "~/secret", false},
                      DiskNameCase {"climbingOut", "@/../../x", false},
                      DiskNameCase {"climbingOutRelative", "../../x", false},
                      DiskNameCase {"theFolderItself", "@/..", false},
                      DiskNameCase {"vanished", "@/gone.bin", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentPaths, ALinkInTheAttachmentFolderToAFileOutsideIsNotFollowed)
{
    const std::string folder = testsupport::MakeTempFolder("att-link");
    const std::string inside = folder + "/att";
    ASSERT_EQ(::mkdir(inside.c_str(), 0700), 0);
    testsupport::WriteFile(folder + "/secret", "outside bytes");
    ASSERT_EQ(::symlink((folder + "/secret").c_str(), (inside + "/link.bin").c_str()), 0);
    ui::CScopedHeadlessPrompt prompt;
    AttachmentInNewFile file(folder + "/file.wd3", inside);
    CAttachmentNode* pItem = file.m_pItem;
    ASSERT_NE(pItem, nullptr);
    // By its text the path lies inside the attachment folder, so comparing paths alone would
    // accept it. What must be noticed is that the entry is a link whose target lies elsewhere.
    pItem->SetStoredNames("link.bin", inside + "/link.bin", "link.bin");
    EXPECT_TRUE(pItem->GetAttachment()->IsDiskFileLost());
    EXPECT_TRUE(pItem->GetBytes().empty());
}

struct ValidNameCase {
    const char* name;
    const char* given;
    const char* valid;
};

class AttachmentValidName : public ::testing::TestWithParam<ValidNameCase> {};

TEST_P(AttachmentValidName, ForbiddenCharactersAreLeftOut)
{
    EXPECT_EQ(CFileAttachment::GetValidFileName(GetParam().given), GetParam().valid);
}

// Slashes are dropped but dots stay, so "../../x" becomes "....x", which is a plain name. Where
// nothing is left, or just "..", the name "TempFile.dat" takes its place. Tab and line feed go as
// well, while letters outside ASCII are kept.
INSTANTIATE_TEST_SUITE_P(Names, AttachmentValidName,
                         ::testing::Values(ValidNameCase {"colonAndQuestion", "a:b?c.txt", "abc.txt"},
                                           ValidNameCase {"onlyForbidden", "\\/:*?\"<>|'", "TempFile.dat"},
                                           ValidNameCase {"empty", "", "TempFile.dat"},
                                           ValidNameCase {"climbing", "../../x", "....x"},
                                           ValidNameCase {"dotDot", "..", "TempFile.dat"},
                                           ValidNameCase {"controls", "a\tb\nc", "abc"},
                                           ValidNameCase {"nonAscii", "Größe.txt", "Größe.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Opening in another program ------------------------------------------

struct OpenCase {
    const char* name;
    const char* file;
    const char* bytes;
    // Whether the user has to be asked before the file is opened.
    bool runnable;
};

class AttachmentOpen : public ::testing::TestWithParam<OpenCase> {
protected:
    ui::CScopedHeadlessPrompt m_Prompt;
    ui::CScopedRecordingOpener m_Opener;
};

TEST_P(AttachmentOpen, SomethingThatRunsIsOpenedOnlyWhenTheUserSaysSo)
{
    CFileAttachment file;
    // The content's length comes from strlen, so the bytes of a row must not contain a NUL.
    file.Create(GetParam().file, std::vector<BYTE>(GetParam().bytes, GetParam().bytes + std::strlen(GetParam().bytes)));
    // The box's default is No: a program is not run by accident.
    EXPECT_EQ(file.ExecuteShellOpen(), !GetParam().runnable);
    // Before any answer is queued, a runnable file has caused one box and no open, while any other
    // file has been opened without a box.
    EXPECT_EQ(m_Opener.GetTargets().size(), GetParam().runnable ? 0u : 1u);
    EXPECT_EQ(m_Prompt.GetRecords().size(), GetParam().runnable ? 1u : 0u);
    if (GetParam().runnable) {
        // The queued answer serves the next box. After it both kinds of file have exactly one
        // recorded target, which the checks below use.
        m_Prompt.QueueAnswer(IDYES);
        EXPECT_TRUE(file.ExecuteShellOpen());
        ASSERT_EQ(m_Opener.GetTargets().size(), 1u);
    }
    const std::string copy = m_Opener.GetTargets().at(0);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // Read and write for the owner and no execute bit, so the copy of a script or program is not
    // directly executable.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << copy;
    EXPECT_EQ(testsupport::ReadFile(copy), GetParam().bytes);
    EXPECT_EQ(copy.rfind(xdg::GetPrivateTempFolder(), 0), 0u) << copy;
    ::unlink(copy.c_str());
}

// Name and content both count. "run.sh" has no "#!" line and is known by its extension; the last
// three rows have harmless names and are known by their first bytes. The ELF text is split in two
// literals because the E would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AttachmentOpen,
    ::testing::Values(OpenCase {"document", "letter.txt", "Dear Ann", false},
                      OpenCase {"desktopEntry", "x.desktop", "[Desktop Entry]\nExec=rm -rf ~", true},
                      OpenCase {"shellScript", "run.sh", "echo hi", true},
                      OpenCase {"scriptUnderADocumentName", "notes.txt", "#!/bin/sh\necho hi", true},
                      OpenCase {"programUnderADocumentName", "photo.jpg", "\x7f" "ELF\x02\x01", true},
                      OpenCase {"desktopEntryUnderADocumentName", "readme", "[Desktop Entry]\nType=Application", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentOpenCopy, TwoOpensShareOneCopyAndAVanishedCopyIsMadeAnew)
{
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedRecordingOpener opener;
    CFileAttachment file;
    file.Create("Report.pdf", std::vector<BYTE> {'%', 'P', 'D', 'F'});
    ASSERT_TRUE(file.ExecuteShellOpen());
    // Each open is recorded, so there are two targets, but both name the same file: the copy is
    // reused while it exists.
    ASSERT_TRUE(file.ExecuteShellOpen());
    std::vector<std::string> targets = opener.GetTargets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], targets[1]);
    // Deleted by hand: the next open makes a copy again.
    ASSERT_EQ(::unlink(targets[0].c_str()), 0);
    ASSERT_TRUE(file.ExecuteShellOpen());
    targets = opener.GetTargets();
    ASSERT_EQ(targets.size(), 3u);
    // The new copy is written from the bytes the attachment holds in memory, since the earlier
    // copy is gone.
    EXPECT_EQ(testsupport::ReadFile(targets[2]), "%PDF");
    ::unlink(targets[2].c_str());
}

}  // namespace
