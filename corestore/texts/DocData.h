// CDocData: the base of item texts, a content part that can be duplicated
// and copied from another text of its class. CDocDataOwner: the second base
// of items that own one. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/Content.h"

class CDocData : public CContent {
public:
    // A new text of the same class with this one's content; null in the base.
    virtual CDocData* Duplicate() const { return nullptr; }
    // Whether Copy takes the other text.
    virtual bool CanCopy(const CDocData& other) const = 0;
    // Takes the other text's content; false when it is of another class.
    virtual bool Copy(const CDocData& other) = 0;
};

class CDocDataOwner {
public:
    // The owned text, or null.
    virtual const CDocData* GetDocData() const = 0;
    CDocData* GetDocData() { return const_cast<CDocData*>(static_cast<const CDocDataOwner*>(this)->GetDocData()); }
    // The text's Copy of the other; raises "NULL != pDocData" without a text.
    bool CopyDocData(const CDocData& other);

protected:
    ~CDocDataOwner() = default;
};
