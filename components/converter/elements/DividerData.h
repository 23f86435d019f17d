// CDividerData: the divider line of a topic in the previous generation's
// data files (old type code 45), converted into a current divider and back.
// Runs on the converting thread.
//
// Its record: below version 85 none at all (the divider has no caption);
// from 85 the item base's record and a 32-bit value, written as 0 and
// ignored when read.
#pragma once

#include "components/converter/elements/ElementData.h"

namespace old_qb {

class CDividerData : public CElementData {
    QBX_DECLARE_SERIAL(CDividerData)
public:
    CDividerData() = default;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 45; }
    CString GetTypeName() const override { return "Divider"; }
    bool CanBeDefault() const override { return true; }
    int GetDefaultIndex() const override { return 10; }

    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
};

}  // namespace old_qb
