// How a search folder and its conditions become a tree filter.
#include "corestore/search/Folder.h"

#include "corestore/Raise_p.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/ViewByType.h"
#include "corestore/search/Search.h"
#include "corestore/tree/Element.h"

namespace {

constexpr const char* kSource = "Folder";

// A filter of the document's manager, removed when it goes.
class CScratchFilter {
public:
    // With pCopyOf the new filter starts as a copy of that one. The destructor calls the manager,
    // so this object has to go before the manager does.
    explicit CScratchFilter(CFilterMgr& mgr, const CQBFilter* pCopyOf = nullptr)
        : m_Mgr(mgr), m_pFilter(pCopyOf ? mgr.CreateFilter(*pCopyOf) : mgr.CreateFilter())
    {
    }
    ~CScratchFilter() { m_Mgr.RemoveFilter(m_pFilter->GetID()); }
    CScratchFilter(const CScratchFilter&) = delete;
    CScratchFilter& operator=(const CScratchFilter&) = delete;
    CQBFilter* operator->() const { return m_pFilter; }
    CQBFilter& operator*() const { return *m_pFilter; }

private:
    CFilterMgr& m_Mgr;
    CQBFilter* m_pFilter;
};

}  // namespace

bool CFolderCondition::GetFilter(CQBX& doc, CQBFilter& filter, CNode* pNode) const
{
    if (!IsEnabled())
        return false;
    CNode* pBase = pNode;
    if (!pBase && GetType() == CT_Search && m_pOptions) {
        // The base saved with the search counts only when the caller passes no node, and
        // m_bAllTopics overrides it with the root. An identifier that finds no node also falls
        // back to the root.
        pBase = m_pOptions->m_idBase.IsNull() ? nullptr : doc.GetNodeByID(m_pOptions->m_idBase, true, true);
        if (m_pOptions->m_bAllTopics)
            pBase = doc.GetRootElement();
    }
    if (!pBase)
        pBase = doc.GetRootElement();
    auto* pBaseElement = dynamic_cast<CElement*>(pBase);
    if (!pBaseElement) {
        corestore::Assert("pBase != NULL", kSource, __LINE__);
        return false;
    }
    CScratchFilter found(doc.GetFilterManager());
    if (GetType() == CT_ByType) {
        if (!m_pTypes)
            return false;
        CViewByType(*m_pTypes).GetFilter(&*found, pBase);
        CombineInto(filter, *found, pBase);
        return true;
    }
    if (GetType() != CT_Search || !m_pOptions)
        return false;
    CSearchOptions options = *m_pOptions;
    options.m_bWithinCurrentFilter = false;
    options.m_bSearchRecycleBin = false;
    options.m_bHonourSkipSearch = false;
    if (IsAnd())
        options.m_bWithinCurrentFilter = true;
    CSearch search;
    // An AND search is confined to what the filter holds so far; an OR search gets no filter and
    // covers the whole base. The local CSearch runs on this thread, so neither EnableSearch nor a
    // worker is involved.
    if (!search.StartSearch(pBaseElement, IsAnd() ? &filter : nullptr, options, true)) {
        // A query that does not parse adds nothing, and says so.
        _brtrace_("Folder condition \"%s\" not applied: %s\n", m_pOptions->m_sKey.c_str(),
                  DescribeQueryError(search.GetKeyError()));
        return false;
    }
    if (!search.RunSearch() || !search.AcceptSearch(&*found))
        return false;
    CombineInto(filter, *found, pBase);
    return true;
}

// With {A, B} in the filter and {B, C} in found, AND gives {B}, AND NOT gives {A} and OR gives {A,
// B, C}. OR NOT changes found itself to its complement under pBase, so found no longer holds the
// hits afterwards.
void CFolderCondition::CombineInto(CQBFilter& filter, CQBFilter& found, CNode* pBase) const
{
    if (IsAnd() && IsNot())
        filter -= found;
    else if (IsAnd())
        filter &= found;
    else if (IsNot()) {
        found.Complement(pBase);
        filter |= found;
    } else {
        filter |= found;
    }
}

bool CFolder::GetFilter(CQBX& doc, CQBFilter& result, CNode* pNode) const
{
    corestore::RaiseUnless(m_eSpecial == SFT_NORMAL, "GetSpecialFolderType() == SFT_NORMAL", kSource);
    CFilterMgr& mgr = doc.GetFilterManager();
    bool bAdded = false;
    std::unique_ptr<CScratchFilter> pBefore;
    // The old flags of the static items are needed after result is cleared, so a copy is taken
    // first.
    if (GetCount() != 0)
        pBefore = std::make_unique<CScratchFilter>(mgr, &result);
    std::unique_ptr<CScratchFilter> pWork;
    // With a node, the folder is worked out in a filter of its own; run on result directly, an AND
    // condition would also cut away what the caller had already gathered.
    if (pNode)
        pWork = std::make_unique<CScratchFilter>(mgr);
    else
        result.Clear();
    CQBFilter& work = pWork ? **pWork : result;
    if (pBefore) {
        for (const CQBXID& id : *this) {
            auto* pItem = dynamic_cast<CElement*>(doc.GetNodeByID(id, true, true));
            if (!pItem || pItem->IsInRecycleBin())
                continue;
            CFilterData data;
            (*pBefore)->GetFilterData(id, data);
            CFilterData word(data.GetWord() | CFilterData::kMatched);
            work.AddNode(id, &word);
        }
        pBefore.reset();
        bAdded = true;
    }
    // The call stands on the left of ||, so each condition is applied even when bAdded is already
    // true.
    for (const auto& pCondition : m_aConditions)
        bAdded = pCondition->GetFilter(doc, work, pNode) || bAdded;
    if (pWork) {
        result |= work;
        pWork.reset();
    }
    result.Validate(false);
    if (!pNode) {
        CNodePath path = m_pathCurrent;
        const CQBXID target = path.GetTargetNodeID();
        CNode* pTarget = target.IsNull() ? nullptr : doc.GetNodeByID(target, true, true);
        CFilterData data;
        // A saved target that is in the result and matched stays current; if unmatched,
        // GetNextNode picks the node to move to. A target outside the result gives way to the root
        // if that is a static item, else to the node after it. m_pathCurrent itself is not
        // changed.
        if (result.GetFilterData(target, data) && !target.IsNull()) {
            if (!data.IsMatched() && pTarget)
                path = CNodePath(result.GetNextNode(pTarget, true));
        } else if (CElement* pRoot = doc.GetRootElement()) {
            path = Have(pRoot->GetID()) ? CNodePath(pRoot) : CNodePath(result.GetNextNode(pRoot, true));
        }
        result.SetCurrentNodePath(path);
        result.SetFolderID(m_idFolder);
        result.SetType(CQBFilter::FT_FOLDER);
        result.SetName(GetUIName());
    }
    return bAdded;
}
