/*
 * Keeps a flat list of rows, one for each shown node, in step with the document's tree, and drives
 * a row view that holds the selection, the focus and the scroll position. Model events come in
 * through OnEventBegin and OnEventEnd, which insert, delete or rebuild rows; keys come in through
 * OnKeyDown, which moves the current row, opens and closes rows or fires commands at the
 * recipients. Changes to the rows run under a redraw lock, and the view paints when the last lock
 * goes. m_lockExternalEvents keeps the window's own expansions from returning as model events, and
 * m_nDeleting mutes focus notices while rows move. A row index is a plain position, so insertions
 * and deletions must also shift the anchor, the range end and the marked collection.
 */
#include "selector/SelectorWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "platform/wintypes/messages.h"
#include "plaintools/HelpContext.h"
#include "selector/SelectorItem.h"
#include "widgetkit/dMessage.h"

#include <QChar>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Once a browse list has this many entries, PushBrowseEntry drops the oldest before it looks at
// the new one.
constexpr std::size_t kBrowseLimit = 100;

// Raises the counter for the scope.
class CCounterScope {
public:
    explicit CCounterScope(unsigned& counter) : m_counter(counter) { ++m_counter; }
    // The test keeps the unsigned counter from wrapping round if something inside the scope has
    // brought it to zero already.
    ~CCounterScope() { if (m_counter > 0) --m_counter; }
    CCounterScope(const CCounterScope&) = delete;
    CCounterScope& operator=(const CCounterScope&) = delete;

private:
    unsigned& m_counter;
};

// The children of an item as the Selector shows them: its active children
// collection in its order.

}  // namespace

// Holds painting back for a scope, also when an exception leaves it. Scopes nest: the view hears
// of the first lock and of the last unlock. RedrawItem and RedrawCollection return at once inside
// such a scope, so code that wants a single row painted must ask after the scope ends or rely on
// the repaint that ends it.
class CSelectorWnd_RedrawScope {
public:
    explicit CSelectorWnd_RedrawScope(CSelectorWnd& wnd) : m_wnd(wnd) { m_wnd.LockRedraw(); }
    ~CSelectorWnd_RedrawScope() { m_wnd.UnlockRedraw(); }
    CSelectorWnd_RedrawScope(const CSelectorWnd_RedrawScope&) = delete;
    CSelectorWnd_RedrawScope& operator=(const CSelectorWnd_RedrawScope&) = delete;

private:
    CSelectorWnd& m_wnd;
};
using CRedrawScope = CSelectorWnd_RedrawScope;

// Both constructors remember the first view in m_pMadeOver, which SetRowView(nullptr) returns to
// later. The view must outlive the window, since the destructor still calls it.
CSelectorWnd::CSelectorWnd() : m_pMadeOver(&m_ownView), m_pView(&m_ownView)
{
    m_items.reserve(1000);
    m_pView->SetNotify(this);
}

CSelectorWnd::CSelectorWnd(CSelectorRowView& view) : m_pMadeOver(&view), m_pView(&view)
{
    m_items.reserve(1000);
    m_pView->SetNotify(this);
}

CSelectorWnd::~CSelectorWnd()
{
    // The face goes first: it hands its view back while the rows are here.
    if (GetSafeHwnd())
        DestroyWindow();
    // The rows are about to go, and OnRowStateChanged would look them up, so the view stops
    // reporting before anything is released.
    m_pView->SetNotify(nullptr);
    // An earlier receiver of a send under way may be what destroys it.
    if (m_pQBX)
        m_pQBX->DropReceiver(this);
    // With the pointer cleared, SetDocument below skips RemoveReceiver, whose work DropReceiver
    // has done here, and just takes this window off the document's recipients.
    m_pQBX = nullptr;
    SetDocument(nullptr);
    m_items.clear();
    ForgetMarkedCollection();
    DeleteBitmaps();
    if (m_hAttributeFont)
        DeleteObject(m_hAttributeFont);
    if (m_hEditFont)
        DeleteObject(m_hEditFont);
    if (m_hEditBrush)
        DeleteObject(m_hEditBrush);
    if (m_hMeasureDC) {
        // GDI does not delete a font that is still selected into a device context. The old font
        // therefore goes back in first, then the context goes, and m_hFont is deleted last.
        SelectObject(m_hMeasureDC, m_hMeasureOldFont);
        DeleteDC(m_hMeasureDC);
    }
    if (m_hFont)
        DeleteObject(m_hFont);
}

BOOL CSelectorWnd::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateEx(0, style | WS_CHILD, "", rect, pParent, nID);
}

// Moves the list to another view, or back to the one from construction when given null. The rows
// in m_items are untouched; what is carried over is the view's part: the row count, the selected
// and focused states, the column width and the top row.
void CSelectorWnd::SetRowView(CSelectorRowView* pView)
{
    CSelectorRowView& next = pView ? *pView : *m_pMadeOver;
    if (&next == m_pView)
        return;
    // The rows keep their states and place; nobody hears of the move.
    CSelectorRowView& old = *m_pView;
    // Both views are mute during the copy, because setting the focused state on the new one would
    // otherwise reach OnRowStateChanged and announce a new current node.
    old.SetNotify(nullptr);
    next.SetNotify(nullptr);
    next.SetItemCount(0);
    next.SetItemCount(old.GetItemCount());
    for (int i = 0; i < old.GetItemCount(); ++i)
        if (const unsigned state = old.GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED))
            next.SetItemState(i, state, LVIS_SELECTED | LVIS_FOCUSED);
    next.SetColumnWidth(old.GetColumnWidth());
    // ScrollRows takes a distance, not a position: from top row 0 to an old top row of 40 it is
    // told 40. The rows must have been counted in before, or there would be nothing to scroll.
    next.ScrollRows(old.GetTopIndex() - next.GetTopIndex());
    next.SetNotify(this);
    m_pView = &next;
}

// ---- binding ----------------------------------------------------------------

std::string CSelectorWnd::GetRowCaption(const CNode& node) const
{
    // An installed caption source takes precedence for each node. Without one, an element gives
    // its own caption, and a node of another kind gives an empty string.
    if (m_captionSource)
        return m_captionSource(node);
    const auto* pElement = dynamic_cast<const CElement*>(&node);
    return pElement ? pElement->GetCaption() : std::string();
}

// Binds the window to a document, or to none for null. An open caption editor is closed first,
// while the old document is still bound, and the old registrations are removed before the members
// change, because they are needed to find whom to leave.
void CSelectorWnd::SetDocument(CQBXDocument* pDoc)
{
    ExitEditMode(true);
    if (m_pDoc)
        m_pDoc->RemoveEventRecipient(this);
    if (m_pQBX)
        m_pQBX->RemoveReceiver(this);
    m_pDoc = pDoc;
    m_pQBX = pDoc ? pDoc->GetQBX() : nullptr;
    if (m_pDoc)
        m_pDoc->AddEventRecipient(this);
    if (m_pQBX)
        m_pQBX->AddReceiver(this);
    OnSetSelectorFont();
}

// While a filter is on, the answer comes from the filter's own record and the document's record is
// left out. An identifier without a node, or a window without a document, counts as collapsed.
bool CSelectorWnd::IsExpanded(const CQBXID& id) const
{
    if (!m_pQBX || !m_pDoc || !m_pQBX->GetNodeByID(id, true, true)) {
        _brtrace_("IsExpanded Node == NULL, id=%s\n", id.GetIDString().c_str());
        return false;
    }
    if (const CQBFilter* pFilter = GetActiveFilter())
        return pFilter->IsExpandedInFilter(id);
    return m_pDoc->IsNodeExpanded(id);
}

bool CSelectorWnd::IsFiltering() const
{
    const CQBXContext* pContext = GetContext();
    return pContext && pContext->IsFiltering();
}

// Finds the filter of the given context, or of the window's context for null, and creates it when
// needed. A context without a filter identifier gets a new filter, takes over its identifier and
// is marked dirty. A context whose identifier has no filter gets one created under that same
// identifier. It raises when there is no context or no filter can be made, so callers use the
// result without a test.
CQBFilter* CSelectorWnd::GetFilter(CQBXContext* pContext) const
{
    if (!pContext)
        pContext = GetContext();
    if (!pContext)
        QBX_RAISE("pContext != NULL");
    CFilterMgr& filters = m_pQBX->GetFilterManager();
    CQBFilter* pFilter = filters.GetFilter(pContext->GetFilterID());
    if (!pFilter && pContext->GetFilterID().IsNull()) {
        pFilter = filters.CreateFilter();
        if (pFilter) {
            pContext->SetFilterID(pFilter->GetID());
            pContext->SetContextDirty(true);
        }
    } else if (!pFilter) {
        pFilter = filters.CreateFilter(pContext->GetFilterID());
    }
    if (!pFilter)
        QBX_RAISE("pFilter != NULL");
    return pFilter;
}

CQBFilter* CSelectorWnd::GetActiveFilter() const
{
    return IsFiltering() ? GetFilter() : nullptr;
}

// Goes through GetFilter and not GetActiveFilter, so it also works while the filter is off, may
// create the filter, and raises when the window has no context.
bool CSelectorWnd::HasSearchKey(const CQBXID& id) const
{
    CFilterData data;
    return GetFilter()->GetFilterData(id, data) && data.IsMatched();
}

// The context last switched to is preferred. If its identifier is null or no longer known to the
// manager, the default context stands in, so a caller may get a context other than m_idContext
// names.
CQBXContext* CSelectorWnd::GetContext() const
{
    if (!m_pQBX)
        return nullptr;
    const CContextMgr& contexts = m_pQBX->GetContextManager();
    if (CQBXContext* pContext = m_idContext.IsNull() ? nullptr : contexts.GetContext(m_idContext))
        return pContext;
    return contexts.FindDefaultContext();
}

// ---- rows -------------------------------------------------------------------

CSelectorItem* CSelectorWnd::GetItem(int i) const
{
    if (!IsValidIndex(i))
        return nullptr;
    return m_items[static_cast<std::size_t>(i)].get();
}

// A linear search by address, so the row pointer must belong to this list; null or a foreign row
// costs a full pass and gives -1. m_nRowsVisited counts the rows read here and in the other
// searches.
int CSelectorWnd::GetIndexOf(const CSelectorItem* pItem) const
{
    for (int i = 0; i < GetCount(); ++i) {
        ++m_nRowsVisited;
        if (m_items[static_cast<std::size_t>(i)].get() == pItem)
            return i;
    }
    return -1;
}

// Searches from nStart to the end and then from the top, so a good start saves time and a poor one
// still finds the row. With 10 rows and a start of 6 the order is 6 to 9, then 0 to 5. A start out
// of range counts as 0.
int CSelectorWnd::GetItemIndexByNodeID(const CQBXID& id, int nStart) const
{
    const int n = GetCount();
    if (nStart < 0 || nStart >= n)
        nStart = 0;
    for (int i = nStart; i < n; ++i) {
        ++m_nRowsVisited;
        if (m_items[static_cast<std::size_t>(i)]->GetNodeID() == id)
            return i;
    }
    for (int i = 0; i < nStart; ++i) {
        ++m_nRowsVisited;
        if (m_items[static_cast<std::size_t>(i)]->GetNodeID() == id)
            return i;
    }
    return -1;
}

// Searches outward from a hint, for runs of events whose rows lie close together. With 10 rows and
// a hint of 3 it reads rows 3, 2, 4, 1, 5, 0, 6 and so on to 9. On an empty list the hint becomes
// 0, no index passes the range test and the answer is -1.
int CSelectorWnd::FindRowNear(const CQBXID& id, int nHint) const
{
    const int n = GetCount();
    nHint = std::clamp(nHint, 0, std::max(n - 1, 0));
    for (int d = 0; nHint - d >= 0 || nHint + d < n; ++d) {
        for (const int i : {nHint - d, nHint + d}) {
            if (i < 0 || i >= n || (d == 0 && i != nHint - d))
                continue;
            ++m_nRowsVisited;
            if (m_items[static_cast<std::size_t>(i)]->GetNodeID() == id)
                return i;
            // At distance zero both candidates are the same row, so the second is not read.
            if (d == 0)
                break;
        }
    }
    return -1;
}

// Events often follow one another under the same parent, whose row UpdateCollection has recorded
// as m_nMarkedFirst. Trying that row first spares the search; with -1 there GetItem gives null and
// the search runs.
int CSelectorWnd::FindCollectionRow(const CQBXID& id, int nStart) const
{
    if (const CSelectorItem* pRow = GetItem(m_nMarkedFirst); pRow && pRow->GetNodeID() == id)
        return m_nMarkedFirst;
    return GetItemIndexByNodeID(id, nStart);
}

// Counts all shown rows below row i, not just its direct children. It relies on the rows standing
// in tree order: a subtree is the unbroken run of deeper rows after its head. For indents 1, 2, 3,
// 2, 1 and i = 0 the loop stops at row 4 and the result is 3.
int CSelectorWnd::CalcChildren(int i) const
{
    if (!IsValidIndex(i))
        return 0;
    const int nLevel = GetItem(i)->GetIndent();
    int j = i + 1;
    while (j < GetCount() && GetItem(j)->GetIndent() > nLevel)
        ++j;
    m_nRowsVisited += static_cast<std::uint64_t>(j - i);
    return j - i - 1;
}

// Collects the direct children that have rows. A collapsed row gives none even when its node has
// children, so this does not count the model's children.
int CSelectorWnd::GetChildrenIDs(int i, CNodeIDArray& ids) const
{
    ids.clear();
    for (int c = GetFirstChild(i); c >= 0; c = GetNextSibling(c))
        ids.push_back(GetItem(c)->GetNodeID());
    return static_cast<int>(ids.size());
}

int CSelectorWnd::GetChildrenCount(const CQBXID& id) const
{
    CNodeIDArray ids;
    return GetChildrenIDs(GetItemIndexByNodeID(id), ids);
}

// A first child stands directly after its parent, so one look at the next row is enough. The
// parent test tells a child from the next sibling when an expanded row has no children shown.
int CSelectorWnd::GetFirstChild(int i) const
{
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow || !pRow->IsExpanded())
        return -1;
    const CSelectorItem* pNext = GetItem(i + 1);
    return pNext && pNext->GetParent() == pRow ? i + 1 : -1;
}

int CSelectorWnd::GetLastChild(int i) const
{
    int nLast = -1;
    for (int c = GetFirstChild(i); c >= 0; c = GetNextSibling(c))
        nLast = c;
    return nLast;
}

// Walks up or down, by an nStep of -1 or 1, to the next row with the same parent. Deeper rows on
// the way belong to a sibling's subtree and are passed over; a shallower row means that the
// parent's rows have ended. Its cost therefore grows with the open subtrees in between.
int CSelectorWnd::FindSibling(int i, int nStep) const
{
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return -1;
    for (int j = i + nStep; IsValidIndex(j); j += nStep) {
        ++m_nRowsVisited;
        const CSelectorItem* p = GetItem(j);
        if (p->GetIndent() < pRow->GetIndent())
            return -1;
        if (p->GetParent() == pRow->GetParent())
            return j;
    }
    return -1;
}

// ---- locks ------------------------------------------------------------------

void CSelectorWnd::LockRedraw()
{
    if (m_lockRedraw++ == 0)
        m_pView->SetRedraw(false);
}

void CSelectorWnd::UnlockRedraw()
{
    QBX_ASSERT(m_lockRedraw > 0);
    if (m_lockRedraw == 0)
        return;
    if (--m_lockRedraw == 0) {
        // The count goes to the view before painting is switched on again, so the repaint does not
        // ask for rows that are gone.
        m_pView->SetItemCount(GetCount());
        m_pView->SetRedraw(true);
        m_pView->UpdateWindow();
    }
}

void CSelectorWnd::EnableAutoSort()
{
    QBX_ASSERT(m_disableAutoSort > 0);
    if (m_disableAutoSort > 0)
        --m_disableAutoSort;
}

// ---- structure --------------------------------------------------------------

void CSelectorWnd::ShiftMarkedOnInsert(int nIndex, int n)
{
    // Runs after the new rows are in m_items, since GetItem(nIndex) must already be the new row.
    // With rows 5 to 8 marked, two rows put in at 5 or above it move the range to 7 to 10; at 6, 7
    // or 8 they widen it to 5 to 10; at 9 they widen it if the new row is deeper than row 5, and
    // otherwise lie outside.
    if (m_nMarkedFirst < 0)
        return;
    if (nIndex <= m_nMarkedFirst) {
        m_nMarkedFirst += n;
        m_nMarkedLast += n;
    } else if (nIndex <= m_nMarkedLast ||
               (nIndex == m_nMarkedLast + 1 && GetItem(nIndex)->GetIndent() > GetItem(m_nMarkedFirst)->GetIndent())) {
        // New rows come marked.
        m_nMarkedLast += n;
    }
}

// With rows 5 to 8 marked, deleting two rows from 1 moves the range to 3 to 6, and deleting rows 6
// and 7 leaves 5 to 6. A deletion that takes row 5 or runs past row 8 forgets the range, so the
// next UpdateCollection marks the rows anew.
void CSelectorWnd::ShiftMarkedOnDelete(int nFirst, int n)
{
    if (m_nMarkedFirst < 0 || nFirst > m_nMarkedLast)
        return;
    if (nFirst + n <= m_nMarkedFirst) {
        m_nMarkedFirst -= n;
        m_nMarkedLast -= n;
    } else if (nFirst > m_nMarkedFirst && nFirst + n - 1 <= m_nMarkedLast) {
        m_nMarkedLast -= n;
    } else {
        ForgetMarkedCollection();
    }
}

// Keeps the anchor and the range end on the rows they stood on. An unset mark of -1 is below any
// insertion index and stays as it is.
void CSelectorWnd::ShiftMarksOnInsert(int nIndex)
{
    if (m_nAnchor >= nIndex)
        ++m_nAnchor;
    if (m_nRangeEnd >= nIndex)
        ++m_nRangeEnd;
}

// Inserts the row of a node and, if the node is expanded, the rows of everything shown below it,
// and returns how many rows went in. A node outside the filter gives 0. With bUseContextFilter an
// active filter replaces the one passed in; if none is active, the passed one counts.
int CSelectorWnd::InsertCollection(CNode* pNode, CSelectorItem* pParentRow, int nIndex, bool bUseContextFilter,
                                   const CQBFilter* pFilter)
{
    if (!pNode)
        return 0;
    if (bUseContextFilter)
        if (const CQBFilter* pContextFilter = GetActiveFilter())
            pFilter = pContextFilter;
    if (pFilter && !pFilter->IsInFilter(pNode->GetID()))
        return 0;
    nIndex = std::clamp(nIndex, 0, GetCount());
    if (nIndex < GetCount()) {
        const CSelectorItem* pThere = GetItem(nIndex);
        // A row of the same node under the same parent at this place is taken out first, so the
        // node does not get two rows in succession.
        if (pThere->GetNodeID() == pNode->GetID() && pThere->GetParent() == pParentRow)
            DeleteSelectorItems(nIndex, 1);
    }
    const bool bExpanded = pNode->IsExpandable() && IsExpanded(pNode->GetID());
    auto pRow = std::make_unique<CSelectorItem>(*pNode, pParentRow, bExpanded, m_pQBX);
    pRow->SetParentModified();
    m_items.insert(m_items.begin() + nIndex, std::move(pRow));
    ShiftMarksOnInsert(nIndex);
    ShiftMarkedOnInsert(nIndex, 1);
    // The view is told after m_items and the marks have changed, so whatever it asks in return is
    // answered from the new rows.
    m_pView->InsertItem(nIndex);
    if (!bExpanded)
        return 1;
    // Expanding a node may raise expansion events. OnEventEnd ignores them while this counter is
    // up; otherwise it would put in the same children a second time.
    CCounterScope lock(m_lockExternalEvents);
    pNode->OnExpand(nullptr, nullptr);
    return 1 + InsertChildren(nIndex, pFilter, pNode);
}

// Builds the rows of all shown descendants into out, each parent before its children, and leaves
// m_items and the view alone. That is what lets InsertChildren put a whole subtree in with one
// move. A child outside the filter is left out together with everything below it.
void CSelectorWnd::CollectChildRows(CSelectorItem* pRow, CNode& node, const CQBFilter* pFilter,
                                    std::vector<std::unique_ptr<CSelectorItem>>& out)
{
    for (CNode* pChild : GetSortedChildren(node)) {
        QBX_ASSERT(pChild != nullptr);
        if (!pChild || (pFilter && !pFilter->IsInFilter(pChild->GetID())))
            continue;
        const bool bExpanded = pChild->IsExpandable() && IsExpanded(pChild->GetID());
        out.push_back(std::make_unique<CSelectorItem>(*pChild, pRow, bExpanded, m_pQBX));
        // The pointer stays good while out grows, because the vector moves the unique_ptr and not
        // the row it owns. The rows below keep it as their parent.
        CSelectorItem* pChildRow = out.back().get();
        pChildRow->SetParentModified();
        if (bExpanded) {
            CCounterScope lock(m_lockExternalEvents);
            pChild->OnExpand(nullptr, nullptr);
            CollectChildRows(pChildRow, *pChild, pFilter, out);
        }
    }
}

int CSelectorWnd::InsertChildren(int i, CNode* pNode)
{
    return InsertChildren(i, GetActiveFilter(), pNode);
}

// Puts in the rows below row i and returns their number. The row must be flagged as expanded
// before the call, or nothing is inserted; Expand and OnEventEnd set the flag for that reason. A
// null pNode stands for the row's own node.
int CSelectorWnd::InsertChildren(int i, const CQBFilter* pFilter, CNode* pNode)
{
    CSelectorItem* pRow = GetItem(i);
    QBX_ASSERT(pRow != nullptr);
    if (!pRow || !pRow->IsExpanded())
        return 0;
    if (!pNode)
        pNode = pRow->GetNode();
    QBX_ASSERT(pNode != nullptr);
    if (!pNode)
        return 0;
    // The whole collection goes in at once: one move of the rows after it,
    // however many children a large topic has.
    std::vector<std::unique_ptr<CSelectorItem>> rows;
    CollectChildRows(pRow, *pNode, pFilter, rows);
    const int n = static_cast<int>(rows.size());
    if (n == 0)
        return 0;
    m_items.insert(m_items.begin() + i + 1, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    ShiftMarkedOnInsert(i + 1, n);
    // For three rows put in below row 4, a mark on row 5 moves to 8 and a mark on row 4 stays.
    for (int* pMark : {&m_nAnchor, &m_nRangeEnd}) {
        if (*pMark >= i + 1)
            *pMark += n;
    }
    m_pView->InsertItems(i + 1, n);
    return n;
}

// Takes n rows out of the list and the view and repairs whatever points at them: the caption
// editor, the drop marks, the marked collection, the anchor and the range end. A count that runs
// past the end is cut. It does not look for children, so callers must include a row's subtree
// themselves.
void CSelectorWnd::DeleteSelectorItems(int nFirst, int n)
{
    if (n < 1 || !IsValidIndex(nFirst))
        return;
    n = std::min(n, GetCount() - nFirst);
    if (m_pEdit) {
        const int nEdited = GetItemIndexByNodeID(m_idEdited);
        if (nEdited >= nFirst && nEdited < nFirst + n)
            ExitEditMode(false);
    }
    // A drop mark on a row that goes is forgotten with it.
    for (CSelectorItem** ppRow : {&m_pDndRow, &m_pDndParent}) {
        const int i = *ppRow ? GetIndexOf(*ppRow) : -1;
        if (i >= nFirst && i < nFirst + n) {
            *ppRow = nullptr;
            m_bDndMarkShown = false;
        }
    }
    CRedrawScope redraw(*this);
    // The focus may leave a row that is deleted. While the counter is up OnRowStateChanged ignores
    // this, and the caller decides which row becomes current.
    CCounterScope deleting(m_nDeleting);
    // Keep the page full when the rows at the bottom go.
    const int nTop = m_pView->GetTopIndex(), nPage = m_pView->GetCountPerPage();
    const int nRemaining = GetCount() - n;
    // Scrolls before the rows go, while the view still has them. With 100 rows, a page of 20 and
    // top row 80, deleting rows 90 to 99 leaves 90; the page would end at 100, so the view scrolls
    // by 70 - 80 = -10 and shows rows 70 to 89, a full page.
    if (nTop > 0 && nFirst < nTop + nPage && nFirst + n > nTop && nTop + nPage > nRemaining)
        m_pView->ScrollRows(std::max(nRemaining - nPage, 0) - nTop);
    m_items.erase(m_items.begin() + nFirst, m_items.begin() + nFirst + n);
    ShiftMarkedOnDelete(nFirst, n);
    m_pView->DeleteItems(nFirst, n);
    for (int* pMark : {&m_nAnchor, &m_nRangeEnd}) {
        // When three rows go from row 5 on, a mark on row 9 becomes 6. A mark on row 6 would
        // become 3, which is below 5, so it stood on a deleted row and is unset.
        if (*pMark >= nFirst) {
            *pMark -= n;
            if (*pMark < nFirst)
                *pMark = -1;
        }
    }
}

// Empties the list and the view together. The editor and the drop marks refer to rows, so they go
// before m_items is cleared.
void CSelectorWnd::Clear()
{
    ExitEditMode(true);
    m_pDndRow = m_pDndParent = nullptr;
    m_bDndMarkShown = false;
    m_items.clear();
    ForgetMarkedCollection();
    m_pView->DeleteAllItems();
    m_pView->SetItemCount(0);
    m_nAnchor = m_nRangeEnd = -1;
}

// Removes all shown descendants but leaves the expanded flag of row i alone, so callers change the
// flag themselves. Row i is marked modified when something went.
int CSelectorWnd::RemoveChildren(int i)
{
    const int n = CalcChildren(i);
    if (n >= 1) {
        DeleteSelectorItems(i + 1, n);
        GetItem(i)->SetModified();
    }
    return n;
}

// Reads the children of row i anew from the model. If the row is not flagged as expanded, the old
// rows go and none come back.
int CSelectorWnd::ReinsertChildren(int i)
{
    CRedrawScope redraw(*this);
    CCounterScope deleting(m_nDeleting);
    RemoveChildren(i);
    return InsertChildren(i);
}

// Records the state and does not touch the rows. While filtering, the state goes to the filter
// alone and the document's record is left as it was; otherwise the document keeps it. The lock is
// there because the document may answer with an event that would change the rows behind the
// caller's back.
bool CSelectorWnd::SetExpanded(const CQBXID& id, bool bExpand)
{
    if (!m_pDoc || !m_pQBX)
        return false;
    CCounterScope lock(m_lockExternalEvents);
    CNode* pNode = m_pQBX->GetNodeByID(id, true, true);
    if (pNode)
        pNode->SetFileNotIdle();
    // While filtering the filter keeps the state: the context's own one
    // comes back when the filter goes off.
    CQBFilter* pFilter = GetActiveFilter();
    if (pFilter && pNode)
        pFilter->SetExpandedInFilter(id, bExpand);
    const bool bRes = pNode && (pFilter || m_pDoc->SetNodeExpanded(pNode, bExpand));
    QBX_ASSERT(bRes);
    return bRes;
}

// Opens a row and returns true, also when it was open already; false means that there is no such
// row or it cannot be expanded. With bMakeCurrent the row becomes current and the view scrolls to
// show as many of the new rows as fit.
bool CSelectorWnd::Expand(int i, bool bMakeCurrent)
{
    CSelectorItem* pRow = GetItem(i);
    if (!pRow || !pRow->IsExpandable())
        return false;
    if (pRow->IsExpanded())
        return true;
    CNode* pNode = pRow->GetNode();
    if (!pNode)
        QBX_RAISE("pNode != NULL");
    int nScroll = 0;
    {
        CRedrawScope redraw(*this);
        SetExpanded(pRow->GetNodeID(), true);
        // The flag has to be set before InsertChildren, which returns without rows for a collapsed
        // one.
        pRow->SetExpanded(true);
        int n;
        {
            CCounterScope lock(m_lockExternalEvents);
            pNode->OnExpand(nullptr, nullptr);
            n = InsertChildren(i, pNode);
        }
        if (bMakeCurrent) {
            OnCountChanged();
            MakeCurrent(i);
            const int nTop = m_pView->GetTopIndex(), nPage = m_pView->GetCountPerPage();
            const int rel = i - nTop;
            // With top row 10, a page of 20, row 25 and 8 new rows, rel is 15 and 8 + 1 + 15 = 24
            // exceeds the page. The view scrolls min(8 + 15 - 20 + 1, 15) = 4, which makes row 33,
            // the last child, the last full row. With 30 new rows the limit rel applies, and row
            // 25 stops at the top instead of leaving the page.
            if (n > 0 && rel > 0 && n + 1 + rel > nPage)
                nScroll = std::min(n + rel - nPage + 1, rel);
        }
        RedrawItem(i);
    }
    // The scroll waits until the redraw scope has closed, when the view has the new count and
    // paints again.
    if (nScroll > 0)
        m_pView->ScrollRows(nScroll);
    return true;
}

// Closes a row and returns how many rows went. CollapseForSelection shifts its target by that
// number, so it must count descendants of every level. A missing or closed row gives 0, and so
// does an open one without children.
int CSelectorWnd::Collapse(int i, bool bMakeCurrent)
{
    CSelectorItem* pRow = GetItem(i);
    if (!pRow || !pRow->IsExpanded())
        return 0;
    CRedrawScope redraw(*this);
    SetExpanded(pRow->GetNodeID(), false);
    pRow->SetExpanded(false);
    const int n = RemoveChildren(i);
    if (bMakeCurrent) {
        OnCountChanged();
        MakeCurrent(i);
    }
    RedrawItem(i);
    return n;
}

// Walks the model and not the rows, so it also reaches nodes that are not shown. It follows the
// default children collection and ends each branch at a node that cannot be expanded.
void CSelectorWnd::SetSubtreeExpanded(CNode* pNode, bool bExpand)
{
    if (!pNode->IsExpandable())
        return;
    m_pDoc->SetNodeExpanded(pNode, bExpand);
    const unsigned collection = pNode->ChildrenCollectionIdxByDefault();
    for (int k = 0; k < pNode->GetChildrenCount(collection); ++k) {
        if (CNode* pChild = pNode->GetNode(k, collection))
            SetSubtreeExpanded(pChild, bExpand);
    }
}

// The same walk for the filter's record. It differs in following the active children collection,
// the one that the rows are built from.
void CSelectorWnd::SetSubtreeExpandedInFilter(CQBFilter& filter, CNode* pNode, bool bExpand)
{
    if (!pNode->IsExpandable())
        return;
    filter.SetExpandedInFilter(pNode->GetID(), bExpand);
    const unsigned collection = pNode->GetActiveChildrenCollection();
    for (int k = 0; k < pNode->GetChildrenCount(collection); ++k) {
        if (CNode* pChild = pNode->GetNode(k, collection))
            SetSubtreeExpandedInFilter(filter, pChild, bExpand);
    }
}

void CSelectorWnd::SetAllExpanded(int i, bool bExpand)
{
    CSelectorItem* pRow = GetItem(i);
    CNode* pNode = pRow ? pRow->GetNode() : nullptr;
    if (!pNode || !m_pDoc)
        return;
    {
        // The states are recorded under the lock, so the document's events do not insert or remove
        // rows one node at a time. The rows are rebuilt in one go afterwards.
        CCounterScope lock(m_lockExternalEvents);
        if (CQBFilter* pFilter = GetActiveFilter())
            SetSubtreeExpandedInFilter(*pFilter, pNode, bExpand);
        else
            SetSubtreeExpanded(pNode, bExpand);
    }
    CRedrawScope redraw(*this);
    if (bExpand) {
        // The state is recorded already; the rows follow it.
        if (pRow->IsExpanded())
            Collapse(i, false);
        // Expand sets the recorded state of this row again, which Collapse has just cleared. The
        // states of the descendants were not cleared, and CollectChildRows reads them, so the
        // whole subtree opens.
        Expand(i, true);
    } else {
        Collapse(i, true);
    }
}

// Drops all rows and builds them again from the root, following the recorded expansion states and
// the active filter. Clear also takes away the current row, so a caller that passes false has to
// choose one itself. Without a root the list stays empty.
void CSelectorWnd::RebuildAll(bool bSelectFirst)
{
    CCounterScope lock(m_lockExternalEvents);
    CRedrawScope redraw(*this);
    Clear();
    CNode* pRoot = m_pQBX ? m_pQBX->GetRootElement() : nullptr;
    QBX_ASSERT(m_pQBX != nullptr);
    if (pRoot)
        InsertCollection(pRoot, nullptr, 0, true);
    OnCountChanged();
    if (bSelectFirst && GetCount() > 0)
        MakeCurrent(0);
}

// Closes and reopens row i, which reads its children anew. A closed row has no children to renew
// and is just redrawn.
void CSelectorWnd::RebuildCollection(int i, const CNode* pMakeCurrent)
{
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return;
    if (!pRow->IsExpanded()) {
        RedrawItem(i);
        return;
    }
    CRedrawScope redraw(*this);
    // The current node is kept by identifier, since its row is destroyed by Collapse. If it has no
    // row afterwards, row i becomes current; i is still right because the rows above it have not
    // moved.
    CQBXID current = pMakeCurrent ? pMakeCurrent->GetID() : CQBXID();
    const bool bHad = pMakeCurrent || GetCurrentNodeID(current);
    Collapse(i, false);
    Expand(i, true);
    if (!bHad || MakeCurrent(current, false) < 0)
        MakeCurrent(i);
}

void CSelectorWnd::UpdateItem(int i, bool bRedraw)
{
    if (CSelectorItem* pRow = GetItem(i)) {
        pRow->SetModified();
        if (bRedraw)
            RedrawItem(i);
    }
}

// Marks a row and everything shown below it as modified. If row i already heads the marked
// collection, its rows carry the mark and the walk is skipped, which keeps a run of events under
// one large parent cheap. For row 3 with 5 descendants the range is 3 to 8.
void CSelectorWnd::UpdateCollection(int i, bool bRedraw)
{
    if (!IsValidIndex(i))
        return;
    if (i != m_nMarkedFirst) {
        const int n = CalcChildren(i);
        for (int k = i; k <= i + n; ++k)
            GetItem(k)->SetModified();
        m_nRowsVisited += static_cast<std::uint64_t>(n + 1);
        m_nMarkedFirst = i;
        m_nMarkedLast = i + n;
    }
    if (bRedraw && !IsRedrawLocked())
        m_pView->RedrawItems(i, m_nMarkedLast);
}

void CSelectorWnd::UpdateAll()
{
    for (auto& pRow : m_items)
        pRow->SetModified();
    m_pView->Invalidate();
    m_pView->UpdateWindow();
    CQBXID current;
    if (m_pDoc && GetCurrentNodeID(current))
        m_pDoc->UpdateNodeViews(current);
}

void CSelectorWnd::RedrawItem(int i)
{
    if (IsValidIndex(i) && !IsRedrawLocked())
        m_pView->RedrawItems(i, i);
}

// With bAll the whole shown subtree is redrawn, otherwise the row and its direct children. Nothing
// is asked of the view under a lock.
void CSelectorWnd::RedrawCollection(int i, bool bAll)
{
    if (!IsValidIndex(i) || IsRedrawLocked())
        return;
    if (bAll) {
        m_pView->RedrawItems(i, i + CalcChildren(i));
        return;
    }
    RedrawItem(i);
    for (int c = GetFirstChild(i); c >= 0; c = GetNextSibling(c))
        RedrawItem(c);
}

void CSelectorWnd::RemoveNodeFromSelector(const CQBXID& id, const CNode* pParent)
{
    CNodeIDArray ids;
    ids.push_back(id);
    RemoveNodesFromSelector(ids, pParent);
}

// Removes the rows of several nodes under one lock and chooses a new current row at the end. The
// nodes are expected under one parent, which is asserted. Identifiers without a row are skipped,
// and if none has a row, nothing changes. nCurrent follows the current row through the deletions
// instead of asking the view each time.
void CSelectorWnd::RemoveNodesFromSelector(const CNodeIDArray& ids, const CNode* pParent)
{
    if (ids.empty())
        return;
    int nCurrent = GetCurrentIndex();
    bool bStarted = false, bFocusMoved = false;
    CSelectorItem* pParentRow = nullptr;
    for (const CQBXID& id : ids) {
        // The nodes of a run usually stand side by side, so the search starts where the last one
        // was found.
        const int i = FindRowNear(id, m_nRowHint);
        if (i < 0)
            continue;
        m_nRowHint = i;
        CSelectorItem* pRow = GetItem(i);
        if (!bStarted) {
            bStarted = true;
            // Locked by hand and not with a scope, because the lock begins at the first row that
            // is found and must end before the new current row is set.
            LockRedraw();
            ++m_nDeleting;
            pParentRow = pRow->GetParent();
        } else {
            QBX_ASSERT(pParentRow == pRow->GetParent());
        }
        if (pRow->IsExpanded()) {
            const int n = CalcChildren(i);
            if (n > 0) {
                // For row 4 with 3 rows below it, a current row 6 lies inside the subtree and
                // moves up to 4, to be dealt with below, while a current row 10 becomes 7.
                if (nCurrent > i && nCurrent <= i + n)
                    nCurrent = i;
                else if (nCurrent > i + n)
                    nCurrent -= n;
                RemoveChildren(i);
            }
        }
        if (nCurrent != i) {
            DeleteSelectorItems(i, 1);
            if (nCurrent > i)
                --nCurrent;
        } else {
            // The current row itself goes. Its next sibling takes over, or else the row above it.
            // The sibling stands after the deleted row, so its index drops by one once the row is
            // out.
            int nNew = GetNextSibling(i);
            if (nNew < 0)
                nNew = i - 1;
            if (nNew < 0 && pRow->GetParent())
                nNew = GetIndexOf(pRow->GetParent());
            DeleteSelectorItems(i, 1);
            if (nNew > i)
                --nNew;
            nCurrent = nNew;
            bFocusMoved = true;
        }
    }
    if (!bStarted)
        return;
    // The counter has to be down again before MakeCurrent at the end, or OnRowStateChanged would
    // swallow the notice of the new current node.
    --m_nDeleting;
    UnlockRedraw();
    if (pParentRow) {
        const CSelectorItem* pMarked = GetItem(m_nMarkedFirst);
        UpdateCollection(pMarked == pParentRow ? m_nMarkedFirst : GetIndexOf(pParentRow), true);
    } else {
        // The removed row stood at the top level and has no parent row. The nearest ancestor in
        // the model that has a row is refreshed instead, if there is one.
        for (const CNode* p = pParent; p; p = p->GetParent()) {
            const int r = GetItemIndexByNodeID(p->GetID());
            if (r >= 0) {
                UpdateCollection(r, true);
                break;
            }
        }
    }
    if (bFocusMoved && IsValidIndex(nCurrent))
        MakeCurrent(nCurrent);
}

// ---- model events -----------------------------------------------------------

void CSelectorWnd::OnEventBegin(const CQBEvent* pEvent)
{
    // Runs before the model changes, for what must be done or noted while the old state can still
    // be seen. Once a context switch has begun, later events are ignored until OnEventEnd has
    // closed it.
    QBX_ASSERT(pEvent != nullptr);
    if (!pEvent || m_bLongOperation)
        return;
    switch (pEvent->GetType()) {
    case CQBEvent::ET_FILE_CLOSING: {
        _brtrace_("\nSW::BFC");
        const int i = GetItemIndexByNodeID(pEvent->ExtractEventNodeID());
        // The rows below the file go before it is closed, so they do not outlive the nodes they
        // show. OnEventEnd then refreshes the row of the file itself.
        if (i >= 0)
            Collapse(i, false);
        break;
    }
    case CQBEvent::ET_NODE_REMOVED:
    case CQBEvent::ET_NODE_MOVED_OUT: {
        // The item still stands in its place: under a collapsed parent it
        // has no row to look for when it has gone.
        m_idLeavingUnshown.SetNull();
        const CNode* pNode = pEvent->ExtractEventNode();
        const CNode* pParent = pNode ? pNode->GetParent() : nullptr;
        if (const CSelectorItem* pRow = pParent ? GetItem(FindCollectionRow(pParent->GetID())) : nullptr;
            pRow && !pRow->IsExpanded())
            m_idLeavingUnshown = pNode->GetID();
        break;
    }
    case CQBEvent::ET_CONTEXT_SWITCH:
        // These three steps are undone in OnEventEnd for the same event type. The two events must
        // come as a pair, or the window stays locked.
        ++m_lockExternalEvents;
        LockRedraw();
        m_bLongOperation = true;
        break;
    default:
        break;
    }
}

// Runs after the model has changed and brings the rows up to date. During a context switch just
// its own end gets through, since the switch rebuilds all the rows anyway.
void CSelectorWnd::OnEventEnd(const CQBEvent* pEvent)
{
    QBX_ASSERT(pEvent != nullptr);
    if (!pEvent)
        return;
    const CQBEvent::Type type = pEvent->GetType();
    if (m_bLongOperation && type != CQBEvent::ET_CONTEXT_SWITCH)
        return;
    switch (type) {
    case CQBEvent::ET_NODE_INSERTED: {
        CNode* pNode = pEvent->ExtractEventNode();
        QBX_ASSERT(pNode != nullptr);
        if (pNode)
            OnAfterNodeAddedToTree(pNode);
        break;
    }
    case CQBEvent::ET_NODE_REMOVED:
    case CQBEvent::ET_NODE_MOVED_OUT: {
        const CQBEvObj* pObj = pEvent->GetObj();
        QBX_ASSERT(pObj && pObj->GetType() == CQBEvObj::EOT_NODE);
        if (!pObj || pObj->GetType() != CQBEvObj::EOT_NODE)
            break;
        const auto* pNodeObj = static_cast<const CQBEvNode*>(pObj);
        // The main node of the event is preferred, and the plain one serves when there is no main
        // node.
        const CNode* pNode = pNodeObj->GetMainNode() ? pNodeObj->GetMainNode() : pNodeObj->GetNode();
        if (pNode)
            OnAfterNodeRemovedFromTree(pNode, pNodeObj->GetMainParentNode());
        break;
    }
    case CQBEvent::ET_NODE_EXPANDED:
    case CQBEvent::ET_NODE_COLLAPSED: {
        // The window's own Expand and Collapse hold this lock and change the rows themselves, so
        // what is left here are changes made elsewhere.
        if (m_lockExternalEvents != 0)
            break;
        const int i = GetItemIndexByNodeID(pEvent->ExtractEventNodeID());
        CSelectorItem* pRow = GetItem(i);
        if (!pRow)
            break;
        CRedrawScope redraw(*this);
        if (type == CQBEvent::ET_NODE_EXPANDED && !pRow->IsExpanded() && pRow->IsExpandable()) {
            // The flag comes first because InsertChildren puts nothing below a collapsed row. In
            // the other direction the order does not matter, as RemoveChildren goes by the
            // indents.
            pRow->SetExpanded(true);
            ReinsertChildren(i);
        } else if (type == CQBEvent::ET_NODE_COLLAPSED && pRow->IsExpanded()) {
            RemoveChildren(i);
            pRow->SetExpanded(false);
        }
        break;
    }
    case CQBEvent::ET_PROPERTY_CHANGED: {
        CQBEvObj* pObj = pEvent->GetObj();
        QBX_ASSERT(pObj && pObj->GetType() == CQBEvObj::EOT_NODE);
        if (!pObj || pObj->GetType() != CQBEvObj::EOT_NODE)
            break;
        auto* pNodeObj = static_cast<CQBEvNode*>(pObj);
        // A copy: a reaction may raise further changes.
        const CPropertyList<ELEM_PROPERTY> properties = pNodeObj->GetPropertyList();
        for (ELEM_PROPERTY property : properties)
            OnAfterElemPropertyChanged(property, pNodeObj->GetNode());
        break;
    }
    case CQBEvent::ET_FILE_CLOSING: {
        _brtrace_("\nSW::EFC");
        const int i = GetItemIndexByNodeID(pEvent->ExtractEventNodeID());
        if (i >= 0)
            UpdateItem(i, true);
        break;
    }
    case CQBEvent::ET_CONTEXT_SWITCH: {
        if (!m_bLongOperation)
            break;
        // The second identifier of the event names the context switched to. It is stored before
        // the rebuild, because IsFiltering and the expansion states below are read from that
        // context.
        if (const auto* pObj = pEvent->GetObj(); pObj && pObj->GetType() == CQBEvObj::EOT_IDS)
            m_idContext = static_cast<const CQBEvIDs*>(pObj)->GetID2();
        // Rebuilt before the lock goes, so the window paints once.
        if (IsFiltering()) {
            OnSetFilterOn();
        } else {
            RebuildAll(false);
            if (GetCount() > 0)
                MakeCurrent(0);
        }
        UnlockRedraw();
        UnlockExternalEvents();
        m_bLongOperation = false;
        break;
    }
    case CQBEvent::ET_RECORD_MODE_CHANGED:
        OnRecordModeChanged(pEvent->ExtractEventNode());
        break;
    case CQBEvent::ET_FILTER_ON:
        OnSetFilterOn();
        break;
    case CQBEvent::ET_FILTER_OFF:
    case CQBEvent::ET_FILTER_OFF_KEEP_CURRENT:
    case CQBEvent::ET_FILTER_OFF_GO_TO_CONTEXT_CURRENT:
        // The three types follow one another in the modes' order.
        OnSetFilterOff(static_cast<OffMode>(type - CQBEvent::ET_FILTER_OFF));
        break;
    case CQBEvent::ET_FILTER_ITEM_ADDED:
    case CQBEvent::ET_FILTER_ITEM_REMOVED: {
        const CQBEvObj* pObj = pEvent->GetObj();
        QBX_ASSERT(pObj && pObj->GetType() == CQBEvObj::EOT_IDS);
        if (!pObj || pObj->GetType() != CQBEvObj::EOT_IDS)
            break;
        const auto* pIDs = static_cast<const CQBEvIDs*>(pObj);
        const CQBXContext* pContext = GetContext();
        // Other contexts may have filters of their own. Just a change in the filter that this
        // window shows may touch the rows.
        if (!pContext || !pContext->IsFiltering() || pIDs->GetID2() != pContext->GetFilterID())
            break;
        CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(pIDs->GetID1(), true, true) : nullptr;
        if (!pNode)
            break;
        // For the rows, a node that enters the filter is the same as one put into the tree, and
        // one that leaves it the same as one removed.
        if (type == CQBEvent::ET_FILTER_ITEM_ADDED)
            OnAfterNodeAddedToTree(pNode);
        else
            OnAfterNodeRemovedFromTree(pNode, pNode->GetParent());
        break;
    }
    case CQBEvent::ET_NUMBER_CHANGED:
    case CQBEvent::ET_NUMBER_ADDED:
    case CQBEvent::ET_NUMBER_DELETED:
        // The children's numbers (and a multi-level one's below them).
        UpdateCollection(GetItemIndexByNodeID(pEvent->ExtractEventNodeID()), true);
        break;
    case CQBEvent::ET_NODE_ID_REPLACED: {
        const CQBEvObj* pObj = pEvent->GetObj();
        if (pObj && pObj->GetType() == CQBEvObj::EOT_IDS) {
            const auto* pIDs = static_cast<const CQBEvIDs*>(pObj);
            OnNodeIDChanged(pIDs->GetID1(), pIDs->GetID2());
        }
        break;
    }
    default:
        break;
    }
}

void CSelectorWnd::OnContextChanged(QBX_NOTIFICATION, QBXNtf*) {}

void CSelectorWnd::OnRecordModeChanged(CNode* pNode)
{
    // The parent's row shows the other collection now.
    if (CNode* pParent = pNode ? pNode->GetParent() : nullptr)
        RebuildCollection(FindCollectionRow(pParent->GetID()), pNode);
}

// Gives a new node its row. A new root replaces all the rows. Otherwise the nearest ancestor with
// a row is looked up: if that is the parent and it is open, the row goes in at its place among the
// siblings, and if not, the ancestor's row is just refreshed.
void CSelectorWnd::OnAfterNodeAddedToTree(CNode* pNode)
{
    if (m_lockExternalEvents != 0 || !pNode)
        return;
    CCounterScope lock(m_lockExternalEvents);
    if (pNode->IsRootNode()) {
        CRedrawScope redraw(*this);
        Clear();
        InsertCollection(pNode, nullptr, 0, true);
        return;
    }
    int nParent = -1;
    const CNode* pAncestor = pNode->GetParent();
    for (; pAncestor; pAncestor = pAncestor->GetParent()) {
        nParent = FindCollectionRow(pAncestor->GetID());
        if (nParent >= 0)
            break;
    }
    CSelectorItem* pParentRow = GetItem(nParent);
    if (!pParentRow)
        return;
    if (pAncestor != pNode->GetParent() || !pParentRow->IsExpanded()) {
        UpdateItem(nParent, true);
        return;
    }
    CRedrawScope redraw(*this);
    // Under a sorted parent the place in the model says nothing about the place on screen, so the
    // whole collection is taken out and read again in sorted order.
    if (AutoSorted(*pParentRow)) {
        RemoveChildren(nParent);
        InsertChildren(nParent);
        UpdateCollection(nParent, true);
        return;
    }
    CNode* pParent = pNode->GetParent();
    const unsigned collection = pParent->GetActiveChildrenCollection();
    const int nIndex = pParent->FindIndex(pNode, 0, collection);
    if (nIndex < 0)
        return;
    // Behind the rows of the earlier siblings that are shown.
    int nPos = nParent + 1;
    int nLastSibling = -1;
    int k = 0;
    // The shortcut: if the model's previous sibling has a row under this parent, that row is the
    // one to follow, and setting k to nIndex skips the walk below.
    if (const CNode* pBefore = nIndex > 0 ? pParent->GetNode(nIndex - 1, collection) : nullptr) {
        // Items of a run come in one after another: the one before is
        // usually where the last one went.
        const int r = FindRowNear(pBefore->GetID(), m_nRowHint);
        if (r > nParent && GetItem(r)->GetParent() == pParentRow) {
            nLastSibling = r;
            k = nIndex;
        }
    }
    // Walks the shown siblings and the model's children side by side to find the last shown one
    // before the new node. For children A, B, C, D where B is filtered out and D is new (nIndex
    // 3), A brings k to 1, and C passes over B and brings k to 3, so D goes behind C.
    for (int c = GetFirstChild(nParent); c >= 0 && k < nIndex; c = GetNextSibling(c)) {
        const CQBXID& id = GetItem(c)->GetNodeID();
        while (k < nIndex && pParent->GetNode(k, collection)->GetID() != id)
            ++k;
        if (k >= nIndex)
            break;
        ++k;
        nLastSibling = c;
    }
    // The new row goes behind the sibling's shown descendants too. Without an earlier sibling on
    // screen it becomes the first row below the parent.
    if (nLastSibling >= 0)
        nPos = nLastSibling + 1 + CalcChildren(nLastSibling);
    m_nRowHint = nPos;
    InsertCollection(pNode, pParentRow, nPos, true);
    UpdateCollection(nParent, true);
}

void CSelectorWnd::OnAfterNodeRemovedFromTree(const CNode* pNode, const CNode* pParent)
{
    if (m_lockExternalEvents != 0 || !pNode)
        return;
    // OnEventBegin has seen that the parent was closed, so the node has no row. Returning here
    // saves a search through the whole list. The note is used up by this one event.
    if (!m_idLeavingUnshown.IsNull() && m_idLeavingUnshown == pNode->GetID()) {
        m_idLeavingUnshown.SetNull();
        return;
    }
    CCounterScope lock(m_lockExternalEvents);
    RemoveNodeFromSelector(pNode->GetID(), pParent);
}

// Decides by the kind of property how much is repainted: the row with its parent, the whole
// collection, the chain of ancestors or the row alone. A property in none of the groups changes
// nothing, and neither does a node without a row.
void CSelectorWnd::OnAfterElemPropertyChanged(ELEM_PROPERTY property, CNode* pNode)
{
    QBX_ASSERT(pNode != nullptr);
    if (m_lockExternalEvents != 0 || !pNode)
        return;
    CCounterScope lock(m_lockExternalEvents);
    const int r = GetItemIndexByNodeID(pNode->GetID());
    CSelectorItem* pRow = GetItem(r);
    if (!pRow)
        return;
    CSelectorItem* pParent = pRow->GetParent();
    const int p = pParent ? GetIndexOf(pParent) : -1;
    // The groups below are partly ranges of numbers, so they depend on the order of the
    // enumeration. A property added or moved there can fall into another group.
    const int n = static_cast<int>(property);
    if (n == EP_CAPTION || (n >= EP_SUBJECT && n <= EP_TIME) || n == EP_EMAIL_CONTAINER_SETTINGS ||
        n == EP_NOTE_CONTENT || n == EP_FILE_PATH ||
        (n == EP_ITEM_DATA && (pNode->IsField() || pNode->GetNodeType() == NT_DB_RECORD))) {
        // The parent's columns follow its children's captions.
        if (pParent) {
            pParent->SetModified();
            UpdateItem(p, true);
        }
        UpdateItem(r, true);
    } else if (n == EP_READ_ONLY || n == EP_FILE_READ_ONLY) {
        // The read-only flag is kept in the row, so it is read again from the element, and a node
        // that is not an element counts as writable. The rows below are marked as well.
        const auto* pElement = dynamic_cast<const CElement*>(pNode);
        pRow->SetReadOnly(pElement && pElement->IsReadOnly());
        UpdateCollection(r, true);
    } else if (n == EP_HOT_SPOT) {
        UpdateCollection(p >= 0 ? p : r, true);
    } else if (n == EP_READ || n == EP_NEW_MAIL) {
        // Their unread counts change.
        for (CSelectorItem* pUp = pParent; pUp; pUp = pUp->GetParent())
            UpdateItem(GetIndexOf(pUp), true);
        UpdateItem(r, true);
    } else if (n == EP_CAPTION_COLOR || (n >= EP_CAPTION_BOLD && n <= EP_CAPTION_STRIKEOUT) ||
               (n >= EP_TODO_LEVEL && n <= EP_SEARCH_BARRIER) || n == EP_LOCKED_FOR_DELETE ||
               (n >= EP_DELIVERY_REPORT && n <= 30) || n == EP_RELEASE_IDLE_METHOD ||
               (n >= 22 && n <= EP_SENDING) || n == EP_ENCRYPTED || n == EP_HAS_ATTACHMENTS) {
        UpdateItem(r, true);
    }
}

void CSelectorWnd::OnAfterElemPropertyChangedExt(const CQBXID& id, bool bWholeCollection)
{
    if (m_lockExternalEvents != 0)
        return;
    CCounterScope lock(m_lockExternalEvents);
    const int i = GetItemIndexByNodeID(id);
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return;
    if (pRow->GetParent() && bWholeCollection)
        UpdateCollection(GetIndexOf(pRow->GetParent()), true);
    else
        UpdateItem(i, true);
}

// Changes the identifier in the first row that has the old one. OnReplaceID goes further: it
// visits all rows, the context, both browse lists and the recipients.
void CSelectorWnd::OnNodeIDChanged(const CQBXID& oldID, const CQBXID& newID)
{
    if (CSelectorItem* pRow = GetItem(GetItemIndexByNodeID(oldID)))
        pRow->UpdateNodeID(newID);
}

// The rows are rebuilt first, now with the filter's members and its own expansion states. The
// current node comes from the path stored with the filter, after its invalid tail has been cut
// off. If it gives no row, the first row becomes current.
void CSelectorWnd::OnSetFilterOn()
{
    CCounterScope lock(m_lockExternalEvents);
    RebuildAll(false);
    CQBFilter* pFilter = GetFilter();
    pFilter->TruncatePathToValid();
    const CQBXID target = pFilter->GetCurrentNodePath().GetTargetNodeID();
    if (!target.IsNull() && MakeCurrent(target, false) >= 0)
        return;
    if (GetCount() > 0)
        MakeCurrent(0);
}

void CSelectorWnd::OnSetFilterOff(OffMode mode)
{
    CCounterScope lock(m_lockExternalEvents);
    GetFilter();
    // Taken before the rebuild, which clears the current row. With no current row the first one
    // stands in.
    CQBXID current;
    if (!GetCurrentNodeID(current) && GetCount() > 0)
        current = GetItem(0)->GetNodeID();
    RebuildAll(false);
    // Starts at 0, so a mode other than the two below leaves the rebuilt list without a current
    // row. The fallback to the first row applies just when a MakeCurrent has failed with -1.
    int nResult = 0;
    if (mode == OFF_KEEP_CURRENT && !current.IsNull())
        nResult = MakeCurrent(current, true);
    else if (mode == OFF_CONTEXT_CURRENT)
        nResult = MakeCurrent(GetContext()->GetCurrentNodePath().GetTargetNodeID(), true);
    if (nResult < 0 && GetCount() > 0)
        MakeCurrent(0);
}

void CSelectorWnd::OnReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    for (auto& pRow : m_items)
        pRow->ReplaceID(oldID, newID);
    if (m_idContext == oldID)
        m_idContext = newID;
    for (std::vector<CQBXID>* pList : {&m_browseBack, &m_browseForward})
        std::replace(pList->begin(), pList->end(), oldID, newID);
    m_recipients.FireReplaceID(oldID, newID);
}

// Folder links and file managers count as sorted in any context, so a new child there makes
// OnAfterNodeAddedToTree read the whole collection again.
bool CSelectorWnd::AutoSorted(const CSelectorItem& row) const
{
    if (row.GetNodeType() == NT_FOLDER_LINK || row.GetNodeType() == NT_FILE_MANAGER)
        return true;
    const CQBXContext* pContext = GetContext();
    return pContext && pContext->IsAutosorted(row.GetNodeID());
}

// Lists the active children in the model's order, or sorted when the context sorts this node and
// sorting is not disabled. Entries may be null, and CollectChildRows tests for that.
CNodeVector CSelectorWnd::GetSortedChildren(CNode& node) const
{
    CNodeVector children;
    const unsigned collection = node.GetActiveChildrenCollection();
    const int n = node.GetChildrenCount(collection);
    children.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        children.push_back(node.GetNode(i, collection));
    const CQBXContext* pContext = GetContext();
    if (pContext && !IsAutoSortDisabled() && pContext->IsAutosorted(node.GetID()))
        children.Sort(pContext->GetAutosortMgr().GetAutoSortData(node.GetID()));
    return children;
}

// Does its work in steps chosen by nCount. Steps 1 and 3 bring the current row into view, and step
// 3 also ends that request; they return 1. Any other count fits the column width to the rows in
// view and returns 0.
int CSelectorWnd::OnIdle(long nCount)
{
    if (nCount == 1 || nCount == 3) {
        const int nCurrent = GetCurrentIndex();
        if (m_bEnsureVisible && nCurrent >= 0)
            m_pView->EnsureVisible(nCurrent);
        if (nCount == 3)
            m_bEnsureVisible = false;
        return 1;
    }
    const int nClient = m_pView->GetClientWidth();
    const int nCount0 = GetCount();
    const int nTop = m_pView->GetTopIndex();
    const int nLastVisible = std::min(nTop + m_pView->GetCountPerPage(), nCount0);
    int w = 0;
    for (int i = nTop; i < nLastVisible; ++i)
        w = std::max(w, GetItem(i)->GetDrawWidth());
    // A row partly hidden under the bottom edge (or under the horizontal
    // bar) counts too.
    if (w <= nClient && nLastVisible < nCount0 && m_metrics.nRowHeight > 0) {
        // With a client height of 105, rows of 20 and 5 full rows shown, 5 pixels are left. (5 +
        // 19) / 20 rounds up to one more row, so the partly visible one is measured too.
        const int nBelow = m_nClientHeight - (nLastVisible - nTop) * m_metrics.nRowHeight;
        const int nMore = std::max((nBelow + m_metrics.nRowHeight - 1) / m_metrics.nRowHeight, 0);
        for (int i = nLastVisible; i < std::min(nLastVisible + nMore, nCount0); ++i)
            w = std::max(w, GetItem(i)->GetDrawWidth());
    }
    const int nWidth = std::max(w, nClient) & 0xFFFF;
    const bool bChanged = nWidth != m_pView->GetColumnWidth();
    if (bChanged) {
        m_pView->SetColumnWidth(nWidth);
        // SetCurrentColumn left this distance behind because the column was too narrow for the
        // cell then. It is used once, now that the width has changed.
        if (m_nPendingHScroll >= 0) {
            m_pView->ScrollHorizontal(m_nPendingHScroll);
            m_nPendingHScroll = -1;
        }
    }
    const CQBXID idEdited = m_pEdit ? m_idEdited : CQBXID();
    // The editor is placed again when the column width has changed or another row is being edited
    // than at the last pass.
    if (m_pEdit && (bChanged || idEdited != m_idLastIdleEdited))
        m_pView->OnEditMoved();
    m_idLastIdleEdited = idEdited;
    return 0;
}

// ---- horizontal scrolling ---------------------------------------------------

int CSelectorWnd::GetTopRow() const
{
    return m_pView->GetTopIndex();
}

void CSelectorWnd::SetTopRow(int nRow)
{
    if (IsValidIndex(nRow))
        m_pView->ScrollRows(nRow - m_pView->GetTopIndex());
}

// Counts from the left end of the scroll range and is 0 without a range, whereas GetHScrollInfo
// hands out the view's raw position.
int CSelectorWnd::GetHScrollPos() const
{
    int nMin = 0, nMax = 0, nPage = 0;
    if (!m_pView->GetHScrollRange(nMin, nMax, nPage))
        return 0;
    return m_pView->GetHScrollPos() - nMin;
}

bool CSelectorWnd::GetHScrollInfo(int& nMin, int& nMax, int& nPage, int& nPos) const
{
    const bool bRange = m_pView->GetHScrollRange(nMin, nMax, nPage);
    nPos = m_pView->GetHScrollPos();
    return bRange;
}

void CSelectorWnd::OnHScroll(int dx)
{
    // The editor was placed for the old scroll position, so it is closed before the rows move
    // under it.
    ExitEditMode(false);
    m_pView->ScrollHorizontal(dx);
}

// Makes a cell of the current row the current column. With bClampToGrid the column is cut to the
// parent's grid; without it, or for a row without a parent, it is cut at 0 alone. With bScroll the
// cell is also brought into view.
void CSelectorWnd::SetCurrentColumn(int nColumn, bool bScroll, bool bClampToGrid)
{
    CSelectorItem* pRow = GetCurrentItem();
    if (bClampToGrid && pRow && pRow->GetParent()) {
        CSelectorItem* pParent = pRow->GetParent();
        // The column count belongs to the parent's layout, which is out of date while the parent
        // is marked modified, so it is refreshed before it is used as a limit.
        if (pParent->IsModified())
            UpdateRow(GetIndexOf(pParent));
        nColumn = std::clamp(nColumn, 0, std::max(pParent->GetNumberOfColumns() - 1, 0));
    } else {
        QBX_ASSERT(nColumn >= 0);
    }
    m_nCurrentColumn = std::max(nColumn, 0);
    if (!pRow)
        return;
    const int nRow = GetIndexOf(pRow);
    if (bScroll) {
        UpdateRow(nRow);
        int left = 0, right = 0;
        pRow->GetColumnBoundaries(m_nCurrentColumn, left, right);
        if (left != 0 && right != 0) {
            const int pos = GetHScrollPos(), client = m_pView->GetClientWidth();
            int dx = 0;
            // At position 100 with a client width of 300, a cell from 380 to 450 ends 50 beyond
            // the edge and dx is 50. A cell that starts at 40 gives -60. Column 0 gives -100, back
            // to the left end. A cell wider than the client area is aligned at its left edge.
            if (m_nCurrentColumn == 0 || left < pos || right - left > client)
                dx = (m_nCurrentColumn == 0 ? 0 : left) - pos;
            else if (right > pos + client)
                dx = right - (pos + client);
            // The view can scroll as far as its column reaches. If the cell ends beyond that, the
            // distance waits until OnIdle has widened the column.
            if (right <= m_pView->GetColumnWidth())
                m_pView->ScrollHorizontal(dx);
            else
                m_nPendingHScroll = dx;
        }
    }
    UpdateItem(nRow, true);
}

// Gives the horizontal extent of a caption editor in viewport coordinates. The layout is refreshed
// first, as the caption's position comes from it. With the caption at 40 and a scroll position of
// 10, the left edge is 40 + 3 - 10 = 33. A row without a node cannot be edited and gives false.
bool CSelectorWnd::GetEditRect(int nRow, int& left, int& right)
{
    CSelectorItem* pRow = GetItem(nRow);
    if (!pRow || !pRow->GetNode())
        return false;
    UpdateRow(nRow);
    const int pos = GetHScrollPos();
    // The text follows the caption area's leading space.
    left = pRow->GetLayoutCaptionX() + 3 - pos;
    right = std::max(m_pView->GetColumnWidth(), m_pView->GetClientWidth()) - pos;
    return true;
}

// ---- current item and selection ---------------------------------------------

int CSelectorWnd::GetCurrentIndex() const
{
    // The focused row of the view is the current row; no second copy of the index is kept here. -1
    // means that there is none.
    return m_pView->GetNextItem(-1, LVNI_FOCUSED);
}

CNode* CSelectorWnd::GetCurrentNode() const
{
    const CSelectorItem* pRow = GetCurrentItem();
    return pRow ? pRow->GetNode() : nullptr;
}

bool CSelectorWnd::GetCurrentNodeID(CQBXID& id) const
{
    id = CQBXID();
    const CSelectorItem* pRow = GetCurrentItem();
    if (!pRow)
        return false;
    id = pRow->GetNodeID();
    return true;
}

int CSelectorWnd::GetLastSelectedIndex() const
{
    int nLast = -1;
    for (int i = m_pView->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pView->GetNextItem(i, LVNI_SELECTED))
        nLast = i;
    return nLast;
}

int CSelectorWnd::GetSelectedIDs(CNodeIDArray& ids) const
{
    ids.clear();
    for (int i = m_pView->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pView->GetNextItem(i, LVNI_SELECTED)) {
        const CSelectorItem* pRow = GetItem(i);
        QBX_ASSERT(pRow != nullptr);
        if (pRow)
            ids.push_back(pRow->GetNodeID());
    }
    return static_cast<int>(ids.size());
}

// Makes row i the one selected and focused row and starts a new range there. Returns i, or -1 for
// an index out of range.
int CSelectorWnd::MakeCurrent(int i)
{
    if (!IsValidIndex(i))
        return -1;
    ExitEditMode(false);
    // Ending an edit may change the rows, so the index is tested again before it is used.
    if (!IsValidIndex(i))
        return -1;
    ClearSelection();
    Select(i, true);
    // Set after ClearSelection, which unsets both marks.
    m_nAnchor = m_nRangeEnd = i;
    return i;
}

// Makes a node current even when it has no row yet, by opening its ancestors from the root down. A
// node outside the active filter fails with -1 unless bForce allows the filter to be switched off.
int CSelectorWnd::MakeCurrent(const CQBXID& id, bool bForce)
{
    if (!m_pQBX)
        return -1;
    CNode* pNode = m_pQBX->GetNodeByID(id, true, true);
    if (!pNode)
        return -1;
    if (const CQBFilter* pFilter = GetActiveFilter(); pFilter && !pFilter->IsInFilter(id)) {
        if (!bForce || !m_pDoc)
            return -1;
        // The host switches the filter off, which rebuilds the rows.
        m_pDoc->SwitchFilter(false);
        if (IsFiltering())
            return -1;
    }
    std::vector<CNode*> path;
    for (CNode* p = pNode; p; p = p->GetParent())
        path.push_back(p);
    int nRow = 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const int nParentRow = nRow;
        // A child stands below its parent, so the search starts at the row found in the step
        // before. It would wrap round to the top if the child were not there.
        nRow = GetItemIndexByNodeID((*it)->GetID(), nRow);
        // A record under a database that shows its fields (or the other way
        // round) gets a row once the database shows the other collection.
        if (auto* pForm = dynamic_cast<CFormBase*>((*it)->GetParent()); nRow < 0 && pForm) {
            pForm->SwitchRecordMode();
            nRow = GetItemIndexByNodeID((*it)->GetID(), nParentRow);
        }
        if (nRow < 0)
            break;
        // Each ancestor must be open before the next step can find a row. The target itself is
        // left as it is, open or closed.
        if (*it != pNode && !GetItem(nRow)->IsExpanded() && !Expand(nRow, false)) {
            nRow = -1;
            break;
        }
    }
    if (nRow < 0) {
        QBX_ASSERT(nRow >= 0);
        return -1;
    }
    OnCountChanged();
    return MakeCurrent(nRow);
}

// Scrolls without changing the current row: with a page of 20, row 50 gives top row 40, and row 5
// gives 0. A node without a row is not opened up to; the answer is false.
bool CSelectorWnd::MakeCenter(const CQBXID& id)
{
    const int i = GetItemIndexByNodeID(id);
    if (i < 0)
        return false;
    const int nTop = std::max(i - m_pView->GetCountPerPage() / 2, 0);
    if (nTop != m_pView->GetTopIndex())
        m_pView->ScrollRows(nTop - m_pView->GetTopIndex());
    return true;
}

// Adds row i to the selection without clearing the others; MakeCurrent clears them first. With
// bFocus the row also becomes current, is noted in the browse history and is brought into view at
// the next OnIdle step 1 or 3.
bool CSelectorWnd::Select(int i, bool bFocus)
{
    CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return false;
    const unsigned state = bFocus ? (LVIS_SELECTED | LVIS_FOCUSED) : LVIS_SELECTED;
    if (!m_pView->SetItemState(i, state, state))
        return false;
    if (CNode* pNode = pRow->GetNode())
        pNode->SetFileNotIdle();
    if (bFocus) {
        m_bEnsureVisible = true;
        m_idLastCurrent = pRow->GetNodeID();
        AddToBrowseUndo(m_idLastCurrent);
    }
    RedrawItem(i);
    return true;
}

// Takes the focus from the row along with the selection, so a caller has to see to a new focused
// row, as MultiSelect does at its end. The range end moves to this row although it is no longer
// selected.
bool CSelectorWnd::Deselect(int i)
{
    if (!IsValidIndex(i) || !m_pView->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED))
        return false;
    m_nRangeEnd = i;
    if (m_nAnchor == i)
        m_nAnchor = -1;
    RedrawItem(i);
    return true;
}

void CSelectorWnd::ClearSelection()
{
    // The redraws are asked for first, because afterwards the view can no longer tell which rows
    // were selected.
    for (int i = m_pView->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_pView->GetNextItem(i, LVNI_SELECTED))
        RedrawItem(i);
    // As in a list view, index -1 means all rows.
    m_pView->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_nAnchor = m_nRangeEnd = -1;
}

// A multiple selection holds siblings of one parent, measured by the first selected row. The
// current row may be toggled just when another row is selected too, so toggling it cannot empty
// the selection.
bool CSelectorWnd::CanMultiSelect(int i) const
{
    const CSelectorItem* pRow = GetItem(i);
    if (!pRow)
        return false;
    const int nFirst = GetFirstSelectedIndex();
    if (nFirst < 0 || GetItem(nFirst)->GetParent() != pRow->GetParent())
        return false;
    if (i != GetCurrentIndex())
        return true;
    return GetSelectedCount() > 1;
}

// Tells whether the selection is an unbroken run of siblings. With bAnchored the run must also
// reach exactly from the anchor to the range end, in either direction. Row 0 does not count as
// part of a group.
bool CSelectorWnd::IsGroupSelected(bool bAnchored) const
{
    const int nFirst = GetFirstSelectedIndex();
    if (nFirst <= 0)
        return false;
    const int nCount = GetSelectedCount();
    if (bAnchored) {
        if (m_nAnchor < 0 || m_nRangeEnd < 0)
            return false;
        if (m_nAnchor == m_nRangeEnd && nCount != 1)
            return false;
    } else if (nCount < 2) {
        return false;
    }
    const CSelectorItem* pParent = GetItem(nFirst)->GetParent();
    int nPrev = nFirst;
    for (int i = m_pView->GetNextItem(nFirst, LVNI_SELECTED); i >= 0; i = m_pView->GetNextItem(i, LVNI_SELECTED)) {
        if (GetNextSibling(nPrev) != i || GetItem(i)->GetParent() != pParent)
            return false;
        nPrev = i;
    }
    if (bAnchored)
        return nFirst == std::min(m_nAnchor, m_nRangeEnd) && nPrev == std::max(m_nAnchor, m_nRangeEnd);
    return true;
}

// Closes row i and keeps nTarget on its row: with 3 rows gone below row 8, a target of 12 becomes
// 9. The target must not be one of the rows that go.
void CSelectorWnd::CollapseForSelection(int i, int& nTarget)
{
    const int n = Collapse(i, false);
    if (nTarget > i)
        nTarget -= n;
}

// Toggles one row. A row that joins the selection is closed first, and so is the single row
// selected until then, so the selected siblings show no rows of their own below them. Closing the
// earlier one may move i.
bool CSelectorWnd::MultiSelectSingle(int i)
{
    if (!CanMultiSelect(i)) {
        QBX_ASSERT(CanMultiSelect(i));
        return false;
    }
    m_nRangeEnd = i;
    if (IsSelected(i))
        return Deselect(i);
    if (GetSelectedCount() == 1) {
        const int nOnly = GetFirstSelectedIndex();
        CollapseForSelection(nOnly, i);
        m_nRangeEnd = i;
    }
    Collapse(i, false);
    Select(i, false);
    return true;
}

// Without bExtend it toggles row i and makes it the anchor. With bExtend it grows or shrinks the
// range towards i. False means that i is no sibling of the selection or is the only selected row.
bool CSelectorWnd::MultiSelect(int i, bool bExtend)
{
    if (!CanMultiSelect(i))
        return false;
    if (!bExtend) {
        m_nAnchor = i;
        MultiSelectSingle(i);
    } else {
        int nStart = -1;
        bool bGrow = true;
        if (IsGroupSelected(true)) {
            const bool bReverse = m_nRangeEnd < m_nAnchor;
            const int nLow = std::min(m_nAnchor, m_nRangeEnd), nHigh = std::max(m_nAnchor, m_nRangeEnd);
            // Row i lies within the run, so the run shrinks from its free end. With anchor 5,
            // range end 9 and i = 7, rows 9 and 8 are deselected. With the anchor at 9 and the end
            // at 5, rows 5 and 6 go.
            if (IsSelected(i)) {
                bGrow = false;
                for (int s = GetLastSelectedIndex(); s >= 0 && s > i && !bReverse; s = GetLastSelectedIndex())
                    Deselect(s);
                for (int s = GetFirstSelectedIndex(); s >= 0 && s < i && bReverse; s = GetFirstSelectedIndex())
                    Deselect(s);
                m_nRangeEnd = i;
            } else {
                nStart = i < nLow ? nLow : nHigh;
                // Row i lies on the other side of the anchor. The old run is dropped and a new one
                // grows from the anchor: anchor 5, range end 8 and i = 3 end with rows 3 to 5.
                if ((!bReverse && i < m_nAnchor) || (bReverse && i > m_nAnchor)) {
                    const int nAnchor = m_nAnchor;
                    MakeCurrent(nAnchor);
                    nStart = nAnchor;
                }
            }
        } else if (m_nRangeEnd >= 0) {
            nStart = m_nRangeEnd;
            const int nAnchor = m_nAnchor >= 0 ? m_nAnchor : nStart;
            MakeCurrent(nStart);
            m_nAnchor = nAnchor == nStart ? nStart : m_nAnchor;
        } else {
            bGrow = false;
        }
        if (bGrow && nStart >= 0 && nStart != i) {
            const int nAnchor = m_nAnchor;
            if (i > nStart) {
                CollapseForSelection(nStart, i);
                for (int r = GetNextSibling(nStart); r >= 0 && r <= i; r = GetNextSibling(r)) {
                    // Each sibling is closed before it is selected, and i moves up with the rows
                    // that go, so the loop still stops at the row that was meant.
                    CollapseForSelection(r, i);
                    if (!IsSelected(r))
                        Select(r, false);
                    m_nRangeEnd = r;
                }
            } else {
                // Upwards it takes two passes. The first closes the siblings from i on, which
                // moves nStart. The second selects from nStart back to i, so that the range end
                // comes to rest on i.
                for (int r = i; r >= 0 && r < nStart; r = GetNextSibling(r))
                    CollapseForSelection(r, nStart);
                for (int r = GetPrevSibling(nStart); r >= 0 && r >= i; r = GetPrevSibling(r)) {
                    if (!IsSelected(r))
                        Select(r, false);
                    m_nRangeEnd = r;
                }
            }
            m_nAnchor = nAnchor;
        }
    }
    const int nFocus = GetCurrentIndex();
    if (nFocus >= 0 && !IsSelected(nFocus)) {
        const int nFirst = GetFirstSelectedIndex();
        if (nFirst >= 0)
            m_pView->SetItemState(nFirst, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    // A selection that has become empty goes to row i alone. Otherwise row i takes the focus if it
    // is still selected.
    if (GetSelectedCount() == 0) {
        MakeCurrent(i);
    } else if (IsSelected(i)) {
        Select(i, true);
    }
    return true;
}

bool CSelectorWnd::CanSelectAll() const
{
    // The parent shows another row below it than the current one: the row
    // above the current one is below the parent too, or the row after it
    // is. The command states ask at every idle moment; the siblings are not
    // counted.
    const int nCurrent = GetCurrentIndex();
    const CSelectorItem* pRow = GetItem(nCurrent);
    if (m_lockExternalEvents != 0 || !pRow || !pRow->GetParent())
        return false;
    const int nParentLevel = pRow->GetParent()->GetIndent();
    const CSelectorItem* pAbove = GetItem(nCurrent - 1);
    const CSelectorItem* pBelow = GetItem(nCurrent + 1);
    m_nRowsVisited += 2;
    if (!pAbove || (pAbove != pRow->GetParent() && pAbove->GetIndent() <= nParentLevel))
        return false;
    return pAbove != pRow->GetParent() || (pBelow && pBelow->GetIndent() > nParentLevel);
}

void CSelectorWnd::OnSetFocus()
{
    if (m_pFrame)
        m_pFrame->OnSelectorActivate(true);
    if (m_pDoc)
        m_pDoc->OnSelectorFocus();
    SetHelpContext((GetHelpSiteAddress() + "/software/Screen/the-selector.html").c_str());
}

void CSelectorWnd::OnSelectAll()
{
    int nCurrent = GetCurrentIndex();
    const CSelectorItem* pRow = GetItem(nCurrent);
    if (!pRow || !pRow->GetParent())
        return;
    const int nParent = GetIndexOf(pRow->GetParent());
    CRedrawScope redraw(*this);
    // Each sibling is closed before it is selected. The rows that go stand behind c, so c stays
    // right, while nCurrent may move and is corrected. The current row keeps its selection and its
    // focus.
    for (int c = GetFirstChild(nParent); c >= 0; c = GetNextSibling(c)) {
        CollapseForSelection(c, nCurrent);
        if (c != nCurrent)
            Select(c, false);
    }
    m_nAnchor = m_nRangeEnd = nCurrent;
}

// Reports a new current node when a row gains the focus. Losing it, or being selected alone, says
// nothing, as moving the focus would otherwise be reported twice.
void CSelectorWnd::OnRowStateChanged(int nRow, unsigned oldState, unsigned newState)
{
    if (m_nDeleting != 0 || !(newState & LVIS_FOCUSED) || (oldState & LVIS_FOCUSED))
        return;
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return;
    // Raised while the recipients run, so a focus change made by one of them is not reported from
    // within this report.
    CCounterScope deleting(m_nDeleting);
    m_recipients.FireCurrentNodeChanged(pRow->GetNodeID());
}

// ---- commands ---------------------------------------------------------------

bool CSelectorWnd::CanDelete() const
{
    // Row 0 as the current row allows the command just while it is expanded.
    if (m_lockExternalEvents != 0 || !m_pQBX || GetSelectedCount() == 0)
        return false;
    const int nCurrent = GetCurrentIndex();
    return nCurrent != 0 || GetItem(0)->IsExpanded();
}

// ---- keys -------------------------------------------------------------------

void CSelectorWnd::Beep()
{
    MessageBeep(static_cast<UINT>(-1));
}

void CSelectorWnd::FireCommand(SEL_COMMAND command)
{
    CQBXID id;
    if (GetCurrentNodeID(id))
        m_recipients.FireSelectorCommand(command, id, nullptr);
}

bool CSelectorWnd::ProcessSelect(int i, bool bExtend)
{
    if (!IsValidIndex(i))
        return false;
    if (bExtend)
        return MultiSelect(i, true);
    return MakeCurrent(i) >= 0;
}

// The column count of a parent's grid, from its layout when it has one. Otherwise the tabs in the
// children's captions are counted: two tabs make three cells. A count below two is no grid and
// gives 0. That way reads every shown child, so callers avoid asking without need.
int CSelectorWnd::GetGridColumnCount(const CSelectorItem* pParent) const
{
    if (!pParent)
        return 0;
    if (pParent->GetNumberOfColumns() > 0)
        return pParent->GetNumberOfColumns();
    // Not painted yet: the most cells a child's caption shows.
    int n = 0;
    for (int c = GetFirstChild(GetIndexOf(pParent)); IsValidIndex(c); c = GetNextSibling(c)) {
        if (const auto* pElement = dynamic_cast<const CElement*>(GetItem(c)->GetNode())) {
            const std::string caption = pElement->GetDisplayCaption(false);
            n = std::max(n, 1 + static_cast<int>(std::count(caption.begin(), caption.end(), '\t')));
        }
    }
    return n >= 2 ? n : 0;
}

// Takes x in the viewport and adds the scroll position, because the cell boundaries are measured
// from the row's start: x = 50 at position 100 is 150 and falls into a cell from 120 to 200. The
// right boundary belongs to the next cell, and empty cells are passed over.
int CSelectorWnd::GetCaptionCellAt(int nRow, int x) const
{
    const CSelectorItem* pRow = GetItem(nRow);
    const int nColumns = pRow ? GetGridColumnCount(pRow->GetParent()) : 0;
    x += GetHScrollPos();
    for (int c = 0; c < nColumns; ++c) {
        int left = 0, right = 0;
        pRow->GetColumnBoundaries(c, left, right);
        if (right > left && x >= left && x < right)
            return c;
    }
    return -1;
}

// A click in a cell makes that cell current. A click beside the cells keeps the column when the
// previous row has the same parent, cut to the last column of the grid, and goes back to column 0
// otherwise.
void CSelectorWnd::SetColumnOnClick(int nRow, int x, int nPreviousRow)
{
    const CSelectorItem* pRow = GetItem(nRow);
    if (!pRow)
        return;
    const int nCell = GetCaptionCellAt(nRow, x);
    if (nCell >= 0) {
        SetCurrentColumn(nCell, true, false);
        return;
    }
    const CSelectorItem* pPrevious = GetItem(nPreviousRow);
    if (pPrevious && pRow->GetParent() && pPrevious->GetParent() == pRow->GetParent()) {
        const int nColumns = GetGridColumnCount(pRow->GetParent());
        if (m_nCurrentColumn >= nColumns)
            SetCurrentColumn(std::max(nColumns - 1, 0), true, false);
        return;
    }
    SetCurrentColumn(0, true, false);
}

void CSelectorWnd::OnSetFocus(CWnd*)
{
    OnSetFocus();
}

void CSelectorWnd::OnKeyDown(UINT nKey, UINT, UINT nFlags)
{
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    const bool bAlt = (nFlags & 0x2000) != 0;   // the context bit
    const bool bPlain = !bShift && !bControl && !bAlt;
    // The system's own key (its window menu): nothing of the Selector's.
    if (bAlt && !bControl && nKey == VK_SPACE)
        return;
    // Up and Down only move the current row (and the selection with it).
    const bool bMove = (nKey == VK_UP || nKey == VK_DOWN) && !bControl && !bAlt;
    // Noted before the key acts, so that PaintAfterKey can tell afterwards what has moved.
    const CRowsPlace before = GetRowsPlace();
    bool bHandled = true;
    // The edit commands' usual keys (F16, F18 and F20 are the keyboards'
    // own Copy, Paste and Cut).
    const bool bCopy = (bControl && !bShift && !bAlt && (nKey == 'C' || nKey == VK_INSERT)) ||
                       (bPlain && nKey == VK_F1 + 15);
    const bool bCut = (bControl && !bShift && !bAlt && nKey == 'X') ||
                      (bShift && !bControl && !bAlt && nKey == VK_DELETE) || (bPlain && nKey == VK_F1 + 19);
    if (bCopy || bCut) {
        // A command that is not possible now still uses up its key, since bHandled stays true. The
        // key does not go on to the other handler.
        if (CanCopyCut(bCut))
            OnCopyCut(bCut);
    } else if ((bControl && !bShift && !bAlt && nKey == 'V') || (bShift && !bControl && !bAlt && nKey == VK_INSERT) ||
               (bPlain && nKey == VK_F1 + 17)) {
        if (CanPaste(kCmdPaste))
            Paste(kCmdPaste);
    } else if (bControl && !bShift && !bAlt && nKey == 'A') {
        if (CanSelectAll())
            OnSelectAll();
    } else {
        bHandled = OnKeyDown(nKey, bShift, bControl, bAlt);
    }
    // Just Up and Down hand over the earlier place, which allows a partial repaint. After any
    // other key the whole view is painted.
    if (bHandled)
        AfterInput(bMove ? &before : nullptr);
}

// Runs the idle steps at once instead of waiting for idle time, so that the current row is
// scrolled into view before the paint and not after it.
void CSelectorWnd::AfterInput(const CRowsPlace* pBefore)
{
    OnIdle(1);
    OnIdle(3);
    PaintAfterKey(pBefore);
    m_pView->UpdateWindow();
}

void CSelectorWnd::OnChar(UINT nChar, UINT, UINT)
{
    // Keys typed while a caption is edited belong to the editor.
    if (m_pEdit)
        return;
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(nChar));
    bool bEditing = false;
    if (upper == U'E' && CanEditCaption())
        bEditing = EnterEditMode();
    // The name is registered once, and Windows gives the same number to whoever registers the same
    // text. The main window gets the upper-case character and, as the second parameter, 1 if the
    // key has opened the caption editor.
    static const UINT kKeyPressed = RegisterWindowMessage("WM_QBX_SELECTOR_KEY_PRESSED");
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->SendMessage(kKeyPressed, static_cast<WPARAM>(upper), bEditing ? 1 : 0);
}

CSelectorWnd::CRowsPlace CSelectorWnd::GetRowsPlace() const
{
    const int nCurrent = GetCurrentIndex();
    const CSelectorItem* pCurrent = GetItem(nCurrent);
    return {m_pView->GetTopIndex(), m_pView->GetHScrollPos(), GetCount(), m_nCurrentColumn, nCurrent,
            pCurrent ? pCurrent->GetParent() : nullptr};
}

void CSelectorWnd::PaintAfterKey(const CRowsPlace* pBefore)
{
    const CRowsPlace now = GetRowsPlace();
    const int nPage = m_pView->GetCountPerPage();
    // A partial repaint is enough just when the width position, the row count, the column and the
    // parent are unchanged and the scroll was shorter than a page. Otherwise too little of the old
    // picture can be used again.
    if (!pBefore || now.nHPos != pBefore->nHPos || now.nCount != pBefore->nCount ||
        now.nColumn != pBefore->nColumn || now.pParent != pBefore->pParent ||
        std::abs(now.nTop - pBefore->nTop) >= nPage) {
        m_pView->Invalidate();
        return;
    }
    // Asked before a scroll, their paint may have moved with the pixels.
    if (now.nTop != pBefore->nTop)
        for (const int nRow : {pBefore->nCurrent, now.nCurrent})
            if (nRow >= now.nTop && nRow < now.nTop + nPage)
                RedrawItem(nRow);
}

// Acts on one key and returns false just for a key it does not know. A known key that has nothing
// to do here still counts as handled, in many cases with a beep.
bool CSelectorWnd::OnKeyDown(unsigned nKey, bool bShift, bool bControl, bool bAlt)
{
    const int nCurrent = GetCurrentIndex();
    CSelectorItem* pRow = GetItem(nCurrent);
    // Only the keys that move between cells ask: without a painted grid
    // the count reads every sibling's caption.
    const auto columns = [this, pRow] { return pRow ? GetGridColumnCount(pRow->GetParent()) : 0; };
    bool bHandled = true;
    switch (nKey) {
    case VK_BACK:
        if (bShift)
            OnBrowseRedo();
        else
            OnBrowseUndo();
        break;
    case VK_TAB:
        if (bControl) {
            if (pRow)
                FireCommand(SEL_CONTROL_TAB);
        } else if (bShift) {
            if (m_nCurrentColumn > 0)
                SetCurrentColumn(m_nCurrentColumn - 1, true, true);
            else
                Beep();
        } else if (pRow && pRow->GetParent() && pRow->GetParent()->GetParent()) {
            // In a grid Tab moves one cell to the right and does nothing at the last one. Without
            // a grid it offers to create one. Row depth matters too: the row's parent must itself
            // have a parent.
            if (const int nColumns = columns(); nColumns >= 2) {
                if (m_nCurrentColumn + 1 < nColumns)
                    SetCurrentColumn(m_nCurrentColumn + 1, true, true);
            } else if (YesNoEscMessageBox("You are adding a Tab character to the caption.\r\nThis will create a Grid "
                                          "in the selector.\r\nAre you sure you want to create a grid?\r\n(Answer "
                                          "No if unsure)\r\n",
                                          IDI_QUESTION, 1) == 1) {
                FireCommand(SEL_CREATE_GRID);
            }
        }
        break;
    case VK_SPACE:
        if (!pRow)
            break;
        if (bControl && bAlt) {
            if (pRow->IsExpandable())
                SetAllExpanded(nCurrent, !pRow->IsExpanded());
            else
                Beep();
        } else if (bControl) {
            if (pRow->GetParent()) {
                const int nParent = GetIndexOf(pRow->GetParent());
                Collapse(nParent, true);
            } else {
                Beep();
            }
        } else if (pRow->IsExpanded()) {
            Collapse(nCurrent, true);
        } else if (pRow->IsExpandable()) {
            Expand(nCurrent, true);
        } else {
            Beep();
        }
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (!IsValidIndex(nCurrent)) {
            MakeCurrent(0);
            break;
        }
        // One row less than the page, so that one row stays in view as a guide, but at least one
        // row. With 100 rows and a page of 20, Page Down on row 90 aims at 109 and is cut to 99.
        const int nPage = std::max(m_pView->GetCountPerPage() - 1, 1);
        MakeCurrent(std::clamp(nCurrent + (nKey == VK_NEXT ? nPage : -nPage), 0, GetCount() - 1));
        break;
    }
    case VK_END:
        if (!pRow)
            break;
        if (bControl) {
            MakeCurrent(GetCount() - 1);
            SetCurrentColumn(0, true, false);
        } else if (!bShift && m_nCurrentColumn + 1 < columns()) {
            SetCurrentColumn(columns() - 1, true, true);
        } else if (!pRow->GetParent()) {
            Beep();
        } else {
            const int nLast = GetLastChild(GetIndexOf(pRow->GetParent()));
            if (nLast != nCurrent) {
                if (!ProcessSelect(nLast, bShift))
                    Beep();
            } else {
                int nNext = GetNextSibling(GetIndexOf(pRow->GetParent()));
                if (nNext < 0)
                    nNext = nCurrent + 1 + CalcChildren(nCurrent);
                if (!IsValidIndex(nNext) || MakeCurrent(nNext) < 0)
                    Beep();
            }
        }
        break;
    case VK_HOME:
        if (!pRow)
            break;
        if (bControl) {
            MakeCurrent(0);
            SetCurrentColumn(0, true, false);
        } else if (!bShift && m_nCurrentColumn > 0) {
            SetCurrentColumn(0, true, false);
        } else if (!pRow->GetParent()) {
            Beep();
        } else {
            const int nParent = GetIndexOf(pRow->GetParent());
            const int nFirst = GetFirstChild(nParent);
            if (nFirst != nCurrent) {
                if (!ProcessSelect(nFirst, bShift))
                    Beep();
            } else {
                MakeCurrent(nParent);
            }
        }
        break;
    case VK_LEFT:
        if (!pRow)
            break;
        // The order of the tests makes Left undo one thing per press: a cell to the left, then the
        // horizontal scroll, then the open row, then up to the parent. Right has the matching
        // order and ends at the next row's first cell.
        if (bControl)
            FireCommand(SEL_CONTROL_LEFT);
        else if (m_nCurrentColumn > 0)
            SetCurrentColumn(m_nCurrentColumn - 1, true, true);
        else if (m_pView->GetColumnWidth() > m_pView->GetClientWidth() && GetHScrollPos() > 0)
            m_pView->ScrollHorizontal(-m_pView->GetClientWidth());
        else if (pRow->IsExpanded())
            Collapse(nCurrent, true);
        else if (pRow->GetParent())
            MakeCurrent(GetIndexOf(pRow->GetParent()));
        else
            Beep();
        break;
    case VK_RIGHT:
        if (!pRow)
            break;
        if (bControl)
            FireCommand(SEL_CONTROL_RIGHT);
        else if (m_nCurrentColumn + 1 < columns())
            SetCurrentColumn(m_nCurrentColumn + 1, true, true);
        else if (!pRow->IsExpanded() && pRow->IsExpandable())
            Expand(nCurrent, true);
        else if (m_pView->GetColumnWidth() > m_pView->GetClientWidth() &&
                 GetHScrollPos() + m_pView->GetClientWidth() < m_pView->GetColumnWidth())
            m_pView->ScrollHorizontal(m_pView->GetClientWidth());
        else if (IsValidIndex(nCurrent + 1)) {
            MakeCurrent(nCurrent + 1);
            SetCurrentColumn(0, true, false);
        } else
            Beep();
        break;
    case VK_UP:
    case VK_DOWN: {
        const bool bDown = nKey == VK_DOWN;
        if (bControl) {
            if (pRow)
                FireCommand(bDown ? SEL_CONTROL_DOWN : SEL_CONTROL_UP);
            break;
        }
        int nTarget;
        if (!pRow)
            nTarget = 0;
        else if (bShift)
            nTarget = bDown ? GetNextSibling(nCurrent) : GetPrevSibling(nCurrent);
        else
            nTarget = bDown ? nCurrent + 1 : nCurrent - 1;
        if (!IsValidIndex(nTarget) || !ProcessSelect(nTarget, bShift && pRow))
            Beep();
        break;
    }
    case VK_INSERT:
        if (pRow)
            FireCommand(SEL_INSERT);
        break;
    case VK_RETURN:
        if (CanEditCaption())
            EnterEditMode();
        break;
    case VK_DELETE:
        if (CanDelete())
            OnDelete();
        break;
    case 'E':
        if (m_pDoc)
            m_pDoc->GoToElementView();
        break;
    case 0xDB:  // [
        if (pRow)
            FireCommand(bControl ? SEL_CONTROL_LEFT : bShift ? SEL_SHIFT_OPEN_BRACKET : SEL_OPEN_BRACKET);
        break;
    case 0xDD:  // ]
        if (pRow)
            FireCommand(bControl ? SEL_CONTROL_RIGHT : bShift ? SEL_SHIFT_CLOSE_BRACKET : SEL_CLOSE_BRACKET);
        break;
    default:
        bHandled = false;
        break;
    }
    if (bHandled) {
        // Asked anew, since the key may have made another node current.
        if (CNode* pNode = GetCurrentNode())
            pNode->SetFileNotIdle();
    }
    return bHandled;
}

// ---- browse history ---------------------------------------------------------

namespace {

// Appends unless the identifier is last already; at the limit the oldest
// entry goes first, also when nothing is appended. True when appended.
bool PushBrowseEntry(std::vector<CQBXID>& list, const CQBXID& id)
{
    if (list.size() >= kBrowseLimit)
        list.erase(list.begin());
    if (!list.empty() && list.back() == id)
        return false;
    list.push_back(id);
    return true;
}

}  // namespace

// A new place makes the forward list meaningless, so it is cleared. While BrowseTo runs,
// m_nBrowsing prevents this; otherwise one step forward would throw away the steps after it.
void CSelectorWnd::AddToBrowseUndo(const CQBXID& id)
{
    if (PushBrowseEntry(m_browseBack, id) && m_nBrowsing == 0)
        m_browseForward.clear();
}

void CSelectorWnd::AddToBrowseRedo(const CQBXID& id)
{
    PushBrowseEntry(m_browseForward, id);
}

// Goes to the last entry whose node still exists and drops the dead ones on the way. Returns what
// MakeCurrent returned, or kBrowseRanOut when no entry is left, so callers can tell an empty list
// from a node that could not be shown.
int CSelectorWnd::BrowseTo(std::vector<CQBXID>& list)
{
    while (!list.empty() && m_pQBX) {
        if (!m_pQBX->GetNodeByID(list.back(), true, true)) {
            list.pop_back();
            continue;
        }
        ++m_nBrowsing;
        // The identifier is copied because MakeCurrent adds to the back list, which may be this
        // very list; a reference into it could become invalid halfway.
        const int r = MakeCurrent(CQBXID(list.back()), true);
        --m_nBrowsing;
        return r;
    }
    return kBrowseRanOut;
}

void CSelectorWnd::OnBrowseUndo()
{
    // The last entry is the current place, so going back takes two. From A, B, C the step takes
    // off C, shows B and puts C on the forward list. If B exists but cannot be made current, C
    // goes back on.
    if (m_browseBack.size() < 2)
        return;
    const CQBXID current = m_browseBack.back();
    m_browseBack.pop_back();
    const int r = BrowseTo(m_browseBack);
    if (r >= 0)
        AddToBrowseRedo(current);
    else if (r != kBrowseRanOut)
        m_browseBack.push_back(current);
}

void CSelectorWnd::OnBrowseRedo()
{
    // The entry is removed after the step has succeeded, so a failed one can be tried again. The
    // back list needs no care here, as Select adds the new place to it.
    if (BrowseTo(m_browseForward) >= 0 && !m_browseForward.empty())
        m_browseForward.pop_back();
}

// The places visited, newest first, each once and just those whose nodes still exist. A back list
// of A, B, A, C gives C, A, B.
std::vector<CQBXID> CSelectorWnd::GetBrowseHistory() const
{
    std::vector<CQBXID> out;
    std::set<CQBXID> taken;
    for (auto it = m_browseBack.rbegin(); it != m_browseBack.rend(); ++it) {
        if (taken.count(*it) || !m_pQBX || !m_pQBX->GetNodeByID(*it, true, true))
            continue;
        taken.insert(*it);
        out.push_back(*it);
    }
    return out;
}
