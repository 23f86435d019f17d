// CAttachmentData: the attachment item of the previous generation (type
// code 30): an item whose file is its own attachment on the conversion's
// list, named by the item base's attachment identifier (from 88 the item
// base carries it; below 88 the item's record does). It becomes a current
// attachment item with the file's names and bytes, and back. Runs on the
// converting thread.
//
// | version  | field                                               | bytes |
// |----------|-----------------------------------------------------|-------|
// | from 88  | a value, written as 0 and not read                  | 4     |
// | below 88 | attachment flag; when set, the file's record follows | 1     |
// | from 82  | the page file name                                  | var   |
#pragma once

#include "components/converter/elements/ElementData.h"

namespace old_qb {

class CAttachmentData : public CElementData {
    QBX_DECLARE_SERIAL(CAttachmentData)
public:
    CAttachmentData() = default;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 30; }
    CString GetTypeName() const override { return "Attachment"; }
    bool IsSizeInCells() const override { return false; }

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    // The name the file had in an old web page's folder; kept, not used.
    CString m_strPageFileName;
};

}  // namespace old_qb
