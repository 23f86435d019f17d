// What the field windows draw when a form is printed: the value as the
// field shows it, in the form field font scaled to the printer.
#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/ElementPrintView.h"
#include "itempanes/FieldWnd.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "plaintools/WinDateTime.h"
#include "platform/logbook/logbook.h"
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
    LOGFONTA logFont {};
    if (!FieldFont(*this, engine, logFont))
        return 0;
    if (!m_pEditor)
        return 1;
    CDC& dc = *engine.GetPrinterDC();
    const std::string text = m_pEditor->GetPlainText();
    printview::CSelectedFont font(dc, logFont, kSource);
    const int mode = dc.SetBkMode(TRANSPARENT);
    const int y = engine.GetY();
    const int page = engine.GetCurrentPageNum();
    engine.SetY(rect.top);
    printview::CLines lines;
    lines.x = rect.left;
    lines.width = std::max(1, rect.Width());
    bool bPrinted = true;
    // Paragraph by paragraph: a line end always ends a line.
    for (std::size_t at = 0; at < text.size() && bPrinted;) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            bPrinted = printview::PrintLines(engine, dc, font.GetFont(), text.substr(at, end - at), lines);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    dc.SetBkMode(mode);
    if (engine.GetCurrentPageNum() != page) {
        // The text went on over a page end: the field ends where it did.
        rect.top = engine.GetYMin();
        rect.bottom = std::max(static_cast<int>(rect.top), engine.GetY());
        return bPrinted ? 1 : 0;
    }
    rect.bottom = std::max(static_cast<int>(rect.bottom), engine.GetY());
    engine.SetY(y);
    return bPrinted ? 1 : 0;
}
