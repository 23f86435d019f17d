// Internal to platform/storage: the checks the reader makes of a compound
// file's structure, each with a name, and the report of the one that failed.
// A report keeps the HRESULT callers have always seen (STG_E_INVALIDHEADER
// for the header, STG_E_DOCFILECORRUPT for the rest) and adds a sentence
// that names the check and the file offset of the defect: it goes into the
// thread's error slot (GetErrorInfo) and the trace. Any thread; the last
// report is kept per thread.
#pragma once

#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <string>

namespace storage {

// Where the offset of a report points, by check: a header field; the link
// (header field, directory entry field, FAT, DIFAT or mini FAT entry) that
// names a bad sector or entry; the size field of a stream too long for its
// chain or the file; the type or name length field of a bad directory entry.
enum class DamageCheck : std::uint8_t {
    None,
    // The header.
    HeaderCutShort,
    UnknownMajorVersion,
    WrongByteOrder,
    WrongSectorShift,
    WrongMiniSectorShift,
    WrongMiniStreamCutoff,
    // The FAT and the DIFAT.
    FatCountBeyondFile,
    FatSectorBeyondFile,
    FatSectorListedTwice,
    DifatChainLoops,
    DifatChainEndsEarly,
    // Chains of sectors.
    ChainBeyondFile,
    ChainLoops,
    ChainReachesFreeSector,
    SectorInTwoChains,
    // The directory.
    DirectoryEmpty,
    RootEntryIsNoRoot,
    ChildOutOfRange,
    SiblingOutOfRange,
    EntryReachedTwice,
    UnusedEntryInTree,
    RootEntryInTree,
    UnknownEntryType,
    NameLengthBeyondField,
    StoragesNestedTooDeep,
    // Streams.
    StreamSizeBeyondFile,
    StreamLongerThanChain,
    MiniSectorBeyondMiniStream,
    MiniChainLoops,
    MiniSectorInTwoStreams,
};

// A short text for a check, e.g. "FAT chain loops"; "no damage" for None.
const char* DamageCheckText(DamageCheck check);

struct DamageRecord {
    DamageCheck check = DamageCheck::None;
    std::uint64_t offset = 0;  // in the file
};

// "The compound file is damaged: FAT chain loops at offset 0x1200".
std::string DescribeDamage(const DamageRecord& record);

// Records the damage for this thread, puts its description in the thread's
// error slot, traces it, and gives the HRESULT the check stands for.
HRESULT ReportDamage(DamageCheck check, std::uint64_t offset);

// Every call that opens or creates a root storage starts with this, so that
// what the thread's error slot and record hold after it are its own.
void ForgetDamage();

// The last damage reported on this thread since ForgetDamage (None if none).
DamageRecord LastDamage();

}  // namespace storage
