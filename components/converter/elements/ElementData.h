// CElementData: the base of every item of the previous generation's data
// files, with the item base record that opens every item's record in the
// archive. Reading accepts every archive version (the three layouts: below
// 49, 49 to 89, from 90); writing writes version 93. Parts of unknown
// length make the read fail clearly (CArchiveException) instead of
// misreading what follows. Runs on the converting thread, whose conversion
// parameters give the archive version in force.
//
// Layout from 91 (the writer's, at 93), after the 34-byte fixed block:
//
// | field                       | bytes | present when            |
// |-----------------------------|-------|-------------------------|
// | GUID                        | 16    | always                  |
// | modified, created (s32)     | 8     | always                  |
// | flag word A, lock count     | 4     | always                  |
// | extra byte, flag word B     | 5     | always                  |
// | flag word C bits 0-7        | 1     | always                  |
// | 64-bit stamp (s32)          | 4     | C bit 5                 |
// | presence word W             | 2     | always                  |
// | link id                     | 4     | C bit 4                 |
// | extra number                | 4     | W bit 12                |
// | caption, rectangle, (point) | var   | point when W bit 0      |
// | folders                     | var   | always                  |
// | synchronisation record      | var   | W bit 11 (SyncData.h)   |
// | alarm (archive object)      | var   | W bit 9                 |
// | reference number            | 4     | W bit 10                |
// | number                      | 4     | W bit 15                |
// | recycle information         | var   | W bit 5 (ContextData.h) |
// | external file, kind         | var   | C bit 3                 |
// | contexts                    | var   | W bit 1 (ContextData.h) |
// | context definitions (read)  | var   | W bit 2                 |
// | the item's own file         | var   | W bit 3 (Attachments.h) |
// | Palm preferences            | 36    | W bit 6 (read, dropped) |
#pragma once

#include "components/converter/elements/ContextData.h"
#include "corestore/tree/NodeType.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CElement;
class CNode;
class COleDateTime;
class CQBX;

namespace old_qb {

class CCollectionData;
class CRecycleBin;
class CElemTickler;
class CFileAttachment;
class COldSyncItem;
class CQuillboxArchive;

using CString = std::string;

// Seconds since 1970 as a local date and time; invalid when local time
// cannot break them down or they do not come back the same.
COleDateTime LocalOleTime(std::int64_t seconds);
// The reverse: false for a value that is invalid, before 1900 or that
// local time cannot express.
bool SecondsOfLocalTime(const COleDateTime& value, std::int64_t& seconds);

// Raised for a record part the model cannot read: the reading of the file
// ends (as a reading error) instead of misreading what follows.
[[noreturn]] void RaiseUnreadablePart(const char* part, const char* where);

class CElementData : public CObject {
    QBX_DECLARE_SERIAL(CElementData)
public:
    // Flag word A.
    static constexpr std::uint16_t FA_PINNED_UP = 0x0001;
    static constexpr std::uint16_t FA_MAXIMIZED = 0x0002;
    static constexpr std::uint16_t FA_ALIGNED_TO_CLIENT = 0x0004;
    static constexpr std::uint16_t FA_MINIMIZED = 0x0008;
    static constexpr std::uint16_t FA_STATE = 0x0010;
    static constexpr std::uint16_t FA_ALIGNED_RIGHT = 0x0020;
    static constexpr std::uint16_t FA_CAPTION_COLOR_BIT = 0x0040;
    static constexpr std::uint16_t FA_KEPT_7 = 0x0080;
    static constexpr std::uint16_t FA_POSITIONED = 0x0100;
    static constexpr std::uint16_t FA_KEPT_9 = 0x0200;
    // Flag word B.
    static constexpr std::uint32_t FB_BACKGROUND = 0x1F;          // bits 0-4
    static constexpr std::uint32_t FB_LABEL_POSITION = 0x60;      // bits 5-6
    static constexpr std::uint32_t FB_BOOKMARKED = 1u << 7;
    static constexpr std::uint32_t FB_CAPTION_COLOR = 0x1F00;     // bits 8-12
    static constexpr std::uint32_t FB_RETAIN_EDIT_STATE = 1u << 13;
    static constexpr std::uint32_t FB_LINKED = 1u << 14;
    static constexpr std::uint32_t FB_HOT_SPOT = 1u << 15;
    static constexpr std::uint32_t FB_BOLD = 1u << 16;
    static constexpr std::uint32_t FB_ITALIC = 1u << 17;
    static constexpr std::uint32_t FB_UNDERLINE = 1u << 18;
    static constexpr std::uint32_t FB_STRIKEOUT = 1u << 19;
    static constexpr std::uint32_t FB_SEARCH_BARRIER = 1u << 22;
    static constexpr std::uint32_t FB_TEMPLATE = 1u << 23;
    static constexpr std::uint32_t FB_PU_MODIFIED = 1u << 24;
    static constexpr std::uint32_t FB_PU_EXPORTED = 1u << 25;
    static constexpr std::uint32_t FB_CHECK_MARK = 1u << 26;
    static constexpr std::uint32_t FB_CHECKED = 1u << 27;
    static constexpr std::uint32_t FB_TODO = 1u << 28;
    static constexpr std::uint32_t FB_READ_ONLY = 1u << 30;
    static constexpr std::uint32_t FB_LOCKED = 1u << 31;
    // Flag word C (bits 0-7 stored).
    static constexpr std::uint32_t FC_EXTERNAL_OPEN = 1u << 0;
    static constexpr std::uint32_t FC_UNSUPPORTED_PART = 1u << 2;
    static constexpr std::uint32_t FC_EXTERNAL_PART = 1u << 3;
    static constexpr std::uint32_t FC_LINK_ID = 1u << 4;
    static constexpr std::uint32_t FC_STAMP64 = 1u << 5;
    // Flag word D.
    static constexpr std::uint32_t FD_OLD_NOTE_BIT = 1u << 0;
    static constexpr std::uint32_t FD_EXTERNAL = 1u << 1;
    static constexpr std::uint32_t FD_EXTERNAL_LOADED = 1u << 2;
    static constexpr std::uint32_t FD_EXTERNAL_LOAD_FAILED = 1u << 3;
    static constexpr std::uint32_t FD_EXTERNAL_CLEARED = 1u << 4;
    static constexpr std::uint32_t FD_EXTERNAL_MODIFIED = 1u << 5;
    static constexpr std::uint32_t FD_EXTERNAL_READ = 1u << 6;
    // The pin-up position that means none.
    static constexpr LONG kNoPosition = -22222;
    // Places of the table of default elements, and the answer outside it.
    static constexpr int kDefaultPlaces = 14;

    CElementData();
    ~CElementData() override;
    CElementData(const CElementData&) = delete;
    CElementData& operator=(const CElementData&) = delete;

    // The item base record (see above).
    void Serialize(CArchive& ar) override;

    virtual void SetCaption(const CString& caption) { m_strCaption = caption; }
    virtual CString GetCaption() const { return m_strCaption; }
    virtual bool GetStateBit() const { return (m_wFlagsA & FA_STATE) != 0; }
    virtual void SetStateBit(bool on);
    virtual const CElementData* GetReadOnlyElement() const { return (m_dwFlagsB & FB_READ_ONLY) ? this : nullptr; }
    virtual CElementData* GetRoot();
    // The old type code the item reports (its kind's, as the old program
    // named it); 0 in the base.
    virtual int GetTypeCode() const { return 0; }
    // The code the item is written under: the one the element factory makes
    // its own class from, so that what is written reads back as it was. A
    // few classes report the code of the kind they derive from.
    virtual int GetCreationCode() const { return GetTypeCode(); }
    virtual CString GetTypeName() const { return "Element"; }
    // The nearest form-like ancestor or the item itself; null in the base.
    virtual const CElementData* GetFormElement() const { return nullptr; }
    virtual bool CanBeDefault() const { return false; }
    // Place in the table of default elements; kDefaultPlaces (asserting)
    // for kinds outside it.
    virtual int GetDefaultIndex() const;
    // Adds 1; collections add their subtree.
    virtual void CountElements(long& counter) const { ++counter; }
    virtual bool IsSizeInCells() const { return true; }

    // Fills the current node from the item (the base's part: caption and
    // its style, identifier, times, maps). S_OK or a failure.
    virtual HRESULT ConvertOut(CQBX& doc, CElement* pNode);
    // Fills the item from the current node (the base's part). S_OK.
    virtual HRESULT ConvertIn(CQBX& doc, CNode* pNode);
    // A new current node of the item's kind (not yet in the tree); the
    // base makes none (asserting) and gives E_FAIL.
    virtual HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode);
    // The reference phase: links to other converted items, made once every
    // item exists; 1 to go on, 0 when it failed. The base has none.
    virtual int ConvertOutElementReferences(CQBX&) { return 1; }
    // The contexts phase: the item's context records into the document's
    // contexts made from the file's definitions. S_OK or E_FAIL.
    virtual HRESULT ConvertOutContexts(CQBX& doc);
    // A new, empty context record of the item's kind.
    virtual std::unique_ptr<CElementContext> NewContext() const;
    // The recycle phase: a recycled item's former places into its current
    // recycle bin; 1 to go on, 0 when it failed (the walk stops here).
    virtual int ConvertOutRecycleInfo(CQBX& doc, int depth);
    // Export: the former places the current bin keeps for the item's node
    // into its recycle information; always 1.
    virtual int ConvertInRecycleInfo(CNode* pNode, int depth);
    // The item when its number is the one asked (a recycle bin only with
    // the flag); collections search their subtree.
    virtual CElementData* FindByNumber(DWORD number, bool bIncludeRecycleBin);
    // The nearest ancestor that is an old recycle bin, or null.
    CRecycleBin* GetRecycleBin() const;

    // The table of default elements (of the converting thread's conversion).
    bool IsDefault() const;
    void SetDefault(bool on);

    bool IsExternal() const { return (m_dwFlagsD & FD_EXTERNAL) != 0; }
    // External and the version to write is 80 or later: the kinds' own
    // content is left out of the record.
    bool IsExternalForWrite() const;
    // Sets or clears flag word B bit 31, keeping the lock counts of the item
    // and its ancestors.
    void SetCountedFlag(bool on);
    // The GUID, made first when it is nil.
    const GUID& GetUUID();
    const RECT& GetWindowRect() const { return m_rcWindow; }
    // The item's own file on the conversion's attachment list, or null.
    CFileAttachment* GetAttachment() const;
    // A new file of the item's own on the conversion's list, under a new
    // identifier that becomes the item's.
    CFileAttachment* NewOwnAttachment();

    // The version in force for this direction: the one being read, or the
    // one being written.
    static int GetVersion(const CArchive& ar);

    CString m_strCaption;
    CCollectionData* parent = nullptr;
    LONG m_nAttachmentID = -1;
    LONG m_nIndex = -1;
    RECT m_rcWindow{0, 0, 20, 20};
    DWORD m_dwRefNumber = 0;
    DWORD m_dwLinkID = 0;
    POINT m_ptPosition{kNoPosition, kNoPosition};
    CString m_strFolders;
    DWORD m_dwExtra = 0;
    DWORD m_dwNumber = 0;
    CString m_strExternalFile;
    GUID m_uuid{};
    LONG m_tModified = 0;
    LONG m_tCreated = 0;
    WORD m_wFlagsA = FA_MAXIMIZED;
    WORD m_nLockIndex = 0;
    BYTE m_byExtra = 0;
    DWORD m_dwFlagsB = (1u << 4) | (1u << 5) | (1u << 12) | (1u << 13) | (1u << 24);
    DWORD m_dwFlagsC = 0;
    BYTE m_byExternalKind = 0;
    DWORD m_dwFlagsD = FD_EXTERNAL_READ;
    LONGLONG m_tStamp64 = 0;
    // The alarm, owned by the item.
    std::unique_ptr<CElemTickler> m_pTickler;
    // The synchronisation record, kept as it was read; none for a current
    // item exported.
    std::unique_ptr<COldSyncItem> m_pSync;
    // The item's view state per context of the file, owned.
    CContexts m_Contexts;
    // Context definitions an item record carries (read and kept), owned.
    std::unique_ptr<CContextIDs> m_pContextIDs;
    // The former places of a recycled item, the last without a parent.
    std::vector<CRecycleInfo> m_RecycleInfo;

protected:
    // The other item's base part, its alarm and sync record taken over (for
    // an item that replaces another as soon as it is read).
    void TakeItemBase(CElementData& from);
    // A new current node of the kind (not yet in the tree) for
    // CreateCurrentElement: S_OK, or E_FAIL (asserting) when none is made.
    static HRESULT CreateCurrentNode(CQBX& doc, NODETYPE kind, CElement*& pNode);
    // The file-wide flag carried by this item's record (the first carrier
    // of the conversion sets the conversion's flag).
    void TakeFileWideFlag(bool value);
    // Writes the record of version 93.
    void Store(CArchive& ar);
    void LoadCurrent(CArchive& ar, int v);
    void LoadBelow49(CArchive& ar, int v);
    void Load49To89(CArchive& ar, int v);
    // What both layouts below 90 read at their end.
    void LoadCommonTail(CArchive& ar, int v, DWORD d2, BYTE b3);
    // The alarm's archive object.
    void ReadTickler(CArchive& ar);
    // The synchronisation record into a new record of the item.
    void ReadSyncRecord(CArchive& ar);
    // The item's own file: its record read into a new file on the list.
    void ReadOwnAttachment(CArchive& ar);
    // The context definitions an item record carries.
    void ReadContextIDs(CArchive& ar, int v);
    // Steps of ConvertOut: bookmark, link chain, template and folders.
    HRESULT ConvertOutMemberships(CQBX& doc, CElement& node);
    void ConvertOutFolders(CQBX& doc, CElement& node);
    static LONG NewAttachmentID();
    // The rectangle the old program could not place.
    void CheckWindowRect();
};

// Writes or reads the value, as the archive goes.
template <class T>
void ArchiveExchange(CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// A GUID in its 16 bytes of memory layout.
GUID ReadGuid(CArchive& ar);
void WriteGuid(CArchive& ar, const GUID& guid);

// The compact rectangle and point of old records (SmartSerializeRect and
// SmartSerializePoint of wintools).
void SerializeCompactRect(CArchive& ar, RECT& rect);
void SerializeCompactPoint(CArchive& ar, POINT& point);

}  // namespace old_qb
