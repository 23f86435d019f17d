// An item of another kind made from an item, which stays as it was, as both
// faces offer it (qbx convert, the desktop's Change Kind...): the kinds
// offered, the checks that refuse one in words, and the making.
#pragma once

#include "corestore/tree/NodeType.h"

#include <span>
#include <string>

class CElement;
class CNode;

namespace qbxhost {

struct SKindName {
    const char* name;   // as the command line names it
    NODETYPE type;
};

// The kinds an item can be changed into.
std::span<const SKindName> GetKindChangeTargets();

// "a note", "an email".
std::string WithArticle(const std::string& kind);

// Why the parent, named so in the text, could not take one more item with
// the item's levels below it; empty when it can (null: an item with none).
std::string WhyNoRoomBelow(const CElement& parent, const std::string& parentName, const CNode* pItem);

// An item of the kind made from the item (named so in the texts), placed
// under the parent at the index; the item stays as it was. A refusal or
// failure leaves the tree as it was and says why.
struct SKindChange {
    CNode* pMade = nullptr;
    bool bPartial = false;   // what the kind cannot hold became captions or was left out
    std::string error;
};
// Empty when an item of the kind can be made from the item under the parent.
std::string WhyKindChangeRefused(const CElement& item, const std::string& itemName, const CElement& parent,
                                 const std::string& parentName, const SKindName& kind);
SKindChange ChangeKind(CElement& item, const std::string& itemName, CElement& parent, const std::string& parentName,
                       int index, const SKindName& kind);

}  // namespace qbxhost
