// The two sets of sort settings and the orderings they select.
// CAutoSortData is what a folder's automatic sorting stores; CSortData
// drives a one-off sort of a children collection. Their numberings of sort
// kinds differ at 4 and 5:
//
//   kind  CAutoSortData          CSortData
//   0     caption text           caption text
//   1     tree size              tree size
//   2     modification time      modification time
//   3     item kind              item kind
//   4     reminder due time      data marker
//   5     caption as a number    reminder due time
//
// Items that cannot be compared (null, not an element) are asserted and
// treated as not ordered; sorting never raises. Values only; the sorts run
// on the thread that owns the model.
#pragma once

#include <cstdint>
#include <string>

class CAutoSortData {
public:
    enum ESortBy : std::int32_t {
        SB_CAPTION = 0,
        SB_TREE_SIZE = 1,
        SB_MODIFICATION_TIME = 2,
        SB_NODE_TYPE = 3,
        SB_TICKLER_DUE_TIME = 4,
        SB_CAPTION_AS_NUMBER = 5,
    };

    CAutoSortData(ESortBy sortBy, bool bDescending, bool bExcludeFirstItem)
        : m_SortBy(sortBy), m_bDescending(bDescending), m_bExcludeFirstItem(bExcludeFirstItem)
    {
    }
    CAutoSortData(const CAutoSortData& other) = default;
    CAutoSortData& operator=(const CAutoSortData& other) = default;

    ESortBy GetSortBy() const { return m_SortBy; }
    void SetSortBy(ESortBy sortBy) { m_SortBy = sortBy; }
    bool GetDescending() const { return m_bDescending != 0; }
    void SetDescending(bool b) { m_bDescending = b; }
    bool GetExcludeFirstItem() const { return m_bExcludeFirstItem != 0; }
    void SetExcludeFirstItem(bool b) { m_bExcludeFirstItem = b; }

private:
    ESortBy m_SortBy;
    std::int32_t m_bDescending;
    std::int32_t m_bExcludeFirstItem;
};

class CSortData {
public:
    enum ESortBy : std::int32_t {
        SB_CAPTION = 0,
        SB_TREE_SIZE = 1,
        SB_MODIFICATION_TIME = 2,
        SB_NODE_TYPE = 3,
        SB_DATA_MARKER = 4,
        SB_TICKLER_DUE_TIME = 5,
    };
    // The kind of value found after a data marker.
    enum ESortByDataMarker : std::int32_t {
        SBDM_TEXT = 1,
        SBDM_DATE = 2,
        SBDM_NUMBER = 3,
    };

    CSortData() = default;

    ESortBy GetSortBy() const { return m_SortBy; }
    void SetSortBy(ESortBy sortBy) { m_SortBy = sortBy; }
    bool GetDescending() const { return m_bDescending != 0; }
    void SetDescending(bool b) { m_bDescending = b; }
    bool GetExcludeFirstItem() const { return m_bExcludeFirstItem != 0; }
    void SetExcludeFirstItem(bool b) { m_bExcludeFirstItem = b; }
    std::string GetDataMarker() const { return m_csDataMarker; }
    void SetDataMarker(const std::string& marker) { m_csDataMarker = marker; }

    // The kind of a marked value: a null text is text; after leading blanks,
    // a date when one is read there, else a number when one is, else text.
    static ESortByDataMarker GetSortByDataMarkerType(const char* pText);

private:
    ESortBy m_SortBy = SB_CAPTION;
    std::int32_t m_bDescending = 0;
    std::int32_t m_bExcludeFirstItem = 0;
    std::string m_csDataMarker;
};
