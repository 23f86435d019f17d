#include "host/quillbox/SelectorHost.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/NodeVector.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"

#include <string_view>
#include <vector>

namespace quillbox {

namespace {

// The context's window placements are a text of "key=value" lines; the
// Selector's top row is kept under this key, other lines stay as they are.
constexpr std::string_view kTopRowKey = "selector-top=";

// The text's lines, without their line ends.
std::vector<std::string_view> LinesOf(const std::string& text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text.data() + at, end - at);
        at = end + 1;
    }
    return lines;
}

CQBXID TopRowIn(const std::string& placements)
{
    CQBXID id;
    for (std::string_view line : LinesOf(placements)) {
        if (line.starts_with(kTopRowKey)) {
            id.SetIDString(std::string(line.substr(kTopRowKey.size())));
            break;
        }
    }
    return id;
}

std::string WithTopRow(const std::string& placements, const CQBXID& id)
{
    std::string out;
    for (std::string_view line : LinesOf(placements)) {
        if (!line.empty() && !line.starts_with(kTopRowKey))
            out.append(line).append("\n");
    }
    if (!id.IsNull())
        out.append(kTopRowKey).append(id.GetIDString()).append("\n");
    return out;
}

} // namespace

CSelectorHost::CSelectorHost(CSelectorWnd& selector, CQBX& doc) : m_selector(selector), m_doc(doc)
{
    if (CNode* pRoot = m_doc.GetRootElement())
        SetNodeExpanded(pRoot, true);
    // The item current when the file was last left, read before the rows
    // make their first one current (an item gone since leaves that one).
    CQBXID left, top;
    bool bFiltering = false;
    if (CQBXContext* pContext = m_doc.GetContextManager().FindDefaultContext()) {
        left = pContext->GetCurrentNodePath().GetTargetNodeID();
        top = TopRowIn(pContext->GetWindowPlacements());
        bFiltering = pContext->IsFiltering();
    }
    m_selector.SetDocument(this);
    m_selector.AddEventRecipient(this);
    m_selector.RebuildAll(true);
    if (bFiltering) {
        // Left filtered: the filter's rows and its current item, which a
        // start does not force the filter off for.
        left = m_selector.GetFilter()->GetCurrentNodePath().GetTargetNodeID();
        if (!left.IsNull() && m_doc.GetNodeByID(left, true, true))
            m_selector.MakeCurrent(left, false);
        return;
    }
    // The list scrolled as it was left first, so that making the item
    // current scrolls only when the window is now too small to show both.
    const int nTop = top.IsNull() ? -1 : m_selector.GetItemIndexByNodeID(top);
    if (nTop > 0)
        m_selector.SetTopRow(nTop);
    if (!left.IsNull() && m_doc.GetNodeByID(left, true, true))
        m_selector.MakeCurrent(left, true);
}

void CSelectorHost::StoreCurrentItem()
{
    if (m_doc.IsReadOnlyMode())
        return;
    CQBXContext* pContext = m_doc.GetContextManager().GetDefaultContext();
    if (!pContext)
        return;
    // The top row only once the list has scrolled: an unscrolled list
    // leaves the text as it was.
    const int nTop = m_selector.GetTopRow();
    const CSelectorItem* pTop = nTop > 0 ? m_selector.GetItem(nTop) : nullptr;
    const CNode* pTopNode = pTop ? pTop->GetNode() : nullptr;
    const std::string placements =
        WithTopRow(pContext->GetWindowPlacements(), pTopNode ? pTopNode->GetID() : CQBXID());
    pContext->SetWindowPlacements(placements.c_str());
    CNode* pNode = m_selector.GetCurrentNode();
    const CNodePath path(pNode);
    if (pNode && m_selector.IsFiltering()) {
        CQBFilter* pFilter = m_selector.GetFilter(pContext);
        if (path != pFilter->GetCurrentNodePath())
            pFilter->SetCurrentNodePath(path);
        return;
    }
    if (!pNode || path == pContext->GetCurrentNodePath())
        return;
    pContext->SetCurrentNodePath(path);
    pContext->SetContextDirty(true);
}

CSelectorHost::~CSelectorHost()
{
    m_selector.RemoveEventRecipient(this);
    m_selector.Clear();
    m_selector.SetDocument(nullptr);
}

void CSelectorHost::SwitchFilter(bool bOn)
{
    CQBXContext* pContext = m_doc.GetContextManager().GetDefaultContext();
    if (!pContext || (!bOn && !pContext->IsFiltering()))
        return;
    pContext->SetFiltering(bOn);
    pContext->SetContextDirty(true);
    CQBEvent event(&m_doc, bOn ? CQBEvent::ET_FILTER_ON : CQBEvent::ET_FILTER_OFF_KEEP_CURRENT, nullptr, false, true);
}

void CSelectorHost::MakeNodeCurrent(const CQBXID& id)
{
    m_selector.MakeCurrent(id, true);
}

bool CSelectorHost::SetNodeExpanded(CNode* pNode, bool bExpand)
{
    if (!pNode)
        return false;
    // Kept in the document's default context, which the data file stores.
    CSelectorContextKeeper keeper(m_doc.GetContextManager().GetDefaultContext(), pNode);
    if (!keeper.HaveContext())
        return false;
    keeper->SetExpanded(bExpand);
    return true;
}

bool CSelectorHost::IsNodeExpanded(const CQBXID& id) const
{
    return m_doc.GetContextManager().IsExpandedInDefaultContext(id);
}

CNode* CSelectorHost::InsertNodeAt(CNode* pNode, CNode* pParent, int nIndex, int)
{
    if (!pNode || !pParent)
        return nullptr;
    CNode* pInserted = pParent->InsertNode(nIndex, pNode, pParent->GetActiveChildrenCollection());
    if (pInserted) {
        // One undo record per insertion, inside the caller's step if any.
        const CQBXID id = pInserted->GetID(), parentID = pParent->GetID();
        m_doc.GetUndoManager().Add(Undo::UA_INSERT, &id, &parentID);
    }
    return pInserted;
}

CNode* CSelectorHost::InsertNodeInto(CNode* pNode, CNode* pParent, int nFlags)
{
    if (!pNode || !pParent)
        return nullptr;
    // After the current item when it is a child of the parent, else first.
    CNode* pCurrent = m_selector.GetCurrentNode();
    const unsigned collection = pParent->GetActiveChildrenCollection();
    const int nIndex = pCurrent && pCurrent->GetParent() == pParent ? pParent->FindIndex(pCurrent, 0, collection) + 1 : 0;
    return InsertNodeAt(pNode, pParent, nIndex, nFlags);
}

CNode* CSelectorHost::ParentAtCurrent()
{
    CNode* pCurrent = m_selector.GetCurrentNode();
    CNode* pParent = pCurrent ? pCurrent->GetParent() : nullptr;
    return pParent ? pParent : m_doc.GetRootElement();
}

CNode* CSelectorHost::InsertNodeAtCurrent(CNode* pNode, CNode* pParent, int nFlags)
{
    CNode* pCurrent = m_selector.GetCurrentNode();
    if (!pParent)
        pParent = ParentAtCurrent();
    const int nIndex = pCurrent && pCurrent->GetParent() == pParent
                           ? pParent->FindIndex(pCurrent, 0, pParent->GetActiveChildrenCollection()) + 1
                           : pParent->GetChildrenCount(pParent->GetActiveChildrenCollection());
    return InsertNodeAt(pNode, pParent, nIndex, nFlags);
}

CNode* CSelectorHost::GetInsertionParent()
{
    // An open current item takes what comes; else its parent does.
    const CSelectorItem* pRow = m_selector.GetCurrentItem();
    if (!pRow)
        return m_doc.GetRootElement();
    if (pRow->IsExpanded() || !pRow->GetParent())
        return pRow->GetNode();
    return pRow->GetParent()->GetNode();
}

void CSelectorHost::SelectorCommand(SEL_COMMAND command, const CQBXID& id, void*)
{
    // Each of them changes the file, which a file shown read-only never takes.
    if (m_doc.IsReadOnlyMode())
        return;
    switch (command) {
    case SEL_DELETE_ITEM: {
        // Every selected item goes into the recycle bin in one undo step;
        // the file's own item stays.
        CNodeIDArray ids;
        if (m_selector.GetSelectedIDs(ids) == 0)
            ids.push_back(id);
        CNodeVector nodes;
        for (const CQBXID& selected : ids) {
            if (CNode* pNode = m_doc.GetNodeByID(selected, true, true); pNode && pNode->GetParent())
                nodes.push_back(pNode);
        }
        if (nodes.empty())
            break;
        // A window being typed in saves its text and ends its editing step
        // first, so that the deletion is a step of its own.
        if (m_beforeDelete)
            m_beforeDelete();
        m_doc.DeleteNodes(&nodes, false, false, Undo::UA_DELETE, true);
        break;
    }
    case SEL_INSERT: {
        // Nothing new goes into a recycle bin or a read-only item: the note
        // could not even be named there. The note goes beside the current
        // item, open or not (an open bin's row takes a note beside it).
        const auto* pParent = dynamic_cast<const CElement*>(ParentAtCurrent());
        if (pParent && (pParent->GetReadOnly() || pParent->GetNodeType() == NT_RECYCLE))
            break;
        CNode* pNote = m_doc.CreateNode(NT_NOTE, true);
        CNode* pInserted = pNote ? InsertNodeAtCurrent(pNote, nullptr, 0) : nullptr;
        // The new note is named in place.
        if (pInserted && m_selector.MakeCurrent(pInserted->GetID(), true) >= 0)
            m_selector.EnterEditMode();
        else if (pNote)
            m_doc.DeleteNodeRaw(pNote, false, true);
        break;
    }
    case SEL_DELETE_CELL:
        m_selector.ClearCurrentCells();
        break;
    case SEL_GRID_COLUMN:
        m_selector.DeleteCurrentColumn();
        break;
    case SEL_DELETE_LINK: {
        // The selected items leave their chains and stay where they are, in
        // one undo step. The other items of a chain keep their link, so the
        // step can bring the chain back as it was.
        CNodeIDArray ids;
        if (m_selector.GetSelectedIDs(ids) == 0)
            ids.push_back(id);
        CLinkMgr& links = m_doc.GetLinkMgr();
        CUndoManager& undo = m_doc.GetUndoManager();
        undo.Start(Undo::UA_LINK, false, false);
        bool bRemoved = false;
        for (const CQBXID& selected : ids) {
            if (!links.HaveLink(selected))
                continue;
            undo.Add(Undo::UA_LINK, &selected, nullptr);
            links.RemoveLink(selected, false);
            bRemoved = true;
        }
        undo.End(!bRemoved);
        break;
    }
    case SEL_CONTROL_UP:
    case SEL_CONTROL_DOWN:
    case SEL_CONTROL_LEFT:
    case SEL_CONTROL_RIGHT: {
        // Ctrl and an arrow move the selection among the rows.
        using Move = CSelectorWnd::MoveCommand;
        const Move move = command == SEL_CONTROL_UP     ? Move::Up
                          : command == SEL_CONTROL_DOWN ? Move::Down
                          : command == SEL_CONTROL_LEFT ? Move::Left
                                                        : Move::Right;
        m_selector.OnMove(move);
        break;
    }
    default:
        _brtrace_("quillbox: Selector command %d not handled yet (%s)\n", static_cast<int>(command),
                  id.GetIDString().c_str());
        break;
    }
}

}  // namespace quillbox
