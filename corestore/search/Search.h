// One full-text search over a subtree (`CSearch`): the search list built
// through the scope, the key built from the options, the evaluation in
// blocks of 100 items, refinement of a phrase that only grew, and the
// results. `CSearchOptions` are the choices of one search; `CSearchThread`
// runs the searches of the user on a thread of its own.
//
// Threads: the search's lock guards its state, and the model too: the
// thread that changes the item tree holds GetModelLock() while it does, and
// the search reads items only under that lock. Items are kept in the list
// by identifier and found again under the lock, so an item deleted between
// two blocks is passed over, never read.
#pragma once

#include "corestore/search/SearchFilter.h"
#include "corestore/search/SearchKey.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/timetypes.h"

#include <bitset>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CElement;
class CIniFile;
class CQBFilter;

class CSearchOptions {
public:
    enum ESearchType : std::int32_t { stPhrase = 0, stQuery = 1, stReminders = 2 };
    CSearchOptions();

    CQBXID m_idBase;
    std::int32_t m_eSearchType = stPhrase;
    bool m_bUnused = false;
    bool m_bCaseSensitive = false;
    bool m_bWholeWordsOnly = false;
    bool m_bText = true;
    bool m_bCaption = true;
    bool m_bPassBarriers = false;
    bool m_bAllTopics = true;
    bool m_bWithinCurrentFilter = false;
    bool m_bClosedFiles = false;
    bool m_bSearchRecycleBin = false;
    bool m_bHonourSkipSearch = false;
    bool m_bWhenWasItModified = false;
    COleDateTime m_odtModifiedFrom;
    COleDateTime m_odtModifiedTo;
    bool m_bWhenWasItCreated = false;
    COleDateTime m_odtCreatedFrom;
    COleDateTime m_odtCreatedTo;
    bool m_bItemSizeRange = false;
    std::int32_t m_iItemSize_Min = 0;
    std::int32_t m_iItemSize_Max = 1000;
    bool m_bSearchForTypes = false;
    std::bitset<kSearchElementTypes> m_setSearchForTypes;
    bool m_bSearchInside = true;
    std::bitset<kSearchContentTypes> m_setSearchInside;
    std::string m_sKey;
    std::string m_sUnused;
    bool m_bNoRangesForEmptyBase = false;
    std::string m_sMarkerText;

    // Reads or writes the options in the section (which must be named); a
    // missing section is not read. Options that pass through the settings
    // come back case-free; the case switch held here stays as it was.
    void ReadWriteINI(CIniFile& ini, const std::string& section);
};

// A manual-reset event.
class CSearchEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_bSet = false;
};

class CSearch {
public:
    enum EStage { ssNothing = 0, ssBuilding = 1, ssReady = 2, ssFinished = 3 };
    // Called on the searching thread for each searched item: context, its
    // running number, matched, revisit.
    using CallBack = void (*)(void* context, int number, bool bMatched, bool bRevisit);
    // Finds an item by identifier (the base's document by default).
    using Resolver = std::function<CElement*(const CQBXID&)>;

    CSearch();
    ~CSearch();
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

    // Prepares a search; waits for a running one to give up first. False
    // (nothing prepared, no search) when the key does not build: the parse
    // error is GetKeyError().
    bool StartSearch(CElement* base, const CSearchOptions& options, bool bForce)
    {
        return StartSearch(base, nullptr, options, bForce);
    }
    // With the tree filter of the current view: the options' "within current
    // filter" searches only its items. The filter is read on the searching
    // thread under the lock, so whoever changes it holds GetModelLock().
    bool StartSearch(CElement* base, const CQBFilter* pViewFilter, const CSearchOptions& options, bool bForce);
    void EnableSearch();
    // Builds the list when needed and evaluates all of it; false when stopped.
    bool RunSearch();
    void Quit();
    void WaitForFinishSearch() const { m_evFinished.Wait(); }
    bool IsSearchFinished() const;
    bool IsSearchInProgress() const;
    int GetMatchCount() const;
    bool GetRestrictSearch() const;
    void SetRestrictSearch(bool on);
    void SetCallBack(CallBack callBack, void* context);
    void SetResolver(Resolver resolver);
    // Raises "m_eSearchStage == ssFinished" before a pass ended.
    bool GetSearchResult(std::vector<CQBXID>& out) const;
    void SetSearchItemProcessed(int k);
    // Fills the filter with the base, its ancestors and the matches with the
    // items on their paths (type search result, the terms' texts). False,
    // the filter left alone, unless a pass has ended: a stopped search
    // answers at once. Call it on the thread that owns the model.
    bool AcceptSearch(CQBFilter* pFilter);
    int GetKeyError() const;
    // Whether the key built asks for items' sizes, which reading an item's
    // stream changes.
    bool IsItemSizeSearched() const;
    // The description of the last list built; empty when its base is gone.
    std::string GetDescription() const;

    // Held by whoever changes the item tree while a search may run.
    std::mutex& GetModelLock() { return m_mutex; }
    // For the thread that runs searches.
    bool WaitEnabled();
    void AcknowledgeStop();
    bool IsQuit() const;
    // Entries in the list, searched entries evaluated in the last pass.
    int GetListSize() const;
    int GetProcessedCount() const;

private:
    int PrepareSearchableList();
    int ProcessSearch(int count, std::unique_lock<std::mutex>& lock);
    void ResetSearch();
    bool GenerateKey();
    std::unique_ptr<CBoolOperation> GetAdditionalBoolSubKey() const;
    bool IsChangedListOptions(const CSearchOptions& options) const;
    bool IsRestrictSearch(const CSearchOptions& options) const;
    CElement* Resolve(const CQBXID& id) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_cvEnable;
    bool m_bEnable = false;
    CSearchEvent m_evFinished;
    CSearchEvent m_evStopped;
    CQBXID m_idBase;
    CElement* m_pBase = nullptr;
    CSearchFilter m_scope;
    const CQBFilter* m_pPrevFilter = nullptr;
    CSearchOptions m_options;
    CSearchKey m_key;
    CSearchBoolProcessing m_tree;
    CSearchDescription m_description;
    int m_eSearchStage = ssNothing;
    bool m_bSearching = false;
    bool m_bRunning = false;
    bool m_bStop = false;
    bool m_bQuit = false;
    bool m_bKeyBuilt = false;
    CallBack m_pfnCallBack = nullptr;
    void* m_pCallBackContext = nullptr;
    Resolver m_resolver;
    bool m_bRestrict = false;
    CSearchItemArray m_aItems;
    std::vector<std::pair<int, int>> m_aMatch;  // (list index, running number)
    int m_nSearch = 0;
    int m_iSearch = 0;
    int m_nSearchable = 0;
    int m_nProcessed = 0;
    int m_nMatch = 0;
};

// The thread that runs the user's searches until it is told to quit.
class CSearchThread {
public:
    CSearchThread();
    // Quits and joins.
    ~CSearchThread();
    CSearch& GetSearch() { return m_search; }
    void Quit();
    // Waits until the thread's loop has ended.
    void WaitForEnd();

private:
    void Run();
    CSearch m_search;
    std::thread m_thread;
};
