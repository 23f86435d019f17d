/*
 * Checks how CSaveLoad lays out and reads back the small streams of a data file: the MAIN header
 * with its root ids, the edit and backup states, and the header of a node stream. The DataFile
 * fixture gives its object a storage in memory, so the tests can write through the object and
 * compare raw bytes, or put raw bytes in and read them through the object. Damaged input must
 * raise CQBXException or return false, depending on the call. The last test binds the object to a
 * real item of a model instead.
 */
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/QBXID.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Hex;

// The first three groups are stored with their low byte first and the rest as written, so this id
// appears in a stream as 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF.
CQBXID SampleID()
{
    return CQBXID(std::string("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
}

class DataFile : public ::testing::Test {
protected:
    DataFile() : m_File(nullptr, nullptr, false, true) { m_File.SetStorage(testsupport::NewMemoryStorage()); }

    std::vector<BYTE> Main() { return testsupport::StreamBytes(m_File.GetStorage(), u"MAIN"); }
    void WriteMain(const std::vector<CQBXID>& roots)
    {
        // The header must come before the ids, as both go to the same stream one after the other.
        // The stream is released on return, before a test opens MAIN again.
        CComPtr<IStream> pStream = m_File.OpenMainStream();
        m_File.WriteMainStreamHeader(pStream);
        m_File.WriteMainGuids(pStream, roots);
    }
    CComPtr<IStream> OpenMain()
    {
        CComPtr<IStream> pStream;
        // Opened for exclusive use, so a test should not write MAIN while it still holds the
        // returned stream. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_EQ(m_File.GetStorage()->OpenStream(u"MAIN", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream),
                  S_OK);
        return pStream;
    }

    CSaveLoad m_File;
};

TEST_F(DataFile, MainOfTheCurrentVersionWithOneRoot)
{
    WriteMain({SampleID()});
    std::vector<BYTE> bytes = Main();
    std::string product = "Quillbox 11 for Windows";
    // Version 4, then major, minor and text length 12, the 23 characters and their end mark, the
    // root count 4 and one id of 16: 60 bytes.
    ASSERT_EQ(bytes.size(), 4u + 12 + product.size() + 1 + 4 + 16);
    // 0x450 is 1104, 0x44C is 1100, 0x24 is 36 and 0x17 is 23: the stored length leaves out the
    // zero byte that follows the text.
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 16}), "50 04 00 00 4C 04 00 00 24 00 00 00 17 00 00 00");
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 16 + 23), product);
    EXPECT_EQ(bytes[39], 0);
    EXPECT_EQ(Hex({bytes.begin() + 40, bytes.end()}),
              "01 00 00 00 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF");
}

TEST_F(DataFile, MainBeforeVersion1018HoldsNoProduct)
{
    // Below 1018 the root count follows the version at once: 4 + 4 + 2 * 16 = 40 bytes, beginning
    // with 0x3F9, which is 1017.
    m_File.SetSavingVersion(1017);
    WriteMain({SampleID(), CQBXID()});
    std::vector<BYTE> bytes = Main();
    EXPECT_EQ(bytes.size(), 4u + 4 + 2 * 16);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 8}), "F9 03 00 00 02 00 00 00");
    // Started with values the stream does not hold, so that the checks below show ReadVersion
    // clearing what an old header lacks.
    int major = 1, minor = 1;
    std::string product = "x";
    CComPtr<IStream> pStream = OpenMain();
    EXPECT_EQ(CSaveLoad::ReadVersion(pStream, major, minor, product), 1017);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(product, "");
    std::vector<CQBXID> roots;
    // Goes on in the same stream from where ReadVersion stopped; -1 sets no limit on the roots
    // read.
    EXPECT_EQ(CSaveLoad::ReadMainGuids(pStream, roots, -1), 2);
    EXPECT_EQ(roots[0], SampleID());
}

TEST_F(DataFile, HeaderReadsBackWithAtMostTheRootsAskedFor)
{
    CQBXID a, b;
    a.Create();
    b.Create();
    WriteMain({a, b});
    std::vector<CQBXID> roots;
    CSaveLoad::VersionInfo info;
    // With a limit of 1 the result is the number read, not the 2 stored, and the root kept is the
    // first in stream order.
    EXPECT_EQ(m_File.ReadStorageHeader(m_File.GetStorage(), roots, 1, &info), 1);
    EXPECT_EQ(roots, std::vector<CQBXID> {a});
    EXPECT_EQ(info.m_nStreamVersion, 1104);
    EXPECT_EQ(info.m_nMajor, 1100);
    EXPECT_EQ(info.m_nMinor, 36);
    EXPECT_EQ(info.m_csProduct, "Quillbox 11 for Windows");
    EXPECT_EQ(m_File.ReadStorageHeader(m_File.GetStorage(), roots, -1, nullptr), 2);
}

// Damaged headers: each raises its text, never allocating what a count claims.
struct MainCase {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    std::vector<BYTE> bytes;
    const char* text;
};

void PrintTo(const MainCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a header that is sound up to the end of the product text and appends the tail, so a case
// can damage just what follows. The length is written low byte first: 23 gives 17 00 00 00.
std::vector<BYTE> Header1104(std::vector<BYTE> tail, int length = 23)
{
    std::vector<BYTE> b = {0x50, 4, 0, 0, 0x4C, 4, 0, 0, 0x24, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<BYTE>(static_cast<unsigned>(length) >> (8 * i)));
    std::string product = "Quillbox 11 for Windows";
    b.insert(b.end(), product.begin(), product.end());
    b.push_back(0);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// The claimed sizes are extreme: a text length of 0x7FFFFFFF, one of -1 when read as signed, and
// 0x0FFFFFFF roots, which would need 4294967280 bytes where three are left.
const MainCase kDamagedMains[] = {
    {"empty", {}, "Cannot read version"},
    {"versionCut", {0x50, 4}, "Cannot read version"},
    {"productLengthBeyondTheStream", {0x50, 4, 0, 0, 0x4C, 4, 0, 0, 0x24, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
     "Cannot read version"},
    {"negativeProductLength", {0x50, 4, 0, 0, 0x4C, 4, 0, 0, 0x24, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
     "Cannot read version"},
    {"noRootCount", Header1104({}), "Cannot read node count"},
    {"rootsBeyondTheStream", Header1104({0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3}), "Cannot read root element guids"},
};

class DamagedMain : public DataFile, public ::testing::WithParamInterface<MainCase> {};

TEST_P(DamagedMain, RaisesItsText)
{
    // Puts the bytes in directly, past the writing methods, which would not produce such a stream.
    testsupport::PutStream(m_File.GetStorage(), u"MAIN", GetParam().bytes);
    std::vector<CQBXID> roots;
    try {
        m_File.ReadStorageHeader(m_File.GetStorage(), roots, -1, nullptr);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), GetParam().text);
        EXPECT_NE(e.GetDetails().find("MAIN"), std::string::npos) << e.GetDetails();
    }
    // Holds for the cut root list too: a failed read hands out no partial list.
    EXPECT_TRUE(roots.empty());
}

INSTANTIATE_TEST_SUITE_P(Headers, DamagedMain, ::testing::ValuesIn(kDamagedMains),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixture's new storage has no MAIN yet. That is told apart from a damaged one by its own
// text.
TEST_F(DataFile, AMissingMainCannotBeOpened)
{
    std::vector<CQBXID> roots;
    try {
        m_File.ReadStorageHeader(m_File.GetStorage(), roots, -1, nullptr);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "Cannot open main stream");
    }
}

TEST_F(DataFile, OpenMainStreamReplacesTheOldOne)
{
    WriteMain({SampleID(), SampleID()});
    WriteMain({});
    // 44 bytes: 16 of numbers, 24 of text with its end mark, and a root count of 0. Were the old
    // stream only written over, its length would still be 76.
    EXPECT_EQ(Main().size(), 4u + 12 + 24 + 4);
}

// The check stops at the first stream it misses: two failed calls leave two traces, the first for
// MAIN and the second for StreamMap, and the call that succeeds adds none.
TEST_F(DataFile, KeyStreamsAreMainAndTheMap)
{
    testsupport::CLogCapture log;
    EXPECT_FALSE(m_File.KeyStreamsExists());
    WriteMain({});
    EXPECT_FALSE(m_File.KeyStreamsExists());
    m_File.GetStreamNameDispatcher().SaveNames(true);
    EXPECT_TRUE(m_File.KeyStreamsExists());
    std::vector<std::string> traces = log.Traces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].rfind("Check MAIN failed, hr=", 0), 0u);
    EXPECT_EQ(traces[1].rfind("Check StreamMap failed, hr=", 0), 0u);
}

TEST_F(DataFile, MissingStateStreamsReadAsNotEditedAndBackupDue)
{
    // Both flags start as the opposite of what is expected, so a call that left them alone would
    // be noticed.
    bool bEdited = true;
    COleDateTime date;
    EXPECT_TRUE(m_File.GetEditState(bEdited, date));
    EXPECT_FALSE(bEdited);
    bool bBackup = false;
    EXPECT_TRUE(m_File.GetNeedBackup(bBackup));
    EXPECT_TRUE(bBackup);
    EXPECT_FALSE(testsupport::HasElement(m_File.GetStorage(), u"3899E6F2D6A74A10AD05A19DE6E9ED"));
}

TEST_F(DataFile, EditStateIsVersionFlagAndTimeStamp)
{
    ASSERT_TRUE(m_File.SetEditState(true));
    std::vector<BYTE> bytes = testsupport::StreamBytes(m_File.GetStorage(), u"EditState");
    // Version 4, flag 1 and a double of 8.
    ASSERT_EQ(bytes.size(), 13u);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 5}), "50 04 00 00 01");
    CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf(bytes));
    in.Seek(5);
    double stamp = 0;
    in >> stamp;
    // The stamp counts days, so 1.0 / 24 allows a difference of one hour.
    EXPECT_NEAR(stamp, COleDateTime::GetCurrentTime().m_dt, 1.0 / 24);
    bool bEdited = false;
    COleDateTime date;
    EXPECT_TRUE(m_File.GetEditState(bEdited, date));
    EXPECT_TRUE(bEdited);
    EXPECT_EQ(date.GetStatus(), COleDateTime::null);
    ASSERT_TRUE(m_File.SetEditState(false));
    EXPECT_TRUE(m_File.GetEditState(bEdited, date));
    EXPECT_FALSE(bEdited);
}

TEST_F(DataFile, AShortEditStateIsNotReadable)
{
    // Version and flag are there but the 8 bytes of the stamp are not. Unlike a missing stream,
    // this makes the read return false.
    testsupport::PutStream(m_File.GetStorage(), u"EditState", {0x50, 4, 0, 0, 1});
    bool bEdited = false;
    COleDateTime date;
    EXPECT_FALSE(m_File.GetEditState(bEdited, date));
}

TEST_F(DataFile, TheBackupFlagIsWrittenWhenItChanges)
{
    // A missing stream reads as due, yet setting false on a new object counts as no change. Once
    // written, false has to stay in the stream, as removing it would read as due again.
    EXPECT_TRUE(m_File.SetNeedBackup(false));
    EXPECT_FALSE(testsupport::HasElement(m_File.GetStorage(), u"NeedBackupState")) << "unchanged: nothing written";
    EXPECT_TRUE(m_File.SetNeedBackup(true));
    EXPECT_EQ(Hex(testsupport::StreamBytes(m_File.GetStorage(), u"NeedBackupState")), "01");
    EXPECT_TRUE(m_File.SetNeedBackup(false));
    bool bBackup = true;
    EXPECT_TRUE(m_File.GetNeedBackup(bBackup));
    EXPECT_FALSE(bBackup);
}

TEST_F(DataFile, TheFirstChangeMarksTheFileEditedAndDue)
{
    CQBXStreamHelper sh;
    // Creating a stream is itself the change. A missing state reads as not edited, so the true
    // found below shows that the state was written.
    EXPECT_TRUE(m_File.CreateStream(u"17", sh));
    EXPECT_TRUE(m_File.GetStorageDirty());
    bool bEdited = false, bBackup = false;
    COleDateTime date;
    m_File.GetEditState(bEdited, date);
    m_File.GetNeedBackup(bBackup);
    EXPECT_TRUE(bEdited);
    EXPECT_TRUE(bBackup);
    EXPECT_EQ(sh.GetSaveLoad(), &m_File);
}

TEST(DataFileAlone, StreamsWithoutAStorageRaise)
{
    // No storage is set here, hence no fixture. Opening or creating a stream raises, while the
    // state calls and the check for key streams answer false.
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper sh;
    EXPECT_THROW(file.OpenStream(u"MAIN", sh), CQBXException);
    EXPECT_THROW(file.CreateStream(u"MAIN", sh), CQBXException);
    bool b = false;
    COleDateTime date;
    EXPECT_FALSE(file.GetEditState(b, date));
    EXPECT_FALSE(file.SetEditState(true));
    EXPECT_FALSE(file.SetNeedBackup(true));
    EXPECT_FALSE(file.KeyStreamsExists());
}

TEST_F(DataFile, NodeStreamHeadersOfTheTreeFamily)
{
    {
        // The block ends the helper's life, and with it its hold on the stream, before the bytes
        // are read back.
        CQBXStreamHelper sh;
        ASSERT_TRUE(m_File.CreateStream(u"1", sh));
        CSaveLoad::NodeStreamHeader header;
        header.m_nType = NT_NOTE;
        header.m_nVersion = 1104;
        header.Write(sh);
        sh << std::string("content");
    }
    std::vector<BYTE> bytes = testsupport::StreamBytes(m_File.GetStorage(), u"1");
    ASSERT_EQ(bytes.size(), 16u + 4 + 16);
    // Eight zero bytes, then the type, 4, and the version, 0x450 or 1104.
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 16}), "00 00 00 00 00 00 00 00 04 00 00 00 50 04 00 00");
    CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf(bytes));
    // Only looks ahead: the position is back at 0 afterwards, so the header can still be read from
    // its start.
    EXPECT_EQ(CSaveLoad::ReadNodeStreamVersion(in), 1104);
    EXPECT_EQ(in.GetPos(), 0u);
    CSaveLoad::NodeStreamHeader back;
    back.Read(in);
    EXPECT_EQ(back.m_nType, NT_NOTE);
    EXPECT_EQ(in.GetPos(), CSaveLoad::kTreeContentStart);
}

TEST_F(DataFile, ACutNodeStreamHeaderRaises)
{
    // Ten bytes end in the middle of the type field.
    CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf({0, 0, 0, 0, 0, 0, 0, 0, 4, 0}));
    CSaveLoad::NodeStreamHeader header;
    EXPECT_THROW(header.Read(in), CQBXException);
}

class BoundDataFile : public testsupport::ModelTest {};

TEST_F(BoundDataFile, TheItemMustBeAClosedDataFile)
{
    CElement* pTopic = Make(NT_TOPIC);
    testsupport::CLogCapture log;
    // The constructor refuses an item of another type and a file item that is already open. Only
    // after SetOpen(false) is the same item accepted.
    EXPECT_THROW(CSaveLoad(pTopic, &m_Doc, true, false), CQBXException);
    auto* pFile = static_cast<CFileNode*>(Make(NT_FILE));
    pFile->SetOpen(true);
    EXPECT_THROW(CSaveLoad(pFile, &m_Doc, true, false), CQBXException);
    EXPECT_TRUE(log.HasAssertion("pFile != NULL && !pFile->IsOpen()"));
    pFile->SetOpen(false);
    CSaveLoad file(pFile, &m_Doc, true, false);
    EXPECT_TRUE(file.IsFile());
    EXPECT_EQ(file.GetSavingVersion(), 1104);
    // No stream has been read yet, so there is no version to tell; the version to save in is set
    // from the start.
    EXPECT_EQ(file.GetStreamVersion(), -1);
    EXPECT_EQ(file.GetQBX(), &m_Doc);
}

}  // namespace
