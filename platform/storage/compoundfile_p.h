// Internal to platform/storage: one open compound file. It reads the
// structure (header, FAT, DIFAT, mini FAT, directory) into memory when it
// opens, reads and writes stream data through a small page cache, and
// writes a new structure when it commits.
//
// Copy on write: a sector that the committed state uses is never written
// while a transaction is open; a page changed in transacted mode moves to a
// free sector, and the structure that points at it is written to free
// sectors too, so the old state stays readable until the header, written
// last, names the new one. In direct mode stream pages are written in place
// but the structure is written the same way, so the file always opens.
//
// Openers of one file meet through the medium's locks: while another opener
// has the file, new sectors are only taken from the end of the file (never
// from sectors an older state may still use), so a reader keeps the state it
// opened. One thread at a time.
#pragma once

#include "platform/storage/bytestore_p.h"
#include "platform/storage/cfbformat_p.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage {

// Orders names as the format does: shorter first, then by the code units in
// upper case. Keys are names already in upper case.
struct NameKeyLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
};

std::u16string NameKey(std::u16string_view name);
// STG_E_INVALIDNAME for names the format or the platform refuses.
HRESULT CheckElementName(const OLECHAR* name);
FILETIME CurrentFileTime();

struct Entry {
    std::u16string name;
    std::uint8_t type = cfb::kTypeUnused;
    CLSID clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t ctime = 0;
    std::uint64_t mtime = 0;
    std::uint64_t size = 0;
    bool bMini = false;                  // data in 64-byte mini sectors
    std::vector<std::uint32_t> chain;    // sectors, or mini sectors when bMini
    std::uint32_t parent = cfb::NOSTREAM;
    std::map<std::u16string, std::uint32_t, NameKeyLess> children;  // key -> entry

    bool IsStorage() const { return type == cfb::kTypeStorage || type == cfb::kTypeRoot; }
};

class CompoundFile {
public:
    enum class Mode { Direct, Transacted };
    static constexpr std::uint32_t kRoot = 0;

    // A new, empty compound file, already written to the (emptied) medium.
    static HRESULT Create(std::unique_ptr<ByteStore> store, std::uint32_t sectorSize, Mode mode,
                          std::unique_ptr<CompoundFile>* file);
    // Reads the structure of the medium. STG_E_FILEALREADYEXISTS when it is
    // not a compound file, STG_E_INVALIDHEADER or STG_E_DOCFILECORRUPT when
    // it is damaged.
    static HRESULT Open(std::unique_ptr<ByteStore> store, Mode mode, bool writable, std::unique_ptr<CompoundFile>* file);
    ~CompoundFile();

    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    Mode GetMode() const { return m_mode; }
    HRESULT GetFileIdentity(std::uint64_t* device, std::uint64_t* inode)
    {
        return m_pStore->GetFileIdentity(device, inode);
    }
    bool IsWritable() const { return m_bWritable; }
    std::uint32_t SectorSize() const { return m_nSectorSize; }
    std::uint64_t MaxStreamSize() const;

    // ---- Directory ----
    const Entry& Get(std::uint32_t id) const { return m_entries[id]; }
    // STG_E_FILENOTFOUND when the storage has no element of that name.
    HRESULT Find(std::uint32_t storage, std::u16string_view name, std::uint32_t* id) const;
    // A new empty stream or storage; the name must be free.
    HRESULT Add(std::uint32_t storage, std::u16string_view name, std::uint8_t type, std::uint32_t* id);
    // Removes an element and everything below it.
    void Remove(std::uint32_t id);
    HRESULT Rename(std::uint32_t id, std::u16string_view name);
    std::vector<std::uint32_t> ChildrenOf(std::uint32_t storage) const;
    bool IsWithin(std::uint32_t id, std::uint32_t ancestor) const;
    void SetClass(std::uint32_t id, const CLSID& clsid) { m_entries[id].clsid = clsid; }
    void SetStateBits(std::uint32_t id, std::uint32_t bits, std::uint32_t mask);
    void SetTimes(std::uint32_t id, const FILETIME* ctime, const FILETIME* mtime);

    // ---- Stream data ----
    // Reads up to n bytes at offset; fewer at the end of the stream.
    HRESULT Read(std::uint32_t id, std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read);
    // Writes all n bytes; the bytes between the old end and offset become zero.
    HRESULT Write(std::uint32_t id, std::uint64_t offset, const void* buffer, std::size_t n);
    HRESULT SetSize(std::uint32_t id, std::uint64_t size);

    // ---- Transactions ----
    // Transacted: commits (STGC_ONLYIFCURRENT, STGC_CONSOLIDATE and
    // STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE as their names say). Direct:
    // writes what is pending and makes it durable. Read-only: S_OK.
    HRESULT Commit(DWORD flags);
    // Transacted: back to the last committed state.
    HRESULT Revert();
    // Writes buffered stream pages to the medium.
    HRESULT FlushPages();
    // The root is let go: direct writes what is pending, transacted discards
    // (both give the medium's unused end back when nobody else has it).
    void Close();

private:
    enum class Allocation { Undecided, Reuse, Append };
    struct Page {
        std::unique_ptr<std::uint8_t[]> data;
        bool bDirty = false;
        std::uint64_t stamp = 0;
    };
    struct Layout;

    CompoundFile(std::unique_ptr<ByteStore> store, Mode mode, bool writable);
    HRESULT Load();
    HRESULT ReadHeaderBytes(std::vector<std::uint8_t>* header);

    // Sector bookkeeping.
    bool IsUsed(std::uint32_t s) const { return s < m_used.size() && m_used[s]; }
    bool IsCommitted(std::uint32_t s) const { return s < m_committed.size() && m_committed[s]; }
    void SetUsed(std::uint32_t s, bool used);
    void GrowBitmaps(std::uint32_t extent);
    HRESULT DecideAllocation();
    bool CanTake(std::uint32_t s) const;
    // A sector whose bytes belong to the committed file: a transaction
    // writes it only when it commits.
    bool IsHeld(std::uint32_t s) const { return m_mode == Mode::Transacted && s < m_nProtectEnd; }
    HRESULT TakeSector(std::uint32_t hint, std::uint32_t* sector);
    HRESULT Reserve(std::uint32_t count);
    void FreeSector(std::uint32_t s);
    void RebuildUsed();
    std::uint32_t HighestUsed() const;

    bool IsMiniTaken(std::uint32_t m) const;
    HRESULT TakeMiniSector(std::uint32_t hint, std::uint32_t* mini);
    void FreeMiniSector(std::uint32_t m);

    // Page cache.
    HRESULT ReadSector(std::uint32_t s, std::uint8_t* out);
    HRESULT CachedPage(std::uint32_t s, bool load, Page** page);
    HRESULT MakeRoom();
    HRESULT WritePage(std::uint32_t s, Page& page);
    void DropPage(std::uint32_t s);
    void DropAllPages();

    // Data of one entry.
    HRESULT ReadRegular(Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n);
    HRESULT WriteRegular(Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n,
                         std::uint64_t contentEnd);
    // Whole sectors first.. first + count - 1, adjacent and outside the
    // committed file, from in.
    HRESULT WriteSectorRun(std::uint32_t first, const std::uint8_t* in, std::size_t count);
    HRESULT MovePageIfCommitted(Entry& e, std::size_t page, bool keep);
    HRESULT ReadMini(const Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n);
    HRESULT WriteMini(const Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n);
    HRESULT ReadData(Entry& e, std::uint64_t offset, std::uint8_t* out, std::size_t n);
    HRESULT WriteData(Entry& e, std::uint64_t offset, const std::uint8_t* in, std::size_t n, std::uint64_t contentEnd);
    HRESULT ResizeRegularChain(Entry& e, std::uint64_t size);
    HRESULT ResizeMiniChain(Entry& e, std::uint64_t size);
    HRESULT Resize(std::uint32_t id, std::uint64_t size);
    HRESULT ZeroRange(Entry& e, std::uint64_t from, std::uint64_t to);
    void FreeData(Entry& e);
    HRESULT GrowContainer(std::uint32_t miniSectors);
    void TrimContainer();

    // Commit.
    HRESULT WriteStructure(bool durable, bool alone, bool wipe);
    // Zeros over every sector and mini sector the working state does not use.
    HRESULT WipeFree();
    // The file replaced by a compacted copy of itself; with wipe, the bytes
    // of the medium replaced are overwritten with zeros before it goes.
    HRESULT Consolidate(bool durable, bool wipe, bool* done);
    void TrimEnd();

    std::unique_ptr<ByteStore> m_pStore;
    Mode m_mode;
    bool m_bWritable;
    std::uint16_t m_nVersion = 4;
    std::uint32_t m_nSectorSize = 4096;
    std::uint32_t m_nRangeLock = 0;

    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_freeIds;
    std::vector<Entry> m_snapshot;  // transacted: the committed directory

    std::uint32_t m_nExtent = 0;          // sectors the medium holds for us
    std::vector<bool> m_used;             // used by the working state
    std::vector<bool> m_committed;        // used by the committed state (or not ours)
    std::vector<bool> m_fresh;            // taken or reserved by this transaction
    std::vector<std::uint32_t> m_meta;    // structure sectors of the committed state
    std::uint32_t m_nScanFrom = 0;
    std::uint32_t m_nProtectEnd = 0;      // sectors the file held when the transaction began
    std::size_t m_nHeld = 0;              // such sectors this transaction took
    Allocation m_allocation = Allocation::Undecided;

    std::uint32_t m_nMiniCount = 0;       // mini sectors the mini stream holds
    std::vector<bool> m_miniUsed;
    std::vector<bool> m_miniCommitted;
    std::uint32_t m_nMiniScanFrom = 0;

    bool m_bChanged = false;               // since the last commit
    std::vector<std::uint8_t> m_lastHeader;  // as this opener last read or wrote it
    std::uint32_t m_nTransaction = 0;

    std::unordered_map<std::uint32_t, Page> m_pages;
    std::uint64_t m_nStamp = 0;
};

}  // namespace storage
