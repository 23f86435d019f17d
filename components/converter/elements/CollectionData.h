// CCollectionData: every old item that has children (the plain topic, the
// special topics, and the base of the old file element and the other
// collection kinds), with its record (after the item base's), the record of
// its children, the element factory that makes an old item for an old type
// code, and the conversion of a collection and its subtree into current
// items and back. The collection owns its children. Runs on the converting
// thread.
//
// The collection's part of the record:
//
// | version   | field                                          | bytes |
// |-----------|------------------------------------------------|-------|
// | below 70  | collection flags, low byte                     | 1     |
// | from 70   | collection flags                               | 2     |
// | from 70   | second byte (view value, descending, sort key) | 1     |
// | from 80   | third byte (exclude first, flags)              | 1     |
// | 80, 81    | legacy text and value, when third byte bit 2   | var   |
//
// Then the children: a count (u16 below 90, u32 from 90) and one child
// record each, the last child first; below 90 each as an archive object by
// its class tag, from 90 a type byte and the child's record.
#pragma once

#include "components/converter/elements/ElementData.h"
#include "corestore/tree/SortData.h"

#include <vector>

namespace old_qb {

class CConverterParameters;

// The old item kinds by the code they are written under.
enum EElementType {
    ET_NOTE = 1,
    ET_TOPIC = 2,
    ET_CALENDAR = 3,
    ET_FILE = 4,
    ET_FORM = 5,
    ET_DATABASE = 8,
    ET_WEB_PAGE = 18,
    ET_REPORT = 19,
    ET_IMAGE = 22,
    ET_OLE = 23,
    ET_FILE_LINK = 24,
    ET_SHORTCUT = 7,
    ET_DELIVERY = 20,
    ET_ATTACHMENT = 30,
    ET_RECYCLE_BIN = 43,
    ET_DIVIDER = 45,
    ET_WORKGROUP_SYNC_BASE = 46,
    ET_SORTING_BIN = 59,
    ET_FOLDER_LINK = 60,
    ET_FILE_MANAGER = 61,
    ET_PALM_PILOT_FILE = 62,
    ET_COLUMN = 53,
    ET_ODBC_DATABASE = 56,
    ET_STRING_FIELD = 10,
    ET_NUMERIC_FIELD = 11,
    ET_DATE_FIELD = 12,
    ET_CURRENCY_FIELD = 25,
    ET_COMBO_BOX_FIELD = 26,
    ET_CHECK_BOX_FIELD = 27,
    ET_EMAIL = 6,
    ET_EMAIL_FILTER = 21,
    ET_NEWSGROUP = 28,
    ET_NEWS_ARTICLE = 29,
    ET_GROUP_DELIVERY = 31,
    ET_HTML_FIELD = 44,
    ET_GRID_HEADER = 47,
};

// The child array: owns what it holds.
class CElementArray {
public:
    CElementArray() = default;
    ~CElementArray() { DeleteAll(); }
    CElementArray(const CElementArray&) = delete;
    CElementArray& operator=(const CElementArray&) = delete;

    // Deletes every element and empties the array.
    void DeleteAll();
    int GetSize() const { return static_cast<int>(m_elements.size()); }
    CElementData* GetAt(int index) const { return m_elements[static_cast<std::size_t>(index)]; }
    std::vector<CElementData*>& Elements() { return m_elements; }
    const std::vector<CElementData*>& Elements() const { return m_elements; }

private:
    std::vector<CElementData*> m_elements;
};

class CCollectionData : public CElementData {
    QBX_DECLARE_SERIAL(CCollectionData)
public:
    // Children of a collection, at most (the previous generation's limit).
    static constexpr int kMaxChildren = 32500;

    CCollectionData();
    ~CCollectionData() override;

    void Serialize(CArchive& ar) override;
    // The children's part of the record.
    virtual void SerializeChildren(CArchive& ar, int version);
    virtual void ResetCollection();

    int GetTypeCode() const override { return ET_TOPIC; }
    CString GetTypeName() const override;
    bool CanBeDefault() const override { return true; }
    int GetDefaultIndex() const override { return 0; }
    void CountElements(long& counter) const override;

    int GetChildCount() const { return m_children.GetSize(); }
    // Null for a negative index; raises std::out_of_range past the end.
    CElementData* GetChild(int index) const;
    // Inserts a child that has no parent yet (the collection takes it).
    void InsertChild(CElementData* pChild, int index);
    void AddChild(CElementData* pChild) { InsertChild(pChild, GetChildCount()); }
    // Takes the child out; deletes it when asked, else hands it back to
    // the caller (who owns it then).
    CElementData* RemoveChildAt(int index, bool bDelete);
    void RemoveChild(CElementData* pChild, bool bDelete);
    // -1 for none; for an element further down, the index of the child
    // that holds it.
    int GetChildIndex(const CElementData* pElement) const;
    // The first child whose caption is the text (case-sensitive).
    CElementData* FindChild(const CString& caption) const;
    const CElementArray& GetChildren() const { return m_children; }

    // Appends a new old note filled from a text block of the oldest
    // generation (a "[FORM:name]" header makes it a form template; blocks
    // whose header names the old program's own lists are no notes); false
    // when the block is no note.
    bool AddNoteFromText(const CString& text, const CString& fileName, DWORD number, const BYTE attributes[3]);

    // Reads one child record (by class tag below 90, by type byte from
    // 90); the new element (the caller's), or null when none can be made.
    static CElementData* ReadElement(CArchive& ar, int version, CCollectionData* pParent,
                                     CConverterParameters& params);

    // The collection into the current item and its subtree.
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    // The children into current items, the first record first; a child that
    // fails is a fault and the walk goes on; only a cancel stops it.
    virtual HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode);
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    virtual HRESULT ConvertChildrenIn(CQBX& doc, CNode* pNode);
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    // The later phases over the subtree.
    HRESULT ConvertOutContexts(CQBX& doc) override;
    std::unique_ptr<CElementContext> NewContext() const override;
    CElementData* FindByNumber(DWORD number, bool bIncludeRecycleBin) override;
    // Phase 4: an auto-sorted collection's order; a sort key the current
    // program has no order for (4, 6, 7) fails the phase.
    virtual HRESULT ConvertOutAutoSort(CQBX& doc);
    // The current order of an old sort key; false for 4, 6 and 7.
    static bool MapSortKey(BYTE key, CAutoSortData::ESortBy& sortBy);
    // Phases 5 (recycle information) and its export, over the subtree: the
    // walk stops at the first item whose recycle information fails.
    using CElementData::ConvertInRecycleInfo;
    using CElementData::ConvertOutRecycleInfo;
    HRESULT ConvertOutRecycleInfo(CQBX& doc);
    HRESULT ConvertInRecycleInfo(CNode* pNode);
    HRESULT ConvertOutReferences(CQBX& doc);

    // Which of the special slots of the conversion holds this collection,
    // or -1.
    int GetSpecialSlot() const;

    // Collection flags and bytes as the record holds them.
    bool m_bAutoSort = false;
    BYTE m_nSortKey = 0;
    bool m_bSortDescending = false;
    bool m_bExcludeFirst = false;
    BYTE m_nValueA = 0;
    bool m_bFlagB = false;
    BYTE m_nViewValue = 0;
    bool m_bFlagC = false;
    bool m_bFlagD = false;
    bool m_bViewFlagE = false;
    bool m_bViewFlagF = true;
    bool m_bAutoArrange = true;
    CString m_strLegacyText;
    DWORD m_dwLegacyValue = 0;

protected:
    // Makes the element for an old type code (the factory).
    friend CElementData* CreateElement(BYTE code);

    CElementArray m_children;
};

// A new old element of the class of the type code, or null (logged) when
// the code has no class in this model.
CElementData* CreateElement(BYTE code);

// The export factory: a new old element for the current item's kind, or
// null when the kind is not exported.
CElementData* CreateElementForNode(const CNode& node);

}  // namespace old_qb
