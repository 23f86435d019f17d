/*
 * Turns a failed structure check into an HRESULT and a readable sentence. A compile-time table
 * maps each check to its text and HRESULT. ReportDamage stores the check and offset in a
 * thread-local record, builds the sentence from it, sends that to the trace and the thread's error
 * slot, and returns the HRESULT from the table. ForgetDamage clears record and slot together, so
 * it has to run before an operation whose damage LastDamage is to tell.
 */
#include "platform/storage/damage_p.h"

#include "platform/logbook/logbook.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/comerror.h"

#include <cinttypes>
#include <cstdio>

namespace storage {
namespace {

// The check repeats the row's own index, so that InEnumOrder can compare the two at compile time.
struct CheckInfo {
    DamageCheck check;
    const char* text;
    HRESULT hr;
};

constexpr HRESULT kHeader = STG_E_INVALIDHEADER;
constexpr HRESULT kCorrupt = STG_E_DOCFILECORRUPT;

// In the order of the enum.
constexpr CheckInfo kChecks[] = {
    {DamageCheck::None, "no damage", S_OK},
    {DamageCheck::HeaderCutShort, "header cut short", kHeader},
    {DamageCheck::UnknownMajorVersion, "unknown major version", kHeader},
    {DamageCheck::WrongByteOrder, "byte order mark is not FFFE", kHeader},
    {DamageCheck::WrongSectorShift, "sector shift does not fit the major version", kHeader},
    {DamageCheck::WrongMiniSectorShift, "mini sector shift is not 6", kHeader},
    {DamageCheck::WrongMiniStreamCutoff, "mini stream cutoff is not 4096", kHeader},
    {DamageCheck::FatCountBeyondFile, "FAT sector count beyond the file", kCorrupt},
    {DamageCheck::FatSectorBeyondFile, "FAT sector beyond the file", kCorrupt},
    {DamageCheck::FatSectorListedTwice, "FAT sector listed twice", kCorrupt},
    {DamageCheck::DifatChainLoops, "DIFAT chain loops", kCorrupt},
    {DamageCheck::DifatChainEndsEarly, "DIFAT chain ends before the FAT does", kCorrupt},
    {DamageCheck::ChainBeyondFile, "chain leads beyond the file", kCorrupt},
    {DamageCheck::ChainLoops, "FAT chain loops", kCorrupt},
    {DamageCheck::ChainReachesFreeSector, "FAT chain reaches a free or reserved sector", kCorrupt},
    {DamageCheck::SectorInTwoChains, "sector belongs to two chains", kCorrupt},
    {DamageCheck::DirectoryEmpty, "directory has no sectors", kCorrupt},
    {DamageCheck::RootEntryIsNoRoot, "first directory entry is not the root", kCorrupt},
    {DamageCheck::ChildOutOfRange, "directory entry's child out of range", kCorrupt},
    {DamageCheck::SiblingOutOfRange, "directory entry's sibling out of range", kCorrupt},
    {DamageCheck::EntryReachedTwice, "directory entry reached twice", kCorrupt},
    {DamageCheck::UnusedEntryInTree, "unused directory entry in the tree", kCorrupt},
    {DamageCheck::RootEntryInTree, "second root entry in the tree", kCorrupt},
    {DamageCheck::UnknownEntryType, "directory entry of unknown type", kCorrupt},
    {DamageCheck::NameLengthBeyondField, "name length beyond the name field", kCorrupt},
    {DamageCheck::StoragesNestedTooDeep, "storages nested too deep", kCorrupt},
    {DamageCheck::StreamSizeBeyondFile, "stream size beyond the file", kCorrupt},
    {DamageCheck::StreamLongerThanChain, "stream longer than its chain", kCorrupt},
    {DamageCheck::MiniSectorBeyondMiniStream, "mini stream sector beyond the mini stream", kCorrupt},
    {DamageCheck::MiniChainLoops, "mini FAT chain loops", kCorrupt},
    {DamageCheck::MiniSectorInTwoStreams, "mini stream sector belongs to two streams", kCorrupt},
};

// Proves that the enum value can serve as the row index: FatCountBeyondFile has the value 7 and
// must be row 7. Swapping two rows stops the build.
constexpr bool InEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kChecks); ++i)
        if (static_cast<std::size_t>(kChecks[i].check) != i)
            return false;
    return true;
}
// InEnumOrder sees only the rows that exist, so the count catches one missing at the end: the last
// value is 30, hence 31 rows. A check appended to the enum must replace MiniSectorInTwoStreams
// here.
static_assert(InEnumOrder() && std::size(kChecks) == static_cast<std::size_t>(DamageCheck::MiniSectorInTwoStreams) + 1,
              "one row per check, in the order of the enum");

// Indexes without a bounds check, so the argument must be one of the enumerators.
const CheckInfo& InfoOf(DamageCheck check)
{
    return kChecks[static_cast<std::size_t>(check)];
}

thread_local DamageRecord t_lastDamage;

}  // namespace

const char* DamageCheckText(DamageCheck check)
{
    return InfoOf(check).text;
}

std::string DescribeDamage(const DamageRecord& record)
{
    // The longest result is "0x", 16 hex digits and the terminator, 19 bytes in all.
    char offset[24];
    std::snprintf(offset, sizeof offset, "0x%" PRIX64, record.offset);
    return std::string("The compound file is damaged: ") + DamageCheckText(record.check) + " at offset " + offset;
}

HRESULT ReportDamage(DamageCheck check, std::uint64_t offset)
{
    t_lastDamage = {check, offset};
    const std::string text = DescribeDamage(t_lastDamage);
    _brtrace_("%s\n", text.c_str());
    IErrorInfo* info = CreateErrorInfoObject(text, {}, IID_IStorage);
    SetErrorInfo(0, info);
    // SetErrorInfo holds a reference of its own by COM rules, so the one from the creation is
    // given up here.
    info->Release();
    return InfoOf(check).hr;
}

void ForgetDamage()
{
    // Back to the defaults of DamageRecord: None at offset 0.
    t_lastDamage = {};
    SetErrorInfo(0, nullptr);
}

DamageRecord LastDamage()
{
    return t_lastDamage;
}

}  // namespace storage
