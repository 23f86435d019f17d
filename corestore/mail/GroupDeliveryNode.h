// CGroupDeliveryNode: the group delivery, item kind NT_GROUP_DELIVERY ("Group
// Delivery"): a named list of addressees (deliveries, other groups or bare
// addresses), notes and two switches: whether mail to the group goes out as
// a single message and whether the group is in the address book. It is no
// mail container. The thread that owns the model uses it.
//
// Content (behind the element's): text notes, then the members (int32 n, n
// entries of CDeliveryItem). Extra data, up to stream version 1102: one byte
// of switches (bit 0 in the address book, bit 1 single message) and the
// name; from 1103 the item tree's PBGroupDeliveryData block (the same byte
// as its flags).
#pragma once

#include "corestore/mail/DeliveryItemList.h"
#include "corestore/tree/Element.h"

#include <string>

class CGroupDeliveryNode : public CElement {
public:
    CGroupDeliveryNode();
    explicit CGroupDeliveryNode(const CQBXID& id);
    // Loads the source first; the members are deep copies.
    CGroupDeliveryNode(const CGroupDeliveryNode& other);

    CNode* Duplicate() const override { return new CGroupDeliveryNode(*this); }
    NODETYPE GetNodeType() const override { return NT_GROUP_DELIVERY; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    bool FillSearchKeyBody(CSearchKey& key) override;
    std::string NodeTypeName() const override { return "Group Delivery"; }
    int GetSearchElementType() const override { return 3; }
    int GetSearchContentType() const override { return 2; }
    bool IsChildCompatible(NODETYPE type) const override;

    // Loading on demand; a change notifies (QN_ITEM_SETTINGS).
    std::string GetNotes() const;
    void SetNotes(const std::string& text);
    // Part of the extra data: nothing is loaded.
    const std::string& GetName() const { return m_csName; }
    void SetName(const std::string& text);
    // Loading on demand.
    CDeliveryItemList& GetRecipients();
    const CDeliveryItemList& GetRecipients() const;
    bool GetSingleMessageFlag() const { return m_bSingleMessage; }
    void SetSingleMessageFlag(bool on);
    bool GetIncludeToAB() const { return m_bIncludeToAB; }
    void SetIncludeToAB(bool on);
    // The byte of the stored form (bit 0 in the address book, bit 1 single
    // message) and its reading.
    BYTE GetStoredSwitches() const;
    void SetStoredSwitches(BYTE switches);
    void SetStoredName(const std::string& name) { m_csName = name; }

    // The element's, the addresses in the notes, the members' references.
    void CollectEMails(CStringSet& out) const override;
    // The caption, else the name.
    std::string GetTextForDisplayCaption(bool bQuote) const override;
    // The element's; a first caption also names an unnamed group.
    void SetCaption(const std::string& caption) override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CGroupDeliveryNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;

    static bool CanCopyNodeData(const CNode& source);

protected:
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

private:
    void Initialize();
    void Copy(const CGroupDeliveryNode& other);
    void Changed() { OnContentChanged(QN_ITEM_SETTINGS, nullptr); }
    bool SameGroup(const CGroupDeliveryNode& other) const;

    std::string m_csNotes;
    std::string m_csName;
    CDeliveryItemList m_Recipients;
    bool m_bSingleMessage = false;
    bool m_bIncludeToAB = true;
};
