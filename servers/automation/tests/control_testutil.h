// What the tests of the controls share: a canvas to draw into and read
// back, a container's site that records what it is told, advise sinks that
// count, and streams in memory.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/persist.h"
#include "platform/ui/olecontrol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controltest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC over a white bitmap of its own.
class CCanvas {
public:
    CCanvas(int width, int height) : m_nWidth(width), m_nHeight(height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        m_old = SelectObject(m_dc, m_bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetPixel(m_dc, x, y, kWhite);
    }
    ~CCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // "left,top,right,bottom" of every pixel of the colour within the
    // rectangle (the whole canvas by default), or "none".
    std::string Bounds(COLORREF colour, RECT within = {0, 0, 1 << 20, 1 << 20}) const
    {
        RECT r{m_nWidth, m_nHeight, 0, 0};
        for (int y = std::max<int>(within.top, 0); y < std::min<int>(within.bottom, m_nHeight); ++y)
            for (int x = std::max<int>(within.left, 0); x < std::min<int>(within.right, m_nWidth); ++x)
                if (GetPixel(m_dc, x, y) == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right <= r.left)
            return "none";
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                pixels.push_back(GetPixel(m_dc, x, y));
        return pixels;
    }

private:
    int m_nWidth;
    int m_nHeight;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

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

    ULONG refs = 1;
    std::vector<RECT> positions;

private:
    bool m_bInPlace;
};

class CCountingSink final : public IAdviseSink {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IAdviseSink)
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { ++dataChanges; }
    void OnViewChange(DWORD, LONG) override { ++viewChanges; }
    void OnSave() override {}
    void OnClose() override {}

    ULONG refs = 1;
    int dataChanges = 0;
    int viewChanges = 0;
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
