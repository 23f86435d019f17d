// Internal to platform/storage: the medium under one compound file. A file
// (through the file-system seam, with the share locks of its open), any
// ILockBytes, or plain memory. The engine asks it for bytes, for durability
// and, on files, for the locks that keep openers of one file apart.
// One thread at a time, like the compound file that owns it.
#pragma once

#include "platform/fsutil/filesystem.h"
#include "platform/storage/storage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace storage {

// The engine reaches the disk only through the file-system seam.
using fsutil::GetFileSystem;
using fsutil::IFile;
using fsutil::IFileSystem;
using fsutil::LockKind;
using fsutil::OpenMode;

// errno of the seam -> the storage result the callers see.
HRESULT StgFromErrno(int error, bool writing);

class ByteStore {
public:
    virtual ~ByteStore() = default;
    // Short only at the end of the medium.
    virtual HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) = 0;
    virtual HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
    virtual HRESULT GetSize(std::uint64_t* size) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;
    // durable: to the disk, not only to the system's cache.
    virtual HRESULT Flush(bool durable) = 0;

    // The lock that orders commits with each other and with openers reading
    // the structure. Media that nobody else can reach answer S_OK.
    virtual HRESULT LockCommit(bool exclusive) { (void)exclusive; return S_OK; }
    virtual void UnlockCommit() {}
    // True when another opener has this medium open.
    virtual bool OthersPresent() { return false; }
    // Grows the medium by count sectors behind whatever anyone has reserved
    // or written, under a lock that openers share; gives the first new
    // sector (never below minFirst).
    virtual HRESULT ReserveSectors(std::uint32_t sectorSize, std::uint32_t count, std::uint32_t minFirst,
                                   std::uint32_t* first);

    // Replacing the whole medium by a compacted copy. Begin gives a new,
    // empty medium to write the copy into, or S_FALSE when the medium cannot
    // be replaced now (another opener has it); Finish puts the copy in place
    // of this medium in one step and gives the medium to use from then on.
    virtual HRESULT BeginReplacement(std::unique_ptr<ByteStore>* replacement);
    virtual HRESULT FinishReplacement(std::unique_ptr<ByteStore> replacement, std::unique_ptr<ByteStore>* result);
    // Drops a replacement that will not be used; the medium stays as it is.
    virtual void AbandonReplacement(std::unique_ptr<ByteStore> replacement) { (void)replacement; }
    // Device and inode of the file the medium is; E_NOTIMPL for memory.
    virtual HRESULT GetFileIdentity(std::uint64_t* device, std::uint64_t* inode)
    {
        (void)device;
        (void)inode;
        return E_NOTIMPL;
    }
};

// Bytes in memory; grows as written.
class MemoryStore final : public ByteStore {
public:
    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override;
    HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override;
    HRESULT GetSize(std::uint64_t* size) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT Flush(bool) override { return S_OK; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Any ILockBytes; holds a reference for its lifetime.
class LockBytesStore final : public ByteStore {
public:
    explicit LockBytesStore(ILockBytes* lockBytes);
    ~LockBytesStore() override;
    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override;
    HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override;
    HRESULT GetSize(std::uint64_t* size) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT Flush(bool) override;
    HRESULT BeginReplacement(std::unique_ptr<ByteStore>* replacement) override;
    HRESULT FinishReplacement(std::unique_ptr<ByteStore> replacement, std::unique_ptr<ByteStore>* result) override;

private:
    ILockBytes* m_pLockBytes;
};

struct ShareMode {
    bool bRead = true;
    bool bWrite = false;
    bool bDenyRead = false;
    bool bDenyWrite = false;
};

// A file on the seam, with the share locks of its open.
class FileStore final : public ByteStore {
public:
    enum class Creation { OpenExisting, CreateNew, CreateOrTruncate };
    // Opens (or creates) the file and takes the share locks of the mode;
    // STG_E_SHAREVIOLATION when another open's locks conflict. A write open
    // needs a writable file and folder (STG_E_ACCESSDENIED). A truncating
    // creation truncates only after the share check passed.
    static HRESULT Open(const std::string& path, const ShareMode& mode, Creation creation, bool deleteOnRelease,
                        std::unique_ptr<FileStore>* store);
    // A nameless file in the private temporary folder.
    static HRESULT OpenTemporary(std::unique_ptr<FileStore>* store);
    ~FileStore() override;

    HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override;
    HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override;
    HRESULT GetSize(std::uint64_t* size) override;
    HRESULT SetSize(std::uint64_t size) override;
    HRESULT Flush(bool durable) override;
    HRESULT LockCommit(bool exclusive) override;
    void UnlockCommit() override;
    bool OthersPresent() override;
    HRESULT ReserveSectors(std::uint32_t sectorSize, std::uint32_t count, std::uint32_t minFirst,
                           std::uint32_t* first) override;
    HRESULT BeginReplacement(std::unique_ptr<ByteStore>* replacement) override;
    HRESULT FinishReplacement(std::unique_ptr<ByteStore> replacement, std::unique_ptr<ByteStore>* result) override;
    void AbandonReplacement(std::unique_ptr<ByteStore> replacement) override;
    HRESULT GetFileIdentity(std::uint64_t* device, std::uint64_t* inode) override
    {
        return m_pFile->GetIdentity(device, inode) == 0 ? S_OK : STG_E_READFAULT;
    }

    const std::string& GetPath() const { return m_path; }

private:
    FileStore() = default;
    HRESULT TakeShareLocks();

    std::unique_ptr<IFile> m_pFile;
    std::string m_path;  // empty for a nameless file
    ShareMode m_mode;
    bool m_bDeleteOnRelease = false;
    bool m_bGateHeld = false;  // while a replacement is being written
    std::string m_replaced;    // the file a replacement takes the place of: the path, its links resolved
    std::string m_replacement; // the copy being written, a temporary beside it
};

}  // namespace storage
