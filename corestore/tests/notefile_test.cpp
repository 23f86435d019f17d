// Notes through a data file on disk: the body, its plain text and its
// embedded files are saved by one document and come back in another, in both
// families of the file format.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Options that put the embedded files of the notes into the folder.
testsupport::CFakeOptions AttachmentsIn(const std::string& folder)
{
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder);
    return options;
}

struct FamilyCase {
    const char* name;
    int version;
};

void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteFile : public ::testing::TestWithParam<FamilyCase> {
protected:
    NoteFile() : m_Folder(testsupport::MakeTempFolder("notefile")), m_Path(m_Folder + "/notes.wd3") {}

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
};

TEST_P(NoteFile, BodyTextAndEmbeddedFilesComeBackInAFreshDocument)
{
    std::string rtf = "{\\rtf1\\ansi ";
    while (rtf.size() < 70000)
        rtf += "A paragraph of the note that makes the body large.\\par ";
    rtf += "The end.}";
    const std::string picture = m_Folder + "/source/Picture.PNG";
    ::mkdir((m_Folder + "/source").c_str(), 0700);
    testsupport::WriteFile(picture, "picture bytes");
    CQBXID id;
    {
        testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-first");
        CDataFileDocument doc(&options);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Notiz");
        doc.GetFileItem()->AddNode(pNote);
        id = pNote->GetID();
        CMsgData& data = pNote->GetData();
        data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
        data.GetAttachments().Add(new CTXPictureAttachment(pNote, data.GetNextAttID(), picture));
        pNote->SetHasRuler(true);
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
    }
    testsupport::CFakeOptions options = AttachmentsIn(m_Folder + "/att-second");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(m_Path));
    auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetCaption(), "Notiz");
    EXPECT_TRUE(pNote->HasRuler());
    EXPECT_NE(pNote->GetPlainText().find("The end."), std::string::npos);
    const CMsgData& data = pNote->GetData();
    ASSERT_TRUE(pNote->IsFullyLoaded());
    EXPECT_EQ(data.GetType(), CMsgData::MDT_RTF);
    CRowBytes body;
    data.GetBuffer(body);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()) == rtf);
    ASSERT_EQ(data.GetAttachments().Count(), 1);
    const CTXAttachment* pObject = data.GetAttachments()[0];
    EXPECT_EQ(pObject->GetStreamName(), "picture.png");
    const std::string deployed = m_Folder + "/att-second/" + id.GetIDString() + "/Picture.PNG";
    EXPECT_EQ(pObject->GetFilePath(), deployed);
    EXPECT_EQ(testsupport::ReadFile(deployed), "picture bytes");
}

INSTANTIATE_TEST_SUITE_P(Families, NoteFile,
                         ::testing::Values(FamilyCase {"node_streams_1102", 1102}, FamilyCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
