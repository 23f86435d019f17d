// The screen's facts that the rich-text windows need: its resolution, to
// turn twips into pixels (MulDiv(twips, pixels per inch, 1440), each axis
// with its own), the default page margins of a new document, whether the
// system has the new shell, and the open rich-text view windows. One
// object for the process, made at the first GetScreenUnits (its screen DC
// makes Qt's application, which a library must not do while it loads).
// User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/wintypes/geometry.h"

#include <vector>

class CScreenMetrics : public CDC {
public:
    // Attached to the screen DC, which it releases when it goes.
    CScreenMetrics();
    ~CScreenMetrics() override;
    CScreenMetrics(const CScreenMetrics&) = delete;
    CScreenMetrics& operator=(const CScreenMetrics&) = delete;

    // A rich-text view adds its window when it is made and removes it when
    // it is destroyed; a window is listed once.
    void AddView(HWND window);
    void RemoveView(HWND window);

    // 1: the shell of version 4 and later, which every system here has.
    BOOL m_bNewShell = TRUE;
    std::vector<HWND> m_views;
    // In twips: left 1800, top 1440, right 1800, bottom 1440.
    CRect m_rectPageMargin;
    // LOGPIXELSX and LOGPIXELSY of the screen.
    int m_nPixelsPerInchX = 0;
    int m_nPixelsPerInchY = 0;
};

// The one object; never null.
CScreenMetrics* GetScreenUnits();
