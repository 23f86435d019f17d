/*
 * Answers interface lookups for an object that offers three interfaces and no data, and holds the
 * factory function that creates it, alone or for an outer object.
 */
#include "servers/automation/QBXDataObject.h"

const IID IID_IQBXDataObject = {0x854EE668, 0x1867, 0x47DF, {0x9A, 0x5F, 0x57, 0xF9, 0x0D, 0xAD, 0x2C, 0xE3}};
const CLSID CLSID_QBXDataObject = {0x4FDC339A, 0x7C28, 0x4533, {0x92, 0xF2, 0xC0, 0x85, 0x5E, 0x23, 0xD5, 0x6A}};

// Takes no reference. Each cast picks the base whose method table the caller will use, since the
// address differs per base once it is a void pointer. Any other identifier, IUnknown included,
// gives null.
void* CQBXDataObject::FindInterface(REFIID riid)
{
    if (riid == IID_IQBXDataObject)
        return static_cast<IQBXDataObject*>(this);
    if (riid == IID_IDataObject)
        return static_cast<IDataObject*>(this);
    if (riid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
}

HRESULT CQBXDataObject::GetData(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT CQBXDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT CQBXDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }
HRESULT CQBXDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
HRESULT CQBXDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
HRESULT CQBXDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
HRESULT CQBXDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT CQBXDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT CQBXDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

// S_FALSE is a success code, so callers must compare with S_OK instead of using SUCCEEDED.
HRESULT CQBXDataObject::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IQBXDataObject ? S_OK : S_FALSE;
}

HRESULT CreateQBXDataObject(IUnknown* outer, REFIID riid, void** object)
{
    return CreateAggregatable<CQBXDataObject>(outer, riid, object);
}
