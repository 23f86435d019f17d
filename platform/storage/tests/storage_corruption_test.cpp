// Damaged compound files: each row breaks one thing in an otherwise good
// file and says what opening it must give. Nothing may crash, hang or
// allocate out of proportion to the input (the sanitizer builds check the
// latter two).
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace storagetest;

namespace {

// A good file and where its parts lie.
struct Sample {
    std::string bytes;
    std::uint32_t S = 512;

    std::uint32_t Get32(std::size_t at) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    std::uint16_t Get16(std::size_t at) const
    {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
    void Put32(std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Put16(std::size_t at, std::uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); }
    void Put64(std::size_t at, std::uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); }

    std::size_t SectorAt(std::uint32_t s) const { return static_cast<std::size_t>(s + 1) * S; }
    // Where the FAT entry of a sector lies (the FAT sectors of the header).
    std::size_t FatEntryAt(std::uint32_t s) const
    {
        std::uint32_t perSector = S / 4;
        std::uint32_t fatSector = Get32(76 + 4 * (s / perSector));
        return SectorAt(fatSector) + 4 * (s % perSector);
    }
    std::uint32_t Next(std::uint32_t s) const { return Get32(FatEntryAt(s)); }
    std::size_t EntryAt(std::uint32_t id) const
    {
        std::uint32_t perSector = S / 128;
        std::uint32_t s = Get32(48);
        for (std::uint32_t i = 0; i < id / perSector; ++i)
            s = Next(s);
        return SectorAt(s) + 128 * (id % perSector);
    }
    std::uint32_t EntryCount() const
    {
        std::uint32_t count = 0;
        for (std::uint32_t s = Get32(48); s < 0xFFFFFFFA; s = Next(s))
            count += S / 128;
        return count;
    }
    // The directory entry of an element, by name.
    std::size_t Entry(const std::u16string& name) const
    {
        for (std::uint32_t id = 0; id < EntryCount(); ++id) {
            std::size_t at = EntryAt(id);
            std::u16string stored;
            for (unsigned i = 0; i < 31; ++i) {
                char16_t c = Get16(at + 2 * i);
                if (!c)
                    break;
                stored.push_back(c);
            }
            if (stored == name && bytes[at + 66] != 0)
                return at;
        }
        ADD_FAILURE() << "no entry " << Utf16ToUtf8(name);
        return 0;
    }
    std::uint32_t IdOf(const std::u16string& name) const
    {
        std::size_t at = Entry(name);
        for (std::uint32_t id = 0; id < EntryCount(); ++id)
            if (EntryAt(id) == at)
                return id;
        return 0;
    }
    std::size_t MiniFatEntryAt(std::uint32_t m) const
    {
        std::uint32_t perSector = S / 4;
        std::uint32_t s = Get32(60);
        for (std::uint32_t i = 0; i < m / perSector; ++i)
            s = Next(s);
        return SectorAt(s) + 4 * (m % perSector);
    }
};

Sample MakeSample(ULONG sectorSize, std::size_t bigSize = 10000)
{
    const std::string path = testsupport::MakeTempFolder() + "/sample.cfb";
    {
        StoragePtr root;
        EXPECT_EQ(CreateFileWithSectors(path, kCreate, sectorSize, &root), S_OK);
        WriteStream(root.get(), "big", Pattern(bigSize, 1));
        WriteStream(root.get(), "small", Pattern(100, 2));
        StoragePtr sub = MakeStorage(root.get(), "sub");
        WriteStream(sub.get(), "inner", Pattern(5000, 3));
    }
    Sample sample;
    sample.bytes = testsupport::ReadFile(path);
    sample.S = sectorSize;
    return sample;
}

// Opens bytes from memory and, when that works, reads every stream.
HRESULT OpenAndWalk(const std::string& bytes, std::map<std::string, std::string>* contents = nullptr)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    LockBytesPtr lockBytes;
    EXPECT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &lockBytes), S_OK);
    StoragePtr root;
    HRESULT hr = StgOpenStorageOnILockBytes(lockBytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                            &root);
    if (SUCCEEDED(hr)) {
        auto seen = Contents(root.get());
        if (contents)
            *contents = seen;
    }
    return hr;
}

struct Damage {
    const char* name;
    std::function<void(Sample&)> apply;
    HRESULT expected;
};

class Damaged : public ::testing::TestWithParam<std::tuple<Damage, ULONG>> {};

TEST_P(Damaged, GivesAClearError)
{
    const auto& [damage, sectorSize] = GetParam();
    Sample sample = MakeSample(sectorSize);
    ASSERT_EQ(OpenAndWalk(sample.bytes), S_OK);
    damage.apply(sample);
    EXPECT_EQ(OpenAndWalk(sample.bytes), damage.expected);
}

const Damage kDamages[] = {
    {"NotACompoundFile", [](Sample& s) { s.bytes = "plain text, not a compound file"; }, STG_E_FILEALREADYEXISTS},
    {"EmptyInput", [](Sample& s) { s.bytes.clear(); }, STG_E_FILEALREADYEXISTS},
    {"HeaderCutShort", [](Sample& s) { s.bytes.resize(300); }, STG_E_INVALIDHEADER},
    {"UnknownMajorVersion", [](Sample& s) { s.Put16(26, 5); }, STG_E_INVALIDHEADER},
    {"SectorShiftOfTheOtherVersion", [](Sample& s) { s.Put16(30, s.S == 512 ? 12 : 9); }, STG_E_INVALIDHEADER},
    {"WrongByteOrder", [](Sample& s) { s.Put16(28, 0xFEFF); }, STG_E_INVALIDHEADER},
    {"MiniSectorShiftChanged", [](Sample& s) { s.Put16(32, 7); }, STG_E_INVALIDHEADER},
    {"MiniStreamCutoffChanged", [](Sample& s) { s.Put32(56, 2048); }, STG_E_INVALIDHEADER},
    {"FatCountPastTheFile", [](Sample& s) { s.Put32(44, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT},
    {"FatSectorPastTheFile", [](Sample& s) { s.Put32(76, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT},
    {"FatSectorListedTwice",
     [](Sample& s) {
         s.Put32(44, 2);
         s.Put32(80, s.Get32(76));
     },
     STG_E_DOCFILECORRUPT},
    {"DirectoryStartPastTheFile", [](Sample& s) { s.Put32(48, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT},
    {"DirectoryChainLoop", [](Sample& s) { s.Put32(s.FatEntryAt(s.Get32(48)), s.Get32(48)); }, STG_E_DOCFILECORRUPT},
    {"StreamChainLoop",
     [](Sample& s) {
         std::uint32_t start = s.Get32(s.Entry(u"big") + 116);
         s.Put32(s.FatEntryAt(start), start);
     },
     STG_E_DOCFILECORRUPT},
    {"StreamChainPastTheFile",
     [](Sample& s) { s.Put32(s.FatEntryAt(s.Get32(s.Entry(u"big") + 116)), 0x00FFFFF0); },
     STG_E_DOCFILECORRUPT},
    {"StreamChainEndsOnAFreeSector",
     [](Sample& s) { s.Put32(s.FatEntryAt(s.Get32(s.Entry(u"big") + 116)), 0xFFFFFFFF); },
     STG_E_DOCFILECORRUPT},
    {"StreamLongerThanItsChain", [](Sample& s) { s.Put64(s.Entry(u"big") + 120, 1000000); }, STG_E_DOCFILECORRUPT},
    {"StreamOfATerabyte",
     [](Sample& s) { s.Put64(s.Entry(u"big") + 120, s.S == 512 ? 0xFFFFFFF0ULL : 1ULL << 40); },
     STG_E_DOCFILECORRUPT},
    // A size whose sector count overflowed to zero once let an empty chain pass.
    {"StreamSizeNearTwoToTheSixtyFour", [](Sample& s) { s.Put64(s.Entry(u"big") + 120, ~0ULL); },
     STG_E_DOCFILECORRUPT},
    {"StreamsShareASector",
     [](Sample& s) { s.Put32(s.Entry(u"inner") + 116, s.Get32(s.Entry(u"big") + 116)); },
     STG_E_DOCFILECORRUPT},
    {"MiniChainLoop",
     [](Sample& s) {
         std::uint32_t start = s.Get32(s.Entry(u"small") + 116);
         s.Put32(s.MiniFatEntryAt(start), start);
     },
     STG_E_DOCFILECORRUPT},
    {"MiniSectorPastTheMiniStream", [](Sample& s) { s.Put32(s.Entry(u"small") + 116, 0x0FFFFFFF); },
     STG_E_DOCFILECORRUPT},
    {"MiniStreamLongerThanTheFile", [](Sample& s) { s.Put64(s.EntryAt(0) + 120, 0xFFFFFFC0ULL); },
     STG_E_DOCFILECORRUPT},
    {"ChildPointsBackToTheRoot", [](Sample& s) { s.Put32(s.Entry(u"sub") + 76, 0); }, STG_E_DOCFILECORRUPT},
    {"SiblingPointsToItself",
     [](Sample& s) {
         std::size_t at = s.Entry(u"small");
         s.Put32(at + 68, s.IdOf(u"small"));
     },
     STG_E_DOCFILECORRUPT},
    {"SiblingPastTheDirectory", [](Sample& s) { s.Put32(s.Entry(u"big") + 72, 100000); }, STG_E_DOCFILECORRUPT},
    {"NameLengthPastTheNameField", [](Sample& s) { s.Put16(s.Entry(u"big") + 64, 66); }, STG_E_DOCFILECORRUPT},
    {"RootEntryIsNoRoot", [](Sample& s) { s.bytes[s.EntryAt(0) + 66] = 1; }, STG_E_DOCFILECORRUPT},
    {"UnusedEntryInTheTree", [](Sample& s) { s.bytes[s.Entry(u"small") + 66] = 0; }, STG_E_DOCFILECORRUPT},
    {"RootEntryInTheTree", [](Sample& s) { s.bytes[s.Entry(u"small") + 66] = 5; }, STG_E_DOCFILECORRUPT},
    {"CutInTheMiddle", [](Sample& s) { s.bytes.resize(s.bytes.size() / 2); }, STG_E_DOCFILECORRUPT},
};

INSTANTIATE_TEST_SUITE_P(Storage, Damaged, ::testing::Combine(::testing::ValuesIn(kDamages),
                                                              ::testing::Values(ULONG{512}, ULONG{4096})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 512 ? "_512" : "_4096");
                         });

TEST(Damaged, DifatChainThatLoopsIsDamage)
{
    // Over 109 FAT sectors: the FAT continues in a DIFAT sector.
    Sample sample = MakeSample(512, 8 << 20);
    ASSERT_GT(sample.Get32(72), 0u);
    std::map<std::string, std::string> contents;
    ASSERT_EQ(OpenAndWalk(sample.bytes, &contents), S_OK);
    EXPECT_EQ(contents["big"], Pattern(8 << 20, 1));
    const std::uint32_t difat = sample.Get32(68);
    sample.Put32(44, sample.Get32(44) + 127);
    sample.Put32(sample.SectorAt(difat) + 508, difat);
    EXPECT_EQ(OpenAndWalk(sample.bytes), STG_E_DOCFILECORRUPT);
}

TEST(Damaged, LastSectorCutShortReadsAsZeros)
{
    Sample sample = MakeSample(512);
    // The last sector belongs to a stream: its tail is gone.
    sample.bytes.resize(sample.bytes.size() - 100);
    std::map<std::string, std::string> contents;
    ASSERT_EQ(OpenAndWalk(sample.bytes, &contents), S_OK);
    EXPECT_EQ(contents.size(), 4u);
}

TEST(Damaged, ASecondElementOfTheSameNameIsDropped)
{
    Sample sample = MakeSample(512);
    std::size_t at = sample.Entry(u"small");
    // "small" becomes a second "big" (a name of the same length is needed
    // for the tree to stay ordered, so "big" + padding is not possible):
    // rename both to one name instead.
    const std::u16string same = u"twin";
    for (std::size_t entry : {at, sample.Entry(u"big")}) {
        for (std::size_t i = 0; i < 5; ++i)
            sample.Put16(entry + 2 * i, i < same.size() ? same[i] : 0);
        sample.Put16(entry + 64, static_cast<std::uint16_t>((same.size() + 1) * 2));
    }
    std::map<std::string, std::string> contents;
    ASSERT_EQ(OpenAndWalk(sample.bytes, &contents), S_OK);
    EXPECT_EQ(contents.count("twin"), 1u);
    EXPECT_EQ(contents.size(), 3u);  // twin, sub/, sub/inner
}

TEST(Damaged, DamagedFilesOnDiskGiveTheSameErrors)
{
    Sample sample = MakeSample(4096);
    sample.Put32(48, 0x00FFFFFF);
    const std::string path = testsupport::MakeTempFolder() + "/broken.wd3";
    testsupport::WriteFile(path, sample.bytes);
    StoragePtr root;
    EXPECT_EQ(OpenFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, &root), STG_E_DOCFILECORRUPT);
    // The failed open left the file as it was, and unlocked.
    EXPECT_EQ(testsupport::ReadFile(path), sample.bytes);
    EXPECT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), STG_E_DOCFILECORRUPT);
}

}  // namespace
