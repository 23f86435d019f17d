#include "host/quillbox/SelectorHost.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/Undo.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeVector.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorWnd.h"

namespace quillbox {

CSelectorHost::CSelectorHost(CSelectorWnd& selector, CQBX& doc) : m_selector(selector), m_doc(doc)
{
    if (CNode* pRoot = m_doc.GetRootElement())
        m_expanded.insert(pRoot->GetID());
    m_selector.SetDocument(this);
    m_selector.AddEventRecipient(this);
    m_selector.RebuildAll(true);
}

CSelectorHost::~CSelectorHost()
{
    m_selector.RemoveEventRecipient(this);
    m_selector.Clear();
    m_selector.SetDocument(nullptr);
}

void CSelectorHost::MakeNodeCurrent(const CQBXID& id)
{
    m_selector.MakeCurrent(id, true);
}

bool CSelectorHost::SetNodeExpanded(CNode* pNode, bool bExpand)
{
    if (!pNode)
        return false;
    if (bExpand)
        m_expanded.insert(pNode->GetID());
    else
        m_expanded.erase(pNode->GetID());
    return true;
}

bool CSelectorHost::IsNodeExpanded(const CQBXID& id) const
{
    return m_expanded.count(id) != 0;
}

CNode* CSelectorHost::InsertNodeAt(CNode* pNode, CNode* pParent, int nIndex, int)
{
    if (!pNode || !pParent)
        return nullptr;
    return pParent->InsertNode(nIndex, pNode, pParent->GetActiveChildrenCollection());
}

CNode* CSelectorHost::InsertNodeInto(CNode* pNode, CNode* pParent, int)
{
    return pNode && pParent ? pParent->AddNode(pNode) : nullptr;
}

CNode* CSelectorHost::InsertNodeAtCurrent(CNode* pNode, CNode* pParent, int nFlags)
{
    CNode* pCurrent = m_selector.GetCurrentNode();
    if (!pParent && pCurrent)
        pParent = pCurrent->GetParent();
    if (!pParent)
        pParent = m_doc.GetRootElement();
    const int nIndex = pCurrent && pCurrent->GetParent() == pParent
                           ? pParent->FindIndex(pCurrent, 0, pParent->GetActiveChildrenCollection()) + 1
                           : pParent->GetChildrenCount(pParent->GetActiveChildrenCollection());
    return InsertNodeAt(pNode, pParent, nIndex, nFlags);
}

CNode* CSelectorHost::GetInsertionParent()
{
    CNode* pCurrent = m_selector.GetCurrentNode();
    return pCurrent ? pCurrent : m_doc.GetRootElement();
}

void CSelectorHost::SelectorCommand(SEL_COMMAND command, const CQBXID& id, void*)
{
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
        if (!nodes.empty())
            m_doc.DeleteNodes(&nodes, false, false, Undo::UA_DELETE, true);
        break;
    }
    case SEL_INSERT: {
        CNode* pNote = m_doc.CreateNode(NT_NOTE, true);
        CNode* pInserted = pNote ? InsertNodeAtCurrent(pNote, nullptr, 0) : nullptr;
        if (pInserted)
            m_selector.MakeCurrent(pInserted->GetID(), true);
        else if (pNote)
            m_doc.DeleteNodeRaw(pNote, false, true);
        break;
    }
    default:
        _brtrace_("quillbox: Selector command %d not handled yet (%s)\n", static_cast<int>(command),
                  id.GetIDString().c_str());
        break;
    }
}

}  // namespace quillbox
