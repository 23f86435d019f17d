// CFileData: an old data file (extension "wd2"). It is the root item of the
// file's tree (an old collection) and the keeper of the file itself: its
// path, the open file, the header, the password, the stream layer
// (ZFile.h) and the archive. It also reads the note files of the oldest
// generation (".wd"), and occurs inside a tree as a nested data-file item.
// One element serves one load or one save, on the converting thread.
//
// Header, all integers little-endian:
//
// | offset | size | field                                   | present when        |
// |--------|------|-----------------------------------------|---------------------|
// | 0      | 10   | "QBX WD2.00"                            | always              |
// | 10     | 4    | archive version (31 to 93; written: 93) | always              |
// | 14     | 1    | flags (below)                           | version 66 and on   |
// | 15     | 4    | save counter                            | flags bit 6         |
//
// Flags: bit 0 shared, bits 1-3 the writer's version less 6 (written 2),
// bit 4 compressed, bit 5 encrypted (read from version 73), bit 6 a save
// counter follows (written from version 82), bit 7 zero. After the header
// the stream layer with the archive inside it, or the archive alone; after
// the archive, appended archives (a u16 mark 1, or 0x5B7E and a u32
// version, then one child record each), which become the root's last
// children. A header cut short, damaged or cut data, and a layer that
// cannot be set up fail with the reading code.
//
// A ".wd" file: a name of at most 8 bytes ended by a zero within the first
// 9 bytes, 24 unused bytes, then notes separated by runs of zero bytes, each
// beginning with 3 attribute bytes.
//
// Saving writes the file beside the target under its power-loss name (the
// extension made "plf"), flushes it, renames it over the target and
// flushes the folder: the target is the old file or the new one, whole.
// When the rename fails (twice, a second apart) the power-loss file stays.
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/SyncData.h"
#include "platform/mfcfile/afxfile.h"

#include <cstdint>
#include <memory>
#include <string>

class CFileNode;

namespace old_qb {

class CProcessorFile;

// File codes: 0x801F0000 with a base code and stage bits.
namespace filecode {
inline constexpr std::uint32_t kBase = 0x801F0000u;
inline constexpr std::uint32_t kSaving = 0x1000u;
inline constexpr std::uint32_t kLoading = 0x2000u;
inline constexpr std::uint32_t kTemporary = 0x0100u;
enum EBase : std::uint32_t {
    Cancelled = 0,
    Generic = 1,
    NoFile = 2,
    PathNotFound = 3,
    AccessDenied = 4,
    DiskFull = 5,
    WriteFailed = 6,
    ReadFailed = 7,
    TooManyFiles = 8,
    WrongFormat = 9,
    NotReplaced = 12,
};
constexpr LONG Code(std::uint32_t base, std::uint32_t stage = 0)
{
    return static_cast<LONG>(kBase | base | stage);
}
constexpr std::uint32_t BaseOf(LONG code)
{
    return static_cast<std::uint32_t>(code) & 0xFFu;
}
constexpr bool IsCancel(LONG code)
{
    return (static_cast<std::uint32_t>(code) & ~0xFF00u) == kBase;
}
}  // namespace filecode

// The kinds of file by extension.
enum EFileKind {
    FK_UNKNOWN = -2,
    FK_TXT = 0,
    FK_DBF = 1,
    FK_CSV = 2,
    FK_WD2 = 4,
    FK_WD = 5,
    FK_TN = 6,
    FK_RTF = 7,
    FK_JPG = 9,
    FK_PNG = 10,
    FK_PICTURE = 13,
};

inline constexpr char kWD2Signature[] = "QBX WD2.00";
inline constexpr std::size_t kWD2SignatureSize = 10;
inline constexpr int kMinArchiveVersion = 31;
inline constexpr int kMaxArchiveVersion = 93;
// The marks of appended archives.
inline constexpr WORD kExtraMark = 1;
inline constexpr WORD kExtraVersionMark = 0x5B7E;
// Hints of opening: a file others hold may be read read-only.
inline constexpr int kHintAllowReadOnly = 13;
inline constexpr int kHintExclusive = 1;

class CFileData : public CCollectionData {
    QBX_DECLARE_SERIAL(CFileData)
public:
    CFileData();
    ~CFileData() override;

    // The nested record (a data-file item inside a tree).
    void Serialize(CArchive& ar) override;
    // The root data (version 87 and later).
    virtual void SerializeData(CArchive& ar);
    // A file element's children are never part of its own record.
    void SerializeChildren(CArchive&, int) override {}

    int GetTypeCode() const override { return ET_FILE; }
    CString GetTypeName() const override { return "File"; }
    bool CanBeDefault() const override { return false; }
    int GetDefaultIndex() const override { return 0; }

    // Reads the file the path names by its kind: old data files and
    // oldest-generation note files; anything else gives the wrong-format
    // code. 0 or a file code.
    LONG LoadByKind(int unused = 1);
    // Writes the element and its tree to the path at version 93. 0 or a
    // file code.
    LONG SaveWD2();

    // The old password is overwritten; encrypted exactly when the new one
    // is not empty.
    void SetPassword(const CString& password);
    CString GetPassword() const { return m_pPassword ? CString(m_pPassword->data()) : CString(); }
    bool IsEncrypted() const { return m_bEncrypted; }
    bool IsCompressed() const { return m_bCompressed; }
    void SetCompressed(bool on) { m_bCompressed = on; }
    bool IsShared() const { return m_bShared; }
    void SetShared(bool on) { m_bShared = on; }
    DWORD GetSaveCounter() const { return m_dwSaveCounter; }
    const CString& GetPath() const { return m_strPath; }
    void SetPath(const CString& path) { m_strPath = path; }
    bool IsFileOpen() const { return m_pFile->m_hFile != nullptr; }
    // False when closing raised.
    bool CloseFile();
    // A cancel code goes back at once; otherwise the code is traced, a
    // wrong-format code forgets the archive version, and a loading code
    // closes the file. The code is returned unchanged.
    LONG HandleError(LONG code, const char* text);
    // The path made absolute against the conversion's base folder.
    CString MakeFullPath() const;

    static int GetFileKind(const CString& path);
    static LONG FileExceptionToCode(const CFileException& e, std::uint32_t stage);
    // The power-loss name of a path (its extension made "plf", or "qlf"
    // when it is that already).
    static void MakePLFName(CString& path);

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The root of an export: the collection's export of the node.
    virtual HRESULT ConvertInRoot(CQBX& doc, CNode* pNode);
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOutContexts(CQBX& doc) override;
    // A current context for each of the file's definitions (one for each
    // identifier), filled from the definition.
    virtual HRESULT ConvertOutContextsIDs(CQBX& doc);
    std::unique_ptr<CElementContext> NewContext() const override;
    // The file's context definition at the index, or null outside the list.
    const CContextID* GetContextAt(int index) const { return m_ContextIDs.GetAt(index); }

    // The file's context definitions (root data from 88, the nested
    // record at 88 only).
    CContextIDs m_ContextIDs;
    // The release-idle defaults of records below version 61.
    void ResetOldDefaults();

    // Touch, access and modification times (seconds since 1970).
    std::int64_t m_tTouch = 0;
    std::int64_t m_tAccess = 0;
    std::int64_t m_tModification = 0;
    DWORD m_dwLastArchiveTime = 0;
    WORD m_nReleaseIdleMinutes = 3;
    // The remote copy a nested data file was kept in (from version 68);
    // read and written back, not carried into the current item.
    std::unique_ptr<CRemoteFile> m_pRemote;
    BYTE m_nReleaseIdleMethod = 0;
    DWORD m_dwFileFlags = 0;
    DWORD m_nAutoArchiveSize = 0;
    DWORD m_nAutoArchiveDeadline = 0;
    DWORD m_nAutoArchivePeriod = 0;
    CString m_strArchiveLocation;
    WORD m_wKept = 0;

    // Steps, for the oldest-generation reader and the tests.
    LONG OpenManager(bool saving, int hint);
    LONG LoadWD(int kind);
    LONG ReadWDHeader(CString& name);
    LONG ReadWDNotes();

private:
    LONG LoadWD2(int hint);
    LONG OpenFile(const CString& path, bool& readOnly, bool saving, int hint);
    LONG SaveLoadManageSerialization(bool storing);
    LONG SaveLoadFileSignature(bool storing);
    LONG SaveLoadArchiveVersion(bool storing);
    LONG SaveLoadFlags(bool storing);
    LONG SaveLoadCheckEncryption(bool storing);
    // Whether the bytes written from dataStart begin as the plain-encrypted form does.
    bool DataReadsAsPlainEncrypted(ULONGLONG dataStart);
    LONG SerializeArchive(bool storing);
    LONG LoadExtra();
    LONG ExtensionManagerSave();
    void Log(const char* text) const;
    void LogAborted(const char* step, LONG code) const;
    void ForgetPassword();

    CString m_strPath;
    // The open old file; closed when none is.
    std::unique_ptr<CFile> m_pFile = std::make_unique<CFile>();
    bool m_bEncrypted = false;
    bool m_bCompressed = false;
    bool m_bShared = false;
    DWORD m_dwSaveCounter = 0;
    // The password's bytes with a terminating zero, overwritten when given up.
    std::unique_ptr<std::string> m_pPassword;
    std::unique_ptr<CProcessorFile> m_pLayer;
};

}  // namespace old_qb
