// Attachment items: a file taken from disk with its names, copies that hold
// the bytes themselves, and the item through a data file of both families.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

INSTANTIATE_TEST_SUITE_P(Names, AttachmentNames,
                         ::testing::Values(NameCase {"capitals", "REPORT.DOC", "Report.doc"},
                                           NameCase {"mixed", "Report.DOC", "Report.DOC"},
                                           NameCase {"small", "notes.txt", "notes.txt"},
                                           NameCase {"digitsOnly", "2024.TXT", "2024.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttachmentNode, AFileThatCannotBeReadChangesNothing)
{
    CAttachmentNode item;
    item.SetDisplayName("kept");
    EXPECT_FALSE(item.Create(testsupport::MakeTempFolder("att-missing") + "/missing.bin"));
    EXPECT_EQ(item.GetDisplayName(), "kept");
    EXPECT_TRUE(item.GetBytes().empty());
}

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
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(i % 251);
    testsupport::WriteFile(folder + "/Photo.jpg", bytes);
    testsupport::CFakeOptions options;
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
        CNode* pCopy = pItem->Duplicate();
        EXPECT_EQ(Text(static_cast<CAttachmentNode*>(pCopy)->GetBytes()), bytes);
        delete pCopy;
        ASSERT_EQ(doc.Create(folder + "/file.wd3", GetParam().version), S_OK);
    }
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(folder + "/file.wd3"));
    auto* pItem = dynamic_cast<CAttachmentNode*>(doc.Find(id));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetFileName(), GetParam().version > 1102 ? "Photo.jpg" : "Holiday photo");
    EXPECT_EQ(pItem->GetDisplayName(), "Holiday photo");
    EXPECT_EQ(pItem->CanViewAsImage(), GetParam().version > 1102);
    EXPECT_EQ(Text(pItem->GetBytes()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Families, AttachmentFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
