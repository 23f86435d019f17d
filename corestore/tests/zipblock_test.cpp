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

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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

// The texts of segments, each the size given, of words that repeat so
// that each deflates well; segment i differs from every other.
std::vector<std::string> SegmentTexts(const std::vector<std::size_t>& sizes)
{
    std::vector<std::string> texts;
    std::mt19937 random(5);
    for (std::size_t nSize : sizes) {
        std::string text = "segment " + std::to_string(texts.size()) + ": ";
        while (text.size() < nSize)
            text += "word " + std::to_string(random() % 500) + " ";
        text.resize(nSize);
        texts.push_back(text);
    }
    return texts;
}

struct SSegmented {
    std::vector<BYTE> block;
    std::shared_ptr<const CZipSegments> pMade;
};

SSegmented WriteSegments(const std::vector<std::string>& texts, std::shared_ptr<const CZipSegments> pReuse = nullptr)
{
    CZipWriter writer(std::move(pReuse));
    for (const std::string& text : texts) {
        // In two writes, the second across the writer's own buffers.
        const std::size_t nHalf = text.size() / 3;
        writer.Write(reinterpret_cast<const BYTE*>(text.data()), nHalf);
        writer.Write(reinterpret_cast<const BYTE*>(text.data()) + nHalf, text.size() - nHalf);
        writer.EndSegment();
    }
    SSegmented out;
    EXPECT_TRUE(writer.Finish(out.block));
    out.pMade = writer.TakeSegments();
    return out;
}

bool UnZipSegmentsOf(const std::vector<BYTE>& block, CRowBytes& destination, CZipSegments& segments)
{
    return UnZipSegments(std::make_shared<const std::vector<BYTE>>(block), destination, segments);
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text;
    return all;
}

// Python's zlib, the whole stream behind the marker.
std::string InflatedByPython(const std::vector<BYTE>& block)
{
    std::string folder = testsupport::MakeTempFolder("zipsegments");
    testsupport::WriteFile(folder + "/block.zlib", std::string(block.begin() + 4, block.end()));
    testsupport::WriteFile(folder + "/out", "");
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys, zlib\n"
                                       "open(sys.argv[2], 'wb').write(zlib.decompress(open(sys.argv[1], 'rb').read()))",
                                       folder + "/block.zlib", folder + "/out"},
                                      &output),
              0)
        << output;
    return testsupport::ReadFile(folder + "/out");
}

// A segmented block is one zlib stream: any reader reads it whole, and the
// segments read back from it are those written, whatever their sizes
// (none, one byte, across the writer's buffers, larger than the mean).
TEST(ZipSegments, ASegmentedBlockIsOneStreamAndGivesBackItsSegments)
{
    const std::vector<std::vector<std::size_t>> cases = {
        {1},
        {5000},
        {1, 70000, 3},
        {300000, 40000, 0, 40000, 9000},
        {100000, 100000, 100000, 100000, 100000, 100000},
    };
    for (const auto& sizes : cases) {
        const std::vector<std::string> texts = SegmentTexts(sizes);
        const std::string all = Joined(texts);
        const SSegmented written = WriteSegments(texts);
        ASSERT_NE(written.pMade, nullptr);
        std::size_t nFilled = 0;
        for (std::size_t nSize : sizes)
            nFilled += nSize > 0 ? 1 : 0;
        EXPECT_EQ(written.pMade->GetCount(), nFilled);
        ASSERT_GE(written.block.size(), 6u);
        EXPECT_EQ(Hex({written.block.begin(), written.block.begin() + 6}), "04 03 08 00 78 01");
        EXPECT_TRUE(InflatedByPython(written.block) == all) << sizes.size();
        CRowBytes back;
        ASSERT_TRUE(UnZip(written.block.data(), static_cast<unsigned long>(written.block.size()), back));
        EXPECT_TRUE(Text(back) == all);
        CZipSegments read;
        CRowBytes again;
        ASSERT_TRUE(UnZipSegmentsOf(written.block, again, read));
        EXPECT_TRUE(Text(again) == all);
        EXPECT_EQ(read.GetCount(), nFilled);
        for (const std::string& text : texts) {
            if (text.empty())
                continue;
            const CZipSegments::SKey key = CZipSegments::KeyOf(reinterpret_cast<const BYTE*>(text.data()), text.size());
            const CZipSegments::SSegment* pRead = read.Find(key);
            const CZipSegments::SSegment* pMade = written.pMade->Find(key);
            ASSERT_TRUE(pRead && pMade) << text.size();
            EXPECT_TRUE(std::equal(pRead->GetDeflated(), pRead->GetDeflated() + pRead->nLength, pMade->GetDeflated(),
                                   pMade->GetDeflated() + pMade->nLength))
                << text.size();
            EXPECT_EQ(pRead->nAdler, adler32(1, reinterpret_cast<const Bytef*>(text.data()), text.size()));
        }
    }
}

// A save after a load deflates only the segments that changed, and its
// block is the one a writer with nothing to reuse makes of the same bytes.
TEST(ZipSegments, ReusedSegmentsGiveTheBlockOfAFreshWriter)
{
    const std::vector<std::string> before = SegmentTexts({60000, 80000, 70000, 50000});
    CZipSegments read;
    {
        const SSegmented written = WriteSegments(before);
        CRowBytes back;
        ASSERT_TRUE(UnZipSegmentsOf(written.block, back, read));
    }
    auto pRead = std::make_shared<const CZipSegments>(std::move(read));
    struct SCase {
        const char* name;
        std::vector<std::string> after;
        std::size_t nTaken;
    };
    std::vector<std::string> changed = before;
    changed[1][100] = '#';
    std::vector<std::string> added = before;
    added.insert(added.begin() + 2, "a new segment");
    std::vector<std::string> removed = before;
    removed.erase(removed.begin());
    std::vector<std::string> moved = {before[3], before[0], before[2], before[1]};
    const SCase cases[] = {
        {"the same", before, 4}, {"one changed", changed, 3}, {"one added", added, 4},
        {"one removed", removed, 3}, {"reordered", moved, 4},
    };
    for (const SCase& c : cases) {
        const SSegmented reused = WriteSegments(c.after, pRead);
        const SSegmented fresh = WriteSegments(c.after);
        EXPECT_TRUE(reused.block == fresh.block) << c.name;
        ASSERT_NE(reused.pMade, nullptr);
        EXPECT_EQ(reused.pMade->CountTakenFrom(*pRead), c.nTaken) << c.name;
        EXPECT_EQ(fresh.pMade->CountTakenFrom(*pRead), 0u) << c.name;
        CRowBytes back;
        ASSERT_TRUE(UnZip(reused.block.data(), static_cast<unsigned long>(reused.block.size()), back)) << c.name;
        EXPECT_TRUE(Text(back) == Joined(c.after)) << c.name;
    }
}

// A stream whose later part refers back across a flush point (zlib's sync
// flush keeps the history) has no segment that stands alone: it is read
// whole by UnZip, and UnZipSegments keeps nothing of it. A damaged
// segmented block fails both.
TEST(ZipSegments, OnlySegmentsThatInflateAloneAreKept)
{
    const std::string part = SegmentTexts({20000})[0];
    z_stream strm {};
    ASSERT_EQ(deflateInit(&strm, 1), Z_OK);
    std::vector<BYTE> block(g_lpzsQuillboxZipHeader, g_lpzsQuillboxZipHeader + 4);
    block.resize(4 + 3 * part.size());
    strm.next_out = block.data() + 4;
    strm.avail_out = static_cast<uInt>(block.size() - 4);
    for (int nFlush : {Z_SYNC_FLUSH, Z_FINISH}) {
        strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
        strm.avail_in = static_cast<uInt>(part.size());
        ASSERT_EQ(deflate(&strm, nFlush), nFlush == Z_FINISH ? Z_STREAM_END : Z_OK);
    }
    block.resize(block.size() - strm.avail_out);
    deflateEnd(&strm);
    EXPECT_LT(block.size(), part.size()) << "the second part refers back to the first";
    CRowBytes back;
    ASSERT_TRUE(UnZip(block.data(), static_cast<unsigned long>(block.size()), back));
    EXPECT_TRUE(Text(back) == part + part);
    CZipSegments read;
    const std::string sentinel = "kept";
    read.Add(CZipSegments::KeyOf(reinterpret_cast<const BYTE*>(sentinel.data()), sentinel.size()), {});
    EXPECT_FALSE(UnZipSegmentsOf(block, back, read));
    EXPECT_FALSE(back.IsValid());
    EXPECT_EQ(read.GetCount(), 1u) << "the table is left as it was";

    std::vector<BYTE> segmented = WriteSegments(SegmentTexts({30000, 30000})).block;
    testsupport::CLogCapture log;
    for (std::size_t at : {segmented.size() - 1, segmented.size() / 2}) {
        std::vector<BYTE> damaged = segmented;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(UnZipSegmentsOf(damaged, back, read)) << at;
        EXPECT_FALSE(UnZip(damaged.data(), static_cast<unsigned long>(damaged.size()), back)) << at;
        EXPECT_FALSE(UnZipSegmentsOf({segmented.begin(), segmented.begin() + static_cast<std::ptrdiff_t>(at)}, back, read))
            << "cut at " << at;
    }
}

// A load inflates the tree whole and has its table found on a thread: the
// table holds what UnZipSegments finds in the same block, segment for
// segment, and nothing of a block UnZipSegments refuses; a table dropped
// before it was asked ends its thread.
TEST(ZipSegments, ATableFoundLaterHoldsWhatUnZipSegmentsFinds)
{
    const std::vector<BYTE> whole = WriteSegments(SegmentTexts({60000, 80000, 1, 70000})).block;
    std::vector<BYTE> damaged = whole;
    damaged[damaged.size() / 2] ^= 0x10;
    const std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3));
    struct SCase {
        const char* name;
        std::vector<BYTE> block;
        std::size_t nKept;
    };
    const SCase cases[] = {{"whole", whole, 4}, {"damaged", damaged, 0}, {"cut", cut, 0}};
    testsupport::CLogCapture log;
    for (const SCase& c : cases) {
        const auto pBlock = std::make_shared<const std::vector<BYTE>>(c.block);
        CZipSegments now;
        CRowBytes back;
        EXPECT_EQ(UnZipSegments(pBlock, back, now), c.nKept > 0) << c.name;
        const std::shared_ptr<const CZipSegments> pLater = CZipSegments::FindLater(pBlock);
        ASSERT_NE(pLater, nullptr) << c.name;
        EXPECT_EQ(pLater->GetCount(), c.nKept) << c.name;
        EXPECT_EQ(pLater->CountTakenFrom(now), c.nKept) << c.name << ": the same segments of the same block";
        (void)CZipSegments::FindLater(pBlock);
    }
}

// A segment's key is keyed by the process's own secret: not the plain
// hash anyone can compute (and so aim a collision at), yet the same for the
// same bytes and changed by any byte.
TEST(ZipSegments, AKeyIsTheProcesssOwnAndFollowsEveryByte)
{
    const std::string text = SegmentTexts({5000})[0];
    const auto* pText = reinterpret_cast<const BYTE*>(text.data());
    const CZipSegments::SKey key = CZipSegments::KeyOf(pText, text.size());
    const XXH128_hash_t plain = XXH3_128bits(pText, text.size());
    EXPECT_FALSE(key.nLow == plain.low64 && key.nHigh == plain.high64);
    EXPECT_TRUE(CZipSegments::KeyOf(pText, text.size()) == key);
    std::string changed = text;
    changed[text.size() / 2] ^= 1;
    EXPECT_FALSE(CZipSegments::KeyOf(reinterpret_cast<const BYTE*>(changed.data()), changed.size()) == key);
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
