// What the controls of this server share as embedded objects: identity and
// aggregation, the extent in HIMETRIC, the client site, the verbs every
// control answers the same way, drawing through the view, the saved
// properties (in a stream, or the stream "Contents" of a storage), the
// dirty mark, the view and data advice, and the rendering of the drawing
// as a metafile picture. A class adds its own interface, its drawing, its
// own saved entries and what it changes of the data object.
// Windowless and never in-place active: the verbs that would show, hide or
// activate the control in place answer E_NOTIMPL. Apartment-threaded: used
// by the creating thread.
#pragma once

#include "servers/automation/Aggregatable.h"
#include "servers/automation/PropertyStream.h"

#include "platform/ui/olecontrol.h"

class CControlBase : public CAggregatable,
                     public IOleObject,
                     public IViewObject,
                     public IPersistStreamInit,
                     public IPersistStorage,
                     public IDataObject,
                     public ISupportErrorInfo {
public:
    // IUnknown, delegated to the controlling unknown.
    HRESULT QueryInterface(REFIID riid, void** object) override { return OuterQueryInterface(riid, object); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // IOleObject. The site is kept with a reference. SetExtent takes the
    // content aspect only (DV_E_DVASPECT otherwise) and marks the object
    // dirty when the extent changes.
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT Close(DWORD dwSaveOption) override;
    // Open and discard-undo-state: S_OK, nothing done; every other verb
    // E_NOTIMPL.
    HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                   const RECT* lprcPosRect) override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    // The controls have no moniker, and their type names and status live
    // in no registry here.
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* userType) override
    {
        if (userType)
            *userType = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (status)
            *status = 0;
        return E_NOTIMPL;
    }

    // IViewObject: OnDraw into the bounds.
    HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                 HDC hdcDraw, const RECTL* lprcBounds, const RECTL* lprcWBounds,
                 BOOL (*pfnContinue)(std::uintptr_t), std::uintptr_t dwContinue) override;
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    HRESULT GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;

    // IPersistStreamInit and IPersistStorage. A load that fails leaves the
    // object as it was and gives the reader's error (with its description
    // as the thread's error object). Saving into a storage writes the
    // stream "Contents" and clears the dirty mark only when fSameAsLoad.
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* pStg) override;
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT SaveCompleted(IStorage* pStgNew) override;
    HRESULT HandsOffStorage() override;

    // IDataObject: GetData renders the metafile picture of the extent; the
    // advice goes through a holder made at the first DAdvise; the rest
    // E_NOTIMPL.
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // ISupportErrorInfo: S_OK for the class's own interface only.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    const SIZEL& GetExtentHiMetric() const { return m_sizeExtent; }

protected:
    // clsid: the class; iid: its own interface; extent: the extent at
    // construction.
    CControlBase(IUnknown* outer, const CLSID& clsid, const IID& iid, const SIZEL& extent);
    ~CControlBase() override;

    // The class's own interface, or null; the base answers the rest.
    virtual void* FindOwnInterface(REFIID riid) = 0;
    virtual void OnDraw(HDC dc, const RECT& bounds) = 0;
    // The class's entries after the extent. A load reads them all (keeping
    // them aside) before anything changes: after the extent is taken,
    // CommitOwnProperties makes them the object's. Nothing changes when
    // LoadOwnProperties gives false.
    virtual HRESULT SaveOwnProperties(CPropertyWriter& writer);
    virtual bool LoadOwnProperties(CPropertyReader& reader);
    virtual void CommitOwnProperties();

    // A metafile of the drawing into (0, 0, pixels), with the HIMETRIC size
    // as the picture's extents.
    HRESULT RenderPicture(const SIZE& pixels, const SIZEL& himetric, STGMEDIUM* pmedium);
    // Asks the container to redraw: the view's advise sink hears of it.
    void FireViewChange();
    // Tells the data advice of a change, when there is any.
    void SendOnDataChange();
    void SetDirty(bool dirty) { m_bRequiresSave = dirty; }
    IOleClientSite* GetSite() const { return m_spClientSite.get(); }
    void SetExtentHiMetric(const SIZEL& extent) { m_sizeExtent = extent; }
    IDataAdviseHolder* GetDataAdviseHolder() const { return m_spDataAdviseHolder.get(); }

private:
    void* FindInterface(REFIID riid) override;

    const CLSID& m_clsid;
    const IID& m_iid;
    SIZEL m_sizeExtent;
    bool m_bRequiresSave = false;
    CComPtr<IOleClientSite> m_spClientSite;
    CComPtr<IAdviseSink> m_spAdviseSink;
    DWORD m_nAdviseAspects = 0;
    DWORD m_nAdviseFlags = 0;
    CComPtr<IDataAdviseHolder> m_spDataAdviseHolder;
};

// The extent of a control that sets none: two inches each way.
inline constexpr SIZEL kDefaultControlExtent{2 * 2540, 2 * 2540};

// The name of the stream that holds a control's properties in a storage.
inline constexpr const char16_t* kContentsStreamName = u"Contents";
