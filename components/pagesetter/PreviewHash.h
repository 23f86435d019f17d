// The preview page cache: for each item and each of its pages, where a
// print view's page starts, so that a later preview run of the same job
// finds its place on page n without drawing pages 1 to n - 1. Print views
// derive their own records from CPreviewPageInfo. The engine owns one cache
// (CPrintEngine::GetPreviewHash); every container owns what it holds, and a
// copy of a container holds copies of its records. User-interface thread.
#pragma once

#include "corestore/tree/QBXID.h"

#include <map>
#include <memory>

// A page's record.
class CPreviewPageInfo {
public:
    virtual ~CPreviewPageInfo() = default;
    // A record of the same kind holding the same values.
    virtual std::unique_ptr<CPreviewPageInfo> Clone() const = 0;

protected:
    CPreviewPageInfo() = default;
    CPreviewPageInfo(const CPreviewPageInfo&) = default;
    CPreviewPageInfo& operator=(const CPreviewPageInfo&) = default;
};

// The records of one item by page number.
class CPreviewPageInfoMap {
public:
    using Records = std::map<int, std::unique_ptr<CPreviewPageInfo>>;
    using const_iterator = Records::const_iterator;

    CPreviewPageInfoMap() = default;
    CPreviewPageInfoMap(const CPreviewPageInfoMap& other);
    CPreviewPageInfoMap& operator=(const CPreviewPageInfoMap& other);
    CPreviewPageInfoMap(CPreviewPageInfoMap&&) = default;
    CPreviewPageInfoMap& operator=(CPreviewPageInfoMap&&) = default;
    ~CPreviewPageInfoMap() = default;

    // Takes the record for the page, replacing (and deleting) the one the
    // page held; false for a null record ("pPreviewPageInfo").
    bool Insert(int page, std::unique_ptr<CPreviewPageInfo> record);
    // The page's record, or null when the page is not present.
    CPreviewPageInfo* GetPreviewPageInfo(int page);
    const CPreviewPageInfo* GetPreviewPageInfo(int page) const;
    const_iterator Find(int page) const { return m_records.find(page); }
    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    // Deletes every record.
    void Clear() { m_records.clear(); }

private:
    Records m_records;
};

// The records of every item of a job.
class CNodePreviewPageInfoHash {
public:
    CNodePreviewPageInfoHash() = default;
    CNodePreviewPageInfoHash(const CNodePreviewPageInfoHash& other);
    CNodePreviewPageInfoHash& operator=(const CNodePreviewPageInfoHash& other);
    ~CNodePreviewPageInfoHash() = default;

    // Takes the map for an item that has none (true); an item that has one
    // keeps it, and the map given is deleted (false). False for a null map.
    bool Insert(const CQBXID& id, std::unique_ptr<CPreviewPageInfoMap> map);
    // The item's map; a missing item gives null, or with create a new
    // empty map that the cache keeps.
    CPreviewPageInfoMap* GetPreviewPageInfoMap(const CQBXID& id, bool create);
    std::size_t size() const { return m_maps.size(); }
    // Deletes every map with its records.
    void Clear() { m_maps.clear(); }

private:
    std::map<CQBXID, std::unique_ptr<CPreviewPageInfoMap>> m_maps;
};
