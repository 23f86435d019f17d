// The print preview: a frame window (CPreviewWnd) with a bar of page and
// zoom buttons, a status bar and a scrolling view (CPrintView) that holds
// the page window (CPrintPage). The page window renders the page being
// shown by running the whole job on the print engine into a bitmap, on
// which only that page lands (the engine draws every other page out of
// sight), and copies the bitmap to the screen on every paint until the page
// or the zoom changes. The frame deletes itself when its window is
// destroyed; the engine must outlive it. User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/wnd.h"

#include <string>

class CPrintEngine;
class CPreviewWnd;
class CPrintView;

// The bar's template and its buttons.
constexpr UINT IDD_PREVIEW_BAR = 1002;
constexpr UINT IDC_PREVIEW_ZOOM_IN = 1000;
constexpr UINT IDC_PREVIEW_ZOOM_OUT = 1001;
constexpr UINT IDC_PREVIEW_PRINT = 1002;
constexpr UINT IDC_PREVIEW_CLOSE = 1004;
constexpr UINT IDC_PREVIEW_PREV = 1006;
constexpr UINT IDC_PREVIEW_NEXT = 1007;
constexpr UINT IDC_PREVIEW_HELP = 57670;
constexpr UINT AFX_IDW_DIALOGBAR = 0xE805;

class CPrintPage : public CWnd {
public:
    // A child of the view, visible; nothing cached yet.
    BOOL Create(CPrintView* view, CPrintEngine* engine);
    ~CPrintPage() override;
    // Drops the cached bitmap; unless told to keep the page, the page must
    // be rendered again (cached page -1).
    void ResetCache(bool keepPage);
    // The page the bitmap holds: 0 none, -1 invalid.
    int GetCachedPage() const { return m_nCachedPage; }
    // The bitmap's DC, for tests: what the last rendering drew.
    CDC& GetCacheDC() { return m_dcPageCache; }

protected:
    void OnPaint() override;

private:
    // Runs the job into the bitmap for the page shown.
    void Render(int page);

    CPreviewWnd* m_pFrame = nullptr;
    CPrintEngine* m_pPrintEngine = nullptr;
    int m_bCreated = 1;
    int m_nCachedPage = 0;
    CDC m_dcPageCache;
    CBitmap m_PageCacheBitmap;
    HGDIOBJ m_hOldBitmap = nullptr;
};

class CPrintView : public CWnd {
public:
    // A child of the frame with both scroll bars; the page size and the base
    // size are the sheet's in screen pixels (CPrintEngine::GetPageSize).
    BOOL Create(CPreviewWnd* frame, CPrintEngine* engine);
    ~CPrintView() override;

    CPrintPage& GetPrintPage() { return m_PrintPage; }
    // The page at the current zoom, and at none.
    CSize GetPageSize() const { return m_sizePage; }
    void SetPageSize(CSize size) { m_sizePage = size; }
    CSize GetBasePageSize() const { return m_sizeBase; }
    // Where the page window stands in the view before scrolling.
    CPoint GetPagePosition() const { return CPoint(m_nPageX, m_nPageY); }
    CPoint GetScrollPosition() const { return CPoint(m_nScrollX, m_nScrollY); }
    // Centres the page in the view (or 20 pixels in where it does not fit
    // with 40 to spare), gives both scroll bars the page and 60 pixels as
    // their range and scrolls back to the start.
    void LayoutPage();

protected:
    void OnPaint() override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Scroll(int bar, UINT code, UINT position);
    // The page window at its place less the scroll positions.
    void PlacePage();

    CPrintPage m_PrintPage;
    CPrintEngine* m_pPrintEngine = nullptr;
    CSize m_sizePage{0, 0};
    int m_nOffsetX = 0, m_nOffsetY = 0;
    int m_nPageX = 0, m_nPageY = 0;
    int m_nRangeX = 0, m_nRangeY = 0;
    int m_nScrollX = 0, m_nScrollY = 0;
    CSize m_sizeBase{0, 0};
    CPreviewWnd* m_pFrame = nullptr;
};

class CPreviewWnd : public CFrameWnd {
public:
    // The print dialog that opens the preview, or null until the print
    // dialog is built ("::IsWindow(parent.GetSafeHwnd())" asserted when a
    // window is given that is none).
    explicit CPreviewWnd(CWnd* owner);
    ~CPreviewWnd() override;

    // Makes the frame ("Print Preview", overlapped, at the default place)
    // for the engine's job: page 1, no zoom; the engine's preview window
    // until the frame goes. The job's name is that of a printed job.
    BOOL Create(CPrintEngine* engine, const std::string& jobName = std::string());

    CPrintView* GetPrintView() { return &m_View; }
    CDialogBar& GetDialogBar() { return m_DialogBar; }
    CStatusBar& GetStatusBar() { return m_StatusBar; }
    int GetZoomLevel() const { return m_nZoom; }
    int GetShownPage() const { return m_nPage; }
    // What the engine says at the end of a preview run: the pages drawn and
    // whether more follow.
    void SetPagesDrawn(int pages, bool haveMore);

    // The commands of the bar.
    void OnNextPage();
    void OnPrevPage();
    void OnZoomIn();
    void OnZoomOut();
    // Closes the preview and prints the job through the print dialog.
    void OnPrint();
    void OnClosePreview();
    void OnHelp();

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void EnableButton(UINT id, bool enable);
    // The engine's scale and a fresh rendering after a zoom step.
    void ApplyZoom();

    CPrintView m_View;
    CStatusBar m_StatusBar;
    CDialogBar m_DialogBar;
    int m_nZoom = 0;
    CPrintEngine* m_pEngine = nullptr;
    int m_nPage = 1;
    CWnd* m_pOwner;
    std::string m_sJobName;
};
