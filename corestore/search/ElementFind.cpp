// Find and Replace walking the tree item by item, and the maintenance filters
// (damaged, empty and similar items, new mail, to-do levels).
#include "corestore/events/QBXMessages.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/search/SearchFind.h"
#include "corestore/search/SearchKey.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/messages.h"
#include "plaintools/StringUtils.h"
#include "textbridge/RtfOfscreenEditor.h"

#include <exception>

namespace {

// The main window of the thread shows the hit; it answers through the find
// state. Without one nothing is shown, so nothing counts as found.
void ShowHit(UINT message, const CElement& item, CSearchFind& find)
{
    // Cleared before the message goes out, so an old true cannot pass for an answer when there is
    // no window or the window does not reply.
    find.m_bFound = false;
    HWND host = GetThreadMainWindow();
    if (!host || !IsWindow(host))
        return;
    // SendMessage returns only after the window has handled the message, so callers may read
    // m_bFound and m_nReplaceStatus straight afterwards.
    SendMessage(host, message, reinterpret_cast<WPARAM>(const_cast<CElement*>(&item)),
                reinterpret_cast<LPARAM>(&find));
}

// The key as fill leaves it; when it matches, the main window opens the
// item's view to show the hit.
template <typename Fill>
bool ShowInView(const CElement& item, CSearchFind& find, Fill&& fill)
{
    // The result of fill is ignored; the key itself is asked whether it matched. True means only
    // that the text matched, and whether the window showed the hit is left in m_bFound for the
    // caller to test.
    CSearchKey& key = find.GetSearchKey();
    key.Reset();
    fill(key);
    if (!key.GetSearchResult())
        return false;
    ShowHit(WM_QBX_FIND_IN_ELEMENT_VIEW, item, find);
    return true;
}

bool TermInText(const CSearchFind& find, const std::string& text)
{
    return find.GetSearchSubKey().GetSearchResultForText(text) != 0;
}

// Children of collection 0, depth first, not below data files.
template <typename Visit>
void WalkMaintenance(const CElement& base, Visit&& visit)
{
    // The base itself is not visited. A data file is visited but not entered, and a child that is
    // no CElement is passed over with everything below it.
    const CNodeCollection& children = base.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(children.GetNode(i));
        if (!pChild)
            continue;
        visit(*pChild);
        if (pChild->GetNodeType() != NT_FILE)
            WalkMaintenance(*pChild, visit);
    }
}

}  // namespace

// A caption that matches but that the window does not confirm counts as no hit, so the walk goes
// on.
bool CElement::FindInCaption(CSearchFind& find) const
{
    if (!TermInText(find, GetCaptionForSearch()))
        return false;
    ShowHit(WM_QBX_FIND_IN_ELEMENT_CAPTION, *this, find);
    return find.m_bFound;
}

// On the item where the search began, a match counts only when the window confirms it through
// m_bFound. On another item the match in its text is enough.
bool CElement::FindInBody(CSearchFind& find)
{
    return ShowInView(*this, find, [this](CSearchKey& key) { FillSearchKeyBody(key); }) &&
           (find.m_bFound || this != find.m_pStartNode);
}

// The argument from tells where the walk comes from. Null: entered from above, so search this item
// and what is below it, and do not climb. This item itself: the same, then climb to the parent. A
// child: this item's own texts are skipped and the walk resumes beside that child.
bool CElement::Find(CElement* from, CSearchFind& find)
{
    try {
        if (find.m_bStopped)
            return false;
        // The states are renewed only on a change of item, so a repeated call on the same item
        // continues where it was. Back at the start item, a caption already done is not searched
        // again.
        if (find.m_pNode != this) {
            find.MoveToNextItem(this);
            if (this == find.m_pStartNode && find.m_bStartCaptionDone)
                find.m_nCaptionState = CSearchFind::kNotSearched;
        }
        if (!from || from == this) {
            if (find.m_bSearchCaptions && find.m_nCaptionState != CSearchFind::kNotSearched && FindInCaption(find))
                return true;
            if (find.m_bSearchBodies && find.m_nBodyState != CSearchFind::kNotSearched && FindInBody(find))
                return true;
        }
        // Ends here before children or parent are tried, so the search cannot leave the item.
        if (find.m_bOnlyThisItem)
            return find.m_bOnlyThisItemAnswer;
        // Tested once per item entered. m_bStopped stays set, so each Find still open on the way
        // up returns false as well.
        if (EscapeKeyWasPressed()) {
            find.m_bStopped = true;
            return false;
        }
        const int count = GetChildrenAllCount();
        const bool bFromChild = from && from != this;
        int start = find.m_bBackward ? count - 1 : 0;
        if (bFromChild) {
            int at = -1;
            for (int i = 0; i < count && at < 0; ++i)
                if (GetNodeAll(i) == from)
                    at = i;
            // With 4 children and from at index 2, the walk resumes at 3 forward or at 1 backward.
            // A from that is not among the children gives 4, which fails the loop's test in both
            // directions, so the walk goes straight on to the parent.
            start = at < 0 ? count : at + (find.m_bBackward ? -1 : 1);
        }
        for (int i = start; i >= 0 && i < count; i += find.m_bBackward ? -1 : 1) {
            auto* pChild = dynamic_cast<CElement*>(GetNodeAll(i));
            if (!pChild)
                continue;
            // Null keeps the child from climbing back here by itself; otherwise its siblings would
            // be walked again from inside its own call.
            if (pChild->Find(nullptr, find))
                return true;
            if (find.m_bStopped)
                return false;
        }
        // Passing this item as from makes the parent go on with the next sibling without searching
        // its own texts again.
        if (from)
            if (auto* pParent = dynamic_cast<CElement*>(GetParent()))
                return pParent->Find(this, find);
        return false;
    } catch (const std::exception&) {
        _brtrace_("\nFind:Crash\n");
        return false;
    }
}

bool CElement::ReplaceInCaption(CSearchFind& find)
{
    find.m_bFound = false;
    find.m_nReplaceStatus = CSearchFind::kReplaceAsking;
    // In these modes the window is asked about the hit first; in the others the caption is
    // replaced at once.
    const bool bAsk = find.m_nReplaceMode == 1 || find.m_nReplaceMode == 3 || find.m_nReplaceMode == 4;
    const std::string caption = GetCaption();
    if (find.m_nCaptionState >= CSearchFind::kNotStarted && TermInText(find, caption)) {
        bool bReplace = !bAsk;
        if (bAsk) {
            ShowHit(WM_QBX_FIND_IN_ELEMENT_CAPTION, *this, find);
            bReplace = find.m_nReplaceStatus == CSearchFind::kReplaceEverywhere;
            // Shown and not yet to be replaced: the caption state is left alone, so the hit is
            // still pending. If the window did not show it, the caption is marked done and the
            // body is tried below.
            if (!bReplace && find.m_bFound)
                return true;
            if (!bReplace)
                find.m_nCaptionState = CSearchFind::kNotSearched;
        }
        if (bReplace) {
            const CSearchSubKey& term = find.GetSearchSubKey();
            const long long termLength = static_cast<long long>(term.m_sKey.size());
            std::string result = caption;
            // Hits are looked up in the unchanged caption and moved by shift into the result, so
            // inserted text is never searched again. Replacing "cat" by "tiger" in "a cat, a cat"
            // finds 2 and 9; after the first, shift is 2 and the second is replaced at 11. An
            // empty term is kept out because the position would not advance.
            long long shift = 0;
            for (long long at = term.Find(caption, 0, false); at >= 0 && termLength > 0;
                 at = term.Find(caption, at + termLength, false)) {
                result.replace(static_cast<std::size_t>(at + shift), static_cast<std::size_t>(termLength),
                               find.m_sReplacement);
                shift += static_cast<long long>(find.m_sReplacement.size()) - termLength;
                ++find.m_nReplaceCount;
            }
            if (result != caption)
                SetCaption(result);
            // Every hit in the caption is dealt with, so it is closed for further searching; the
            // body is not tried in this call.
            find.m_nCaptionState = CSearchFind::kNotSearched;
            return false;
        }
    }
    return ShowInView(*this, find, [this](CSearchKey& key) { FillSearchKey(key); }) && find.m_bFound;
}

// The counters are added to, not reset, so the caller sets their start values. count takes the
// items of the type, found those whose stream check fails; without a filter the items are only
// counted.
void CElement::FilterCorruptedItems(NODETYPE type, CQBFilter* pFilter, int& count, int& found) const
{
    WalkMaintenance(*this, [&](const CElement& item) {
        if (item.GetNodeType() != type)
            return;
        ++count;
        if (item.CheckStream())
            return;
        ++found;
        if (pFilter)
            pFilter->AddNode(item.GetID());
    });
}

void CElement::FilterEmptyItems(NODETYPE type, CQBFilter* pFilter, int& count, int& found) const
{
    WalkMaintenance(*this, [&](const CElement& item) {
        if (item.GetNodeType() != type)
            return;
        ++count;
        // Only a text of no characters is empty; one of blanks is not.
        if (!item.GetPlainText().empty())
            return;
        ++found;
        if (pFilter)
            pFilter->AddNode(item.GetID());
    });
}

void CElement::SearchDulpicates(CQBFilter* pFilter, const CElement* pElem, bool bDeep, bool bSimilarDeep,
                                bool bStrict) const
{
    if (!pFilter)
        return;
    std::vector<CNode*> items;
    CollectChildren(items, bDeep);
    const CFilterData similar(3);
    // With an element given, it enters the filter first and without the similarity data, then each
    // item similar to it. It is skipped in the list so that it is not compared with itself.
    if (pElem) {
        pFilter->AddNode(pElem->GetID());
        for (const CNode* pItem : items)
            if (pItem != pElem && pElem->IsSimilarTo(pItem, bSimilarDeep, bStrict))
                pFilter->AddNode(pItem->GetID(), &similar);
        return;
    }
    // Without one, each pair is compared once, the earlier item asked about the later: 4 items
    // make 6 comparisons. An item similar to several others is handed to the filter once per pair.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j)
            if (items[i]->IsSimilarTo(items[j], bSimilarDeep, bStrict)) {
                pFilter->AddNode(items[i]->GetID(), &similar);
                pFilter->AddNode(items[j]->GetID(), &similar);
            }
}

// Depth first, an item before its children, ending at the first hit. bSelf false leaves out only
// the item the call starts from; those below are always tested.
const CElement* CElement::FindNewMail(bool bSelf) const
{
    if (bSelf && IsNewMail())
        return this;
    const CNodeCollection& children = GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        if (const auto* pChild = dynamic_cast<const CElement*>(children.GetNode(i)))
            if (const CElement* pHit = pChild->FindNewMail(true))
                return pHit;
    return nullptr;
}

const CElement* CElement::FindTodoLevel(TodoLevel level, bool bSelf) const
{
    // Level 0 stands for any level above 0, so an item of level 2 is found by 0 and by 2, but not
    // by 1.
    if (bSelf && (level == 0 ? GetTodoLevel() > 0 : GetTodoLevel() == level))
        return this;
    for (int i = 0; i < GetChildrenAllCount(); ++i)
        if (const auto* pChild = dynamic_cast<const CElement*>(GetNodeAll(i)))
            if (const CElement* pHit = pChild->FindTodoLevel(level, true))
                return pHit;
    return nullptr;
}

void CElement::RemoveTodoLevel()
{
    // Items without a level are not written to, but their children are still visited.
    if (GetTodoLevel() > 0)
        SetTodoLevel(0);
    for (int i = 0; i < GetChildrenAllCount(); ++i)
        if (auto* pChild = dynamic_cast<CElement*>(GetNodeAll(i)))
            pChild->RemoveTodoLevel();
}
