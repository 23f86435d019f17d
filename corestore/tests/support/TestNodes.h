// Items for model tests that need real nodes without a document's factory:
// a plain topic-like element that any test may make, copy and link into
// small trees by hand. Main thread of the test only.
#pragma once

#include "corestore/tree/Element.h"

namespace testsupport {

class CTestElement : public CElement {
public:
    CTestElement() = default;
    explicit CTestElement(const CQBXID& id) : CElement(id) {}
    CTestElement(const CTestElement& other) = default;

    CNode* Duplicate() const override { return new CTestElement(*this); }
    NODETYPE GetNodeType() const override { return NT_TOPIC; }
    bool IsChildCompatible(NODETYPE) const override { return true; }

    // Links a child in at the end without any document (no events).
    void AdoptChild(CNode* pChild)
    {
        GetChildren(0).AddRaw(&pChild, 1);
        pChild->SetParent(this);
    }
};

}  // namespace testsupport
