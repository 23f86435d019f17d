// What the tests of the controls share: a canvas to draw into and read
// back, a container's site that records what it is told, advise sinks that
// count, and streams in memory. Main thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/gdi/tests/canvas_testutil.h"
#include "platform/ui/tests/advisesink_testutil.h"
#include "platform/storage/persist.h"
#include "platform/ui/olecontrol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controltest {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;
using uitest::CCountingSink;

// A container's site, with or without its in-place part. Lives on the
// test's stack: the counts are not the site's lifetime.
class CSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit CSite(bool inPlace = true) : m_bInPlace(inPlace) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleInPlaceSite && m_bInPlace)
            *object = static_cast<IOleInPlaceSite*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT* rect) override
    {
        positions.push_back(*rect);
        return S_OK;
    }
    // The rest of the in-place site: never asked by the control.
    HRESULT GetWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_FALSE; }
    HRESULT OnInPlaceActivate() override { return E_NOTIMPL; }
    HRESULT OnUIActivate() override { return E_NOTIMPL; }
    HRESULT GetWindowContext(IOleInPlaceFrame**, IOleInPlaceUIWindow**, RECT*, RECT*, OLEINPLACEFRAMEINFO*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnInPlaceDeactivate() override { return E_NOTIMPL; }
    HRESULT DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT DeactivateAndUndo() override { return E_NOTIMPL; }

    ULONG refs = 1;
    std::vector<RECT> positions;

private:
    bool m_bInPlace;
};

inline CComPtr<IStream> NewStream(const std::string& bytes = {})
{
    CComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// The whole content of a stream, from its start.
inline std::string StreamBytes(IStream* stream)
{
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string bytes;
    char buffer[512];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

inline std::string Le32(ULONG v)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

// UTF-16LE bytes of ASCII text.
inline std::string Utf16Le(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The description of the thread's pending error object, taking it out.
inline std::string TakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    std::string text = BstrToUtf8(description);
    SysFreeString(description);
    info->Release();
    return text;
}

}  // namespace controltest
