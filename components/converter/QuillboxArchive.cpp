#include "components/converter/QuillboxArchive.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"

namespace old_qb {

CQuillboxArchive::CQuillboxArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : CArchive(file, mode, bufferSize, buffer)
{
}

CQuillboxArchive::~CQuillboxArchive() = default;

void CQuillboxArchive::OnNewObject(const CRuntimeClass* cls, UINT schema, DWORD tag)
{
    QBX_CONVLOG("Element type: " << cls->m_lpszClassName << " Schema: " << schema << " Tag: " << tag);
}

void CQuillboxArchive::OnObjectFailed(CObject*)
{
    if (CConverterParameters* params = GetConverterParametersRaw())
        params->ConvertMgr.CaptureCurrentElement();
}

}  // namespace old_qb
