// The page window of the print preview: the page shown, rendered by a run
// of the whole job into a bitmap, and copied from it on every paint.
#include "components/pagesetter/PrintPreview.h"

#include "components/pagesetter/PrntEngn.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"

namespace {

// The program's wait cursor while a page renders: its main window's, when
// that is the program's frame.
class CRenderingCursor {
public:
    // The cast gives null when there is no main window or it is of another class; the object then
    // does nothing at either end.
    CRenderingCursor() : m_pFrame(dynamic_cast<CQBXFrame*>(AfxGetMainWnd()))
    {
        if (m_pFrame)
            m_pFrame->BeginWaitCursor();
    }
    // Runs on each way out of Render, early returns included, so every wait begun is ended.
    ~CRenderingCursor()
    {
        if (m_pFrame)
            m_pFrame->EndWaitCursor();
    }
    // A copy would end the same wait a second time.
    CRenderingCursor(const CRenderingCursor&) = delete;
    CRenderingCursor& operator=(const CRenderingCursor&) = delete;

private:
    CQBXFrame* m_pFrame;
};

}  // namespace

// The window starts as one pixel at the corner; the view's LayoutPage gives it its real place and
// size.
BOOL CPrintPage::Create(CPrintView* view, CPrintEngine* engine)
{
    m_pPrintEngine = engine;
    m_pFrame = view ? dynamic_cast<CPreviewWnd*>(view->GetParent()) : nullptr;
    m_nCachedPage = 0;
    return CreateEx(0, WS_CHILD | WS_VISIBLE, std::string(), CRect(0, 0, 1, 1), view, 1);
}

// Takes the bitmap out of the DC while both still exist; the members are destroyed only after this
// body.
CPrintPage::~CPrintPage() { ResetCache(true); }

void CPrintPage::ResetCache(bool keepPage)
{
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first. A
    // null m_hOldBitmap also tells OnPaint that a bitmap must be made.
    if (m_hOldBitmap) {
        SelectObject(m_dcPageCache.m_hDC, m_hOldBitmap);
        m_hOldBitmap = nullptr;
    }
    m_PageCacheBitmap.DeleteObject();
    if (!keepPage)
        m_nCachedPage = -1;
}

void CPrintPage::OnPaint()
{
    // Made even without an engine: it validates the window, which would otherwise get WM_PAINT
    // again and again.
    CPaintDC dc(this);
    if (!m_pPrintEngine)
        return;
    const int page = m_pPrintEngine->GetPreviewPage();
    CRect client;
    GetClientRect(&client);
    if (!m_dcPageCache.GetSafeHdc())
        m_dcPageCache.CreateCompatibleDC(&dc);
    if (!m_hOldBitmap && m_dcPageCache.GetSafeHdc()) {
        m_PageCacheBitmap.DeleteObject();
        // Made from the window's DC, since a fresh memory DC would give a monochrome bitmap. The
        // size is at least 1 by 1.
        if (m_PageCacheBitmap.CreateCompatibleBitmap(&dc, std::max(1, static_cast<int>(client.Width())), std::max(1, static_cast<int>(client.Height()))))
            m_hOldBitmap = SelectObject(m_dcPageCache.m_hDC, m_PageCacheBitmap.GetSafeHandle());
        // A new bitmap holds no page yet.
        m_nCachedPage = -1;
    }
    if (m_nCachedPage != page || page == 0)
        Render(page);
    RECT box{};
    // The bitmap has the client area's size and origin, so the same box serves as source and
    // target.
    GetClipBox(dc.m_hDC, &box);
    dc.BitBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, &m_dcPageCache, box.left, box.top, SRCCOPY);
}

void CPrintPage::Render(int page)
{
    // Noted before the work, so a rendering that fails is not tried again on the next paint, only
    // after a page change or a cache reset.
    m_nCachedPage = page;
    QBX_ASSERT(m_dcPageCache.GetSafeHdc());
    QBX_ASSERT(m_pPrintEngine);
    if (!m_dcPageCache.GetSafeHdc() || !m_pPrintEngine)
        return;
    CRenderingCursor waiting;
    CRect client;
    GetClientRect(&client);
    m_dcPageCache.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    CPrintEngine& engine = *m_pPrintEngine;
    bool bOk = true;
    if (!engine.GetPrintReport()) {
        if (engine.GetNodeList().empty()) {
            engine.EndPrinting();
            return;
        }
        if (!engine.StartPrinting("", false, &m_dcPageCache)) {
            engine.EndPrinting();
            return;
        }
        bOk = PrintJobItems(engine);
        if (!bOk) {
            // An item that cannot be shown ends the preview.
            QBX_ASSERT(bOk);
            // Clears the preview flag, so EndPrinting reports no page count to the frame. The
            // close is then posted, not sent: it deletes the frame, and this window with it, while
            // the paint is still running.
            engine.StopPrinting();
            if (m_pFrame)
                m_pFrame->PostMessage(WM_CLOSE);
        }
        engine.EndPrinting();
        return;
    }
    if (engine.StartPrinting("", false, &m_dcPageCache))
        engine.RunReport();
    // Needed after a failed start too, as it releases the DCs and clears the printing flags.
    engine.EndPrinting();
}
