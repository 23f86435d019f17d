// What we write, read back byte by byte with a reader of the test's own: the
// header fields, the red-black trees of the directory, the mini stream
// cutoff and the transaction counter.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace storagetest;

namespace {

// Reads the compound file format without using the storage code, so a mistake shared by its writer
// and reader still shows. Numbers are copied in the machine's byte order, which has to be
// little-endian like the file. Offsets must lie within bytes.
struct RawFile {
    std::string bytes;
    std::uint32_t S = 512;

    // The header stores the sector size as a power of two: 9 gives 512, 12 gives 4096.
    explicit RawFile(std::string b) : bytes(std::move(b)) { S = 1u << Get16(30); }
    std::uint32_t Get32(std::size_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    std::uint16_t Get16(std::size_t at) const
    {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
    std::uint64_t Get64(std::size_t at) const
    {
        std::uint64_t v;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }
    // Gives the sector that follows s in its chain. The header lists the first 109 FAT sectors;
    // the DIFAT chain lists the rest. With 512-byte sectors a FAT sector has 128 entries, so s =
    // 14000 has index 109, the first DIFAT entry, and its link is entry 48 there. Sector n starts
    // at (n + 1) * S because the header takes the first place.
    std::uint32_t Fat(std::uint32_t s) const
    {
        std::uint32_t perSector = S / 4;
        std::uint32_t index = s / perSector;
        std::uint32_t fatSector = 0;
        if (index < 109) {
            fatSector = Get32(76 + 4 * index);
        } else {
            std::uint32_t d = Get32(68);
            index -= 109;
            // The last slot of a DIFAT sector links to the next one, so it holds one FAT sector
            // number fewer than it has slots.
            while (index >= perSector - 1) {
                d = Get32((d + 1) * S + S - 4);
                index -= perSector - 1;
            }
            fatSector = Get32((d + 1) * S + 4 * index);
        }
        return Get32((fatSector + 1) * S + 4 * (s % perSector));
    }
    std::vector<std::uint32_t> Chain(std::uint32_t start) const
    {
        std::vector<std::uint32_t> chain;
        // Ends at the end-of-chain mark; the length limit stops a chain that runs in a circle.
        for (std::uint32_t s = start; s != 0xFFFFFFFE && chain.size() < 10000000; s = Fat(s))
            chain.push_back(s);
        return chain;
    }
    std::size_t Entry(std::uint32_t id) const
    {
        // Directory entries are 128 bytes, 32 to a 4096-byte sector. There, entry 33 is found in
        // the second sector of the directory chain, at offset 128.
        auto dir = Chain(Get32(48));
        return (dir[id / (S / 128)] + 1) * S + 128 * (id % (S / 128));
    }
    std::u16string Name(std::uint32_t id) const
    {
        std::size_t at = Entry(id);
        std::u16string name;
        // The stored length is in bytes and includes the closing zero: "at" has length 6, so two
        // characters are read. An unused entry of length 0 gives an empty name.
        for (unsigned i = 0; i + 1 < Get16(at + 64) / 2u; ++i)
            name.push_back(Get16(at + 2 * i));
        return name;
    }
    std::uint8_t Colour(std::uint32_t id) const { return static_cast<std::uint8_t>(bytes[Entry(id) + 67]); }
    std::uint32_t Left(std::uint32_t id) const { return Get32(Entry(id) + 68); }
    std::uint32_t Right(std::uint32_t id) const { return Get32(Entry(id) + 72); }
    std::uint32_t Child(std::uint32_t id) const { return Get32(Entry(id) + 76); }
    std::uint32_t Start(std::uint32_t id) const { return Get32(Entry(id) + 116); }
    std::uint64_t Size(std::uint32_t id) const { return Get64(Entry(id) + 120); }
};

std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return s;
}

// The directory order of the format: shorter names come first, and names of equal length compare
// in upper case. "Item7" therefore precedes "item10". Upper handles ASCII letters, which is enough
// for the names used here.
bool Less(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return Upper(a) < Upper(b);
}

// Checks a storage's tree; gives its black height, or -1 when broken.
int CheckTree(const RawFile& f, std::uint32_t node, std::vector<std::u16string>* inOrder, bool parentRed)
{
    if (node == 0xFFFFFFFF)
        return 0;
    bool red = f.Colour(node) == 0;
    if (red && parentRed)
        return -1;
    int left = CheckTree(f, f.Left(node), inOrder, red);
    inOrder->push_back(f.Name(node));
    int right = CheckTree(f, f.Right(node), inOrder, red);
    if (left < 0 || right < 0 || left != right)
        return -1;
    return left + (red ? 0 : 1);
}

std::string Written(const std::function<void(IStorage*)>& fill, ULONG sectorSize = 4096)
{
    const std::string path = testsupport::MakeTempFolder() + "/raw.cfb";
    StoragePtr root;
    EXPECT_EQ(CreateFileWithSectors(path, kCreate | STGM_TRANSACTED, sectorSize, &root), S_OK);
    fill(root.get());
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // Closes the file before its bytes are read back.
    root.Release();
    return testsupport::ReadFile(path);
}

TEST(Format, EveryStoragesChildrenFormAValidRedBlackTree)
{
    // Small counts cover the first tree shapes one by one; the larger ones lie around powers of
    // two or go deep. As 1009 is prime, i * 37 % 1009 does not repeat for i up to 999, so no two
    // names differ in case alone.
    for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257, 1000}) {
        RawFile f(Written([count](IStorage* root) {
            for (int i = 0; i < count; ++i) {
                // Names of varied length and letter case.
                std::string name = (i % 3 ? "Item" : "item") + std::to_string(i * 37 % 1009);
                WriteStream(root, name, "");
            }
        }));
        std::vector<std::u16string> names;
        std::uint32_t top = f.Child(0);
        ASSERT_NE(top, 0xFFFFFFFFu);
        EXPECT_EQ(f.Colour(top), 1) << count << " children: the tree's root must be black";
        EXPECT_GE(CheckTree(f, top, &names, false), 1) << count << " children";
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        for (std::size_t i = 1; i < names.size(); ++i)
            EXPECT_TRUE(Less(names[i - 1], names[i])) << count << " children, at " << i;
    }
}

TEST(Format, FilesHaveTheHeaderOfTheirVersion)
{
    RawFile v4(Written([](IStorage* root) { WriteStream(root, "a", Pattern(100, 1)); }, 4096));
    EXPECT_EQ(v4.Get16(26), 4);
    EXPECT_EQ(v4.Get16(30), 12);
    EXPECT_EQ(v4.Get16(32), 6);
    EXPECT_EQ(v4.Get32(56), 4096u);
    // Version 4 stores the number of directory sectors, checked here against the chain itself;
    // version 3 must leave the field zero.
    EXPECT_EQ(v4.Get32(40), v4.Chain(v4.Get32(48)).size());  // directory sector count
    EXPECT_EQ(v4.bytes.size() % 4096, 0u);
    // The rest of the header sector is zero.
    EXPECT_EQ(v4.bytes.substr(512, 4096 - 512), std::string(4096 - 512, '\0'));
    RawFile v3(Written([](IStorage* root) { WriteStream(root, "a", Pattern(100, 1)); }, 512));
    EXPECT_EQ(v3.Get16(26), 3);
    EXPECT_EQ(v3.Get16(30), 9);
    EXPECT_EQ(v3.Get32(40), 0u);
}

TEST(Format, StreamsBelowTheCutoffLiveInTheMiniStream)
{
    RawFile f(Written([](IStorage* root) {
        WriteStream(root, "below", Pattern(4095, 1));
        WriteStream(root, "at", Pattern(4096, 2));
    }));
    std::uint32_t below = 0, at = 0;
    // Entry 0 is the root, so 0 can stand for "not found" below. The two streams may sit in either
    // order among the following entries.
    for (std::uint32_t id = 1; id < 4; ++id) {
        if (f.Name(id) == u"below")
            below = id;
        if (f.Name(id) == u"at")
            at = id;
    }
    ASSERT_NE(below, 0u);
    ASSERT_NE(at, 0u);
    EXPECT_EQ(f.Size(below), 4095u);
    // The mini stream holds the small one: 64 mini sectors of its bytes.
    auto container = f.Chain(f.Start(0));
    ASSERT_FALSE(container.empty());
    EXPECT_GE(f.Size(0), 4095u);
    // The start of a small stream counts 64-byte mini sectors inside the root entry's chain, not
    // file sectors. The sum holds while that mini sector lies in the container's first sector,
    // that is, for numbers below 64.
    std::size_t offset = (container[0] + 1) * f.S + 64 * f.Start(below);
    EXPECT_EQ(f.bytes.substr(offset, 64), Pattern(4095, 1).substr(0, 64));
    auto regular = f.Chain(f.Start(at));
    ASSERT_EQ(regular.size(), 1u);
    EXPECT_EQ(f.bytes.substr((regular[0] + 1) * f.S, 4096), Pattern(4096, 2));
}

TEST(Format, EveryCommitRaisesTheTransactionCounter)
{
    const std::string path = testsupport::MakeTempFolder() + "/count.cfb";
    StoragePtr root;
    ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
    // Creation already writes a header, so its counter is the base for the comparison. The file is
    // read while root is still open, which shows that each commit reaches the disk by itself.
    std::uint32_t last = RawFile(testsupport::ReadFile(path)).Get32(52);
    for (int i = 0; i < 3; ++i) {
        WriteStream(root.get(), "s", Pattern(10, i));
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        std::uint32_t now = RawFile(testsupport::ReadFile(path)).Get32(52);
        EXPECT_EQ(now, last + 1);
        last = now;
    }
    // A commit with nothing to commit writes nothing.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(RawFile(testsupport::ReadFile(path)).Get32(52), last);
}

TEST(Format, TheFatContinuesInDifatSectorsForLargeFiles)
{
    // 512-byte sectors: 109 FAT sectors cover 6.8 MB.
    RawFile f(Written([](IStorage* root) { WriteStream(root, "large", Pattern(9 << 20, 5)); }, 512));
    // 9 MB are 18432 sectors of 512 bytes, which need at least 144 FAT sectors, 35 more than the
    // header can list. Following the chain to its full length thus has to pass through the DIFAT,
    // and the last sector's bytes show that it ended in the right place.
    EXPECT_GT(f.Get32(44), 109u);
    EXPECT_GE(f.Get32(72), 1u);
    auto chain = f.Chain(f.Start(1));
    ASSERT_EQ(chain.size(), (9u << 20) / 512);
    EXPECT_EQ(f.bytes.substr((chain.back() + 1) * 512, 512), Pattern(9 << 20, 5).substr((9 << 20) - 512));
}

}  // namespace
