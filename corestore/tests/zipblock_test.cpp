#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/datafile/ZipBlock.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::Hex;

CRowBytes Of(const std::string& text)
{
    CRowBytes bytes;
    bytes.Assign(reinterpret_cast<const BYTE*>(text.data()), text.size());
    return bytes;
}

std::string Text(const CRowBytes& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
}

// A bare zlib stream of the bytes at the level.
std::vector<BYTE> ZlibOf(const std::string& data, int level = 6)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<BYTE> out(size);
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

TEST(ZipBlock, AbcIsTheMarkerAndALevelOneZlibStream)
{
    CRowBytes zipped;
    ASSERT_TRUE(Zip(Of("abc"), zipped));
    std::vector<BYTE> bytes = zipped.ToVector();
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 6}), "04 03 08 00 78 01");
    EXPECT_TRUE(IsZipped(zipped.GetBuffer(), zipped.GetBufferSize()));
    CRowBytes back;
    ASSERT_TRUE(UnZip(zipped, back));
    EXPECT_EQ(Text(back), "abc");
}

TEST(ZipBlock, PythonsZlibReadsTheStreamBehindTheMarker)
{
    CRowBytes zipped;
    ASSERT_TRUE(Zip(Of("abc"), zipped));
    std::string folder = testsupport::MakeTempFolder("zip");
    std::vector<BYTE> bytes = zipped.ToVector();
    testsupport::WriteFile(folder + "/abc.zlib", std::string(bytes.begin() + 4, bytes.end()));
    std::string output;
    int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                      "import sys, zlib\n"
                                      "sys.stdout.write(repr(zlib.decompress(open(sys.argv[1], 'rb').read())))",
                                      folder + "/abc.zlib"},
                                     &output);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(output, "b'abc'");
}

TEST(ZipBlock, AMegabyteOfZerosRoundTrips)
{
    std::string zeros(1 << 20, '\0');
    CRowBytes zipped;
    ASSERT_TRUE(Zip(Of(zeros), zipped));
    EXPECT_LT(zipped.GetBufferSize(), 10000u);
    CRowBytes back;
    ASSERT_TRUE(UnZip(zipped, back));
    EXPECT_TRUE(Text(back) == zeros);
}

// The output space grows from twice the input as the inflating goes, by a
// guess from the part read: a text that shrinks far less at its end than at
// its start is guessed short again and again, and comes back whole.
TEST(ZipBlock, ALargeBlockThatShrinksUnevenlyComesBackWhole)
{
    for (std::size_t nSize : {zipblock::kMaxUnzippedSize - 1, zipblock::kMaxUnzippedSize}) {
        std::string data(nSize, 'z');
        std::mt19937 random(7);
        for (std::size_t i = nSize - (1 << 20); i < nSize; ++i)
            data[i] = static_cast<char>('a' + random() % 26);
        CRowBytes zipped;
        ASSERT_TRUE(Zip(Of(data), zipped)) << nSize;
        CRowBytes back;
        ASSERT_TRUE(UnZip(zipped, back)) << nSize;
        EXPECT_EQ(back.GetBufferSize(), nSize);
        EXPECT_TRUE(Text(back) == data) << nSize;
    }
}

TEST(ZipBlock, BytesBehindTheStreamAreIgnored)
{
    CRowBytes zipped;
    ASSERT_TRUE(Zip(Of("some text to keep"), zipped));
    std::vector<BYTE> bytes = zipped.ToVector();
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    CRowBytes back;
    ASSERT_TRUE(UnZip(bytes.data(), static_cast<unsigned long>(bytes.size()), back));
    EXPECT_EQ(Text(back), "some text to keep");
}

TEST(ZipBlock, DataThatDoesNotShrinkIsNotZipped)
{
    // Random bytes: deflate stores them, and the block headers of two
    // megabytes pass the 96 bytes of room.
    std::mt19937 random(7);
    std::string noise(2 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    CRowBytes zipped;
    testsupport::CLogCapture log;
    EXPECT_FALSE(Zip(Of(noise), zipped));
    EXPECT_FALSE(zipped.IsValid()) << "the destination is emptied";
}

// The threads of this process.
std::size_t CountThreads()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A large tree is deflated by the writer's own thread while it is encoded;
// that thread must end with the writer, finished or given up.
TEST(ZipWriter, ItsThreadEndsWhenTheWriterFinishesOrIsDestroyed)
{
    const std::string text(2u << 20, 'x');
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    // A sanitizer starts a thread of its own at the process's first one: a
    // thread made and joined first leaves only the writer's to count.
    std::thread([] {}).join();
    const std::size_t nBefore = CountThreads();
    for (bool bFinish : {true, false}) {
        {
            CZipWriter writer;
            writer.Write(p, text.size());
            EXPECT_EQ(CountThreads(), nBefore + 1) << "the bytes went to a thread of the writer";
            if (bFinish) {
                std::vector<BYTE> block;
                ASSERT_TRUE(writer.Finish(block));
                CRowBytes back;
                ASSERT_TRUE(UnZip(block.data(), static_cast<unsigned long>(block.size()), back));
                EXPECT_TRUE(Text(back) == text);
                EXPECT_EQ(CountThreads(), nBefore) << "finished";
            }
        }
        EXPECT_EQ(CountThreads(), nBefore) << (bFinish ? "finished" : "destroyed unfinished");
    }
}

// Pieces of every size, across the writer's own buffer, make the block
// Zip makes of all the bytes at once; bytes that do not shrink, or none,
// make no block, as with Zip.
TEST(ZipWriter, PiecesGiveTheBlockZipGivesOfTheWhole)
{
    std::mt19937 random(11);
    std::string text;
    while (text.size() < (3u << 20))
        text += "record " + std::to_string(random() % 100000) + " of a tree, ";
    CRowBytes whole;
    ASSERT_TRUE(Zip(Of(text), whole));
    for (std::size_t nPiece : {1u, 1000u, 65536u, 65537u, 1u << 20}) {
        CZipWriter writer;
        const auto* p = reinterpret_cast<const BYTE*>(text.data());
        for (std::size_t at = 0; at < text.size(); at += nPiece)
            writer.Write(p + at, std::min(nPiece, text.size() - at));
        EXPECT_EQ(writer.GetInputSize(), text.size());
        std::vector<BYTE> block;
        ASSERT_TRUE(writer.Finish(block)) << nPiece;
        CRowBytes back;
        ASSERT_TRUE(UnZip(block.data(), static_cast<unsigned long>(block.size()), back)) << nPiece;
        EXPECT_TRUE(Text(back) == text) << nPiece;
        EXPECT_TRUE(block == whole.ToVector()) << nPiece;
        EXPECT_FALSE(writer.Finish(block)) << "a finished writer gives no second block";
    }

    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    testsupport::CLogCapture log;
    CZipWriter noisy;
    noisy.Write(reinterpret_cast<const BYTE*>(noise.data()), noise.size());
    std::vector<BYTE> block;
    EXPECT_FALSE(noisy.Finish(block));
    EXPECT_TRUE(block.empty());
    CZipWriter idle;
    EXPECT_FALSE(idle.Finish(block));
}

TEST(ZipBlock, TheMarkerTestNeedsNineBytesAndAZlibHeader)
{
    const BYTE eight[] = {4, 3, 8, 0, 0x78, 1, 0, 0};
    EXPECT_FALSE(IsZipped(eight, 8));
    const BYTE nine[] = {4, 3, 8, 0, 0x78, 1, 0, 0, 0};
    EXPECT_TRUE(IsZipped(nine, 9));
    const BYTE badCheck[] = {4, 3, 8, 0, 0x78, 2, 0, 0, 0};
    EXPECT_FALSE(IsZipped(badCheck, 9));
    const BYTE bigWindow[] = {4, 3, 8, 0, 0x88, 0x15, 0, 0, 0};   // window field 8
    EXPECT_FALSE(IsZipped(bigWindow, 9));
    const BYTE bare[] = {0x78, 0x9C, 0, 0, 0};
    EXPECT_TRUE(IsZippedWithoutMarker(bare, 5));
    EXPECT_FALSE(IsZippedWithoutMarker(bare, 4));
}

TEST(ZipBlock, OutputThatFillsTheSpaceExactlyIsKept)
{
    // Twice the input is the first output space: 80 bytes of "ab" inflate
    // from a block of 40 bytes when that is how long the block is.
    for (std::size_t n = 1; n < 400; ++n) {
        std::string data;
        for (std::size_t i = 0; i < n; ++i)
            data.push_back(static_cast<char>('a' + (i * 7) % 26));
        std::vector<BYTE> bare = ZlibOf(data, 1);
        std::vector<BYTE> marked(g_lpzsQuillboxZipHeader, g_lpzsQuillboxZipHeader + 4);
        marked.insert(marked.end(), bare.begin(), bare.end());
        CRowBytes back;
        ASSERT_TRUE(UnZip(marked.data(), static_cast<unsigned long>(marked.size()), back)) << n;
        ASSERT_EQ(Text(back), data) << n;
        CRowBytes source;
        source.Assign(bare.data(), bare.size());
        ASSERT_TRUE(UnZipWithoutMarker(source, back)) << n;
        ASSERT_EQ(Text(back), data) << n;
    }
}

TEST(ZipBlock, DamagedBlocksFailWithTheDestinationEmptied)
{
    CRowBytes zipped;
    std::string text(5000, 'q');
    for (std::size_t i = 0; i < text.size(); i += 3)
        text[i] = static_cast<char>('a' + i % 17);
    ASSERT_TRUE(Zip(Of(text), zipped));
    std::vector<BYTE> bytes = zipped.ToVector();
    testsupport::CLogCapture log;
    CRowBytes back = Of("left over");
    EXPECT_FALSE(UnZip(bytes.data(), static_cast<unsigned long>(bytes.size() / 2), back)) << "cut short";
    EXPECT_FALSE(back.IsValid());
    bytes[10] ^= 0xFF;
    bytes[11] ^= 0x55;
    back = Of("left over");
    EXPECT_FALSE(UnZip(bytes.data(), static_cast<unsigned long>(bytes.size()), back)) << "corrupted";
    EXPECT_FALSE(back.IsValid());
    EXPECT_FALSE(UnZip(zipped, zipped));
    CRowBytes empty;
    EXPECT_FALSE(Zip(empty, back));
    EXPECT_FALSE(UnZip(empty, back));
}

TEST(RowBytes, AnEmptyBufferIsFourZeroBytes)
{
    CQBXStreamHelper sh(nullptr, testsupport::NewMemoryStream());
    CRowBytes().Save(sh);
    Of("xy").Save(sh);
    EXPECT_EQ(Hex(testsupport::BytesOf(sh.GetStream())), "00 00 00 00 02 00 00 00 78 79");
    sh.Seek(0);
    CRowBytes kept = Of("kept");
    kept.Load(sh);
    EXPECT_EQ(Text(kept), "kept") << "a count of 0 leaves the buffer as it is";
    kept.Load(sh);
    EXPECT_EQ(Text(kept), "xy");
}

TEST(RowBytes, ACountBeyondTheStreamRaisesBeforeAllocating)
{
    // A read short of what was asked is asserted on the way.
    const testsupport::CExpectedAssertions shortRead({"nRead==dwSize"},
                                                     testsupport::CExpectedAssertions::Match::Whole);
    CQBXStreamHelper sh(nullptr, testsupport::MemoryStreamOf({0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3}));
    CRowBytes bytes = Of("kept");
    EXPECT_THROW(bytes.Load(sh), CQBXException);
    EXPECT_EQ(Text(bytes), "kept");
    CQBXStreamHelper negative(nullptr, testsupport::MemoryStreamOf({0xFF, 0xFF, 0xFF, 0xFF}));
    bytes.Load(negative);
    EXPECT_EQ(Text(bytes), "kept");
}

}  // namespace
