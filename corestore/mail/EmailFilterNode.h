// CEmailFilterNode: the e-mail filter, item kind NT_EMAIL_FILTER ("E-Mail
// Filter"): a mail container that takes a received message when the chosen
// header fields and the body satisfy its rule (CFilterRuleParser), with a
// reply text for an automatic reply and a list of recipients for automatic
// forwarding. The thread that owns the model uses it.
//
// Content (behind the container's): texts rule and reply, then the forward
// list (CDeliveryItemList). Extra data, up to stream version 1102: int32
// the flag word (group bits 0xA000000 included); from 1103 the item tree's
// PBEmailFilterData block.
#pragma once

#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/tree/Flags.h"

#include <string>

class CEmailFilterNode : public CEmailContainer {
public:
    static constexpr unsigned long FF_MATCH_CASE = 0xa000001;
    static constexpr unsigned long FF_SECOND_MATCH = 0xa000002;
    static constexpr unsigned long FF_TEST_TO = 0xa000004;
    static constexpr unsigned long FF_TEST_CC = 0xa000008;
    static constexpr unsigned long FF_TEST_FROM = 0xa000010;
    static constexpr unsigned long FF_TEST_REPLY_TO = 0xa000020;
    static constexpr unsigned long FF_TEST_BODY = 0xa000040;
    static constexpr unsigned long FF_TEST_SUBJECT = 0xa000080;
    static constexpr unsigned long FF_ACCEPT_ON_TRUE = 0xa000100;
    static constexpr unsigned long FF_FORWARD = 0xa000200;
    static constexpr unsigned long FF_REPLY = 0xa000400;
    static constexpr unsigned long kFilterFlagsGroup = 0xa000000;

    CEmailFilterNode();
    explicit CEmailFilterNode(const CQBXID& id);
    // Loads the source first.
    CEmailFilterNode(const CEmailFilterNode& other);

    CNode* Duplicate() const override { return new CEmailFilterNode(*this); }
    NODETYPE GetNodeType() const override { return NT_EMAIL_FILTER; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    bool FillSearchKeyBody(CSearchKey& key) override;
    std::string NodeTypeName() const override { return "E-Mail Filter"; }
    int GetSearchElementType() const override { return 4; }
    int GetSearchContentType() const override { return 3; }
    bool IsChildCompatible(NODETYPE type) const override;

    // Loading on demand; a change notifies (QN_ITEM_SETTINGS).
    std::string GetText() const;
    void SetText(const std::string& text);
    std::string GetReplyText() const;
    void SetReplyText(const std::string& text);
    CDeliveryItemList& GetForwardRecipients();
    const CDeliveryItemList& GetForwardRecipients() const;

    const CEmailFilterNodeFlags& GetEmailFilterFlags() const { return m_Flags; }
    unsigned long GetEmailFilterFlagsDWORD() const { return m_Flags.GetFlags(); }
    bool IsFilterFlag(unsigned long flag) const { return m_Flags.IsFlagOn(flag); }
    void SetFilterFlag(unsigned long flag, bool on);
    // 0 accepts on a true rule, 1 on a false one.
    int GetMatchType() const { return IsFilterFlag(FF_ACCEPT_ON_TRUE) ? 0 : 1; }
    void SetMatchType(int type) { SetFilterFlag(FF_ACCEPT_ON_TRUE, type == 0); }
    bool GetForwardAction() const { return IsFilterFlag(FF_FORWARD); }
    void SetForwardAction(bool on) { SetFilterFlag(FF_FORWARD, on); }
    bool GetReplyAction() const { return IsFilterFlag(FF_REPLY); }
    void SetReplyAction(bool on) { SetFilterFlag(FF_REPLY, on); }
    // The word as stored (group bits included), put in place silently.
    void SetStoredFilterFlags(unsigned long word);

    // The rule over the fields the flags choose; false when not enabled, for
    // an empty rule, and (inverted without FF_ACCEPT_ON_TRUE) otherwise the
    // rule's value.
    bool AcceptMessage(const CMessage* pMessage, bool bEnabled) override;
    // The texts the rule is evaluated over, as gathered from the message (not
    // upper-cased).
    std::vector<std::string> GatherTexts(const CMessage& message) const;

    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CEmailFilterNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;

    // A source of kind NT_EMAIL_FILTER; for others the trace and false.
    static bool CanCopyNodeData(const CNode& source);
    // From another filter only, with copies of its children.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;

protected:
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

private:
    void Initialize();
    void Copy(const CEmailFilterNode& other);

    std::string m_csText;
    std::string m_csReplyText;
    CDeliveryItemList m_ForwardRecipients;
    CEmailFilterNodeFlags m_Flags;
};
