// Items of one kind through a data file on disk: made and saved by one
// document at a version of the file format, opened by a fresh document, the
// item found again by its identifier. Both families of the format: node
// streams (1102) and the item tree (1104). Main thread of the test only.
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/FakeOptions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

struct FormatFamily {
    const char* name;
    int version;
};

inline void PrintTo(const FormatFamily& family, std::ostream* os)
{
    *os << family.name;
}

// The two families, as a parameter table.
inline auto FormatFamilies()
{
    return ::testing::Values(FormatFamily {"node_streams_1102", 1102}, FormatFamily {"item_tree_1104", 1104});
}

class CKindFile {
public:
    explicit CKindFile(const std::string& hint)
        : m_Folder(MakeTempFolder(hint)), m_Path(m_Folder + "/items.wd3")
    {
        m_WriteOptions.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_Folder + "/att-write");
        m_ReadOptions.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_Folder + "/att-read");
    }

    // Makes an item of the kind under the data file's item, lets fill it,
    // writes the file at the version and gives the item's identifier.
    template <class T>
    CQBXID Write(NODETYPE type, int version, const std::function<void(T&, CDataFileDocument&)>& fill)
    {
        CDataFileDocument doc(&m_WriteOptions);
        auto* pItem = dynamic_cast<T*>(doc.GetDocument().CreateNode(type, false));
        EXPECT_NE(pItem, nullptr);
        if (!pItem)
            return CQBXID();
        doc.GetFileItem()->AddNode(pItem);
        fill(*pItem, doc);
        EXPECT_EQ(doc.Create(m_Path, version), S_OK);
        return pItem->GetID();
    }

    // Opens the file in a fresh document (kept until the next Read) and
    // finds the item.
    template <class T>
    T* Read(const CQBXID& id)
    {
        m_pRead.reset();
        m_pRead = std::make_unique<CDataFileDocument>(&m_ReadOptions);
        EXPECT_TRUE(m_pRead->Open(m_Path));
        return dynamic_cast<T*>(m_pRead->Find(id));
    }

    const std::string& Folder() const { return m_Folder; }
    const std::string& Path() const { return m_Path; }
    CDataFileDocument& ReadDocument() { return *m_pRead; }
    CFakeOptions& WriteOptions() { return m_WriteOptions; }

private:
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
    CFakeOptions m_WriteOptions;
    CFakeOptions m_ReadOptions;
    std::unique_ptr<CDataFileDocument> m_pRead;
};

}  // namespace testsupport
