// The mail items' blocks of the item tree (PBEmail with its PBMessage,
// PBDeliveryData, PBGroupDeliveryData, PBEmailFilterData, PBLocalMailData):
// what their node streams of the older layout carry as common extra data,
// written from the items and read back into them as stored, without events.
// The tree serializer calls these for every item. The thread that owns the
// model uses them.
#pragma once

class CElement;
class PBElement;

namespace mailblocks {

// Writes the item's block; false for an item that is no mail item with a
// block (the caller handles it).
bool WriteBlock(const CElement* pItem, PBElement& record);
// Reads the item's block when the record has one; false for an item that is
// no mail item with a block.
bool ReadBlock(const PBElement& record, CElement* pItem);

}  // namespace mailblocks
