/*
 * Answers which children a topic takes and blocks operations that make no sense on the two special
 * items. Those functions raise, which logs and throws, and need no return statement because Raise
 * does not return.
 */
#include "corestore/TopicNode.h"

#include "corestore/ItemKinds.h"
#include "corestore/Raise_p.h"

bool CTopicNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::TopicAccepts(type, "CTopicNode", false);
}

bool CSentItemsNode::FillFrom(const CNode&, const CCopyingNodesOptions*)
{
    corestore::Raise("FALSE", nullptr, "SentItemsNode", __LINE__);
}

bool CSentItemsNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, "SentItemsNode", __LINE__);
}

bool CSentItemsNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!pOther)
        corestore::Raise("NULL != pNode", nullptr, "SentItemsNode", __LINE__);
    // Identity is tested before depth, so an item is similar to itself even in a shallow
    // comparison. Two different items can only be similar in a deep one, which the topic class
    // decides.
    if (pOther == this)
        return true;
    if (!bDeep)
        return false;
    return CTopicNode::IsSimilarTo(pOther, bDeep, bStrict);
}

bool CQBXMainNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, "QBXMainNode", __LINE__);
}

bool CQBXMainNode::CanCopyNodeData(const CNode&)
{
    corestore::Raise("FALSE", nullptr, "QBXMainNode", __LINE__);
}
