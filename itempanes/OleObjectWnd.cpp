/*
 * Hosts an OLE object in an item window: a stored object is loaded or a new one made, then
 * connected, painted, resized and written back to the item's storage. OnCreate runs LoadOrCreate
 * and then FinishCreate; OnDestroy undoes both through ReleaseObject. The object's notifications
 * reach OnChange, which repaints and marks the element dirty. Storage, aspect and type live in the
 * node's COleObjectData, reached through virtual calls. The record of the object active in place
 * and the last status are static, shared by all windows. Failed preconditions raise CQBXException
 * and failed results COleException; the creation steps turn both into false.
 */
#include "itempanes/OleObjectWnd.h"

#include "corestore/kinds/FileNode.h"
#include "foundation/QBXException.h"
#include "itempanes/PaneDrawing.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/datasource.h"
#include "platform/ui/frame.h"
#include "platform/ui/sound.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"
#include "wintools/OleHelpers.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kObjectSource = "OleObject";
constexpr const char* kInPlaceSource = "OleInPlaceObject";

// A failed precondition: an assertion, then the exception with the
// condition's text.
void Require(bool condition, const char* text, const char* source)
{
    if (!condition) {
        _brassert_(text, source, 0);
        CQBXException::RaiseError(nullptr, text, source, 0);
    }
}

// Takes the pointer by reference so that the caller's copy becomes null; a second call on the same
// pointer then does nothing.
template <class T>
void ReleaseAndClear(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

// Pixels of the screen to HIMETRIC, rounded as the window does: up when
// twice the remainder reaches the resolution.
LONG PixelsToHiMetric(int pixels, int perInch)
{
    if (perInch <= 0)
        return 0;
    // Widened before multiplying, so a large pixel count cannot overflow an int.
    const long long product = static_cast<long long>(pixels) * 2540;
    long long value = product / perInch;
    // At 96 per inch, 100 pixels give 254000 / 96 = 2645 remainder 80; twice 80 reaches 96, so the
    // result is 2646. One pixel gives 26 remainder 44, and 88 falls short, so it stays 26.
    if (2 * (product % perInch) >= perInch)
        ++value;
    return static_cast<LONG>(value);
}

}  // namespace

// ---- COleObject ----------------------------------------------------------------

HRESULT COleObject::s_lastStatus = S_OK;

// Drops the last reference without Close or Unadvise; the orderly way out is ReleaseObject, after
// which the pointer is null and nothing is left to do here.
COleObject::~COleObject() { ReleaseAndClear(m_lpObject); }

HRESULT COleObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Both base interfaces carry an IUnknown, so IUnknown is answered with one fixed table: COM
    // compares that pointer to tell whether two interfaces belong to the same object.
    if (iid == IID_IUnknown || iid == IID_IAdviseSink)
        *object = static_cast<IAdviseSink*>(this);
    else if (iid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    if (!*object)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT COleObject::SaveObject()
{
    const HRESULT hr = SaveIntoStorage(false);
    // The hook runs whatever the save returned; an override that needs the outcome does not get it
    // from here.
    OnSavedIntoStorage();
    return hr;
}

HRESULT COleObject::OnShowWindow(BOOL show)
{
    const int state = show ? openState : loadedState;
    // A repeated notification changes nothing, so the item is not marked dirty twice for one
    // opening. OnChange runs before the member is set: a handler that asks GetItemState still sees
    // the old state, while a repaint it queues will see the new one.
    if (state != m_nItemState) {
        OnChange(stateChanged, static_cast<DWORD>(state));
        m_nItemState = state;
    }
    return S_OK;
}

// The reference goes last because CloseObject still needs the pointer to cut the connections.
void COleObject::ReleaseObject(DWORD closeOption)
{
    CloseObject(closeOption);
    ReleaseAndClear(m_lpObject);
}

// Cuts the view advise first, then the advise connection, then closes, so that the closing object
// no longer notifies this sink through them. The result of Close stays in the last status. It
// leaves the object pointer in place and may run without an object, or twice.
void COleObject::CloseObject(DWORD closeOption)
{
    s_lastStatus = S_OK;
    if (!m_lpObject)
        return;
    if (auto* view = static_cast<IViewObject*>(QueryObjectInterface(IID_IViewObject))) {
        DWORD aspects = 0;
        view->GetAdvise(&aspects, nullptr, nullptr);
        // A null sink ends the view notifications; the aspects are those the view reported for the
        // current advise.
        view->SetAdvise(aspects, 0, nullptr);
        view->Release();
    }
    if (m_dwConnection) {
        m_lpObject->Unadvise(m_dwConnection);
        // Cleared so that a later close does not unadvise the same connection again.
        m_dwConnection = 0;
    }
    s_lastStatus = m_lpObject->Close(closeOption);
}

// The caller owns the reference in a non-null result and must release it. The result is untyped,
// so it has to be cast to the very interface that was asked for.
void* COleObject::QueryObjectInterface(REFIID iid)
{
    return m_lpObject ? _QbxQueryInterface(m_lpObject, iid) : nullptr;
}

// Records the status before raising, so GetLastStatus can still tell the cause after a caller has
// swallowed the exception. Success codes such as S_FALSE pass.
void COleObject::CheckResult(HRESULT hr)
{
    s_lastStatus = hr;
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

// The presence of a storage decides: an item that was saved before has one, while an item still to
// be made has its init type and source.
bool COleObject::LoadOrCreate()
{
    return GetObjectData().GetStorage() ? LoadObject() : CreateObject();
}

// Asks OleLoad for IUnknown and then queries for IOleObject, so a missing interface is told apart
// from a failed load. A failure raised by OleLoad leaves the item's storage attached; one reported
// through CheckCreation releases it.
bool COleObject::LoadObject()
{
    try {
        const COleObjectData& data = GetObjectData();
        Require(data.GetStorage() && data.GetLockBytes(), "NULL != lpStorage", kObjectSource);
        IUnknown* unknown = nullptr;
        CheckResult(OleLoad(data.GetStorage(), IID_IUnknown, nullptr, reinterpret_cast<void**>(&unknown)));
        const HRESULT hr = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
        // The IOleObject reference, if there was one, keeps the object alive from here.
        unknown->Release();
        return CheckCreation(SUCCEEDED(hr) && m_lpObject ? S_OK : E_OUTOFMEMORY);
    } catch (const COleException& e) {
        _brtrace_("The object could not be loaded: %08lx\n", static_cast<unsigned long>(e.m_sc));
    } catch (const CQBXException&) {
    }
    ReleaseAndClear(m_lpObject);
    return false;
}

// Makes the object by the item's init type in a newly allocated storage. The comparisons of the
// type lean on the order of the enumeration: new, from file and link to file come up to
// createLinkToFile, and the kinds made from a data object come after it. Inserting a value in
// between changes which preconditions apply.
bool COleObject::CreateObject()
{
    try {
        COleObjectData& data = GetObjectDataForChange();
        std::int32_t type = data.GetInitType();
        if (type < COleObjectData::createNewItem || type > COleObjectData::createLinkFromData) {
            _brassert_("!\"Unknown init type\"", kObjectSource, __LINE__);
            // An unknown type falls back to a new item, made from the class id in the item's data.
            type = COleObjectData::createNewItem;
        }
        if (type <= COleObjectData::createLinkToFile) {
            Require(!m_lpObject, "NULL == m_lpObject", kObjectSource);
            if (type != COleObjectData::createNewItem)
                Require(!data.GetInitPathName().empty(), "!GetInitPathName().IsEmpty()", kObjectSource);
        } else {
            Require(data.GetInitDataObject() != nullptr, "NULL != pDataObject", kObjectSource);
            Require(!data.GetStorage(), "NULL == GetStorage()", kObjectSource);
        }
        // Allocated after the preconditions and before the switch, because every creation call
        // below writes into this storage.
        data.AllocateItemStorage();
        IStorage* storage = data.GetStorage();
        void** out = reinterpret_cast<void**>(&m_lpObject);
        HRESULT hr = E_FAIL;
        switch (type) {
        case COleObjectData::createNewItem:
            hr = OleCreate(data.GetInitCLSID(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, storage, out);
            break;
        // The class id is left empty: OLE finds the class from the file itself.
        case COleObjectData::createFromFile:
            hr = OleCreateFromFile(CLSID {}, data.GetInitPathName(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                   storage, out);
            break;
        case COleObjectData::createLinkToFile:
            hr = OleCreateLinkToFile(data.GetInitPathName(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                     storage, out);
            break;
        case COleObjectData::createFromData:
            hr = OleCreateFromData(data.GetInitDataObject(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                   storage, out);
            break;
        case COleObjectData::createStaticFromData:
            hr = OleCreateStaticFromData(data.GetInitDataObject(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                         storage, out);
            break;
        default:
            hr = OleCreateLinkFromData(data.GetInitDataObject(), IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                       storage, out);
            break;
        }
        // The source data has served its purpose whether or not the creation worked, so it is
        // dropped before the result is checked.
        if (type >= COleObjectData::createFromData)
            data.SetInitDataObject(nullptr);
        // CheckCreation has already released the object and the storage on this path.
        if (!CheckCreation(hr))
            return false;
        if (data.GetDrawAspect() == DVASPECT_ICON) {
            // Our objects keep no cache of their own to take the icon.
            _brtrace_("The icon of the object cannot be cached; it is shown as its content\n");
            data.SetDrawAspect(DVASPECT_CONTENT);
        }
        // Writes the new object at once if it reports itself dirty, and commits the storage. The
        // result is not examined; an exception ends in the cleanup below.
        SaveIntoStorage(false);
        return true;
    } catch (const COleException& e) {
        _brtrace_("The object could not be made: %08lx\n", static_cast<unsigned long>(e.m_sc));
    } catch (const CQBXException&) {
    }
    ReleaseAndClear(m_lpObject);
    // The half-made storage goes too; left behind, it would make LoadOrCreate try to load it the
    // next time.
    GetObjectDataForChange().ReleaseItemStorage();
    return false;
}

// Shared end of loading and creating: checks the result, then stores the object's type in the
// item's data. CQBXException is not caught here but in both callers.
bool COleObject::CheckCreation(HRESULT hr)
{
    try {
        CheckResult(hr);
        OLE_OBJTYPE type = OT_EMBEDDED;
        DWORD status = 0;
        // A link is recognised by its IOleLink interface, before the status is asked. Without that
        // interface, OLEMISC_STATIC makes the object static, and anything else, a failed status
        // query included, stays embedded.
        if (auto* link = static_cast<IUnknown*>(QueryObjectInterface(IID_IOleLink))) {
            link->Release();
            type = OT_LINK;
        } else if (SUCCEEDED(m_lpObject->GetMiscStatus(DVASPECT_CONTENT, &status)) && (status & OLEMISC_STATIC)) {
            type = OT_STATIC;
        }
        GetObjectDataForChange().SetType(type);
        return true;
    } catch (const COleException&) {
    }
    ReleaseAndClear(m_lpObject);
    GetObjectDataForChange().ReleaseItemStorage();
    return false;
}

// Connects the object to this container and must follow a successful LoadOrCreate. A failure at
// any step goes through ReleaseObject, which also undoes an advise that was already made.
bool COleObject::FinishCreate()
{
    try {
        Require(m_lpObject != nullptr, "NULL != m_lpObject", kObjectSource);
        // A static object is a picture with no server behind it, so it gets no site, no
        // notifications and no host name.
        if (GetObjectData().GetType() != OT_STATIC) {
            if (auto* view = static_cast<IViewObject*>(QueryObjectInterface(IID_IViewObject))) {
                view->SetAdvise(DVASPECT_CONTENT, 0, this);
                view->Release();
            }
            CheckResult(m_lpObject->SetClientSite(this));
            CheckResult(m_lpObject->Advise(this, &m_dwConnection));
            Require(m_dwConnection != 0, "0 != m_dwConnection", kObjectSource);
            m_lpObject->SetHostNames(u"Quillbox", nullptr);
        }
        OleSetContainedObject(m_lpObject, TRUE);
        m_nItemState = loadedState;
        return true;
    } catch (const COleException&) {
    } catch (const CQBXException&) {
    }
    ReleaseObject(OLECLOSE_NOSAVE);
    return false;
}

// Writes the object into the item's storage when it is dirty or when forced, and commits in either
// case. A missing storage raises; an object without IPersistStorage counts as nothing to save.
HRESULT COleObject::SaveIntoStorage(bool force)
{
    COleObjectData& data = GetObjectDataForChange();
    Require(data.GetStorage() != nullptr, "NULL != GetStorage()", kObjectSource);
    auto* persist = static_cast<IPersistStorage*>(QueryObjectInterface(IID_IPersistStorage));
    if (!persist)
        return 0;
    HRESULT hr = 0;
    if (force || persist->IsDirty() == S_OK) {
        // The last argument says whether this is the storage the object was loaded from. A forced
        // save passes FALSE, so the object writes itself completely and does not count on parts
        // already there.
        hr = OleSave(persist, data.GetStorage(), !force);
        // OleSave leaves the object unable to write to its storage; SaveCompleted with null lets
        // it go on with the storage it has.
        if (SUCCEEDED(hr))
            persist->SaveCompleted(nullptr);
    }
    persist->Release();
    data.GetStorage()->Commit(STGC_DEFAULT);
    if (ILockBytes* lockBytes = data.GetLockBytes()) {
        STATSTG stat {};
        if (SUCCEEDED(lockBytes->Stat(&stat, STATFLAG_NONAME)))
            data.SetObjectSize();
    }
    return hr;
}

// An object already running is left alone. The state is asked again after OleRun, so S_OK means
// that the object really runs.
HRESULT COleObject::Run()
{
    if (!m_lpObject)
        return E_UNEXPECTED;
    if (m_lpObject->IsRunning() != S_OK) {
        const HRESULT hr = OleRun(m_lpObject);
        if (FAILED(hr))
            return hr;
    }
    return m_lpObject->IsRunning() == S_OK ? S_OK : OLE_E_NOTRUNNING;
}

void COleObject::SetExtent(const SIZEL& size, DWORD aspect)
{
    Require(m_lpObject != nullptr, "NULL != lpOleObject", kObjectSource);
    // The interface takes a pointer to non-const, so a copy is passed and the caller's size stays
    // untouched.
    SIZEL extent = size;
    CheckResult(m_lpObject->SetExtent(aspect, &extent));
}

// Draws unscaled: the natural size replaces the right and bottom edges of the bounds. With bounds
// starting at 10, 10 and an extent of 2540 x 1270 HIMETRIC, at 96 pixels per inch the rectangle
// becomes 10, 10, 106, 58. Without an extent the object fills the bounds.
bool COleObject::Draw(HDC dc, const RECT& bounds, DWORD aspect)
{
    if (!m_lpObject)
        return false;
    if (aspect == static_cast<DWORD>(-1))
        aspect = GetDrawAspect();
    // At its natural size from the top left, when it has one.
    RECT drawn = bounds;
    if (auto* view = static_cast<IViewObject2*>(QueryObjectInterface(IID_IViewObject2))) {
        SIZE natural {};
        if (SUCCEEDED(view->GetExtent(aspect, -1, nullptr, &natural))) {
            const SIZE pixels = HiMetricToPixel(SIZEL {natural.cx, natural.cy});
            drawn.right = drawn.left + pixels.cx;
            drawn.bottom = drawn.top + pixels.cy;
        }
        view->Release();
    }
    // Clipped to the bounds; the previous clip comes back.
    RECT oldClip {};
    const bool clipped = GetClipBox(dc, &oldClip) != ERROR;
    HRGN previous = CreateRectRgn(oldClip.left, oldClip.top, oldClip.right, oldClip.bottom);
    // Needed because the natural size may be larger than the bounds and the hatch lines run past
    // them.
    IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    const HRESULT hr = OleDraw(m_lpObject, aspect, dc, &drawn);
    if (SUCCEEDED(hr) && m_nItemState > loadedState) {
        // Open in its program: hatched over with black diagonals every
        // fourth pixel (the 8 x 8 pattern 11 22 44 88, ANDed).
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        const int height = bounds.bottom - bounds.top;
        // Along each line x + y equals sum, so the lines lean the same way and meet the same
        // pixels at every repaint. Bounds 0, 0, 20, 10 take sums 3, 7, up to 27; the first line
        // runs from 3, 0 towards -8, 11 and is cut by the clip.
        for (int sum = bounds.left + bounds.top; sum < bounds.right + bounds.bottom; ++sum) {
            if ((sum & 3) != 3)
                continue;
            MoveToEx(dc, sum - bounds.top, bounds.top, nullptr);
            LineTo(dc, sum - bounds.top - height - 1, bounds.bottom + 1);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // SelectClipRgn copies the region, so the handle is deleted right after. When the old clip
    // could not be read, the clip is removed instead.
    SelectClipRgn(dc, clipped ? previous : nullptr);
    DeleteObject(previous);
    try {
        // The status is recorded after the device context is restored, so a failure cannot leave
        // the clip or the pen selected.
        CheckResult(hr);
    } catch (const COleException&) {
        return false;
    }
    return true;
}

// Saves the object into a storage in global memory and offers that block first. The descriptor and
// the pictures are extras: a missing descriptor does not make the call fail.
bool COleObject::GetClipboardData(COleDataSource* source, const POINT* offset, const SIZE* size)
{
    if (!source || !m_lpObject)
        return false;
    ILockBytes* lockBytes = nullptr;
    IStorage* storage = nullptr;
    // FALSE keeps the memory alive when the lock bytes are released; the block is handed to the
    // data source further down.
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, FALSE, &lockBytes)))
        return false;
    HRESULT hr = StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                              &storage);
    auto* persist = SUCCEEDED(hr) ? static_cast<IPersistStorage*>(QueryObjectInterface(IID_IPersistStorage))
                                  : nullptr;
    if (persist) {
        // FALSE, since this is not the storage the object was loaded from; the item's own storage
        // is not written.
        hr = OleSave(persist, storage, FALSE);
        if (SUCCEEDED(hr))
            persist->SaveCompleted(nullptr);
        persist->Release();
    } else {
        hr = E_FAIL;
    }
    // Committed before the block is fetched, so that the memory holds the finished storage.
    if (SUCCEEDED(hr))
        hr = storage->Commit(STGC_DEFAULT);
    if (storage)
        storage->Release();
    HGLOBAL block = nullptr;
    if (SUCCEEDED(hr))
        hr = GetHGlobalFromILockBytes(lockBytes, &block);
    lockBytes->Release();
    if (FAILED(hr) || !block) {
        if (block)
            GlobalFree(block);
        return false;
    }
    const CLIPFORMAT embedded = COleNode::GetEmbeddedObjectFormat();
    FORMATETC etc;
    etc.cfFormat = embedded;
    etc.tymed = TYMED_HGLOBAL;
    source->CacheGlobalData(embedded, block, &etc);

    const std::string path = GetDataFilePath();
    if (!path.empty()) {
        // A null offset or size counts as zero; both are turned from pixels into HIMETRIC for the
        // descriptor.
        const POINT at = offset ? *offset : POINT {};
        const SIZE shown = size ? *size : SIZE {};
        const SIZEL himetric = PixelToHiMetric(shown);
        const SIZE extent {himetric.cx, himetric.cy};
        const SIZEL place = PixelToHiMetric(SIZE {at.x, at.y});
        if (HGLOBAL descriptor = _QbxOleGetObjectDescriptorData(m_lpObject, path.c_str(), GetDrawAspect(),
                                                                POINT {place.cx, place.cy}, &extent)) {
            const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Object Descriptor"));
            source->CacheGlobalData(format, descriptor);
        }
    }
    COleNode::PutCachedPictures(m_lpObject, source);
    return true;
}

// ---- COleInPlaceObject -----------------------------------------------------------

IOleInPlaceObject* COleInPlaceObject::m_pOleInPlaceObject_ex = nullptr;
IOleInPlaceActiveObject* COleInPlaceObject::m_pOleInPlaceActiveObject_ex = nullptr;

COleInPlaceObject::COleInPlaceObject()
{
    // Constructing any in-place object forgets the record of the active one.
    ForgetActive();
}

COleInPlaceObject::~COleInPlaceObject() = default;

// Releases the static references, so the record is empty for the whole process and not just for
// this object.
void COleInPlaceObject::ForgetActive()
{
    ReleaseAndClear(m_pOleInPlaceObject_ex);
    ReleaseAndClear(m_pOleInPlaceActiveObject_ex);
}

HRESULT IOleInPlaceSite_impl::GetWindow(HWND* phwnd)
{
    Require(phwnd != nullptr, "NULL != phwnd", kInPlaceSource);
    *phwnd = GetSiteHwnd();
    return S_OK;
}

HRESULT IOleInPlaceFrame_impl::GetWindow(HWND* phwnd)
{
    Require(phwnd != nullptr, "NULL != phwnd", kInPlaceSource);
    *phwnd = GetFrameHwnd();
    return S_OK;
}

HRESULT COleInPlaceObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A request for IOleWindow gets the site, whose handle is the item window, not the frame's.
    // IUnknown falls through to COleObject, which keeps one identity for the object.
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        *object = static_cast<IOleInPlaceFrame*>(this);
    else
        return COleObject::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

HRESULT COleInPlaceObject::CanInPlaceActivate()
{
    return GetDrawAspect() == DVASPECT_CONTENT && GetObjectData().GetType() == OT_EMBEDDED ? S_OK : S_FALSE;
}

HRESULT COleInPlaceObject::OnInPlaceActivate()
{
    Require(m_lpObject != nullptr, "m_lpObject != NULL", kInPlaceSource);
    IOleInPlaceObject* inPlace = nullptr;
    m_lpObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace));
    // One object in the process is active in place: a record left by
    // another goes first, so that nothing is released twice or never.
    ReleaseAndClear(m_pOleInPlaceObject_ex);
    // The reference from QueryInterface passes to the record, which is why it is not released
    // here. An object without the interface leaves the record null, and IsOleObjectActive then
    // answers false.
    m_pOleInPlaceObject_ex = inPlace;
    if (CQBXFrame* frame = GetFrame())
        frame->OnInPlaceObjectActivated(GetSiteHwnd());
    return S_OK;
}

HRESULT COleInPlaceObject::OnUIDeactivate(BOOL)
{
    if (CQBXFrame* frame = GetFrame())
        frame->SetInPlaceBorderSpace(RECT {});
    return S_OK;
}

HRESULT COleInPlaceObject::OnInPlaceDeactivate()
{
    // The object drops its undo state while it is still recorded; the record is cleared next, and
    // the frame hears of it last.
    if (m_lpObject)
        m_lpObject->DoVerb(OLEIVERB_DISCARDUNDOSTATE, nullptr, this, -1, GetSiteHwnd(), nullptr);
    ForgetActive();
    if (CQBXFrame* frame = GetFrame())
        frame->OnInPlaceObjectDeactivated(GetSiteHwnd());
    return S_OK;
}

HRESULT COleInPlaceObject::GetBorder(RECT* border)
{
    if (!border)
        return E_POINTER;
    CQBXFrame* frame = GetFrame();
    *border = frame ? frame->GetInPlaceBorder() : RECT {};
    return S_OK;
}

HRESULT COleInPlaceObject::SetBorderSpace(const BORDERWIDTHS* widths)
{
    // Null widths are accepted without touching the frame.
    if (!widths)
        return S_OK;
    CQBXFrame* frame = GetFrame();
    return frame && frame->SetInPlaceBorderSpace(*widths) > 0 ? S_OK : OLE_E_INVALIDRECT;
}

HRESULT COleInPlaceObject::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR)
{
    // Counted before the old one is released, so that setting the same object again cannot destroy
    // it in between. Null just clears the record.
    if (active)
        active->AddRef();
    ReleaseAndClear(m_pOleInPlaceActiveObject_ex);
    m_pOleInPlaceActiveObject_ex = active;
    return S_OK;
}

void COleInPlaceObject::ActivateInPlaceObject()
{
    if (!IsOleObjectActive())
        RunVerb(OLEIVERB_PRIMARY, nullptr);
}

// An active object is told to deactivate, and the saving then follows from its call to
// OnInPlaceDeactivate. With none active, this window's object is saved directly.
void COleInPlaceObject::DeactivateInPlaceObject()
{
    if (IsOleObjectActive())
        m_pOleInPlaceObject_ex->InPlaceDeactivate();
    else if (m_lpObject)
        SaveObject();
}

void COleInPlaceObject::ResizeBorder(const RECT& rect)
{
    if (m_pOleInPlaceActiveObject_ex)
        m_pOleInPlaceActiveObject_ex->ResizeBorder(&rect, static_cast<IOleInPlaceFrame*>(this), TRUE);
}

// ---- COleObjectWnd ---------------------------------------------------------------

COleObjectWnd::~COleObjectWnd() = default;

// Null when there is no node or it is of another kind. GetDrawAspect then falls back to the
// content aspect, while the two data accessors raise.
COleNode* COleObjectWnd::GetOleNode() const { return dynamic_cast<COleNode*>(GetNode()); }

std::string COleObjectWnd::GetDataFilePath()
{
    CNode* node = GetNode();
    CFileNode* file = node ? node->GetClosestFile(true) : nullptr;
    return file ? file->GetFilePath() : std::string();
}

DWORD COleObjectWnd::GetDrawAspect()
{
    const COleNode* node = GetOleNode();
    return node ? node->GetOleObjectData().GetDrawAspect() : DVASPECT_CONTENT;
}

const COleObjectData& COleObjectWnd::GetObjectData() const
{
    Require(GetNode() != nullptr, "NULL != GetNode()", "OleObjectWnd");
    const COleNode* node = GetOleNode();
    Require(node != nullptr, "NULL != pOleNode", "OleObjectWnd");
    return node->GetOleObjectData();
}

COleObjectData& COleObjectWnd::GetObjectDataForChange()
{
    Require(GetNode() != nullptr, "NULL != GetNode()", "OleObjectWnd");
    COleNode* node = GetOleNode();
    Require(node != nullptr, "NULL != pOleNode", "OleObjectWnd");
    return node->GetOleObjectData();
}

void COleObjectWnd::ShowItemWindow()
{
    CQBXFrame* frame = GetQBXFrame();
    Require(frame != nullptr, "NULL != pFrame", "OleObjectWnd");
    if (CNode* node = GetNode())
        frame->SelectNode(node->GetID());
}

void COleObjectWnd::OnChange(int code, DWORD)
{
    switch (code) {
    case changed:
    case stateChanged:
        // Before the window exists there is nothing to repaint, but the element is still marked
        // dirty below.
        if (GetSafeHwnd())
            InvalidateRect(nullptr, TRUE);
        [[fallthrough]];
    case saved:
        if (CElement* element = GetElement())
            element->SetDirty(true, true, true);
        break;
    case closed:
    case aspectChanged: break;
    // A code without a case above raises, so a new one needs its own case here.
    default: Require(false, "FALSE", "OleObjectWnd");
    }
}

HWND COleObjectWnd::GetFrameHwnd()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// The result tells whether there was an object to ask, not whether the verb worked: a failed verb
// is traced and still gives true.
bool COleObjectWnd::RunVerb(LONG verb, MSG* message)
{
    if (!m_lpObject) {
        MessageBeep(0);
        return false;
    }
    // Emptied so that PaintClient works out a fresh position if the object becomes active in
    // place.
    m_InPlaceRect = RECT {};
    if (FAILED(OleRun(m_lpObject)))
        _brassert_("SUCCEEDED(OleRun)", "OleObjectWnd", __LINE__);
    RECT client {};
    GetClientRect(&client);
    const SIZEL himetric = PixelToHiMetric(SIZE {client.right - client.left, client.bottom - client.top});
    // A window below 2000 HIMETRIC would give a negative extent: none is
    // ever passed.
    SIZEL extent {std::max<LONG>(0, himetric.cx - 2000), std::max<LONG>(0, himetric.cy - 2000)};
    m_lpObject->SetExtent(GetDrawAspect(), &extent);
    const HRESULT hr = m_lpObject->DoVerb(verb, message, this, -1, GetSafeHwnd(), &client);
    if (FAILED(hr))
        _brtrace_("The object's verb %ld failed: %08lx\n", static_cast<long>(verb), static_cast<unsigned long>(hr));
    return true;
}

HRESULT COleObjectWnd::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                        RECT* clip, OLEINPLACEFRAMEINFO* info)
{
    if (!frame || !document || !position || !clip || !info)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer is handed out as a reference that the object will release.
    AddRef();
    *document = nullptr;
    GetClientRect(position);
    *clip = RECT {0, 0, 32767, 32767};
    info->cb = 20;
    info->fMDIApp = FALSE;
    info->hwndFrame = GetFrameHwnd();
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// The base class clears the active record first. Then the object takes the full size of the client
// area and is saved, so the stored object matches what the window shows.
HRESULT COleObjectWnd::OnInPlaceDeactivate()
{
    const HRESULT hr = COleInPlaceObject::OnInPlaceDeactivate();
    Require(hr == S_OK, "NOERROR == hResult", "OleObjectWnd");
    Require(m_lpObject != nullptr, "NULL != lpOleObject", "OleObjectWnd");
    RECT client {};
    GetClientRect(&client);
    SIZEL extent = PixelToHiMetric(SIZE {client.right - client.left, client.bottom - client.top});
    m_lpObject->SetExtent(GetDrawAspect(), &extent);
    SaveObject();
    return S_OK;
}

HRESULT COleObjectWnd::OnPosRectChange(const RECT* position)
{
    if (!position)
        return E_POINTER;
    // Kept for the next paint, where PaintClient passes it on through SetObjectRects.
    m_InPlaceRect = *position;
    if (GetSafeHwnd())
        InvalidateRect(nullptr, TRUE);
    return S_OK;
}

// Deactivates, and thereby saves, before the base class leaves edit mode.
bool COleObjectWnd::ExitEditMode()
{
    DeactivateInPlaceObject();
    return CElementWnd::ExitEditMode();
}

void COleObjectWnd::SaveContent()
{
    CElement* element = GetElement();
    if (!element || !m_lpObject)
        return;
    // Held for the whole save, so that other threads that take the element's mutex do not meet a
    // half-written storage. It is recursive: a caller that already holds it does not block.
    std::lock_guard<std::recursive_mutex> lock(element->GetMutex());
    SaveObject();
}

bool COleObjectWnd::GetAsDataSource(COleDataSource* source, CLIPFORMAT format)
{
    if (!source || (format != 0 && format != COleNode::GetEmbeddedObjectFormat()))
        return false;
    // Any exception becomes false here, so none reaches the code that asked for the data.
    try {
        return GetClipboardData(source, nullptr, nullptr);
    } catch (...) {
        return false;
    }
}

// Objects that do not offer IEmbeddedObjectFacts count as having no error.
std::string COleObjectWnd::GetReadError()
{
    auto* facts = static_cast<IEmbeddedObjectFacts*>(QueryObjectInterface(IID_IEmbeddedObjectFacts));
    if (!facts)
        return {};
    std::string error = facts->GetReadError();
    facts->Release();
    return error;
}

int COleObjectWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // FinishCreate runs only on an object that was obtained; -1 makes the creation of the window
    // fail.
    if (!LoadOrCreate() || !FinishCreate())
        return -1;
    return 0;
}

void COleObjectWnd::OnDestroy()
{
    // Done while the window handle still exists, as the closing object may still call its site.
    // Unsaved changes are dropped, so SaveContent has to come earlier.
    ReleaseObject(OLECLOSE_NOSAVE);
    CElementWnd::OnDestroy();
}

void COleObjectWnd::PaintClient(CDC* dc)
{
    if (!dc)
        return;
    const HDC hdc = dc->GetSafeHdc();
    RECT client {};
    GetClientRect(&client);
    itempanes::FillSolid(hdc, client.left, client.top, client.right, client.bottom, RGB(255, 255, 255));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    if (IsOleObjectActive()) {
        // An empty rectangle means that no position was set yet. With a thumb of 17 pixels, a
        // client area of 400 x 300 gives 34, 34, 366, 266.
        if (m_InPlaceRect.right <= m_InPlaceRect.left || m_InPlaceRect.bottom <= m_InPlaceRect.top) {
            // The thumbs of both scroll bars are the same square here.
            const int thumb = GetSystemMetrics(SM_CXHTHUMB);
            m_InPlaceRect = RECT {client.left + 2 * thumb, client.top + 2 * thumb, client.right - 2 * thumb,
                                  client.bottom - 2 * thumb};
        }
        // An active object paints its own window, so it is just told its place and Draw is
        // skipped.
        GetInPlaceObject()->SetObjectRects(&m_InPlaceRect, &client);
        return;
    }
    Draw(hdc, client, GetDrawAspect());
}

LRESULT COleObjectWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The same white as in PaintClient; TRUE tells Windows that the background is done.
    if (message == WM_ERASEBKGND) {
        RECT client {};
        GetClientRect(&client);
        itempanes::FillSolid(reinterpret_cast<HDC>(wParam), client.left, client.top, client.right, client.bottom,
                             RGB(255, 255, 255));
        return TRUE;
    }
    if (message == WM_SIZE && m_lpObject && GetDrawAspect() == DVASPECT_CONTENT) {
        // Followed only by an object that asks to be recomposed on resize.
        DWORD status = 0;
        const bool follow = SUCCEEDED(m_lpObject->GetMiscStatus(DVASPECT_CONTENT, &status)) &&
                            (status & OLEMISC_RECOMPOSEONRESIZE);
        // The base class handles the new size first; the object follows only if it can be brought
        // to the running state.
        const LRESULT result = CElementWnd::WindowProc(message, wParam, lParam);
        if (follow && SUCCEEDED(Run())) {
            HDC screen = ::GetDC(nullptr);
            const SIZEL extent {PixelsToHiMetric(LOWORD(lParam), GetDeviceCaps(screen, LOGPIXELSX)),
                                PixelsToHiMetric(HIWORD(lParam), GetDeviceCaps(screen, LOGPIXELSY))};
            ::ReleaseDC(nullptr, screen);
            // An object that refuses the size keeps its old one, and the message still succeeds.
            try {
                SetExtent(extent, DVASPECT_CONTENT);
            } catch (const COleException&) {
            }
        }
        return result;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

void COleObjectWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    CElementWnd::OnLButtonDblClk(flags, point);
    ActivateInPlaceObject();
    InvalidateRect(nullptr, TRUE);
}

void COleObjectWnd::OnSetFocus(CWnd* oldFocus)
{
    // An object active in place gets the focus in its own window; the base class is then not
    // called.
    if (IOleInPlaceActiveObject* active = GetActiveInPlaceObject()) {
        HWND window = nullptr;
        if (SUCCEEDED(active->GetWindow(&window)) && window) {
            // A window of ours takes the focus as every window does (the
            // face hears of it); any other handle only the thread's record.
            if (CWnd* own = CWnd::FromHandlePermanent(window))
                own->SetFocus();
            else
                ::SetFocus(window);
        }
        return;
    }
    CElementWnd::OnSetFocus(oldFocus);
}
