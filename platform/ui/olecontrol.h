// An embedded object or control as its container sees it: the object's own
// interface (client site, extent, verbs), the view it draws into a DC, and
// the container's sites that hear of a new size. Extents are HIMETRIC
// (hundredths of a millimetre), converted at the screen's resolution. The
// in-place interfaces are there for a container's side: no object of ours
// is ever active in place. Objects and sites are used by their creating
// thread.
#pragma once

#include "platform/com/ole.h"
#include "platform/ui/dataobject.h"
#include "platform/wintypes/messages.h"

#include <cstdint>

struct RECTL {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

struct SIZEL {
    LONG cx = 0;
    LONG cy = 0;
};

extern const IID IID_IOleClientSite;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IViewObject;

constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
constexpr LONG OLEIVERB_PROPERTIES = -7;

constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL fShow) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;

protected:
    ~IOleClientSite() = default;
};

// A border space the frame does not lend.
constexpr HRESULT OLE_E_INVALIDRECT = _HR(0x8004000D);

extern const IID IID_IOleWindow;
extern const IID IID_IOleInPlaceUIWindow;
extern const IID IID_IOleInPlaceFrame;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceActiveObject;

struct HMENU__;
using HMENU = HMENU__*;
// The space, in pixels, an object active in place asks of the frame on each
// side for its tools.
using BORDERWIDTHS = RECT;

struct OLEINPLACEFRAMEINFO {
    UINT cb = 20;
    BOOL fMDIApp = FALSE;
    HWND hwndFrame = nullptr;
    HANDLE haccel = nullptr;
    UINT cAccelEntries = 0;
};

struct OLEMENUGROUPWIDTHS {
    LONG width[6] {};
};

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(HWND* phwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;

protected:
    ~IOleWindow() = default;
};

struct IOleInPlaceActiveObject;

// The document or frame window of a container that lends border space to an
// object active in place.
struct IOleInPlaceUIWindow : IOleWindow {
    virtual HRESULT GetBorder(RECT* lprectBorder) = 0;
    virtual HRESULT RequestBorderSpace(const BORDERWIDTHS* pborderwidths) = 0;
    virtual HRESULT SetBorderSpace(const BORDERWIDTHS* pborderwidths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) = 0;

protected:
    ~IOleInPlaceUIWindow() = default;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    virtual HRESULT InsertMenus(HMENU hmenuShared, OLEMENUGROUPWIDTHS* lpMenuWidths) = 0;
    virtual HRESULT SetMenu(HMENU hmenuShared, HANDLE holemenu, HWND hwndActiveObject) = 0;
    virtual HRESULT RemoveMenus(HMENU hmenuShared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR pszStatusText) = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT TranslateAccelerator(MSG* lpmsg, WORD wID) = 0;

protected:
    ~IOleInPlaceFrame() = default;
};

// A container's in-place site: where an object of another program would be
// activated and edited inside the container's window. OnPosRectChange is
// also how a control tells of its new position.
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, RECT* lprcPosRect,
                                     RECT* lprcClipRect, OLEINPLACEFRAMEINFO* lpFrameInfo) = 0;
    virtual HRESULT Scroll(SIZE scrollExtent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL fUndoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    // The object's new position rectangle in the container's pixels.
    virtual HRESULT OnPosRectChange(const RECT* lprcPosRect) = 0;

protected:
    ~IOleInPlaceSite() = default;
};

// The object's side while it is active in place.
struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* lprcPosRect, const RECT* lprcClipRect) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;

protected:
    ~IOleInPlaceObject() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(MSG* lpmsg) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT ResizeBorder(const RECT* prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;

protected:
    ~IOleInPlaceActiveObject() = default;
};

struct IViewObject : IUnknown {
    // Draws into hdcDraw within the bounds (pixels of that DC); a metafile
    // DC is drawn into as any other.
    virtual HRESULT Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev,
                         HDC hdcDraw, const RECTL* lprcBounds, const RECTL* lprcWBounds,
                         BOOL (*pfnContinue)(std::uintptr_t), std::uintptr_t dwContinue) = 0;
    // The sink that hears OnViewChange; null ends the advice.
    virtual HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
    virtual HRESULT GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) = 0;

protected:
    ~IViewObject() = default;
};

// Pixels of the screen to HIMETRIC and back, rounded.
SIZEL PixelToHiMetric(const SIZE& pixels);
SIZE HiMetricToPixel(const SIZEL& himetric);
