// The mail items' blocks of the item tree (PBEmail with its PBMessage,
// PBDeliveryData, PBGroupDeliveryData, PBEmailFilterData, PBLocalMailData):
// what their node streams of the older layout carry as common extra data,
// written from the items and read back into them as stored, without events.
// The tree serializer's visitors of the item kinds derive from these and
// treat the other kinds. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/ItemVisitor.h"

class PBElement;

namespace mailblocks {

// Writes a mail item's block into the record; the record lives as long as
// the writer.
class CMailBlockWriter : public CConstItemVisitor {
public:
    explicit CMailBlockWriter(PBElement& record) : m_Record(record) {}

    void Visit(const CEmailNode& email) override;
    void Visit(const CDeliveryNode& delivery) override;
    void Visit(const CGroupDeliveryNode& group) override;
    void Visit(const CEmailFilterNode& filter) override;
    void Visit(const CLocalMailNode& localMail) override;

protected:
    PBElement& m_Record;
};

// Reads a mail item's block when the record has one; the record lives as
// long as the reader.
class CMailBlockReader : public CItemVisitor {
public:
    explicit CMailBlockReader(const PBElement& record) : m_Record(record) {}

    void Visit(CEmailNode& email) override;
    void Visit(CDeliveryNode& delivery) override;
    void Visit(CGroupDeliveryNode& group) override;
    void Visit(CEmailFilterNode& filter) override;
    void Visit(CLocalMailNode& localMail) override;

protected:
    const PBElement& m_Record;
};

}  // namespace mailblocks
