// Printing the editor's text on the print engine, page by page, with the
// preview page cache.
#include "itempanes/QBTer.h"

#include "components/pagesetter/PrntEngn.h"
#include "itempanes/TerPreviewPageInfo.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"

#include <algorithm>

namespace {

// A record a page of this run may be taken from: one that moves the text on
// (or ends it) and leaves the position inside the print area below where
// the page started. Anything else (a record of another text, or damaged) is
// passed over, and the page is drawn instead.
bool IsUsable(const CTerPreviewPageInfo& record, long start, int top, int bottom)
{
    // Position 0 in a record means the text ended there, so it passes though it is not beyond the
    // start. With a start of 500, a record of 501 is taken and one of 500 refused, since it would
    // not move the text on.
    const bool bMovesOn = record.m_nNextPosition == 0 || record.m_nNextPosition > start;
    return bMovesOn && record.m_nNextY > top && record.m_nNextY <= bottom;
}

}  // namespace

// Prints the text from the engine's current place, starting new pages until the text ends. In
// preview, pages before the wanted one are taken from the cache where a usable record exists, the
// wanted one is drawn, and the loop stops past it with the engine told that more pages follow.
BOOL CQBTer::Print(CPrintEngine& engine, CPreviewPageInfoMap* pages)
{
    BOOL result = FALSE;
    if (engine.IsPrintPreview() && engine.GetCurrentPageNum() > engine.GetPreviewPage()) {
        engine.SetHaveMorePages(true);
        return TRUE;
    }
    _brtrace_("tprt\n");
    CDC* pPrinterDC = engine.GetPrinterDC();
    QBX_ASSERT(pPrinterDC && pPrinterDC->m_hDC);
    if (!pPrinterDC || !pPrinterDC->m_hDC || !GetTerWindow())
        return FALSE;
    STerPrintPage params;
    params.hAttribDC = pPrinterDC->m_hAttribDC;
    params.hDC = pPrinterDC->m_hDC;
    params.nStart = 0;
    engine.SetHaveMorePages(false);
    for (;;) {
        const int page = engine.GetCurrentPageNum();
        if (engine.IsPrintPreview() && page > engine.GetPreviewPage()) {
            engine.SetHaveMorePages(true);
            return result;
        }
        // The text starts below whatever already stands on the page, but not above the print area:
        // with a minimum of 100, a current Y of 400 gives 400 and one of 50 gives 100.
        const int top = std::max(engine.GetYMin(), engine.GetY());
        bool bTaken = false;
        bool bEnded = false;
        if (pages && engine.IsPrintPreview() && page != engine.GetPreviewPage()) {
            // Not drawn: the cache says where this page left the text.
            const CPreviewPageInfo* pPreviewPageInfo = pages->GetPreviewPageInfo(page);
            const auto* pTerPreviewPageInfo = dynamic_cast<const CTerPreviewPageInfo*>(pPreviewPageInfo);
            if (pTerPreviewPageInfo && IsUsable(*pTerPreviewPageInfo, params.nStart, top, engine.GetYMax())) {
                engine.SetY(pTerPreviewPageInfo->m_nNextY);
                params.nStart = params.nStop = pTerPreviewPageInfo->m_nNextPosition;
                bEnded = pTerPreviewPageInfo->m_nNextPosition == 0;
                result = TRUE;
                bTaken = true;
            }
        }
        if (!bTaken) {
            params.rect = RECT{engine.GetXMin(), top, engine.GetXMax(), engine.GetYMax()};
            params.bFreshPage = top <= engine.GetYMin();
            result = TerPrintPage(GetTerWindow(), params);
            if (!result)
                return FALSE;
            // A page that neither moves the text on nor ends it is not cached, as IsUsable would
            // refuse its record. The end is stored as 0, whatever nStop says, which is the mark
            // IsUsable and the cached branch look for.
            const bool bPrinted = params.bEnded || params.nStop > params.nStart;
            if (pages && bPrinted) {
                const bool bInserted = pages->Insert(
                    page, std::make_unique<CTerPreviewPageInfo>(params.bEnded ? 0 : params.nStop, params.nNextY,
                                                                engine.GetCurrentColumn(), engine.GetCurrentRow()));
                QBX_ASSERT(bInserted);
            }
            QBX_ASSERT(params.nNextY);
            engine.SetY(params.nNextY);
            bEnded = params.bEnded;
            params.nStart = params.nStop;
        }
        if (bEnded)
            return TRUE;
        if (!engine.StartNewPage())
            return FALSE;
    }
}

void CQBTer::GetPrinterEnvironmentData(CPrinterEnvironment& environment) const
{
    std::string device, driver, port;
    const bool bPrinterOk = GetTerWindow() && TerGetPrinter(GetTerWindow(), device, driver, port);
    QBX_ASSERT(bPrinterOk);
    if (bPrinterOk) {
        environment.m_DeviceName = device;
        environment.m_DriverName = driver;
        environment.m_PortName = port;
    }
    int sections = 0;
    RECT margins{0, 0, 0, 0};
    if (GetTerWindow()) {
        // Sections are counted by asking for each in turn until the call fails, with a cap of
        // 65536 that ends the loop in any case. Margins are taken from the first section alone and
        // stay zero without a window.
        while (sections < 1 << 16 && TerGetSectionPage(GetTerWindow(), sections, nullptr, nullptr,
                                                       sections == 0 ? &margins : nullptr))
            ++sections;
    }
    const int nSetcs = sections;
    QBX_ASSERT(0 < nSetcs);
    // Margins come in twips, 1440 to the inch, and are stored in inches: 1800 becomes 1.25.
    environment.m_fLeftMargin = static_cast<float>(margins.left) / 1440;
    environment.m_fRightMargin = static_cast<float>(margins.right) / 1440;
    environment.m_fTopMargin = static_cast<float>(margins.top) / 1440;
    environment.m_fBottomMargin = static_cast<float>(margins.bottom) / 1440;
}

// Cuts the text down to the characters from start up to, but not including, end. With ten
// characters, start 3 and end 6, the first deletion takes 6 to 9 and the second 0 to 2. Equal
// bounds keep no characters.
bool CQBTer::LeaveSelectionOnly(long start, long end)
{
    HWND window = GetTerWindow();
    if (!window || start < 0 || end < start)
        return false;
    long lastLine = 0, lastColumn = 0;
    // The cursor is sent to line -1 and read back to learn where the text ends. A tail is cut only
    // if end lies before that place.
    TerSetCursorPos(window, -1, 0, FALSE);
    TerGetCursorPos(window, &lastLine, &lastColumn);
    long endLine = 0, endColumn = 0, startLine = 0, startColumn = 0;
    // The tail first, so that the start's place stays where it was.
    if (TerAbsToRowCol(window, end, &endLine, &endColumn) &&
        (endLine < lastLine || (endLine == lastLine && endColumn < lastColumn)) &&
        TerSelectBlock(window, endLine, endColumn, lastLine, lastColumn, FALSE))
        TerDeleteSelection(window, FALSE);
    if (start > 0 && TerAbsToRowCol(window, start, &startLine, &startColumn) &&
        TerSelectBlock(window, 0, 0, startLine, startColumn, FALSE))
        TerDeleteSelection(window, FALSE);
    TerDeselect(window, FALSE);
    return true;
}
