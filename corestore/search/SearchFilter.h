// The search scope (`CSearchFilter`): which items below the search base
// are searched themselves and which the search descends into, and the
// search list it fills while the items enter it (`CElement::
// AddToSearchFilter`). The search description (`CSearchDescription`)
// counts what the scope leaves out and says it in a text. Both belong to
// one search and are used on the thread that runs it.
#pragma once

#include "corestore/tree/QBXID.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class CQBFilter;

class CElement;
class CNode;

// What an item is (`CElement::GetSearchElementType`); 21 to 37 are the
// e-mail parts and conditions of the type set.
enum ESearchElementType : int {
    SET_OTHER = 0,
    SET_NOTE = 1,
    SET_DELIVERY = 2,
    SET_GROUP_DELIVERY = 3,
    SET_EMAIL_FILTER = 4,
    SET_DIVIDER = 5,
    SET_DATA_FILE = 6,
    SET_FILE_MANAGER = 7,
    SET_FILE_LINK = 8,
    SET_FOLDER_LINK = 9,
    SET_GRID_HEADER = 10,
    SET_IMAGE = 11,
    SET_OLE = 12,
    SET_SHORTCUT = 13,
    SET_REPORT = 14,
    SET_FORM = 15,
    SET_DATABASE = 16,
    SET_RECYCLE_BIN = 17,
    SET_RECORD = 18,
    SET_CALENDAR = 19,
    SET_EMAIL = 20,
    SET_EMAIL_ITEMS = 21,
    SET_EMAIL_HEADER = 22,
    SET_EMAIL_TO = 23,
    SET_EMAIL_FROM = 24,
    SET_EMAIL_CC = 25,
    SET_EMAIL_BCC = 26,
    SET_EMAIL_REPLY_TO = 27,
    SET_EMAIL_SUBJECT = 29,
    SET_EMAIL_BODY = 30,
    SET_EMAIL_INCOMING = 33,
    SET_EMAIL_READ = 35,
    SET_EMAIL_SENT = 36,
    SET_EMAIL_NEW = 37,
    SET_LOCAL_MAIL = 38,
};
constexpr std::size_t kSearchElementTypes = 39;

// What an item holds (`CElement::GetSearchContentType`).
enum ESearchContentType : int {
    SCT_OTHER = 0,
    SCT_DELIVERY = 1,
    SCT_GROUP_DELIVERY = 2,
    SCT_EMAIL_FILTER = 3,
    SCT_DATABASE = 4,
    SCT_RECYCLE_BIN = 5,
    SCT_OPEN_FILE = 6,
    SCT_CLOSED_FILE = 7,
    SCT_FILE_MANAGER = 8,
    SCT_FILE_LINK = 9,
    SCT_FOLDER_LINK = 10,
    SCT_CALENDAR = 11,
};
constexpr std::size_t kSearchContentTypes = 12;
constexpr unsigned long kDefaultSearchInside = 0xAFF;

// One entry of the search list. The item is named by its identifier and
// found again under the search's lock each time it is read, so an item
// deleted meanwhile is skipped rather than read.
struct CSearchItem {
    enum : std::uint32_t { fSearched = 1, fMatch = 2, fOnPath = 4 };
    std::int32_t m_iParent = -1;
    CQBXID m_id;
    std::uint32_t m_uFlags = 0;
};
using CSearchItemArray = std::vector<CSearchItem>;

class CSearchFilter {
public:
    CSearchFilter() = default;
    virtual ~CSearchFilter() = default;
    CSearchFilter(const CSearchFilter&) = default;
    CSearchFilter& operator=(const CSearchFilter&) = default;

    bool IsInSearchFilter(const CElement& item) const;
    // Raises std::out_of_range past the set.
    bool IsInSearchFilter(int type) const;
    bool IsSearchInside(const CElement& item) const;
    bool IsSearchInside(int contentType) const;
    // Appends an entry; its index.
    int Add(int parent, const CElement& item, bool bSearched);

    void SetaItem(CSearchItemArray* items) { m_pItems = items; }
    // Only items of that tree filter are searched (null: no such limit).
    void SetPreviousFilter(const CQBFilter* pFilter) { m_pPrevFilter = pFilter; }
    bool IsSearchInPrevFilter() const { return m_pPrevFilter != nullptr; }

    bool m_bSearchForTypes = false;
    std::bitset<kSearchElementTypes> m_setTypes;
    bool m_bSearchInside = false;
    std::bitset<kSearchContentTypes> m_setInside;
    bool m_bPassBarriers = false;
    bool m_bSearchRecycleBin = false;
    bool m_bHonourSkipSearch = false;

private:
    const CQBFilter* m_pPrevFilter = nullptr;
    CSearchItemArray* m_pItems = nullptr;
};

class CSearchDescription {
public:
    enum ECounter {
        Barriers, Files, OpenFiles, ClosedFiles, SharedFiles, EncryptedFiles, FileManagers, Subfolders,
        FileLinks, Topics, RecycleBins, Deliveries, GroupDeliveries, Emails, EmailFilters, Newsgroups,
        Syncbases, Collections, SubItems, Databases, Grids, Forms, Calendars, Notes, Items, kCounters
    };
    void SetListData(const CSearchFilter* scope, const CElement* base);
    void GarbageSearchDescription(const CElement* item);
    void Clear();
    // Raises CQBXException "m_pBase != NULL" without a base.
    std::string GetDescription() const;
    int GetCount(ECounter counter) const { return m_aCount[counter]; }

private:
    void Iterate(const CElement& item);
    std::int32_t m_aCount[kCounters] = {};
    const CElement* m_pBase = nullptr;
    const CSearchFilter* m_pScope = nullptr;
};
