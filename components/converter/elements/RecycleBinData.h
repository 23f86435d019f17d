// The previous generation's recycle bin (old type code 43): a collection of
// deleted items that also says whether it is the active bin, the one the
// next deletion goes into. It becomes a current recycle bin, the active
// one made the document's active bin, and back. Runs on the converting
// thread.
//
// Record: the collection's, then from 74 a byte (bit 0: the active bin).
#pragma once

#include "components/converter/elements/CollectionData.h"

namespace old_qb {

class CRecycleBin : public CCollectionData {
    QBX_DECLARE_SERIAL(CRecycleBin)
public:
    CRecycleBin() = default;
    ~CRecycleBin() override;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 43; }
    CString GetTypeName() const override { return "Recycle Bin"; }
    bool CanBeDefault() const override { return false; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    // Whether this bin is the conversion's active bin.
    bool IsActive() const;
};

}  // namespace old_qb
