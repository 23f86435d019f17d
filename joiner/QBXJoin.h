// CQBXJoin: joins items of one kind into a new item that takes the first
// one's place: topics collect the captions and the children of all, notes
// their texts one after the other with a delimiter line naming each. The
// new item and the removal of the joined ones are one undo step "Join".
// Kinds whose joining is not built give null and make nothing.
// User-interface thread only.
#pragma once

#include "corestore/tree/NodeType.h"
#include "corestore/tree/NodeVector.h"

class CQBX;
class CNode;
class CTopicNode;
class CNoteNode;
class CMsgData;

class CQBXJoin {
public:
    explicit CQBXJoin(CQBX* pQBX) : m_pQBX(pQBX) {}

    // 1 when the items can be joined, else 0.
    int CanJoin(const CNodeVector& nodes) const;
    // Asks the user ("Join two Notes?"); false without asking when the
    // first item has no element parent.
    static bool ConfirmJoin(CNode* pFirst, CNode* pSecond);
    // The new item, or null. With insertion it stands where the first item
    // stood and the joined items leave the tree, in one undo step;
    // without, it stands outside the tree and nothing else changes.
    CNode* Join(CNodeVector& nodes, bool bInsert);

protected:
    NODETYPE GetOutputNodeType(const CNodeVector& nodes) const;
    static NODETYPE GetOutputNodeType(NODETYPE a, NODETYPE b);
    int DoJoin(CNode* pTarget, const CNode* pSource, int nFirst);
    int DoJoin(CTopicNode* pTarget, const CTopicNode* pSource, int nFirst);
    int DoJoin(CNoteNode* pTarget, const CNoteNode* pSource, int nFirst);
    int DoJoin(CMsgData* pTarget, const CMsgData* pSource, int nFirst, const char* pCaption);

private:
    CQBX* m_pQBX;
};
