// The clipboard of items: copying into a compound file in memory and the
// formats offered beside it, pasting what a data object offers (the table
// of kinds), a drag's delayed rendering, the last clipboard file, and the
// readers of outside layouts against hostile blocks.
#include "corestore/managers/ClipboardManager.h"

#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/ui/oledata.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The block holds exactly the given bytes; no terminating zero is added, so a test that wants one
// puts it in the string. The tests pass blocks to CacheGlobalData and do not free them.
HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // An empty string skips the lock and the copy, so nothing depends on getting a pointer into a
    // block of length zero.
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// Appends the low byte first whatever the order of the machine: 54 becomes 36 00 00 00 in
// hexadecimal.
void PutU32(std::string& out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// The protected steps, for the tests.
class CTestClipboard : public CClipboardManager {
public:
    using CClipboardManager::CopyTo;
    using CClipboardManager::GetPreferredDropEffect;
    using CClipboardManager::PasteAsFileContents;
};

// Ties a clipboard manager and a set of options to the fixture's document for the length of one
// test.
class Clipboard : public testsupport::ModelTest {
protected:
    Clipboard() : m_pRoot(m_Doc.GetRootElement())
    {
        m_Doc.SetOptions(&m_Options);
        m_Clip.SetQBX(&m_Doc);
        // As a receiver the manager is told of changes in the document; the test of the moved file
        // depends on something happening when its item enters the tree.
        m_Doc.AddReceiver(&m_Clip);
    }
    // The members of this class are destroyed before the document in the base class, so both links
    // are taken back here. Otherwise the document would keep pointers to an object that is gone.
    ~Clipboard() override
    {
        m_Doc.RemoveReceiver(&m_Clip);
        m_Doc.SetOptions(nullptr);
    }

    // The cast relies on Add making a CNoteNode for NT_NOTE; the result is used without a test for
    // null.
    CNoteNode* AddNote(CNode* pParent, const std::string& caption, const std::string& text)
    {
        auto* pNote = dynamic_cast<CNoteNode*>(Add(pParent, NT_NOTE, caption));
        pNote->SetText(text);
        return pNote;
    }
    // The manager's own formats are asked for by index, so the tests hold no numbers for them.
    CLIPFORMAT Format(CClipboardManager::FormatIndex i) const { return m_Clip.GetFormat(i); }

    testsupport::CFakeOptions m_Options;
    CElement* m_pRoot;
    CTestClipboard m_Clip;
};

// Lists the names at the top level of the storage. They are narrowed one unit at a time, which
// keeps ASCII names intact. If the enumeration cannot start, the list is empty and the caller's
// expectations fail.
std::vector<std::string> StreamNames(IStorage* pStorage)
{
    std::vector<std::string> names;
    IEnumSTATSTG* pEnum = nullptr;
    if (pStorage->EnumElements(0, nullptr, 0, &pEnum) != S_OK)
        return names;
    STATSTG stat {};
    // One element is asked for at a time, so anything but S_OK means the end.
    while (pEnum->Next(1, &stat, nullptr) == S_OK) {
        std::string name;
        for (const char16_t* p = stat.pwcsName; p && *p; ++p)
            name.push_back(static_cast<char>(*p));
        names.push_back(name);
        // The enumerator allocates each name for its caller, so it is freed here once per element.
        CoTaskMemFree(stat.pwcsName);
    }
    pEnum->Release();
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(Clipboard, OneNoteTravelsAsAStorageWithItsTextAndCopyEffectAndComesBackAsANewItem)
{
    CNoteNode* pNote = AddNote(m_pRoot, "Roses", "Prune in March");
    COleDataSource source;
    CNodeVector one;
    one.push_back(pNote);
    // The last argument tells a cut from a copy; false is a copy.
    ASSERT_TRUE(m_Clip.CopyTo(&source, one, Format(CClipboardManager::CF_QBX_ELEMENT), false));
    // Comparing whole vectors fixes the order as well as the set: the manager's own format comes
    // first, before the rich text and the plain text that other programs can read.
    EXPECT_EQ(source.GetFormats(),
              (std::vector<CLIPFORMAT> {Format(CClipboardManager::CF_QBX_ELEMENT), Format(CClipboardManager::CF_QBX_RTF), CF_TEXT,
                                        Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT)}));
    IStorage* pStorage = source.GetStorage(Format(CClipboardManager::CF_QBX_ELEMENT));
    ASSERT_NE(pStorage, nullptr);
    const auto names = StreamNames(pStorage);
    EXPECT_TRUE(Has(names, "MAIN"));
    EXPECT_TRUE(Has(names, "TREE"));
    EXPECT_TRUE(Has(names, "StreamMap"));
    // The text is offered with its terminating zero counted in, so the expected string has one
    // appended.
    EXPECT_EQ(source.GetBytes(CF_TEXT), std::string("Prune in March") + '\0');

    COleDataObject data;
    data.Attach(&source);
    COleDataObject* pData = &data;
    EXPECT_EQ(m_Clip.GetPreferredDropEffect(pData), CClipboardManager::DROPEFFECT_COPY);
    CNodeVector pasted;
    // The return value is the number of items made, and the items themselves arrive in the vector.
    ASSERT_EQ(m_Clip.PasteAsNodes(pData, m_pRoot, pasted, false, 0), 1);
    auto* pCopy = dynamic_cast<CNoteNode*>(pasted.front());
    ASSERT_NE(pCopy, nullptr);
    // The copy lands in the same document as the original, so it needs an identifier of its own.
    EXPECT_NE(pCopy->GetID(), pNote->GetID());
    EXPECT_EQ(pCopy->GetCaption(), "Roses");
    EXPECT_EQ(pCopy->GetPlainText(), pNote->GetPlainText());
    EXPECT_EQ(pCopy->GetParent(), nullptr) << "pasted items are not yet inserted";
    // Puts the loose copy into the tree, so that it belongs to the document when the test ends.
    m_pRoot->AddNode(pCopy);
}

// Another program's items may carry a task program: a pasted calendar's
// tasks keep theirs, switched off and marked until the user switches it on.
TEST_F(Clipboard, APastedTasksProgramIsOffAndMarked)
{
    auto* pCalendar = dynamic_cast<CCalendarNode*>(m_Doc.CreateNode(NT_CALENDAR, true));
    ASSERT_NE(pCalendar, nullptr);
    m_pRoot->AddNode(pCalendar);
    CTask task(COleDateTime(2026, 3, 2, 9, 0, 0), COleDateTime(2026, 3, 2, 9, 30, 0), "Meeting",
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    CCalExec exec;
    // Switched on before the copy, so that finding it off afterwards shows that the paste did it.
    exec.SetExecEnabled(true);
    exec.SetApplicationName("/usr/bin/touch");
    task.SetExec(exec);
    CCalendarTaskNode* pOriginal = pCalendar->InsertTask(task);
    ASSERT_NE(pOriginal, nullptr);

    COleDataSource source;
    CNodeVector one;
    one.push_back(pCalendar);
    ASSERT_TRUE(m_Clip.CopyTo(&source, one, Format(CClipboardManager::CF_QBX_ELEMENT), false));
    COleDataObject data;
    data.Attach(&source);
    CNodeVector pasted;
    ASSERT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, pasted, false, 0), 1);
    m_pRoot->AddNode(pasted.front());
    int nTasks = 0;
    // Walks the pasted subtree with a stack of its own instead of recursion, so tasks are found at
    // whatever depth below the calendar they are kept.
    std::vector<CNode*> stack {pasted.front()};
    while (!stack.empty()) {
        CNode* pNode = stack.back();
        stack.pop_back();
        if (auto* pTask = dynamic_cast<CCalendarTaskNode*>(pNode)) {
            ++nTasks;
            // Asserted before the two checks below, which would say nothing about a task that had
            // lost its program.
            ASSERT_TRUE(pTask->GetTask().HaveExec());
            EXPECT_FALSE(pTask->GetTask().GetExec().GetExecEnabled());
            EXPECT_TRUE(pTask->GetTask().GetExec().IsFromOutside());
        }
        for (int i = 0; i < pNode->GetChildrenAllCount(); ++i)
            stack.push_back(pNode->GetNodeAll(i));
    }
    // Without this count the test would pass if the walk met no task at all.
    EXPECT_EQ(nTasks, 1);
    // Only the copy is switched off; the task that was copied keeps its program running.
    EXPECT_TRUE(pOriginal->GetTask().GetExec().GetExecEnabled());
}

TEST_F(Clipboard, ASelectionTravelsWithItsSubtreesAndTheirJoinedText)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Garden");
    AddNote(pTopic, "Roses", "red");
    AddNote(pTopic, "Tulips", "yellow");
    CElement* pOther = Add(m_pRoot, NT_TOPIC, "Kitchen");
    CNodeVector selection;
    selection.push_back(pTopic);
    selection.push_back(pOther);
    COleDataSource source;
    // Two items go under the format for several items, where the tests with one item use
    // CF_QBX_ELEMENT.
    ASSERT_TRUE(m_Clip.CopyTo(&source, selection, Format(CClipboardManager::CF_QBX_MULTIPLE), false));
    EXPECT_EQ(source.GetFormats().front(), Format(CClipboardManager::CF_QBX_MULTIPLE));
    EXPECT_FALSE(source.HasFormat(CF_HDROP)) << "topics are no files";
    // The text is searched for the captions rather than compared whole, so the way the parts are
    // joined is left open.
    const std::string text = source.GetBytes(CF_TEXT);
    EXPECT_NE(text.find("Garden"), std::string::npos);
    EXPECT_NE(text.find("Tulips"), std::string::npos);
    EXPECT_NE(text.find("Kitchen"), std::string::npos);

    COleDataObject data;
    data.Attach(&source);
    CNodeVector pasted;
    // Two, not four: the notes come back inside their topic and are not counted as pasted items.
    ASSERT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, pasted, false, 0), 2);
    ASSERT_EQ(pasted[0]->GetChildrenCount(0), 2);
    EXPECT_NE(pasted[0]->GetNode(0, 0)->GetID(), pTopic->GetNode(0, 0)->GetID());
    EXPECT_EQ(dynamic_cast<CElement*>(pasted[0]->GetNode(1, 0))->GetCaption(), "Tulips");
    EXPECT_EQ(dynamic_cast<CElement*>(pasted[1])->GetCaption(), "Kitchen");
    for (CNode* pNode : pasted)
        m_pRoot->AddNode(pNode);
}

TEST_F(Clipboard, ATopicWithANoteAndAPictureArrivesWholeInAnotherDocument)
{
    const std::string folder = testsupport::MakeTempFolder("picture");
    CCompressedImage picture;
    // The picture is made here and written to disk first, because the image item below is filled
    // from a file path.
    ASSERT_TRUE(picture.CreateFromScratch(40, 30, RGB(200, 20, 20), CCompressedImage::PNG_IMAGE));
    const std::string png = folder + "/picture.png";
    ASSERT_TRUE(picture.ExportToFile(png.c_str()));
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Garden");
    CNoteNode* pNote = AddNote(pTopic, "Roses", "Prune in March");
    auto* pImage = dynamic_cast<CImageNode*>(Add(pTopic, NT_IMAGE, "Bed"));
    ASSERT_TRUE(pImage->CreateFromFile(png.c_str()));

    COleDataSource source;
    CNodeVector one;
    one.push_back(pTopic);
    ASSERT_TRUE(m_Clip.CopyTo(&source, one, Format(CClipboardManager::CF_QBX_ELEMENT), false));
    EXPECT_EQ(source.GetFormats(),
              (std::vector<CLIPFORMAT> {Format(CClipboardManager::CF_QBX_ELEMENT), CF_TEXT,
                                        Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT)}))
        << "a topic offers its subtree as text, not as rich text";

    // A second document with its own deletion manager and its own clipboard manager; only the data
    // source is shared, so whatever arrives must have travelled inside it.
    CQBX other;
    other.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    other.SetOptions(&m_Options);
    CClipboardManager& clip = other.GetClipboardManager();
    COleDataObject data;
    data.Attach(&source);
    CNodeVector pasted;
    ASSERT_EQ(clip.PasteAsNodes(&data, other.GetRootElement(), pasted, false, 0), 1);
    CNode* pCopy = pasted.front();
    // The pasted item must belong to the document it was pasted into, not to the one it was copied
    // from.
    EXPECT_EQ(pCopy->GetQBX(), &other);
    ASSERT_EQ(pCopy->GetChildrenCount(0), 2);
    auto* pNoteCopy = dynamic_cast<CNoteNode*>(pCopy->GetNode(0, 0));
    auto* pImageCopy = dynamic_cast<CImageNode*>(pCopy->GetNode(1, 0));
    ASSERT_NE(pNoteCopy, nullptr);
    ASSERT_NE(pImageCopy, nullptr);
    EXPECT_EQ(pNoteCopy->GetPlainText(), pNote->GetPlainText());
    // Compares the image data itself, since an item of the right kind could still have arrived
    // without its picture.
    EXPECT_TRUE(pImageCopy->GetContent().IsDataEqual(pImage->GetContent()));
    EXPECT_NE(pNoteCopy->GetID(), pNote->GetID());
    EXPECT_NE(pImageCopy->GetID(), pImage->GetID());
    other.GetRootElement()->AddNode(pCopy);
    // The options belong to the fixture, so this document gives them up before it is destroyed, as
    // the fixture does with its own.
    other.SetOptions(nullptr);
}

TEST_F(Clipboard, ADragRendersTheDraggedItemOnlyWhileItLasts)
{
    CNoteNode* pNote = AddNote(m_pRoot, "Roses", "red");
    // BeginDrag hands over a source that the caller has to delete, which the unique_ptr does at
    // the end of the test.
    std::unique_ptr<COleDataSource> pSource(m_Clip.BeginDrag(pNote->GetID()));
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(m_Clip.BeginDrag(pNote->GetID()), nullptr) << "one drag at a time";
    EXPECT_TRUE(m_Clip.IsDraggedNode(pNote->GetID()));
    COleDataObject data;
    data.Attach(pSource.get());
    FORMATETC etc;
    // Asks for the item as a storage; the source makes that storage when GetData is called, not
    // when the drag begins.
    etc.tymed = TYMED_ISTORAGE;
    STGMEDIUM medium;
    ASSERT_TRUE(data.GetData(Format(CClipboardManager::CF_QBX_ELEMENT), &medium, &etc));
    EXPECT_EQ(medium.tymed, TYMED_ISTORAGE);
    // The medium belongs to the caller after a successful GetData, so it is released here and can
    // be used again below.
    ReleaseStgMedium(&medium);
    HGLOBAL text = data.GetGlobalData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    // GetGlobalData returns a block that the caller has to free.
    GlobalFree(text);
    m_Clip.StopDragNode();
    EXPECT_EQ(m_Clip.GetDraggedNode(), nullptr) << "no drag, though the identifier stays";
    // The same request that succeeded during the drag now fails, because there is no dragged item
    // left to render. Nothing was handed out, so nothing is released.
    EXPECT_FALSE(data.GetData(Format(CClipboardManager::CF_QBX_ELEMENT), &medium, &etc));
}

TEST_F(Clipboard, APreferredEffectOtherThanTwoReadsAsCopy)
{
    // Of the four values only 2, the move effect, is kept. Both 0 and 3, where the copy and move
    // bits are set together, read as 1, the copy effect.
    for (std::uint32_t effect : {0u, 1u, 2u, 3u}) {
        COleDataSource source;
        std::string bytes;
        PutU32(bytes, effect);
        source.CacheGlobalData(Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT), Block(bytes));
        COleDataObject data;
        data.Attach(&source);
        EXPECT_EQ(m_Clip.GetPreferredDropEffect(&data), effect == 2 ? 2u : 1u) << effect;
    }
}

TEST_F(Clipboard, TheLastClipboardFileIsTheUsersAloneAndReadsBack)
{
    const std::string dirPath = testsupport::MakeTempFolder("clip");
    const std::string path = dirPath + "/last.clip";
    {
        // Puts an older file in place that others may read, so the save has to narrow the rights
        // of a file that exists already and not just create a new one well. The inner scope closes
        // it before its mode is changed.
        std::ofstream old(path);
        old << "old";
    }
    ::chmod(path.c_str(), 0644);
    m_Clip.SetLastClipboard_FilePath(path);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Block("hello"));
    // A format without any bytes, to show that an entry of length zero is written and read back
    // and not dropped.
    source.CacheGlobalData(0xC123, Block(""));
    COleDataObject data;
    data.Attach(&source);
    ASSERT_TRUE(m_Clip.SaveLastClipboard_File(data));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits alone; 0600 lets the owner read and write and gives
    // nobody else anything.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    COleDataSource back;
    ASSERT_TRUE(m_Clip.LoadLastClipboard_File(back));
    // The text went in without a terminating zero and comes back without one, so the file keeps
    // the exact length.
    EXPECT_EQ(back.GetBytes(CF_TEXT), "hello");
    EXPECT_TRUE(back.HasFormat(0xC123));
    m_Clip.ClearLastClipboard_File();
    // A failing stat means the path no longer exists, so clearing removes the file and does not
    // just empty it.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST_F(Clipboard, ACutWritesTheLastClipboardFileUnlessItComesFromAnEncryptedDataFile)
{
    const std::string path = testsupport::MakeTempFolder("cut") + "/last.clip";
    m_Clip.SetLastClipboard_FilePath(path);
    // The topic sits below a file item, because the encrypted mark is set on that item and not on
    // the topic that is cut.
    auto* pFile = dynamic_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "Secret"));
    CElement* pTopic = Add(pFile, NT_TOPIC, "Plans");
    CNodeVector one;
    one.push_back(pTopic);
    const CLIPFORMAT cf = Format(CClipboardManager::CF_QBX_ELEMENT);

    COleDataSource copied;
    ASSERT_TRUE(m_Clip.CopyTo(&copied, one, cf, false));
    EXPECT_FALSE(testsupport::FileExists(path)) << "a copy leaves no file";
    COleDataSource cut;
    ASSERT_TRUE(m_Clip.CopyTo(&cut, one, cf, true));
    ASSERT_TRUE(testsupport::FileExists(path));
    // The caption can be read in the file's bytes as it stands, which is why a cut from encrypted
    // data must not reach the disk.
    EXPECT_NE(testsupport::ReadFile(path).find("Plans"), std::string::npos);
    // Removed here so that a file found at the end could only have come from the second cut.
    m_Clip.ClearLastClipboard_File();

    // Nothing but the parent changes between the two cuts, so the manager has to look above the
    // cut item to find the mark.
    pFile->SetEncrypted(true);
    COleDataSource secret;
    ASSERT_TRUE(m_Clip.CopyTo(&secret, one, cf, true));
    EXPECT_TRUE(secret.HasFormat(cf)) << "the cut itself goes on";
    EXPECT_FALSE(testsupport::FileExists(path));
}

// Builds a CF_HDROP block: the 20-byte DROPFILES header, then each path with a terminating zero,
// then one more zero to end the list. The single path "/a" gives 20 + 3 + 1 = 24 bytes.
std::string DropList(const std::vector<std::string>& paths)
{
    std::string block(20, '\0');
    // The first header field is the offset of the list, low byte first, so this one byte sets it
    // to 20. The other fields stay zero, among them the flag for wide characters, so the paths are
    // single bytes.
    block[0] = 20;
    for (const std::string& path : paths)
        block += path + '\0';
    return block + '\0';
}

TEST_F(Clipboard, AFileDroppedForAMoveGoesOnlyOnceItsAttachmentIsInTheTree)
{
    const std::string folder = testsupport::MakeTempFolder("drop");
    testsupport::WriteFile(folder + "/kept.txt", "kept");
    testsupport::WriteFile(folder + "/moved.txt", "moved");
    std::string effect;
    PutU32(effect, CClipboardManager::DROPEFFECT_MOVE);
    // The source and the data object end with each call, so a move that is completed later cannot
    // go back to them for the path. Each drop also lists a path that does not exist.
    auto drop = [&](const std::string& name, CNodeVector& nodes) {
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, Block(DropList({folder + "/" + name, folder + "/missing.txt"})));
        source.CacheGlobalData(Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT), Block(effect));
        COleDataObject data;
        data.Attach(&source);
        return m_Clip.PasteAsNodes(&data, m_pRoot, nodes, true, 0);
    };
    CNodeVector nodes;
    ASSERT_EQ(drop("moved.txt", nodes), 1) << "a path that cannot be read is skipped";
    // The fourth argument of PasteAsNodes is true in this helper, which makes the file an
    // attachment; the last paste of the test passes false and gets a link.
    EXPECT_EQ(nodes.front()->GetNodeType(), NT_ATTACHMENT);
    EXPECT_TRUE(testsupport::FileExists(folder + "/moved.txt")) << "not yet inserted";
    // Entering the tree is what completes the move: the file was still there one line earlier and
    // is gone after this call.
    m_pRoot->AddNode(nodes.front());
    EXPECT_FALSE(testsupport::FileExists(folder + "/moved.txt"));

    // An item the caller drops again leaves the file where it was.
    ASSERT_EQ(drop("kept.txt", nodes), 1);
    // The item is deleted without ever having been inserted, so its file must stay and the move
    // waiting for it must be forgotten, as the count of pending moves shows.
    ASSERT_TRUE(m_Doc.DeleteNode(nodes.front()->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    EXPECT_EQ(testsupport::ReadFile(folder + "/kept.txt"), "kept");
    EXPECT_EQ(m_Clip.GetPendingMoves(), 0u);

    // Without attachments a dropped file becomes a link to it, and stays.
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, Block(DropList({folder + "/kept.txt"})));
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT), Block(effect));
    COleDataObject data;
    data.Attach(&source);
    // The same vector is passed again and its front is then taken for the new item, so a paste has
    // to start the vector afresh and not append to it.
    ASSERT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, nodes, false, 0), 1);
    EXPECT_EQ(nodes.front()->GetNodeType(), NT_FILE_LINK);
    m_pRoot->AddNode(nodes.front());
    // The move effect was offered here too, but a link needs its target, so the file must remain
    // after the insertion.
    EXPECT_TRUE(testsupport::FileExists(folder + "/kept.txt"));
}

// A picture on the clipboard is a packed bitmap (no file header), as other
// programs, the desktop face and our own image items put it there; it
// became no item at all while a file header was required.
TEST_F(Clipboard, APastedBitmapBecomesAnImageItemWithOrWithoutAFileHeader)
{
    // A BITMAPINFOHEADER written field by field: its own size of 40 bytes, a width of 3 and a
    // height of 2.
    std::string dib;
    for (std::uint32_t field : {40u, 3u, 2u})
        PutU32(dib, field);
    // Two 16-bit fields in one number: one plane in the low half and 24 bits a pixel in the high
    // half. The six zeros after it bring the header to 12 + 4 + 24 = 40 bytes.
    PutU32(dib, 1u | (24u << 16));
    for (int i = 0; i < 6; ++i)
        PutU32(dib, 0);
    // Three pixels of three bytes make 9, and rows are padded to a multiple of four, so each takes
    // 12. The length is given because the literal contains zeros, at which the string would
    // otherwise end.
    for (int row = 0; row < 2; ++row)
        dib += std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\0\0\0", 12);
    // The file header takes 14 bytes: the two letters, the file's size, a reserved zero and the
    // offset of the pixels, which is 14 + 40 = 54. The bitmap is 64 bytes long, so the size
    // written is 78.
    std::string file = "BM";
    PutU32(file, static_cast<std::uint32_t>(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, 54);
    for (const std::string& block : {dib, file + dib}) {
        // The two blocks are 64 and 78 bytes long, so the size in a failure message tells which of
        // them it was.
        SCOPED_TRACE(block.size());
        COleDataSource source;
        source.CacheGlobalData(CF_DIB, Block(block));
        COleDataObject data;
        data.Attach(&source);
        CNodeVector nodes;
        ASSERT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, nodes, false, 0), 1);
        auto* image = dynamic_cast<CImageNode*>(nodes.front());
        ASSERT_NE(image, nullptr);
        // The dimensions come out the same for both blocks, so the file header was not read as
        // part of the bitmap.
        EXPECT_EQ(image->GetImageData().GetDimensions(), CSize(3, 2));
        EXPECT_EQ(image->GetCaption(), "Bitmap");
        m_pRoot->AddNode(image);
    }
}

TEST_F(Clipboard, AFileListPastedIntoAFolderCopiesOrMovesUnderFreeNames)
{
    const std::string from = testsupport::MakeTempFolder("from");
    const std::string to = testsupport::MakeTempFolder("to");
    testsupport::WriteFile(from + "/a.txt", "new a");
    testsupport::WriteFile(to + "/a.txt", "old a");
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, Block(DropList({from + "/a.txt"})));
    COleDataObject data;
    data.Attach(&source);
    ASSERT_EQ(m_Clip.PasteAsFiles(&data, to), 1);
    EXPECT_EQ(testsupport::ReadFile(to + "/a.txt"), "old a");
    // The name was taken, so the new file gets the first free number, 2, and the old one keeps its
    // content.
    EXPECT_EQ(testsupport::ReadFile(to + "/a (2).txt"), "new a");
    EXPECT_TRUE(testsupport::FileExists(from + "/a.txt")) << "without an effect it copies";

    std::string effect;
    PutU32(effect, CClipboardManager::DROPEFFECT_MOVE);
    // The effect is added to the source already attached, so the second paste differs from the
    // first in this format alone.
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_PREFERRED_DROPEFFECT), Block(effect));
    ASSERT_EQ(m_Clip.PasteAsFiles(&data, to), 1);
    // By now both a.txt and a (2).txt exist in the target, so the next free number is 3.
    EXPECT_EQ(testsupport::ReadFile(to + "/a (3).txt"), "new a");
    EXPECT_FALSE(testsupport::FileExists(from + "/a.txt"));
}

// A folder of files pasted into another as a copy, with the Nth step of the
// disk failing (once, then for good), until a paste meets no failure: a paste
// that fails says so (none done) and leaves nothing at the target, one that
// succeeds leaves the whole tree there.
class ClipboardPasteFaults : public Clipboard, public ::testing::WithParamInterface<testsupport::EFailure> {};

TEST_P(ClipboardPasteFaults, AFailedCopyLeavesNothingHalfWritten)
{
    const std::string from = testsupport::MakeTempFolder("pastefrom");
    const std::string to = testsupport::MakeTempFolder("pasteto");
    const std::string tree = from + "/Reports";
    std::filesystem::create_directories(tree + "/2026");
    // Longer than 64 KiB, so a copy through a buffer of that size or less takes more than one
    // write, and a failure can fall between two of them.
    testsupport::WriteFile(tree + "/a.txt", std::string(70000, 'a'));
    testsupport::WriteFile(tree + "/2026/b.txt", "b");
    // A link with a relative target. It must arrive as a link with the same text, not as a copy of
    // what it points to.
    ASSERT_EQ(::symlink("a.txt", (tree + "/latest").c_str()), 0);
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, Block(DropList({tree})));
    COleDataObject data;
    data.Attach(&source);
    int failedRuns = 0;
    const int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // Each run begins with the name free; a tree left by the run before would make the paste
        // choose another name. This is done before the failing file system is put in place.
        std::filesystem::remove_all(to + "/Reports");
        int nDone = 0;
        {
            // The failing file system is in place for this scope only, so the clearing before and
            // the checks after work on the real disk.
            testsupport::CInstalledFileSystem installed(fs);
            nDone = m_Clip.PasteAsFiles(&data, to);
        }
        if (fs.GetFailures() == 0) {
            EXPECT_EQ(nDone, 1) << "run " << n << " met no failure";
        }
        // Tested apart from the number of failures, because a paste may meet a failure and still
        // succeed; then the whole tree has to be there.
        if (nDone == 1) {
            EXPECT_EQ(testsupport::ReadFile(to + "/Reports/a.txt"), std::string(70000, 'a')) << "run " << n;
            EXPECT_EQ(testsupport::ReadFile(to + "/Reports/2026/b.txt"), "b") << "run " << n;
            EXPECT_EQ(std::filesystem::read_symlink(to + "/Reports/latest"), "a.txt") << "run " << n;
        } else {
            ++failedRuns;
            EXPECT_EQ(nDone, 0) << "run " << n;
            // The whole target folder must be empty, so a partial copy left under a temporary name
            // would be found as well.
            EXPECT_EQ(testsupport::ListFolder(to), std::set<std::string>{}) << "run " << n << ": left half written";
        }
        // The original is never touched by a copy.
        EXPECT_EQ(testsupport::ReadFile(tree + "/2026/b.txt"), "b") << "run " << n;
    });
    // These two guard the loop itself: they fail if the runs ended at once or if no failure ever
    // reached the paste, when the checks inside would have proved little.
    EXPECT_GT(runs, 3);
    EXPECT_GT(failedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, ClipboardPasteFaults, testsupport::BothFailures(), testsupport::FailureName);

// The last clipboard file written with the Nth step of the disk failing: a
// save that fails says so and leaves the old file whole or none, never one
// cut short; a save that succeeds reads back.
class LastClipboardFaults : public Clipboard, public ::testing::WithParamInterface<testsupport::EFailure> {};

TEST_P(LastClipboardFaults, AFailedSaveLeavesTheOldFileOrNone)
{
    const std::string path = testsupport::MakeTempFolder("lastclip") + "/last.clip";
    m_Clip.SetLastClipboard_FilePath(path);
    // Each call builds a new source with a single text, so the content of the file tells which
    // save wrote it.
    const auto saveText = [this](const std::string& text) {
        COleDataSource source;
        source.CacheGlobalData(CF_TEXT, Block(text));
        COleDataObject data;
        data.Attach(&source);
        return m_Clip.SaveLastClipboard_File(data);
    };
    int failedRuns = 0;
    const int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // Written on the real disk before each run, so every failing save meets a whole older
        // file, even if the run before left none.
        ASSERT_TRUE(saveText("old"));
        bool bSaved = false;
        {
            testsupport::CInstalledFileSystem installed(fs);
            bSaved = saveText(std::string(3000, 'n'));
        }
        if (fs.GetFailures() == 0) {
            EXPECT_TRUE(bSaved) << "run " << n << " met no failure";
        }
        COleDataSource back;
        // A save that reports success must read back in full, whether or not a failure was met on
        // the way.
        if (bSaved) {
            ASSERT_TRUE(m_Clip.LoadLastClipboard_File(back)) << "run " << n;
            EXPECT_EQ(back.GetBytes(CF_TEXT), std::string(3000, 'n')) << "run " << n;
            return;
        }
        ++failedRuns;
        // No file at all is accepted here, but one that exists must load and hold the old text; a
        // mixture of old and new would fail one of the two checks.
        if (testsupport::FileExists(path)) {
            ASSERT_TRUE(m_Clip.LoadLastClipboard_File(back)) << "run " << n << ": a file cut short";
            EXPECT_EQ(back.GetBytes(CF_TEXT), "old") << "run " << n;
        }
    });
    EXPECT_GT(runs, 3);
    EXPECT_GT(failedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, LastClipboardFaults, testsupport::BothFailures(), testsupport::FailureName);

// --- The paste table -------------------------------------------------------------------

struct PasteRow {
    // Also the suffix of the test's name, so it may contain letters, digits and underscores only.
    const char* name;
    int format;  // 0 text, 1 RTF, 2 HTML
    // Stored without the terminating zero, which the test adds when it makes the block.
    std::string bytes;
    std::vector<const char*> flags;  // "Group/Key" set
    NODETYPE kind;
    std::string caption;   // of whatever item comes
    std::string inText;    // a note's plain text holds this
};

// GoogleTest finds this by the type of the argument and prints the row's name in place of its raw
// bytes.
void PrintTo(const PasteRow& row, std::ostream* os) { *os << row.name; }

class PasteTable : public Clipboard, public ::testing::WithParamInterface<PasteRow> {};

TEST_P(PasteTable, MakesTheKindAndCaption)
{
    const PasteRow& row = GetParam();
    for (const char* flag : row.flags) {
        const std::string f = flag;
        // Splits at the slash: "EditorGroup/AlwaysPasteAsNote" gives the group "EditorGroup" and
        // the key "AlwaysPasteAsNote".
        const std::string group = f.substr(0, f.find('/')), key = f.substr(f.find('/') + 1);
        m_Options.SetFlag(group.c_str(), key.c_str(), true);
    }
    // Only this one format is offered, so the paste cannot fall back on another and the row tests
    // the reader it names.
    const CLIPFORMAT cf = row.format == 0 ? CLIPFORMAT(CF_TEXT)
                          : row.format == 1 ? Format(CClipboardManager::CF_QBX_RTF)
                                            : Format(CClipboardManager::CF_QBX_HTML);
    COleDataSource source;
    source.CacheGlobalData(cf, Block(row.bytes + '\0'));
    COleDataObject data;
    data.Attach(&source);
    CNodeVector pasted;
    ASSERT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, pasted, false, 0), 1);
    auto* pItem = dynamic_cast<CElement*>(pasted.front());
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetNodeType(), row.kind);
    // Rows of other kinds leave inText empty, since only a note has a plain text to search.
    if (row.kind == NT_NOTE) {
        const std::string text = dynamic_cast<CNoteNode*>(pItem)->GetPlainText();
        EXPECT_NE(text.find(row.inText), std::string::npos) << text;
    }
    // The caption is the first line that is not blank, with tabs turned into blanks, control
    // characters dropped and the ends trimmed. It holds at most 80 characters before the dots: 90
    // letters are cut to 80, while 70 letters, a blank and 20 more are cut at the blank to 70.
    EXPECT_EQ(pItem->GetCaption(), row.caption);
    if (auto* pPage = dynamic_cast<CWebPageNode*>(pItem)) {
        EXPECT_EQ(pPage->GetTitle(), row.caption);
    }
    m_pRoot->AddNode(pItem);
}

// All the offsets are zero, so the fragment can only be found by its comment markers. The address
// contains quotes and angle brackets, which must neither end it early nor be taken for markup.
const char kHtml[] =
    "Version:0.9\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:0\r\nEndFragment:0\r\n"
    "SourceURL:http://example.com/a?q=\"x\"<b>\r\n<html><body><!--StartFragment--><p>Hello there</p>"
    "<!--EndFragment--></body></html>";

// One line becomes a topic and several lines a note, unless an option changes that. In the row cut
// by characters, an accented letter of two bytes and 79 plain ones make 80 characters in 81 bytes,
// so a limit counted in bytes would cut one letter too early. An address becomes a web page only
// if its option is set and it stands alone; a mail address does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasteTable,
    ::testing::Values(
        PasteRow {"OneLine", 0, "Buy roses", {}, NT_TOPIC, "Buy roses", ""},
        PasteRow {"TwoLines", 0, "Buy roses\r\nand tulips", {}, NT_NOTE, "Buy roses", "and tulips"},
        PasteRow {"BlankLinesFirst", 0, "\r\n \t \n  Buy\troses \t\r\nand tulips", {}, NT_NOTE, "Buy roses",
                  "and tulips"},
        PasteRow {"ControlCharacters", 0, "\x07" "Buy \x1b\x01roses\nand tulips", {}, NT_NOTE, "Buy roses", "tulips"},
        PasteRow {"LongLineCutAtABlank", 0, std::string(70, 'a') + " " + std::string(20, 'b') + "\nc", {}, NT_NOTE,
                  std::string(70, 'a') + "...", "bbb"},
        PasteRow {"LongWordCutInside", 0, std::string(90, 'a') + "\nc", {}, NT_NOTE, std::string(80, 'a') + "...",
                  "aaa"},
        PasteRow {"LongLineCutByCharacters", 0, "\xc3\xa9" + std::string(79, 'a') + "\xc3\xa9\xc3\xa9\nc", {},
                  NT_NOTE, "\xc3\xa9" + std::string(79, 'a') + "...", "aaa"},
        PasteRow {"AddressAsWebPage", 0, "http://example.com/roses", {"SelectorGroup/SelectorPasteURLAsWebPage"},
                  NT_WEB_PAGE, "http://example.com/roses", ""},
        PasteRow {"AddressWithoutTheOption", 0, "http://example.com/roses", {}, NT_TOPIC,
                  "http://example.com/roses", ""},
        PasteRow {"AddressAndWords", 0, "http://example.com/roses are red",
                  {"SelectorGroup/SelectorPasteURLAsWebPage"}, NT_TOPIC, "http://example.com/roses are red", ""},
        PasteRow {"MailAddress", 0, "ann@example.com", {"SelectorGroup/SelectorPasteURLAsWebPage"}, NT_TOPIC,
                  "ann@example.com", ""},
        PasteRow {"AlwaysAsNote", 0, "Buy roses", {"EditorGroup/AlwaysPasteAsNote"}, NT_NOTE, "Buy roses",
                  "Buy roses"},
        PasteRow {"Rtf", 1, "{\\rtf1\\ansi Hello\\par world}", {}, NT_NOTE, "Hello", "world"},
        PasteRow {"HtmlWithSourceLink", 2, kHtml, {"ShooterGroup/ShooterPasteHtmlWithURL",
                                                   "EditorGroup/AlwaysPasteAsNote"},
                  NT_NOTE, "Hello there", "Hello there"}),
    [](const ::testing::TestParamInfo<PasteRow>& info) { return std::string(info.param.name); });

TEST(ClipboardHtml, TakesTheFragmentAndTheSourceAddressUpToItsLineEnd)
{
    std::string html, url;
    CClipboardManager::GetHTMLTextFromClipboardData(kHtml, html, url);
    EXPECT_EQ(html, "<p>Hello there</p>");
    EXPECT_EQ(url, "http://example.com/a?q=\"x\"<b>");
    // Both strings are cleared because the second call is expected to leave the address unset, and
    // the old value would otherwise remain.
    html.clear();
    url.clear();
    CClipboardManager::GetHTMLTextFromClipboardData("SourceURL:http://x", html, url);
    EXPECT_EQ(url, "") << "set only when a line feed follows";
    // Without fragment markers the whole input is returned as the text.
    EXPECT_EQ(html, "SourceURL:http://x");
}

// --- Hostile blocks --------------------------------------------------------------------------

TEST(ClipboardLayouts, SelectorTextsRoundTripAtEveryLengthForm)
{
    // The lengths stand on both sides of each change of form: 254 is the last to fit in one byte,
    // 255 needs a marker byte and two more, 0xFFFD is the last of that form, and 70000 takes the
    // form with four bytes.
    const std::vector<std::string> texts {"", std::string(254, 'a'), std::string(255, 'b'),
                                          std::string(0xFFFD, 'c'), std::string(70000, 'd')};
    std::vector<std::string> back;
    ASSERT_TRUE(CClipboardManager::ReadSelectorTexts(CClipboardManager::WriteSelectorTexts(texts), back));
    EXPECT_EQ(back, texts);
}

struct HostileRow {
    const char* name;
    std::string bytes;
};

void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.name; }

// Puts a count of the caller's choice before the bytes and does not compare the two, so a row can
// claim more than it holds.
std::string Counted(std::uint32_t n, const std::string& rest)
{
    std::string out;
    PutU32(out, n);
    return out + rest;
}

class HostileSelectorLayout : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileSelectorLayout, IsRefused)
{
    std::vector<std::string> texts;
    // Only the refusal is checked; what the vector holds after a failed read is left open.
    EXPECT_FALSE(CClipboardManager::ReadSelectorTexts(GetParam().bytes, texts));
}

// Each row stops the reader at another place: inside the count, past a count of 4294967295, past a
// text that claims 5 bytes and has 2, inside a two-byte length, and past a four-byte length of
// 65536. The last row gives its size of 7 because it contains zeros. "\x05" stands apart from "ab"
// because the letters would be read as hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(Rows, HostileSelectorLayout,
                         ::testing::Values(HostileRow {"Short", "\x01\x00"},
                                           HostileRow {"CountPastBlock", Counted(0xFFFFFFFF, "ab")},
                                           HostileRow {"LengthPastBlock", Counted(1, "\x05" "ab")},
                                           HostileRow {"WideLengthCut", Counted(1, "\xFF\x10")},
                                           HostileRow {"LongLengthPastBlock",
                                                       Counted(1, std::string("\xFF\xFF\xFF\x00\x00\x01\x00", 7))}),
                         [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

TEST(ClipboardLayouts, ADropListMustEndInsideItsBlock)
{
    std::string header(20, '\0');
    header[0] = 20;
    std::vector<std::string> paths;
    // The second zero in a row is the empty path that ends the list; it is not returned as a path.
    EXPECT_TRUE(CClipboardManager::ReadDropFiles(header + "/a" + '\0' + "/b" + '\0' + '\0', paths));
    EXPECT_EQ(paths, (std::vector<std::string> {"/a", "/b"}));
    // The block ends before the path's own zero, so reading on to find one would leave the block.
    EXPECT_FALSE(CClipboardManager::ReadDropFiles(header + "/a", paths));
    std::string past = header;
    // The offset now points to byte 100 of a block that has 20.
    past[0] = 100;
    EXPECT_FALSE(CClipboardManager::ReadDropFiles(past, paths));
    EXPECT_FALSE(CClipboardManager::ReadDropFiles("short", paths));
}

TEST(ClipboardLayouts, NamesOfDroppedFilesStayInTheirFolder)
{
    // What stands before the last slash, backslash or colon is dropped, so paths in both styles
    // and a drive without a slash lose their folder.
    EXPECT_EQ(CClipboardManager::SafeFileName("../x"), "x");
    EXPECT_EQ(CClipboardManager::SafeFileName("/etc/passwd"), "passwd");
    EXPECT_EQ(CClipboardManager::SafeFileName("C:\\Windows\\win.ini"), "win.ini");
    EXPECT_EQ(CClipboardManager::SafeFileName("C:evil"), "evil");
    // Control characters are taken out and the rest of the name is kept.
    EXPECT_EQ(CClipboardManager::SafeFileName("a\x01\nb.txt"), "ab.txt");
    EXPECT_EQ(CClipboardManager::SafeFileName(".."), "");
    // Dropping the folder leaves "..", which names a folder itself, so the test for it has to come
    // after the cut. The empty result means that there is no name to use.
    EXPECT_EQ(CClipboardManager::SafeFileName("x/.."), "");
    EXPECT_EQ(CClipboardManager::SafeFileName(""), "");
}

// Builds a file group descriptor: a count, then one record of fixed size for each name. The count
// is a separate argument, so it can claim more records than follow, and every record gets the same
// file size.
std::string Descriptors(const std::vector<std::string>& names, std::uint32_t nCount, std::uint32_t nSize)
{
    std::string out;
    PutU32(out, nCount);
    for (const std::string& name : names) {
        std::string d(CClipboardManager::kDescriptorSize, '\0');
        // The low half of the file size is at byte 68 of a record and the name begins at 72; the
        // other fields stay zero.
        for (int i = 0; i < 4; ++i)
            d[68 + static_cast<std::size_t>(i)] = static_cast<char>((nSize >> (8 * i)) & 0xFF);
        // Replaces as many bytes as the name has, so the record keeps its size and the zeros after
        // the name end it.
        d.replace(72, name.size(), name);
        out += d;
    }
    return out;
}

class HostileDrop : public Clipboard, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileDrop, WritesAFileInsideTheFolderOrNothing)
{
    const std::string dirPath = testsupport::MakeTempFolder("clip");
    // The target lies one level down, so a name that climbs out with "../" would leave its file in
    // a folder this test lists.
    const std::string folder = dirPath + "/inbox";
    std::filesystem::create_directory(folder);
    {
        // The name x is taken beforehand, so a name that is reduced to x must find another and may
        // not overwrite this file.
        std::ofstream taken(folder + "/x");
        taken << "mine";
    }
    COleDataSource source;
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_FILE_GROUP_DESCRIPTOR),
                           Block(Descriptors({GetParam()}, 1, 5)));
    // The contents are 14 bytes but the descriptor says 5, so only the first five may be written.
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_FILE_CONTENTS), Block("bytes and more"));
    COleDataObject data;
    data.Attach(&source);
    const int nWritten = m_Clip.PasteAsFiles(&data, folder);
    // Zero is allowed as well as one, since a name such as ".." leaves nothing to call the file.
    EXPECT_LE(nWritten, 1);
    // Nothing beside the folder, the file there before untouched.
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::directory_iterator(dirPath))
        outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, (std::vector<std::string> {"inbox"}));
    std::ifstream taken(folder + "/x");
    std::string mine;
    taken >> mine;
    EXPECT_EQ(mine, "mine");
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++nFiles;
        if (entry.path().filename() != "x") {
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 5u) << "cut to the descriptor's size";
        }
    }
    // The files on disk must match the number returned: the one there before plus those reported,
    // so no file appears unreported.
    EXPECT_EQ(nFiles, 1 + nWritten);
}

// The names climb out of the folder with either kind of slash, start at the root, carry a terminal
// escape sequence, name the parent folder itself, or are taken already.
INSTANTIATE_TEST_SUITE_P(Names, HostileDrop, ::testing::Values("../x", "/tmp/x", "..\\..\\x", "a\x01\x1b[2Jb", "..",
                                                                "x"));

TEST_F(Clipboard, ADescriptorCountPastItsBlockMakesNothing)
{
    const std::string dirPath = testsupport::MakeTempFolder("clip");
    COleDataSource source;
    // The block claims 1000 records and holds one. That one is complete, yet it must not be used
    // either.
    std::string block = Descriptors({"a.txt"}, 1000, 3);
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_FILE_GROUP_DESCRIPTOR), Block(block));
    source.CacheGlobalData(Format(CClipboardManager::CF_QBX_FILE_CONTENTS), Block("abc"));
    COleDataObject data;
    data.Attach(&source);
    EXPECT_EQ(m_Clip.PasteAsFiles(&data, dirPath), 0);
    CNodeVector nodes;
    // The same block is tried on the way that makes items, which has to refuse it just as the way
    // that makes files does.
    EXPECT_EQ(m_Clip.PasteAsNodes(&data, m_pRoot, nodes, false, 0), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dirPath));
}

TEST_F(Clipboard, AShortLastClipboardFileCachesNothing)
{
    const std::string dirPath = testsupport::MakeTempFolder("clip");
    const std::string path = dirPath + "/last.clip";
    m_Clip.SetLastClipboard_FilePath(path);
    // Written by hand: a leading number, then for each entry its format, its length and its bytes.
    // The first entry is whole; the second claims 100 bytes and has 5.
    std::string bytes;
    PutU32(bytes, 1001);
    PutU32(bytes, CF_TEXT);
    PutU32(bytes, 2);
    bytes += "ok";
    PutU32(bytes, 0xC001);
    PutU32(bytes, 100);
    bytes += "short";
    // The cuts end the file inside the leading number, inside the first entry's format, and not at
    // all, which leaves the second entry shorter than its length says.
    for (std::size_t cut : {std::size_t(2), std::size_t(7), bytes.size()}) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes.substr(0, cut);
        }
        COleDataSource source;
        EXPECT_FALSE(m_Clip.LoadLastClipboard_File(source)) << cut;
        // In the uncut file the first entry could be read, but it must not reach the source: the
        // file is taken whole or not at all.
        EXPECT_TRUE(source.GetFormats().empty()) << cut;
    }
}

}  // namespace
