/*
 * Holds the out-of-line parts of the model's event objects: their fixed-block allocators,
 * destructors, and the little work they do themselves.
 */
#include "corestore/QBEvObj.h"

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

CQBEvNode::~CQBEvNode() = default;

// The list is made at the first call and owned by the event; later calls return the same one. The
// reference must not outlive the event.
CPropertyList<ELEM_PROPERTY>& CQBEvNode::GetPropertyList()
{
    if (!m_pPropertyList)
        m_pPropertyList = std::make_unique<CPropertyList<ELEM_PROPERTY>>();
    return *m_pPropertyList;
}

CQBEvUndo::CQBEvUndo(Undo::UndoAction action, const CQBXID* pID1, const CQBXID* pID2)
    : CQBEvObj(EOT_UNDO), m_Action(action)
{
    // The first identifier is required: null is logged and leaves m_ID1 at its default. The second
    // is optional, and null passes silently.
    if (pID1)
        m_ID1 = *pID1;
    else
        _brassert_("pID1", kSource, __LINE__);
    if (pID2)
        m_ID2 = *pID2;
}
