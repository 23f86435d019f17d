#include "corestore/events/QBEvObj.h"

#include "corestore/tree/Node.h"
#include "corestore/tree/NodeVector.h"
#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "QBEvObj";
}  // namespace

QBX_IMPLEMENT_FIXED_ALLOC(CQBEvWnd, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvNode, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvLink, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvIDs, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvFolder, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvID, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvSelection, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvUndo, kQBXPoolBlockSize)
QBX_IMPLEMENT_FIXED_ALLOC(CQBEvTree, kQBXPoolBlockSize)

CQBEvObj::~CQBEvObj() = default;

CQBEvNode::CQBEvNode(CNode* pNode, CNode* pMainNode, CNode* pMainParentNode)
    : CQBEvObj(EOT_NODE), m_pNode(pNode), m_pMainNode(pMainNode), m_pMainParentNode(pMainParentNode)
{
    if (pNode)
        m_NodePath.CreateNodePath(pNode);
}

CQBEvNode::~CQBEvNode() = default;

void CQBEvNode::SetNode(CNode* pNode)
{
    m_pNode = pNode;
    if (pNode)
        m_NodePath.CreateNodePath(pNode);
}

const std::vector<CNode*>& CQBEvNode::GetSubtree()
{
    if (!m_pSubtree) {
        m_pSubtree = std::make_unique<std::vector<CNode*>>();
        if (m_pNode)
            *m_pSubtree = CNodeVector(*m_pNode);
        else
            _brassert_("m_pNode", kSource, __LINE__);
    }
    return *m_pSubtree;
}

const std::vector<CNode*>& CQBEvNode::GetAllNodes()
{
    if (!m_pAllNodes) {
        if (m_pMainNode) {
            auto pTree = std::make_unique<CNodeVector>(*m_pMainNode);
            m_pAllNodes = std::make_unique<std::vector<CNode*>>(std::move(*pTree));
        } else {
            m_pAllNodes = std::make_unique<std::vector<CNode*>>();
            if (m_pNode)
                m_pAllNodes->push_back(m_pNode);
            else
                _brassert_("m_pNode", kSource, __LINE__);
        }
    }
    return *m_pAllNodes;
}

CPropertyList<ELEM_PROPERTY>& CQBEvNode::GetPropertyList()
{
    if (!m_pPropertyList)
        m_pPropertyList = std::make_unique<CPropertyList<ELEM_PROPERTY>>();
    return *m_pPropertyList;
}

CQBEvUndo::CQBEvUndo(Undo::UndoAction action, const CQBXID* pID1, const CQBXID* pID2)
    : CQBEvObj(EOT_UNDO), m_Action(action)
{
    if (pID1)
        m_ID1 = *pID1;
    else
        _brassert_("pID1", kSource, __LINE__);
    if (pID2)
        m_ID2 = *pID2;
}
