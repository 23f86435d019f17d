// The page header of the print engine: one line of text at the top or the
// bottom of every page, its macros expanded for the page.
#include "components/pagesetter/PrntEngn.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/timetypes.h"
#include "plaintools/WinDateTime.h"
#include "profilestore/IniFile.h"

#include <algorithm>

int CPrintEngine::m_printPageHeader = 0;
bool CPrintEngine::m_pageHeaderOnTop = false;
std::string CPrintEngine::m_pageHeaderFmt = "Page %p";
int CPrintEngine::m_nonScaledFontSize = 0;
PageHeaderAlign CPrintEngine::m_pageHeaderAlign = phaLeft;
LOGFONTA CPrintEngine::m_PageHeaderLogFont;

namespace {

constexpr const char* kDefaultFormat = "page %p";
constexpr int kDefaultFontSize = 10;

LOGFONTA DefaultHeaderFont()
{
    LOGFONTA font;
    SetLogFontFaceName(font, "Arial");
    return font;
}

}  // namespace

std::string CPrintEngine::ProcessPageHeaderFmtStr(const std::string& format, int page)
{
    std::string out;
    bool bMacro = false;
    for (const char c : format) {
        if (c == '%') {
            // "%%" marks the character after the second.
            bMacro = true;
            continue;
        }
        if (!bMacro) {
            out += c;
            continue;
        }
        bMacro = false;
        switch (c) {
        case 'D':
        case 'd': out += WinDateTime::GetDate(CDate(CTime::GetCurrentTime()), 0); break;
        case 'T':
        case 't': out += WinDateTime::GetTime(CTime::GetCurrentTime()); break;
        case 'P':
        case 'p': out += std::to_string(page); break;
        default: out += c; break;
        }
    }
    return out;
}

std::string CPrintEngine::ProcessPageHeaderFmtStr() const
{
    return ProcessPageHeaderFmtStr(m_pageHeaderFmt, m_nCurrentPage);
}

void CPrintEngine::SetPageHeader(const std::string& format, const LOGFONTA* font, bool onTop, PageHeaderAlign align)
{
    if (format.empty()) {
        m_printPageHeader = 0;
        return;
    }
    m_printPageHeader = 1;
    m_PageHeaderFont.DeleteObject();
    m_PageHeaderLogFont = font ? *font : DefaultHeaderFont();
    m_pageHeaderOnTop = onTop;
    m_pageHeaderAlign = align;
    m_pageHeaderFmt = format;
}

void CPrintEngine::Reset()
{
    m_printPageHeader = 0;
    m_pageHeaderOnTop = false;
    m_pageHeaderFmt = kDefaultFormat;
    m_nonScaledFontSize = kDefaultFontSize;
    m_pageHeaderAlign = phaCenter;
    m_PageHeaderLogFont = DefaultHeaderFont();
}

void CPrintEngine::ReadWriteINI(CIniFile& ini)
{
    ini.Serialize("PrintPageHeader", m_printPageHeader, 0);
    ini.Serialize("PageHeaderOnTop", m_pageHeaderOnTop, false);
    ini.Serialize("PageHeaderFmt", m_pageHeaderFmt, std::string(kDefaultFormat));
    ini.Serialize("NonScaledPageHeaderFontSize", m_nonScaledFontSize, kDefaultFontSize);
    int align = static_cast<int>(m_pageHeaderAlign);
    ini.Serialize("PageHeaderAlign", align, static_cast<int>(phaCenter));
    if (!ini.IsStoring())
        m_pageHeaderAlign = static_cast<PageHeaderAlign>(std::clamp(align, 0, 2));
    // The stored font never carries a height: the size is its own key.
    m_PageHeaderLogFont.lfHeight = 0;
    ini.Serialize("PageHeaderFont", m_PageHeaderLogFont, DefaultHeaderFont());
}

void CPrintEngine::InitPageHeaderFont()
{
    if (!m_printPageHeader)
        return;
    m_PageHeaderFont.DeleteObject();
    LOGFONTA font = m_PageHeaderLogFont;
    // Heights go by the vertical resolutions.
    font.lfHeight = MulDiv(m_nonScaledFontSize, GetPrinterDC()->GetDeviceCaps(LOGPIXELSY),
                           m_ScreenDC.GetDeviceCaps(LOGPIXELSY));
    m_PageHeaderFont.CreateFontIndirect(&font);
}

int CPrintEngine::MeasurePageHeader()
{
    CDC* dc = GetPrinterDC();
    HGDIOBJ old = dc->SelectObject(&m_PageHeaderFont);
    const CSize size = dc->GetTextExtent("A", 1);
    if (old)
        dc->SelectObject(old);
    return size.cy;
}

void CPrintEngine::PrintPageHeader()
{
    CDC* pPrinterDC = GetPrinterDC();
    QBX_ASSERT(pPrinterDC);
    if (!pPrinterDC || !pPrinterDC->m_hDC)
        return;
    CDC& dc = *pPrinterDC;
    HGDIOBJ oldFont = dc.SelectObject(&m_PageHeaderFont);
    const std::string text = ProcessPageHeaderFmtStr();
    const int height = dc.GetTextExtent(text.empty() ? "A" : text.c_str()).cy;
    const int gap = static_cast<int>(dc.GetDeviceCaps(LOGPIXELSY) * 0.1);
    CRect rect(m_nPageLeft, gap, m_nPageRight, gap + height);
    if (!m_pageHeaderOnTop) {
        const int vert = dc.GetDeviceCaps(VERTRES);
        rect.top = vert - gap - height;
        rect.bottom = vert - gap;
    }
    dc.SetViewportOrg(0, 0);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    UINT align = DT_LEFT;
    if (m_pageHeaderAlign == phaCenter)
        align = DT_CENTER;
    else if (m_pageHeaderAlign == phaRight)
        align = DT_RIGHT;
    // One line, every character as the format has it.
    dc.DrawText(text.c_str(), static_cast<int>(text.size()), &rect, align | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    if (oldFont)
        dc.SelectObject(oldFont);
}
