// CQBXStreamNameDispatcher: for one data file, the map from item identifier
// to the number that names the item's node stream ("17"), its auxiliary
// streams ("17N1", "17N2" ...) and its attachment storage. It hands out
// numbers to new items and keeps the map in two streams of the root storage:
// "StreamMap", the whole map, and "StreamMap_Changes", the changes since the
// whole map was last written. Each data file (CSaveLoad) owns one and is its
// data file.
//
// "StreamMap" (little-endian):
//   offset   size  field
//   0        4     count n
//   4+20i    16    identifier of entry i (in identifier order)
//   20+20i   4     its stream number (uint32)
// A reader requires n == (size - 4) / 20, so fewer than 20 bytes behind the
// last entry are tolerated.
//
// "StreamMap_Changes":
//   0        4     count n
//   4+21i    1     1 when the entry of record i was removed, 0 when given
//   5+21i    16    identifier
//   21+21i   4     stream number
// The records are every change since "StreamMap" was last written, in order.
//
// Numbers start at 1 and are never handed out twice while higher ones
// remain. A recursive lock guards every field: the loads and saves of a data
// file may run on another thread than the one handing out numbers.
#pragma once

#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CSaveLoad;

class CQBXStreamNameDispatcher {
public:
    static constexpr std::uint32_t MaxNameNumber = 4294967295u;

    // One change of the map.
    struct ChangeRecord {
        CQBXID m_ID;
        std::uint32_t m_nNumber = 0;
        bool m_bRemoved = false;
        bool operator==(const ChangeRecord&) const = default;
    };

    // Empty, highest number 0, all flags false.
    CQBXStreamNameDispatcher() = default;
    CQBXStreamNameDispatcher(const CQBXStreamNameDispatcher&) = delete;
    CQBXStreamNameDispatcher& operator=(const CQBXStreamNameDispatcher&) = delete;

    // The data file whose streams hold the map; not owned.
    void SetSaveLoad(CSaveLoad* pSaveLoad) { m_pSaveLoad = pSaveLoad; }

    // Empties everything: highest number 0, dirty and history-off false.
    void Clear();
    // The item's stream name when it has a number. Otherwise false when
    // bExistingOnly, else a new number is handed out and named. Raises "Max
    // number of elements exceeded" or "Cannot dispatch stream name" when no
    // number is left.
    bool GetStreamName(std::string& name, const CQBXID& id, bool bExistingOnly);
    // Never hands out a number.
    bool GetExistingStreamName(std::string& name, const CQBXID& id) const;
    void ReserveName(const CQBXID& id);
    void ClearStreamName(const CQBXID& id);
    // Gives the item the number the name's leading digits spell, when
    // neither the item nor the number is in use; false otherwise.
    bool AssingName(const CQBXID& id, const std::string& name);
    // The item that holds the number (a name is read by its leading digits);
    // the null identifier when none.
    CQBXID GetNodeId(const std::string& name);
    CQBXID GetNodeId(std::uint32_t number);
    // Moves the old item's number to the new identifier; the next save
    // writes the whole map.
    void ReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // Numbers 1, 2, 3 ... in identifier order; the data file must then be
    // saved anew as a whole.
    void ReorderNames();
    bool IsDirty() const { return m_bDirty; }
    bool IsSavedWithHistory() const { return !m_Changes.empty(); }

    // Reads both streams. Nothing leaves it: a damaged stream marks the data
    // file damaged and makes the next save write the whole map. Raises
    // "m_pSaveLoad != NULL" without a data file.
    void LoadNames();
    // Writes the changes stream, or with bForce (or when the changes are
    // many, or the file older than 1011) the whole map and no changes
    // stream. Raises "m_pSaveLoad != NULL" without a data file.
    void SaveNames(bool bForce);
    // The map to the trace.
    void TraceNames() const;

    // Inspection.
    std::size_t GetCount() const;
    std::uint32_t GetHighestNumber() const { return m_nHighest; }
    std::vector<ChangeRecord> GetChanges() const;
    std::map<CQBXID, std::uint32_t> GetEntries() const;

    static std::string FormatName(std::uint32_t number);
    // "12N3": the auxiliary stream 3 of the item with number 12.
    static std::string FormatAuxiliaryName(const std::string& name, int index);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    std::uint32_t HandOut(const CQBXID& id);
    void Remove(const CQBXID& id);
    void RebuildInverse();
    void ReadMap();
    void ReadChanges();
    bool ShouldSaveWhole(bool bForce) const;
    bool WriteWhole();
    bool WriteChanges();
    static std::uint32_t LeadingNumber(const std::string& name);

    std::map<CQBXID, std::uint32_t> m_mapNodeStreams;
    mutable std::recursive_mutex m_Lock;
    std::map<std::uint32_t, CQBXID> m_mapName2ID;
    bool m_bInverseValid = false;
    std::vector<ChangeRecord> m_Changes;
    std::uint32_t m_nHighest = 0;
    CSaveLoad* m_pSaveLoad = nullptr;
    bool m_bDirty = false;
    bool m_bHistoryOff = false;
};
