// The state of one conversion that every old item class reaches: the
// archive versions in force, the maps from old items to the current items
// made for them, the conversion manager, the folder of the file being read
// and the special items found on the way. Each converter (CLegacyImport)
// makes one and publishes it for its thread; the old classes fetch the
// calling thread's parameters instead of receiving them. One parameters
// object belongs to one thread at a time and nothing in it is locked.
#pragma once

#include "components/converter/ConvertMgr.h"
#include "corestore/tree/QBXID.h"

#include <map>
#include <memory>
#include <string>

namespace old_qb {

class CAttachmentList;
class CCalendarData;
class CCollectionData;
class CElementData;
class CFileData;
class CRecycleBin;

// The old item to the identifier of the current node made from it (or that
// it was made from, when exporting), ordered by address.
class CConverterMap : public std::map<const CElementData*, CQBXID> {
public:
    // False (changing nothing) when the item is a key already.
    bool Add(const CElementData* pElement, const CQBXID& id);
    // True with the identifier when the item is a key.
    bool GetNodeID(const CElementData* pElement, CQBXID& id) const;
    bool Contains(const CElementData* pElement) const;
    // The first item, in key order, whose identifier is the given one.
    const CElementData* FindElement(const CQBXID& id) const;
};

// The previous generation's update check: the last check, whether to check
// at the start, and every how many days.
class CCheckUpdateThreadData {
public:
    std::int64_t m_tLastCheck = 0;
    int m_nCheckOnStart = 1;
    int m_nPeriod = 7;
};

// The previous generation's update download; nothing of it is carried over.
class CUpdateDownloadData {
public:
    std::string m_strData;
};

class CConverterParameters {
public:
    static constexpr int kWriteArchiveVersion = 93;

    CConverterParameters();
    virtual ~CConverterParameters();
    CConverterParameters(const CConverterParameters&) = delete;
    CConverterParameters& operator=(const CConverterParameters&) = delete;

    // Empties the four maps (at the start of every conversion).
    void ClearMaps();

    CAttachmentList& GetElementDataAttachmentList() { return *m_pElementDataAttachmentList; }
    CCheckUpdateThreadData& GetCheckUpdateThreadData() { return *m_pCheckUpdateThreadData; }
    CUpdateDownloadData& GetUpdateDownloadData() { return m_UpdateDownload; }

    int CurrentArchiveVersion = -1;
    int WriteArchiveVersion = kWriteArchiveVersion;
    CConverterMap ConvertMap;
    std::map<std::uint32_t, CQBXID> LinkChainMap;
    std::map<GUID, CQBXID> IdentifierMap;
    std::map<GUID, CQBXID> QBXContextConvertMap;
    CConvertMgr ConvertMgr;
    std::string BaseFolder;
    CFileData* OldRoot = nullptr;
    // The active recycle bin met while reading, or set on export (not owned).
    CRecycleBin* RecycleBin = nullptr;

    // The special collections met while reading (not owned): InBox, OutBox,
    // Sent Items, Tickler Items, Transported Data.
    enum ESpecial { InBox, OutBox, SentItems, TicklerItems, TransportedData, SpecialCount };
    CCollectionData* SpecialCollections[SpecialCount] = {};
    // The calendar first read with the main-calendar mark (not owned).
    CCalendarData* MainCalendar = nullptr;
    // The file-wide flag of the item base, and whether an item of this
    // conversion has carried it yet.
    std::uint32_t FileWideFlag = 0;
    bool FileWideFlagTaken = false;
    // The character cells of old windows in pixels, measured from the
    // options' fonts for this conversion (never below 1).
    int CharWidth = 1;
    int CharHeight = 1;
    int FormCharWidth = 1;
    int FormCharHeight = 1;
    // Items saved into their data file since its last commit, and before
    // it: a commit comes once as many items as the file already holds (at
    // least kNodesPerCommit) were saved, and at the end of each data file.
    // A commit writes the file's whole directory and stream map, so a
    // fixed step would make an import's time grow with the square of its
    // items.
    static constexpr int kNodesPerCommit = 1000;
    int NodesSavedSinceCommit = 0;
    int NodesCommitted = 0;
    // The default element of each kind (the default templates), by place.
    CElementData* DefaultElements[14] = {};

private:
    std::unique_ptr<CAttachmentList> m_pElementDataAttachmentList;
    std::unique_ptr<CCheckUpdateThreadData> m_pCheckUpdateThreadData;
    CUpdateDownloadData m_UpdateDownload;
};

// The calling thread's published parameters, possibly none.
CConverterParameters* GetConverterParametersRaw();
void SetConverterParametersRaw(CConverterParameters* pParameters);
// The calling thread's parameters; raises CQBXException when none are
// published (a converter must be alive on the thread).
CConverterParameters& GetConverterParameters();

}  // namespace old_qb
