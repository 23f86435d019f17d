/*
 * Puts attachments, dividers, pictures, reports and OLE objects on paper through a shared
 * CPrintEngine, which holds the printer DC, the page limits and the current Y. A typical Print
 * checks its node, opens the item with ItemPrintingStart, lets CElementPrintView::Print run for
 * the caption, draws from Y down and closes with ItemPrintingEnd. Y is the state that carries
 * over: whatever draws must move it, or the next output lands on top. A result of 0 reports
 * failure, so content that merely cannot be shown is replaced by its caption and answered with
 * success where the job should go on.
 */
#include "itempanes/ItemPrintViews.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/tree/CaptionInfo.h"
#include "foundation/QBXException.h"
#include "platform/ui/oleobject.h"
#include "itempanes/ImageWnd.h"
#include "plaintools/ColorUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "wintools/DIB.h"
#include "wintools/ImagePrint.h"

namespace {

void Report(const char* expression, const char* source, unsigned line) { _brassert_(expression, source, line); }

// Draws a black horizontal line from one x to the other at height y. The former pen goes back into
// the DC before the deletion, because GDI does not delete a pen that is still selected.
void Rule(CDC& dc, int from, int to, int y)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc.m_hDC, pen);
    MoveToEx(dc.m_hDC, from, y, nullptr);
    LineTo(dc.m_hDC, to, y);
    SelectObject(dc.m_hDC, old);
    DeleteObject(pen);
}

}  // namespace

// ---- attachments ----------------------------------------------------------------------

int CAttachmentPrintView::Print(CPrintEngine& engine)
{
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(&GetNode());
    if (!pAttachment) {
        Report("pAttachment", "AttachmentPrintView", __LINE__);
        return 0;
    }
    return PrintAttachment(*pAttachment, engine);
}

// Wraps the display name over the print area in the summary font. An empty name counts as success
// with nothing printed, while a missing environment, DC, options object or font gives 0. The font
// is prepared for the printer before it is selected, and the page check comes before any text is
// drawn.
int CAttachmentPrintView::PrintAttachment(CAttachmentNode& attachment, CPrintEngine& engine)
{
    constexpr const char* kSource = "AttachmentPrintView";
    if (!engine.ItemPrintingStart())
        return 0;
    CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    if (!pEnvironment) {
        Report("pEnvironment", kSource, __LINE__);
        return 0;
    }
    const std::string& name = attachment.GetDisplayName();
    if (name.empty())
        return 1;
    CDC* pdc = engine.GetPrinterDC();
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pdc || !pdc->m_hDC || !pOptions) {
        Report(!pdc ? "pdc" : !pQBX ? "pQBX" : "pOptions", kSource, __LINE__);
        return 0;
    }
    LOGFONTA logFont {};
    if (!pOptions->GetFont("Font", "SummaryFont0", logFont)) {
        Report("bRes", kSource, __LINE__);
        return 0;
    }
    printview::PrepareFont(logFont, engine, *pdc, nullptr, false);
    printview::CSelectedFont font(*pdc, logFont, kSource);
    if (!printview::NewPageUnlessAnInchIsLeft(engine, *pdc))
        return 0;
    pdc->SetBkMode(TRANSPARENT);
    if (!pEnvironment->m_bColorsAsBlack)
        font.SetTextColor(RGB(0, 0, 0));
    printview::CLines lines = printview::AcrossThePrintArea(engine);
    if (!printview::PrintLines(engine, *pdc, font.GetFont(), name, lines))
        return 0;
    // Leaves a small gap below the name that follows the printer's resolution: with 600 units to
    // the inch, 600 / 32 moves Y on by 18.
    engine.IncY(printview::Inch(*pdc) / 32);
    return 1;
}

// ---- dividers ---------------------------------------------------------------------------

int CDividerPrintView::Print(CPrintEngine& engine)
{
    constexpr const char* kSource = "DividerPrintView";
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pOptions) {
        Report(!pQBX ? "pQBX" : "pOptions", kSource, __LINE__);
        // From here on the early exits for missing objects still go through ItemPrintingEnd, so
        // the item started above is closed, and its result becomes the result of the print.
        return engine.ItemPrintingEnd();
    }
    CCaptionInfo info;
    GetCaptionInfo(info);
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        Report("pPrinterDC", kSource, __LINE__);
        return engine.ItemPrintingEnd();
    }
    // Without a caption there is no text to leave room for, so one unbroken rule at Y is the whole
    // divider and no font is needed.
    if (info.GetCaption().empty()) {
        Rule(*pdc, engine.GetXMin(), engine.GetXMax(), engine.GetY());
        return engine.ItemPrintingEnd();
    }
    const COLORREF color = printview::CaptionColor(info.GetCaptionColor(), GetSysColor(COLOR_BTNTEXT));
    LOGFONTA logFont {};
    pOptions->GetDividerFont(logFont);
    printview::PrepareFont(logFont, engine, *pdc, &info, true);
    printview::CSelectedFont font(*pdc, logFont, kSource);
    // Colours print even with colours as black: the divider is drawn.
    font.SetTextColor(color);
    const int xMin = engine.GetXMin(), xMax = engine.GetXMax();
    // With XMin 200 and XMax 4800 the caption gets 4800 - 200 - 100 = 4500 units. A print area no
    // wider than the indent leaves nothing to wrap text in; that is reported and the drawing below
    // is skipped, but the item is still ended.
    const int width = xMax - xMin - kCaptionIndent;
    if (width <= 0)
        Report("pxExtent > 0", kSource, __LINE__);
    // A failed new page ends the divider without the item's end.
    if (!printview::NewPageUnlessAnInchIsLeft(engine, *pdc))
        return 0;
    if (width > 0) {
        pdc->SetBkMode(TRANSPARENT);
        printview::CLines lines;
        lines.x = xMin + kCaptionIndent;
        lines.width = width;
        // Draws the rule around a caption line at half its height. With xMin 200 and xMax 4800, a
        // line at y 1000 measuring 900 by 80 gets one piece from 200 to 300 and another from 1200
        // to 4800, both at y 1040. The lambda holds references to locals, so it must not be called
        // after this block.
        lines.onLine = [&](int y, const CSize& extent) {
            Rule(*pdc, xMin, xMin + kCaptionIndent, y + extent.cy / 2);
            Rule(*pdc, xMin + kCaptionIndent + extent.cx, xMax, y + extent.cy / 2);
        };
        if (!printview::PrintLines(engine, *pdc, font.GetFont(), info.GetCaption(), lines))
            return 0;
        engine.ExpandSmallItem(lines.nLineHeight * lines.nLinesOnPage);
    }
    font.RestoreTextColor();
    return engine.ItemPrintingEnd();
}

// ---- pictures --------------------------------------------------------------------------

bool PrintPicture(CPrintEngine& engine, CDIBitmap& picture, const CRect* target)
{
    // Works out one output rectangle, has the scale and the page sections computed for its size,
    // then draws the sections in order. The rectangle is fixed before the loop, so a section on a
    // later page starts at the same left and top as the first one.
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        Report("ptr_outDC", "ImagePrint", __LINE__);
        return false;
    }
    const CRect output = target ? *target
                                : CRect(engine.GetXMin(), engine.GetY(), engine.GetXMax(), engine.GetYMax());
    // An empty rectangle is refused before any scaling; without a target this happens when Y
    // already stands at YMax, giving a height of 0.
    if (!output.Width() || !output.Height()) {
        Report("output.size.cx && output.size.cy", "ImagePrint", __LINE__);
        return false;
    }
    const CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    if (!pEnvironment) {
        Report("pPrinterEnvironment", "ImagePrint", __LINE__);
        return false;
    }
    const CSize size = picture.GetSize();
    const CSize targetSize = target ? CSize(target->Width(), target->Height()) : CSize();
    CDC* screen = engine.GetScreenDC();
    // The picture's pixels become paper units through both resolutions, the printer's and the
    // screen's. A null target size tells the rule that the picture goes on the page and not into a
    // given rectangle.
    const CImagePrintScale scale = GetImagePrintScale(
        size, CSize(output.Width(), output.Height()), target ? &targetSize : nullptr,
        CSize(pdc->GetDeviceCaps(LOGPIXELSX), pdc->GetDeviceCaps(LOGPIXELSY)),
        CSize(screen->GetDeviceCaps(LOGPIXELSX), screen->GetDeviceCaps(LOGPIXELSY)), pEnvironment->m_bFitImageToPage);
    HDRAWDIB drawDib = DrawDibOpen();
    if (!drawDib) {
        Report("h_draw", "ImagePrint", __LINE__);
        return false;
    }
    int lastRowHeight = 0;
    bool bOk = true;
    for (const CImagePrintSection& section : GetImagePrintSections(size, CSize(output.Width(), output.Height()), scale)) {
        // A failed page change leaves the loop instead of the function, so that the DrawDib handle
        // is still closed below.
        if (section.bNewPage && !engine.StartNewPage()) {
            bOk = false;
            break;
        }
        const CRect drawn(output.left, output.top, output.left + section.printed.cx, output.top + section.printed.cy);
        picture.Draw(drawDib, pdc->m_hDC, drawn, section.source);
        // Y follows each section to its bottom edge, so after the last one it stands directly
        // below the picture.
        engine.SetY(drawn.bottom);
        lastRowHeight = section.printed.cy;
    }
    DrawDibClose(drawDib);
    if (!bOk)
        return false;
    // Only the last section's height is passed on, since the sections before it may lie on pages
    // already left.
    const bool bRes = engine.ExpandSmallItem(lastRowHeight);
    QBX_ASSERT(bRes);
    return bRes;
}

int CImagePrintView::Print(CPrintEngine& engine)
{
    // Prefers the open window's picture, then decodes the node's content, and falls back to the
    // caption. The result is kept in a variable so that all these paths reach ItemPrintingEnd; it
    // stays 0 when there is neither an image window nor an image node.
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    auto* pImage = dynamic_cast<CImageNode*>(&GetNode());
    int result = 0;
    if (auto* pImageWnd = dynamic_cast<CImageWnd*>(GetElementWnd())) {
        // The picture as its open window shows it.
        result = pImageWnd->Print(engine);
    } else if (pImage) {
        CDIBitmap picture;
        if (!pImage->GetContent().IsEmpty() && pImage->GetContent().GetDIB(picture)) {
            result = PrintPicture(engine, picture, nullptr);
        } else {
            // The job goes on past a picture that cannot be shown, its
            // caption printed in its place even where captions are off.
            _brtrace_("The picture of \"%s\" cannot be decoded; its caption alone is printed\n", GetCaption());
            // Where captions are on, the caption block has had its turn above, so the test keeps
            // it from appearing twice.
            if (!ShouldPrintCaption(engine))
                PrintCaptionBlock(engine, nullptr);
            result = 1;
        }
    }
    engine.ItemPrintingEnd();
    return result;
}

int CReportPrintView::Print(CPrintEngine& engine)
{
    auto* pReport = dynamic_cast<CReportNode*>(&GetNode());
    if (!pReport) {
        _brassert_("pReport", "ItemPrintViews", __LINE__);
        return 0;
    }
    return PrintReport(*pReport, engine);
}

int CReportPrintView::PrintReport(CReportNode&, CPrintEngine& engine)
{
    // Only CQBXException is turned into a printed caption; any other exception leaves the method
    // and reaches the caller.
    try {
        return PrintAsSummaryNote(engine);
    } catch (const CQBXException& e) {
        // The job goes on past a report that cannot be read.
        const std::string why = "cannot be read (" + e.GetErrorMessage() + ")";
        return PrintCaptionInstead(engine, why.c_str());
    }
}

int COLEPrintView::Print(CPrintEngine& engine)
{
    // Looks for a picture in two places, the kept metafile and then the object loaded from
    // storage, and derives the size on paper from the HIMETRIC extent of whichever was found. An
    // extent of 0 by 0 stands for no picture.
    auto* pOle = dynamic_cast<COleNode*>(&GetNode());
    if (!pOle) {
        _brassert_("pOleNode", "ItemPrintViews", __LINE__);
        return 0;
    }
    if (OlePrint(engine))
        return 1;
    CDC* pdc = engine.GetPrinterDC();
    // The picture the item keeps, else the one its object keeps (HIMETRIC).
    METAFILEPICT shown {};
    HGLOBAL picture = pOle->GetOleObjectData().GetMetaFilePict();
    // The structure is copied out so that its handle and extents remain usable after the unlock.
    // The metafile itself still belongs to the item and is not deleted here. One without positive
    // extents is passed over, as the size on paper is calculated from them.
    if (const auto* pPicture = picture ? static_cast<const METAFILEPICT*>(GlobalLock(picture)) : nullptr) {
        if (pPicture->hMF && pPicture->xExt > 0 && pPicture->yExt > 0)
            shown = *pPicture;
        GlobalUnlock(picture);
    }
    CComPtr<IUnknown> pObject;
    SIZE extent {shown.xExt, shown.yExt};
    if (!shown.hMF && pOle->GetOleObjectData().GetStorage() &&
        SUCCEEDED(OleLoad(pOle->GetOleObjectData().GetStorage(), IID_IUnknown, nullptr,
                          reinterpret_cast<void**>(&pObject)))) {
        // An object that loads but cannot tell its extent is treated like one that has no picture.
        CComPtr<IViewObject2> pView;
        if (FAILED(pObject->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&pView))) ||
            FAILED(pView->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent)))
            extent = SIZE {};
    }
    // Tested before ItemPrintingStart, so no item opened by this method is pending when the
    // caption is printed instead.
    if (!pdc || !pdc->m_hDC || extent.cx <= 0 || extent.cy <= 0)
        return PrintCaptionInstead(engine, "has no picture to print");
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    // Its size on the screen, scaled by the printer's resolution over the
    // screen's.
    CDC* pScreen = engine.GetScreenDC();
    const int screenX = pScreen->GetDeviceCaps(LOGPIXELSX), screenY = pScreen->GetDeviceCaps(LOGPIXELSY);
    // HIMETRIC has 2540 units to the inch: an extent of 5080 is 192 pixels on a 96 dpi screen, and
    // 192 * 600 / 96 = 1200 units on a 600 dpi printer.
    const CSize onScreen(MulDiv(extent.cx, screenX, 2540), MulDiv(extent.cy, screenY, 2540));
    const CSize onPaper(MulDiv(onScreen.cx, pdc->GetDeviceCaps(LOGPIXELSX), screenX),
                        MulDiv(onScreen.cy, pdc->GetDeviceCaps(LOGPIXELSY), screenY));
    // Only the height is checked. A picture taller than a whole page also gets a new page, but is
    // not cut into sections.
    if (engine.GetY() + onPaper.cy > engine.GetYMax() && !engine.StartNewPage())
        return 0;
    const HDC dc = pdc->m_hDC;
    BOOL bPlayed = FALSE;
    if (shown.hMF) {
        // The mode has to be set first, because GDI ignores extent changes in fixed mapping modes.
        // The metafile's screen-sized window is then stretched onto the paper-sized viewport, 192
        // units onto 1200 in the example above. Afterwards the saved origins and extents go back
        // while the mode is still anisotropic, and the mode itself goes last.
        const int mode = SetMapMode(dc, MM_ANISOTROPIC);
        SIZE windowExt {}, viewportExt {};
        POINT windowOrg {}, viewportOrg {};
        SetWindowOrgEx(dc, 0, 0, &windowOrg);
        SetWindowExtEx(dc, onScreen.cx, onScreen.cy, &windowExt);
        SetViewportOrgEx(dc, engine.GetXMin(), engine.GetY(), &viewportOrg);
        SetViewportExtEx(dc, onPaper.cx, onPaper.cy, &viewportExt);
        bPlayed = PlayMetaFile(dc, shown.hMF);
        SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
        SetViewportOrgEx(dc, viewportOrg.x, viewportOrg.y, nullptr);
        SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
        SetWindowOrgEx(dc, windowOrg.x, windowOrg.y, nullptr);
        SetMapMode(dc, mode);
    } else {
        const RECT bounds {engine.GetXMin(), engine.GetY(), engine.GetXMin() + onPaper.cx, engine.GetY() + onPaper.cy};
        bPlayed = SUCCEEDED(OleDraw(pObject, DVASPECT_CONTENT, dc, &bounds));
    }
    if (!bPlayed)
        _brtrace_("The picture of \"%s\" could not be drawn\n", GetCaption());
    // Y moves on even when the drawing failed: the space stays blank, the failure is traced, and
    // the job continues.
    engine.IncY(onPaper.cy);
    engine.ItemPrintingEnd();
    return 1;
}
