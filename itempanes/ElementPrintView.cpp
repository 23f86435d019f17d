/*
 * Prints an item's caption, and prints other content by making an unplaced note, running that
 * note's own print view on the same engine and discarding the note afterwards. The caption goes
 * through one routine for both measuring and printing, chosen by whether a height pointer is
 * given. The printview functions beneath it supply the font, line breaking and page changes, and
 * move the engine's vertical position as lines are printed. Failures are logged and come back as 0
 * or false.
 */
#include "itempanes/ElementPrintView.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/CopyingOptions.h"
#include "corestore/tree/Element.h"
#include "plaintools/ColorUtils.h"
#include "plaintools/FontUtils.h"
#include "platform/logbook/logbook.h"
#include "wintools/DrawHelpers.h"
#include "wintools/TextHelpers.h"

#include <memory>

namespace {

constexpr const char* kSource = "ElementPrintView";

void Report(const char* expression, unsigned line) { _brassert_(expression, kSource, line); }

// The first UTF-8 character's bytes.
int FirstCharacterLength(const char* text, int length)
{
    // Continuation bytes have the form 10xxxxxx, so they are counted in with the first byte: C3 A9
    // gives 2, "ab" gives 1. The length stops the count at the end of the text.
    int n = 1;
    while (n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace

CElementPrintView::CElementPrintView(CNode& node, CNodePrintViewProvider& provider)
    : m_Node(node), m_Provider(provider)
{
}

CElement& CElementPrintView::GetElement() const
{
    auto* pElement = dynamic_cast<CElement*>(&m_Node);
    if (!pElement)
        Report("pElement", __LINE__);
    return *pElement;
}

CQBX* CElementPrintView::GetQBX() const { return m_Node.GetQBX(); }

int CElementPrintView::Print(CPrintEngine& engine)
{
    if (ShouldPrintCaption(engine))
        PrintCaption(engine, nullptr);
    return 1;
}

void CElementPrintView::SetPrintEnvironment(unsigned char environment) { GetElement().SetPrintEnvironment(environment); }

const char* CElementPrintView::GetCaption() const { return GetElement().GetCaption().c_str(); }

int CElementPrintView::ShouldPrintCaption(const CPrintEngine& engine) const
{
    const CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    if (!pEnvironment) {
        Report("pEnvironment", __LINE__);
        return 0;
    }
    return pEnvironment->m_bPrintCaptions;
}

int CElementPrintView::GetCaptionInfo(CCaptionInfo& info)
{
    info = GetElement().GetCaptionInfo();
    return 1;
}

int CElementPrintView::PrintCaption(CPrintEngine& engine, int* height)
{
    const CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    // Captions switched off are a success of height 0. A missing environment passes this test and
    // is reported by PrintCaptionBlock.
    if (pEnvironment && !pEnvironment->m_bPrintCaptions) {
        if (height)
            *height = 0;
        return 1;
    }
    return PrintCaptionBlock(engine, height);
}

int CElementPrintView::PrintCaptionBlock(CPrintEngine& engine, int* height)
{
    // With a height pointer the block is measured and no text is drawn; with null it is printed.
    // The height starts at 0, so the early returns leave a defined value.
    const bool bMeasure = height != nullptr;
    if (bMeasure)
        *height = 0;
    CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    if (!pEnvironment) {
        Report("pEnvironment", __LINE__);
        return 0;
    }
    CCaptionInfo info;
    if (!GetCaptionInfo(info))
        return 0;
    // An empty caption succeeds without text, bar or spacing.
    if (info.GetCaption().empty())
        return 1;
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        Report("pdc", __LINE__);
        return 0;
    }
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        Report("pQBX", __LINE__);
        return 0;
    }
    CQBXOptions* pOptions = pQBX->GetOptions();
    if (!pOptions) {
        Report("pOptions", __LINE__);
        return 0;
    }
    LOGFONTA logFont {};
    if (!pOptions->GetFont("Font", "SummaryFont0", logFont)) {
        Report("bRes", __LINE__);
        return 0;
    }
    printview::PrepareFont(logFont, engine, *pdc, &info, false);
    const COLORREF color = printview::CaptionColor(info.GetCaptionColor(), GetStandardColor(0));
    // Must live until the last line is printed; its destructor puts the old font and text colour
    // back on every return below.
    printview::CSelectedFont font(*pdc, logFont, kSource);
    const int inch = printview::Inch(*pdc);
    if (!printview::NewPageUnlessAnInchIsLeft(engine, *pdc))
        return 0;
    if (!bMeasure) {
        // When colours print as black, the device context keeps the text colour it has.
        pdc->SetBkMode(TRANSPARENT);
        if (!pEnvironment->m_bColorsAsBlack)
            font.SetTextColor(color);
    }
    printview::CLines lines = printview::AcrossThePrintArea(engine);
    lines.bMeasure = bMeasure;
    if (!printview::PrintLines(engine, *pdc, font.GetFont(), info.GetCaption(), lines))
        return 0;
    if (bMeasure) {
        *height += lines.nHeight + inch / 32 + inch / 8;
        return 1;
    }
    engine.IncY(inch / 32);
    font.RestoreTextColor();
    // The bar starts at the current position and is inch / 16 high, while the step after it is
    // inch / 8 from the same top. At 600 dots per inch the bar takes 37 of the 75, leaving 38 free
    // beneath it.
    pdc->FillSolidRect(CRect(engine.GetXMin(), engine.GetY(), engine.GetXMax(), engine.GetY() + inch / 16), RGB(0, 0, 0));
    engine.IncY(inch / 8);
    return 1;
}

bool CElementPrintView::PrintText(const char* text, CPrintEngine& engine)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        Report("pQBX", __LINE__);
        return false;
    }
    if (!m_Node.GetParent()) {
        Report("pParent", __LINE__);
        return false;
    }
    auto* pNote = dynamic_cast<CNoteNode*>(pQBX->CreateUnplacedNode(NT_NOTE, nullptr, nullptr));
    if (!pNote)
        return false;
    // Line ends of any kind become "\r\n".
    std::string body;
    for (const char* p = text ? text : ""; *p; ++p) {
        // The '\r' of a pair is dropped because the '\n' after it adds its own: "a\r\nb\nc"
        // becomes "a\r\nb\r\nc".
        if (*p == '\r' && p[1] == '\n')
            continue;
        if (*p == '\n')
            body += '\r';
        body += *p;
    }
    pNote->GetData().SetTextData(body.c_str(), false, true);
    bool bPrinted = false;
    if (CNodePrintView* pPrintView = m_Provider.GetNodePrintView(pNote->GetID())) {
        // The engine's report is replaced by an empty ID while the note prints, then put back for
        // the caller.
        const CQBXID report = engine.GetReportToPrint();
        engine.SetReportToPrint(CQBXID());
        bPrinted = pPrintView->Print(engine) != 0;
        engine.SetReportToPrint(report);
    } else {
        Report("pPrintView", __LINE__);
    }
    pQBX->DiscardNewNode(pNote);
    return bPrinted;
}

int CElementPrintView::PrintAsNote(const CNode& source, const CCopyingNodesOptions* options, CPrintEngine& engine)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !pQBX->GetOptions()) {
        Report("pQBX && pOptions", __LINE__);
        return 0;
    }
    if (!m_Node.GetParent()) {
        Report("pParent", __LINE__);
        return 0;
    }
    // The note is made from the source under the given options, which may be null, as PrintText
    // passes them too.
    CNode* pNote = pQBX->CreateUnplacedNode(NT_NOTE, &source, options);
    if (!pNote) {
        Report("pNoteNode", __LINE__);
        return 0;
    }
    // Gone on every path, a failure thrown from the printing too.
    std::unique_ptr<CNode, std::function<void(CNode*)>> note(pNote, [pQBX](CNode* p) { pQBX->DiscardNewNode(p); });
    int result = 0;
    if (CNodePrintView* pView = GetProvider().GetNodePrintView(pNote->GetID())) {
        // The result stays 0 when the engine does not start the item, and the item is ended only
        // after a print that succeeded.
        if (engine.ItemPrintingStart()) {
            result = pView->Print(engine);
            if (result)
                engine.ItemPrintingEnd();
        }
    } else {
        Report("pPrintView", __LINE__);
    }
    return result;
}

// The reason goes to the log only; the page gets the caption. Returns 0 only when the engine does
// not start the item.
int CElementPrintView::PrintCaptionInstead(CPrintEngine& engine, const char* why)
{
    _brtrace_("\"%s\" %s; its caption alone is printed\n", GetCaption(), why);
    if (!engine.ItemPrintingStart())
        return 0;
    // Whether or not captions print: the page shows what is missing.
    PrintCaptionBlock(engine, nullptr);
    engine.ItemPrintingEnd();
    return 1;
}

int CElementPrintView::PrintAsSummaryNote(CPrintEngine& engine)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        Report("pQBX", __LINE__);
        return 0;
    }
    const CCopyingNodesOptions options = printview::SummaryOptions(*pQBX);
    return PrintAsNote(GetNode(), &options, engine);
}

namespace printview {

CCopyingNodesOptions SummaryOptions(const CQBX& document)
{
    CCopyingNodesOptions options;
    const CQBXOptions* pOptions = document.GetOptions();
    // A document without options counts as the flag being off.
    options.m_bCaptionsOnly = pOptions && pOptions->GetFlag("Summary", "SummaryCaptionsOnly");
    return options;
}

COLORREF CaptionColor(int number, COLORREF fallback)
{
    // Valid numbers run from 0 to kStandardColorCount - 1; others, such as -1, give the fallback.
    return number >= 0 && number < kStandardColorCount ? GetStandardColor(number) : fallback;
}

// Taken from the vertical resolution, so it suits heights and vertical steps.
int Inch(CDC& dc) { return dc.GetDeviceCaps(LOGPIXELSY); }

bool NewPageUnlessAnInchIsLeft(CPrintEngine& engine, CDC& dc)
{
    // With an inch of 600 and a page end of 6500, position 5900 still fits exactly, while 5901
    // starts a new page.
    if (engine.GetY() + Inch(dc) > engine.GetYMax())
        return engine.StartNewPage();
    return true;
}

int FitLine(CDC& dc, int width, const char* text, int length, int aveCharWidth)
{
    // Gives at least one whole character, even when the width is too small for it. Without that
    // PrintLines would never advance and would loop for ever.
    const int n = MapWidthToCharPos(&dc, width, text, length, nullptr, nullptr, BetterOnSpaces, aveCharWidth);
    return n > 0 ? n : FirstCharacterLength(text, length);
}

bool PrintLines(CPrintEngine& engine, CDC& dc, CFont& font, const std::string& text, CLines& lines)
{
    const int size = static_cast<int>(text.size());
    int at = 0;
    bool bFirst = true;
    lines.nLinesOnPage = 0;
    // The outer loop runs once per page and selects the font again, in case StartNewPage left
    // another one in the device context; the inner loop runs once per line.
    while (at < size) {
        dc.SelectObject(&font);
        while (at < size) {
            const int n = FitLine(dc, lines.width, text.data() + at, size - at, lines.aveCharWidth);
            if (!lines.bMeasure) {
                dc.SetTextAlign(TA_LEFT | TA_TOP);
                // Tab stops are counted from the left edge of the text, not from the edge of the
                // page.
                const CSize extent = dc.TabbedTextOut(lines.x, engine.GetY(), text.data() + at, n, 0, nullptr, lines.x);
                if (lines.onLine)
                    lines.onLine(engine.GetY(), extent);
            }
            at += n;
            // The line height is taken once, with the font selected, and serves all later lines.
            if (bFirst) {
                TEXTMETRICA metrics {};
                dc.GetTextMetrics(&metrics);
                lines.nLineHeight = metrics.tmHeight + metrics.tmExternalLeading;
                bFirst = false;
            }
            if (lines.bMeasure) {
                // Added to what the caller passes in, so a CLines used twice holds the sum.
                // Measuring skips the page logic below and leaves the engine's position alone.
                lines.nHeight += lines.nLineHeight;
                continue;
            }
            engine.IncY(lines.nLineHeight);
            ++lines.nLinesOnPage;
            // A new page starts only while text remains, so a last line that fills the page leaves
            // no empty one behind. With a line height of 100, 80 left breaks the page and exactly
            // 100 does not.
            if (at < size && engine.GetYMax() - engine.GetY() < lines.nLineHeight) {
                if (!engine.StartNewPage())
                    return false;
                // Counted afresh, so the caller ends up with the number of lines on the last page
                // only.
                lines.nLinesOnPage = 0;
                break;
            }
        }
    }
    return true;
}

void PrepareFont(LOGFONTA& font, CPrintEngine& engine, CDC& dc, const CCaptionInfo* caption, bool installedFace)
{
    // The styles come before the scaling from screen to printer, so the scaled font already has
    // its final weight and slant.
    ApplyCaptionStyles(font, caption);
    ScaleLogFont(font, engine.GetScreenDC(), &dc);
    if (installedFace) {
        SetPrecisionAndQualityInLOGFONT(font);
        SetPitchAndCharsetInLOGFONT(font, true);
    }
}

CLines AcrossThePrintArea(const CPrintEngine& engine)
{
    CLines lines;
    lines.x = engine.GetXMin();
    lines.width = engine.GetXMax() - engine.GetXMin();
    return lines;
}

CSelectedFont::CSelectedFont(CDC& dc, const LOGFONTA& font, const char* source) : m_dc(dc)
{
    m_Font.CreateFontIndirect(&font);
    m_OldFont = dc.SelectObject(&m_Font);
    if (!m_OldFont)
        _brassert_("oldfnt", source, __LINE__);
}

CSelectedFont::~CSelectedFont()
{
    // This body runs before m_Font is destroyed, so the font is no longer selected when it is
    // deleted.
    RestoreTextColor();
    if (m_OldFont)
        m_dc.SelectObject(m_OldFont);
}

void CSelectedFont::SetTextColor(COLORREF color)
{
    const COLORREF old = m_dc.SetTextColor(color);
    // Only the first call keeps the old colour: after red and then blue, RestoreTextColor still
    // returns to the colour before red.
    if (!m_bColorSet)
        m_OldColor = old;
    m_bColorSet = true;
}

void CSelectedFont::RestoreTextColor()
{
    if (m_bColorSet)
        m_dc.SetTextColor(m_OldColor);
    m_bColorSet = false;
}

void ApplyCaptionStyles(LOGFONTA& font, const CCaptionInfo* caption)
{
    // Replaces the styles the font came with: a bold font from the options prints at 400 unless
    // the caption is bold, and a null caption gives a plain font.
    font.lfWeight = caption && caption->IsBold() ? 700 : 400;
    font.lfItalic = caption && caption->IsItalic() ? 1 : 0;
    font.lfUnderline = caption && caption->IsUnderline() ? 1 : 0;
    font.lfStrikeOut = caption && caption->IsStrikeout() ? 1 : 0;
}

}  // namespace printview
