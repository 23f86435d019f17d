#include "servers/automation/FileRefCtrl.h"

#include <cstring>

const IID IID_IFileRefCtrl = {0xDB3E0C35, 0x4284, 0x4213, {0x96, 0x0E, 0x74, 0x9B, 0xB6, 0x92, 0x1B, 0xAD}};
const CLSID CLSID_FileRefCtrl = {0xF247D18E, 0x9A35, 0x442F, {0xA0, 0x12, 0x46, 0xB2, 0x28, 0x52, 0x1B, 0x79}};

CFileRefCtrl::CFileRefCtrl(IUnknown* outer)
    : CControlBase(outer, CLSID_FileRefCtrl, IID_IFileRefCtrl, kDefaultControlExtent)
{
}

void* CFileRefCtrl::FindOwnInterface(REFIID riid)
{
    return riid == IID_IFileRefCtrl ? static_cast<IFileRefCtrl*>(this) : nullptr;
}

void CFileRefCtrl::OnDraw(HDC dc, const RECT& bounds)
{
    HRGN region = CreateRectRgn(bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (region)
        SelectClipRgn(dc, region);
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutA(dc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, kFileRefCtrlCaption,
             static_cast<int>(std::strlen(kFileRefCtrlCaption)));
    if (region) {
        SelectClipRgn(dc, nullptr);
        DeleteObject(region);
    }
}

HRESULT CFileRefCtrl::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc)
{
    if (!ppenumFormatEtc)
        return E_POINTER;
    AddRef();
    *ppenumFormatEtc = &m_enumerator;
    return S_OK;
}

HRESULT CFileRefCtrl::CFormatEnumerator::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IEnumFORMATETC) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
}

ULONG CFileRefCtrl::CFormatEnumerator::AddRef()
{
    return m_pOwner->AddRef();
}

ULONG CFileRefCtrl::CFormatEnumerator::Release()
{
    return m_pOwner->Release();
}

HRESULT CFileRefCtrl::CFormatEnumerator::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched)
{
    if (pceltFetched)
        *pceltFetched = 0;
    if (celt == 0)
        return S_OK;
    if (!rgelt || (!pceltFetched && celt != 1))
        return E_POINTER;
    if (m_bPastFormat)
        return S_FALSE;
    rgelt[0] = FORMATETC{};
    rgelt[0].cfFormat = CF_METAFILEPICT;
    rgelt[0].ptd = nullptr;
    rgelt[0].dwAspect = DVASPECT_ICON;
    rgelt[0].lindex = -1;
    rgelt[0].tymed = TYMED_MFPICT;
    m_bPastFormat = true;
    if (pceltFetched)
        *pceltFetched = 1;
    return S_OK;
}

HRESULT CFileRefCtrl::CFormatEnumerator::Skip(ULONG)
{
    return E_NOTIMPL;
}

HRESULT CFileRefCtrl::CFormatEnumerator::Reset()
{
    m_bPastFormat = false;
    return S_OK;
}

HRESULT CFileRefCtrl::CFormatEnumerator::Clone(IEnumFORMATETC**)
{
    return E_NOTIMPL;
}

HRESULT CreateFileRefCtrl(IUnknown* outer, REFIID riid, void** object)
{
    return CreateAggregatable<CFileRefCtrl>(outer, riid, object);
}
