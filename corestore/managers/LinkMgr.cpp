/*
 * Groups items into chains, each with an identifier, a name and the item that gave the name.
 * AddLink keeps an item in at most one chain, which is why the lookups by item can stop at the
 * first hit. Unlinking, merging and removing all go through RemoveLink, which can end a chain, so
 * a chain pointer must be looked up again afterwards. Node events drive both unlinking and
 * renaming. A chain may span several data files: Save writes to each file only that file's items,
 * and LoadRecords joins the parts again by chain identifier.
 */
#include "corestore/managers/LinkMgr.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "corestore/Raise_p.h"

#include <algorithm>

namespace {
constexpr char kSource[] = "LinkMgr";
// Limits only the part taken from the caption; a number added by GenerateChainName comes on top,
// so a cut caption with " 1" has 22 characters.
constexpr std::size_t kNameLength = 20;

}  // namespace

// --- CLinksChain and CLinks ---------------------------------------------------------

bool CLinksChain::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    // An identifier can stand in three places: among the items, as the chain's own, and as the
    // name item. Each is tested on its own, so one call may replace more than one of them.
    bool bReplaced = CChain::ReplaceID(oldID, newID);
    if (m_ChainID == oldID) {
        m_ChainID = newID;
        bReplaced = true;
    }
    if (m_NameItem == oldID) {
        m_NameItem = newID;
        bReplaced = true;
    }
    return bReplaced;
}

CLinks& CLinks::operator=(const CLinks& other)
{
    // Without this test, clear() would empty the source before it is copied.
    if (this == &other)
        return *this;
    clear();
    // Each chain is copied into a new object, because the unique_ptr elements cannot be shared
    // between two lists.
    for (const auto& pChain : other)
        push_back(std::make_unique<CLinksChain>(*pChain));
    return *this;
}

CLinksChain* CLinks::Find(const CQBXID& chainID) const
{
    for (const auto& pChain : *this) {
        if (pChain->m_ChainID == chainID)
            return pChain.get();
    }
    return nullptr;
}

// Returns a borrowed pointer to the first chain that has the item, which the list keeps owning.
CLinksChain* CLinks::FindHolding(const CQBXID& item) const
{
    for (const auto& pChain : *this) {
        if (pChain->Have(item))
            return pChain.get();
    }
    return nullptr;
}

CLinkedNodeIterator& CLinkedNodeIterator::operator=(CNode* pNode)
{
    // Set before the tests, so the iterator stands on the node even if that node is in no chain.
    m_pCurrent = pNode;
    if (!pNode || !m_pLinks)
        return *this;
    const CLinksChain* pHolding = m_pLinks->FindHolding(pNode->GetID());
    if (!pHolding)
        return *this;
    corestore::RaiseUnless(!pHolding->m_ChainID.IsNull(), "!ChainID.IsNull()", kSource);
    m_pChain = m_pLinks->Find(pHolding->m_ChainID);
    corestore::RaiseUnless(m_pChain != nullptr, "NULL != pChain", kSource);
    return *this;
}

// --- Events ---------------------------------------------------------------------------------

void CLinkMgr::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return;
    }
    // The base notes nothing for links: an item that leaves is unlinked.
    if (m_pQBX && m_pQBX->ReleasedBy(pEvent)) {
        if (m_Links.size() == 0)
            return;
        for (const CNode* pItem : m_pQBX->GetReleasedItems()) {
            // Asked anew for each item: unlinking one may have ended the chain and thereby freed
            // the others in the list.
            if (HaveLink(pItem->GetID()))
                RemoveLink(pItem->GetID(), true);
        }
        return;
    }
    if (pEvent->GetType() != CQBEvent::ET_NODE_REMOVED)
        return;
    // Closing a file or changing the task takes nodes away without deleting their links. Unlinking
    // them here would break up chains and mark their files as changed. The first two tests look at
    // what this event is nested in, the last ones at what the document is processing.
    if (pEvent->HasParent(CQBEvent::ET_FILE_CLOSING) || pEvent->HasParent(CQBEvent::ET_TASK_CHANGED) ||
        (m_pQBX && (m_pQBX->IsProcessing(CQBEvent::ET_FILE_CLOSING) || m_pQBX->IsProcessing(CQBEvent::ET_TASK_CHANGED))))
        return;
    CQBEvObj* pObj = pEvent->GetObj();
    if (!pObj) {
        _brassert_("pObj!=NULL", kSource, __LINE__);
        return;
    }
    auto* pNodes = dynamic_cast<CQBEvNode*>(pObj);
    if (!pNodes) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return;
    }
    for (CNode* pNode : pNodes->GetAllNodes()) {
        // The small-chain rule is on, so a chain that is left with one item in the tree ends
        // together with the removal.
        if (pNode && HaveLink(pNode->GetID()))
            RemoveLink(pNode->GetID(), true);
    }
}

void CLinkMgr::OnEventEnd(const CQBEvent* pEvent)
{
    CElementPropertyManager::OnEventEnd(pEvent);
    if (!pEvent || pEvent->GetType() != CQBEvent::ET_PROPERTY_CHANGED)
        return;
    auto* pObj = dynamic_cast<CQBEvNode*>(pEvent->GetObj());
    if (!pObj)
        return;
    CNode* pNode = pObj->GetNode();
    for (ELEM_PROPERTY property : pObj->GetPropertyList()) {
        // Only these two properties can change the text a chain name is made from.
        if (property != EP_CAPTION && property != EP_ITEM_DATA)
            continue;
        if (!pNode) {
            _brassert_("pNode != NULL", kSource, __LINE__);
            return;
        }
        CLinksChain* pChain = m_Links.FindHolding(pNode->GetID());
        // A chain follows the caption of its name item alone; changes to its other items leave the
        // name as it is.
        if (!pChain || pChain->m_NameItem != pNode->GetID())
            continue;
        // The chain's own name does not count as taken: a caption event
        // that changes nothing must not number the chain.
        const std::string name = GenerateChainName(pNode, pChain);
        // An equal name sends no event and marks no file. If both properties are in the list, the
        // second round finds the name already set and stops here.
        if (name != pChain->m_csName)
            SetChainName(pChain->m_ChainID, name, pNode->GetID());
    }
}

// --- Chains -------------------------------------------------------------------------------------

void CLinkMgr::CreateNewChain(CQBXID& chainID)
{
    // Cleared first, so that a raise in AppendChain leaves the caller a null identifier and not
    // that of a chain which was never made.
    chainID.SetNull();
    CQBXID made;
    made.Create();
    AppendChain(made);
    chainID = made;
}

// Brings a chain back under a known identifier, but without items or name. A null identifier or a
// chain that still exists is left alone.
void CLinkMgr::RestoreChain(const CQBXID& chainID)
{
    if (!chainID.IsNull() && !HaveChain(chainID))
        AppendChain(chainID);
}

// Does not look for an equal identifier; callers either make a fresh one or check first. The chain
// goes to the end of the list, where GetLastChainID finds it.
CLinksChain* CLinkMgr::AppendChain(const CQBXID& chainID)
{
    CQBEvent event(m_pQBX, CQBEvent::ET_CHAIN_CREATED, std::make_unique<CQBEvLink>(chainID), false, true);
    m_Links.push_back(std::make_unique<CLinksChain>());
    CLinksChain* pNewChain = m_Links.back().get();
    corestore::RaiseUnless(pNewChain != nullptr, "NULL != pNewChain", kSource);
    pNewChain->m_ChainID = chainID;
    return pNewChain;
}

// An item that is already linked is refused, not moved: to change its chain, unlink it first, as
// MergeChains does. An unknown chain also gives false.
bool CLinkMgr::AddLink(const CQBXID& item, const CQBXID& chainID)
{
    corestore::RaiseUnless(!HaveLink(chainID), "!HaveLink(idChain)", kSource);
    CLinksChain* pChain = m_Links.Find(chainID);
    if (HaveLink(item) || !pChain)
        return false;
    CQBEvent event(m_pQBX, CQBEvent::ET_LINK_ADDED, std::make_unique<CQBEvLink>(chainID, item), false, true);
    bool bAdded = pChain->Add(item);
    // The item is registered with the base only if the chain really took it.
    if (bAdded)
        AddProperty(item);
    return bAdded;
}

void CLinkMgr::RemoveLink(const CQBXID& item, bool bSmallChainRule)
{
    if (!m_pQBX)
        _brassert_("pQBX", kSource, __LINE__);
    CLinksChain* pChain = m_Links.FindHolding(item);
    if (!pChain)
        return;
    // A copy, because the chain object may be gone before the identifier is needed for the last
    // time.
    const CQBXID chainID = pChain->m_ChainID;
    corestore::RaiseUnless(!chainID.IsNull(), "!idChain.IsNull()", kSource);
    {
        CQBEvent event(m_pQBX, CQBEvent::ET_LINK_REMOVED, std::make_unique<CQBEvLink>(chainID, item), false, true);
        pChain->Remove(item);
        // The name came from this item, so it goes along with it. The null name item also lets
        // LoadRecords give the chain a name again.
        if (pChain->m_NameItem == item) {
            pChain->m_csName = CLinksChain::kUnnamed;
            pChain->m_NameItem.SetNull();
        }
        SetDirtyClosestFile(item);
    }
    // The event is over and its listeners may have removed the chain, so the old pointer is not
    // trusted.
    pChain = m_Links.Find(chainID);
    if (!pChain)
        return;
    // An empty chain ends whichever rule applies. With bSmallChainRule, one that has at most one
    // item in the tree ends too: of 3 remaining items, 2 that GetNodeByID does not find leave a
    // count of 1, and the chain goes.
    bool bRemove = pChain->GetCount() == 0;
    if (!bRemove && bSmallChainRule) {
        unsigned nInTree = 0;
        for (const CQBXID& id : *pChain) {
            if (m_pQBX && m_pQBX->GetNodeByID(id, true, true))
                ++nInTree;
        }
        bRemove = nInTree <= 1;
    }
    if (bRemove) {
        // RemoveChain calls back into RemoveLink for the remaining items, but with the small-chain
        // rule off. The chain is then removed again only once it is empty, which ends the
        // recursion.
        bool bOk = RemoveChain(chainID);
        corestore::RaiseUnless(bOk, "bOk", kSource);
    }
}

// Unlinks the items one at a time, so each gets its own ET_LINK_REMOVED and its file is marked.
bool CLinkMgr::RemoveChain(const CQBXID& chainID)
{
    CLinksChain* pChain = m_Links.Find(chainID);
    if (!pChain)
        return false;
    CQBEvent event(m_pQBX, CQBEvent::ET_CHAIN_REMOVED, std::make_unique<CQBEvLink>(chainID), false, true);
    // Each unlink may end the chain (inside a nested event of its own).
    while ((pChain = m_Links.Find(chainID)) != nullptr && pChain->GetCount() > 0)
        RemoveLink(*pChain->begin(), false);
    // Not finding the chain is normal here: the unlinking of its last item has already erased it.
    // Only a chain that was empty from the start is still in the list.
    auto it = std::find_if(m_Links.begin(), m_Links.end(), [&chainID](const auto& p) { return p->m_ChainID == chainID; });
    if (it != m_Links.end())
        m_Links.erase(it);
    return true;
}

// Moves the items of chainID into mainChainID, which keeps its own name. Both must exist and must
// differ: a chain with items that is merged into itself ends in one of the raises below.
bool CLinkMgr::MergeChains(const CQBXID& mainChainID, const CQBXID& chainID)
{
    corestore::RaiseUnless(HaveChain(mainChainID), "HaveChain(MainChainID)", kSource);
    corestore::RaiseUnless(HaveChain(chainID), "HaveChain(ChainID)", kSource);
    CLinksChain* pChain = m_Links.Find(chainID);
    corestore::RaiseUnless(pChain != nullptr, "NULL != pChain", kSource);
    // A copy, because the loop takes the items out of the chain and the last removal destroys it.
    const CChain items = *pChain;
    for (const CQBXID& item : items) {
        // Unlinking comes first, since AddLink refuses an item that is still in a chain. The
        // small-chain rule stays off, or the chain would be broken up before its last items are
        // moved.
        RemoveLink(item, false);
        bool bOk = AddLink(item, mainChainID);
        corestore::RaiseUnless(bOk, "bOk", kSource);
    }
    corestore::RaiseUnless(GetChainSize(chainID) == 0, "0 == GetChainSize(ChainID)", kSource);
    // Does something only for a chain that had no items; otherwise the last unlink has removed it
    // and the false returned here is ignored.
    RemoveChain(chainID);
    return true;
}

// Takes the name as given, without asking whether another chain has it or whether nameItem is in
// the chain; GenerateChainName is what makes names distinct.
bool CLinkMgr::SetChainName(const CQBXID& chainID, const std::string& name, const CQBXID& nameItem)
{
    CLinksChain* pChain = m_Links.Find(chainID);
    if (!pChain)
        return false;
    auto pObj = std::make_unique<CQBEvLink>(chainID);
    pObj->GetPropertyList().push_back(static_cast<CHAIN_PROPERTY>(1));
    CQBEvent event(m_pQBX, CQBEvent::ET_CHAIN_RENAMED, std::move(pObj), false, true);
    pChain->m_csName = name;
    pChain->m_NameItem = nameItem;
    // Each data file with an item of the chain stores the chain's name too, so all of these files
    // need saving.
    for (const CQBXID& id : *pChain)
        SetDirtyClosestFile(id);
    return true;
}

std::string CLinkMgr::GenerateChainName(const CNode* pNode) const
{
    return GenerateChainName(pNode, nullptr);
}

std::string CLinkMgr::GenerateChainName(const CNode* pNode, const CLinksChain* pExcept) const
{
    // The excepted chain does not block its own present name; with null, each chain counts.
    auto taken = [this, pExcept](const std::string& name) {
        return std::any_of(m_Links.begin(), m_Links.end(),
                           [&](const auto& p) { return p.get() != pExcept && p->m_csName == name; });
    };
    auto* pElement = dynamic_cast<const CElement*>(pNode);
    // Raises for a null node as well as for a node that is not an element, since the cast gives
    // null for both.
    corestore::RaiseUnless(pElement != nullptr, "NULL != pElement", kSource);
    std::string base = pElement->GetDisplayCaption(true);
    if (base.size() > kNameLength)
        base.resize(kNameLength);
    if (base.empty())
        base = CLinksChain::kUnnamed;
    if (!taken(base))
        return base;
    // Ends because the list is finite and each number gives a new name: if "Plan" and "Plan 1" are
    // taken, the result is "Plan 2".
    for (int i = 1;; ++i) {
        std::string name = base + " " + std::to_string(i);
        if (!taken(name))
            return name;
    }
}

// Works on the chain directly, so no link event is sent. The chain keeps its name and its name
// item.
void CLinkMgr::CopyLinks(const CQBXID& source, const CQBXID& copy)
{
    for (const auto& pChain : m_Links) {
        if (pChain->Have(source))
            pChain->Add(copy);
    }
}

// --- Queries ----------------------------------------------------------------------------------

bool CLinkMgr::GetChainID(const CQBXID& item, CQBXID& chainID) const
{
    const CLinksChain* pChain = m_Links.FindHolding(item);
    if (!pChain)
        return false;
    chainID = pChain->m_ChainID;
    return true;
}

bool CLinkMgr::GetChainID(unsigned index, CQBXID& chainID) const
{
    // A bad index is a caller's error and raises, whereas an unlinked item in the lookup above is
    // an ordinary false.
    corestore::RaiseUnless(index < m_Links.size(), "NULL != pChain", kSource);
    chainID = (*std::next(m_Links.begin(), index))->m_ChainID;
    return true;
}

// Folds the two results into one: an unlinked item gives a null identifier.
CQBXID CLinkMgr::GetChainOf(const CQBXID& item) const
{
    CQBXID chainID;
    GetChainID(item, chainID);
    return chainID;
}

unsigned CLinkMgr::GetChainSize(const CQBXID& chainID) const
{
    const CLinksChain* pChain = m_Links.Find(chainID);
    // Zero stands for an unknown chain as well as an empty one; MergeChains relies on this after
    // its source chain has vanished.
    return pChain ? pChain->GetCount() : 0;
}

bool CLinkMgr::GetChainName(const CQBXID& chainID, std::string& name) const
{
    const CLinksChain* pChain = m_Links.Find(chainID);
    if (!pChain)
        return false;
    name = pChain->m_csName;
    return true;
}

// Two chains can bear the same name, as loaded names are not checked against others; the one
// earlier in the list wins.
bool CLinkMgr::GetFirstChainIDByName(const std::string& name, CQBXID& chainID) const
{
    for (const auto& pChain : m_Links) {
        if (pChain->m_csName == name) {
            chainID = pChain->m_ChainID;
            return true;
        }
    }
    return false;
}

bool CLinkMgr::HaveChainName(const std::string& name) const
{
    CQBXID unused;
    return GetFirstChainIDByName(name, unused);
}

void CLinkMgr::GetLastChainID(CQBXID& chainID) const
{
    // A null result tells the caller that there are no chains, while a null identifier on an
    // existing chain raises.
    chainID.SetNull();
    if (m_Links.empty())
        return;
    chainID = m_Links.back()->m_ChainID;
    corestore::RaiseUnless(!chainID.IsNull(), "!LastChainID.IsNull()", kSource);
}

void CLinkMgr::GetNonRemovedChainIDs(std::vector<CQBXID>& out) const
{
    out.clear();
    for (const auto& pChain : m_Links) {
        // One item that is not removed is enough. A chain without items is left out, because
        // any_of over nothing is false.
        if (std::any_of(pChain->begin(), pChain->end(), [this](const CQBXID& id) { return !Removed(id); }))
            out.push_back(pChain->m_ChainID);
    }
}

// --- The stream ---------------------------------------------------------------------------------

void CLinkMgr::Load(CSaveLoad& p, unsigned n)
{
    corestore::RaiseUnless(p.GetQBX() != nullptr, "NULL != pQBX", kSource);
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(p, sh); });
}

void CLinkMgr::LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    CNode* pFile = p.GetNode();
    // The file counts as changed until its records are read to the end; a raise on the way skips
    // the reset at the bottom.
    if (p.IsFile())
        SetFileDirty(pFile->GetID(), true);
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    for (;;) {
        std::int32_t count = 0;
        sh >> count;
        if (count == 0)
            break;
        // Each identifier takes 16 bytes: a count past the stream is damage.
        corestore::RaiseUnless(count > 0 && static_cast<std::uint64_t>(count) * 16 <= sh.GetRemaining(),
                               "0 < nCount", "A chain's count does not match its stream", kSource);
        CQBXID chainID, nameItem;
        std::string name;
        // The order must match Save: count, chain identifier, name item, name, then the items.
        sh >> chainID >> nameItem;
        sh.Read(name);
        // A chain already there, for instance from another data file, is continued and not made
        // twice. This works because the chain identifier, unlike the items, is stored without
        // remapping.
        CLinksChain* pChain = m_Links.Find(chainID);
        if (!pChain)
            pChain = AppendChain(chainID);
        nameItem = Remapped(nameItem, &p, false);
        // The first record with a name item decides the name. Save writes a null one when the name
        // item lives in another file, so such a record cannot settle the name by itself.
        if (pChain->m_NameItem.IsNull() && !nameItem.IsNull()) {
            pChain->m_NameItem = nameItem;
            pChain->m_csName = name;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            CQBXID item;
            sh >> item;
            // The result is ignored: an item that is already linked stays in the chain it has.
            AddLink(Remapped(item, &p, false), chainID);
        }
    }
    if (p.IsFile())
        SetFileDirty(pFile->GetID(), false);
}

bool CLinkMgr::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    CQBXStreamHelper sh;
    // The stream is created only when the first chain with an item for this file turns up, so a
    // file without links gets none.
    bool bCreated = false;
    bool bWritten = false;
    for (const auto& pChain : m_Links) {
        std::vector<CQBXID> items;
        for (const CQBXID& id : *pChain) {
            // With items a and b in this file and c in another, this file's record has a count of
            // 2, and the other file's record repeats the chain with a count of 1.
            if (CanSaveProperty(id, pRoot, pFile, &p))
                items.push_back(id);
        }
        if (items.empty())
            continue;
        if (!bCreated) {
            // A failure returns before the dirty mark is cleared, so the file still counts as
            // unsaved.
            if (!CreateStream(p, n, sh))
                return false;
            SavingVersion(p, sh);
            bCreated = true;
        }
        // A reader of this file alone could not resolve a name item that is not among the written
        // ones, so null is stored in its place.
        const bool bNameItemWritten = std::find(items.begin(), items.end(), pChain->m_NameItem) != items.end();
        sh << static_cast<std::int32_t>(items.size()) << pChain->m_ChainID
           << (bNameItemWritten ? Remapped(pChain->m_NameItem, &p, true) : CQBXID());
        sh.Write(pChain->m_csName);
        for (const CQBXID& id : items)
            sh << Remapped(id, &p, true);
        bWritten = true;
    }
    if (bCreated) {
        // Chains without items are skipped above, so a count of 0 cannot be mistaken for a record.
        sh << static_cast<std::int32_t>(0);
    } else {
        // An older stream has to go, or the next load would bring back links that no longer exist.
        DestroyStream(p, n);
    }
    if (p.IsFile())
        SetFileDirty(file, false);
    return bWritten;
}
