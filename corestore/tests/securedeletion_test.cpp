// With "SecureDataDeletion" the words of a deleted item leave the data file's
// bytes: freed sectors are overwritten after an in-place save, and the file a
// complete save replaced is overwritten through a descriptor held across it.
// Without the option the words stay, which is what the option is for.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"

#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::AddTopic;
using testsupport::Outline;
using testsupport::ReadFile;

constexpr const char* kWords = "Quartermaster Oswin keeps the ledger";

// The words as the file could hold them: UTF-8 or UTF-16.
bool Holds(const std::string& bytes)
{
    const std::u16string wide = Utf8ToUtf16("Quartermaster");
    return bytes.find("Quartermaster") != std::string::npos ||
           bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)) != std::string::npos;
}

// Everything the descriptor's file holds.
std::string ReadThrough(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    bytes.resize(at);
    return bytes;
}

struct DeletionRow {
    const char* name;
    bool secure;
    bool complete;
    bool left;   // the words are still to be found afterwards
};

class SecureDeletion : public ::testing::TestWithParam<DeletionRow> {
protected:
    SecureDeletion() : m_Folder(testsupport::MakeTempFolder("securedeletion")), m_Path(m_Folder + "/main.wd3") {}

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    std::string m_Folder;
    std::string m_Path;
};

TEST_P(SecureDeletion, ADeletedNoteLeavesTheFilesBytes)
{
    const DeletionRow& row = GetParam();
    m_Options.SetFlag("SavingGroup", "SecureDataDeletion", row.secure);
    CQBXID note;
    {
        CDataFileDocument doc(&m_Options);
        AddTopic(doc, nullptr, "Stays");
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption(kWords);
        std::string text;
        for (int k = 0; k < 600; ++k)
            text += std::string(kWords) + " on page " + std::to_string(k) + ". ";
        pNote->SetText(text);
        doc.GetFileItem()->AddNode(pNote);
        note = pNote->GetID();
        // Items after it, so that its sectors lie inside the file, not at
        // an end a save would cut off anyway.
        for (int i = 0; i < 3; ++i) {
            auto* pAfter = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
            pAfter->SetCaption("After " + std::to_string(i));
            std::string text;
            for (int k = 0; text.size() < 5000; ++k)
                text += std::to_string(k * 7919 + i) + " ";
            pAfter->SetText(text);
            doc.GetFileItem()->AddNode(pAfter);
        }
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    ASSERT_TRUE(Holds(ReadFile(m_Path)));
    const int fd = ::open(m_Path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        CDataFileDocument doc(&m_Options);
        ASSERT_TRUE(doc.Open(m_Path));
        doc.GetFileItem()->MakeSureLoadedDeep(false, 0);
        ASSERT_TRUE(doc.GetDocument().DeleteNode(note, false, true, static_cast<Undo::UndoAction>(0)));
        if (row.complete)
            ASSERT_EQ(doc.GetSaveLoad().Save(true, true, -1, nullptr, false), S_OK);
        else
            ASSERT_EQ(doc.Save(), S_OK);
    }
    const std::string replaced = ReadThrough(fd);
    ::close(fd);
    const std::string now = ReadFile(m_Path);
    // The file, or the one it replaced (a complete save, or a compaction
    // after an in-place one), as a reader of the disk would find them.
    EXPECT_EQ(Holds(now) || Holds(replaced), row.left);
    if (row.secure && row.complete) {
        // The replaced file kept its size, all of it zeros.
        EXPECT_FALSE(replaced.empty());
        EXPECT_EQ(replaced.find_first_not_of('\0'), std::string::npos);
    }
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Path));
    EXPECT_EQ(Outline(again), "Stays,After 0,After 1,After 2");
    EXPECT_TRUE(again.CheckContents().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SecureDeletion,
                         ::testing::Values(DeletionRow{"InPlace", true, false, false},
                                           DeletionRow{"Complete", true, true, false},
                                           DeletionRow{"InPlaceWithoutTheOption", false, false, true},
                                           DeletionRow{"CompleteWithoutTheOption", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
