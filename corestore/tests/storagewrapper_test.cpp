/*
 * Exercises the storage wrapper and its element iterator over compound storages held in memory.
 * Elements are created, opened, looked up and removed by name through the wrapper, and some
 * results are checked on the storage beneath it, where names are UTF-16. The tests pin down which
 * calls answer a missing element with an exception, which with an empty pointer and which with
 * nothing. A wrapper without a storage and a walk over an empty or null storage are covered as
 * well.
 */
#include "corestore/datafile/QBXStorage.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each test gets a new, empty storage, so element names can repeat from test to test.
class StorageWrapper : public ::testing::Test {
protected:
    StorageWrapper() : m_Storage(testsupport::NewMemoryStorage()) {}
    CQBXStorage m_Storage;
};

TEST_F(StorageWrapper, CreatedStreamsReplaceTheirNamesake)
{
    CComPtr<IStream> pStream = m_Storage.CreateStream("Data");
    ULONG n = 0;
    ASSERT_EQ(pStream->Write("abc", 3, &n), S_OK);
    // The first stream is let go before its name is created again, so no open stream of that name
    // is in the way.
    pStream.Release();
    pStream = m_Storage.CreateStream("Data");
    pStream.Release();
    EXPECT_TRUE(testsupport::StreamBytes(m_Storage, u"Data").empty());
    EXPECT_TRUE(m_Storage.StreamExists("Data"));
}

TEST_F(StorageWrapper, OpenStreamCreatesOnlyWhenAsked)
{
    // The capture has to exist before the failing call, as it is asked for the assertion that call
    // logs.
    testsupport::CLogCapture log;
    EXPECT_THROW(m_Storage.OpenStream("Missing", false, STGM_READ), CQBXException);
    EXPECT_TRUE(log.HasAssertion("SUCCEEDED(_hr)"));
    CComPtr<IStream> pStream = m_Storage.OpenStream("Missing", true, STGM_READWRITE);
    ASSERT_TRUE(pStream);
    STATSTG stat;
    // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
    ASSERT_EQ(pStream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
}

TEST_F(StorageWrapper, OpenStorageGivesNothingForAMissingOne)
{
    // Unlike OpenStream, which raises, this returns an empty pointer when the storage is missing
    // and may not be created.
    EXPECT_FALSE(m_Storage.OpenStorage("Attachments", false));
    CComPtr<IStorage> pChild = m_Storage.OpenStorage("Attachments", true);
    ASSERT_TRUE(pChild);
    pChild.Release();
    EXPECT_TRUE(m_Storage.StorageExists("Attachments"));
}

TEST_F(StorageWrapper, ExistenceTellsStreamsFromStorages)
{
    // The returned pointers are released at once; the elements stay in the storage.
    m_Storage.CreateStream("s").Release();
    m_Storage.CreateStorage("g").Release();
    EXPECT_TRUE(m_Storage.StreamExists("s"));
    EXPECT_FALSE(m_Storage.StorageExists("s"));
    EXPECT_TRUE(m_Storage.StorageExists("g"));
    EXPECT_FALSE(m_Storage.StreamExists("g"));
}

TEST_F(StorageWrapper, RemoveOfNothingDoesNothing)
{
    // Removing a missing name passes quietly, while DestroyElement raises for it. Remove takes
    // streams and storages alike.
    m_Storage.Remove("nothing");
    m_Storage.CreateStorage("g").Release();
    m_Storage.CreateStream("s").Release();
    m_Storage.Remove("g");
    m_Storage.Remove("s");
    EXPECT_FALSE(testsupport::HasElement(m_Storage, u"g"));
    EXPECT_FALSE(testsupport::HasElement(m_Storage, u"s"));
}

TEST_F(StorageWrapper, DestroyingAMissingElementRaises)
{
    try {
        m_Storage.DestroyElement("missing");
        // Reached only if DestroyElement returns normally, which would otherwise let the test pass
        // without any check.
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_NE(e.GetDescription().find("Cannot delete unused context stream"), std::string::npos);
    }
}

TEST(StorageWrapperEmpty, EveryOperationRaisesButCommit)
{
    CQBXStorage empty;
    EXPECT_FALSE(empty.IsValid());
    testsupport::CLogCapture log;
    EXPECT_THROW(empty.CreateStream("x"), CQBXException);
    EXPECT_TRUE(log.HasAssertion("_b"));
    EXPECT_THROW(empty.OpenStorage("x", true), CQBXException);
    EXPECT_THROW(empty.StreamExists("x"), CQBXException);
    EXPECT_THROW(empty.Remove("x"), CQBXException);
    EXPECT_THROW(empty.DestroyElement("x"), CQBXException);
    // Outside the EXPECT_THROW lines on purpose: an exception from here would fail the test.
    empty.Commit(STGC_DEFAULT);
}

TEST_F(StorageWrapper, NamesAreTheProgramsText)
{
    // Five UTF-8 bytes for three characters: the name has to survive the way to UTF-16 and back
    // unchanged.
    m_Storage.CreateStream("\xC3\xA9t\xC3\xA9").Release();
    CStorageElementItr it(m_Storage);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.GetName(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(StorageWrapper, TheWalkSeesEveryElementOnceAndEnds)
{
    for (const char* name : {"1", "2", "17N1", "Attachments"})
        m_Storage.CreateStream(name).Release();
    // The order of a walk is not fixed, so names go into a set; insert reports false for a name
    // met twice.
    std::set<std::string> seen;
    CStorageElementItr it(m_Storage);
    for (; it.IsValid(); it.Next())
        EXPECT_TRUE(seen.insert(it.GetName()).second) << it.GetName();
    EXPECT_EQ(seen, (std::set<std::string> {"1", "2", "17N1", "Attachments"}));
    // Past the end the iterator answers with an empty name instead of raising.
    EXPECT_EQ(it.GetName(), "");
    it.First();
    EXPECT_TRUE(it.IsValid()) << "First starts again";
}

TEST(StorageWalk, AnEmptyStorageIsInvalidAtOnce)
{
    CComPtr<IStorage> pStorage = testsupport::NewMemoryStorage();
    CStorageElementItr it(pStorage);
    EXPECT_FALSE(it.IsValid());
    // A null storage is accepted and gives a walk that has already ended.
    CStorageElementItr none(nullptr);
    EXPECT_FALSE(none.IsValid());
}

}  // namespace
