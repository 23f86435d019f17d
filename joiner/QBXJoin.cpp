/*
 * Builds one item out of several. Join reduces the kinds of all items to one output kind, creates
 * an item of that kind and passes the inputs in vector order to DoJoin, whose overloads lead from
 * the general node to a topic or note and on to the stored text. Inputs are only read until all
 * have been taken in, so a failure on the way leaves them as they were. Only then, and only with
 * insertion, does the tree change, inside one undo bracket. CanJoin and ConfirmJoin are separate
 * questions for the caller; Join asks neither.
 */
#include "joiner/QBXJoin.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/Element.h"
#include "platform/ui/prompt.h"

#include <cstdio>

// Gives the kind that two items make together, or 0 for none. Databases and forms mix freely and
// always give a database, so this test comes before the one that refuses unequal kinds.
NODETYPE CQBXJoin::GetOutputNodeType(NODETYPE a, NODETYPE b)
{
    auto isFormBase = [](NODETYPE t) { return t == NT_DATABASE || t == NT_FORM; };
    if (isFormBase(a) && isFormBase(b))
        return NT_DATABASE;
    if (a != b)
        return static_cast<NODETYPE>(0);
    switch (a) {
    case NT_TOPIC:
    case NT_NOTE:
    case NT_DELIVERY:
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11:
        return a;
    default:
        return static_cast<NODETYPE>(0);
    }
}

// Carries the result for the first pair on to each further item: three forms give NT_DATABASE,
// then NT_DATABASE with NT_FORM gives NT_DATABASE again. Two topics and a note end at 0, which
// stops the loop. The first two entries must not be null; later null entries are passed over.
NODETYPE CQBXJoin::GetOutputNodeType(const CNodeVector& nodes) const
{
    if (nodes.size() < 2 || !nodes[0] || !nodes[1])
        return static_cast<NODETYPE>(0);
    NODETYPE type = GetOutputNodeType(nodes[0]->GetNodeType(), nodes[1]->GetNodeType());
    for (std::size_t i = 2; i < nodes.size() && type != 0; ++i) {
        if (nodes[i])
            type = GetOutputNodeType(type, nodes[i]->GetNodeType());
    }
    return type;
}

// One read-only item refuses the whole set, since a join with insertion removes its inputs from
// the tree. Null entries are skipped here, but one in the first two places still gives 0 through
// GetOutputNodeType.
int CQBXJoin::CanJoin(const CNodeVector& nodes) const
{
    for (const CNode* pNode : nodes) {
        if (!pNode)
            continue;
        const auto* pElement = dynamic_cast<const CElement*>(pNode);
        if (!pElement || pElement->IsReadOnly())
            return 0;
    }
    return GetOutputNodeType(nodes) != 0 ? 1 : 0;
}

bool CQBXJoin::ConfirmJoin(CNode* pFirst, CNode* pSecond)
{
    const auto* pA = dynamic_cast<const CElement*>(pFirst);
    if (!pA || !dynamic_cast<const CElement*>(pA->GetParent()))
        return false;
    const auto* pB = dynamic_cast<const CElement*>(pSecond);
    if (!pB)
        return false;
    // snprintf cuts a longer question at 255 characters and still ends it with a null. The plural
    // is just the kind's name with an "s".
    char text[256];
    if (pA->GetNodeType() == pB->GetNodeType())
        std::snprintf(text, sizeof text, "Join two %ss?", pA->NodeTypeName().c_str());
    else
        std::snprintf(text, sizeof text, "Join %s and %s?", pA->NodeTypeName().c_str(), pB->NodeTypeName().c_str());
    return AfxMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

int CQBXJoin::DoJoin(CMsgData* pTarget, const CMsgData* pSource, int nFirst, const char* pCaption)
{
    if (!pTarget || !pSource)
        return 0;
    // The first text is copied whole, so no delimiter line stands before it.
    if (nFirst) {
        pTarget->CopyData(*pSource);
        return 1;
    }
    std::string separator;
    if (m_pQBX && m_pQBX->GetOptions())
        m_pQBX->GetOptions()->GetText("EditorGroup", "NoteDelimiter", separator);
    // With the delimiter "--- " and the caption "Second" the separator is "--- Second".
    separator += pCaption ? pCaption : "";
    // A rich text joins only through an editor; where none took it, the
    // join fails rather than drop the second text with its item.
    const std::size_t nBefore = pTarget->GetStoredBuffer().GetBufferSize();
    pTarget->Join(*pSource, separator);
    // An unchanged stored size means that nothing was added. An empty source cannot change it and
    // so counts as joined.
    return pSource->IsEmpty() || pTarget->GetStoredBuffer().GetBufferSize() != nBefore ? 1 : 0;
}

// The first topic needs no special treatment: its children are appended like those of the later
// ones.
int CQBXJoin::DoJoin(CTopicNode* pTarget, const CTopicNode* pSource, int)
{
    return pTarget->AppendChildren(*pSource, nullptr) ? 1 : 0;
}

int CQBXJoin::DoJoin(CNoteNode* pTarget, const CNoteNode* pSource, int nFirst)
{
    return DoJoin(&pTarget->GetData(), &pSource->GetData(), nFirst, pSource->GetCaption().c_str());
}

// Picks the overload by the target's class. The source must have the matching class and also
// exactly the plain kind, because the cast alone would accept a derived class too.
int CQBXJoin::DoJoin(CNode* pTarget, const CNode* pSource, int nFirst)
{
    if (auto* pTopic = dynamic_cast<CTopicNode*>(pTarget)) {
        const auto* pFrom = dynamic_cast<const CTopicNode*>(pSource);
        return pFrom && pSource->GetNodeType() == NT_TOPIC ? DoJoin(pTopic, pFrom, nFirst) : 0;
    }
    if (auto* pNote = dynamic_cast<CNoteNode*>(pTarget)) {
        const auto* pFrom = dynamic_cast<const CNoteNode*>(pSource);
        return pFrom && pSource->GetNodeType() == NT_NOTE ? DoJoin(pNote, pFrom, nFirst) : 0;
    }
    // Deliveries, e-mails and databases do not join yet.
    return 0;
}

CNode* CQBXJoin::Join(CNodeVector& nodes, bool bInsert)
{
    const NODETYPE type = GetOutputNodeType(nodes);
    if (type == 0 || !m_pQBX)
        return nullptr;
    auto* pNew = dynamic_cast<CElement*>(m_pQBX->CreateNode(type, true));
    if (!pNew)
        return nullptr;
    std::string caption;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        CNode* pEntry = nodes[i];
        if (!pEntry)
            continue;
        if (!DoJoin(pNew, pEntry, i == 0 ? 1 : 0)) {
            // The half-filled item is discarded here, as it is not in the tree and the caller gets
            // no pointer to it.
            m_pQBX->DiscardNewNode(pNew);
            return nullptr;
        }
        if (const auto* pElement = dynamic_cast<const CElement*>(pEntry)) {
            // Topics string their captions together with nothing between, so "A", "B" and "C" give
            // "ABC"; other kinds keep the first item's caption.
            if ((type == NT_TOPIC || i == 0) && !pElement->GetCaption().empty())
                caption += pElement->GetCaption();
            // The flags of all items add up, and the highest to-do level among them wins.
            CElementFlags flags = pElement->GetElementFlags();
            pNew->AddElementFlags(flags);
            if (pElement->GetTodoLevel() > pNew->GetTodoLevel())
                pNew->SetTodoLevel(pElement->GetTodoLevel());
        }
    }
    pNew->SetCaption(caption);
    // The caller now holds an item outside the tree and has to insert it or discard it through the
    // document.
    if (!bInsert)
        return pNew;
    // Recording: the removals come as the deletion manager's records.
    CUndoBracket undo(&m_pQBX->GetUndoManager(), Undo::UA_JOIN, true);
    // Inserted before the removals, while the first item can still tell its index. In "before, A,
    // B, C" that index is 1, so the new item pushes A to 2 and keeps its place when A, B and C go.
    if (CNode* pFirst = nodes[0]; pFirst && pFirst->GetParent()) {
        CNode* pParent = pFirst->GetParent();
        const int nIndex = pParent->FindIndex(pFirst, 0, 0);
        pParent->InsertNode(nIndex < 0 ? 0 : nIndex, pNew, 0);
        const CQBXID newID = pNew->GetID(), parentID = pParent->GetID();
        m_pQBX->GetUndoManager().Add(Undo::UA_INSERT, &newID, &parentID);
    }
    for (CNode* pEntry : nodes) {
        if (pEntry && pEntry->GetParent())
            m_pQBX->DeleteNode(pEntry->GetID(), false, true, Undo::UA_DELETE);
    }
    return pNew;
}
