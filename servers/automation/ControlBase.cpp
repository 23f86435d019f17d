#include "servers/automation/ControlBase.h"

CControlBase::CControlBase(IUnknown* outer, const CLSID& clsid, const IID& iid, const SIZEL& extent)
    : CAggregatable(outer), m_clsid(clsid), m_iid(iid), m_sizeExtent(extent)
{
}

CControlBase::~CControlBase() = default;

void* CControlBase::FindInterface(REFIID riid)
{
    if (void* own = FindOwnInterface(riid))
        return own;
    if (riid == IID_IOleObject)
        return static_cast<IOleObject*>(this);
    if (riid == IID_IViewObject)
        return static_cast<IViewObject*>(this);
    if (riid == IID_IPersistStreamInit || riid == IID_IPersist)
        return static_cast<IPersistStreamInit*>(this);
    if (riid == IID_IPersistStorage)
        return static_cast<IPersistStorage*>(this);
    if (riid == IID_IDataObject)
        return static_cast<IDataObject*>(this);
    if (riid == IID_ISupportErrorInfo)
        return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
}

// ---- IOleObject -------------------------------------------------------------------

HRESULT CControlBase::SetClientSite(IOleClientSite* pClientSite)
{
    m_spClientSite = pClientSite;
    return S_OK;
}

HRESULT CControlBase::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_spClientSite.get();
    if (*ppClientSite)
        (*ppClientSite)->AddRef();
    return S_OK;
}

HRESULT CControlBase::Close(DWORD)
{
    return S_OK;
}

HRESULT CControlBase::DoVerb(LONG iVerb, MSG*, IOleClientSite*, LONG, HWND, const RECT*)
{
    switch (iVerb) {
    case OLEIVERB_OPEN:
    case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}

HRESULT CControlBase::GetUserClassID(CLSID* pClsid)
{
    if (!pClsid)
        return E_POINTER;
    *pClsid = m_clsid;
    return S_OK;
}

HRESULT CControlBase::SetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    if (psizel->cx != m_sizeExtent.cx || psizel->cy != m_sizeExtent.cy) {
        m_sizeExtent = *psizel;
        m_bRequiresSave = true;
    }
    return S_OK;
}

HRESULT CControlBase::GetExtent(DWORD dwDrawAspect, SIZEL* psizel)
{
    if (dwDrawAspect != DVASPECT_CONTENT)
        return E_FAIL;
    if (!psizel)
        return E_POINTER;
    *psizel = m_sizeExtent;
    return S_OK;
}

// ---- IViewObject ------------------------------------------------------------------

HRESULT CControlBase::Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, const RECTL* lprcBounds,
                           const RECTL*, BOOL (*)(std::uintptr_t), std::uintptr_t)
{
    if (!hdcDraw || !lprcBounds)
        return E_INVALIDARG;
    RECT bounds{lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    OnDraw(hdcDraw, bounds);
    return S_OK;
}

HRESULT CControlBase::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink)
{
    m_spAdviseSink = pAdvSink;
    m_nAdviseAspects = aspects;
    m_nAdviseFlags = advf;
    return S_OK;
}

HRESULT CControlBase::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink)
{
    if (pAspects)
        *pAspects = m_nAdviseAspects;
    if (pAdvf)
        *pAdvf = m_nAdviseFlags;
    if (ppAdvSink) {
        *ppAdvSink = m_spAdviseSink.get();
        if (*ppAdvSink)
            (*ppAdvSink)->AddRef();
    }
    return S_OK;
}

void CControlBase::FireViewChange()
{
    if (m_spAdviseSink)
        m_spAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

void CControlBase::SendOnDataChange()
{
    if (m_spDataAdviseHolder)
        m_spDataAdviseHolder->SendOnDataChange(static_cast<IDataObject*>(this), 0, 0);
}

// ---- Persistence ------------------------------------------------------------------

HRESULT CControlBase::GetClassID(CLSID* pClassID)
{
    if (!pClassID)
        return E_POINTER;
    *pClassID = m_clsid;
    return S_OK;
}

HRESULT CControlBase::IsDirty()
{
    return m_bRequiresSave ? S_OK : S_FALSE;
}

HRESULT CControlBase::SaveOwnProperties(CPropertyWriter& writer)
{
    return writer.Result();
}

bool CControlBase::LoadOwnProperties(CPropertyReader&)
{
    return true;
}

void CControlBase::CommitOwnProperties() {}

HRESULT CControlBase::Load(IStream* pStm)
{
    if (!pStm)
        return E_POINTER;
    CPropertyReader reader(pStm);
    ULONG version = 0;
    SIZEL extent;
    ULONG cx = 0;
    ULONG cy = 0;
    if (!reader.ReadUlong("version", &version) || !reader.ReadUlong("_cx", &cx) || !reader.ReadUlong("_cy", &cy) ||
        !LoadOwnProperties(reader))
        return reader.Result();
    extent.cx = static_cast<LONG>(cx);
    extent.cy = static_cast<LONG>(cy);
    m_sizeExtent = extent;
    CommitOwnProperties();
    return S_OK;
}

HRESULT CControlBase::Save(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm)
        return E_POINTER;
    CPropertyWriter writer(pStm);
    writer.WriteUlong(kPropertyStreamVersion);
    writer.WriteUlong(static_cast<ULONG>(m_sizeExtent.cx));
    writer.WriteUlong(static_cast<ULONG>(m_sizeExtent.cy));
    HRESULT hr = SUCCEEDED(writer.Result()) ? SaveOwnProperties(writer) : writer.Result();
    if (SUCCEEDED(hr) && fClearDirty)
        m_bRequiresSave = false;
    return hr;
}

HRESULT CControlBase::GetSizeMax(ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::InitNew()
{
    return S_OK;
}

HRESULT CControlBase::InitNew(IStorage*)
{
    return S_OK;
}

HRESULT CControlBase::Load(IStorage* pStg)
{
    if (!pStg)
        return E_POINTER;
    CComPtr<IStream> stream;
    HRESULT hr = pStg->OpenStream(kContentsStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr))
        return hr;
    return Load(stream.get());
}

HRESULT CControlBase::Save(IStorage* pStgSave, BOOL fSameAsLoad)
{
    if (!pStgSave)
        return E_POINTER;
    CComPtr<IStream> stream;
    HRESULT hr = pStgSave->CreateStream(kContentsStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                        0, 0, &stream);
    if (FAILED(hr))
        return hr;
    hr = Save(stream.get(), fSameAsLoad);
    if (SUCCEEDED(hr))
        hr = stream->Commit(STGC_DEFAULT);
    return hr;
}

HRESULT CControlBase::SaveCompleted(IStorage*)
{
    return S_OK;
}

HRESULT CControlBase::HandsOffStorage()
{
    return S_OK;
}

// ---- IDataObject ----------------------------------------------------------------

HRESULT CControlBase::RenderPicture(const SIZE& pixels, const SIZEL& himetric, STGMEDIUM* pmedium)
{
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc)
        return E_UNEXPECTED;
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, pixels.cx, pixels.cy, nullptr);
    OnDraw(dc, RECT{0, 0, pixels.cx, pixels.cy});
    HMETAFILE metafile = CloseMetaFile(dc);
    if (!metafile)
        return E_UNEXPECTED;
    HGLOBAL memory = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* picture = memory ? static_cast<METAFILEPICT*>(GlobalLock(memory)) : nullptr;
    if (!picture) {
        GlobalFree(memory);
        DeleteMetaFile(metafile);
        return STG_E_MEDIUMFULL;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = himetric.cx;
    picture->yExt = himetric.cy;
    picture->hMF = metafile;
    GlobalUnlock(memory);
    pmedium->tymed = TYMED_MFPICT;
    pmedium->hGlobal = memory;
    pmedium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT CControlBase::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium)
        return E_POINTER;
    *pmedium = STGMEDIUM{};
    if (!(pformatetcIn->tymed & TYMED_MFPICT))
        return DV_E_FORMATETC;
    return RenderPicture(HiMetricToPixel(m_sizeExtent), m_sizeExtent, pmedium);
}

HRESULT CControlBase::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::QueryGetData(FORMATETC*)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::EnumFormatEtc(DWORD, IEnumFORMATETC**)
{
    return E_NOTIMPL;
}

HRESULT CControlBase::DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection)
{
    if (!m_spDataAdviseHolder) {
        HRESULT hr = CreateDataAdviseHolder(&m_spDataAdviseHolder);
        if (FAILED(hr))
            return hr;
    }
    return m_spDataAdviseHolder->Advise(static_cast<IDataObject*>(this), pformatetc, advf, pAdvSink, pdwConnection);
}

HRESULT CControlBase::DUnadvise(DWORD dwConnection)
{
    if (!m_spDataAdviseHolder)
        return OLE_E_NOCONNECTION;
    return m_spDataAdviseHolder->Unadvise(dwConnection);
}

HRESULT CControlBase::EnumDAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (!ppenumAdvise)
        return E_POINTER;
    *ppenumAdvise = nullptr;
    if (!m_spDataAdviseHolder)
        return E_FAIL;
    return m_spDataAdviseHolder->EnumAdvise(ppenumAdvise);
}

HRESULT CControlBase::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == m_iid ? S_OK : S_FALSE;
}
