#include "components/converter/elements/DividerData.h"

#include "components/converter/ConverterLog.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CDividerData, CElementData, 0)

void CDividerData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CDividerData::Serialize");
    if (GetVersion(ar) >= 85) {
        CElementData::Serialize(ar);
        DWORD unused = 0;
        if (ar.IsStoring())
            ar << unused;
        else
            ar >> unused;
    }
    QBX_CONVLOG("Finished CDividerData::Serialize");
}

HRESULT CDividerData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CDividerData::ConvertIn");
    return CElementData::ConvertIn(doc, pNode);
}

HRESULT CDividerData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_DIVIDER, pNode);
}

}  // namespace old_qb
