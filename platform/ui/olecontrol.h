// An embedded object or control as its container sees it: the object's own
// interface (client site, extent, verbs), the view it draws into a DC, and
// the container's sites that hear of a new size. Extents are HIMETRIC
// (hundredths of a millimetre), converted at the screen's resolution. No
// windows: an object here is never in-place active. Objects and sites are
// used by their creating thread.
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

// The part of a container's in-place site that hears of a new position.
struct IOleInPlaceSite : IUnknown {
    // The object's new position rectangle in the container's pixels.
    virtual HRESULT OnPosRectChange(const RECT* lprcPosRect) = 0;

protected:
    ~IOleInPlaceSite() = default;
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
