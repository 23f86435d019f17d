// CRecipientsNode: the base of items that carry recipient fields, To, CC
// and BCC, each one header text (messages above all, CMessage). The kind
// that derives from it keeps the fields; this class collects their e-mail
// addresses. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Element.h"

#include <string>

class CRecipientsNode : public CElement {
public:
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    virtual std::string GetTo() const = 0;
    virtual void SetTo(const std::string& text) = 0;
    virtual std::string GetCC() const = 0;
    virtual void SetCC(const std::string& text) = 0;
    virtual std::string GetBCC() const = 0;
    virtual void SetBCC(const std::string& text) = 0;

    // The element's addresses, then those found in To, CC and BCC, in that
    // order.
    void CollectEMails(CStringSet& out) const override;

protected:
    CRecipientsNode() = default;
    explicit CRecipientsNode(const CQBXID& id) : CElement(id) {}
    CRecipientsNode(const CRecipientsNode& other) = default;
};
