/*
 * Checks the attachments of a text item, from the path one object stores to the streams in the
 * data file. Records are saved to a memory stream and loaded into a second object. For whole
 * lists, CElement::PackAttachments copies the files into streams of the item's storage, and
 * CElement::DeployAttachments writes such streams back as files in the item folder. AttachmentTest
 * supplies the item, its folder and the open data file, and the storage fixture adds the list. The
 * data file must be closed before its content is listed, because the listing is made by another
 * process that reads it from disk.
 */
#include "corestore/tree/Element.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/texts/TXAttachment.h"

#include "corestore/tests/support/AttachmentFixture.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::AttachmentTest;
using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

// The data file as Debian's olefile lists it: "path" for storages,
// "path size" for streams, sorted.
std::vector<std::string> OleListing(const std::string& path)
{
    std::string output;
    // The listing comes from a separate reader of the format, so an error shared by the program's
    // own writing and reading code cannot hide. It is sorted there, which gives the expected lists
    // a fixed order.
    int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                      "import sys, olefile\n"
                                      "ole = olefile.OleFileIO(sys.argv[1])\n"
                                      "out = []\n"
                                      "for e in ole.listdir(streams=True, storages=True):\n"
                                      "    p = '/'.join(e)\n"
                                      "    if ole.get_type(e) == olefile.STGTY_STREAM:\n"
                                      "        p += ' %d' % ole.get_size(e)\n"
                                      "    out.append(p)\n"
                                      "print('\\n'.join(sorted(out)))\n",
                                      path},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Blank lines are skipped, and a last line without a line feed is still taken. A file with no
    // entries prints a single line feed: start and end are both 0, nothing is added, and the
    // result is an empty list.
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        if (end > start)
            lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Only what lies in "Attachments" (the state streams are not looked at here).
std::vector<std::string> AttachmentListing(const std::string& path)
{
    std::vector<std::string> lines;
    for (const std::string& line : OleListing(path)) {
        // Matches the storage "Attachments" itself and every path below it, since all of them
        // begin with that word.
        if (line.rfind("Attachments", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// --- Paths --------------------------------------------------------------------

class TXAttachmentPaths : public AttachmentTest {};

TEST_F(TXAttachmentPaths, AFullPathInsideTheItemFolderIsStoredBare)
{
    // The folder part is cut off when it is the item folder, and GetFilePath puts it back in
    // front. The stored name thus does not depend on where the folder lies.
    CTXPictureAttachment att(m_pItem, 1, ItemFolder() + "/pic.png");
    EXPECT_EQ(att.GetStoredFilePath(), "pic.png");
    EXPECT_TRUE(att.InAttachmentDir());
    EXPECT_EQ(att.GetFilePath(), ItemFolder() + "/pic.png");
    EXPECT_EQ(att.GetFileName(), "pic.png");
    EXPECT_EQ(att.GetOriginalFilePath(), "pic.png");
}

// A colon is a character of a file's name: such a file in the item folder
// is one of the folder's, not a path of its own (which an open would copy
// to a temporary folder and the next save store as that folder's path).
TEST_F(TXAttachmentPaths, ANameWithAColonStaysInTheItemFolder)
{
    for (const std::string name : {"Meeting 10:30.txt", ":"}) {
        // The second name is a colon and nothing else, the shortest name that a check for drive
        // letters could mistake.
        CTXFileAttachment att(m_pItem, 1, ItemFolder() + "/" + name);
        EXPECT_EQ(att.GetStoredFilePath(), name);
        EXPECT_TRUE(att.InAttachmentDir()) << name;
        EXPECT_EQ(att.GetFilePath(), ItemFolder() + "/" + name);
        EXPECT_EQ(att.GetFileName(), name);
    }
}

TEST_F(TXAttachmentPaths, AFileOutsideTheFolderKeepsItsFullPath)
{
    // The folder need not exist: the path is judged by its text, and nothing is read from disk
    // here.
    CTXFileAttachment att(m_pItem, 1, m_csRoot + "/elsewhere/doc.txt");
    EXPECT_FALSE(att.InAttachmentDir());
    EXPECT_EQ(att.GetFilePath(), m_csRoot + "/elsewhere/doc.txt");
    EXPECT_EQ(att.GetFileName(), "doc.txt");
}

TEST_F(TXAttachmentPaths, WithoutADataFileTheNameStaysAsGiven)
{
    // Once the manager is cleared there is no data file and so no item folder to compare with. A
    // full path is not shortened, and a bare name gets no folder in front.
    m_Doc.GetSaveLoadManager().Clear();
    CTXFileAttachment att(m_pItem, 1, ItemFolder() + "/pic.png");
    EXPECT_EQ(att.GetStoredFilePath(), ItemFolder() + "/pic.png");
    CTXFileAttachment bare(m_pItem, 2, "pic.png");
    EXPECT_EQ(bare.GetFilePath(), "pic.png");
}

TEST_F(TXAttachmentPaths, APathWithoutAFileNameIsTracedAndStored)
{
    // The capture has to stand before the attachment is made, since the trace is written while the
    // constructor takes the path.
    testsupport::CLogCapture log;
    CTXFileAttachment att(m_pItem, 1, "C:\\att\\");
    // The path ends in a backslash, so no file name can be taken from it. It is kept as given all
    // the same, and the trace is the one sign of the problem.
    EXPECT_EQ(att.GetStoredFilePath(), "C:\\att\\");
    std::vector<std::string> traces = log.Traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(), "CTXAttachment filepath error #1\n"), traces.end());
}

// --- Comparison and the list -------------------------------------------------------

TEST(TXAttachment, SameKindIsEqualButDifferentFilesAreNotSimilar)
{
    // The equality operator compares the kind of attachment and nothing else, so two different
    // files are equal to it. IsSimilarTo is the one that looks at the file.
    CTXFileAttachment a(nullptr, 1, "a.txt"), b(nullptr, 2, "b.txt");
    CTXPictureAttachment p(nullptr, 3, "a.txt");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.IsSimilarTo(b));
    EXPECT_TRUE(a != p);
    CTXFileAttachment a2(nullptr, 4, "a.txt");
    // With a size on one side alone the sizes are passed over. Once both are known, 10 against 11
    // makes the objects differ although their names agree.
    a.SetSizeOnDisk(10);
    EXPECT_TRUE(a.IsSimilarTo(a2)) << "an unknown size is not compared";
    a2.SetSizeOnDisk(11);
    EXPECT_FALSE(a.IsSimilarTo(a2));
}

TEST(TXAttachment, NewObjectDefaults)
{
    CTXPictureAttachment att(nullptr);
    EXPECT_EQ(att.GetType(), CTXAttachment::ATT_PICTURE);
    // -1 stands for an object without an identifier, and below for one without a position in the
    // text.
    EXPECT_EQ(att.GetObjectId(), -1);
    EXPECT_EQ(att.GetAbsTextPosition(), -1);
    EXPECT_EQ(att.GetViewSize().cx, 20);
    EXPECT_EQ(att.GetViewSize().cy, 20);
    EXPECT_FALSE(att.IsCustomSize());
    att.SetViewSize(SIZE {5, 6});
    // The flag is raised by setting a size. The 20 by 20 of a new object is a default and does not
    // count as a custom size.
    EXPECT_TRUE(att.IsCustomSize());
}

// Three objects with the identifiers 1 to 3 and the content names cid0 to cid2. Their positions
// are out of order and one is not set, so sorting has something to do.
class TXAttachmentList : public ::testing::Test {
protected:
    TXAttachmentList()
    {
        for (int i = 0; i < 3; ++i) {
            auto* p = new CTXFileAttachment(nullptr, i + 1, m_Names[i]);
            p->SetAbsTextPosition(m_Positions[i]);
            p->SetContentID("cid" + std::to_string(i));
            m_List.Add(p);
        }
    }
    const char* m_Names[3] = {"/x/One.TXT", "/y/two.png", "/z/three.doc"};
    long m_Positions[3] = {10, -1, 42};
    CTXAttachments m_List;
};

TEST_F(TXAttachmentList, SortByPosPutsTheHighestFirst)
{
    // The order becomes 42, 10, -1; the object without a position ends up last.
    m_List.SortByPos();
    EXPECT_EQ(m_List[0]->GetAbsTextPosition(), 42);
    EXPECT_EQ(m_List[1]->GetAbsTextPosition(), 10);
    EXPECT_EQ(m_List[2]->GetAbsTextPosition(), -1);
}

TEST_F(TXAttachmentList, LookupsIgnoreLetterCase)
{
    // FindFilename compares the last part of the path, so "one.txt" finds "/x/One.TXT", while
    // FindPath wants the whole path. A search without a result gives -1.
    EXPECT_EQ(m_List.FindFilename("one.txt"), 0);
    EXPECT_EQ(m_List.FindPath("/Y/TWO.PNG"), 1);
    EXPECT_EQ(m_List.FindOriginalPath("/z/THREE.doc"), 2);
    EXPECT_EQ(m_List.FindContentID("CID2"), 2);
    EXPECT_EQ(m_List.FindFilename("four"), -1);
    EXPECT_EQ(m_List.Find(m_List[2]), 2);
}

TEST_F(TXAttachmentList, RemovePastTheEndChangesNothing)
{
    // Index 3 is one past the last object. Remove answers false for it and GetAt a null pointer,
    // but a negative index throws.
    EXPECT_FALSE(m_List.Remove(3));
    EXPECT_EQ(m_List.Count(), 3);
    EXPECT_EQ(m_List.GetAt(3), nullptr);
    EXPECT_THROW(m_List.GetAt(-1), std::out_of_range);
    CTXAttachment* p = m_List[1];
    // Removing by pointer takes the object out of the list without deleting it, so the test
    // deletes it at the end, after the last use of the pointer.
    EXPECT_TRUE(m_List.Remove(p));
    EXPECT_EQ(m_List.Count(), 2);
    EXPECT_FALSE(m_List.Exist(p));
    delete p;
}

TEST_F(TXAttachmentList, ACopySharesTheObjects)
{
    CTXAttachments copy(m_List);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[0], m_List[0]);
    EXPECT_TRUE(copy == m_List);
    EXPECT_TRUE(copy.IsSimilarTo(m_List));
    // The argument false empties the copy without deleting the objects. Both lists hold the same
    // pointers, so deleting them here would leave m_List with dangling ones for the walk below.
    copy.RemoveAll(false);
    int n = 0;
    for (CTXAttachments::Itr it(&m_List); it.IsValid(); it.Next())
        ++n;
    EXPECT_EQ(n, 3);
}

// --- Records by version ---------------------------------------------------------------

struct RecordCase {
    const char* name;
    int version;
    std::size_t size;        // bytes of the record
    // Whether the version's record has a field for the view size; if it has none, the loaded
    // object must show the default.
    bool viewSizeKept;
    bool positionKept;
};

// gtest calls this to print a parameter; without it, a failure would show the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class TXAttachmentRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TXAttachmentRecord, WritesAndReadsTheFieldsOfItsVersion)
{
    const RecordCase& c = GetParam();
    // This object has no data file behind it. It carries the version numbers that decide which
    // fields a record has.
    CSaveLoad file(nullptr, nullptr, false, true);
    file.SetSavingVersion(c.version);
    // Writing and reading get the same version, so both sides agree on the layout.
    file.SetStreamVersion(c.version);
    // The values set here differ from those of a new object, so a field that is lost on the way
    // cannot pass unnoticed.
    CTXPictureAttachment att(nullptr, 7, "pic.png");
    att.SetStreamName("pic.png");
    att.SetTextPosition(3, 4);
    att.SetContentID("cid");
    att.SetViewAsImage(true);
    att.SetViewSize(SIZE {100, 50});
    att.SetAbsTextPosition(99);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    att.Save(sh);
    std::vector<BYTE> bytes = BytesOf(sh.GetStream());
    EXPECT_EQ(bytes.size(), c.size);

    CQBXStreamHelper in(&file, MemoryStreamOf(bytes));
    CTXPictureAttachment back(nullptr);
    back.Load(in);
    // Load must use up exactly what Save wrote. A byte too few or too many would put whatever is
    // read next from the stream at the wrong place.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(back.GetStoredFilePath(), "pic.png");
    EXPECT_EQ(back.GetStreamName(), "pic.png");
    EXPECT_EQ(back.GetObjectId(), 7);
    long line = 0, column = 0;
    back.GetTextPosition(line, column);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(back.GetContentID(), "cid");
    EXPECT_TRUE(back.GetViewAsImage());
    // A version below 1008 brings no view size, and the object keeps its 20 by 20. Likewise the
    // absolute position stays at -1 below 1009.
    EXPECT_EQ(back.IsCustomSize(), c.viewSizeKept);
    EXPECT_EQ(back.GetViewSize().cx, c.viewSizeKept ? 100 : 20);
    EXPECT_EQ(back.GetViewSize().cy, c.viewSizeKept ? 50 : 20);
    EXPECT_EQ(back.GetAbsTextPosition(), c.positionKept ? 99 : -1);
}

// 4 reserved + 2 * (4 + 16) names + 3 * 4 + (4 + 8) id + 1 = 69 bytes at 1007.
INSTANTIATE_TEST_SUITE_P(Versions, TXAttachmentRecord,
                         ::testing::Values(RecordCase {"v1007_no_size_no_position", 1007, 69, false, false},
                                           RecordCase {"v1008_view_size", 1008, 69 + 1 + 8, true, false},
                                           RecordCase {"v1009_absolute_position", 1009, 69 + 1 + 8 + 4, true, true},
                                           RecordCase {"v1104_current", 1104, 69 + 1 + 8 + 4, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Stored names from outside ----------------------------------------------------------

struct StoredNameCase {
    const char* name;
    const char* stored;
    // What GetStoredFilePath gives after loading.
    const char* kept;
};

void PrintTo(const StoredNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TXAttachmentStoredName : public ::testing::TestWithParam<StoredNameCase> {};

TEST_P(TXAttachmentStoredName, ARelativeNameNeverLeavesTheItemFolder)
{
    const StoredNameCase& c = GetParam();
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper sh(&file, NewMemoryStream());
    CTXFileAttachment att(nullptr, 1, "");
    // The name is set directly and then goes through Save and Load, because it is the loaded
    // object whose name is checked.
    att.SetFilePath(c.stored);
    att.Save(sh);
    CQBXStreamHelper in(&file, MemoryStreamOf(BytesOf(sh.GetStream())));
    CTXFileAttachment back(nullptr);
    back.Load(in);
    EXPECT_EQ(back.GetStoredFilePath(), c.kept);
}

// A relative name is cut to its last part, with either kind of slash: "../../x" and "sub/x" both
// give "x". From ".." no name is left, so the result is empty. Full paths, with a drive letter or
// from the root, stay whole.
INSTANTIATE_TEST_SUITE_P(
    Names, TXAttachmentStoredName,
    ::testing::Values(StoredNameCase {"bare_name", "pic.png", "pic.png"},
                      StoredNameCase {"climbing_posix", "../../x", "x"},
                      StoredNameCase {"climbing_windows", "..\\..\\x", "x"},
                      StoredNameCase {"sub_folder", "sub/x", "x"},
                      StoredNameCase {"dot_dot_alone", "..", ""},
                      StoredNameCase {"absolute_posix_kept", "/data/x.png", "/data/x.png"},
                      StoredNameCase {"drive_path_kept", "C:\\att\\x.png", "C:\\att\\x.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Packing and deploying -------------------------------------------------------------

class AttachmentStorage : public AttachmentTest {
protected:
    // A file of the content in a folder below the test's root.
    std::string Source(const std::string& folder, const std::string& name, const std::string& content)
    {
        // The result of creating the folder is not looked at, since a test may ask for two files
        // in the same folder and it then exists already.
        std::string dir = m_csRoot + "/" + folder;
        ::mkdir(dir.c_str(), 0700);
        std::string path = dir + "/" + name;
        testsupport::WriteFile(path, content);
        return path;
    }
    CTXAttachment* AddObject(const std::string& path)
    {
        // Identifiers count up from 1 with the length of the list. The list holds the object, and
        // the returned pointer lets a test change it between two steps.
        auto* p = new CTXPictureAttachment(m_pItem, static_cast<long>(m_List.Count() + 1), path);
        m_List.Add(p);
        return p;
    }
    std::string StorageName()
    {
        std::string name;
        // The name depends on the item, so tests ask for it while the data file is still open and
        // build their expected listing from it afterwards.
        EXPECT_TRUE(m_pSaveLoad->GetNodeAttachmentStorageName(name, m_pItem->GetID(), true));
        return name;
    }
    std::string StreamText(const std::string& stream)
    {
        CQBXStreamHelper sh;
        // With false for both flags an existing stream is opened; tests that make a stream pass
        // true for both. If the helper ends up without a stream the text is empty, and the
        // comparison in the test fails.
        EXPECT_TRUE(m_pSaveLoad->OpenNodeAttachmentStream(m_pItem->GetID(), stream.c_str(), sh, false, false));
        std::vector<BYTE> bytes = sh.HasStream() ? BytesOf(sh.GetStream()) : std::vector<BYTE>();
        return std::string(bytes.begin(), bytes.end());
    }

    CTXAttachments m_List;
};

TEST_F(AttachmentStorage, TwoFilesOfOneNameGetTwoStreams)
{
    // Both files have the same name but come from different folders, so the stream name alone
    // cannot tell them apart.
    AddObject(Source("a", "Picture.PNG", "first"));
    AddObject(Source("b", "Picture.PNG", "second one"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_EQ(m_List[0]->GetStreamName(), "picture.png");
    // Stream names are in small letters. The second object finds "picture.png" taken and gets a 1
    // behind the whole name, after the extension.
    EXPECT_EQ(m_List[1]->GetStreamName(), "picture.png1");
    EXPECT_EQ(m_List[0]->GetSizeOnDisk(), 5u);
    EXPECT_EQ(StreamText("picture.png1"), "second one");
    EXPECT_TRUE(m_pSaveLoad->GetStorageDirty());
    std::string sub = StorageName();
    CloseDataFile();
    // Storages are listed by path, streams also with their size: 5 bytes for "first" and 10 for
    // "second one".
    std::vector<std::string> expected = {"Attachments", "Attachments/" + sub, "Attachments/" + sub + "/picture.png 5",
                                         "Attachments/" + sub + "/picture.png1 10"};
    EXPECT_EQ(AttachmentListing(m_csDataFile), expected);
}

TEST_F(AttachmentStorage, ALongNameIsCutTo25Characters)
{
    // 36 letters and ".png" make 40 characters. The cut after 25 takes the extension away too, so
    // nothing but letters n remain.
    std::string name(36, 'n');
    name += ".png";   // 40 characters
    AddObject(Source("a", name, "x"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_EQ(m_List[0]->GetStreamName(), std::string(25, 'n'));
}

TEST_F(AttachmentStorage, AnEmptiedListRemovesTheItemStorage)
{
    AddObject(Source("a", "one.png", "1"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    std::string sub = StorageName();
    // The argument true deletes the objects as well. Packing the empty list then removes the
    // item's own storage, while the common "Attachments" storage stays in the file.
    m_List.RemoveAll(true);
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_FALSE(m_pSaveLoad->HaveNodeAttachmentStorage(m_pItem->GetID()));
    CloseDataFile();
    EXPECT_EQ(AttachmentListing(m_csDataFile), std::vector<std::string> {"Attachments"});
}

TEST_F(AttachmentStorage, StreamsNoObjectNamesAreRemoved)
{
    AddObject(Source("a", "one.png", "1"));
    CTXAttachment* pTwo = AddObject(Source("a", "two.png", "2"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    // Once the object is out of the list nothing names its stream, and the second pack takes the
    // stream away. The stream of the object that stayed is kept.
    ASSERT_TRUE(m_List.Remove(pTwo));
    delete pTwo;
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_TRUE(m_pSaveLoad->HaveStreamInNodeAttachmentStorage(m_pItem->GetID(), "one.png"));
    EXPECT_FALSE(m_pSaveLoad->HaveStreamInNodeAttachmentStorage(m_pItem->GetID(), "two.png"));
}

TEST_F(AttachmentStorage, ARepackOfAShorterFileLeavesNothingOfTheOld)
{
    std::string path = Source("a", "note.txt", "a long first version");
    AddObject(path);
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    // The first text has 20 bytes and the new one 5. If the stream were written over without being
    // shortened, 15 bytes of the old text would follow.
    testsupport::WriteFile(path, "short");
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_EQ(StreamText("note.txt"), "short");
}

TEST_F(AttachmentStorage, AMissingFileKeepsThePackedBytes)
{
    std::string path = Source("a", "note.txt", "packed");
    AddObject(path);
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    ::unlink(path.c_str());
    // The source file is gone by now. The pack neither drops the object nor empties its stream, so
    // the bytes packed earlier remain the attachment's content.
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_EQ(m_List.Count(), 1);
    EXPECT_EQ(StreamText("note.txt"), "packed");
}

TEST_F(AttachmentStorage, ConfidentialSavingStoresThePlaceholder)
{
    AddObject(Source("a", "secret.png", "the real bytes"));
    // The mode must be set before packing, since it decides what is written in place of the file's
    // bytes.
    m_pSaveLoad->SetConfidentialMode(1);
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    std::string text = StreamText("secret.png");
    // The text has 44 characters and is stored with its closing NUL, which makes 45. The expected
    // string takes the NUL from the literal by its explicit length.
    EXPECT_EQ(text.size(), 45u);
    EXPECT_EQ(text, std::string("ConfidentialMode:Non Confidential Attachment", 45));
}

TEST_F(AttachmentStorage, AnObjectWithoutFileNameIsDropped)
{
    // The path ends in a slash and so names no file. Packing takes such an object out of the list.
    AddObject(m_csRoot + "/a/");
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    EXPECT_TRUE(m_List.IsEmpty());
}

TEST_F(AttachmentStorage, DeployWritesTheStreamsIntoTheItemFolder)
{
    CTXAttachment* p = AddObject(Source("a", "Pic.png", "bytes"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    // As a freshly loaded text holds it: only the name, no file yet.
    p->SetFilePath("Pic.png");
    // The bytes come from the stream, whose name is in small letters, but the file gets its name
    // from the object's path, so the capital P returns.
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    ASSERT_EQ(m_List.Count(), 1);
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/Pic.png"), "bytes");
    EXPECT_EQ(p->GetFilePath(), ItemFolder() + "/Pic.png");
    // A bare name has no earlier place to remember, so the original path becomes that of the
    // deployed file.
    EXPECT_EQ(p->GetOriginalFilePath(), ItemFolder() + "/Pic.png");
    EXPECT_EQ(p->GetSizeOnDisk(), 5u);
}

// The item folder's creation and the file's creation, write, flush and
// rename failing in turn, once and for good.
class AttachmentDeployFaults : public AttachmentStorage,
                               public ::testing::WithParamInterface<testsupport::EFailure> {};

TEST_P(AttachmentDeployFaults, TheFileIsWholeOrAbsentAndTheObjectKeepsItsBytes)
{
    std::string bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>(i * 7 % 253);
    CTXAttachment* p = AddObject(Source("a", "Pic.png", bytes));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    // Kept in a string because each run below reads this stream again after deploying and packing.
    const std::string stream = p->GetStreamName();
    int runs = testsupport::RunFailingEachStep(GetParam(), [&](testsupport::CFailingFileSystem& fs, int n) {
        // Each run starts without the folder and with a bare name, so no file left by an earlier
        // run can satisfy the checks.
        std::filesystem::remove_all(m_csFolder);
        p->SetFilePath("Pic.png");
        {
            // The failing file system is in place for the deploy alone. The block ends before the
            // checks and the pack, which then work without injected failures.
            testsupport::CInstalledFileSystem installed(fs);
            CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
        }
        ASSERT_EQ(m_List.Count(), 1) << "run " << n << ": a file that could not be written dropped its object";
        if (testsupport::FileExists(ItemFolder() + "/Pic.png")) {
            EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/Pic.png"), bytes) << "run " << n;
            // The file must also be alone in the folder: a temporary file left behind by a failed
            // step would appear in this list.
            EXPECT_EQ(testsupport::ListFolder(ItemFolder()), std::set<std::string>{"Pic.png"}) << "run " << n;
        } else {
            EXPECT_TRUE(testsupport::ListFolder(ItemFolder()).empty()) << "run " << n;
        }
        // What the next save packs keeps the bytes, whether the file is there or not.
        CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
        // Had a failed deploy left a partly written file at the object's path, the pack above
        // would have replaced the good stream with it.
        EXPECT_EQ(StreamText(stream), bytes) << "run " << n;
    });
    // At least five runs, as many as there are steps to fail: creating the folder, then creating,
    // writing, flushing and renaming the file. Fewer would mean that some step was not reached.
    EXPECT_GT(runs, 4);
}

INSTANTIATE_TEST_SUITE_P(Faults, AttachmentDeployFaults, testsupport::BothFailures(), testsupport::FailureName);

TEST_F(AttachmentStorage, DeployKeepsAFileAlreadyThere)
{
    CTXAttachment* p = AddObject(Source("a", "Pic.png", "packed"));
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    p->SetFilePath("Pic.png");
    ::mkdir(m_csFolder.c_str(), 0700);
    ::mkdir(ItemFolder().c_str(), 0700);
    testsupport::WriteFile(ItemFolder() + "/Pic.png", "edited by the user");
    // The packed bytes differ from the file on disk, and the file wins: a deploy must not write
    // over what the user has changed since.
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/Pic.png"), "edited by the user");
}

TEST_F(AttachmentStorage, DeployPointsAnOutsideFileAtItsCopy)
{
    std::string outside = Source("a", "doc.txt", "text");
    CTXAttachment* p = AddObject(outside);
    CElement::PackAttachments(m_pItem, &m_List, m_pSaveLoad, false);
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    // The object now has two paths: the original one still names the outside file, while the
    // current one names the copy in the item folder.
    EXPECT_EQ(p->GetOriginalFilePath(), outside);
    EXPECT_TRUE(p->InAttachmentDir());
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/doc.txt"), "text");
}

TEST_F(AttachmentStorage, DeployDropsAnObjectWhoseStreamIsEmpty)
{
    CTXAttachment* p = AddObject("empty.png");
    p->SetStreamName("empty.png");
    {
        CQBXStreamHelper sh;
        // The stream is created and nothing is written, so its length is 0. The block closes the
        // helper before the deploy opens the stream again.
        ASSERT_TRUE(m_pSaveLoad->OpenNodeAttachmentStream(m_pItem->GetID(), "empty.png", sh, true, true));
    }
    // The mark is cleared first, so the check at the end shows that dropping the object is what
    // made the item dirty.
    m_pItem->SetDirty(false, false, false);
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    EXPECT_TRUE(m_List.IsEmpty());
    EXPECT_TRUE(m_pItem->IsDirty());
}

TEST_F(AttachmentStorage, AClimbingStoredNameNeverWritesOutsideTheItemFolder)
{
    // A record read from a crafted data file: its name climbs out.
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper out(&file, NewMemoryStream());
    CTXFileAttachment crafted(nullptr, 1, "");
    crafted.SetFilePath("../../x");
    crafted.SetStreamName("s");
    crafted.Save(out);
    auto* p = new CTXFileAttachment(m_pItem);
    CQBXStreamHelper in(&file, MemoryStreamOf(BytesOf(out.GetStream())));
    // The name is cut while loading: "../../x" arrives here as "x", and the deploy then works with
    // that name.
    p->Load(in);
    m_List.Add(p);
    {
        CQBXStreamHelper sh;
        ASSERT_TRUE(m_pSaveLoad->OpenNodeAttachmentStream(m_pItem->GetID(), "s", sh, true, true));
        // 7 is the length of "payload" without its closing NUL, so the stream holds the seven
        // letters and nothing more.
        sh.Write("payload", 7);
    }
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/x"), "payload");
    EXPECT_FALSE(Exists(m_csFolder + "/x"));
    EXPECT_FALSE(Exists(m_csRoot + "/x"));
    // The item folder holds the one file and nothing else, and the checks above look for an "x" in
    // the folders around it.
    EXPECT_EQ(testsupport::ListFolder(ItemFolder()), std::set<std::string> {"x"});
}

TEST_F(AttachmentStorage, AnAbsoluteStoredPathIsCopiedIntoTheItemFolderOnly)
{
    std::string outside = m_csRoot + "/outside/target.txt";
    // The file at this path does not exist; the bytes come from the stream "t" alone. Deploying
    // must not create it there, but writes a copy under its last name part and points the object
    // to that copy.
    CTXFileAttachment* p = new CTXFileAttachment(m_pItem, 1, outside);
    p->SetStreamName("t");
    m_List.Add(p);
    {
        CQBXStreamHelper sh;
        ASSERT_TRUE(m_pSaveLoad->OpenNodeAttachmentStream(m_pItem->GetID(), "t", sh, true, true));
        sh.Write("payload", 7);
    }
    CElement::DeployAttachments(m_pItem, &m_List, m_pSaveLoad);
    EXPECT_FALSE(Exists(outside));
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/target.txt"), "payload");
    EXPECT_EQ(p->GetFilePath(), ItemFolder() + "/target.txt");
}

// --- The attachment storage itself ------------------------------------------------------------

TEST_F(AttachmentStorage, AskingForTheStorageCreatesNothing)
{
    EXPECT_FALSE(m_pSaveLoad->HaveNodeAttachmentStorage(m_pItem->GetID()));
    EXPECT_FALSE(m_pSaveLoad->GetStorageDirty());
    // S_FALSE tells that there was nothing to remove, which is not an error. Even this call must
    // not create the storage it looks in.
    EXPECT_EQ(m_pSaveLoad->RemoveFromAttachmentStorage("17"), S_FALSE);
    CloseDataFile();
    EXPECT_TRUE(OleListing(m_csDataFile).empty());
}

TEST_F(AttachmentStorage, RemovingStreamsNotListedKeepsTheStorage)
{
    // The storage is made explicitly, since no pack has run in this test.
    m_pSaveLoad->CreateNodeAttachmentStorage(m_pItem->GetID());
    {
        CQBXStreamHelper sh;
        ASSERT_TRUE(m_pSaveLoad->OpenNodeAttachmentStream(m_pItem->GetID(), "a", sh, true, true));
        sh.Write("1", 1);
    }
    // The empty list names no stream, so all of them go, yet the item's storage stays. This
    // differs from packing an empty list of attachments, which removes the storage too.
    m_pSaveLoad->RemoveNodeAttachmentStreamsNotInList(m_pItem->GetID(), {});
    EXPECT_TRUE(m_pSaveLoad->HaveNodeAttachmentStorage(m_pItem->GetID()));
    EXPECT_FALSE(m_pSaveLoad->HaveStreamInNodeAttachmentStorage(m_pItem->GetID(), "a"));
}

TEST_F(AttachmentStorage, TheItemFolderIsTheFolderAndTheBracedIdentifier)
{
    // The folder option ends in a slash here. The item folder must come out the same as without
    // it, with no doubled slash in between.
    m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_csFolder + "/");
    EXPECT_EQ(m_pSaveLoad->GetNodeAttachmentFolder(m_pItem), ItemFolder());
    EXPECT_TRUE(m_pSaveLoad->IsInNodeAttachmentFolder(ItemFolder() + "/a.png", m_pItem));
}

}  // namespace
