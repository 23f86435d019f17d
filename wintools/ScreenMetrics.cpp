/*
 * Holds one process-wide screen DC with its resolution read once at construction, plus a
 * duplicate-free list of view windows.
 */
#include "wintools/ScreenMetrics.h"

#include <algorithm>

CScreenMetrics::CScreenMetrics() : m_rectPageMargin(1800, 1440, 1800, 1440)
{
    Attach(::GetDC(nullptr));
    m_nPixelsPerInchX = GetDeviceCaps(LOGPIXELSX);
    m_nPixelsPerInchY = GetDeviceCaps(LOGPIXELSY);
}

CScreenMetrics::~CScreenMetrics()
{
    m_views.clear();
    // Detached first, because CDC's destructor would delete the handle, while a DC from GetDC must
    // be released.
    if (HDC screen = Detach())
        ::ReleaseDC(nullptr, screen);
}

void CScreenMetrics::AddView(HWND window)
{
    if (window && std::find(m_views.begin(), m_views.end(), window) == m_views.end())
        m_views.push_back(window);
}

void CScreenMetrics::RemoveView(HWND window)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), window), m_views.end());
}

CScreenMetrics* GetScreenUnits()
{
    static CScreenMetrics metrics;
    return &metrics;
}
