// Moving items between data files: a note moved into a nested data file
// takes its embedded file's bytes from the main file's attachment storage
// into the nested file's (read back by python3-olefile), also after both
// files were closed and opened again; nothing moves out of a read-only file.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/TXAttachment.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/PythonRun.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every stream of the file whose bytes equal the second argument, by its
// path ("Attachments/..."), one a line.
const char kStreamsHolding[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
want = sys.argv[2].encode()
for e in sorted(ole.listdir()):
    if ole.openstream(e).read() == want:
        print('/'.join(e))
)";

constexpr char kBytes[] = "the quarterly figures, 2026";

class CrossFileMove : public ::testing::Test {
protected:
    CrossFileMove()
        : m_Root(testsupport::MakeTempFolder("crossfile")), m_Main(m_Root + "/main.wd3"), m_Nested(m_Root + "/nested.wd3")
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_Root + "/attachments");
    }

    // The main file with a note embedding report.txt and an empty nested
    // data file beside it.
    void Write()
    {
        testsupport::WriteFile(m_Root + "/report.txt", kBytes);
        CDataFileDocument doc(&m_Options);
        CQBX& qbx = doc.GetDocument();
        auto* pNested = dynamic_cast<CFileNode*>(qbx.CreateNode(NT_FILE, false));
        pNested->SetCaption("nested");
        doc.GetFileItem()->AddNode(pNested);
        auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, true));
        pNote->SetCaption("with a report");
        doc.GetFileItem()->AddNode(pNote);
        pNote->GetData().GetAttachments().Add(new CTXFileAttachment(pNote, 1, m_Root + "/report.txt"));
        m_Note = pNote->GetID();
        pNested->SetFilePath(m_Nested);
        std::shared_ptr<CSaveLoad> pNestedFile = qbx.GetSaveLoadManager().CreateSaveLoad(pNested);
        ASSERT_NE(pNestedFile, nullptr);
        ASSERT_EQ(pNestedFile->Save(true, false, -1, m_Nested.c_str(), false), S_OK);
        ASSERT_EQ(doc.Create(m_Main), S_OK);
    }
    // Opens the main file and the nested one; the nested file's item.
    CFileNode* Open(CDataFileDocument& doc)
    {
        EXPECT_TRUE(doc.Open(m_Main, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
        for (int i = 0; i < doc.GetFileItem()->GetChildrenCount(0); ++i) {
            if (auto* pNested = dynamic_cast<CFileNode*>(doc.GetFileItem()->GetNode(i))) {
                EXPECT_TRUE(doc.GetDocument().GetSaveLoadManager().LoadFile(pNested, m_Nested.c_str(), false, false,
                                                                            nullptr, false));
                return pNested;
            }
        }
        ADD_FAILURE() << "no nested file";
        return nullptr;
    }
    // Opens both files and moves the note into the nested one; the note, or
    // null when that failed.
    CNode* MoveNoteIntoNested(CDataFileDocument& doc)
    {
        CFileNode* pNested = Open(doc);
        CNode* pNote = doc.GetDocument().GetNodeByID(m_Note, true, true);
        if (!pNested || !pNote)
            return nullptr;
        EXPECT_EQ(pNested->AcceptNodeFrom(0, pNote, DROPEFFECT_MOVE, nullptr), pNote);
        return pNote->GetParent() == pNested ? pNote : nullptr;
    }
    std::string Holding(const std::string& path)
    {
        return testsupport::RunPythonProgram(QBX_PYTHON3, kStreamsHolding, {path, kBytes});
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    std::string m_Root, m_Main, m_Nested;
    CQBXID m_Note;
};

TEST_F(CrossFileMove, ANoteCarriesItsEmbeddedFileIntoTheNestedFile)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    ASSERT_NE(Holding(m_Main), "") << "the main file holds the bytes first";
    ASSERT_EQ(Holding(m_Nested), "");
    {
        CDataFileDocument doc(&m_Options);
        ASSERT_NE(MoveNoteIntoNested(doc), nullptr);
        ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    }
    EXPECT_EQ(Holding(m_Main), "") << "the main file lets go of them";
    const std::string nested = Holding(m_Nested);
    EXPECT_EQ(nested.rfind("Attachments/", 0), 0u) << nested;

    // Back in fresh documents the note's file is whole.
    CDataFileDocument doc(&m_Options);
    CFileNode* pNested = Open(doc);
    ASSERT_NE(pNested, nullptr);
    auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().GetNodeByID(m_Note, true, true));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetParent(), pNested);
    ASSERT_TRUE(pNote->MakeSureLoaded());
    ASSERT_EQ(pNote->GetData().GetAttachments().Count(), 1);
    EXPECT_EQ(testsupport::ReadFile(pNote->GetData().GetAttachments()[0]->GetFilePath()), kBytes);
}

TEST_F(CrossFileMove, NothingMovesOutOfAReadOnlyFile)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    CDataFileDocument doc(&m_Options);
    CNode* pNote = MoveNoteIntoNested(doc);
    ASSERT_NE(pNote, nullptr);
    auto* pNested = dynamic_cast<CFileNode*>(pNote->GetParent());
    ASSERT_NE(pNested, nullptr);
    pNested->SetReadOnly(true);
    EXPECT_EQ(doc.GetFileItem()->AcceptNodeFrom(0, pNote, DROPEFFECT_MOVE, nullptr), nullptr);
    EXPECT_EQ(pNote->GetParent(), pNested);
}

}  // namespace
