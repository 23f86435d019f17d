// Damaged compound files: each row breaks one thing in an otherwise good
// file and says what opening it must give, which check must find it and at
// which offset of the file. Nothing may crash, hang or allocate out of
// proportion to the input (the sanitizer builds check the latter two).
#include "platform/logbook/logbook.h"
#include "platform/storage/damage_p.h"
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

using namespace storagetest;

namespace storage {
// Failures show the check's text.
void PrintTo(DamageCheck check, std::ostream* out)
{
    *out << DamageCheckText(check);
}
}  // namespace storage

namespace {

// A good file and where its parts lie.
struct Sample {
    std::string bytes;
    // Sector size in bytes. MakeSample sets it to the size the file was made with; a test that
    // fills in bytes by hand gets 512 and must have made its file that way.
    std::uint32_t S = 512;

    // The Get and Put helpers go through memcpy because a field need not be aligned in the string.
    // They use the host's byte order, which fits the little-endian format on a little-endian host,
    // and they check no bounds: the whole field must lie inside bytes.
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

    // The header takes up one whole sector in front of sector 0, hence the + 1. With 4096-byte
    // sectors, sector 2 starts at 3 * 4096 = 12288.
    std::size_t SectorAt(std::uint32_t s) const { return static_cast<std::size_t>(s + 1) * S; }
    // Where the FAT entry of a sector lies (the FAT sectors of the header).
    std::size_t FatEntryAt(std::uint32_t s) const
    {
        // A FAT entry is four bytes, so a 512-byte sector holds 128 of them. Sector 130 is then
        // entry 2 of the second FAT sector, whose number the header keeps at 80. The lookup holds
        // only for FAT sectors listed in the header itself, not for those listed in a DIFAT
        // sector.
        std::uint32_t perSector = S / 4;
        std::uint32_t fatSector = Get32(76 + 4 * (s / perSector));
        return SectorAt(fatSector) + 4 * (s % perSector);
    }
    std::uint32_t Next(std::uint32_t s) const { return Get32(FatEntryAt(s)); }
    std::size_t EntryAt(std::uint32_t id) const
    {
        // Directory entries are 128 bytes, 4 or 32 to a sector. The directory's sectors need not
        // be neighbours, so the walk starts at the sector named at 48 and follows the FAT. With
        // 512-byte sectors, entry 6 is one link on and 2 * 128 bytes in.
        std::uint32_t perSector = S / 128;
        std::uint32_t s = Get32(48);
        for (std::uint32_t i = 0; i < id / perSector; ++i)
            s = Next(s);
        return SectorAt(s) + 128 * (id % perSector);
    }
    std::uint32_t EntryCount() const
    {
        std::uint32_t count = 0;
        // Values from 0xFFFFFFFA up are marks and not sector numbers, so they end the walk. A
        // chain that loops would never end it: look entries up before damaging the directory
        // chain. The count covers whole sectors, unused entries included.
        for (std::uint32_t s = Get32(48); s < 0xFFFFFFFA; s = Next(s))
            count += S / 128;
        return count;
    }
    // The directory entry of an element, by name.
    std::size_t Entry(const std::u16string& name) const
    {
        // The directory is searched from front to back and not through the tree, so "inner" is
        // found without going through "sub". Case matters, and of two equal names the one with the
        // lower id wins.
        for (std::uint32_t id = 0; id < EntryCount(); ++id) {
            std::size_t at = EntryAt(id);
            std::u16string stored;
            // The name field has room for 31 units and a terminator. Reading stops at the first
            // zero and ignores the length field at 64.
            for (unsigned i = 0; i < 31; ++i) {
                char16_t c = Get16(at + 2 * i);
                if (!c)
                    break;
                stored.push_back(c);
            }
            // The byte at 66 is the entry's type. Zero marks an unused entry, which must not
            // match.
            if (stored == name && bytes[at + 66] != 0)
                return at;
        }
        // This records a failure but does not stop the test. The caller goes on with offset 0, the
        // start of the header, so later mismatches in the same test may only follow from this one.
        ADD_FAILURE() << "no entry " << Utf16ToUtf8(name);
        return 0;
    }
    std::uint32_t IdOf(const std::u16string& name) const
    {
        // Links between entries hold ids and not offsets, so the offset is turned back into an id
        // by comparing positions. A missing name gives 0, which is also the root's id.
        std::size_t at = Entry(name);
        for (std::uint32_t id = 0; id < EntryCount(); ++id)
            if (EntryAt(id) == at)
                return id;
        return 0;
    }
    std::size_t MiniFatEntryAt(std::uint32_t m) const
    {
        // The mini FAT lies in ordinary sectors, chained through the FAT from the sector named at
        // 60. Its entries are numbered by mini sector, so m must come from a stream below the
        // 4096-byte cutoff.
        std::uint32_t perSector = S / 4;
        std::uint32_t s = Get32(60);
        for (std::uint32_t i = 0; i < m / perSector; ++i)
            s = Next(s);
        return SectorAt(s) + 4 * (m % perSector);
    }
};

// The sizes lie on both sides of the 4096-byte cutoff. "big" and "inner" get sectors of their own,
// for 10000 bytes 20 sectors of 512 or 3 of 4096, while "small" goes to the mini stream. So damage
// to either kind of chain has a stream to hit.
Sample MakeSample(ULONG sectorSize, std::size_t bigSize = 10000)
{
    const std::string path = testsupport::MakeTempFolder() + "/sample.cfb";
    {
        // The storages are released at the end of this block, before the file is read back, so
        // that the bytes are those of a finished file.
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
    // Empty input has nothing to copy, and a block of no bytes is not locked.
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    LockBytesPtr lockBytes;
    // TRUE makes the lock bytes the owner of the block, which they free with their last release,
    // so there is no GlobalFree here. They are declared before root and therefore outlive it.
    EXPECT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &lockBytes), S_OK);
    StoragePtr root;
    HRESULT hr = StgOpenStorageOnILockBytes(lockBytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                            &root);
    if (SUCCEEDED(hr)) {
        // The streams are read even when the caller does not want the contents, so that a sample
        // which opens but cannot be read shows up too. After a failed open, contents is left as it
        // was.
        auto seen = Contents(root.get());
        if (contents)
            *contents = seen;
    }
    return hr;
}

using storage::DamageCheck;
using Offset = std::function<std::uint64_t(const Sample&)>;

Offset At(std::uint64_t offset)
{
    // For header fields, which lie at the same place whatever the sector size.
    return [offset](const Sample&) { return offset; };
}

// One row of the table. apply changes the sample in place, and an empty offset means that no
// position is compared. Rows that end in DamageCheck::None are refused as not being a compound
// file at all, and leave no damage behind.
struct Damage {
    const char* name;
    std::function<void(Sample&)> apply;
    HRESULT expected;
    DamageCheck check = DamageCheck::None;
    Offset offset;  // of the defect, found in the good file
};

// The description the thread's error slot must hold after the open, and the
// trace line: empty when nothing was damaged.
std::string PendingDescription()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the object out of the thread's slot. A second call without a new error in
    // between gives the empty string, so each test asks once per open.
    if (GetErrorInfo(0, &info) != S_OK)
        return {};
    // The error object takes over the reference and releases it. E_FAIL is only a filler, since
    // nothing but the description is used.
    _com_error error(E_FAIL, info);
    return error.Description();
}

class Damaged : public ::testing::TestWithParam<std::tuple<Damage, ULONG>> {};

TEST_P(Damaged, GivesAClearError)
{
    const auto& [damage, sectorSize] = GetParam();
    Sample sample = MakeSample(sectorSize);
    // The untouched sample must open first. Otherwise an error further down could come from the
    // writer and not from the damage.
    ASSERT_EQ(OpenAndWalk(sample.bytes), S_OK);
    EXPECT_EQ(storage::LastDamage().check, DamageCheck::None);
    // This must run before apply. The lookups go through the very names, links and chains that the
    // damage overwrites, and for "CutInTheMiddle" they need the full length of the file.
    const std::uint64_t offset = damage.offset ? damage.offset(sample) : 0;
    damage.apply(sample);
    std::vector<std::string> traced;
    HRESULT hr;
    {
        // The sink lives only in this block, so it collects lines from the damaged open and none
        // from making the sample or from the good open before it.
        logbook::CSinkToken sink([&](const logbook::Line& line) { traced.push_back(line.text); });
        hr = OpenAndWalk(sample.bytes);
    }
    EXPECT_EQ(hr, damage.expected);
    const storage::DamageRecord found = storage::LastDamage();
    EXPECT_EQ(found.check, damage.check);
    // These inputs are refused without being called damaged, so the error slot must be empty, and
    // there is no offset or text to compare.
    if (damage.check == DamageCheck::None) {
        EXPECT_EQ(PendingDescription(), "");
        return;
    }
    if (damage.offset) {
        EXPECT_EQ(found.offset, offset) << std::hex << "0x" << found.offset << " instead of 0x" << offset;
    }
    // One text has to appear in three places: built from the record, in the error slot and in the
    // trace. The trace adds a newline and must hold that line once and nothing else, so a second
    // report for the same open fails the test.
    const std::string line = storage::DescribeDamage(found);
    EXPECT_EQ(line.rfind("The compound file is damaged: ", 0), 0u) << line;
    EXPECT_EQ(PendingDescription(), line);
    EXPECT_EQ(traced, std::vector<std::string>{line + "\n"});
}

// Gives the place of a field in the file, which is what a damage record reports. Fields used in
// the table: 64 name length, 66 type, 68 and 72 siblings, 76 child, 116 start sector, 120 size.
std::uint64_t FieldOf(const Sample& s, const std::u16string& name, unsigned field)
{
    return s.Entry(name) + field;
}

std::uint64_t StartOf(const Sample& s, const std::u16string& name)
{
    // The start field counts mini sectors for a stream below the cutoff and ordinary sectors for
    // others. So "small" goes with MiniFatEntryAt and "big" with FatEntryAt.
    return s.Get32(s.Entry(name) + 116);
}

// Every row runs with both sector sizes, so places behind the header are looked up and never
// written as fixed numbers. "StreamLongerThanItsChain" adds s.S for the same reason: 10000 bytes
// fill 20 sectors of 512 and 10512 need 21, while with 4096 it is 3 against 4.
const Damage kDamages[] = {
    {"NotACompoundFile", [](Sample& s) { s.bytes = "plain text, not a compound file"; }, STG_E_FILEALREADYEXISTS,
     DamageCheck::None, nullptr},
    {"EmptyInput", [](Sample& s) { s.bytes.clear(); }, STG_E_FILEALREADYEXISTS, DamageCheck::None, nullptr},
    {"HeaderCutShort", [](Sample& s) { s.bytes.resize(300); }, STG_E_INVALIDHEADER, DamageCheck::HeaderCutShort,
     At(300)},
    {"UnknownMajorVersion", [](Sample& s) { s.Put16(26, 5); }, STG_E_INVALIDHEADER, DamageCheck::UnknownMajorVersion,
     At(26)},
    {"SectorShiftOfTheOtherVersion", [](Sample& s) { s.Put16(30, s.S == 512 ? 12 : 9); }, STG_E_INVALIDHEADER,
     DamageCheck::WrongSectorShift, At(30)},
    {"WrongByteOrder", [](Sample& s) { s.Put16(28, 0xFEFF); }, STG_E_INVALIDHEADER, DamageCheck::WrongByteOrder,
     At(28)},
    {"MiniSectorShiftChanged", [](Sample& s) { s.Put16(32, 7); }, STG_E_INVALIDHEADER,
     DamageCheck::WrongMiniSectorShift, At(32)},
    {"MiniStreamCutoffChanged", [](Sample& s) { s.Put32(56, 2048); }, STG_E_INVALIDHEADER,
     DamageCheck::WrongMiniStreamCutoff, At(56)},
    {"FatCountPastTheFile", [](Sample& s) { s.Put32(44, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT,
     DamageCheck::FatCountBeyondFile, At(44)},
    {"FatSectorPastTheFile", [](Sample& s) { s.Put32(76, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT,
     DamageCheck::FatSectorBeyondFile, At(76)},
    {"FatSectorListedTwice",
     [](Sample& s) {
         // The sample needs one FAT sector. The count goes up to 2 so that the second slot, at 80,
         // belongs to the list, and that slot then repeats the first. The repeat is what must be
         // reported, hence At(80).
         s.Put32(44, 2);
         s.Put32(80, s.Get32(76));
     },
     STG_E_DOCFILECORRUPT, DamageCheck::FatSectorListedTwice, At(80)},
    {"DirectoryStartPastTheFile", [](Sample& s) { s.Put32(48, 0x00FFFFFF); }, STG_E_DOCFILECORRUPT,
     DamageCheck::ChainBeyondFile, At(48)},
    {"DirectoryOfNoSector", [](Sample& s) { s.Put32(48, 0xFFFFFFFE); }, STG_E_DOCFILECORRUPT,
     DamageCheck::DirectoryEmpty, At(48)},
    {"DirectoryChainLoop", [](Sample& s) { s.Put32(s.FatEntryAt(s.Get32(48)), s.Get32(48)); }, STG_E_DOCFILECORRUPT,
     DamageCheck::ChainLoops, [](const Sample& s) { return s.FatEntryAt(s.Get32(48)); }},
    {"StreamChainLoop",
     [](Sample& s) {
         // The first sector of "big" names itself as its successor, so the chain is back at its
         // start after one step. The defect lies in that FAT entry and not in the directory.
         std::uint32_t start = StartOf(s, u"big");
         s.Put32(s.FatEntryAt(start), start);
     },
     STG_E_DOCFILECORRUPT, DamageCheck::ChainLoops, [](const Sample& s) { return s.FatEntryAt(StartOf(s, u"big")); }},
    {"StreamChainPastTheFile", [](Sample& s) { s.Put32(s.FatEntryAt(StartOf(s, u"big")), 0x00FFFFF0); },
     STG_E_DOCFILECORRUPT, DamageCheck::ChainBeyondFile,
     [](const Sample& s) { return s.FatEntryAt(StartOf(s, u"big")); }},
    {"StreamChainEndsOnAFreeSector", [](Sample& s) { s.Put32(s.FatEntryAt(StartOf(s, u"big")), 0xFFFFFFFF); },
     STG_E_DOCFILECORRUPT, DamageCheck::ChainReachesFreeSector,
     [](const Sample& s) { return s.FatEntryAt(StartOf(s, u"big")); }},
    // One sector more than its chain holds, well inside the file.
    {"StreamLongerThanItsChain", [](Sample& s) { s.Put64(s.Entry(u"big") + 120, 10000 + s.S); },
     STG_E_DOCFILECORRUPT, DamageCheck::StreamLongerThanChain,
     [](const Sample& s) { return FieldOf(s, u"big", 120); }},
    {"StreamLongerThanTheFile", [](Sample& s) { s.Put64(s.Entry(u"big") + 120, 1000000); }, STG_E_DOCFILECORRUPT,
     DamageCheck::StreamSizeBeyondFile, [](const Sample& s) { return FieldOf(s, u"big", 120); }},
    {"StreamOfATerabyte",
     [](Sample& s) { s.Put64(s.Entry(u"big") + 120, s.S == 512 ? 0xFFFFFFF0ULL : 1ULL << 40); },
     STG_E_DOCFILECORRUPT, DamageCheck::StreamSizeBeyondFile, [](const Sample& s) { return FieldOf(s, u"big", 120); }},
    // A size whose sector count overflowed to zero once let an empty chain pass.
    {"StreamSizeNearTwoToTheSixtyFour", [](Sample& s) { s.Put64(s.Entry(u"big") + 120, ~0ULL); },
     STG_E_DOCFILECORRUPT, DamageCheck::StreamSizeBeyondFile, [](const Sample& s) { return FieldOf(s, u"big", 120); }},
    // The reader takes the right side of a tree before the left, so "big"
    // comes last, and its start is where the second claim comes from.
    {"StreamsShareASector", [](Sample& s) { s.Put32(s.Entry(u"inner") + 116, StartOf(s, u"big")); },
     STG_E_DOCFILECORRUPT, DamageCheck::SectorInTwoChains, [](const Sample& s) { return FieldOf(s, u"big", 116); }},
    {"MiniChainLoop",
     [](Sample& s) {
         // 100 bytes take two mini sectors of 64, so the reader has to follow the first one's
         // link, which now leads back to itself.
         std::uint32_t start = StartOf(s, u"small");
         s.Put32(s.MiniFatEntryAt(start), start);
     },
     STG_E_DOCFILECORRUPT, DamageCheck::MiniChainLoops,
     [](const Sample& s) { return s.MiniFatEntryAt(StartOf(s, u"small")); }},
    {"MiniSectorPastTheMiniStream", [](Sample& s) { s.Put32(s.Entry(u"small") + 116, 0x0FFFFFFF); },
     STG_E_DOCFILECORRUPT, DamageCheck::MiniSectorBeyondMiniStream,
     [](const Sample& s) { return FieldOf(s, u"small", 116); }},
    // "big" becomes a small stream on the mini sectors of "small".
    {"MiniStreamsShareASector",
     [](Sample& s) {
         // The size has to change as well: only below the cutoff is the start field taken as a
         // mini sector number. "small" has claimed the mini sectors by the time "big" is read, so
         // the report names the start of "big".
         s.Put64(s.Entry(u"big") + 120, 100);
         s.Put32(s.Entry(u"big") + 116, StartOf(s, u"small"));
     },
     STG_E_DOCFILECORRUPT, DamageCheck::MiniSectorInTwoStreams,
     [](const Sample& s) { return FieldOf(s, u"big", 116); }},
    {"MiniStreamLongerThanTheFile", [](Sample& s) { s.Put64(s.EntryAt(0) + 120, 0xFFFFFFC0ULL); },
     STG_E_DOCFILECORRUPT, DamageCheck::StreamSizeBeyondFile, [](const Sample& s) { return s.EntryAt(0) + 120; }},
    {"ChildPointsBackToTheRoot", [](Sample& s) { s.Put32(s.Entry(u"sub") + 76, 0); }, STG_E_DOCFILECORRUPT,
     DamageCheck::EntryReachedTwice, [](const Sample& s) { return FieldOf(s, u"sub", 76); }},
    {"ChildPastTheDirectory", [](Sample& s) { s.Put32(s.Entry(u"sub") + 76, 100000); }, STG_E_DOCFILECORRUPT,
     DamageCheck::ChildOutOfRange, [](const Sample& s) { return FieldOf(s, u"sub", 76); }},
    {"SiblingPointsToItself",
     [](Sample& s) {
         // The field at 68 gets the entry's own id. The entry has been reached once when this link
         // is followed, so the link is the place to report.
         std::size_t at = s.Entry(u"small");
         s.Put32(at + 68, s.IdOf(u"small"));
     },
     STG_E_DOCFILECORRUPT, DamageCheck::EntryReachedTwice, [](const Sample& s) { return FieldOf(s, u"small", 68); }},
    {"SiblingPastTheDirectory", [](Sample& s) { s.Put32(s.Entry(u"big") + 72, 100000); }, STG_E_DOCFILECORRUPT,
     DamageCheck::SiblingOutOfRange, [](const Sample& s) { return FieldOf(s, u"big", 72); }},
    {"NameLengthPastTheNameField", [](Sample& s) { s.Put16(s.Entry(u"big") + 64, 66); }, STG_E_DOCFILECORRUPT,
     DamageCheck::NameLengthBeyondField, [](const Sample& s) { return FieldOf(s, u"big", 64); }},
    {"RootEntryIsNoRoot", [](Sample& s) { s.bytes[s.EntryAt(0) + 66] = 1; }, STG_E_DOCFILECORRUPT,
     DamageCheck::RootEntryIsNoRoot, [](const Sample& s) { return s.EntryAt(0) + 66; }},
    {"UnusedEntryInTheTree", [](Sample& s) { s.bytes[s.Entry(u"small") + 66] = 0; }, STG_E_DOCFILECORRUPT,
     DamageCheck::UnusedEntryInTree, [](const Sample& s) { return FieldOf(s, u"small", 66); }},
    {"RootEntryInTheTree", [](Sample& s) { s.bytes[s.Entry(u"small") + 66] = 5; }, STG_E_DOCFILECORRUPT,
     DamageCheck::RootEntryInTree, [](const Sample& s) { return FieldOf(s, u"small", 66); }},
    {"EntryOfAnUnknownType", [](Sample& s) { s.bytes[s.Entry(u"small") + 66] = 3; }, STG_E_DOCFILECORRUPT,
     DamageCheck::UnknownEntryType, [](const Sample& s) { return FieldOf(s, u"small", 66); }},
    // The FAT sectors come last in these files: the header lists one that is gone.
    {"CutInTheMiddle", [](Sample& s) { s.bytes.resize(s.bytes.size() / 2); }, STG_E_DOCFILECORRUPT,
     DamageCheck::FatSectorBeyondFile,
     [](const Sample& s) {
         // Counts the sectors left after the cut, a partial one included, without the header. A
         // file of 20480 bytes with 512-byte sectors keeps 10240, which is 20 sectors less the
         // header: numbers 0 to 18 are still there. The first header slot naming 19 or more is the
         // expected place.
         const std::size_t held = (s.bytes.size() / 2 + s.S - 1) / s.S - 1;
         std::size_t at = 76;
         while (s.Get32(at) < held)
             at += 4;
         return at;
     }},
};

INSTANTIATE_TEST_SUITE_P(Storage, Damaged, ::testing::Combine(::testing::ValuesIn(kDamages),
                                                              ::testing::Values(ULONG{512}, ULONG{4096})),
                         [](const auto& info) {
                             // Test names have to be unique, and a row name occurs once per sector
                             // size, so the size is added: "StreamChainLoop_4096".
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 512 ? "_512" : "_4096");
                         });

// Over 109 FAT sectors the FAT continues in DIFAT sectors of 127 FAT
// sector numbers each, whose last four bytes name the next DIFAT sector.
struct DifatDamage {
    const char* name;
    // The sector's number is known only once the sample exists, so 0 stands in for it and the test
    // puts in the real one. 0xFFFFFFFE is the mark for the end of a chain.
    std::uint32_t next;  // 0: the DIFAT sector itself
    DamageCheck check;
};

class DamagedDifat : public ::testing::TestWithParam<DifatDamage> {};

TEST_P(DamagedDifat, IsFound)
{
    // 8 MiB are 16384 sectors of 512 bytes. At 128 entries to a FAT sector that needs at least 128
    // FAT sectors, more than the 109 the header can list, so the file gets a DIFAT sector.
    Sample sample = MakeSample(512, 8 << 20);
    const std::uint32_t fatCount = sample.Get32(44);
    ASSERT_EQ(sample.Get32(72), 1u);
    // The test relies on one DIFAT sector that is not full yet, so that there are free slots to
    // fill.
    ASSERT_LT(fatCount, 109u + 127);
    std::map<std::string, std::string> contents;
    ASSERT_EQ(OpenAndWalk(sample.bytes, &contents), S_OK);
    EXPECT_EQ(contents["big"], Pattern(8 << 20, 1));
    // The first DIFAT sector is filled up with sectors of stream data, so
    // that the FAT it lists is whole and one more DIFAT sector is needed.
    const std::uint32_t difat = sample.Get32(68);
    // Collects the DIFAT sector and the FAT sectors in use. Listing one of them again would be
    // found as a FAT sector listed twice before the reader came to the damaged link.
    std::set<std::uint32_t> structure = {difat};
    for (std::uint32_t i = 0; i < fatCount; ++i)
        structure.insert(sample.Get32(i < 109 ? 76 + 4 * i : sample.SectorAt(difat) + 4 * (i - 109)));
    // The number of the last sector: a file of N sectors is the header and sectors 0 to N - 2.
    // From here data only goes down, so no sector is taken twice.
    std::uint32_t data = static_cast<std::uint32_t>(sample.bytes.size() / 512 - 2);
    for (std::uint32_t j = fatCount - 109; j < 127; ++j, --data) {
        while (structure.count(data))
            --data;
        sample.Put32(sample.SectorAt(difat) + 4 * j, data);
    }
    // The header and a full DIFAT sector list 109 + 127 = 236 FAT sectors. Claiming 237 makes the
    // reader follow the link in the last four bytes, at 127 * 4 = 508.
    sample.Put32(44, 109 + 127 + 1);
    sample.Put32(sample.SectorAt(difat) + 508, GetParam().next == 0 ? difat : GetParam().next);
    EXPECT_EQ(OpenAndWalk(sample.bytes), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(storage::LastDamage().check, GetParam().check);
    EXPECT_EQ(storage::LastDamage().offset, sample.SectorAt(difat) + 508);
}

INSTANTIATE_TEST_SUITE_P(Storage, DamagedDifat,
                         ::testing::Values(DifatDamage{"ChainThatLoops", 0, DamageCheck::DifatChainLoops},
                                           DifatDamage{"ChainThatEndsEarly", 0xFFFFFFFE,
                                                       DamageCheck::DifatChainEndsEarly}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Damaged, StoragesNestedDeeperThanTheWriterMakesThemAreRefused)
{
    // 255 storages one in the other, and two more in the last: as deep as
    // the writer goes. Then one of the two is moved into the other.
    const std::string path = testsupport::MakeTempFolder() + "/deep.cfb";
    {
        StoragePtr root;
        ASSERT_EQ(CreateFileWithSectors(path, kCreate, 512, &root), S_OK);
        // Keeps every level open while the next is made, because releasing a storage reverts what
        // was opened through it.
        std::vector<StoragePtr> chain = {root};
        for (int i = 0; i < 255; ++i)
            chain.push_back(MakeStorage(chain.back().get(), "level"));
        MakeStorage(chain.back().get(), "a");
        MakeStorage(chain.back().get(), "b");
    }
    Sample sample;
    sample.bytes = testsupport::ReadFile(path);
    ASSERT_EQ(OpenAndWalk(sample.bytes), S_OK);
    // The two names occur once each, unlike "level", so the search by name is unambiguous.
    std::size_t top = sample.Entry(u"a");
    std::size_t other = sample.Entry(u"b");
    const std::uint32_t otherId = sample.IdOf(u"b");
    // "a" and "b" form a tree of two entries: one is its top and the other hangs on the left (68)
    // or right (72) link of the top. Which is which depends on how the writer balances, so top and
    // other are swapped if the first guess does not fit.
    if (sample.Get32(top + 68) != otherId && sample.Get32(top + 72) != otherId) {
        std::swap(top, other);
        ASSERT_TRUE(sample.Get32(top + 68) == sample.IdOf(u"a") || sample.Get32(top + 72) == sample.IdOf(u"a"));
    }
    // 0xFFFFFFFF means no entry, so the link in use is the other one. It has to be read before
    // both are cleared.
    const std::uint32_t moved = sample.Get32(top + 68) != 0xFFFFFFFF ? sample.Get32(top + 68) : sample.Get32(top + 72);
    // Both sibling links are cleared before the child link is set. Otherwise the moved storage
    // would be reached twice, as sibling and as child, and that would be a different error.
    sample.Put32(top + 68, 0xFFFFFFFF);
    sample.Put32(top + 72, 0xFFFFFFFF);
    sample.Put32(top + 76, moved);
    EXPECT_EQ(OpenAndWalk(sample.bytes), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(storage::LastDamage().check, DamageCheck::StoragesNestedTooDeep);
    // The child link that leads one level too deep is reported, not the storage it leads to.
    EXPECT_EQ(storage::LastDamage().offset, top + 76);
}

TEST(Damaged, LastSectorCutShortReadsAsZeros)
{
    Sample sample = MakeSample(512);
    // The last sector belongs to a stream: its tail is gone.
    sample.bytes.resize(sample.bytes.size() - 100);
    std::map<std::string, std::string> contents;
    ASSERT_EQ(OpenAndWalk(sample.bytes, &contents), S_OK);
    // "big", "small", "sub/" and "sub/inner": no element may be lost through the cut.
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
    // Both offsets are found before the loop body runs, so renaming the first entry cannot disturb
    // the search for the second.
    for (std::size_t entry : {at, sample.Entry(u"big")}) {
        // Five units are written so that the last letter of "small" is wiped out too. The length
        // field counts bytes with the terminator: (4 + 1) * 2 = 10.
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
    // 0x30 is 48, the header field that was changed. The text has to be fetched before the next
    // open, which replaces it.
    EXPECT_EQ(PendingDescription(), "The compound file is damaged: chain leads beyond the file at offset 0x30");
    // The failed open left the file as it was, and unlocked.
    EXPECT_EQ(testsupport::ReadFile(path), sample.bytes);
    // Opening exclusively a second time would fail with another error if the first attempt still
    // held the file.
    EXPECT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(storage::LastDamage().check, DamageCheck::ChainBeyondFile);
}

// The description pending after a failed open is that open's own: a later
// failure for another reason does not show the old damage.
TEST(Damaged, TheNextOpenForgetsTheDamage)
{
    Sample sample = MakeSample(512);
    sample.Put16(28, 0xFEFF);
    // The error slot is deliberately not read here. Reading empties it, and the last check of this
    // test would then pass even if the second open left the old text in place.
    EXPECT_EQ(OpenAndWalk(sample.bytes), STG_E_INVALIDHEADER);
    const std::string missing = testsupport::MakeTempFolder() + "/missing.wd3";
    StoragePtr root;
    EXPECT_EQ(OpenFile(missing, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), STG_E_FILENOTFOUND);
    EXPECT_EQ(storage::LastDamage().check, DamageCheck::None);
    EXPECT_EQ(PendingDescription(), "");
}

}  // namespace
