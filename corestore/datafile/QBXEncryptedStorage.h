// Encrypted data files. Such a file is an ordinary compound file whose
// stream contents are enciphered by cipherhost's DES provider: triple DES
// (DES-EDE3), block by block (ECB) over 8-byte blocks, a content filled up
// with zero bytes to a whole block, under keys the provider makes from the
// password. There is no salt, no IV and no integrity check: the cipher hides
// what streams hold, not their names, their sizes or the tree of storages,
// and it does not tell a changed byte. The root storage holds one more
// stream, the marker (8 enciphered bytes of a fixed text), against which a
// password is tested.
//
// The cipher fills a content up to whole blocks and keeps no length; so that
// a stream comes back at its exact length, the root storage also holds
// "EncryptedStreamLengths", enciphered like every stream:
//   uint32  n
//   n x     uint32 k, k UTF-16 units of the stream's path from the root
//           (storage names and the stream's, joined by '/'), uint32 length
// A reader that does not know it sees the zero bytes at the end.
//
// CQBXEncryptedStorageWrapper wraps the root storage of an open encrypted
// file so that the rest of the program reads and writes plain streams; a
// stream it hands out holds its whole plain content in memory, deciphered at
// opening and enciphered back at Commit and at release. The password and
// the keys live only in memory and are overwritten when they go. The
// wrappers are used by the thread that owns the file's storage.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/refcounted.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct IDESCryptoProvider;

// The cipher context of one encrypted file: the provider, the password and
// the plain lengths of its streams.
class CQBXEncryptedStorageImpl {
public:
    CQBXEncryptedStorageImpl();
    ~CQBXEncryptedStorageImpl();
    CQBXEncryptedStorageImpl(const CQBXEncryptedStorageImpl&) = delete;
    CQBXEncryptedStorageImpl& operator=(const CQBXEncryptedStorageImpl&) = delete;

    bool HasProvider() const { return m_pProvider != nullptr; }
    void SetPassword(const std::string& password);
    const std::string& GetPassword() const { return m_Password; }
    // Whole blocks (the size a multiple of 8); in and out may be the same.
    // False without a provider or on a size that is not a multiple of 8.
    bool Encipher(const unsigned char* in, unsigned char* out, std::size_t size);
    bool Decipher(const unsigned char* in, unsigned char* out, std::size_t size);

    // The plain lengths of the streams, read from the root once.
    std::map<std::u16string, std::uint32_t>& GetLengths(IStorage* pRoot);
    void LengthsChanged() { m_bLengthsChanged = true; }
    // Writes the table into the root when it changed (S_OK when it did not).
    HRESULT WriteLengths(IStorage* pRoot);
    // The next GetLengths reads the table again.
    void ForgetLengths()
    {
        m_Lengths.clear();
        m_bLengthsRead = false;
        m_bLengthsChanged = false;
    }

private:
    IDESCryptoProvider* m_pProvider = nullptr;
    std::string m_Password;
    char16_t* m_pPasswordBstr = nullptr;
    std::map<std::u16string, std::uint32_t> m_Lengths;
    bool m_bLengthsRead = false;
    bool m_bLengthsChanged = false;
};

class CQBXEncryptedStorage {
public:
    // The marker stream of the root storage and the table of plain lengths.
    static const char16_t* const kMarkerStream;
    static const char16_t* const kLengthsStream;

    CQBXEncryptedStorage();
    ~CQBXEncryptedStorage();
    CQBXEncryptedStorage(const CQBXEncryptedStorage&) = delete;
    CQBXEncryptedStorage& operator=(const CQBXEncryptedStorage&) = delete;

    // False when the file cannot be opened.
    static bool IsFileEncrypted(const std::string& path);
    static bool IsStorageEncrypted(IStorage* pStorage);
    // Tests the password against the marker; when only its upper-case form
    // matches and pUpper is given, *pUpper is set and the answer is true.
    bool IsPasswordValid(IStorage* pStorage, const std::string& password, bool* pUpper);
    bool IsPasswordValid(const std::string& path, const std::string& password, bool* pUpper);
    // Writes the marker (replacing one) enciphered with the password.
    bool CreateMarker(IStorage* pStorage, const std::string& password);
    // Copies the file to the first free name of path.N.bak (N from 0 to
    // 1000), never over a file; the backup's path.
    static bool CreateBackup(const std::string& path, std::string& backup);

    // Enciphers (bEncrypt) or deciphers every stream of the file with the
    // password. The result is a new file beside it, renamed over it only
    // when whole (flushed, the folder too): the file is either processed or
    // as it was, and no sector of the new one ever held the other form.
    // A file that is already so, or (deciphering) a wrong password, fails
    // with nothing written. The message of a failure goes to the prompt
    // unless bSilent; the sentence of it to why.
    bool ProcessFile(const std::string& path, const std::string& password, bool bEncrypt, bool bSilent,
                     std::string* pWhy = nullptr);

    CQBXEncryptedStorageImpl& GetData() { return *m_pData; }

protected:
    // Writes what the storage holds, processed, into another (a new file:
    // none of its sectors ever held the other form). path: the storage's
    // path from the root, for the table of lengths.
    bool ProcessStorage(IStorage* pFrom, IStorage* pTo, bool bEncrypt, const std::u16string& path);
    bool ProcessStream(IStream* pFrom, IStream* pTo, bool bEncrypt, const std::u16string& path);

private:
    std::unique_ptr<CQBXEncryptedStorageImpl> m_pData;
    // The root storage being processed (for the table of lengths).
    IStorage* m_pRoot = nullptr;
};

class CQBXEncryptedStreamWrapper;

class CQBXEncryptedStorageWrapper final : public CRefCounted<IStorage> {
public:
    // The root wrapper (no parent) makes the cipher context; a child uses
    // the root's. Takes a reference to the storage. name: the storage's name
    // in its parent (empty for the root).
    CQBXEncryptedStorageWrapper(CQBXEncryptedStorageWrapper* pParent, IStorage* pStorage,
                                const std::u16string& name = {});

    // The root only: the password the streams are enciphered with.
    void SetPassword(const std::string& password);
    CQBXEncryptedStorageImpl* GetData() const;
    IStorage* GetWrapped() const { return m_pStorage; }
    // The storage under the wrapper when it is one; else the storage.
    static IStorage* Unwrap(IStorage* pStorage);
    // The root wrapper of the storage when it is one; else null.
    static CQBXEncryptedStorageWrapper* AsRoot(IStorage* pStorage);
    // Enciphers and writes every stream still open below this wrapper.
    bool FlushStreams();
    // The plain lengths of the file's streams (the root's table).
    std::map<std::u16string, std::uint32_t>& Lengths();
    // The path of an element of this storage from the root.
    std::u16string ElementPath(const char16_t* pName) const;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                         IStream** ppstm) override;
    HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                       IStream** ppstm) override;
    HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                          IStorage** ppstg) override;
    HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                        DWORD reserved, IStorage** ppstg) override;
    HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override;
    HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                          DWORD grfFlags) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) override;
    HRESULT DestroyElement(const OLECHAR* pwcsName) override;
    HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override;
    HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                            const FILETIME* pmtime) override;
    HRESULT SetClass(REFCLSID clsid) override;
    HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

    // Bookkeeping of what this wrapper handed out.
    void RemoveStream(CQBXEncryptedStreamWrapper* pStream);
    void RemoveStorage(CQBXEncryptedStorageWrapper* pStorage);

private:
    ~CQBXEncryptedStorageWrapper() override;
    void LastReleased() override;
    CQBXEncryptedStorageWrapper* Root();
    CQBXEncryptedStreamWrapper* AddStream(IStream* pStream, const OLECHAR* pwcsName, bool bDecipher);
    // Wraps a sub-storage (taking over the reference) and registers it.
    void AddStorage(IStorage* pRaw, const OLECHAR* pwcsName, IStorage** ppstg);
    // Drops the lengths kept for the element and everything below it.
    void ForgetLengthsOf(const std::u16string& path);

    IStorage* m_pStorage;
    CQBXEncryptedStorageWrapper* m_pParent;
    std::u16string m_Name;
    std::unique_ptr<CQBXEncryptedStorageImpl> m_pData;   // the root's only
    std::vector<CQBXEncryptedStreamWrapper*> m_aStreams;
    std::vector<CQBXEncryptedStorageWrapper*> m_aStorages;
};

class CQBXEncryptedStreamWrapper final : public CRefCounted<IStream> {
public:
    CQBXEncryptedStreamWrapper(CQBXEncryptedStorageWrapper* pParent, IStream* pStream, std::u16string path);

    // Reads and deciphers the wrapped stream; false when it cannot be.
    bool OpenStream();
    // Enciphers the plain content and writes it, when it changed.
    bool FlushStream();
    // Flushes, then lets go of the wrapped stream.
    void CloseStream();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
    HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    HRESULT Commit(DWORD grfCommitFlags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    HRESULT Clone(IStream** ppstm) override;

private:
    friend class CQBXEncryptedStorageWrapper;
    ~CQBXEncryptedStreamWrapper() override;
    void LastReleased() override;

    IStream* m_pStream;
    CQBXEncryptedStorageWrapper* m_pParent;
    std::u16string m_Path;
    std::vector<unsigned char> m_Data;
    bool m_bDirty = false;
    std::uint32_t m_nPosition = 0;
};
