// MFC's print information, as a view's printing steps share it: the pages
// of the job, the page being printed, the rectangle to draw in and whether
// it is a preview, and the print dialog's choices (pages and copies).
// One thread; it lives for one job.
#pragma once

#include "platform/wintypes/geometry.h"

struct CPrintDialogData {
    int nFromPage = 1;
    int nToPage = 1;
    int nMinPage = 1;
    int nMaxPage = 1;
    int nCopies = 1;
};

class CPrintInfo {
public:
    void SetMinPage(UINT page) { m_pd.nMinPage = static_cast<int>(page); }
    void SetMaxPage(UINT page) { m_pd.nMaxPage = static_cast<int>(page); }
    UINT GetMinPage() const { return static_cast<UINT>(m_pd.nMinPage); }
    UINT GetMaxPage() const { return static_cast<UINT>(m_pd.nMaxPage); }

    CPrintDialogData m_pd;
    BOOL m_bPreview = FALSE;
    // The page being printed, from 1.
    UINT m_nCurPage = 1;
    // Where the page's drawing goes, in the DC's logical units.
    CRect m_rectDraw;
    // The view's own data for the job.
    void* m_lpUserData = nullptr;
};
