/*
 * Refuses to fill an Inbox from another item or to compare it, raising in both cases.
 */
#include "corestore/mail/InboxNode.h"

#include "corestore/Raise_p.h"

bool CInboxNode::FillFrom(const CNode&, const CCopyingNodesOptions*)
{
    corestore::Raise("FALSE", nullptr, "InboxNode", __LINE__);
}

bool CInboxNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, "InboxNode", __LINE__);
}
