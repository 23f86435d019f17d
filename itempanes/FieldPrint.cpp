// What the field windows draw when a form is printed: the value as the
// field shows it, in the form field font scaled to the printer.
#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/ElementPrintView.h"
#include "itempanes/FieldWnd.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "wintools/DIB.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "FieldPrint";

// The form field font for the engine's printer; false without a printer
// or options.
bool FieldFont(const CElementWnd& wnd, CPrintEngine& engine, LOGFONTA& font)
{
    CDC* pdc = engine.GetPrinterDC();
    const CQBX* pQBX = wnd.GetQBX();
    const CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pdc || !pdc->m_hDC || !pOptions) {
        _brassert_("pdc && pOptions", kSource, __LINE__);
        return false;
    }
    font = pOptions->GetFormFont();
    ScaleLogFont(font, engine.GetScreenDC(), pdc);
    return true;
}

}  // namespace

int CDBFieldWnd::Print(CPrintEngine& engine, CRect& rect)
{
    LOGFONTA logFont {};
    if (!FieldFont(*this, engine, logFont))
        return 0;
    CDC& dc = *engine.GetPrinterDC();
    const std::string text = GetPrintText();
    if (text.empty())
        return 1;
    printview::CSelectedFont font(dc, logFont, kSource);
    const int mode = dc.SetBkMode(TRANSPARENT);
    RECT box = rect;
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    dc.SetBkMode(mode);
    return 1;
}

int CDBImageFieldWnd::Print(CPrintEngine& engine, CRect& rect)
{
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        _brassert_("pdc", kSource, __LINE__);
        return 0;
    }
    const CCompressedImage& image = GetValue().GetImageValue();
    if (image.IsEmpty() || rect.Width() <= 0 || rect.Height() <= 0)
        return 1;
    CDIBitmap picture;
    if (!image.GetDIB(picture) || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) {
        const CDBField* field = GetDBFieldNode();
        _brtrace_("The picture of the field \"%s\" cannot be decoded; its box stays empty\n",
                  field ? field->GetCaption().c_str() : "");
        return 1;
    }
    // Fitted to the box, whichever side bounds it first.
    const CSize size = picture.GetSize();
    const long long byWidth = static_cast<long long>(rect.Width()) * size.cy;
    const long long byHeight = static_cast<long long>(rect.Height()) * size.cx;
    CSize drawn(rect.Width(), rect.Height());
    if (byWidth <= byHeight)
        drawn.cy = std::max(1, static_cast<int>(byWidth / size.cx));
    else
        drawn.cx = std::max(1, static_cast<int>(byHeight / size.cy));
    const int left = rect.left + (rect.Width() - drawn.cx) / 2;
    const int top = rect.top + (rect.Height() - drawn.cy) / 2;
    const CRect target(left, top, left + drawn.cx, top + drawn.cy);
    HDRAWDIB drawDib = DrawDibOpen();
    if (!drawDib) {
        _brassert_("h_draw", kSource, __LINE__);
        return 1;
    }
    picture.Draw(drawDib, pdc->m_hDC, target, CRect(0, 0, size.cx, size.cy));
    DrawDibClose(drawDib);
    return 1;
}

std::string CDBCheckFieldWnd::GetPrintText() const
{
    return m_Button.GetCheck() == BST_CHECKED ? "\xE2\x98\x91" : "\xE2\x98\x90";
}

std::string CDBComboFieldWnd::GetPrintText() const
{
    std::string text;
    const int selected = m_Combo.GetCurSel();
    if (selected >= 0)
        m_Combo.GetLBText(selected, text);
    return text;
}

std::string CDBDateFieldWnd::GetPrintText() const
{
    SYSTEMTIME time {};
    if (m_Date.GetTime(time) != GDT_VALID)
        return {};
    return WinDateTime::GetDate(CDate(time.wYear, time.wMonth, time.wDay), 0);
}

int CDBTerEditFieldWnd::Print(CPrintEngine& engine, CRect& rect)
{
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        _brassert_("pdc", kSource, __LINE__);
        return 0;
    }
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return 1;
    CDC& dc = *pdc;
    // The editor lays its text out, formatting and all, at the box's width,
    // from the box's top down and over page ends as far as the text goes.
    STerPrintPage page;
    page.hAttribDC = dc.m_hAttribDC;
    page.hDC = dc.m_hDC;
    const int firstPage = engine.GetCurrentPageNum();
    int top = rect.top;
    for (;;) {
        page.rect = RECT {rect.left, top, std::max<LONG>(rect.left + 1, rect.right), engine.GetYMax()};
        page.bFreshPage = top <= engine.GetYMin();
        if (!TerPrintPage(m_pEditor->GetTerWindow(), page))
            return 0;
        if (page.bEnded || (page.nStop <= page.nStart && page.bFreshPage))
            break;
        if (!engine.StartNewPage())
            return 0;
        top = engine.GetYMin();
        page.nStart = page.nStop;
    }
    if (engine.GetCurrentPageNum() != firstPage) {
        // The text went on over a page end: the field ends where it did.
        rect.top = engine.GetYMin();
        rect.bottom = std::max<LONG>(rect.top, page.nNextY);
        return 1;
    }
    rect.bottom = std::max<LONG>(rect.bottom, page.nNextY);
    return 1;
}
