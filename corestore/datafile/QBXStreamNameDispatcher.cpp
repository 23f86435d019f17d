/*
 * Keeps a map from item identifiers to stream numbers, hands out new numbers and stores the map in
 * the data file. Giving or removing a number changes the map and, unless history is off, appends a
 * record to m_Changes. SaveNames writes either the whole map or just those records, and LoadNames
 * reads the whole map first and then replays the records over it. The inverse map from number to
 * identifier is built when first needed and kept in step while m_bInverseValid is true.
 * SetSaveLoad must come before loading or saving.
 */
#include "corestore/datafile/QBXStreamNameDispatcher.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace {

constexpr const char* kSource = "QBXStreamNameDispatcher";
constexpr char16_t kMapStream[] = u"StreamMap";
constexpr char16_t kChangesStream[] = u"StreamMap_Changes";
constexpr std::uint32_t kEntrySize = 20;
// Above this many recorded changes the whole map is written instead.
constexpr std::size_t kMaxChanges = 100;
// Files older than this cannot hold a changes stream.
constexpr int kFirstVersionWithChanges = 1011;

}  // namespace

std::string CQBXStreamNameDispatcher::FormatName(std::uint32_t number)
{
    return std::to_string(number);
}

std::string CQBXStreamNameDispatcher::FormatAuxiliaryName(const std::string& name, int index)
{
    return name + "N" + std::to_string(index);
}

// Parsing stops at the first character that is not a digit, so "12N3" gives 12. Text without
// leading digits, or a number too large for 32 bits, gives 0, which callers treat as no number.
std::uint32_t CQBXStreamNameDispatcher::LeadingNumber(const std::string& name)
{
    std::uint32_t number = 0;
    const char* pEnd = name.data() + name.size();
    auto result = std::from_chars(name.data(), pEnd, number);
    return result.ec == std::errc() ? number : 0;
}

// The link to the data file is kept and its streams are not touched, so LoadNames can fill the
// object again.
void CQBXStreamNameDispatcher::Clear()
{
    Lock lock(m_Lock);
    m_mapNodeStreams.clear();
    m_mapName2ID.clear();
    m_bInverseValid = false;
    m_Changes.clear();
    m_nHighest = 0;
    m_bDirty = false;
    m_bHistoryOff = false;
}

// The caller holds the lock and has checked that the item has no number yet. Otherwise its old
// number would be overwritten here and stay behind in the inverse map.
std::uint32_t CQBXStreamNameDispatcher::HandOut(const CQBXID& id)
{
    std::uint32_t number = 0;
    // Removing an item does not lower m_nHighest, so a freed number is not reused until the
    // counter has reached its maximum.
    if (m_nHighest < MaxNameNumber) {
        number = ++m_nHighest;
    } else {
        corestore::RaiseUnless(m_mapNodeStreams.size() < MaxNameNumber,
                               "m_mapNodeStreams.size() < MaxNameNumber", "Max number of elements exceeded", kSource);
        // The search below needs the held numbers in ascending order, which the inverse map gives.
        RebuildInverse();
        std::uint32_t candidate = 1;
        // Finds the lowest gap. With 1, 2 and 4 held, the candidate goes from 1 to 2 to 3, and 4
        // ends the walk, leaving 3.
        for (const auto& [held, ignored] : m_mapName2ID) {
            if (held > candidate)
                break;
            if (held == candidate)
                ++candidate;
        }
        // The candidate wraps to 0 only after matching the largest 32-bit number, which means that
        // no gap was found.
        corestore::RaiseUnless(candidate != 0, "bFound", "Cannot dispatch stream name", kSource);
        number = candidate;
    }
    m_mapNodeStreams[id] = number;
    if (m_bInverseValid)
        m_mapName2ID[number] = id;
    // With history off the next save writes the whole map, so single changes need no record.
    if (!m_bHistoryOff)
        m_Changes.push_back({id, number, false});
    m_bDirty = true;
    return number;
}

// On false the name is left as it was.
bool CQBXStreamNameDispatcher::GetStreamName(std::string& name, const CQBXID& id, bool bExistingOnly)
{
    Lock lock(m_Lock);
    auto it = m_mapNodeStreams.find(id);
    if (it != m_mapNodeStreams.end()) {
        name = FormatName(it->second);
        return true;
    }
    if (bExistingOnly)
        return false;
    name = FormatName(HandOut(id));
    return true;
}

bool CQBXStreamNameDispatcher::GetExistingStreamName(std::string& name, const CQBXID& id) const
{
    Lock lock(m_Lock);
    auto it = m_mapNodeStreams.find(id);
    if (it == m_mapNodeStreams.end())
        return false;
    name = FormatName(it->second);
    return true;
}

void CQBXStreamNameDispatcher::ReserveName(const CQBXID& id)
{
    std::string ignored;
    GetStreamName(ignored, id, false);
}

// Takes the item out of both maps but adds no change record. ClearStreamName adds one itself,
// while ReadChanges already has the record it is replaying. The caller must hold the lock.
void CQBXStreamNameDispatcher::Remove(const CQBXID& id)
{
    auto it = m_mapNodeStreams.find(id);
    if (it == m_mapNodeStreams.end())
        return;
    // The inverse entry goes first, because its key is read through the iterator that the erase
    // below invalidates.
    if (m_bInverseValid) {
        auto itNameID = m_mapName2ID.find(it->second);
        if (itNameID == m_mapName2ID.end())
            _brassert_("itNameID != m_mapName2ID.end ()", kSource, __LINE__);
        else
            m_mapName2ID.erase(itNameID);
    }
    m_mapNodeStreams.erase(it);
    m_bDirty = true;
}

void CQBXStreamNameDispatcher::ClearStreamName(const CQBXID& id)
{
    Lock lock(m_Lock);
    auto it = m_mapNodeStreams.find(id);
    if (it == m_mapNodeStreams.end())
        return;
    // The number is copied before Remove erases the entry, since the change record still needs it.
    std::uint32_t number = it->second;
    Remove(id);
    if (!m_bHistoryOff)
        m_Changes.push_back({id, number, true});
}

bool CQBXStreamNameDispatcher::AssingName(const CQBXID& id, const std::string& name)
{
    Lock lock(m_Lock);
    std::uint32_t number = LeadingNumber(name);
    // Whether the number is taken can only be told from a complete inverse map. RebuildInverse
    // locks again on the same thread, which the recursive mutex allows.
    if (!m_bInverseValid)
        RebuildInverse();
    if (number == 0 || m_mapNodeStreams.count(id) || m_mapName2ID.count(number))
        return false;
    // Keeps HandOut above the assigned number. If the highest was 10 and 50 is assigned, the next
    // number handed out is 51.
    m_nHighest = std::max(m_nHighest, number);
    m_mapNodeStreams[id] = number;
    m_mapName2ID[number] = id;
    if (!m_bHistoryOff)
        m_Changes.push_back({id, number, false});
    return true;
}

CQBXID CQBXStreamNameDispatcher::GetNodeId(const std::string& name)
{
    return GetNodeId(LeadingNumber(name));
}

// Not const, because the first lookup may have to build the inverse map.
CQBXID CQBXStreamNameDispatcher::GetNodeId(std::uint32_t number)
{
    Lock lock(m_Lock);
    if (!m_bInverseValid)
        RebuildInverse();
    auto it = m_mapName2ID.find(number);
    return it == m_mapName2ID.end() ? CQBXID() : it->second;
}

void CQBXStreamNameDispatcher::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    Lock lock(m_Lock);
    auto it = m_mapNodeStreams.find(oldID);
    if (it != m_mapNodeStreams.end() && oldID != newID) {
        std::uint32_t number = it->second;
        m_mapNodeStreams.erase(it);
        auto itNew = m_mapNodeStreams.find(newID);
        if (itNew != m_mapNodeStreams.end()) {
            // The new identifier's own number would point at nothing.
            m_mapNodeStreams.erase(itNew);
            // The number the new identifier held before is still in the inverse map and would lead
            // to an item that no longer has it. Marking the map invalid makes the next lookup
            // rebuild it.
            m_bInverseValid = false;
        }
        m_mapNodeStreams[newID] = number;
        if (m_bInverseValid) {
            auto itNameID = m_mapName2ID.find(number);
            if (itNameID == m_mapName2ID.end())
                _brassert_("itNameID != m_mapName2ID.end ()", kSource, __LINE__);
            m_mapName2ID[number] = newID;
        }
    }
    // This runs even when the old identifier has no number or equals the new one, so each call
    // leads to a whole save.
    m_bDirty = true;
    m_bHistoryOff = true;
    m_Changes.clear();
}

void CQBXStreamNameDispatcher::ReorderNames()
{
    Lock lock(m_Lock);
    m_mapName2ID.clear();
    m_bInverseValid = false;
    std::uint32_t number = 0;
    // Items holding 7, 3 and 9 in identifier order end up with 1, 2 and 3.
    for (auto& entry : m_mapNodeStreams)
        entry.second = ++number;
    // The recorded changes carry the old numbers, and replaying them would bring those back.
    m_bHistoryOff = true;
    m_Changes.clear();
    m_bDirty = true;
    if (m_pSaveLoad)
        m_pSaveLoad->ForceCompleteSave(true);
}

void CQBXStreamNameDispatcher::RebuildInverse()
{
    Lock lock(m_Lock);
    m_mapName2ID.clear();
    for (const auto& [id, number] : m_mapNodeStreams)
        m_mapName2ID[number] = id;
    m_bInverseValid = true;
}

std::size_t CQBXStreamNameDispatcher::GetCount() const
{
    Lock lock(m_Lock);
    return m_mapNodeStreams.size();
}

// Returns a copy made under the lock, so the caller can walk it while other threads change the
// list.
std::vector<CQBXStreamNameDispatcher::ChangeRecord> CQBXStreamNameDispatcher::GetChanges() const
{
    Lock lock(m_Lock);
    return m_Changes;
}

std::map<CQBXID, std::uint32_t> CQBXStreamNameDispatcher::GetEntries() const
{
    Lock lock(m_Lock);
    return m_mapNodeStreams;
}

void CQBXStreamNameDispatcher::TraceNames() const
{
    Lock lock(m_Lock);
    _brtrace_("-----Name dispatcher trace begin-----\n");
    for (const auto& [id, number] : m_mapNodeStreams)
        _brtrace_("Node \"%s\", Stream: %d\n", id.GetIDString().c_str(), static_cast<int>(number));
    _brtrace_("-----Name dispatcher trace end-----\n");
}

// --- Loading ----------------------------------------------------------------

void CQBXStreamNameDispatcher::ReadMap()
{
    // When the stream cannot be opened, the entries already in memory stay as they are.
    CQBXStreamHelper sh;
    if (!m_pSaveLoad->OpenStream(kMapStream, sh))
        return;
    m_mapNodeStreams.clear();
    m_mapName2ID.clear();
    m_nHighest = 0;
    std::int32_t nStreams = 0;
    sh >> nStreams;
    DWORD nSize = sh.GetSize();
    auto nCalculated = static_cast<std::int64_t>((nSize - 4) / kEntrySize);
    // What the stream holds is read even when the count is off, so that a
    // damaged count does not cost every item its content.
    std::int64_t nEntries = std::min<std::int64_t>(std::max<std::int32_t>(nStreams, 0), nCalculated);
    for (std::int64_t i = 0; i < nEntries; ++i) {
        CQBXID id;
        std::uint32_t number = 0;
        sh >> id >> number;
        // For an identifier stored twice the first entry wins, but the number of the second still
        // raises the highest.
        if (m_mapNodeStreams.emplace(id, number).second && m_bInverseValid)
            m_mapName2ID.emplace(number, id);
        m_nHighest = std::max(m_nHighest, number);
    }
    // Raised only after the loop, so the entries already read stay in the map when LoadNames
    // catches the exception.
    if (nStreams != nCalculated) {
        _brtrace_("nStreams = %d, oSh.Size = %d, calculated =  %d\n", static_cast<int>(nStreams),
                  static_cast<int>(nSize), static_cast<int>(nCalculated));
        std::string details = "\"StreamMap\" of " + std::to_string(nSize) + " bytes claims " +
                              std::to_string(nStreams) + " entries; it holds " + std::to_string(nCalculated);
        corestore::Raise("nStreams == nCalculatedStreams", details.c_str(), kSource, __LINE__);
    }
}

void CQBXStreamNameDispatcher::ReadChanges()
{
    CQBXStreamHelper sh;
    if (!m_pSaveLoad->OpenStream(kChangesStream, sh))
        return;
    std::uint32_t nCount = 0;
    sh >> nCount;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        BYTE removed = 0;
        ChangeRecord record;
        sh >> removed >> record.m_ID >> record.m_nNumber;
        record.m_bRemoved = removed != 0;
        // The record goes back into m_Changes because the next changes stream must again cover
        // everything since the whole map was written.
        m_Changes.push_back(record);
        if (!record.m_bRemoved) {
            m_nHighest = std::max(m_nHighest, record.m_nNumber);
            auto it = m_mapNodeStreams.find(record.m_ID);
            // An item given a different number must lose its old inverse entry, or the old number
            // would still lead to it.
            if (it != m_mapNodeStreams.end() && m_bInverseValid && it->second != record.m_nNumber)
                m_mapName2ID.erase(it->second);
            m_mapNodeStreams[record.m_ID] = record.m_nNumber;
            if (m_bInverseValid)
                m_mapName2ID[record.m_nNumber] = record.m_ID;
        } else {
            // The record read is the removal's record; it is not added twice.
            Remove(record.m_ID);
        }
    }
}

// The two streams are read in separate try blocks, so damage to the whole map does not keep the
// changes from being applied. The order matters, since the changes build on the map.
void CQBXStreamNameDispatcher::LoadNames()
{
    Lock lock(m_Lock);
    corestore::RaiseUnless(m_pSaveLoad != nullptr, "m_pSaveLoad != NULL", kSource);
    bool bOk = true;
    auto damaged = [&](const char* pPrefix, const std::string& message) {
        _brtrace_("%s%s\n", pPrefix, message.c_str());
        m_pSaveLoad->SetCorrupted(true);
        bOk = false;
    };
    try {
        ReadMap();
    } catch (const CQBXException& e) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap exception: ", e.GetErrorMessage());
    } catch (const std::exception& e) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap exception: ", e.what());
    } catch (...) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap exception: ", "unknown error");
    }
    try {
        ReadChanges();
    } catch (const CQBXException& e) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap_Changes exception: ", e.GetErrorMessage());
    } catch (const std::exception& e) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap_Changes exception: ", e.what());
    } catch (...) {
        damaged("CQBXStreamNameDispatcher::LoadNames Read StreamMap_Changes exception: ", "unknown error");
    }
    // Set only at the end, because Remove marks the map dirty while removals are replayed. After
    // damage both flags are true, so the next save replaces both streams.
    m_bDirty = !bOk;
    m_bHistoryOff = !bOk;
}

// --- Saving -----------------------------------------------------------------

bool CQBXStreamNameDispatcher::ShouldSaveWhole(bool bForce) const
{
    // The division drops the remainder. With 25 entries 2 changes are still written as changes and
    // 3 cause a whole save; below 10 entries a single change is enough. With 2000 entries the
    // fixed limit applies first, at 101 changes.
    return bForce || m_bHistoryOff || m_Changes.size() > m_mapNodeStreams.size() / 10 ||
           m_Changes.size() > kMaxChanges || m_pSaveLoad->GetSavingVersion() < kFirstVersionWithChanges;
}

// When the stream cannot be created, the changes and flags stay as they were, so a later save can
// try again.
bool CQBXStreamNameDispatcher::WriteWhole()
{
    CQBXStreamHelper sh;
    if (!m_pSaveLoad->CreateStream(kMapStream, sh)) {
        _brassert_("bOk", kSource, __LINE__);
        return false;
    }
    if (sh.GetSize() != 0)
        _brassert_("oSh.GetSize() == 0", kSource, __LINE__);
    auto nStreams = static_cast<std::uint32_t>(m_mapNodeStreams.size());
    sh << nStreams;
    std::uint32_t nCount = 0;
    for (const auto& [id, number] : m_mapNodeStreams) {
        sh << id << number;
        ++nCount;
    }
    if (nCount != nStreams) {
        _brassert_("nCount == nStreams", kSource, __LINE__);
        sh.Seek(0);
        sh << nCount;
    }
    sh.Commit();
    // Old records left beside the new map would be replayed over it at the next load, so the
    // changes stream is removed once the map is committed.
    m_pSaveLoad->DestroyElement(kChangesStream);
    m_Changes.clear();
    m_bDirty = false;
    m_bHistoryOff = false;
    return true;
}

bool CQBXStreamNameDispatcher::WriteChanges()
{
    CQBXStreamHelper sh;
    if (!m_pSaveLoad->CreateStream(kChangesStream, sh)) {
        _brassert_("bOk", kSource, __LINE__);
        return false;
    }
    sh << static_cast<std::uint32_t>(m_Changes.size());
    for (const ChangeRecord& record : m_Changes)
        sh << static_cast<BYTE>(record.m_bRemoved ? 1 : 0) << record.m_ID << record.m_nNumber;
    sh.Commit();
    // m_Changes is not cleared here. Each save writes the full list since the last whole map, not
    // just what was added after the previous save.
    m_bDirty = false;
    return true;
}

// IsDirty is not consulted, so a call writes even when nothing has changed.
void CQBXStreamNameDispatcher::SaveNames(bool bForce)
{
    Lock lock(m_Lock);
    corestore::RaiseUnless(m_pSaveLoad != nullptr, "m_pSaveLoad != NULL", kSource);
    if (ShouldSaveWhole(bForce))
        WriteWhole();
    else
        WriteChanges();
}
