/*
 * Exercises the file-backed IStream on real files in a temporary folder, then the file class that
 * wraps such a stream, and last the forwarding of login questions to a registered client. Results
 * are checked twice where it matters: by the returned code and by reading the file back through
 * separate helpers. A stream is released before such a reading when its last change has to be on
 * disk. Refusals by the disk are produced with a failing file system that is installed for one
 * scope only.
 */
#include "corestore/datafile/FileStream.h"
#include "corestore/managers/UserRequestMgr.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/kernelobjects.h"
#include "platform/wintypes/unicode.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FileStreams : public ::testing::Test {
protected:
    FileStreams() : m_Folder(testsupport::MakeTempFolder("fs")) {}
    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }
    std::string m_Folder;
};

// A failed open must have no side effect: the out pointer stays empty and no file appears under
// the name.
TEST_F(FileStreams, AMissingFileDoesNotOpenForReading)
{
    CComPtr<IStream> pStream;
    EXPECT_EQ(CreateFileStream(Path("missing").c_str(), STGM_READ, &pStream), E_FAIL);
    EXPECT_FALSE(pStream);
    EXPECT_FALSE(testsupport::FileExists(Path("missing")));
}

TEST_F(FileStreams, CreateMakesAnEmptyFile)
{
    testsupport::WriteFile(Path("old"), "previous contents");
    CComPtr<IStream> pStream;
    // STGM_CREATE replaces an existing file, so the 17 old characters are gone and the size is 0
    // before anything is written.
    ASSERT_EQ(CreateFileStream(Path("old").c_str(), STGM_CREATE | STGM_READWRITE, &pStream), S_OK);
    STATSTG stat;
    ASSERT_EQ(pStream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(Utf16ToUtf8(stat.pwcsName), Path("old"));
    EXPECT_EQ(stat.grfMode, STGM_CREATE | STGM_READWRITE);
    EXPECT_NE(stat.mtime.ToUInt64(), 0u);
    // Stat allocates the name when it is asked for with STATFLAG_DEFAULT, and the caller has to
    // free it.
    CoTaskMemFree(stat.pwcsName);
}

TEST_F(FileStreams, ReadWriteSeekAndSize)
{
    CComPtr<IStream> pStream;
    ASSERT_EQ(CreateFileStream(Path("f").c_str(), STGM_CREATE | STGM_READWRITE, &pStream), S_OK);
    ULONG n = 0;
    ASSERT_EQ(pStream->Write("hello world", 11, &n), S_OK);
    EXPECT_EQ(n, 11u);
    LARGE_INTEGER six {};
    six.QuadPart = 6;
    ULARGE_INTEGER pos {};
    ASSERT_EQ(pStream->Seek(six, STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    char buffer[16] = {};
    // Asks for 16 bytes with only 5 left after position 6. A short read is still S_OK, so callers
    // must go by the count and not by the code.
    ASSERT_EQ(pStream->Read(buffer, 16, &n), S_OK);
    EXPECT_EQ(std::string(buffer, n), "world");
    ULARGE_INTEGER five {};
    five.QuadPart = 5;
    // Cuts the file while the position stands at 11, beyond the new end; "hello" remains.
    ASSERT_EQ(pStream->SetSize(five), S_OK);
    pStream.Release();
    EXPECT_EQ(testsupport::ReadFile(Path("f")), "hello");
    EXPECT_EQ(CreateFileStream(Path("f").c_str(), STGM_READ, nullptr), STG_E_INVALIDPOINTER);
}

TEST_F(FileStreams, WritesAndSizesTheDiskRefusesFailAndMoveNothing)
{
    CComPtr<IStream> pStream;
    ASSERT_EQ(CreateFileStream(Path("f").c_str(), STGM_CREATE | STGM_READWRITE, &pStream), S_OK);
    ULONG n = 0;
    ASSERT_EQ(pStream->Write("kept", 4, &n), S_OK);
    // Fails from the first matching step on, and for good. Only writing and resizing are matched,
    // so opening and seeking still work and the test can look at the position afterwards.
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::ForGood,
                                       testsupport::EFileStep::Write | testsupport::EFileStep::Resize);
    {
        testsupport::CInstalledFileSystem installed(fs);
        CComPtr<IStream> pOther;
        ASSERT_EQ(CreateFileStream(Path("f").c_str(), STGM_READWRITE, &pOther), S_OK);
        EXPECT_EQ(pOther->Write("lost", 4, &n), E_FAIL);
        // n still held 4 from the earlier write, so the zero shows that a failed write sets the
        // count.
        EXPECT_EQ(n, 0u);
        ULARGE_INTEGER size {};
        EXPECT_EQ(pOther->SetSize(size), E_FAIL);
        LARGE_INTEGER zero {};
        ULARGE_INTEGER pos {};
        // A move by zero from the current position only reports where the stream stands.
        ASSERT_EQ(pOther->Seek(zero, STREAM_SEEK_CUR, &pos), S_OK);
        EXPECT_EQ(pos.QuadPart, 0u);
    }
    // One refused write and one refused resize; a silent second attempt by the stream would raise
    // the number.
    EXPECT_EQ(fs.GetFailures(), 2);
    EXPECT_EQ(testsupport::ReadFile(Path("f")), "kept");
}

TEST_F(FileStreams, AReadOnlyStreamRefusesWrites)
{
    testsupport::WriteFile(Path("ro"), "abc");
    CComPtr<IStream> pStream;
    ASSERT_EQ(CreateFileStream(Path("ro").c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, &pStream), S_OK);
    ULONG n = 0;
    EXPECT_EQ(pStream->Write("x", 1, &n), E_FAIL);
    EXPECT_EQ(testsupport::ReadFile(Path("ro")), "abc");
}

TEST_F(FileStreams, CopyToMovesTheFileIntoAStreamInChunks)
{
    std::string content(25000, '\0');
    // 251 is prime, so the pattern does not line up with the usual block sizes, and a chunk that
    // was lost, repeated or misplaced would change the content.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    testsupport::WriteFile(Path("src"), content);
    CComPtr<IStream> pFile;
    ASSERT_EQ(CreateFileStream(Path("src").c_str(), STGM_READ, &pFile), S_OK);
    CComPtr<IStream> pMemory = testsupport::NewMemoryStream();
    ULARGE_INTEGER all {}, read {}, written {};
    // Asks for 1048576 bytes although the source has 25000. Reaching the end early is a success,
    // and both counts give what was really copied.
    all.QuadPart = 1u << 20;
    ASSERT_EQ(pFile->CopyTo(pMemory, all, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, content.size());
    EXPECT_EQ(written.QuadPart, content.size());
    std::vector<BYTE> bytes = testsupport::BytesOf(pMemory);
    // Compares inside EXPECT_TRUE so that a failure does not print 25000 bytes twice.
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == content);
    EXPECT_EQ(pFile->CopyTo(nullptr, all, nullptr, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(pFile->Commit(STGC_DEFAULT), STG_E_UNIMPLEMENTEDFUNCTION);
    IStream* pClone = nullptr;
    EXPECT_EQ(pFile->Clone(&pClone), STG_E_UNIMPLEMENTEDFUNCTION);
}

TEST_F(FileStreams, AStreamFileCanDeleteItsFileOnClose)
{
    testsupport::WriteFile(Path("temp"), "x");
    CStreamFile file;
    // The delete flag travels in the same argument as the STGM mode bits and is removed before the
    // stream is created, as the grfMode check shows.
    ASSERT_TRUE(file.Open(Path("temp").c_str(), STGM_READ | CStreamFile::kDeleteOnClose, nullptr));
    STATSTG stat;
    // STATFLAG_NONAME leaves the name out, so there is nothing to free here.
    ASSERT_EQ(file.GetStream()->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.grfMode, STGM_READ) << "the delete bit is not passed on";
    file.Close();
    EXPECT_FALSE(testsupport::FileExists(Path("temp")));

    testsupport::WriteFile(Path("kept"), "x");
    // The same object is opened again after Close, and without the flag this file must stay: the
    // wish to delete belongs to one opening and is not carried over.
    ASSERT_TRUE(file.Open(Path("kept").c_str(), STGM_READ, nullptr));
    file.Close();
    EXPECT_TRUE(testsupport::FileExists(Path("kept")));
}

TEST_F(FileStreams, AFailedOpenReportsItsCode)
{
    CStreamFile file;
    CFileException error;
    // Clears the thread's error first, so the code found at the end must come from this Open. The
    // failure is reported in both places, the exception object and the last error.
    SetLastError(0);
    EXPECT_FALSE(file.Open(Path("missing").c_str(), STGM_READ, &error));
    EXPECT_EQ(error.m_hResult, E_FAIL);
    EXPECT_EQ(error.m_strFileName, Path("missing"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_FAIL));
}

TEST_F(FileStreams, CopyStreamWithRewindCutsALongerDestination)
{
    CComPtr<IStream> pSource = testsupport::MemoryStreamOf({1, 2, 3});
    testsupport::WriteFile(Path("dst"), "a much longer old content");
    CComPtr<IStream> pDestination;
    ASSERT_EQ(CreateFileStream(Path("dst").c_str(), STGM_READWRITE, &pDestination), S_OK);
    // With rewind the copy starts at the beginning of the destination and then cuts it. Without
    // the cut, the 3 new bytes would be followed by the other 22 of the old 25.
    EXPECT_TRUE(CStreamFile::CopyStream(pSource, pDestination, true));
    pDestination.Release();
    EXPECT_EQ(testsupport::ReadFile(Path("dst")), std::string("\x01\x02\x03"));
    testsupport::CLogCapture log;
    EXPECT_FALSE(CStreamFile::CopyStream(pSource, nullptr, true));
    EXPECT_TRUE(log.HasAssertion("NULL != lpDst"));
}

TEST_F(FileStreams, CopyStreamWithoutRewindAppends)
{
    CComPtr<IStream> pSource = testsupport::MemoryStreamOf({7, 8});
    CComPtr<IStream> pDestination = testsupport::MemoryStreamOf({1});
    LARGE_INTEGER zero {};
    // Without rewind the copy writes at the destination's current position, so the test has to
    // move it to the end. Left at the start, it would overwrite the first byte.
    pDestination->Seek(zero, STREAM_SEEK_END, nullptr);
    EXPECT_TRUE(CStreamFile::CopyStream(pSource, pDestination, false));
    EXPECT_EQ(testsupport::Hex(testsupport::BytesOf(pDestination)), "01 07 08");
}

// Keeps the user name it was handed before overwriting it, so the test can check the values going
// in as well as those coming back through the references.
class CAnsweringClient : public CRemoteFileUserRequestClient {
public:
    bool ConfirmAuthentication(std::string& user, bool& bFlag, std::string& password) override
    {
        seen = user;
        user = "carol";
        password = "secret";
        bFlag = true;
        return true;
    }
    std::string seen;
};

// Without a client the request is logged as an assertion and throws. The user name is still
// "asked" afterwards, which the client confirms on the second call. The manager works with the
// client object it was given, not a copy, since seen is filled in that very object; the client
// therefore has to exist while requests are fired.
TEST(UserRequests, AreForwardedToTheClient)
{
    CUserRequestMgr manager;
    std::string user = "asked", password;
    bool bFlag = false;
    testsupport::CLogCapture log;
    EXPECT_THROW(manager.FireConfirmAuthentication(user, bFlag, password), CQBXException);
    EXPECT_TRUE(log.HasAssertion("NULL != GetRemoteFileUserRequestClient()"));
    CAnsweringClient client;
    manager.SetRemoteFileUserRequestClient(&client);
    EXPECT_TRUE(manager.FireConfirmAuthentication(user, bFlag, password));
    EXPECT_EQ(client.seen, "asked");
    EXPECT_EQ(user, "carol");
    EXPECT_EQ(password, "secret");
    EXPECT_TRUE(bFlag);
}

}  // namespace
