// Encrypted data files. Such a file is an ordinary compound file whose
// stream contents are enciphered; the root storage holds one more stream,
// the marker, which says which scheme the file uses and against which a
// password is tested. Two schemes:
//
// The current one ("sealed"), which this program writes: a key made by
// scrypt from the password's UTF-8 bytes and a random salt of the file, and
// every stream sealed by AES-256-GCM (platform/pwseal) under a random nonce,
// its path from the root in the associated data, so that a changed, cut or
// moved content is told. The table of streams ("EncryptedStreamLengths",
// sealed too) lists every stream with its length and its tag: a stream
// added, dropped or put back from an older copy is told as well. The names
// of storages and streams and their sizes stay visible. Marker (56 bytes):
//   0   4   "QBXS"
//   4   2   scheme version, 2 (a higher one: "encrypted by a newer scheme")
//   6   1   cipher: 1, AES-256-GCM
//   7   1   key derivation: 1, scrypt
//   8   3   log2 N, r, p (pwseal::KdfCost::IsAcceptable bounds them)
//   11  1   0
//   12  16  salt
//   28  28  nothing sealed under the key, the 28 bytes above associated:
//           the password test, which also covers the header
// A stream: nonce (12) | ciphertext | tag (16), associated data "QBXS
// stream", the salt and the path's UTF-16 units; an empty stored stream is
// an empty content and has no entry. Table: uint32 n, then n x (uint32 k,
// k UTF-16 units of the path, uint32 length, 16 bytes tag), sealed with the
// associated data "QBXS tree" and the salt.
//
// The legacy scheme, which older versions wrote and which is written only
// on request: cipherhost's DES provider, triple DES (DES-EDE3) block by
// block (ECB) over 8-byte blocks, a content filled up with zero bytes to a
// whole block, keys made from the password's bytes in the legacy code page
// (at most 21 of them count, no salt). It hides what streams hold, nothing
// more, and does not tell a changed byte. A password the code page cannot
// hold is refused for it. Marker: 8 enciphered bytes of a fixed text. Its
// table, enciphered like every stream:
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
#include "platform/pwseal/pwseal.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/refcounted.h"

#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct IDESCryptoProvider;

// How a file is encrypted.
enum class EEncryptionScheme {
    Legacy,   // triple DES as older versions wrote it
    Sealed,   // the current scheme
};

// What a storage's marker says.
enum class EMarker {
    None,      // no marker: not encrypted
    Legacy,
    Sealed,
    Newer,     // a scheme this version does not know
    Damaged,   // a marker that reads as neither
};

// A stream in the table: its plain length and (sealed) its tag.
struct CEncryptedStreamRecord {
    std::uint32_t nLength = 0;
    std::array<unsigned char, pwseal::kTagSize> tag {};
};

// The cipher context of one encrypted file: the scheme, the provider or the
// key, the password and the table of its streams.
class CQBXEncryptedStorageImpl {
public:
    using Table = std::map<std::u16string, CEncryptedStreamRecord>;

    CQBXEncryptedStorageImpl();
    ~CQBXEncryptedStorageImpl();
    CQBXEncryptedStorageImpl(const CQBXEncryptedStorageImpl&) = delete;
    CQBXEncryptedStorageImpl& operator=(const CQBXEncryptedStorageImpl&) = delete;

    // The legacy scheme needs the provider.
    bool HasProvider() const { return m_eScheme == EEncryptionScheme::Sealed || m_pProvider != nullptr; }
    EEncryptionScheme GetScheme() const { return m_eScheme; }
    // Takes the scheme (and for the sealed one the salt and cost) of the
    // storage's marker; false for a storage without a marker this version
    // can use.
    bool UseMarkerOf(IStorage* pStorage);
    // A new file of the scheme: the sealed one gets a new random salt.
    bool StartNew(EEncryptionScheme eScheme);
    // The sealed scheme makes the key here (a tenth of a second; a key made
    // before for the same salt and password is reused): false when it
    // cannot be made.
    bool SetPassword(const std::string& password);
    const std::string& GetPassword() const { return m_Password; }
    // Whole blocks (the size a multiple of 8); in and out may be the same.
    // False without a provider or on a size that is not a multiple of 8.
    bool Encipher(const unsigned char* in, unsigned char* out, std::size_t size);
    bool Decipher(const unsigned char* in, unsigned char* out, std::size_t size);

    // A content as it is stored, and back: the table follows. False when it
    // cannot be enciphered, or (deciphering) when it is damaged: changed,
    // cut, moved, or not what the table says.
    bool EncodeContent(const std::u16string& path, std::vector<unsigned char>& bytes);
    bool DecodeContent(const std::u16string& path, std::vector<unsigned char>& bytes);
    // The sealed marker of the context's salt and key.
    bool MakeSealedMarker(std::vector<unsigned char>& marker);

    // The table of the streams, read from the root once. A sealed table
    // that does not open reads as empty and IsTableDamaged says so.
    Table& GetLengths(IStorage* pRoot);
    bool IsTableDamaged() const { return m_bTableDamaged; }
    void LengthsChanged() { m_bLengthsChanged = true; }
    // Writes the table into the root when it changed (S_OK when it did not).
    HRESULT WriteLengths(IStorage* pRoot);
    // The next GetLengths reads the table again.
    void ForgetLengths()
    {
        m_Lengths.clear();
        m_bLengthsRead = false;
        m_bLengthsChanged = false;
        m_bTableDamaged = false;
    }

private:
    bool LegacyEncipher(std::vector<unsigned char>& bytes);
    std::string Associated(const char* pWhat, const std::u16string& path) const;

    EEncryptionScheme m_eScheme = EEncryptionScheme::Legacy;
    IDESCryptoProvider* m_pProvider = nullptr;
    std::string m_Password;
    char16_t* m_pPasswordBstr = nullptr;
    std::array<unsigned char, pwseal::kSaltSize> m_Salt {};
    pwseal::KdfCost m_Cost;
    pwseal::Key m_Key;
    bool m_bKey = false;
    Table m_Lengths;
    bool m_bTableDamaged = false;
    bool m_bLengthsRead = false;
    bool m_bLengthsChanged = false;
};

class CQBXOptions;

// What encrypting a data file did to the copies this program keeps of it.
struct CEncryptedCopies {
    std::vector<std::string> encrypted;   // encrypted as the file was
    std::vector<std::string> removed;     // could not be, removed at the user's word
    std::vector<std::string> clear;       // stay clear: copies kept at the user's word, other folders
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
    // What the storage's or the file's marker says (None for a null storage
    // or a file that does not open).
    static EMarker ReadMarker(IStorage* pStorage);
    static EMarker ReadMarker(const std::string& path);
    // Forgets the keys of the current scheme made so far (each is kept a
    // while, so that a file's key is made once, not at every open and save).
    static void ForgetKeys();
    // The sentence for a marker that is Newer or Damaged; empty otherwise.
    static std::string MarkerText(EMarker eMarker, const std::string& path);
    // The legacy scheme's keys come from the legacy code page: a password
    // with a character it lacks cannot be one.
    static bool CanBeLegacyPassword(const std::string& password);
    // The sentences of a file this version cannot open or write.
    static std::string NewerSchemeText(const std::string& path);
    static const char* const kLegacyWarning;
    // Tests the password against the marker; when only its upper-case form
    // matches and pUpper is given, *pUpper is set and the answer is true.
    bool IsPasswordValid(IStorage* pStorage, const std::string& password, bool* pUpper);
    bool IsPasswordValid(const std::string& path, const std::string& password, bool* pUpper);
    // Writes the legacy marker (replacing one) enciphered with the password;
    // false for a password the legacy code page cannot hold.
    bool CreateMarker(IStorage* pStorage, const std::string& password);
    // Writes into a new storage the marker of the file it takes the place
    // of, so that the same password and scheme open it; false when that one
    // has no marker this version knows, or the password is not its own.
    bool CopyMarker(IStorage* pFrom, IStorage* pTo, const std::string& password);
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
    // Encrypting uses the scheme given; deciphering the file's own.
    bool ProcessFile(const std::string& path, const std::string& password, bool bEncrypt, bool bSilent,
                     std::string* pWhy = nullptr, EEncryptionScheme eScheme = EEncryptionScheme::Sealed);

    // After the file at the path was encrypted: its ".bak", the copies of a
    // damaged file (".copy"), the backups before encryption (".N.bak") and
    // its series backups (the options' folder) are encrypted the same way;
    // one that cannot be is removed when the user says so (the prompt
    // seam), else kept and listed as clear, as are the folder where opened
    // attachments are copied in clear and the e-mail backup when it holds
    // received mail.
    static CEncryptedCopies ProtectCopies(const std::string& path, const std::string& password,
                                          EEncryptionScheme eScheme, const CQBXOptions* pOptions);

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

    // The root only: the scheme of the wrapped storage's marker (without
    // one, the context's) and the
    // password the streams are enciphered with; false when the key cannot
    // be made or the marker is not one this version uses.
    bool SetPassword(const std::string& password);
    // The sealed scheme: every stream of the storage is one its table
    // lists, and every one the table lists is there. True for the legacy
    // scheme, which cannot tell. The streams whose content does not read as
    // it was written go into *pDamaged (the storage is otherwise whole when
    // false is answered with some named).
    bool CheckTree(std::vector<std::u16string>* pDamaged = nullptr);
    CQBXEncryptedStorageImpl* GetData() const;
    IStorage* GetWrapped() const { return m_pStorage; }
    // The storage under the wrapper when it is one; else the storage.
    static IStorage* Unwrap(IStorage* pStorage);
    // The root wrapper of the storage when it is one; else null.
    static CQBXEncryptedStorageWrapper* AsRoot(IStorage* pStorage);
    // Enciphers and writes every stream still open below this wrapper.
    bool FlushStreams();
    // The table of the file's streams (the root's).
    CQBXEncryptedStorageImpl::Table& Lengths();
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
