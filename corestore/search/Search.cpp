/*
 * Runs searches over an element tree, on the caller's thread or on a worker, and stores the
 * options behind them. StartSearch turns the options into a boolean key and a scope, RunSearch
 * builds the item list if needed and tests it item by item, and GetSearchResult or AcceptSearch
 * hands out the matches of a finished run. With CSearchThread, EnableSearch must follow
 * StartSearch to release the worker. m_mutex guards the flags and lists the two threads share;
 * m_bStop asks a run to end, and m_cvEnable wakes those who wait on m_bEnable or m_bRunning.
 */
#include "corestore/search/Search.h"

#include "corestore/Raise_p.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/tree/Element.h"
#include "profilestore/IniFile.h"

#include <cmath>

namespace {

constexpr const char* kSource = "Search";

// m_dt counts days, with the time of day as the fraction, so floor gives midnight: 45000.75, six
// in the evening, becomes 45000.0.
COleDateTime StartOfToday()
{
    COleDateTime now = COleDateTime::GetCurrentTime();
    now.m_dt = std::floor(static_cast<double>(now.m_dt));
    return now;
}

std::unique_ptr<CBoolOperation> RangeLeaf(std::int32_t field, std::int32_t op)
{
    auto node = std::make_unique<CBoolOperation>();
    node->m_pSubKey = std::make_unique<CSearchSubKey>();
    node->m_pSubKey->m_sKey.clear();
    node->m_pSubKey->m_eField = field;
    node->m_pSubKey->m_eOperation = op;
    return node;
}

}  // namespace

// All four dates start at today's midnight and all element types are on, so switching on a date
// range without touching its dates asks for today.
CSearchOptions::CSearchOptions()
    : m_odtModifiedFrom(StartOfToday()),
      m_odtModifiedTo(StartOfToday()),
      m_odtCreatedFrom(StartOfToday()),
      m_odtCreatedTo(StartOfToday()),
      m_setSearchInside(kDefaultSearchInside)
{
    m_setSearchForTypes.set();
}

namespace {

// One character per position, position 0 first; a missing character or
// any but '0' reads as set.
template <std::size_t N>
std::string BitText(const std::bitset<N>& bits)
{
    std::string text(N, '0');
    for (std::size_t i = 0; i < N; ++i)
        if (bits.test(i))
            text[i] = '1';
    return text;
}

template <std::size_t N>
std::bitset<N> FromBitText(const std::string& text)
{
    std::bitset<N> bits;
    // For N = 4 the text "10" reads as positions 0, 2 and 3 set. The type set in
    // CFolderCondition::ReadWriteINI goes the other way and leaves missing positions off.
    for (std::size_t i = 0; i < N; ++i)
        bits.set(i, i >= text.size() || text[i] != '0');
    return bits;
}

template <std::size_t N>
void SerializeBits(CIniFile& ini, const char* key, std::bitset<N>& bits, const std::bitset<N>& def)
{
    std::string text = BitText(bits);
    ini.Serialize(key, text, BitText(def));
    if (!ini.IsStoring())
        bits = FromBitText<N>(text);
}

}  // namespace

void CSearchOptions::ReadWriteINI(CIniFile& ini, const std::string& section)
{
    if (section.empty()) {
        corestore::Assert("!section.IsEmpty()", kSource, __LINE__);
        return;
    }
    if (!ini.IsStoring() && !ini.HasSection(section))
        return;
    ini.SetSection(section);
    int type = m_eSearchType;
    ini.Serialize("SearchType", type, 0);
    m_eSearchType = type;
    bool bCase = m_bCaseSensitive;
    ini.Serialize("m_bCaseSensitive", m_bCaseSensitive, false);
    ini.Serialize("m_bWholeWordsOnly", m_bWholeWordsOnly, false);
    ini.Serialize("m_bText", m_bText, true);
    ini.Serialize("m_bCaption", m_bCaption, true);
    ini.Serialize("m_bPassBarriers", m_bPassBarriers, false);
    ini.Serialize("m_bAllTopics", m_bAllTopics, false);
    ini.Serialize("m_bWithinCurrentFilter", m_bWithinCurrentFilter, false);
    ini.Serialize("m_bClosedFiles", m_bClosedFiles, false);
    ini.Serialize("m_bWhenWasItModified", m_bWhenWasItModified, false);
    ini.Serialize("m_odtModifiedFrom", m_odtModifiedFrom, COleDateTime());
    ini.Serialize("m_odtModifiedTo", m_odtModifiedTo, COleDateTime());
    ini.Serialize("m_bWhenWasItCreated", m_bWhenWasItCreated, false);
    ini.Serialize("m_odtCreatedFrom", m_odtCreatedFrom, COleDateTime());
    ini.Serialize("m_odtCreatedTo", m_odtCreatedTo, COleDateTime());
    ini.Serialize("m_bItemSizeRange", m_bItemSizeRange, false);
    int sizeMin = m_iItemSize_Min, sizeMax = m_iItemSize_Max;
    ini.Serialize("m_iItemSize_Min", sizeMin, 0);
    ini.Serialize("m_iItemSize_Max", sizeMax, 1000);
    m_iItemSize_Min = sizeMin;
    m_iItemSize_Max = sizeMax;
    ini.Serialize("m_bSearchForTypes", m_bSearchForTypes, false);
    ini.Serialize("m_bSearchInside", m_bSearchInside, false);
    m_idBase.ReadWriteINI(ini, "m_idBase");
    ini.Serialize("m_sKey", m_sKey, std::string());
    SerializeBits(ini, "m_setSearchForTypes", m_setSearchForTypes, std::bitset<kSearchElementTypes>().set());
    SerializeBits(ini, "m_setSearchInside", m_setSearchInside, std::bitset<kSearchContentTypes>(kDefaultSearchInside));
    // Options read from the settings are never case-sensitive; writing
    // keeps the switch held in memory.
    m_bCaseSensitive = ini.IsStoring() ? bCase : false;
}

void CSearchEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
    }
    m_cv.notify_all();
}

void CSearchEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_bSet = false;
}

bool CSearchEvent::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_bSet;
}

void CSearchEvent::Wait() const
{
    std::unique_lock lock(m_mutex);
    // The predicate covers both an event set before the wait, which returns at once, and a wake-up
    // without cause.
    m_cv.wait(lock, [this] { return m_bSet; });
}

// --- CSearch ---------------------------------------------------------------------------

CSearch::CSearch() = default;
CSearch::~CSearch() = default;

void CSearch::SetResolver(Resolver resolver)
{
    std::lock_guard lock(m_mutex);
    m_resolver = std::move(resolver);
}

// Takes no lock itself: some callers already hold m_mutex, and one thread cannot lock a std::mutex
// twice. Null means that no element answers to the identifier now, or that no resolver is set.
CElement* CSearch::Resolve(const CQBXID& id) const
{
    return m_resolver ? m_resolver(id) : nullptr;
}

bool CSearch::IsChangedListOptions(const CSearchOptions& o) const
{
    return o.m_bClosedFiles != m_options.m_bClosedFiles || o.m_bPassBarriers != m_options.m_bPassBarriers ||
           o.m_bWithinCurrentFilter != m_options.m_bWithinCurrentFilter ||
           o.m_setSearchForTypes != m_options.m_setSearchForTypes ||
           o.m_setSearchInside != m_options.m_setSearchInside;
}

// True when the new phrase only extends the old one, such as "ca" to "cat": text without "ca"
// cannot contain "cat", so earlier misses need no second test. Whole words break this, since "ca"
// as a whole word misses an item that has "cat".
bool CSearch::IsRestrictSearch(const CSearchOptions& o) const
{
    const CSearchOptions& old = m_options;
    return old.m_eSearchType == CSearchOptions::stPhrase && o.m_eSearchType == CSearchOptions::stPhrase &&
           !o.m_bWholeWordsOnly && !o.m_bHonourSkipSearch && !old.m_bWholeWordsOnly &&
           o.m_bCaseSensitive == old.m_bCaseSensitive && o.m_bCaption == old.m_bCaption &&
           o.m_bText == old.m_bText && !old.m_sKey.empty() && old.m_sKey.size() <= o.m_sKey.size() &&
           o.m_sKey.compare(0, old.m_sKey.size(), old.m_sKey) == 0;
}

bool CSearch::StartSearch(CElement* base, const CQBFilter* pViewFilter, const CSearchOptions& options, bool bForce)
{
    std::unique_lock lock(m_mutex);
    if (m_bRunning) {
        // Only a search that some thread runs is waited for.
        m_evStopped.Reset();
        m_bStop = true;
        // The wait releases m_mutex, which lets the running search reach its next stop check and
        // clear m_bRunning. A call from the thread that runs the search would never return.
        m_cvEnable.wait(lock, [this] { return !m_bRunning; });
    }
    m_bStop = false;
    m_bSearching = true;
    m_evFinished.Reset();
    m_bEnable = false;
    if (!m_resolver && base && base->GetQBX()) {
        CQBX* doc = base->GetQBX();
        m_resolver = [doc](const CQBXID& id) { return dynamic_cast<CElement*>(doc->GetNodeByID(id, true, true)); };
    }
    CQBXID idBase = base ? base->GetID() : CQBXID();
    // A list built within another view's filter is not the list of this one.
    const bool bSameFilter = !options.m_bWithinCurrentFilter || pViewFilter == m_pPrevFilter;
    if (m_eSearchStage >= ssReady && !bForce && idBase == m_idBase && bSameFilter && !IsChangedListOptions(options)) {
        // Order matters here: IsRestrictSearch compares with the m_options that the next line
        // replaces, and ResetSearch reads m_bRestrict. Earlier match flags cover the whole list
        // only after a finished run, hence the stage test.
        m_bRestrict = m_eSearchStage == ssFinished && IsRestrictSearch(options);
        m_options = options;
        ResetSearch();
        m_eSearchStage = ssReady;
    } else {
        m_idBase = idBase;
        m_pBase = base;
        m_options = options;
        m_bRestrict = false;
        m_eSearchStage = ssBuilding;
    }
    m_scope = CSearchFilter();
    m_scope.m_bPassBarriers = options.m_bPassBarriers;
    m_scope.m_bSearchRecycleBin = options.m_bSearchRecycleBin;
    m_scope.m_bHonourSkipSearch = options.m_bHonourSkipSearch;
    m_scope.m_bSearchForTypes = options.m_bSearchForTypes;
    m_scope.m_setTypes = options.m_setSearchForTypes;
    m_scope.m_bSearchInside = true;
    m_scope.m_setInside = options.m_bSearchInside ? options.m_setSearchInside
                                                  : std::bitset<kSearchContentTypes>(kDefaultSearchInside);
    m_pPrevFilter = pViewFilter;
    m_scope.SetPreviousFilter(options.m_bWithinCurrentFilter ? pViewFilter : nullptr);
    m_bKeyBuilt = GenerateKey();
    if (!m_bKeyBuilt) {
        // A query that does not parse runs nothing; the list is built anew.
        m_bSearching = false;
        m_eSearchStage = ssNothing;
    }
    return m_bKeyBuilt;
}

bool CSearch::IsItemSizeSearched() const
{
    std::lock_guard lock(m_mutex);
    return m_key.IsNeedItemSize();
}

int CSearch::GetKeyError() const
{
    std::lock_guard lock(m_mutex);
    return m_tree.GetError();
}

bool CSearch::GenerateKey()
{
    m_key = CSearchKey();
    m_key.m_pBoolProcessing = &m_tree;
    m_key.m_pSearchFilter = &m_scope;
    CSearchSubKey templ;
    templ.m_bCaption = m_options.m_bCaption;
    templ.m_bText = m_options.m_bText;
    templ.m_bCaseSensitive = m_options.m_bCaseSensitive;
    templ.m_bWholeWordsOnly = m_options.m_bWholeWordsOnly;
    m_key.m_bNeedCaption = m_options.m_bCaption;
    m_key.m_bNeedText = m_options.m_bText;
    if (m_options.m_eSearchType == CSearchOptions::stReminders) {
        templ.m_sMarker = m_options.m_sMarkerText;
        templ.m_eField = SF_REMINDER;
        templ.m_eOperation = SO_LESS_EQUAL;
        templ.m_timeCompare = StartOfToday();
        templ.Prepare();
        if (!templ.IsValid())
            corestore::Assert("DefaultSubKey.IsValid ()", kSource, __LINE__);
        m_key.CreateKeyFromSingleSubKey(&m_tree, &m_scope, templ);
    } else if (!m_tree.ParseBool(m_options.m_sKey, templ, m_options.m_eSearchType == CSearchOptions::stPhrase, m_key,
                                 false)) {
        return false;
    }
    // The ranges join the tree before FinishParseBool and DecideWhatIsNeed, so that what the key
    // asks of an item takes them into account too.
    m_tree.AndWith(GetAdditionalBoolSubKey());
    std::string normalised;
    m_tree.FinishParseBool(m_key, normalised);
    m_key.DecideWhatIsNeed();
    return true;
}

// Builds one AND chain out of up to six range leaves; null means that no range applies. An invalid
// date or a size of -1 leaves that end open.
std::unique_ptr<CBoolOperation> CSearch::GetAdditionalBoolSubKey() const
{
    std::unique_ptr<CBoolOperation> tree;
    if (m_options.m_bNoRangesForEmptyBase && m_pBase && m_pBase->GetChildrenAllCount() == 0)
        return tree;
    auto dates = [&](bool bOn, std::int32_t field, const COleDateTime& from, const COleDateTime& to) {
        if (!bOn)
            return;
        if (from.GetStatus() == COleDateTime::valid) {
            auto leaf = RangeLeaf(field, SO_GREATER_EQUAL);
            leaf->m_pSubKey->m_timeCompare = from;
            AndInto(tree, std::move(leaf));
        }
        if (to.GetStatus() == COleDateTime::valid) {
            auto leaf = RangeLeaf(field, SO_LESS_EQUAL);
            // One day is added so that the whole last day counts: with the end at 45000.0 the
            // limit is 45001.0, and an item stamped 45000.9 passes.
            leaf->m_pSubKey->m_timeCompare = COleDateTime(static_cast<double>(to.m_dt) + 1.0);
            AndInto(tree, std::move(leaf));
        }
    };
    dates(m_options.m_bWhenWasItModified, SF_MODIFIED, m_options.m_odtModifiedFrom, m_options.m_odtModifiedTo);
    dates(m_options.m_bWhenWasItCreated, SF_CREATED, m_options.m_odtCreatedFrom, m_options.m_odtCreatedTo);
    if (m_options.m_bItemSizeRange) {
        if (m_options.m_iItemSize_Min != -1) {
            auto leaf = RangeLeaf(SF_SIZE, SO_GREATER_EQUAL);
            leaf->m_pSubKey->m_nSize = m_options.m_iItemSize_Min;
            AndInto(tree, std::move(leaf));
        }
        if (m_options.m_iItemSize_Max != -1) {
            auto leaf = RangeLeaf(SF_SIZE, SO_LESS_EQUAL);
            leaf->m_pSubKey->m_nSize = m_options.m_iItemSize_Max;
            AndInto(tree, std::move(leaf));
        }
    }
    return tree;
}

void CSearch::EnableSearch()
{
    {
        std::lock_guard lock(m_mutex);
        m_bEnable = true;
    }
    // The condition variable has two kinds of waiters, WaitEnabled and a StartSearch waiting for
    // m_bRunning, so all are woken; a single wake-up might reach the wrong one.
    m_cvEnable.notify_all();
}

// Three flags work together: m_bStop ends a run in progress, m_bQuit makes the worker leave, and
// m_bEnable gets it past the wait in WaitEnabled.
void CSearch::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_bQuit = true;
        m_bEnable = true;
    }
    m_cvEnable.notify_all();
}

bool CSearch::WaitEnabled()
{
    std::unique_lock lock(m_mutex);
    m_cvEnable.wait(lock, [this] { return m_bEnable; });
    if (m_bQuit) {
        // A search started but never run ends with the thread.
        m_bSearching = false;
        return false;
    }
    // Set under the same lock that saw m_bEnable, so a StartSearch that comes in before RunSearch
    // takes the mutex already waits for the run.
    m_bRunning = true;
    return true;
}

void CSearch::AcknowledgeStop()
{
    std::lock_guard lock(m_mutex);
    m_bStop = false;
    m_evStopped.Set();
}

bool CSearch::IsQuit() const
{
    std::lock_guard lock(m_mutex);
    return m_bQuit;
}

// Match flags survive when m_bRestrict is set because ProcessSearch uses them to choose which
// items to test again. The caller holds m_mutex.
void CSearch::ResetSearch()
{
    m_iSearch = m_nMatch = m_nProcessed = 0;
    m_aMatch.clear();
    for (auto& entry : m_aItems) {
        entry.m_uFlags &= ~CSearchItem::fOnPath;
        if (!m_bRestrict)
            entry.m_uFlags &= ~CSearchItem::fMatch;
    }
}

int CSearch::PrepareSearchableList()
{
    m_aItems.clear();
    m_scope.SetaItem(&m_aItems);
    // The base is looked up again by identifier, since it may have gone after StartSearch. The
    // list is then empty, the run ends with no match, and AcceptSearch refuses it.
    m_pBase = Resolve(m_idBase);
    int count = m_pBase ? m_pBase->AddToSearchFilter(m_scope, -1) : 0;
    m_nSearch = static_cast<int>(m_aItems.size());
    corestore::RaiseUnless(m_nSearch == count, "m_nSearch == nCount", kSource);
    m_nSearchable = 0;
    for (const auto& entry : m_aItems)
        if (entry.m_uFlags & CSearchItem::fSearched)
            ++m_nSearchable;
    ResetSearch();
    if (m_pBase)
        m_description.SetListData(&m_scope, m_pBase);
    return m_nSearchable;
}

bool CSearch::RunSearch()
{
    std::unique_lock lock(m_mutex);
    // Each return of RunSearch goes through here, so that m_bRunning is cleared and a waiting
    // StartSearch is woken. The flags change under the lock, which is released before the notify
    // so that a woken thread can take it at once.
    auto end = [&](bool bFinished) {
        if (bFinished) {
            m_evFinished.Set();
            m_eSearchStage = ssFinished;
        }
        m_bEnable = false;
        m_bSearching = false;
        m_bRunning = false;
        lock.unlock();
        m_cvEnable.notify_all();
        return bFinished;
    };
    if (!m_bKeyBuilt || m_eSearchStage == ssNothing || m_eSearchStage == ssFinished)
        return end(false);
    m_bSearching = true;
    m_bRunning = true;
    if (m_eSearchStage < ssReady) {
        m_eSearchStage = ssBuilding;
        PrepareSearchableList();
        // Building holds the mutex throughout, so this gap is the first chance for StartSearch or
        // Quit to set m_bStop. A stop here leaves the stage at ssBuilding, and the next run builds
        // the list again.
        lock.unlock();
        lock.lock();
        if (m_bStop)
            return end(false);
        ResetSearch();
        m_aMatch.reserve(static_cast<std::size_t>(m_nSearchable));
        m_eSearchStage = ssReady;
    }
    // The count starts from m_iSearch: a run stopped at item 300 of 1000 has 700 left if RunSearch
    // is called again without StartSearch.
    int result = ProcessSearch(m_nSearch - m_iSearch, lock);
    if (result < 0 || m_bStop)
        return end(false);
    return end(true);
}

int CSearch::ProcessSearch(int count, std::unique_lock<std::mutex>& lock)
{
    corestore::RaiseUnless(m_iSearch + count <= m_nSearch, "m_iSearch + nCount <= m_nSearch", kSource);
    int passMatches = 0;
    for (int n = 0; n < count; ++n) {
        // The check falls on items 0, 100, 200 and so on. m_aItems keeps its content in the gap,
        // since StartSearch waits for m_bRunning to clear before it touches the list.
        if (m_iSearch % 100 == 0) {
            // A waiting StartSearch, Quit or change of the model gets in.
            lock.unlock();
            lock.lock();
            if (m_bStop)
                return -1;
        }
        CSearchItem& entry = m_aItems[static_cast<std::size_t>(m_iSearch)];
        if (m_iSearch == 0)
            entry.m_uFlags |= CSearchItem::fOnPath;
        if (!(entry.m_uFlags & CSearchItem::fSearched)) {
            ++m_iSearch;
            continue;
        }
        // A restricted run leaves an item that missed last time as a miss, yet still counts and
        // reports it as processed.
        if (!(m_bRestrict && !(entry.m_uFlags & CSearchItem::fMatch))) {
            bool bMatch = false;
            if (CElement* item = Resolve(entry.m_id)) {
                m_key.Reset();
                item->FillSearchKey(m_key);
                bMatch = m_key.GetSearchResult() != 0;
            }
            if (bMatch)
                entry.m_uFlags |= CSearchItem::fMatch;
            else
                entry.m_uFlags &= ~CSearchItem::fMatch;
        }
        bool bMatch = (entry.m_uFlags & CSearchItem::fMatch) != 0;
        if (bMatch) {
            // Holds the position in m_aItems and the item's number among those processed. The
            // second is what the callback gets, and items that are not searched do not count in
            // it.
            m_aMatch.emplace_back(m_iSearch, m_nProcessed);
            ++m_nMatch;
        }
        // Called with m_mutex held, so the callback must not call a CSearch method that locks it.
        if (m_pfnCallBack)
            m_pfnCallBack(m_pCallBackContext, m_nProcessed, bMatch, false);
        ++m_nProcessed;
        if (bMatch) {
            ++passMatches;
            // Marks the ancestors that lead to the match and stops at one already marked or
            // matched, since the way up from there is done. With items 2 and 3 below 1, and 1
            // below 0, match 2 marks 1 and stops at 0; match 3 stops at 1 at once.
            for (int up = entry.m_iParent; up >= 0;) {
                CSearchItem& parent = m_aItems[static_cast<std::size_t>(up)];
                if (parent.m_uFlags & (CSearchItem::fMatch | CSearchItem::fOnPath))
                    break;
                parent.m_uFlags |= CSearchItem::fOnPath;
                up = parent.m_iParent;
            }
        }
        ++m_iSearch;
    }
    return passMatches;
}

bool CSearch::IsSearchFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_eSearchStage == ssFinished;
}

bool CSearch::IsSearchInProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_bSearching;
}

int CSearch::GetMatchCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nMatch;
}

bool CSearch::GetRestrictSearch() const
{
    std::lock_guard lock(m_mutex);
    return m_bRestrict;
}

void CSearch::SetRestrictSearch(bool on)
{
    std::lock_guard lock(m_mutex);
    m_bRestrict = on;
}

void CSearch::SetCallBack(CallBack callBack, void* context)
{
    std::lock_guard lock(m_mutex);
    m_pfnCallBack = callBack;
    m_pCallBackContext = context;
}

bool CSearch::GetSearchResult(std::vector<CQBXID>& out) const
{
    std::lock_guard lock(m_mutex);
    corestore::RaiseUnless(m_eSearchStage == ssFinished, "m_eSearchStage == ssFinished", kSource);
    out.clear();
    for (const auto& [index, number] : m_aMatch)
        out.push_back(m_aItems[static_cast<std::size_t>(index)].m_id);
    return true;
}

// Identifiers, flags and texts are copied under the lock and the filter is filled after its
// release, so the calls into elements and filter run without m_mutex held.
bool CSearch::AcceptSearch(CQBFilter* pFilter)
{
    std::vector<CQBXID> path;
    std::vector<std::pair<CQBXID, bool>> entries;
    std::vector<std::string> texts;
    CQBXID idBase;
    {
        std::lock_guard lock(m_mutex);
        if (!pFilter || m_eSearchStage != ssFinished || !m_evFinished.IsSet() || m_aItems.empty())
            return false;
        idBase = m_aItems.front().m_id;
        for (const CSearchItem& item : m_aItems) {
            // The base is left out of the entries because the parent loop further down adds it
            // together with its ancestors.
            if (&item == &m_aItems.front())
                continue;
            if (item.m_uFlags & (CSearchItem::fMatch | CSearchItem::fOnPath))
                entries.emplace_back(item.m_id, (item.m_uFlags & CSearchItem::fMatch) != 0);
        }
        texts = m_tree.GetTermTexts();
    }
    pFilter->Clear();
    CElement* pBase = Resolve(idBase);
    for (CNode* p = pBase; p; p = p->GetParent())
        pFilter->AddNode(p->GetID());
    for (const auto& [id, bMatched] : entries) {
        CFilterData data(bMatched ? CFilterData::kExpanded | CFilterData::kMatched : CFilterData::kExpanded);
        pFilter->AddNode(id, &data, true);
        if (CElement* pItem = Resolve(id))
            pItem->OnAddToFilterViaSearch(pFilter);
    }
    pFilter->SetType(CQBFilter::FT_SEARCH);
    pFilter->SetSearchTextKey(texts);
    pFilter->SetCurrentNodePath(CNodePath(pBase));
    if (texts.size() == 1)
        pFilter->SetSearchText(texts.front());
    return true;
}

// Here k counts matches, not list items. The callback gets the match's number among the processed
// items, with true as last argument where a call during the run passes false.
void CSearch::SetSearchItemProcessed(int k)
{
    std::lock_guard lock(m_mutex);
    corestore::RaiseUnless(m_eSearchStage == ssFinished, "m_eSearchStage == ssFinished", kSource);
    if (k < 0 || k >= static_cast<int>(m_aMatch.size()))
        corestore::Raise("k < m_aMatch.size()", nullptr, kSource, __LINE__);
    if (m_pfnCallBack)
        m_pfnCallBack(m_pCallBackContext, m_aMatch[static_cast<std::size_t>(k)].second, true, true);
}

std::string CSearch::GetDescription() const
{
    std::lock_guard lock(m_mutex);
    // The description names the base: a base deleted since has none.
    if (!Resolve(m_idBase))
        return {};
    return m_description.GetDescription();
}

int CSearch::GetListSize() const
{
    std::lock_guard lock(m_mutex);
    return m_nSearch;
}

int CSearch::GetProcessedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_nProcessed;
}

// --- CSearchThread ------------------------------------------------------------------------

CSearchThread::CSearchThread() : m_thread([this] { Run(); }) {}

// A std::thread that is still joinable when destroyed ends the program, so the worker is told to
// quit and joined first.
CSearchThread::~CSearchThread()
{
    Quit();
    WaitForEnd();
}

void CSearchThread::Quit()
{
    m_search.Quit();
}

void CSearchThread::WaitForEnd()
{
    // After a first join this is false, so a second call returns at once. Without an earlier Quit
    // the worker goes on waiting for searches and the join does not return.
    if (m_thread.joinable())
        m_thread.join();
}

void CSearchThread::Run()
{
    while (m_search.WaitEnabled()) {
        bool bFinished = m_search.RunSearch();
        if (!bFinished)
            m_search.AcknowledgeStop();
        // RunSearch ends by clearing m_bEnable, even when Quit has just set it, so without this
        // test WaitEnabled would sleep for good and the join would never return.
        if (m_search.IsQuit())
            return;
    }
}
