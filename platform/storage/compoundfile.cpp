/*
 * Keeps a compound file's storages and streams as entries in memory and their data in chains of
 * sectors on a ByteStore. Open reads header, FAT, directory and mini FAT into m_entries; reads and
 * writes then follow an entry's chain through a page cache, and streams below 4096 bytes go
 * through the root entry's chain, the mini stream. The bitmaps m_used, m_committed and m_fresh say
 * which sectors the present state, the last commit and this opener own, and they decide where new
 * data may go. A commit flushes data, writes a new directory, FAT, mini FAT and DIFAT to free
 * sectors, and switches over by writing the header last. In transacted mode a committed sector is
 * replaced by a fresh one before it is changed, so Revert can go back to m_snapshot until the next
 * commit.
 */
#include "platform/storage/compoundfile_p.h"
#include "platform/storage/damage_p.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <new>

namespace storage {

using namespace cfb;

namespace {

// Pages the cache holds before MakeRoom evicts: 128 KiB with 512-byte sectors, 1 MiB with
// 4096-byte ones. Held pages are allowed on top of this number.
constexpr std::size_t kCachePages = 256;
// A transaction keeps the pages it writes into free sectors inside the
// committed file in memory until it commits (the file's bytes do not change
// before), up to this much; beyond it, new pages go behind the end of the
// file, which a discarded transaction cuts off again.
constexpr std::size_t kHeldBytes = 32u << 20;
// Storages below this many levels are refused: every walk of the tree
// (ours and our callers') may then recurse without fear for the stack.
constexpr unsigned kMaxDepth = 256;
// Also the length of kZeros, so whoever writes from kZeros must cut the work into pieces no longer
// than this, as ZeroRange and WipeMedium do.
constexpr std::size_t kCopyChunk = 64 * 1024;
// The boundaries in the file that stream data is written on where it can:
// the larger the pieces, the larger the system's cache keeps them, and a
// stream read 64 KiB at a time from pieces of 256 KiB reads as fast as a
// plain file.
constexpr std::uint64_t kAlignedWrite = 256 * 1024;
const std::uint8_t kZeros[kCopyChunk] = {};

// Gives the locale whose case table Upper uses, or null when the system offers neither spelling of
// its name; Upper then folds ASCII letters only.
locale_t UpperLocale()
{
    // Set up at the first call, which C++ runs once even with several threads, and kept until the
    // process ends.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        // The same locale goes by a different spelling on some systems, so a failed first look-up
        // is not final.
        if (!l)
            l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

// Folds one UTF-16 unit to one unit, so a key has exactly the length of its name and an order by
// length is the same for both.
char16_t Upper(char16_t c)
{
    // ASCII needs no locale: the result is the same on a system where UpperLocale finds none.
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    // Half of a surrogate pair is no character of its own, so there is nothing to map it to.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    locale_t locale = UpperLocale();
    if (!locale)
        return c;
    wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
    // An upper-case form above 0xFFFF would need two units and change the name's length; the unit
    // then stays as it is.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

// Whole units that hold value; no overflow near 2^64 (sizes come from files).
std::uint64_t Ceil(std::uint64_t value, std::uint64_t unit)
{
    // 513 bytes in units of 512 give 1 + 1 = 2, 512 give 1 and 0 gives 0. Adding unit - 1 before
    // dividing would wrap for a value near 2^64.
    return value / unit + (value % unit != 0);
}

// Counts the sectors behind the header sector, a last one cut short included. With 512-byte
// sectors a file of 1300 bytes holds Ceil(788, 512) = 2.
std::uint32_t SectorsHeld(std::uint64_t size, std::uint32_t sectorSize)
{
    // The subtraction below is unsigned: a file no longer than its header sector would otherwise
    // wrap to a huge count.
    if (size <= sectorSize)
        return 0;
    std::uint64_t n = Ceil(size - sectorSize, sectorSize);
    // Capped so that the count fits 32 bits and s + 1 cannot wrap for a sector number s below it.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, MAXREGSECT));
}

std::uint64_t FileTimeValue(const FILETIME& t)
{
    return t.ToUInt64();
}

}  // namespace

// The key under which a storage's children map holds a name. Look-up, insertion and removal all
// have to go through it; a raw name used as a key would make "Data" and "DATA" two elements.
std::u16string NameKey(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key)
        c = Upper(c);
    return key;
}

HRESULT CheckElementName(const OLECHAR* name)
{
    if (!name)
        return STG_E_INVALIDPOINTER;
    unsigned length = 0;
    for (; name[length]; ++length) {
        // Tested before the unit is looked at further: a non-zero unit at index 31 makes the name
        // too long, so nothing behind index 31 is read even when the string has no end.
        if (length >= kMaxNameUnits)
            return STG_E_INVALIDNAME;
        char16_t c = name[length];
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!')
            return STG_E_INVALIDNAME;
    }
    return length == 0 ? STG_E_INVALIDNAME : S_OK;
}

// The system clock as a FILETIME, used by Add to stamp new storages.
FILETIME CurrentFileTime()
{
    using namespace std::chrono;
    // 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
    constexpr std::uint64_t kEpochDelta = 116444736000000000ULL;
    // The clock counts from 1970 in nanoseconds; dividing by 100 gives FILETIME ticks. One second
    // after the start of 1970 is 10,000,000 ticks, to which the distance from 1601 is added.
    auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return FILETIME::FromUInt64(kEpochDelta + static_cast<std::uint64_t>(ticks));
}

// ---- Construction and loading -----------------------------------------------------

CompoundFile::CompoundFile(std::unique_ptr<ByteStore> store, Mode mode, bool writable)
    : m_pStore(std::move(store)), m_mode(mode), m_bWritable(writable)
{
}

// Commits nothing. Changes still in memory reach the medium through Commit or, in direct mode,
// through Close, so one of them has to run first.
CompoundFile::~CompoundFile() = default;

// Write and SetSize refuse to go beyond this. Version 3 keeps 32 bits of a size; in version 4 the
// number of possible sector numbers sets the limit.
std::uint64_t CompoundFile::MaxStreamSize() const
{
    if (m_nVersion == 3)
        return 0xFFFFFFFFULL;
    return static_cast<std::uint64_t>(MAXREGSECT) * m_nSectorSize;
}

// Empties the store and leaves a committed file with nothing but a root on it. The sector size has
// to be 512 or 4096: 512 makes version 3 and anything else is labelled version 4. The result
// pointer stays null on failure, and the store is gone with the discarded object. Consolidate uses
// this too, for its copy.
HRESULT CompoundFile::Create(std::unique_ptr<ByteStore> store, std::uint32_t sectorSize, Mode mode,
                             std::unique_ptr<CompoundFile>* file)
{
    file->reset();
    std::unique_ptr<CompoundFile> created(new (std::nothrow) CompoundFile(std::move(store), mode, true));
    if (!created)
        return STG_E_INSUFFICIENTMEMORY;
    created->m_nVersion = sectorSize == 512 ? 3 : 4;
    created->m_nSectorSize = sectorSize;
    created->m_nRangeLock = RangeLockSector(sectorSize);
    // Old content has to go first: the commit below compares the header on the medium with
    // m_lastHeader, which is still empty, and an empty store reads back as equally empty.
    HRESULT hr = created->m_pStore->SetSize(0);
    if (FAILED(hr))
        return hr;
    try {
        Entry root;
        root.name = u"Root Entry";
        root.type = kTypeRoot;
        created->m_entries.push_back(std::move(root));
        created->m_snapshot = created->m_entries;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    // The new file is a valid, empty compound file from the start.
    created->m_bChanged = true;
    // Since the empty store matches the empty m_lastHeader, the commit counts as current and would
    // return at once if m_bChanged were not set.
    hr = created->Commit(STGC_DEFAULT);
    if (FAILED(hr))
        return hr;
    *file = std::move(created);
    return S_OK;
}

// Builds the object from the file's bytes. Anything Load leaves half done on failure is thrown
// away with the object, so Load itself has no undo.
HRESULT CompoundFile::Open(std::unique_ptr<ByteStore> store, Mode mode, bool writable,
                           std::unique_ptr<CompoundFile>* file)
{
    file->reset();
    std::unique_ptr<CompoundFile> opened(new (std::nothrow) CompoundFile(std::move(store), mode, writable));
    if (!opened)
        return STG_E_INSUFFICIENTMEMORY;
    // The structure is read under the commit lock, so that no commit of
    // another opener changes it meanwhile.
    HRESULT hr = opened->m_pStore->LockCommit(false);
    if (FAILED(hr))
        return hr;
    // Exceptions are turned into results here so that control always gets to UnlockCommit. A
    // vector asked for more elements than it can ever hold throws length_error instead of
    // bad_alloc; both mean the same to the caller.
    try {
        hr = opened->Load();
    } catch (const std::bad_alloc&) {
        hr = STG_E_INSUFFICIENTMEMORY;
    } catch (const std::length_error&) {
        hr = STG_E_INSUFFICIENTMEMORY;
    }
    opened->m_pStore->UnlockCommit();
    if (FAILED(hr))
        return hr;
    *file = std::move(opened);
    return S_OK;
}

// Returns as many header bytes as the medium has; a short or empty file is no failure here. The
// vector shrinks to what was read, so comparing it whole with m_lastHeader also notices a file
// that was cut.
HRESULT CompoundFile::ReadHeaderBytes(std::vector<std::uint8_t>* header)
{
    header->assign(kHeaderSize, 0);
    std::size_t got = 0;
    HRESULT hr = m_pStore->ReadAt(0, header->data(), kHeaderSize, &got);
    header->resize(got);
    return hr;
}

// Works in an order in which each step bounds the next: header, FAT sectors, FAT, directory, mini
// FAT, the root's chain, then the tree with the streams' chains, and the bitmaps last. A sector
// number is checked by claim before it is used as an index or an offset.
HRESULT CompoundFile::Load()
{
    std::uint64_t size = 0;
    HRESULT hr = m_pStore->GetSize(&size);
    if (FAILED(hr))
        return hr;
    std::vector<std::uint8_t> header;
    hr = ReadHeaderBytes(&header);
    if (FAILED(hr))
        return hr;
    // A file without the signature, an empty one included, is simply not a compound file; that
    // gets its own result and is not reported as damage.
    if (header.size() < sizeof kSignature || std::memcmp(header.data(), kSignature, sizeof kSignature) != 0)
        return STG_E_FILEALREADYEXISTS;
    // Here the signature is right but the 512 bytes are not all there, so the fields below could
    // not be read.
    if (header.size() < kHeaderSize)
        return ReportDamage(DamageCheck::HeaderCutShort, header.size());
    const std::uint8_t* h = header.data();
    const std::uint16_t major = Get16(h + hdr::MajorVersion);
    const std::uint16_t shift = Get16(h + hdr::SectorShift);
    if (major != 3 && major != 4)
        return ReportDamage(DamageCheck::UnknownMajorVersion, hdr::MajorVersion);
    if (Get16(h + hdr::ByteOrder) != kByteOrder)
        return ReportDamage(DamageCheck::WrongByteOrder, hdr::ByteOrder);
    // Checked before the shift is used to compute the sector size, which can thus only become 512
    // or 4096.
    if (shift != (major == 3 ? 9 : 12))
        return ReportDamage(DamageCheck::WrongSectorShift, hdr::SectorShift);
    if (Get16(h + hdr::MiniSectorShift) != 6)
        return ReportDamage(DamageCheck::WrongMiniSectorShift, hdr::MiniSectorShift);
    if (Get32(h + hdr::MiniStreamCutoff) != kMiniStreamCutoff)
        return ReportDamage(DamageCheck::WrongMiniStreamCutoff, hdr::MiniStreamCutoff);
    m_nVersion = major;
    m_nSectorSize = 1u << shift;
    m_nRangeLock = RangeLockSector(m_nSectorSize);
    const std::uint32_t S = m_nSectorSize;
    // The upper bound for every sector number and chain length in this method. It comes from the
    // file's real length, not from a field in the file.
    const std::uint32_t fileSectors = SectorsHeld(size, S);
    const std::uint32_t perSector = S / 4;
    auto sectorOffset = [&](std::uint32_t s) { return static_cast<std::uint64_t>(s + 1) * S; };

    // Every sector is claimed by at most one structure or chain: that stops
    // loops, cross-links and chains longer than the file. A sector is named
    // by the link at offset at; own holds the sectors its structure has so
    // far, which tells a loop (again) from a cross-link.
    std::vector<bool> claimed(fileSectors, false);
    // Takes a sector for one structure, or reports why it cannot be had. It has to be called
    // before the sector is read or entered in a chain.
    auto claim = [&](std::uint32_t s, std::uint64_t at, const std::vector<std::uint32_t>& own, DamageCheck beyond,
                     DamageCheck again) -> HRESULT {
        if (s >= fileSectors)
            return ReportDamage(beyond, at);
        if (claimed[s]) {
            // The linear search runs only once something is already wrong, so sound files do not
            // pay for it.
            const bool mine = std::find(own.begin(), own.end(), s) != own.end();
            return ReportDamage(mine ? again : DamageCheck::SectorInTwoChains, at);
        }
        claimed[s] = 1;
        return S_OK;
    };
    std::vector<std::uint8_t> buffer(S);
    auto readSector = [&](std::uint32_t s, std::uint8_t* out) -> HRESULT {
        std::size_t got = 0;
        HRESULT result = m_pStore->ReadAt(sectorOffset(s), out, S, &got);
        // A last sector cut short gets its missing bytes as zeros here; got is 0 when nothing
        // could be read.
        if (got < S)
            std::memset(out + got, 0, S - got);
        return result;
    };

    // FAT sectors, from the header and the DIFAT chain.
    const std::uint32_t fatCount = Get32(h + hdr::FatSectors);
    // Bounded before reserve and before the table of fatCount * perSector entries is sized, so a
    // wild count cannot ask for gigabytes.
    if (fatCount > fileSectors)
        return ReportDamage(DamageCheck::FatCountBeyondFile, hdr::FatSectors);
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    auto addFatSector = [&](std::uint32_t s, std::uint64_t at) -> HRESULT {
        HRESULT result =
            claim(s, at, fatSectors, DamageCheck::FatSectorBeyondFile, DamageCheck::FatSectorListedTwice);
        if (SUCCEEDED(result))
            fatSectors.push_back(s);
        return result;
    };
    // The header names the first 109; a smaller fatCount leaves the rest of its slots unread.
    for (std::uint32_t i = 0; i < std::min(fatCount, kHeaderDifatEntries); ++i) {
        hr = addFatSector(Get32(h + hdr::Difat + 4 * i), hdr::Difat + 4 * i);
        if (FAILED(hr))
            return hr;
    }
    std::vector<std::uint32_t> difatSectors;
    std::uint64_t difatLink = hdr::FirstDifatSector;
    // Entered only when the header's 109 slots were not enough, and left once fatCount sectors are
    // known. With 512-byte sectors a DIFAT sector lists 127, so 300 FAT sectors take two: 109 +
    // 127 + 64.
    for (std::uint32_t d = Get32(h + hdr::FirstDifatSector); fatSectors.size() < fatCount;) {
        // ENDOFCHAIN, FREESECT and the other special values all lie above MAXREGSECT. Any of them
        // here means that the list stops before the promised count.
        if (d > MAXREGSECT)
            return ReportDamage(DamageCheck::DifatChainEndsEarly, difatLink);
        hr = claim(d, difatLink, difatSectors, DamageCheck::ChainBeyondFile, DamageCheck::DifatChainLoops);
        if (FAILED(hr))
            return hr;
        difatSectors.push_back(d);
        hr = readSector(d, buffer.data());
        if (FAILED(hr))
            return hr;
        // j + 1 < perSector leaves out the last slot, which holds the link to the next DIFAT
        // sector.
        for (std::uint32_t j = 0; j + 1 < perSector && fatSectors.size() < fatCount; ++j) {
            hr = addFatSector(Get32(buffer.data() + 4 * j), sectorOffset(d) + 4 * j);
            if (FAILED(hr))
                return hr;
        }
        // Remembered for the report: if the next link is bad, the damage lies at these 4 bytes of
        // the sector just read.
        difatLink = sectorOffset(d) + S - 4;
        d = Get32(buffer.data() + S - 4);
    }
    // One flat table, so that a sector's number is its index. It follows the order in which the
    // DIFAT names the FAT sectors, not their place in the file.
    std::vector<std::uint32_t> fat(static_cast<std::size_t>(fatCount) * perSector);
    for (std::uint32_t i = 0; i < fatCount; ++i) {
        hr = readSector(fatSectors[i], buffer.data());
        if (FAILED(hr))
            return hr;
        for (std::uint32_t j = 0; j < perSector; ++j)
            fat[static_cast<std::size_t>(i) * perSector + j] = Get32(buffer.data() + 4 * j);
    }
    // The reverse of the flat index: with 128 entries per sector, the link of sector 300 is entry
    // 44 of the third FAT sector.
    auto fatEntryAt = [&](std::uint32_t s) { return sectorOffset(fatSectors[s / perSector]) + 4 * (s % perSector); };

    // Walks a chain of at most maxLength sectors that the link at offset at
    // starts; a longer chain is cut (its tail is unused), a broken one is
    // damage.
    auto walk = [&](std::uint32_t start, std::uint64_t at, std::uint64_t maxLength,
                    std::vector<std::uint32_t>* chain) -> HRESULT {
        // A start of ENDOFCHAIN gives an empty chain and success; whether that is allowed is for
        // the caller to decide. Loops end at claim, since a sector can be claimed once.
        for (std::uint32_t s = start; s != ENDOFCHAIN && chain->size() < maxLength;) {
            HRESULT result = claim(s, at, *chain, DamageCheck::ChainBeyondFile, DamageCheck::ChainLoops);
            if (FAILED(result))
                return result;
            chain->push_back(s);
            // The file may hold more sectors than the FAT has entries for; such a sector has no
            // link to follow.
            if (s >= fat.size())
                return ReportDamage(DamageCheck::ChainReachesFreeSector, at);  // the FAT does not cover it
            at = fatEntryAt(s);
            s = fat[s];
            // Links to FREESECT, FATSECT or DIFSECT are caught here. An ordinary number that is
            // too large passes and is refused by claim in the next round.
            if (s > MAXREGSECT && s != ENDOFCHAIN)
                return ReportDamage(DamageCheck::ChainReachesFreeSector, at);
        }
        return S_OK;
    };

    std::vector<std::uint32_t> dirChain;
    // The directory's length is not known beforehand, so the file's number of sectors is the
    // limit.
    hr = walk(Get32(h + hdr::FirstDirSector), hdr::FirstDirSector, fileSectors, &dirChain);
    if (FAILED(hr))
        return hr;
    if (dirChain.empty())
        return ReportDamage(DamageCheck::DirectoryEmpty, hdr::FirstDirSector);
    std::vector<std::uint8_t> dirBytes(dirChain.size() * S);
    for (std::size_t i = 0; i < dirChain.size(); ++i) {
        hr = readSector(dirChain[i], dirBytes.data() + i * S);
        if (FAILED(hr))
            return hr;
    }
    // Capped so that no index reaches the special values above MAXREGSID.
    const std::uint32_t entryCount =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(dirBytes.size() / kDirEntrySize, MAXREGSID));
    const std::uint32_t entriesPerSector = S / kDirEntrySize;
    // Where a field of a directory entry lies in the file.
    auto fieldAt = [&](std::uint32_t id, unsigned field) {
        // In version 3 a sector holds 4 entries: the field at 116 of entry 6 lies in the second
        // directory sector, at 2 * 128 + 116 = 372.
        return sectorOffset(dirChain[id / entriesPerSector]) + kDirEntrySize * (id % entriesPerSector) + field;
    };

    std::vector<std::uint32_t> miniFatChain;
    const std::uint32_t firstMiniFat = Get32(h + hdr::FirstMiniFatSector);
    // A zero count and a first sector of ENDOFCHAIN are both taken as "no mini FAT"; miniFat then
    // stays empty and miniLimit becomes 0.
    if (Get32(h + hdr::MiniFatSectors) != 0 && firstMiniFat != ENDOFCHAIN) {
        hr = walk(firstMiniFat, hdr::FirstMiniFatSector, fileSectors, &miniFatChain);
        if (FAILED(hr))
            return hr;
    }
    std::vector<std::uint32_t> miniFat(miniFatChain.size() * perSector);
    for (std::size_t i = 0; i < miniFatChain.size(); ++i) {
        hr = readSector(miniFatChain[i], buffer.data());
        if (FAILED(hr))
            return hr;
        for (std::uint32_t j = 0; j < perSector; ++j)
            miniFat[i * perSector + j] = Get32(buffer.data() + 4 * j);
    }
    // Only meant for mini sectors below miniLimit, which is never above the number of mini FAT
    // entries.
    auto miniFatEntryAt = [&](std::uint32_t m) {
        return sectorOffset(miniFatChain[m / perSector]) + 4 * (m % perSector);
    };

    auto entryAt = [&](std::uint32_t id) { return dirBytes.data() + static_cast<std::size_t>(id) * kDirEntrySize; };
    auto sizeOf = [&](const std::uint8_t* d) {
        // The upper half of the field is masked off in version 3 before the size is compared with
        // anything; leftover bits there would make a small stream look enormous.
        std::uint64_t value = Get64(d + dir::Size);
        return m_nVersion == 3 ? (value & 0xFFFFFFFFULL) : value;
    };
    const std::uint8_t* rootBytes = entryAt(0);
    if (rootBytes[dir::Type] != kTypeRoot)
        return ReportDamage(DamageCheck::RootEntryIsNoRoot, fieldAt(0, dir::Type));

    // Entries start out as unused. Those that the walk below does not fill keep that type and
    // become free identifiers.
    m_entries.assign(entryCount, Entry{});
    Entry& root = m_entries[0];
    // The name is set, not read: whatever the file calls its root, it is written back as "Root
    // Entry".
    root.name = u"Root Entry";
    root.type = kTypeRoot;
    root.clsid = GUID::FromBytes(rootBytes + dir::Clsid);
    root.stateBits = Get32(rootBytes + dir::StateBits);
    root.ctime = Get64(rootBytes + dir::CreationTime);
    root.mtime = Get64(rootBytes + dir::ModifiedTime);
    // The root's size and chain are those of the mini stream.
    root.size = sizeOf(rootBytes);
    // A stream of regular sectors (the mini stream too): its chain must hold its size.
    auto walkStream = [&](std::uint32_t id, Entry& e) -> HRESULT {
        const std::uint64_t needed = Ceil(e.size, S);
        // Compared before reserve: a size larger than the file must not decide how much memory is
        // asked for.
        if (needed > fileSectors)
            return ReportDamage(DamageCheck::StreamSizeBeyondFile, fieldAt(id, dir::Size));
        e.chain.reserve(needed);
        HRESULT result = walk(Get32(entryAt(id) + dir::StartSector), fieldAt(id, dir::StartSector), needed, &e.chain);
        if (FAILED(result))
            return result;
        // A chain longer than needed was cut by walk; a shorter one would let reads run past the
        // end of e.chain, which ReadRegular does not check.
        if (e.chain.size() < needed)
            return ReportDamage(DamageCheck::StreamLongerThanChain, fieldAt(id, dir::Size));
        return S_OK;
    };
    // The root comes before the other streams, because the size of the mini stream bounds the mini
    // sector numbers checked further down.
    hr = walkStream(0, root);
    if (FAILED(hr))
        return hr;
    // Rounded down: a mini sector that the mini stream holds only in part does not count.
    m_nMiniCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(root.size / kMiniSectorSize, MAXREGSECT));
    // A usable mini sector must lie inside the mini stream and also have an entry in the mini FAT.
    const std::uint32_t miniLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_nMiniCount, miniFat.size()));
    std::vector<std::uint8_t> miniClaimed(miniLimit, 0);

    // The tree, without recursion: every entry is reached at most once.
    struct Pending {
        std::uint32_t id;
        std::uint32_t parent;
        unsigned depth;
        std::uint64_t link;         // where the link to it lies
        DamageCheck outOfRange;     // what a link beyond the directory is
    };
    std::vector<std::uint8_t> visited(entryCount, 0);
    visited[0] = 1;
    std::vector<Pending> pending;
    // The root's children are at depth 1. Following a sibling keeps the depth, and following a
    // child link adds one.
    if (std::uint32_t child = Get32(rootBytes + dir::Child); child != NOSTREAM)
        pending.push_back({child, 0, 1, fieldAt(0, dir::Child), DamageCheck::ChildOutOfRange});
    // The explicit stack matters because a damaged sibling tree can degenerate into a list as long
    // as the directory, which recursion would follow to its full depth.
    while (!pending.empty()) {
        Pending item = pending.back();
        pending.pop_back();
        if (item.id >= entryCount)
            return ReportDamage(item.outOfRange, item.link);
        // Catches loops as well as two links to one entry; without it a sibling pointing back
        // would keep the walk going forever.
        if (visited[item.id])
            return ReportDamage(DamageCheck::EntryReachedTwice, item.link);
        visited[item.id] = 1;
        const std::uint8_t* d = entryAt(item.id);
        const std::uint8_t type = d[dir::Type];
        if (type != kTypeStorage && type != kTypeStream) {
            const DamageCheck check = type == kTypeUnused ? DamageCheck::UnusedEntryInTree
                                      : type == kTypeRoot ? DamageCheck::RootEntryInTree
                                                          : DamageCheck::UnknownEntryType;
            return ReportDamage(check, fieldAt(item.id, dir::Type));
        }
        const std::uint16_t nameBytes = Get16(d + dir::NameLength);
        // The name field has 64 bytes, so a larger length would read into the fields behind it.
        if (nameBytes > 64)
            return ReportDamage(DamageCheck::NameLengthBeyondField, fieldAt(item.id, dir::NameLength));
        // The siblings are queued before this entry may be dropped for its name below; otherwise a
        // duplicate would take the whole subtree under it along.
        for (unsigned offset : {dir::Left, dir::Right}) {
            std::uint32_t sibling = Get32(d + offset);
            if (sibling != NOSTREAM)
                pending.push_back(
                    {sibling, item.parent, item.depth, fieldAt(item.id, offset), DamageCheck::SiblingOutOfRange});
        }
        // The length field counts the terminating zero, and the test for c == 0 removes it: "ab"
        // has length 6, the loop takes two units and stops at the third.
        std::u16string name;
        for (unsigned i = 0; i < nameBytes / 2u; ++i) {
            char16_t c = Get16(d + dir::Name + 2 * i);
            if (c == 0)
                break;
            name.push_back(c);
        }
        // One look-up: an open that fails below is thrown away whole.
        if (!m_entries[item.parent].children.try_emplace(NameKey(name), item.id).second)
            continue;  // a second element of the same name cannot be reached; it is dropped
        // Streams may sit one level deeper than the deepest storage, so the test is for storages
        // alone. Add applies the same limit to new ones.
        if (type == kTypeStorage && item.depth > kMaxDepth)
            return ReportDamage(DamageCheck::StoragesNestedTooDeep, item.link);
        Entry& e = m_entries[item.id];
        e.name = std::move(name);
        e.type = type;
        e.parent = item.parent;
        e.clsid = GUID::FromBytes(d + dir::Clsid);
        e.stateBits = Get32(d + dir::StateBits);
        if (type == kTypeStorage) {
            e.ctime = Get64(d + dir::CreationTime);
            e.mtime = Get64(d + dir::ModifiedTime);
            if (std::uint32_t child = Get32(d + dir::Child); child != NOSTREAM)
                pending.push_back(
                    {child, item.id, item.depth + 1, fieldAt(item.id, dir::Child), DamageCheck::ChildOutOfRange});
        } else {
            e.size = sizeOf(d);
            // 4096 bytes are already a stream of ordinary sectors, 4095 still a mini stream.
            // Resize draws the line at the same place.
            if (e.size >= kMiniStreamCutoff) {
                hr = walkStream(item.id, e);
                if (FAILED(hr))
                    return hr;
            } else {
                // Set for an empty stream too; m_entries must never hold a stream whose flag
                // contradicts its size.
                e.bMini = true;
                // The largest mini stream of 4095 bytes needs Ceil(4095, 64) = 64 mini sectors.
                const std::uint64_t needed = Ceil(e.size, kMiniSectorSize);
                e.chain.reserve(needed);  // below the cutoff: 64 at most
                std::uint64_t at = fieldAt(item.id, dir::StartSector);
                // For a stream of size 0 the loop does not run, so its start sector may hold
                // anything. A chain that goes on behind the needed length is not followed further.
                for (std::uint32_t m = Get32(d + dir::StartSector); e.chain.size() < needed;) {
                    if (m == ENDOFCHAIN)
                        return ReportDamage(DamageCheck::StreamLongerThanChain, fieldAt(item.id, dir::Size));
                    if (m >= miniLimit)
                        return ReportDamage(DamageCheck::MiniSectorBeyondMiniStream, at);
                    // Mini sectors have their own record of claims, since their numbers overlap
                    // those of ordinary sectors.
                    if (miniClaimed[m]) {
                        const bool mine = std::find(e.chain.begin(), e.chain.end(), m) != e.chain.end();
                        return ReportDamage(mine ? DamageCheck::MiniChainLoops : DamageCheck::MiniSectorInTwoStreams,
                                            at);
                    }
                    miniClaimed[m] = 1;
                    e.chain.push_back(m);
                    at = miniFatEntryAt(m);
                    // m is below miniLimit here, so both the table and the position computed above
                    // exist for it.
                    m = miniFat[m];
                }
            }
        }
    }

    for (std::uint32_t id = 1; id < entryCount; ++id)
        if (m_entries[id].type == kTypeUnused)
            m_freeIds.push_back(id);
    // Add takes identifiers from the back, so reversing makes the lowest free one come first.
    std::reverse(m_freeIds.begin(), m_freeIds.end());

    // The sectors that belong to the file's structure and to no entry. WriteStructure gives them
    // up when its new structure is in force.
    m_meta = fatSectors;
    m_meta.insert(m_meta.end(), difatSectors.begin(), difatSectors.end());
    m_meta.insert(m_meta.end(), dirChain.begin(), dirChain.end());
    m_meta.insert(m_meta.end(), miniFatChain.begin(), miniFatChain.end());
    m_nExtent = fileSectors;
    m_nProtectEnd = fileSectors;
    GrowBitmaps(m_nExtent);
    // A sector the FAT does not call free counts as committed even if no chain leads to it, so it
    // is not handed out before the next commit. Sectors behind the FAT's reach count as free.
    for (std::uint32_t s = 0; s < fileSectors && s < fat.size(); ++s)
        m_committed[s] = fat[s] != FREESECT;
    // A structure sector is protected even where the FAT marks it as free.
    for (std::uint32_t s : m_meta)
        m_committed[s] = true;
    // Needs m_entries, m_meta, m_nExtent and m_nMiniCount in their final state, so it comes after
    // them.
    RebuildUsed();
    m_miniCommitted.assign(m_nMiniCount, false);
    for (std::uint32_t m = 0; m < m_nMiniCount && m < miniFat.size(); ++m)
        m_miniCommitted[m] = miniFat[m] != FREESECT;
    // Runs after RebuildUsed, which fills m_miniUsed: a mini sector that a stream really uses is
    // protected whatever its mini FAT entry says.
    for (std::uint32_t m = 0; m < m_nMiniCount; ++m)
        if (m_miniUsed[m])
            m_miniCommitted[m] = true;
    // What Revert goes back to. Direct mode writes in place and has no way back, so it saves the
    // memory.
    if (m_mode == Mode::Transacted)
        m_snapshot = m_entries;
    m_lastHeader = std::move(header);
    // h stays valid although header has been moved from: the move hands the buffer over whole, and
    // h now points into m_lastHeader.
    m_nTransaction = Get32(h + hdr::TransactionSignature);
    return S_OK;
}

// ---- Sector bookkeeping ---------------------------------------------------------------

void CompoundFile::GrowBitmaps(std::uint32_t extent)
{
    // The bitmaps only grow here. A new sector starts as neither used, nor committed, nor fresh,
    // and Reserve then says what it is.
    if (m_used.size() < extent)
        m_used.resize(extent, false);
    if (m_committed.size() < extent)
        m_committed.resize(extent, false);
    if (m_fresh.size() < extent)
        m_fresh.resize(extent, false);
}

void CompoundFile::SetUsed(std::uint32_t s, bool used)
{
    // Makes room first, so callers need not know how long the bitmap is.
    if (s >= m_used.size())
        GrowBitmaps(s + 1);
    m_used[s] = used;
}

// Derives both use bitmaps again from the entries' chains and m_meta. Used wherever the entries
// change as a whole: after loading, after a commit and after Revert.
void CompoundFile::RebuildUsed()
{
    // Never made shorter than it was, so sectors reserved behind the present data keep their place
    // in it.
    m_used.assign(std::max<std::size_t>(m_nExtent, m_used.size()), false);
    m_miniUsed.assign(m_nMiniCount, false);
    for (const Entry& e : m_entries) {
        if (e.type == kTypeUnused || e.type == kTypeStorage)
            continue;
        for (std::uint32_t s : e.chain) {
            // Chain numbers mean mini sectors or ordinary sectors depending on bMini; mixing them
            // up would mark the wrong bitmap. The root's chain counts as ordinary.
            if (e.bMini) {
                if (s < m_miniUsed.size())
                    m_miniUsed[s] = true;
            } else {
                SetUsed(s, true);
            }
        }
    }
    for (std::uint32_t s : m_meta)
        SetUsed(s, true);
}

// Gives NOSTREAM when nothing is in use; callers test for that before adding 1, which would wrap
// to 0.
std::uint32_t CompoundFile::HighestUsed() const
{
    for (std::size_t s = m_used.size(); s > 0; --s)
        if (m_used[s - 1])
            return static_cast<std::uint32_t>(s - 1);
    return NOSTREAM;
}

// Chooses once per transaction between filling holes (Reuse) and taking nothing but newly reserved
// sectors (Append). The choice stands until a commit sets it back to Undecided.
HRESULT CompoundFile::DecideAllocation()
{
    if (m_allocation != Allocation::Undecided)
        return S_OK;
    // Free sectors may be reused only when nobody else can still be reading
    // an older state: no other opener, and the file is as we left it.
    std::vector<std::uint8_t> disk;
    HRESULT hr = ReadHeaderBytes(&disk);
    if (FAILED(hr))
        return hr;
    // A commit raises the transaction signature in the header, so one by another opener shows as a
    // difference even if nothing else in the header changed.
    bool current = disk == m_lastHeader;
    m_allocation = current && !m_pStore->OthersPresent() ? Allocation::Reuse : Allocation::Append;
    // The scan position was found under an earlier policy; sectors before it may be available now.
    m_nScanFrom = 0;
    return S_OK;
}

// Tells whether a sector may be given to new data under the present policy. TakeSector asks this
// for its hint and for every candidate of its scan.
bool CompoundFile::CanTake(std::uint32_t s) const
{
    if (s == m_nRangeLock || s >= m_nExtent || IsUsed(s))
        return false;
    // A held sector ties up a page of memory until the commit, so after 32 MiB of them (8192 pages
    // of 4096 bytes) no more are taken and the file grows instead.
    if (IsHeld(s) && m_nHeld >= kHeldBytes / m_nSectorSize)
        return false;
    // Free in the present state is not enough: a sector the last commit uses must keep its bytes
    // until the next header is written.
    if (m_allocation == Allocation::Reuse)
        return !IsCommitted(s);
    // Under Append, holes are off limits; what is left are sectors this opener reserved or took
    // itself and that are free again.
    return s < m_fresh.size() && m_fresh[s];
}

// Adds at least count sectors behind the end through the store, which answers with the first one.
// More than needed is asked for, so that a growing stream does not come back for every sector.
HRESULT CompoundFile::Reserve(std::uint32_t count)
{
    const std::uint32_t maxChunk = (16u << 20) / m_nSectorSize;
    // An eighth of the present extent, but at least 16 sectors and at most 16 MiB: an extent of
    // 4096 sectors grows by 512.
    std::uint32_t chunk = std::max(count, std::clamp<std::uint32_t>(m_nExtent / 8, 16, maxChunk));
    std::uint32_t first = 0;
    HRESULT hr = m_pStore->ReserveSectors(m_nSectorSize, chunk, m_nExtent, &first);
    if (FAILED(hr))
        return hr;
    const std::uint32_t extent = first + chunk;
    GrowBitmaps(extent);
    // What lies between our end and the reservation belongs to someone else.
    for (std::uint32_t s = m_nExtent; s < first; ++s)
        m_committed[s] = true;
    // Marks the new sectors as ours, which is what CanTake looks for under Append.
    for (std::uint32_t s = first; s < extent; ++s)
        m_fresh[s] = true;
    m_nExtent = extent;
    return S_OK;
}

// Finds one sector and marks it used, leaving its content undefined. Callers pass the number
// behind their chain's last sector as hint, so that chains stay in adjacent runs that are read and
// written in one call.
HRESULT CompoundFile::TakeSector(std::uint32_t hint, std::uint32_t* sector)
{
    HRESULT hr = DecideAllocation();
    if (FAILED(hr))
        return hr;
    std::uint32_t s = NOSTREAM;
    // A successful hint leaves m_nScanFrom alone: it may lie far ahead of holes that the scan has
    // not passed yet.
    if (CanTake(hint)) {
        s = hint;
    } else {
        // Starts where the last scan stopped, so filling a large file does not look at the same
        // taken sectors over and over; FreeSector moves the start back.
        for (std::uint32_t i = m_nScanFrom; i < m_nExtent; ++i) {
            if (CanTake(i)) {
                s = i;
                break;
            }
        }
        if (s == NOSTREAM) {
            // The old sectors have been looked through, so the second scan can begin with the new
            // ones.
            m_nScanFrom = m_nExtent;
            hr = Reserve(1);
            if (FAILED(hr))
                return hr;
            // The first new sector is not taken blindly: it may be the range lock sector, which
            // CanTake refuses.
            for (std::uint32_t i = m_nScanFrom; i < m_nExtent && s == NOSTREAM; ++i)
                if (CanTake(i))
                    s = i;
            if (s == NOSTREAM)
                return STG_E_MEDIUMFULL;
        }
        m_nScanFrom = s + 1;
    }
    SetUsed(s, true);
    // Marks a sector taken from a hole as this transaction's own too; FreeSector relies on it for
    // the count of held pages.
    m_fresh[s] = true;
    // Counted here and taken back in FreeSector; CanTake's limit and the cache size in MakeRoom
    // depend on the two staying in step.
    if (IsHeld(s))
        ++m_nHeld;
    *sector = s;
    return S_OK;
}

// Gives a sector up in the present state only. Its committed bit stays, so the bytes of the last
// commit are not overwritten before the next one.
void CompoundFile::FreeSector(std::uint32_t s)
{
    // Has to come before SetUsed, since it tests the use bit: a sector freed a second time, or one
    // not taken in this transaction, does not lower the count.
    if (IsHeld(s) && s < m_fresh.size() && m_fresh[s] && IsUsed(s))
        --m_nHeld;
    SetUsed(s, false);
    // The page goes even if it is dirty. Left in the cache, it would later be written over
    // whatever then lives in the sector.
    DropPage(s);
    m_nScanFrom = std::min(m_nScanFrom, s);
}

// A mini sector freed since the last commit still counts as taken, because the committed mini
// stream has its data there. The bitmaps may be shorter than m_nMiniCount, hence the range tests.
bool CompoundFile::IsMiniTaken(std::uint32_t m) const
{
    return (m < m_miniUsed.size() && m_miniUsed[m]) || (m < m_miniCommitted.size() && m_miniCommitted[m]);
}

// The counterpart of TakeSector inside the mini stream: hint first, then a scan, then growth of
// the root's chain.
HRESULT CompoundFile::TakeMiniSector(std::uint32_t hint, std::uint32_t* mini)
{
    std::uint32_t m = NOSTREAM;
    if (hint < m_nMiniCount && !IsMiniTaken(hint)) {
        m = hint;
    } else {
        // One growth is enough to end the loop, since it adds a mini sector that nobody has yet.
        for (;;) {
            for (std::uint32_t i = m_nMiniScanFrom; i < m_nMiniCount; ++i) {
                if (!IsMiniTaken(i)) {
                    m = i;
                    break;
                }
            }
            if (m != NOSTREAM)
                break;
            // The mini sectors up to here have been scanned, so the next round looks at the new
            // ones alone.
            m_nMiniScanFrom = m_nMiniCount;
            HRESULT hr = GrowContainer(1);
            if (FAILED(hr))
                return hr;
        }
        m_nMiniScanFrom = m + 1;
    }
    m_miniUsed[m] = true;
    *mini = m;
    return S_OK;
}

// The bytes stay where they are; they go when the mini sector is written again or when WipeFree
// runs.
void CompoundFile::FreeMiniSector(std::uint32_t m)
{
    if (m < m_miniUsed.size())
        m_miniUsed[m] = false;
    m_nMiniScanFrom = std::min(m_nMiniScanFrom, m);
}

// ---- Page cache --------------------------------------------------------------------

HRESULT CompoundFile::ReadSector(std::uint32_t s, std::uint8_t* out)
{
    // As in Load, what the medium lacks reads as zeros. That also covers a sector that was
    // reserved but not yet written to its end.
    std::size_t got = 0;
    HRESULT hr = m_pStore->ReadAt(static_cast<std::uint64_t>(s + 1) * m_nSectorSize, out, m_nSectorSize, &got);
    if (got < m_nSectorSize)
        std::memset(out + got, 0, m_nSectorSize - got);
    return hr;
}

// The page stays in the cache. If the write fails it stays dirty too, so its data is not lost.
HRESULT CompoundFile::WritePage(std::uint32_t s, Page& page)
{
    HRESULT hr = m_pStore->WriteAt(static_cast<std::uint64_t>(s + 1) * m_nSectorSize, page.data.get(), m_nSectorSize);
    if (SUCCEEDED(hr))
        page.bDirty = false;
    return hr;
}

// Called before a page is added; evicts the page used longest ago once the limit is reached.
HRESULT CompoundFile::MakeRoom()
{
    // Held pages cannot be evicted while dirty, so they raise the limit; otherwise they would push
    // out everything else and leave the cache useless.
    if (m_pages.size() < kCachePages + m_nHeld)
        return S_OK;
    auto oldest = m_pages.end();
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        // Writing this page now would change bytes inside the committed file before the commit.
        if (it->second.bDirty && IsHeld(it->first))
            continue;  // stays until the commit
        if (oldest == m_pages.end() || it->second.stamp < oldest->second.stamp)
            oldest = it;
    }
    // With nothing to evict the cache grows past its limit, which is better than failing the
    // caller's read or write.
    if (oldest == m_pages.end())
        return S_OK;
    if (oldest->second.bDirty) {
        // Written before it is erased: on failure the page is still there and the caller gets the
        // error.
        HRESULT hr = WritePage(oldest->first, oldest->second);
        if (FAILED(hr))
            return hr;
    }
    m_pages.erase(oldest);
    return S_OK;
}

// Returns the page of a sector, adding it if need be. The pointer holds only until the next call
// that can evict or drop pages, so callers use it up before asking for another. load says whether
// a missing page is read or starts as zeros.
HRESULT CompoundFile::CachedPage(std::uint32_t s, bool load, Page** page)
{
    auto it = m_pages.find(s);
    if (it != m_pages.end()) {
        // A page already present is returned as it is, even with load false; it is not cleared.
        it->second.stamp = ++m_nStamp;
        *page = &it->second;
        return S_OK;
    }
    HRESULT hr = MakeRoom();
    if (FAILED(hr))
        return hr;
    Page fresh;
    fresh.data.reset(new (std::nothrow) std::uint8_t[m_nSectorSize]);
    if (!fresh.data)
        return STG_E_INSUFFICIENTMEMORY;
    if (load) {
        hr = ReadSector(s, fresh.data.get());
        if (FAILED(hr))
            return hr;
    } else {
        // Zeros rather than leftover heap bytes: a caller that fills only part of the page writes
        // the rest to the file as well.
        std::memset(fresh.data.get(), 0, m_nSectorSize);
    }
    fresh.stamp = ++m_nStamp;
    *page = &m_pages.emplace(s, std::move(fresh)).first->second;
    return S_OK;
}

void CompoundFile::DropPage(std::uint32_t s)
{
    m_pages.erase(s);
}

// Dirty pages are lost too. Revert wants just that; elsewhere the pages have been flushed before.
void CompoundFile::DropAllPages()
{
    m_pages.clear();
}

// Writes the dirty pages in file order and joins neighbours into one call: pages 7, 8, 9 and 20
// make two writes. Held pages are written as well, so this belongs to a commit.
HRESULT CompoundFile::FlushPages()
{
    std::vector<std::uint32_t> dirty;
    for (auto& [s, page] : m_pages)
        if (page.bDirty)
            dirty.push_back(s);
    std::sort(dirty.begin(), dirty.end());
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < dirty.size();) {
        std::size_t j = i + 1;
        while (j < dirty.size() && dirty[j] == dirty[j - 1] + 1)
            ++j;
        run.resize((j - i) * m_nSectorSize);
        for (std::size_t k = i; k < j; ++k)
            std::memcpy(run.data() + (k - i) * m_nSectorSize, m_pages[dirty[k]].data.get(), m_nSectorSize);
        HRESULT hr = m_pStore->WriteAt(static_cast<std::uint64_t>(dirty[i] + 1) * m_nSectorSize, run.data(), run.size());
        if (FAILED(hr))
            return hr;
        // Cleared only after the run is on the medium, so a failed flush can be tried again.
        for (std::size_t k = i; k < j; ++k)
            m_pages[dirty[k]].bDirty = false;
        i = j;
    }
    return S_OK;
}

// ---- Stream data ------------------------------------------------------------------------

// Sector N lies at (N + 1) sectors into the file, so runs written a piece at
// a time cross the file's natural boundaries, and the system's cache keeps
// pages written so in small pieces that are slow to read. A run's last
// piece short of a boundary waits as dirty pages; the next run that goes on
// from it writes that piece whole.
HRESULT CompoundFile::WriteSectorRun(std::uint32_t first, const std::uint8_t* in, std::size_t count)
{
    // Expects that the run's own sectors have no cached pages, which WriteRegular sees to; an
    // older page would hide the new bytes from later reads. A piece is 64 sectors in version 4; in
    // version 3 half the cache caps it at 128.
    const std::uint64_t S = m_nSectorSize;
    // The pages of a piece wait in the cache, with room for others.
    const std::uint64_t per = std::clamp<std::uint64_t>(kAlignedWrite / S, 1, kCachePages / 2);
    // In sectors from the file's start (the header is the first).
    std::uint64_t at = std::uint64_t{first} + 1;
    const std::uint64_t end = at + count;
    // Writes straight from the caller's buffer up to sector position to, and moves at and in along
    // together, so the code below can go on from wherever this stopped.
    auto write = [&](std::uint64_t to) {
        HRESULT hr = m_pStore->WriteAt(at * S, in, static_cast<std::size_t>((to - at) * S));
        in += (to - at) * S;
        at = to;
        return hr;
    };
    // The run begins inside a piece. With 64 sectors per piece, at = 70 gives a piece from 64 to
    // 128, of which 64 to 69 may be waiting in the cache.
    if (at % per != 0) {
        const std::uint64_t pieceStart = at - at % per;
        const std::uint64_t pieceEnd = std::min(pieceStart + per, end);
        // The first piece contains the header, which has no page, so it is never put together from
        // the cache; f - 1 would also wrap for f = 0.
        bool bWaiting = pieceStart > 0;
        for (std::uint64_t f = pieceStart; bWaiting && f < at; ++f) {
            auto it = m_pages.find(static_cast<std::uint32_t>(f - 1));
            // The pages must all be there and unwritten. A held one must not be written before the
            // commit, so it rules the joining out.
            bWaiting = it != m_pages.end() && it->second.bDirty && !IsHeld(static_cast<std::uint32_t>(f - 1));
        }
        // Three cases: nothing waits, so this part is written directly; the piece is now complete,
        // so it is written whole; or it waits but is still incomplete, and the new sectors join it
        // in the last loop.
        if (!bWaiting || pieceEnd == pieceStart + per) {
            std::unique_ptr<std::uint8_t[]> whole;
            if (bWaiting)
                whole.reset(new (std::nothrow) std::uint8_t[per * S]);
            // Also reached when the buffer could not be allocated: then only the new sectors are
            // written and the waiting pages stay dirty for a later flush.
            if (!whole) {
                HRESULT hr = write(pieceEnd);
                if (FAILED(hr))
                    return hr;
            } else {
                for (std::uint64_t f = pieceStart; f < at; ++f) {
                    const Page& waiting = m_pages[static_cast<std::uint32_t>(f - 1)];
                    std::memcpy(whole.get() + (f - pieceStart) * S, waiting.data.get(), S);
                }
                std::memcpy(whole.get() + (at - pieceStart) * S, in, (pieceEnd - at) * S);
                HRESULT hr = m_pStore->WriteAt(pieceStart * S, whole.get(), static_cast<std::size_t>(per * S));
                if (FAILED(hr))
                    return hr;
                // Their bytes have just been written with the piece. Kept as dirty pages, they
                // would be written again.
                for (std::uint64_t f = pieceStart; f < at; ++f)
                    DropPage(static_cast<std::uint32_t>(f - 1));
                in += (pieceEnd - at) * S;
                at = pieceEnd;
            }
        }
    }
    // From a boundary, all whole pieces go out in one call: at = 128 and end = 300 write up to 256
    // and leave 44 sectors to wait.
    if (at % per == 0 && end - end % per > at) {
        HRESULT hr = write(end - end % per);
        if (FAILED(hr))
            return hr;
    }
    // The tail short of a boundary becomes dirty pages. After the direct write of a short piece at
    // equals end, and nothing is left to do here.
    for (; at < end; ++at, in += S) {
        Page* page = nullptr;
        // No page to be had is no reason to fail: the rest goes straight to the medium, beginning
        // with the sector that got no page.
        HRESULT hr = CachedPage(static_cast<std::uint32_t>(at - 1), false, &page);
        if (FAILED(hr))
            return write(end);
        std::memcpy(page->data.get(), in, S);
        page->bDirty = true;
    }
    return S_OK;
}

// Expects offset + n to lie within the chain and does not check it; Read cuts n to the stream's
// size first. For example 1000 bytes from offset 700 with 512-byte sectors are 324 bytes by page,
// 512 straight from the medium and 164 by page.
HRESULT CompoundFile::ReadRegular(Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n)
{
    const std::uint32_t S = m_nSectorSize;
    while (n > 0) {
        std::size_t p = static_cast<std::size_t>(offset / S);
        std::size_t within = static_cast<std::size_t>(offset % S);
        // A cached page may be newer than the medium, so whole sectors bypass the cache only when
        // they have no page there.
        if (within == 0 && n >= S && !m_pages.count(e.chain[p])) {
            // Whole pages straight from the medium, a run of adjacent sectors at a time.
            std::size_t k = 1;
            // The run ends at a gap in the sector numbers, at a cached page or when less than a
            // whole sector is left to read.
            while ((k + 1) * S <= n && e.chain[p + k] == e.chain[p + k - 1] + 1 && !m_pages.count(e.chain[p + k]))
                ++k;
            std::size_t got = 0;
            HRESULT hr = m_pStore->ReadAt(static_cast<std::uint64_t>(e.chain[p] + 1) * S, out, k * S, &got);
            if (FAILED(hr))
                return hr;
            if (got < k * S)
                std::memset(out + got, 0, k * S - got);
            out += k * S;
            offset += k * S;
            n -= k * S;
            continue;
        }
        std::size_t len = std::min<std::size_t>(S - within, n);
        Page* page = nullptr;
        HRESULT hr = CachedPage(e.chain[p], true, &page);
        if (FAILED(hr))
            return hr;
        std::memcpy(out, page->data.get() + within, len);
        out += len;
        offset += len;
        n -= len;
    }
    return S_OK;
}

// Copy on write for page p of a chain: in transacted mode a committed sector is swapped for a new
// one before its data changes. keep says whether the old bytes are still wanted; a caller that
// overwrites the whole page passes false.
HRESULT CompoundFile::MovePageIfCommitted(Entry& e, std::size_t p, bool keep)
{
    const std::uint32_t old = e.chain[p];
    if (m_mode != Mode::Transacted || !IsCommitted(old))
        return S_OK;
    std::uint32_t moved = 0;
    // Prefers the sector behind the chain's previous one, so a rewritten stream comes out adjacent
    // again.
    HRESULT hr = TakeSector(p > 0 ? e.chain[p - 1] + 1 : old + 1, &moved);
    if (FAILED(hr))
        return hr;
    if (keep) {
        Page* target = nullptr;
        hr = CachedPage(moved, false, &target);
        if (SUCCEEDED(hr)) {
            // Looked up only after CachedPage, which may evict the old sector's page; an iterator
            // found earlier could point to an erased element.
            auto source = m_pages.find(old);
            if (source != m_pages.end())
                std::memcpy(target->data.get(), source->second.data.get(), m_nSectorSize);
            else
                hr = ReadSector(old, target->data.get());
            target->bDirty = true;
        }
        // The chain still names the old sector at this point, so giving the new one back leaves
        // the stream as it was.
        if (FAILED(hr)) {
            FreeSector(moved);
            return hr;
        }
    }
    e.chain[p] = moved;
    // Drops the old sector from the present state alone. It stays committed, which keeps its bytes
    // for Revert and for the header now on the medium.
    FreeSector(old);
    return S_OK;
}

// Overwrites bytes that the chain already covers; growing it is Resize's part. contentEnd is where
// the old data ends: a page that starts there or later is not read but begins as zeros. With
// 512-byte sectors and contentEnd 1000, page 1 is loaded and page 2 is not.
HRESULT CompoundFile::WriteRegular(Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n,
                                   std::uint64_t contentEnd)
{
    const std::uint32_t S = m_nSectorSize;
    while (n > 0) {
        std::size_t p = static_cast<std::size_t>(offset / S);
        std::size_t within = static_cast<std::size_t>(offset % S);
        if (within == 0 && n >= S) {
            std::size_t k = n / S;
            // The new places are settled for all k sectors before anything is written, so that the
            // loop below sees the final numbers and can find adjacent runs.
            for (std::size_t i = 0; i < k; ++i) {
                HRESULT hr = MovePageIfCommitted(e, p + i, false);
                if (FAILED(hr))
                    return hr;
                // The page is about to be overwritten whole by a write that bypasses the cache;
                // left in place it would show the old bytes or be flushed over the new ones.
                DropPage(e.chain[p + i]);
            }
            for (std::size_t i = 0; i < k;) {
                // A held sector lies inside the committed file and may not be written yet, so its
                // data waits as a dirty page for the commit.
                if (IsHeld(e.chain[p + i])) {
                    Page* page = nullptr;
                    HRESULT hr = CachedPage(e.chain[p + i], false, &page);
                    if (FAILED(hr))
                        return hr;
                    std::memcpy(page->data.get(), in + i * S, S);
                    page->bDirty = true;
                    ++i;
                    continue;
                }
                std::size_t j = i + 1;
                // A run stops before a held sector, which the test above then sends to the cache.
                while (j < k && e.chain[p + j] == e.chain[p + j - 1] + 1 && !IsHeld(e.chain[p + j]))
                    ++j;
                HRESULT hr = WriteSectorRun(e.chain[p + i], in + i * S, j - i);
                if (FAILED(hr))
                    return hr;
                i = j;
            }
            in += k * S;
            offset += k * S;
            n -= k * S;
            continue;
        }
        std::size_t len = std::min<std::size_t>(S - within, n);
        // Judged by where the page starts: one with old data in part must be loaded, or the bytes
        // around the written ones would turn to zeros.
        bool hasContent = static_cast<std::uint64_t>(p) * S < contentEnd;
        HRESULT hr = MovePageIfCommitted(e, p, hasContent);
        if (FAILED(hr))
            return hr;
        Page* page = nullptr;
        hr = CachedPage(e.chain[p], hasContent, &page);
        if (FAILED(hr))
            return hr;
        std::memcpy(page->data.get() + within, in, len);
        page->bDirty = true;
        in += len;
        offset += len;
        n -= len;
    }
    return S_OK;
}

namespace {

// Calls step(offset in the mini stream, length, bytes done so far) for each
// run of adjacent mini sectors that [offset, offset + n) of a stream covers.
template <class Step>
HRESULT ForEachMiniRun(const std::vector<std::uint32_t>& chain, std::uint64_t offset, std::size_t n, Step step)
{
    // Chain {5, 6, 9}, offset 32 and 128 bytes give two steps: 96 bytes at 5 * 64 + 32 = 352, then
    // 32 bytes at 9 * 64 = 576 with done = 96.
    std::size_t done = 0;
    while (done < n) {
        std::size_t first = static_cast<std::size_t>(offset / kMiniSectorSize);
        std::size_t last = first;
        std::size_t within = static_cast<std::size_t>(offset % kMiniSectorSize);
        std::size_t len = std::min<std::size_t>(kMiniSectorSize - within, n - done);
        // Joining neighbours spares a pass through the regular path for each 64 bytes. The test of
        // done + len keeps the run from going past the request.
        while (done + len < n && last + 1 < chain.size() && chain[last + 1] == chain[last] + 1) {
            ++last;
            len += std::min<std::size_t>(kMiniSectorSize, n - done - len);
        }
        HRESULT hr = step(static_cast<std::uint64_t>(chain[first]) * kMiniSectorSize + within, len, done);
        if (FAILED(hr))
            return hr;
        offset += len;
        done += len;
    }
    return S_OK;
}

}  // namespace

// Translates the stream's offsets into offsets of the root's chain and reads there as from any
// stream of ordinary sectors, cache included.
HRESULT CompoundFile::ReadMini(const Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n)
{
    Entry& container = m_entries[kRoot];
    return ForEachMiniRun(e.chain, offset, n, [&](std::uint64_t at, std::size_t len, std::size_t done) {
        return ReadRegular(container, at, out + done, len);
    });
}

HRESULT CompoundFile::WriteMini(const Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n)
{
    Entry& container = m_entries[kRoot];
    return ForEachMiniRun(e.chain, offset, n, [&](std::uint64_t at, std::size_t len, std::size_t done) {
        // The container's own size is passed as the end of the content: a sector of the mini
        // stream is shared by several streams, so it must be loaded before a part of it is
        // changed.
        return WriteRegular(container, at, in + done, len, container.size);
    });
}

HRESULT CompoundFile::ReadData(Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n)
{
    return e.bMini ? ReadMini(e, offset, out, n) : ReadRegular(e, offset, out, n);
}

HRESULT CompoundFile::WriteData(Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n,
                                std::uint64_t contentEnd)
{
    // contentEnd matters for ordinary sectors only; WriteMini uses the container's size in its
    // place.
    return e.bMini ? WriteMini(e, offset, in, n) : WriteRegular(e, offset, in, n, contentEnd);
}

// Brings the chain to Ceil(size) sectors and sets e.size. New sectors hold whatever was in them,
// so the caller has to write or zero them. Shrinking cannot fail; failed growth leaves chain and
// size as they were.
HRESULT CompoundFile::ResizeRegularChain(Entry& e, std::uint64_t size)
{
    const std::size_t pages = static_cast<std::size_t>(Ceil(size, m_nSectorSize));
    if (pages <= e.chain.size()) {
        // Taken off from the end, which frees the sectors a shorter stream no longer covers.
        while (e.chain.size() > pages) {
            FreeSector(e.chain.back());
            e.chain.pop_back();
        }
        e.size = size;
        return S_OK;
    }
    const std::size_t before = e.chain.size();
    // Doubling, so that a stream grown a write at a time does not copy its
    // whole sector list at every write.
    if (pages > e.chain.capacity())
        e.chain.reserve(std::max(pages, 2 * e.chain.capacity()));
    while (e.chain.size() < pages) {
        std::uint32_t s = 0;
        // An empty chain has no neighbour to aim for and offers sector 0, which is refused like
        // any other hint if it is taken.
        HRESULT hr = TakeSector(e.chain.empty() ? 0 : e.chain.back() + 1, &s);
        if (FAILED(hr)) {
            // Only the sectors added in this call are given back.
            while (e.chain.size() > before) {
                FreeSector(e.chain.back());
                e.chain.pop_back();
            }
            return hr;
        }
        e.chain.push_back(s);
    }
    e.size = size;
    return S_OK;
}

// Extends the mini stream by at least the given number of mini sectors, in whole ordinary sectors:
// one step adds 8 in version 3 and 64 in version 4.
HRESULT CompoundFile::GrowContainer(std::uint32_t miniSectors)
{
    Entry& container = m_entries[kRoot];
    const std::uint64_t step = m_nSectorSize;
    // Rounded up first, because TrimContainer can leave a size inside a sector. 192 bytes become
    // 512, which already has room for 5 more mini sectors without a new sector.
    std::uint64_t size = Ceil(container.size, step) * step;
    while (size < container.size + static_cast<std::uint64_t>(miniSectors) * kMiniSectorSize)
        size += step;
    if (size / kMiniSectorSize > MAXREGSECT)
        return STG_E_MEDIUMFULL;
    HRESULT hr = ResizeRegularChain(container, size);
    if (FAILED(hr))
        return hr;
    m_nMiniCount = static_cast<std::uint32_t>(size / kMiniSectorSize);
    // m_miniCommitted is left shorter; IsMiniTaken takes mini sectors behind its end as not
    // committed.
    m_miniUsed.resize(m_nMiniCount, false);
    return S_OK;
}

// ResizeRegularChain for mini sectors, with the same promises: new ones are not cleared, shrinking
// cannot fail, and failed growth is undone for this stream. Room gained by the container stays
// there for the next stream.
HRESULT CompoundFile::ResizeMiniChain(Entry& e, std::uint64_t size)
{
    const std::size_t count = static_cast<std::size_t>(Ceil(size, kMiniSectorSize));
    if (count <= e.chain.size()) {
        while (e.chain.size() > count) {
            FreeMiniSector(e.chain.back());
            e.chain.pop_back();
        }
        e.size = size;
        return S_OK;
    }
    const std::size_t before = e.chain.size();
    while (e.chain.size() < count) {
        std::uint32_t m = 0;
        HRESULT hr = TakeMiniSector(e.chain.empty() ? 0 : e.chain.back() + 1, &m);
        if (FAILED(hr)) {
            while (e.chain.size() > before) {
                FreeMiniSector(e.chain.back());
                e.chain.pop_back();
            }
            return hr;
        }
        e.chain.push_back(m);
    }
    e.size = size;
    return S_OK;
}

// bMini must still describe the chain when this runs, since it decides which bitmap the numbers
// belong to; Resize changes the flag only afterwards.
void CompoundFile::FreeData(Entry& e)
{
    for (std::uint32_t s : e.chain) {
        if (e.bMini)
            FreeMiniSector(s);
        else
            FreeSector(s);
    }
    e.chain.clear();
    e.size = 0;
}

// Sets a stream's length and picks the kind of chain that goes with it. New bytes are not cleared
// here; Write and SetSize do that.
HRESULT CompoundFile::Resize(std::uint32_t id, std::uint64_t size)
{
    Entry& e = m_entries[id];
    // The root's chain is the mini stream itself and so stays in ordinary sectors at any size.
    const bool mini = id != kRoot && size < kMiniStreamCutoff;
    // No change of kind, as from 5000 to 9000 bytes or from 100 to 200. Going from 4000 to 5000,
    // or from 4096 to 4095, crosses the cutoff and takes the way below.
    if (mini == e.bMini)
        return mini ? ResizeMiniChain(e, size) : ResizeRegularChain(e, size);

    // The data moves between the mini stream and ordinary sectors: the new
    // place is filled before the old one is given up.
    std::vector<std::uint8_t> keep(static_cast<std::size_t>(std::min(e.size, size)));
    // Crossing the cutoff means that either the old or the new size is below it, so this buffer
    // never exceeds 4095 bytes.
    HRESULT hr = ReadData(e, 0, keep.data(), keep.size());
    if (FAILED(hr))
        return hr;
    Entry moved;
    moved.type = e.type;
    moved.bMini = mini;
    hr = mini ? ResizeMiniChain(moved, size) : ResizeRegularChain(moved, size);
    // The new place has no old content, hence contentEnd 0: nothing is read back from its sectors.
    if (SUCCEEDED(hr))
        hr = WriteData(moved, 0, keep.data(), keep.size(), 0);
    // e has not been touched yet, so giving up the new place leaves the stream readable as before.
    if (FAILED(hr)) {
        FreeData(moved);
        return hr;
    }
    FreeData(e);
    e.bMini = mini;
    e.chain = std::move(moved.chain);
    e.size = size;
    return S_OK;
}

// Writes zeros in pieces of at most the length of kZeros.
HRESULT CompoundFile::ZeroRange(Entry& e, std::uint64_t from, std::uint64_t to)
{
    while (from < to) {
        std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kCopyChunk));
        // from is passed as contentEnd too: the page it falls in is loaded because it holds data
        // before from, and the pages behind it start as zeros without a read.
        HRESULT hr = WriteData(e, from, kZeros, len, from);
        if (FAILED(hr))
            return hr;
        from += len;
    }
    return S_OK;
}

// Reading at or past the end succeeds with 0 bytes, and a request that crosses the end is
// shortened. The count is set only when the whole shortened request was read.
HRESULT CompoundFile::Read(std::uint32_t id, std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read)
{
    *read = 0;
    Entry& e = m_entries[id];
    if (offset >= e.size || n == 0)
        return S_OK;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, e.size - offset));
    HRESULT hr = ReadData(e, offset, static_cast<std::uint8_t*>(buffer), n);
    if (SUCCEEDED(hr))
        *read = n;
    return hr;
}

HRESULT CompoundFile::Write(std::uint32_t id, std::uint64_t offset, const void* buffer, std::size_t n)
{
    if (!m_bWritable)
        return STG_E_ACCESSDENIED;
    if (n == 0)
        return S_OK;
    // Written as a subtraction because offset + n could wrap around; the first test keeps the
    // difference from going below zero.
    if (offset > MaxStreamSize() || n > MaxStreamSize() - offset)
        return STG_E_MEDIUMFULL;
    m_bChanged = true;
    const std::uint64_t old = m_entries[id].size;
    const std::uint64_t end = offset + n;
    try {
        if (end > old) {
            // The entry is fetched from m_entries again after this call instead of being kept, as
            // Resize may replace its chain and flag.
            HRESULT hr = Resize(id, end);
            if (FAILED(hr))
                return hr;
            // A write behind the end leaves a gap that must read as zeros, while the new sectors
            // may hold old bytes. With a size of 100 and a write at 300, bytes 100 to 299 are
            // cleared.
            if (offset > old) {
                hr = ZeroRange(m_entries[id], old, offset);
                if (FAILED(hr))
                    return hr;
            }
        }
        // old is still the end of real content: the gap is zeros, and so is a page that starts
        // without being loaded.
        return WriteData(m_entries[id], offset, static_cast<const std::uint8_t*>(buffer), n, old);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// Growth reads as zeros, so it is cleared after the chain has been extended; shrinking needs no
// write to the data.
HRESULT CompoundFile::SetSize(std::uint32_t id, std::uint64_t size)
{
    if (!m_bWritable)
        return STG_E_ACCESSDENIED;
    if (size > MaxStreamSize())
        return STG_E_MEDIUMFULL;
    const std::uint64_t old = m_entries[id].size;
    if (size == old)
        return S_OK;
    m_bChanged = true;
    try {
        HRESULT hr = Resize(id, size);
        if (SUCCEEDED(hr) && size > old)
            hr = ZeroRange(m_entries[id], old, size);
        return hr;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// ---- Directory ------------------------------------------------------------------------------

HRESULT CompoundFile::Find(std::uint32_t storage, std::u16string_view name, std::uint32_t* id) const
{
    // The name is folded by NameKey, so any mix of upper and lower case finds the element.
    const Entry& parent = m_entries[storage];
    auto it = parent.children.find(NameKey(name));
    if (it == parent.children.end())
        return STG_E_FILENOTFOUND;
    *id = it->second;
    return S_OK;
}

// Creates an empty element and links it under its storage. The caller checks beforehand that the
// name is valid and not in use: emplace would keep an element already there under the same key.
HRESULT CompoundFile::Add(std::uint32_t storage, std::u16string_view name, std::uint8_t type, std::uint32_t* id)
{
    if (!m_bWritable)
        return STG_E_ACCESSDENIED;
    if (type == kTypeStorage) {
        // The level the new storage would get: 1 directly below the root, one more for every
        // storage in between.
        unsigned depth = 1;
        for (std::uint32_t p = storage; p != kRoot; p = m_entries[p].parent)
            ++depth;
        if (depth > kMaxDepth)
            return STG_E_INVALIDFUNCTION;
    }
    try {
        std::uint32_t added = 0;
        if (!m_freeIds.empty()) {
            // Only looked at, and removed from the list at the very end, so running out of memory
            // in between costs no identifier.
            added = m_freeIds.back();
        } else {
            if (m_entries.size() >= MAXREGSID)
                return STG_E_MEDIUMFULL;
            // May move the whole vector, so a reference to an Entry does not survive a call of
            // Add.
            m_entries.emplace_back();
            added = static_cast<std::uint32_t>(m_entries.size() - 1);
            // The new slot is entered as free at once. If a later step throws, it waits there for
            // the next Add.
            m_freeIds.push_back(added);
        }
        Entry e;
        e.name = std::u16string(name);
        e.type = type;
        e.parent = storage;
        if (type == kTypeStorage) {
            std::uint64_t now = FileTimeValue(CurrentFileTime());
            e.ctime = now;
            e.mtime = now;
        } else {
            // A new stream has size 0, which is below the cutoff; Resize compares the flag with
            // the new size and relies on it.
            e.bMini = true;
        }
        m_entries[storage].children.emplace(NameKey(name), added);
        m_entries[added] = std::move(e);
        m_freeIds.pop_back();
        m_bChanged = true;
        *id = added;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// Removes an element with everything below it. Sectors are freed in the present state only, so in
// transacted mode Revert brings it all back.
void CompoundFile::Remove(std::uint32_t id)
{
    m_bChanged = true;
    Entry& top = m_entries[id];
    // The name is the key in the parent's map and is cleared in the loop, so the link goes first.
    m_entries[top.parent].children.erase(NameKey(top.name));
    std::vector<std::uint32_t> doomed{id};
    while (!doomed.empty()) {
        std::uint32_t current = doomed.back();
        doomed.pop_back();
        Entry& e = m_entries[current];
        // The children are collected before the entry is reset, which empties the map that names
        // them.
        for (auto& [key, child] : e.children)
            doomed.push_back(child);
        if (!e.IsStorage())
            FreeData(e);
        // An empty Entry has the unused type. The slot must look like that before its number goes
        // to the free list, where Add may pick it up next.
        e = Entry{};
        m_freeIds.push_back(current);
    }
}

HRESULT CompoundFile::Rename(std::uint32_t id, std::u16string_view name)
{
    try {
        Entry& e = m_entries[id];
        auto& siblings = m_entries[e.parent].children;
        // Built before the old key is erased, so that running out of memory here changes nothing.
        std::u16string key = NameKey(name);
        // Old key out, then new key in: "abc" renamed to "ABC" has the same key both times, and
        // emplace would do nothing if the old one were still there.
        siblings.erase(NameKey(e.name));
        siblings.emplace(std::move(key), id);
        e.name = std::u16string(name);
        m_bChanged = true;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// Returns a copy of the identifiers in the map's order, so the caller may add or remove elements
// while going through it.
std::vector<std::uint32_t> CompoundFile::ChildrenOf(std::uint32_t storage) const
{
    std::vector<std::uint32_t> ids;
    for (const auto& [key, child] : m_entries[storage].children)
        ids.push_back(child);
    return ids;
}

// Goes up by parent links and stops at the root. An element counts as within itself, which a check
// against moving a storage into itself needs.
bool CompoundFile::IsWithin(std::uint32_t id, std::uint32_t ancestor) const
{
    for (std::uint32_t p = id; p != NOSTREAM; p = m_entries[p].parent) {
        if (p == ancestor)
            return true;
        if (p == kRoot)
            break;
    }
    return false;
}

void CompoundFile::SetStateBits(std::uint32_t id, std::uint32_t bits, std::uint32_t mask)
{
    Entry& e = m_entries[id];
    // Only bits set in mask change: 0xF0 with bits 0x0F and mask 0x05 becomes 0xF5.
    e.stateBits = (e.stateBits & ~mask) | (bits & mask);
    m_bChanged = true;
}

// A null pointer leaves that time as it is, and a stream is passed over silently because its entry
// stores no times.
void CompoundFile::SetTimes(std::uint32_t id, const FILETIME* ctime, const FILETIME* mtime)
{
    Entry& e = m_entries[id];
    if (!e.IsStorage())
        return;
    // The root keeps no creation time.
    if (ctime && id != kRoot)
        e.ctime = FileTimeValue(*ctime);
    if (mtime)
        e.mtime = FileTimeValue(*mtime);
    m_bChanged = true;
}

// ---- Commit --------------------------------------------------------------------------------

void CompoundFile::TrimContainer()
{
    // Looks for the last mini sector in use; count is the number of mini sectors up to and
    // including it, or 0.
    std::uint32_t count = 0;
    for (std::size_t m = m_miniUsed.size(); m > 0; --m) {
        if (m_miniUsed[m - 1]) {
            count = static_cast<std::uint32_t>(m);
            break;
        }
    }
    Entry& container = m_entries[kRoot];
    // Only ever shrinks the mini stream; growing is done by GrowContainer.
    if (static_cast<std::uint64_t>(count) * kMiniSectorSize >= container.size)
        return;
    // The size is cut to the mini sector, the chain to whole sectors: three mini sectors leave 192
    // bytes and one sector of 512 or 4096 bytes.
    ResizeRegularChain(container, static_cast<std::uint64_t>(count) * kMiniSectorSize);
    m_nMiniCount = count;
    m_miniUsed.resize(count);
    m_nMiniScanFrom = std::min(m_nMiniScanFrom, count);
}

// Cuts free sectors off the end of the file. The bitmaps are shortened with it, since CanTake goes
// by m_nExtent and must not offer a sector that is gone.
void CompoundFile::TrimEnd()
{
    std::uint32_t highest = HighestUsed();
    std::uint32_t end = highest == NOSTREAM ? 0 : highest + 1;
    // A committed sector counts as well as a used one, because the header on the medium may still
    // lead to it.
    for (std::size_t s = m_committed.size(); s > end; --s) {
        if (m_committed[s - 1]) {
            end = static_cast<std::uint32_t>(s);
            break;
        }
    }
    if (end >= m_nExtent)
        return;
    // end + 1 because the header takes up the first sector. If the file cannot be cut it just
    // stays longer, and the extent and bitmaps keep describing it.
    if (FAILED(m_pStore->SetSize(static_cast<std::uint64_t>(end + 1) * m_nSectorSize)))
        return;
    m_nExtent = end;
    m_used.resize(end);
    m_committed.resize(end);
    m_fresh.resize(end);
    m_nScanFrom = std::min(m_nScanFrom, end);
}

// The sectors taken for the new directory, mini FAT, FAT and DIFAT, in the order in which their
// bytes are written.
struct CompoundFile::Layout {
    std::vector<std::uint32_t> dir, miniFat, fat, difat;
};

// Writes the present state as a new structure beside the old one. Until the header is written the
// medium still shows the old state, and a failure can be undone; after that the new sectors are
// the committed ones. alone tells that no other opener is there, which wiping and cutting the file
// require.
HRESULT CompoundFile::WriteStructure(bool durable, bool alone, bool wipe)
{
    // Stream data goes first: the structure written below must not lead to sectors whose content
    // is still in the cache.
    HRESULT hr = FlushPages();
    if (FAILED(hr))
        return hr;
    // Before the counts below, as it changes m_nMiniCount and the root's size.
    TrimContainer();
    const std::uint32_t S = m_nSectorSize;
    const std::uint32_t perSector = S / 4;

    // Directory identifiers: the root first, then each storage's children in
    // order, storage after storage.
    std::vector<std::uint32_t> order{kRoot};
    // From the identifier in memory to the position in the file. Removed entries get none, so the
    // directory is written without gaps while identifiers in memory stay as they are.
    std::vector<std::uint32_t> dirId(m_entries.size(), NOSTREAM);
    dirId[kRoot] = 0;
    // order grows while it is walked: each storage appends its children, and they get their turn
    // later.
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const auto& [key, child] : m_entries[order[i]].children) {
            dirId[child] = static_cast<std::uint32_t>(order.size());
            order.push_back(child);
        }
    }
    const std::uint32_t entriesPerSector = S / kDirEntrySize;
    const auto dirCount = static_cast<std::uint32_t>(Ceil(order.size(), entriesPerSector));
    const auto miniFatCount = static_cast<std::uint32_t>(Ceil(static_cast<std::uint64_t>(m_nMiniCount) * 4, S));

    std::uint64_t mediumSize = 0;
    hr = m_pStore->GetSize(&mediumSize);
    if (FAILED(hr))
        return hr;
    const std::uint32_t mediumSectors = SectorsHeld(mediumSize, S);

    // The old structure stays where it is (it is committed) until the new
    // header is written; the new one goes to free sectors.
    const std::vector<std::uint32_t> oldMeta = m_meta;
    // The old structure is no longer part of the present state, but its committed bits still keep
    // TakeSector from handing it out.
    for (std::uint32_t s : oldMeta)
        SetUsed(s, false);
    Layout layout;
    std::vector<std::uint32_t> taken;
    // Returns the new sectors and puts the old structure back in use, which leaves the transaction
    // open as it was before the call.
    auto undo = [&] {
        for (std::uint32_t s : taken)
            FreeSector(s);
        for (std::uint32_t s : oldMeta)
            SetUsed(s, true);
    };
    auto take = [&](std::vector<std::uint32_t>& into, std::uint32_t count) -> HRESULT {
        // Fills up to count, counting what is already there, so a second call with a larger count
        // adds only the difference.
        while (into.size() < count) {
            std::uint32_t s = 0;
            HRESULT result = TakeSector(taken.empty() ? 0 : taken.back() + 1, &s);
            if (FAILED(result))
                return result;
            taken.push_back(s);
            into.push_back(s);
        }
        return S_OK;
    };
    hr = take(layout.dir, dirCount);
    if (SUCCEEDED(hr))
        hr = take(layout.miniFat, miniFatCount);
    std::uint32_t covered = 0;
    // The FAT must also cover its own sectors and those of the DIFAT, and taking them may lengthen
    // the file. So it goes round until the numbers hold: 128 sectors of 512 bytes need one FAT
    // sector, but if taking it makes the file grow to 144, a second is needed.
    while (SUCCEEDED(hr)) {
        std::uint32_t highest = HighestUsed();
        // Also covers reserved sectors not in use and what others have appended, so that each
        // sector of the file has an entry.
        covered = std::max({highest == NOSTREAM ? 0 : highest + 1, m_nExtent, mediumSectors});
        auto fatNeeded = static_cast<std::uint32_t>(Ceil(covered, perSector));
        // With 512-byte sectors a DIFAT sector lists 127: 109 FAT sectors need none, 110 to 236
        // need one and 237 need two.
        std::uint32_t difatNeeded =
            fatNeeded > kHeaderDifatEntries
                ? static_cast<std::uint32_t>(Ceil(fatNeeded - kHeaderDifatEntries, perSector - 1))
                : 0;
        if (layout.fat.size() >= fatNeeded && layout.difat.size() >= difatNeeded)
            break;
        hr = take(layout.fat, fatNeeded);
        if (SUCCEEDED(hr))
            hr = take(layout.difat, difatNeeded);
    }
    if (FAILED(hr)) {
        undo();
        return hr;
    }

    std::vector<std::uint8_t> dirBytes, miniFatBytes, fatBytes, difatBytes;
    try {
        // FAT.
        std::vector<std::uint32_t> fat(layout.fat.size() * perSector, FREESECT);
        // Enters a chain in a table: every sector points to the next, and the last gets
        // ENDOFCHAIN. An empty chain leaves no trace.
        auto link = [](std::vector<std::uint32_t>& table, const std::vector<std::uint32_t>& chain) {
            for (std::size_t i = 0; i < chain.size(); ++i)
                table[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : ENDOFCHAIN;
        };
        std::vector<std::uint32_t> miniFat(static_cast<std::size_t>(miniFatCount) * perSector, FREESECT);
        for (std::uint32_t id : order) {
            const Entry& e = m_entries[id];
            if (e.type == kTypeStorage)
                continue;
            // Mini chains go into the mini FAT. The root is not a mini stream, so its chain lands
            // in the FAT with the large streams.
            link(e.bMini ? miniFat : fat, e.chain);
        }
        link(fat, layout.dir);
        link(fat, layout.miniFat);
        for (std::uint32_t s : layout.fat)
            fat[s] = FATSECT;
        for (std::uint32_t s : layout.difat)
            fat[s] = DIFSECT;
        // The range lock sector is in no chain; an entry other than FREESECT keeps a writer from
        // taking it as a free one. In version 4 it is sector 524286.
        if (covered > m_nRangeLock && m_nRangeLock < fat.size())
            fat[m_nRangeLock] = ENDOFCHAIN;
        auto pack = [](const std::vector<std::uint32_t>& table, std::vector<std::uint8_t>& bytes) {
            bytes.resize(table.size() * 4);
            for (std::size_t i = 0; i < table.size(); ++i)
                Put32(bytes.data() + 4 * i, table[i]);
        };
        pack(fat, fatBytes);
        pack(miniFat, miniFatBytes);

        // DIFAT sectors: the FAT sectors the header has no room for.
        std::vector<std::uint32_t> difat(layout.difat.size() * perSector, FREESECT);
        for (std::size_t k = 0; k < layout.difat.size(); ++k) {
            for (std::uint32_t j = 0; j + 1 < perSector; ++j) {
                // The header has the first 109. With 127 per sector, the second DIFAT sector
                // starts at index 109 + 127 = 236.
                std::size_t index = kHeaderDifatEntries + k * (perSector - 1) + j;
                if (index < layout.fat.size())
                    difat[k * perSector + j] = layout.fat[index];
            }
            // The last slot links to the next DIFAT sector and never holds a FAT sector number.
            difat[k * perSector + perSector - 1] = k + 1 < layout.difat.size() ? layout.difat[k + 1] : ENDOFCHAIN;
        }
        pack(difat, difatBytes);

        // Directory: each storage's children as a balanced red-black tree.
        const std::size_t slots = static_cast<std::size_t>(dirCount) * entriesPerSector;
        // Zeros make the slots behind the last entry unused ones and also give the names their
        // terminating zero.
        dirBytes.assign(slots * kDirEntrySize, 0);
        std::vector<std::uint32_t> left(slots, NOSTREAM), right(slots, NOSTREAM), child(slots, NOSTREAM);
        std::vector<std::uint8_t> colour(slots, kBlack);
        for (std::uint32_t id : order) {
            const Entry& e = m_entries[id];
            if (!e.IsStorage() || e.children.empty())
                continue;
            std::vector<std::uint32_t> sorted;
            for (const auto& [key, c] : e.children)
                sorted.push_back(dirId[c]);
            const std::size_t n = sorted.size();
            unsigned levels = 0;
            // Five children give levels = 2, since 3 < 5 <= 7. The middle one becomes the root,
            // two follow at depth 1 and two red ones at depth 2.
            while ((std::size_t{1} << (levels + 1)) - 1 < n)
                ++levels;
            // levels: index of the deepest level. It is red unless full,
            // which keeps every path equally black.
            const bool perfect = (std::size_t{1} << (levels + 1)) - 1 == n;
            struct Range {
                std::size_t lo, hi;
                unsigned depth;
                // Points to the field that will hold the subtree's root: the storage's child, or
                // its parent node's left or right. The vectors have their final size already, so
                // the pointers stay good.
                std::uint32_t* slot;
            };
            std::vector<Range> ranges{{0, n, 0, &child[dirId[id]]}};
            while (!ranges.empty()) {
                Range r = ranges.back();
                ranges.pop_back();
                // An empty range leaves its link at NOSTREAM.
                if (r.lo >= r.hi)
                    continue;
                std::size_t mid = r.lo + (r.hi - r.lo) / 2;
                std::uint32_t node = sorted[mid];
                *r.slot = node;
                colour[node] = (!perfect && r.depth == levels) ? kRed : kBlack;
                // The node itself is left out of both halves, so ranges shrink at every step and
                // the loop ends.
                ranges.push_back({r.lo, mid, r.depth + 1, &left[node]});
                ranges.push_back({mid + 1, r.hi, r.depth + 1, &right[node]});
            }
        }
        for (std::size_t slot = 0; slot < slots; ++slot) {
            std::uint8_t* d = dirBytes.data() + slot * kDirEntrySize;
            Put32(d + dir::Left, left[slot]);
            Put32(d + dir::Right, right[slot]);
            Put32(d + dir::Child, child[slot]);
        }
        for (std::uint32_t id : order) {
            const Entry& e = m_entries[id];
            std::uint8_t* d = dirBytes.data() + static_cast<std::size_t>(dirId[id]) * kDirEntrySize;
            for (std::size_t i = 0; i < e.name.size() && i < kMaxNameUnits; ++i)
                Put16(d + dir::Name + 2 * i, e.name[i]);
            // In bytes and with the terminating zero: "Root Entry" has 10 units and gives 22. The
            // cut to 31 units matches the loop above.
            Put16(d + dir::NameLength, static_cast<std::uint16_t>((std::min<std::size_t>(e.name.size(), kMaxNameUnits) + 1) * 2));
            d[dir::Type] = e.type;
            d[dir::Colour] = colour[dirId[id]];
            BYTE clsid[16];
            e.clsid.ToBytes(clsid);
            std::memcpy(d + dir::Clsid, clsid, 16);
            Put32(d + dir::StateBits, e.stateBits);
            if (e.IsStorage()) {
                Put64(d + dir::CreationTime, e.ctime);
                Put64(d + dir::ModifiedTime, e.mtime);
            }
            // For a storage both fields stay zero. The root is written like a stream, because its
            // chain and size are those of the mini stream.
            if (e.type != kTypeStorage) {
                Put32(d + dir::StartSector, e.chain.empty() ? ENDOFCHAIN : e.chain.front());
                Put64(d + dir::Size, e.size);
            }
        }
    } catch (const std::bad_alloc&) {
        undo();
        return STG_E_INSUFFICIENTMEMORY;
    }

    // Expects bytes to hold one sector's worth for each number in sectors, in the same order;
    // adjacent sectors go out in one call.
    auto writeSectors = [&](const std::vector<std::uint32_t>& sectors, const std::vector<std::uint8_t>& bytes) -> HRESULT {
        for (std::size_t i = 0; i < sectors.size();) {
            std::size_t j = i + 1;
            while (j < sectors.size() && sectors[j] == sectors[j - 1] + 1)
                ++j;
            HRESULT result = m_pStore->WriteAt(static_cast<std::uint64_t>(sectors[i] + 1) * S,
                                               bytes.data() + i * static_cast<std::size_t>(S), (j - i) * S);
            if (FAILED(result))
                return result;
            i = j;
        }
        return S_OK;
    };
    // No header leads to these sectors yet, so the order among the four writes does not matter.
    hr = writeSectors(layout.dir, dirBytes);
    if (SUCCEEDED(hr))
        hr = writeSectors(layout.miniFat, miniFatBytes);
    if (SUCCEEDED(hr))
        hr = writeSectors(layout.fat, fatBytes);
    if (SUCCEEDED(hr))
        hr = writeSectors(layout.difat, difatBytes);
    // Must come before the header: a header that reached the disk ahead of its FAT and directory
    // would describe sectors with something else in them.
    if (SUCCEEDED(hr))
        hr = m_pStore->Flush(durable);
    // The old header is still the one on the medium, and the sectors it leads to have not been
    // touched.
    if (FAILED(hr)) {
        undo();
        return hr;
    }

    std::vector<std::uint8_t> header(kHeaderSize, 0);
    std::uint8_t* h = header.data();
    std::memcpy(h + hdr::Signature, kSignature, sizeof kSignature);
    Put16(h + hdr::MinorVersion, kMinorVersion);
    Put16(h + hdr::MajorVersion, m_nVersion);
    Put16(h + hdr::ByteOrder, kByteOrder);
    Put16(h + hdr::SectorShift, m_nVersion == 3 ? 9 : 12);
    Put16(h + hdr::MiniSectorShift, 6);
    Put32(h + hdr::DirSectors, m_nVersion == 3 ? 0 : dirCount);
    Put32(h + hdr::FatSectors, static_cast<std::uint32_t>(layout.fat.size()));
    // There is always a first directory sector, as order contains at least the root.
    Put32(h + hdr::FirstDirSector, layout.dir.front());
    // The new number makes the header differ from the old one, by which other openers notice the
    // commit.
    Put32(h + hdr::TransactionSignature, m_nTransaction + 1);
    Put32(h + hdr::MiniStreamCutoff, kMiniStreamCutoff);
    Put32(h + hdr::FirstMiniFatSector, layout.miniFat.empty() ? ENDOFCHAIN : layout.miniFat.front());
    Put32(h + hdr::MiniFatSectors, miniFatCount);
    Put32(h + hdr::FirstDifatSector, layout.difat.empty() ? ENDOFCHAIN : layout.difat.front());
    Put32(h + hdr::DifatSectors, static_cast<std::uint32_t>(layout.difat.size()));
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(h + hdr::Difat + 4 * i, i < layout.fat.size() ? layout.fat[i] : FREESECT);

    // The switch from the old state to the new one. Everything before it can be undone; from here
    // on it is open which state the medium shows.
    hr = m_pStore->WriteAt(0, header.data(), header.size());
    if (SUCCEEDED(hr))
        hr = m_pStore->Flush(durable);
    if (FAILED(hr)) {
        // Which header the medium holds is not known: both structures stay
        // untouched, and the next transaction takes only new sectors.
        for (std::uint32_t s : taken)
            m_committed[s] = true;
        for (std::uint32_t s : oldMeta)
            SetUsed(s, true);
        m_meta.insert(m_meta.end(), taken.begin(), taken.end());
        // Forgetting the header makes the next comparison with a header on the medium fail, so
        // DecideAllocation turns to Append.
        m_lastHeader.clear();
        m_allocation = Allocation::Undecided;
        return hr;
    }

    // m_meta comes first, because RebuildUsed marks its sectors; the committed bitmap is then a
    // copy of the used one. That is the moment at which sectors of the previous state become free.
    m_meta = taken;
    RebuildUsed();
    m_committed = m_used;
    m_miniCommitted = m_miniUsed;
    m_fresh.assign(m_used.size(), false);
    // The next transaction decides afresh, as other openers may have come or gone by then.
    m_allocation = Allocation::Undecided;
    m_nScanFrom = 0;
    m_nMiniScanFrom = 0;
    m_lastHeader = std::move(header);
    ++m_nTransaction;
    m_bChanged = false;
    // The flush at the start has written the held pages, so nothing needs to stay in memory any
    // longer.
    m_nHeld = 0;
    if (m_mode == Mode::Transacted) {
        try {
            m_snapshot = m_entries;
        } catch (const std::bad_alloc&) {
            // Without a snapshot a later Revert could not go back: keep the
            // old one, which the medium no longer holds, out of reach.
            m_snapshot.clear();
        }
    }
    if (alone && wipe) {
        // The new header is on the medium: nothing reaches the freed sectors
        // any more. Wiped before the end is cut off, so that the bytes given
        // back to the file system are zeros too.
        hr = WipeFree();
        if (SUCCEEDED(hr))
            hr = m_pStore->Flush(durable);
        // The commit itself stands at this point; the error says that old bytes may remain.
        if (FAILED(hr))
            return hr;
    }
    // With another opener present, the end of the file may hold sectors that one has reserved or
    // still reads.
    if (alone)
        TrimEnd();
    m_nProtectEnd = m_nExtent;
    return S_OK;
}

namespace {

// Zeros over every byte of the medium.
HRESULT WipeMedium(ByteStore& medium, bool durable)
{
    std::uint64_t size = 0;
    HRESULT hr = medium.GetSize(&size);
    // The last piece is cut to the medium's size, so wiping does not make it longer; the loop
    // stops at the first failure.
    for (std::uint64_t at = 0; SUCCEEDED(hr) && at < size; at += kCopyChunk)
        hr = medium.WriteAt(at, kZeros, static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, size - at)));
    return SUCCEEDED(hr) ? medium.Flush(durable) : hr;
}

}  // namespace

// Overwrites what the committed state does not use: free sectors, free mini sectors, the unused
// end of each stream's last sector and the end of the mini stream. It runs right after the header
// is written, when the use bitmaps say exactly what that header leads to.
HRESULT CompoundFile::WipeFree()
{
    // Cached pages could carry old bytes of freed mini sectors back into a
    // sector written later.
    DropAllPages();
    const std::vector<std::uint8_t> zeros(m_nSectorSize, 0);
    std::uint64_t mediumSize = 0;
    HRESULT hr = m_pStore->GetSize(&mediumSize);
    if (FAILED(hr))
        return hr;
    const std::uint32_t held = SectorsHeld(mediumSize, m_nSectorSize);
    for (std::uint32_t s = 0; s < held; ++s) {
        // Other programs lock bytes in the range lock sector, so it is left alone although it is
        // free.
        if (IsUsed(s) || s == m_nRangeLock)
            continue;
        hr = m_pStore->WriteAt(static_cast<std::uint64_t>(s + 1) * m_nSectorSize, zeros.data(), zeros.size());
        if (FAILED(hr))
            return hr;
    }
    const Entry& container = m_entries[kRoot];
    const std::uint32_t perSector = m_nSectorSize / kMiniSectorSize;
    for (std::uint32_t m = 0; m < m_nMiniCount; ++m) {
        if (m < m_miniUsed.size() && m_miniUsed[m])
            continue;
        const std::size_t index = m / perSector;
        if (index >= container.chain.size())
            break;
        // A mini sector's place goes through the root's chain. In version 3, with 8 per sector,
        // number 19 lies in the chain's third sector at 3 * 64 = 192.
        const std::uint64_t at = static_cast<std::uint64_t>(container.chain[index] + 1) * m_nSectorSize +
                                 static_cast<std::uint64_t>(m % perSector) * kMiniSectorSize;
        hr = m_pStore->WriteAt(at, zeros.data(), kMiniSectorSize);
        if (FAILED(hr))
            return hr;
    }
    // A sector taken again keeps what it held past the end of the stream
    // now in it.
    for (const Entry& e : m_entries) {
        if (e.type != kTypeStream || e.chain.empty())
            continue;
        const std::uint32_t unit = e.bMini ? kMiniSectorSize : m_nSectorSize;
        const std::uint32_t used = static_cast<std::uint32_t>(e.size % unit);
        // A stream that fills its last unit has nothing behind its end; one whose chain does not
        // match its size has no last unit to compute from.
        if (used == 0 || e.chain.size() != (e.size + unit - 1) / unit)
            continue;
        std::uint64_t at = 0;
        if (e.bMini) {
            const std::size_t index = e.chain.back() / perSector;
            if (index >= container.chain.size())
                continue;
            at = static_cast<std::uint64_t>(container.chain[index] + 1) * m_nSectorSize +
                 static_cast<std::uint64_t>(e.chain.back() % perSector) * kMiniSectorSize;
        } else {
            at = static_cast<std::uint64_t>(e.chain.back() + 1) * m_nSectorSize;
        }
        // A mini stream of 100 bytes uses 36 bytes of its second mini sector, so the 28 behind
        // them are cleared.
        hr = m_pStore->WriteAt(at + used, zeros.data(), unit - used);
        if (FAILED(hr))
            return hr;
    }
    // A mini stream that shrank keeps its last sector: the bytes past its
    // new end are what the streams at its end held.
    const std::uint64_t end = static_cast<std::uint64_t>(m_nMiniCount) * kMiniSectorSize;
    const std::size_t last = static_cast<std::size_t>(end / m_nSectorSize);
    const std::uint32_t inLast = static_cast<std::uint32_t>(end % m_nSectorSize);
    // With three mini sectors left and 512-byte sectors, end is 192: bytes 192 to 511 of the first
    // sector are cleared. When end falls on a sector boundary behind the chain, the loop does not
    // run.
    for (std::size_t index = last; index < container.chain.size(); ++index) {
        const std::uint32_t from = index == last ? inLast : 0;
        const std::uint64_t at = static_cast<std::uint64_t>(container.chain[index] + 1) * m_nSectorSize + from;
        hr = m_pStore->WriteAt(at, zeros.data(), m_nSectorSize - from);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Commits by writing the whole file anew onto a second medium, which leaves out all free space,
// and then putting that in the old one's place. With done false and a success result nothing has
// happened, and Commit goes on in the ordinary way.
HRESULT CompoundFile::Consolidate(bool durable, bool wipe, bool* done)
{
    *done = false;
    std::unique_ptr<ByteStore> medium;
    HRESULT hr = m_pStore->BeginReplacement(&medium);
    // A success other than S_OK means that the store offers no replacement, which is no error.
    if (hr != S_OK)
        return SUCCEEDED(hr) ? S_OK : hr;
    hr = FlushPages();
    std::unique_ptr<CompoundFile> copy;
    if (SUCCEEDED(hr))
        hr = Create(std::move(medium), m_nSectorSize, Mode::Direct, &copy);
    try {
        if (SUCCEEDED(hr)) {
            // Same element identifiers, new places for the data.
            copy->m_entries.resize(m_entries.size());
            // Identifiers stay the same because objects handed out to callers refer to elements by
            // them; data and chains are left out and filled in by the copying below.
            for (std::size_t id = 0; id < m_entries.size(); ++id) {
                const Entry& from = m_entries[id];
                Entry& to = copy->m_entries[id];
                to.name = from.name;
                to.type = from.type;
                to.clsid = from.clsid;
                to.stateBits = from.stateBits;
                to.ctime = from.ctime;
                to.mtime = from.mtime;
                to.parent = from.parent;
                to.children = from.children;
                // The streams of the copy start empty and therefore as mini streams; its own Write
                // moves them to ordinary sectors once they reach the cutoff.
                to.bMini = from.type == kTypeStream;
            }
            copy->m_freeIds = m_freeIds;
            std::vector<std::uint32_t> order{kRoot};
            for (std::size_t i = 0; i < order.size(); ++i)
                for (const auto& [key, c] : m_entries[order[i]].children)
                    order.push_back(c);
            std::vector<std::uint8_t> chunk(kCopyChunk);
            // One stream after another, so in the copy each lies in sectors taken one behind the
            // other.
            for (std::uint32_t id : order) {
                if (m_entries[id].type != kTypeStream)
                    continue;
                for (std::uint64_t offset = 0; offset < m_entries[id].size && SUCCEEDED(hr);) {
                    std::size_t got = 0;
                    // Goes through the cache and the present chains, so the copy gets the
                    // uncommitted state that is being committed.
                    hr = Read(id, offset, chunk.data(), chunk.size(), &got);
                    if (SUCCEEDED(hr))
                        hr = copy->Write(id, offset, chunk.data(), got);
                    offset += got;
                }
                if (FAILED(hr))
                    break;
            }
            if (SUCCEEDED(hr))
                hr = copy->Commit((durable ? STGC_DEFAULT : STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE) |
                                  (wipe ? STGC_WIPEFREE : 0));
        }
    } catch (const std::bad_alloc&) {
        hr = STG_E_INSUFFICIENTMEMORY;
    }
    if (FAILED(hr)) {
        // The second medium is handed back for the store to dispose of; copy is null when it could
        // not even be created. The present file has not changed.
        m_pStore->AbandonReplacement(copy ? std::move(copy->m_pStore) : nullptr);
        return hr;
    }
    std::unique_ptr<ByteStore> replaced;
    hr = m_pStore->FinishReplacement(std::move(copy->m_pStore), &replaced);
    if (FAILED(hr) && !replaced && dynamic_cast<LockBytesStore*>(m_pStore.get()) == nullptr)
        return hr;  // the old file is still in place and still ours

    // From here the copy is the file.
    DropAllPages();
    if (replaced) {
        // The old medium is still held though its name is the copy's: what
        // was deleted from it must not stay on the disk.
        if (wipe && WipeMedium(*m_pStore, durable) != S_OK)
            hr = STG_E_WRITEFAULT;
        // Only after the wipe above, which still needs the old medium in m_pStore.
        m_pStore = std::move(replaced);
    }
    // Everything that describes places in the file is taken from the copy, since the old sector
    // numbers mean nothing there. m_mode stays: the copy was written in direct mode, but this
    // object remains transacted.
    m_entries = std::move(copy->m_entries);
    m_freeIds = std::move(copy->m_freeIds);
    m_nExtent = copy->m_nExtent;
    m_used = std::move(copy->m_used);
    m_committed = std::move(copy->m_committed);
    m_fresh = std::move(copy->m_fresh);
    m_meta = std::move(copy->m_meta);
    m_nMiniCount = copy->m_nMiniCount;
    m_miniUsed = std::move(copy->m_miniUsed);
    m_miniCommitted = std::move(copy->m_miniCommitted);
    m_lastHeader = std::move(copy->m_lastHeader);
    m_nTransaction = copy->m_nTransaction;
    m_nScanFrom = 0;
    m_nMiniScanFrom = 0;
    // The copy's commit has just settled its own bitmaps; the next transaction here starts with a
    // new decision and new scans.
    m_allocation = Allocation::Undecided;
    m_bChanged = false;
    m_nHeld = 0;
    m_nProtectEnd = m_nExtent;
    try {
        m_snapshot = m_entries;
    } catch (const std::bad_alloc&) {
        // As in WriteStructure, an empty snapshot makes Revert report the lack of memory instead
        // of going back to a state with other sector numbers.
        m_snapshot.clear();
    }
    *done = true;
    return hr;
}

// Checks under the commit lock whether the file is still as this opener left it and whether others
// have it open, and then consolidates or writes a new structure. A read-only file has nothing to
// commit and succeeds.
HRESULT CompoundFile::Commit(DWORD flags)
{
    if (!m_bWritable)
        return S_OK;
    const bool durable = (flags & STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE) == 0;
    HRESULT hr = m_pStore->LockCommit(true);
    if (FAILED(hr))
        return hr;
    // A consolidation may replace the medium meanwhile; the old one took
    // its lock with it.
    struct Unlock {
        CompoundFile* file;
        ~Unlock() { file->m_pStore->UnlockCommit(); }
    } unlock{this};

    std::vector<std::uint8_t> disk;
    hr = ReadHeaderBytes(&disk);
    if (FAILED(hr))
        return hr;
    // True when the header is byte for byte the one this object last read or wrote, which means
    // that nobody committed in between.
    const bool current = disk == m_lastHeader;
    if ((flags & STGC_ONLYIFCURRENT) && !current)
        return STG_E_NOTCURRENT;
    const bool wipe = (flags & STGC_WIPEFREE) != 0;
    const bool consolidate = m_mode == Mode::Transacted && (flags & STGC_CONSOLIDATE);
    // Nothing to write and nobody else's commit to deal with. A consolidation is worth doing even
    // without changes, since it drops free space.
    if (!m_bChanged && current && !consolidate)
        return S_OK;
    const bool alone = !m_pStore->OthersPresent();
    // Usually decided already by the first sector taken; this covers changes that took none, such
    // as a rename or new state bits.
    if (m_allocation == Allocation::Undecided) {
        m_allocation = current && alone ? Allocation::Reuse : Allocation::Append;
        m_nScanFrom = 0;
    }
    try {
        // Replacing the file would pull it away from other openers, and a foreign commit would be
        // left out of the copy; in both cases the ordinary commit below serves instead.
        if (consolidate && alone && current) {
            bool done = false;
            hr = Consolidate(durable, wipe, &done);
            if (done || FAILED(hr))
                return hr;
        }
        // Reached when a consolidation was asked for but not possible and there is no change to
        // write.
        if (!m_bChanged && current)
            return S_OK;
        return WriteStructure(durable, alone, wipe);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

// Goes back to the entries of the last commit. Their sectors still hold the old data, because
// MovePageIfCommitted gave changed pages new sectors and freed ones were not reused. Direct mode
// has no such state, and the call does nothing.
HRESULT CompoundFile::Revert()
{
    if (m_mode != Mode::Transacted || !m_bWritable)
        return S_OK;
    // A valid snapshot has at least the root, so an empty one means that it could not be saved.
    if (m_snapshot.empty())
        return STG_E_INSUFFICIENTMEMORY;
    // The pages of the discarded state must not be flushed into sectors that are free again.
    DropAllPages();
    try {
        m_entries = m_snapshot;
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    m_freeIds.clear();
    // Goes from the highest identifier down to 1, so the lowest ends up at the back, where Add
    // takes it; the root at 0 is never listed.
    for (std::uint32_t id = static_cast<std::uint32_t>(m_entries.size()); id > 1; --id)
        if (m_entries[id - 1].type == kTypeUnused)
            m_freeIds.push_back(id - 1);
    // The container may have grown since the commit; the count must match the restored size before
    // RebuildUsed sizes the bitmap by it.
    m_nMiniCount = static_cast<std::uint32_t>(m_entries[kRoot].size / kMiniSectorSize);
    // Works from the restored chains and m_meta, which only a commit changes. Sectors taken since
    // the commit thereby become free, and those reserved remain available as fresh ones.
    RebuildUsed();
    m_nHeld = 0;
    m_nScanFrom = 0;
    m_nMiniScanFrom = 0;
    m_bChanged = false;
    return S_OK;
}

// Ends the use of the file: direct mode commits what is pending, transacted mode drops it and
// gives back the space it had appended. Commit takes the lock itself, which is why direct mode
// returns before the lock below.
void CompoundFile::Close()
{
    if (!m_bWritable)
        return;
    if (m_mode == Mode::Direct) {
        Commit(STGC_DEFAULT);
        return;
    }
    // Discarded: what this opener appended and never committed goes back.
    if (FAILED(m_pStore->LockCommit(true)))
        return;
    std::vector<std::uint8_t> disk;
    // Cut only if the header is still ours and no other opener is there, whose appended sectors
    // would be lost with the tail.
    if (SUCCEEDED(ReadHeaderBytes(&disk)) && disk == m_lastHeader && !m_pStore->OthersPresent()) {
        std::uint32_t end = 0;
        // Looks for the last sector the committed state uses; what lies behind it was only
        // reserved by this opener or written without a commit.
        for (std::size_t s = m_committed.size(); s > 0; --s) {
            if (m_committed[s - 1]) {
                end = static_cast<std::uint32_t>(s);
                break;
            }
        }
        std::uint64_t size = 0;
        const std::uint64_t keep = static_cast<std::uint64_t>(end + 1) * m_nSectorSize;
        // The size is asked for first, so the file is only ever shortened here.
        if (SUCCEEDED(m_pStore->GetSize(&size)) && size > keep)
            m_pStore->SetSize(keep);
    }
    m_pStore->UnlockCommit();
}

}  // namespace storage
