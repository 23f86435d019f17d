// CAutoSortManager: the automatic sort settings with which folder items list
// their children, one entry per item, ordered by identifier. It raises the
// auto-sort event (ET_AUTOSORT_CHANGED) and is stored inside the record of
// the document's context:
//
//   int32 manager version 0, int32 m, then per entry: item identifier,
//   int32 settings version 0, one byte sort kind, int32 descending,
//   int32 exclude first item.
//
// Identifiers are remapped when the stream belongs to a data file. The
// thread that owns the model uses it.
#pragma once

#include "corestore/tree/QBXID.h"
#include "corestore/tree/SortData.h"

#include <map>

class CQBX;
class CQBXStreamHelper;

class CAutoSortManager {
public:
    CAutoSortManager() = default;
    CAutoSortManager(const CAutoSortManager&) = default;
    CAutoSortManager& operator=(const CAutoSortManager&) = default;

    void SetQBX(CQBX* pQBX) { m_pQBX = pQBX; }
    CQBX* GetQBX() const { return m_pQBX; }

    // Asserts "pNode" and does nothing for an item not in the tree.
    void SetAutoSortData(const CQBXID& item, const CAutoSortData& data);
    // Raises for an item without settings or not in the tree.
    void RemoveAutoSort(const CQBXID& item);
    bool HaveAutoSort(const CQBXID& item) const { return m_Map.count(item) != 0; }
    // Asserts "m_map.end() != i" for an item without settings (and answers
    // the default settings).
    const CAutoSortData& GetAutoSortData(const CQBXID& item) const;
    // Every entry of the other manager, without events.
    void Integrate(const CAutoSortManager& other);
    const std::map<CQBXID, CAutoSortData>& GetMap() const { return m_Map; }

    void Write(CQBXStreamHelper& sh) const;
    // Stores every entry read, replacing earlier settings of an item.
    void Read(CQBXStreamHelper& sh);

private:
    CQBX* m_pQBX = nullptr;
    std::map<CQBXID, CAutoSortData> m_Map;
};

CQBXStreamHelper& operator<<(CQBXStreamHelper& sh, const CAutoSortManager& manager);
CQBXStreamHelper& operator>>(CQBXStreamHelper& sh, CAutoSortManager& manager);
