// What an old item keeps about the file-wide structures it takes part in:
// its view state in each of the file's contexts, the file's context
// definitions with their remembered paths and filter expressions (search
// keys kept as read, never evaluated), and the former places of a recycled
// item. The records are nested in the item base's record; the conversions
// fill the current document's contexts, filters and recycle bins. Runs on
// the converting thread.
//
// Records (little-endian; texts as archive strings):
//
// | record             | fields                                                        |
// |--------------------|---------------------------------------------------------------|
// | context list       | count (u16 from 90, u32 below), the context records           |
// | context record     | u16 flags 0-15, u8 B (0: X, 1: a point follows, 2: Y),        |
// |                    | compact point when B bit 1, compact rectangle                 |
// | collection context | the context record, u8 word bits 0-7, compact view origin     |
// | file context       | the collection context, u8 (bit 0: open in the Selector)      |
// | definition list    | count (u16 from 90, u32 below), the definitions               |
// | definition         | name, 16-byte GUID, u8 F (0-2 flags; from 92 bit 3/4 a filter |
// |                    | / current path follows; from 93 bit 5 the expression has      |
// |                    | commands), comment when F bit 0, the paths (from 92), the     |
// |                    | expression (from 93)                                          |
// | path               | u16 n, n GUIDs, s16 top index, s16 bottom index               |
// | recycle list       | u16 n, n times (u32 index, u32 parent number, caption)        |
// | search key         | u8 F (0 A, 1 B, 2 C follows, 3 D follows, 4 E follows),       |
// |                    | u32 C, text D, u32 E, key text (cut to 255)                   |
// | expression         | u8 F (bits 0-4 as the key's, 5 commands follow), C, D, E,     |
// |                    | text, when F bit 5 u16 n and n commands (key, s16, s16)       |
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/hresult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNodePath;
class CQBFilter;
class CQBX;
class CQBXContext;
class CSelectorContext;

namespace old_qb {

class CElementData;
using CString = std::string;

// One search key of a filter expression, kept as read.
class CSearchKey {
public:
    static constexpr std::size_t kMaxKeyLength = 255;

    void Serialize(CArchive& ar);
    // The key, cut to 255 characters; the wildcard is the last 0x1F.
    void SetKey(const CString& key);
    const CString& GetKey() const { return m_strKey; }
    int GetKeyLength() const { return m_lenKey; }
    int GetWildcardIndex() const { return m_idxWildcard; }

    bool m_bOptionA = false;
    bool m_bOptionB = false;
    DWORD m_dwValueC = 0;
    CString m_strTextD;
    DWORD m_dwValueE = 0xFFFFFFFFu;

protected:
    // The header shared with the expression: the flag byte and its values.
    void SerializeHeader(CArchive& ar, BYTE extraBits, BYTE& readFlags);

private:
    int m_idxWildcard = -1;
    int m_lenKey = 0;
    CString m_strKey;
};

// A filter expression: its text and its search commands.
class CRegularExpression : public CSearchKey {
public:
    class CRegExpCmd : public CSearchKey {
    public:
        void Serialize(CArchive& ar);
        SHORT m_nValue1 = 0;
        SHORT m_nValue2 = 0;
    };

    // Reading starts with a reset.
    void Serialize(CArchive& ar);
    void Reset();
    bool HasCommands() const { return m_bHasCommands; }
    bool HasSeveralCommands() const { return m_bSeveralCommands; }

    CString m_strExpression;
    std::vector<CRegExpCmd> m_Commands;

private:
    bool m_bHasCommands = false;
    bool m_bSeveralCommands = false;
};

// A remembered path of the tree: the items' GUIDs and two indexes.
class CCurrentPath {
public:
    static constexpr std::size_t kMaxIniGuids = 1000;

    void Serialize(CArchive& ar);
    bool IsEmpty() const { return m_Guids.empty(); }
    // The path of the item that the first GUID names, when that item was
    // converted (an empty path otherwise); E_FAIL when the item is gone.
    HRESULT ConvertOut(CQBX& doc, CNodePath& path) const;

    std::vector<GUID> m_Guids;
    SHORT m_nTopIndex = -1;
    SHORT m_nBottomIndex = -1;
};

// One context of the file: its name, identifier, paths and filter.
class CContextID {
public:
    static constexpr BYTE kFiltering = 0x01;
    static constexpr BYTE kStored = 0x02;
    static constexpr BYTE kFilesMode = 0x04;

    void Serialize(CArchive& ar, int version);
    // Name, current path, filtering and files mode into the new context;
    // the filter path into its filter (made when it has none).
    HRESULT ConvertOut(CQBX& doc, CQBXContext& context) const;

    CString m_strName;
    CString m_strComment;
    GUID m_uuid{};
    CCurrentPath m_FilterPath;
    CCurrentPath m_CurrentPath;
    CRegularExpression m_Expression;
    BYTE m_nFlags = 0;

private:
    // What follows the flag byte, the same both ways.
    void SerializeParts(CArchive& ar, int version, BYTE flags);
};

// The file's context definitions, in order.
class CContextIDs {
public:
    void Serialize(CArchive& ar, int version);
    int GetCount() const { return static_cast<int>(m_IDs.size()); }
    // Null outside the list.
    const CContextID* GetAt(int index) const;

    std::vector<CContextID> m_IDs;
};

// The view state of one item in one context of the file (the context
// definition of the same index).
class CElementContext {
public:
    static constexpr DWORD kInFilter = 1u << 4;
    static constexpr DWORD kFlagX = (1u << 16) | (1u << 17);
    static constexpr DWORD kFlagY = (1u << 18) | (1u << 19);

    virtual ~CElementContext() = default;
    virtual void Serialize(CArchive& ar);
    // The caption colour and positioned bits into the Selector context; an
    // item in the context's filter joins the filter (made when the context
    // has none). The rectangle, point and flags X and Y stay behind.
    virtual HRESULT ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector);

    // Values as stored (16 bits each).
    SHORT m_rc[4] = {0, 0, 0, 0};
    SHORT m_pt[2] = {0, 0};
    DWORD m_dwFlags = 0;
};

// A collection's view state: expanded in the Selector (bit 0) and in the
// filter (bit 1), kept bits 2-7, view origin x (bits 8-19), y (20-31).
class CCollectionContext : public CElementContext {
public:
    void Serialize(CArchive& ar) override;
    HRESULT ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector) override;

    DWORD m_dwWord = 0;
};

// A data file's view state: the collection's and whether it is open in
// the Selector (bit 0 of its byte).
class CFileContext : public CCollectionContext {
public:
    void Serialize(CArchive& ar) override;
    HRESULT ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector) override;

    BYTE m_byFile = 0;
};

// The context records of an item, by the index of the file's definition.
class CContexts {
public:
    void Serialize(CArchive& ar, CElementData& owner, int version);
    bool IsEmpty() const { return m_Records.empty(); }

    std::vector<std::unique_ptr<CElementContext>> m_Records;
};

// One former place of a recycled item; the last has no parent.
struct CRecycleInfo {
    DWORD m_nIndex = 0;
    DWORD m_dwParentNumber = 0;
    CString m_strCaption;
};

void SerializeRecycleInfo(CArchive& ar, std::vector<CRecycleInfo>& list);

// The context's filter, made (and its identifier given to the context)
// when the context has none yet; null when the document makes none.
CQBFilter* GetOrCreateContextFilter(CQBX& doc, CQBXContext& context);

}  // namespace old_qb
