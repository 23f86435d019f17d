// Disk, heap and global-memory files.
#include "platform/mfcfile/afxfile.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>

namespace {

// Reads from the current position until Read returns 0, so a short read does not end the loop. The
// seven-byte chunk makes nine bytes take reads of 7 and 2 before the 0.
std::string ReadRest(CFile& file)
{
    std::string out;
    char chunk[7];
    for (UINT n; (n = file.Read(chunk, sizeof chunk)) > 0;)
        out.append(chunk, n);
    return out;
}

}  // namespace

TEST(MemFile, WritesGrowAndSeeksPastTheEndFillWithZeros)
{
    CMemFile file(4);
    file.Write("hello", 5);
    EXPECT_EQ(file.GetLength(), 5u);
    // Seeking to 8 leaves the length at 5. The write at 8 then makes it 9, with bytes 5 to 7 as
    // the zero gap.
    file.Seek(8, CFile::begin);
    file.Write("!", 1);
    EXPECT_EQ(file.GetLength(), 9u);
    file.SeekToBegin();
    // The explicit length 9 is needed because the literal holds zero bytes, at which a plain
    // string would stop.
    EXPECT_EQ(ReadRest(file), std::string("hello\0\0\0!", 9));
    file.SetLength(11);
    // The length went from 9 to 11, so two before the end is position 9 and the two bytes read are
    // the ones SetLength added.
    file.Seek(-2, CFile::end);
    EXPECT_EQ(ReadRest(file), std::string(2, '\0'));
    file.SetLength(2);
    // ReadRest stopped at 11, and cutting the file to 2 does not pull the position back.
    EXPECT_EQ(file.GetPosition(), 11u);
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

TEST(MemFile, FixedBlockRaisesDiskFullAndStaysTheCallers)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    {
        // The file works directly on the caller's array and is given no growth step, so its four
        // bytes are its content from the start and also its upper bound. The inner scope destroys
        // it before the array is looked at again.
        CMemFile file(reinterpret_cast<BYTE*>(block), sizeof block);
        EXPECT_EQ(file.GetLength(), 4u);
        EXPECT_EQ(ReadRest(file), "abcd");
        file.SeekToBegin();
        file.Write("XY", 2);
        try {
            // The position is 2 here, so three more bytes would need five in a block of four.
            file.Write("123", 3);
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::diskFull);
        }
    }
    // "cd" still in place shows that the refused write stored none of its bytes.
    EXPECT_EQ(std::string(block, 4), "XYcd");
}

TEST(SharedFile, DetachHandsOutTheGlobalBlock)
{
    CSharedFile file;
    const std::string text(5000, 'q');
    file.Write(text.data(), static_cast<UINT>(text.size()));
    // From here the test owns the block and must free it, while the file goes on as an empty one.
    HGLOBAL block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(file.GetLength(), 0u);
    // The block may be larger than the text, so the size is only a lower bound.
    ASSERT_GE(GlobalSize(block), text.size());
    EXPECT_EQ(std::memcmp(GlobalLock(block), text.data(), text.size()), 0);
    // GlobalUnlock returns FALSE when the lock count falls to zero, so this also shows that Detach
    // left no lock behind.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(SharedFile, ABlockTakenWithoutGrowingIsNeverResizedOrFreed)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), "abc", 3);
    GlobalUnlock(block);
    {
        CSharedFile file;
        // FALSE forbids growing. After the three bytes are read the position is at the end, so
        // even one more byte has no room.
        file.SetHandle(block, FALSE);
        EXPECT_EQ(ReadRest(file), "abc");
        EXPECT_THROW(file.Write("d", 1), CFileException);
    }
    // Checked after the file is destroyed: the handle must still be live and its size unchanged.
    EXPECT_EQ(GlobalSize(block), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "abc", 3), 0);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(DiskFile, CreateWriteReadAndLength)
{
    const std::string path = testsupport::MakeTempFolder() + "/f.bin";
    CFile missing;
    CFileException error;
    // A failed Open reports through its return value and the error object instead of throwing, and
    // leaves the handle null.
    EXPECT_FALSE(missing.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(missing.m_hFile, nullptr);
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
        EXPECT_NE(file.m_hFile, nullptr);
        file.Write("0123456789", 10);
        file.SetLength(4);
        EXPECT_EQ(file.GetLength(), 4u);
        file.Flush();
        file.Close();
        EXPECT_EQ(file.m_hFile, nullptr);
        // Reading a closed file throws; it does not return 0 as the end of a file would.
        EXPECT_THROW(file.Read(nullptr, 1), CFileException);
    }
    EXPECT_EQ(testsupport::ReadFile(path), "0123");
    CFile again;
    // With modeNoTruncate, modeCreate keeps a file that exists, so the four bytes are still there
    // to append to.
    ASSERT_TRUE(again.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    again.SeekToEnd();
    again.Write("xy", 2);
    again.SeekToBegin();
    EXPECT_EQ(ReadRest(again), "0123xy");
}

// One row: the modes of two opens of the same file, and whether the second succeeds while the
// first is still held.
struct ShareCase {
    const char* name;
    UINT first;
    UINT second;
    bool secondOpens;
};

class DiskFileSharing : public ::testing::TestWithParam<ShareCase> {};

// Two opens of one file, as two programs would make them.
TEST_P(DiskFileSharing, TheFirstOpensModeHoldsAgainstTheSecond)
{
    const ShareCase& row = GetParam();
    const std::string path = testsupport::MakeTempFolder() + "/shared.bin";
    testsupport::WriteFile(path, "abc");
    CFile first;
    ASSERT_TRUE(first.Open(path.c_str(), row.first));
    CFile second;
    CFileException error;
    EXPECT_EQ(second.Open(path.c_str(), row.second, &error) != FALSE, row.secondOpens);
    if (!row.secondOpens) {
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    }
    first.Close();
    // Once the first has gone nothing stands in the way.
    CFile third;
    // Where the second open succeeded it is still held here, but in those rows it denies nothing,
    // so the third may join it.
    EXPECT_TRUE(third.Open(path.c_str(), row.second));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DiskFileSharing,
    ::testing::Values(
        ShareCase{"DenyWriteLetsReadersIn", CFile::modeReadWrite | CFile::shareDenyWrite,
                  CFile::modeRead | CFile::shareDenyNone, true},
        ShareCase{"DenyWriteKeepsWritersOut", CFile::modeReadWrite | CFile::shareDenyWrite,
                  CFile::modeReadWrite | CFile::shareDenyNone, false},
        ShareCase{"AWriterKeepsOutWhoDeniesWriting", CFile::modeReadWrite | CFile::shareDenyNone,
                  CFile::modeReadWrite | CFile::shareDenyWrite, false},
        ShareCase{"AWriterLetsAReaderThatDeniesNothingIn", CFile::modeReadWrite | CFile::shareDenyNone,
                  CFile::modeRead | CFile::shareDenyNone, true},
        ShareCase{"ExclusiveKeepsReadersOut", CFile::modeRead | CFile::shareExclusive,
                  CFile::modeRead | CFile::shareDenyNone, false},
        ShareCase{"CompatibilityModeIsExclusive", CFile::modeRead, CFile::modeRead | CFile::shareDenyNone, false}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

// The superuser too is refused a file whose mode bits allow no writing.
TEST(DiskFile, AFileThatIsReadOnlyOnDiskOpensOnlyForReading)
{
    const std::string path = testsupport::MakeTempFolder() + "/ro.bin";
    testsupport::WriteFile(path, "abc");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    CFile writer;
    CFileException error;
    EXPECT_FALSE(writer.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    CFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_EQ(ReadRest(reader), "abc");
}

// Creating over a file that another open keeps refuses without emptying it.
TEST(DiskFile, ACreationThatIsRefusedLeavesTheFileWhole)
{
    const std::string path = testsupport::MakeTempFolder() + "/kept.bin";
    testsupport::WriteFile(path, "keep me");
    CFile holder;
    ASSERT_TRUE(holder.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    CFile creator;
    // The holder denies writing, so the creation must be refused before any truncation. The
    // content is compared while the holder is still open.
    EXPECT_FALSE(creator.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite));
    EXPECT_EQ(testsupport::ReadFile(path), "keep me");
}
