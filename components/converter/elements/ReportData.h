// CReportData: the report of the previous generation (old type code 19), a
// form whose fields hold the report's parts by caption: "Marker", "Report
// Text", "Destination" (a list field: "Printer", "Selector", "Clipboard",
// "E-Mail") and, for mail, "To", "CC", "BCC" and "Subject". It becomes a
// current report with those parts; its fields become no items. Runs on the
// converting thread.
//
// The report's part, after the form's: from version 76 a byte whose bits
// 0-3 tell which of four field references follow (archive object
// references of old fields), then each of them. They are kept with the
// record and not used; an exported report writes none.
//
// Exported, a current report becomes such a form: the fields Marker,
// Report Text (its text in the old note format, without embedded objects),
// Destination (the list, the report's entry chosen) and, for a report sent
// by mail, To, CC, BCC and Subject.
#pragma once

#include "components/converter/elements/FormData.h"

#include <array>

namespace old_qb {

class CReportData : public CFormData {
    QBX_DECLARE_SERIAL(CReportData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 19; }
    CString GetTypeName() const override { return "Report"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The fields are recorded as converted; none becomes an item.
    HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertChildrenIn(CQBX&, CNode*) override { return S_OK; }

    // The destination that a Destination field's text names: "Printer" 1,
    // "Selector" 2, "Clipboard" 3, "E-Mail" 4, any other text 1.
    static int DestinationOfText(const std::string& text);

    // Read with the record; not owned (the fields are the form's children).
    std::array<CObject*, 4> m_FieldRefs{};
};

}  // namespace old_qb
