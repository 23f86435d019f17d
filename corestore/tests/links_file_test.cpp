// Chains of links and bookmarks through data files: a chain across the main
// file and a nested one, stored in each file's own streams (decoded field by
// field by python3-olefile), and back in a fresh process of this program.
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/LinkMgr.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"

#include "corestore/tests/support/PythonRun.h"
#include "corestore/tests/support/RawStreams.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string RunPython(const std::string& program, const std::vector<std::string>& args)
{
    return testsupport::RunPythonProgram(QBX_PYTHON3, program, args);
}

// Every "LINKS" and "BOOKMARKS" stream of the file, by its path, decoded by
// the stream tables: the header, then the bookmarks' count and identifiers,
// or the chain records (count, chain, name item, name, items) up to a 0.
const char kDecode[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
for e in sorted(ole.listdir()):
    base = e[-1].rstrip('0123456789')
    if base not in ('LINKS', 'BOOKMARKS'):
        continue
    data = ole.openstream(e).read()
    pos = 0
    head = base.encode() + b'\x00'
    if data[:len(head)] == head:
        pos = len(head) + 4
    out = [e[-1]]
    if base == 'BOOKMARKS':
        n, = struct.unpack_from('<i', data, pos); pos += 4
        assert n > 0
        out += sorted(g(data[pos + 16 * k:pos + 16 * k + 16]) for k in range(n)); pos += 16 * n
    else:
        while True:
            n, = struct.unpack_from('<i', data, pos); pos += 4
            if n == 0:
                break
            chain, nameitem = g(data[pos:pos + 16]), g(data[pos + 16:pos + 32]); pos += 32
            c, = struct.unpack_from('<i', data, pos); pos += 4
            name = data[pos:pos + 2 * c].decode('utf-16-le')
            pos += 2 * (c + 1) if c else 0
            items = sorted(g(data[pos + 16 * k:pos + 16 * k + 16]) for k in range(n)); pos += 16 * n
            out.append('%s %s %s %s' % (chain, nameitem, name, ' '.join(items)))
    assert pos == len(data), (pos, len(data))
    print(' | '.join(out))
)";

// The managers as captions: each chain's name and its items' captions, then
// the bookmarked captions, sorted. An item of a data file nested in the main
// one is named "caption@file", so that two copies of one item stay apart.
std::string Dump(CDataFileDocument& doc)
{
    CQBX& qbx = doc.GetDocument();
    auto caption = [&qbx, &doc](const CQBXID& id) -> std::string {
        auto* pElement = dynamic_cast<CElement*>(qbx.GetNodeByID(id, true, true));
        if (!pElement)
            return "<gone>";
        const CFileNode* pFile = pElement->GetParentFile();
        if (!pFile)
            return pElement->GetCaption() + "@<no file>";
        return pFile == doc.GetFileItem() ? pElement->GetCaption() : pElement->GetCaption() + "@" + pFile->GetCaption();
    };
    std::string out;
    const CLinkMgr& links = qbx.GetLinkMgr();
    for (unsigned i = 0; i < links.GetChainsCount(); ++i) {
        CQBXID chain;
        links.GetChainID(i, chain);
        std::string name;
        links.GetChainName(chain, name);
        std::vector<std::string> items;
        for (const auto& pChain : links.GetLinks()) {
            if (pChain->m_ChainID == chain) {
                for (const CQBXID& id : *pChain)
                    items.push_back(caption(id));
            }
        }
        std::sort(items.begin(), items.end());
        out += "chain " + name + ":";
        for (const std::string& item : items)
            out += " " + item;
        out += "\n";
    }
    std::vector<std::string> marks;
    for (const CQBXID& id : qbx.GetBookmarkMgr().GetBookmarks())
        marks.push_back(caption(id));
    std::sort(marks.begin(), marks.end());
    out += "bookmarks:";
    for (const std::string& mark : marks)
        out += " " + mark;
    return out + "\n";
}

// Opens the file and the data files nested in it, as a user opens them.
void OpenWithNestedFiles(CDataFileDocument& doc, const std::string& path)
{
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
    for (int i = 0; i < doc.GetFileItem()->GetChildrenCount(0); ++i) {
        auto* pNested = dynamic_cast<CFileNode*>(doc.GetFileItem()->GetNode(i));
        if (!pNested || pNested->IsOpen())
            continue;
        std::string nested;
        pNested->GetPath(nested);
        ASSERT_TRUE(doc.GetDocument().GetSaveLoadManager().LoadFile(pNested, nested.c_str(), false, false, nullptr, false))
            << nested << ": " << doc.GetFailureText();
    }
}

// Run by the tests in a fresh process: opens the file and writes the dump.
TEST(LinksFileReader, DumpsTheManagersOfTheFile)
{
    const char* pPath = std::getenv("QBX_LINKS_FILE");
    if (!pPath)
        GTEST_SKIP() << "runs in a child process only";
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc;
    ASSERT_NO_FATAL_FAILURE(OpenWithNestedFiles(doc, pPath));
    testsupport::WriteFile(std::string(pPath) + ".dump", Dump(doc));
}

class LinksFile : public ::testing::Test {
protected:
    LinksFile() : m_Path(testsupport::MakeTempFolder("links") + "/main.wd3") {}

    // "Alpha" and "Gamma" in the main file, "Beta" in a nested one; Alpha
    // and Beta linked in a chain named after Alpha, and bookmarked. The
    // nested file in the version given (-1: the saving version).
    void Write(int nNestedVersion = -1)
    {
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        auto note = [&qbx](CNode* pParent, const char* caption) {
            auto* pNote = dynamic_cast<CElement*>(qbx.CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            pParent->AddNode(pNote);
            return pNote;
        };
        auto* pNested = dynamic_cast<CFileNode*>(qbx.CreateNode(NT_FILE, false));
        pNested->SetCaption("nested");
        doc.GetFileItem()->AddNode(pNested);
        CElement* pA = note(doc.GetFileItem(), "Alpha");
        CElement* pB = note(pNested, "Beta");
        note(doc.GetFileItem(), "Gamma");
        m_A = pA->GetID();
        m_B = pB->GetID();
        CLinkMgr& links = qbx.GetLinkMgr();
        links.CreateNewChain(m_Chain);
        ASSERT_TRUE(links.AddLink(m_A, m_Chain));
        ASSERT_TRUE(links.AddLink(m_B, m_Chain));
        ASSERT_TRUE(links.SetChainName(m_Chain, links.GenerateChainName(pA), m_A));
        ASSERT_TRUE(qbx.GetBookmarkMgr().AddBookmark(m_A));
        ASSERT_TRUE(qbx.GetBookmarkMgr().AddBookmark(m_B));
        // The nested file first, in its own file beside the main one.
        m_NestedPath = m_Path.substr(0, m_Path.rfind('/')) + "/nested.wd3";
        pNested->SetFilePath(m_NestedPath);
        std::shared_ptr<CSaveLoad> pNestedFile = qbx.GetSaveLoadManager().CreateSaveLoad(pNested);
        ASSERT_NE(pNestedFile, nullptr);
        ASSERT_EQ(pNestedFile->Save(true, false, nNestedVersion, m_NestedPath.c_str(), false), S_OK);
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }

    // A data-file item "copy" below the main file's item for the path, not
    // yet loaded.
    static CFileNode* AddCopy(CDataFileDocument& doc, const std::string& path)
    {
        auto* pCopy = dynamic_cast<CFileNode*>(doc.GetDocument().CreateNode(NT_FILE, false));
        pCopy->SetCaption("copy");
        pCopy->SetFilePath(path);
        doc.GetFileItem()->AddNode(pCopy);
        return pCopy;
    }

    std::string DumpInFreshProcess()
    {
        std::string output;
        int rc = testsupport::RunProcess(
            {"/usr/bin/env", "QBX_LINKS_FILE=" + m_Path, testsupport::SelfPath(), "--gtest_filter=LinksFileReader.DumpsTheManagersOfTheFile"},
            &output);
        EXPECT_EQ(rc, 0) << output;
        return testsupport::ReadFile(m_Path + ".dump");
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path;
    std::string m_NestedPath;
    CQBXID m_A, m_B, m_Chain;
};

TEST_F(LinksFile, AChainAcrossANestedFileAndItsBookmarksComeBackInAFreshProcess)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    EXPECT_EQ(DumpInFreshProcess(), "chain Alpha: Alpha Beta@nested\nbookmarks: Alpha Beta@nested\n");

    // Each file stores its own items: the main file the chain with Alpha
    // (which named it), the nested one the chain with Beta and no name item.
    const std::string null = CQBXID().GetIDString();
    const std::string chain = m_Chain.GetIDString();
    const std::string decoded = RunPython(kDecode, {m_Path}) + RunPython(kDecode, {m_NestedPath});
    EXPECT_NE(decoded.find("BOOKMARKS1 | " + m_A.GetIDString() + "\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("BOOKMARKS1 | " + m_B.GetIDString() + "\n"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("LINKS1 | " + chain + " " + m_A.GetIDString() + " Alpha " + m_A.GetIDString() + "\n"),
              std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("LINKS1 | " + chain + " " + null + " Alpha " + m_B.GetIDString() + "\n"), std::string::npos)
        << decoded;
}

TEST_F(LinksFile, UnlinkedAndUnmarkedItemsLeaveNoStreams)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    {
        CDataFileDocument doc;
        ASSERT_NO_FATAL_FAILURE(OpenWithNestedFiles(doc, m_Path));
        CQBX& qbx = doc.GetDocument();
        EXPECT_TRUE(qbx.GetLinkMgr().RemoveChain(m_Chain));
        EXPECT_TRUE(qbx.GetBookmarkMgr().RemoveBookmark(m_A));
        EXPECT_TRUE(qbx.GetBookmarkMgr().RemoveBookmark(m_B));
        ASSERT_TRUE(qbx.GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    }
    EXPECT_EQ(RunPython(kDecode, {m_Path}), "");
    EXPECT_EQ(RunPython(kDecode, {m_NestedPath}), "");
    EXPECT_EQ(DumpInFreshProcess(), "bookmarks:\n");
}

// A copy of the nested file loaded as a second data-file item below the main
// one: its items get new identifiers, and the chain and bookmarks its streams
// hold come back on the copy's items, beside those of the first file, both
// now and after a save in a fresh process. The nested file in the item-tree
// family and in the older one of a stream per item.
class LinksFileFamilies : public LinksFile, public ::testing::WithParamInterface<int> {};

TEST_P(LinksFileFamilies, ARemappedSecondCopyOfTheNestedFileKeepsItsLinksAndBookmarks)
{
    const int nVersion = GetParam();
    ASSERT_NO_FATAL_FAILURE(Write(nVersion));
    if (nVersion > 0) {
        ASSERT_EQ(testsupport::Int32At(testsupport::ReadRawStream(m_NestedPath, "MAIN"), 0), nVersion);
        EXPECT_EQ(testsupport::ReadRawStream(m_NestedPath, "TREE"), "<missing>") << "a file of a stream per item";
    }
    const std::string copyPath = m_Path.substr(0, m_Path.rfind('/')) + "/copy.wd3";
    testsupport::WriteFile(copyPath, testsupport::ReadFile(m_NestedPath));
    CQBXID copyOfB;
    {
        CDataFileDocument doc;
        ASSERT_NO_FATAL_FAILURE(OpenWithNestedFiles(doc, m_Path));
        CQBX& qbx = doc.GetDocument();
        CFileNode* pCopy = AddCopy(doc, copyPath);
        ASSERT_TRUE(qbx.GetSaveLoadManager().LoadFile(pCopy, copyPath.c_str(), false, false, nullptr, false))
            << doc.GetFailureText();
        ASSERT_EQ(pCopy->GetChildrenCount(0), 1);
        copyOfB = pCopy->GetNode(0)->GetID();
        EXPECT_NE(copyOfB, m_B);
        EXPECT_TRUE(qbx.GetLinkMgr().GetChainsCount() == 1);
        EXPECT_EQ(Dump(doc), "chain Alpha: Alpha Beta@copy Beta@nested\nbookmarks: Alpha Beta@copy Beta@nested\n");
        ASSERT_TRUE(qbx.GetSaveLoadManager().SaveAllFiles(false, nullptr, -1, false, false));
    }
    EXPECT_EQ(DumpInFreshProcess(), "chain Alpha: Alpha Beta@copy Beta@nested\nbookmarks: Alpha Beta@copy Beta@nested\n");
    // Saved, the copy is a file of its own under the identifiers its items
    // got: it opens without a new remapping, its streams name them, and
    // the file it came from is untouched.
    const std::string chain = m_Chain.GetIDString();
    const std::string null = CQBXID().GetIDString();
    EXPECT_EQ(RunPython(kDecode, {copyPath}), "BOOKMARKS1 | " + copyOfB.GetIDString() + "\nLINKS1 | " + chain + " " +
                                                  null + " Alpha " + copyOfB.GetIDString() + "\n");
    EXPECT_EQ(RunPython(kDecode, {m_NestedPath}), "BOOKMARKS1 | " + m_B.GetIDString() + "\nLINKS1 | " + chain + " " +
                                                      null + " Alpha " + m_B.GetIDString() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Versions, LinksFileFamilies, ::testing::Values(-1, CSaveLoad::SV_1102),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("ItemTree") : "NodeStreams" + std::to_string(info.param);
                         });

// Remapping hides no damage: a copy whose stream map names an item it does
// not hold is refused as the first file would be, and left as it is.
TEST_F(LinksFile, ASecondCopyWhoseStreamMapNamesAnItemItLacksIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    const std::string copyPath = m_Path.substr(0, m_Path.rfind('/')) + "/copy.wd3";
    testsupport::WriteFile(copyPath, testsupport::ReadFile(m_NestedPath));
    std::string map = testsupport::ReadRawStream(copyPath, "StreamMap");
    map = testsupport::PutInt32(map, 0, testsupport::Int32At(map, 0) + 1);
    map.append(16, '\xFF');
    map += testsupport::PutInt32(std::string(4, '\0'), 0, 999);
    testsupport::WriteRawStream(copyPath, "StreamMap", map);
    const std::string before = testsupport::ReadFile(copyPath);

    CDataFileDocument doc;
    ASSERT_NO_FATAL_FAILURE(OpenWithNestedFiles(doc, m_Path));
    CQBX& qbx = doc.GetDocument();
    CFileNode* pCopy = AddCopy(doc, copyPath);
    EXPECT_FALSE(qbx.GetSaveLoadManager().LoadFile(pCopy, copyPath.c_str(), false, false, nullptr, false));
    std::shared_ptr<CSaveLoad> pFile = qbx.GetSaveLoadManager().GetSaveLoad(pCopy, true);
    ASSERT_NE(pFile, nullptr);
    EXPECT_NE(pFile->GetFailureText().find("1 of the items its stream map names cannot be read"), std::string::npos)
        << pFile->GetFailureText();
    EXPECT_EQ(pCopy->GetChildrenCount(0), 0);
    EXPECT_EQ(testsupport::ReadFile(copyPath), before);
    EXPECT_EQ(Dump(doc), "chain Alpha: Alpha Beta@nested\nbookmarks: Alpha Beta@nested\n");
}

}  // namespace
