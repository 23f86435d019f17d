// CInboxNode: the Inbox, item kind NT_INBOX ("Inbox"): a topic that the
// document remembers as the place of received mail that no container took
// (CQBX::GetInbox). It is never filled from or compared with another item.
// The thread that owns the model uses it.
#pragma once

#include "corestore/kinds/TopicNode.h"

class CInboxNode : public CTopicNode {
public:
    using CTopicNode::CTopicNode;
    CNode* Duplicate() const override { return new CInboxNode(*this); }
    NODETYPE GetNodeType() const override { return NT_INBOX; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Inbox"; }
    // Raise "FALSE" (source "InboxNode").
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
};
