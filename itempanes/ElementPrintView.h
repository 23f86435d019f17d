// The base of the item windows' print views: it holds the item, the
// provider and the item's open window (set by the host), prints the caption
// block (the caption in the caption font, then a black rule 1/16 inch thick
// across the print width) and prints a text as a passing note through the
// provider's note view. The kind views build on it and on the line loop
// below, which every view that prints wrapped text shares. Coordinates are
// the engine's device units; one inch is the DC's LOGPIXELSY.
// User-interface thread only.
#pragma once

#include "components/pagesetter/NodePrintView.h"
#include "platform/gdi/afxgdi.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/logfont.h"

#include <functional>
#include <string>

class CCaptionInfo;
class CCopyingNodesOptions;
class CElementWnd;
class CNode;
class CPrintEngine;
class CQBX;

class CElementPrintView : public CNodePrintView {
public:
    // The item (an element) and the provider must outlive the view.
    CElementPrintView(CNode& node, CNodePrintViewProvider& provider);
    CElementPrintView(const CElementPrintView& other) = default;
    CElementPrintView& operator=(const CElementPrintView&) = delete;
    // Providers own views of every kind through this base.
    virtual ~CElementPrintView() = default;

    // "pElement" when the item is no element.
    CElement& GetElement() const override;
    // The caption block when ShouldPrintCaption says so; always 1.
    int Print(CPrintEngine& engine) override;
    void SetPrintEnvironment(unsigned char environment) override;
    const char* GetCaption() const override;
    CNodePrintViewProvider& GetProvider() const override { return m_Provider; }
    int GetNumOfPages(CPrintEngine&) override { return 0; }
    // Prints the caption block and moves Y below it; with a height pointer
    // draws nothing and gives the block's height. 1 on success or with
    // nothing to print, 0 on failure.
    int PrintCaption(CPrintEngine& engine, int* height) override;
    // The current environment's "Print Captions".
    int ShouldPrintCaption(const CPrintEngine& engine) const override;
    int GetCaptionInfo(CCaptionInfo& info) override;

    void SetElementWnd(CElementWnd* window) { m_pElementWnd = window; }
    CElementWnd* GetElementWnd() const { return m_pElementWnd; }
    CQBX* GetQBX() const;
    CNode& GetNode() const { return m_Node; }

protected:
    // Prints the text as a note through the provider's note view. The note
    // is made outside the tree (no event, no dirty mark, no undo step) and
    // discarded again on every path; false when it did not print.
    bool PrintText(const char* text, CPrintEngine& engine);
    // Prints the document's conversion of the source into a note through
    // the provider's note view, between the engine's item start and end.
    // The note is made outside the tree and discarded on every path; an
    // item without a parent prints nothing. The note view's result, 0
    // when nothing printed.
    int PrintAsNote(const CNode& source, const CCopyingNodesOptions* options, CPrintEngine& engine);
    // For an item that cannot print what it holds: the caption block (also
    // where the environment prints no captions) between the item's start
    // and end, a trace of why ("\"Caption\" " and
    // the reason), 1 so that the job goes on; 0 when the page fails.
    int PrintCaptionInstead(CPrintEngine& engine, const char* why);
    // PrintCaption whatever the environment's "Print Captions" says.
    int PrintCaptionBlock(CPrintEngine& engine, int* height);
    // The item itself so, with "SummaryCaptionsOnly" of "Summary" deciding
    // whether the conversion gives captions only.
    int PrintAsSummaryNote(CPrintEngine& engine);

private:
    CNode& m_Node;
    CNodePrintViewProvider& m_Provider;
    CElementWnd* m_pElementWnd = nullptr;
};

namespace printview {

// Conversion options with nothing set but the captions-only switch, which
// follows "SummaryCaptionsOnly" of "Summary".
CCopyingNodesOptions SummaryOptions(const CQBX& document);

// Standard colour 0 to 15; any other number gives the fallback.
COLORREF CaptionColor(int number, COLORREF fallback);

// One inch down on the DC.
int Inch(CDC& dc);

// With less than an inch left below Y, a new page; false when that failed.
bool NewPageUnlessAnInchIsLeft(CPrintEngine& engine, CDC& dc);

// The bytes of the text's first line at that width, breaking after a word
// where one fits; at least one whole character, so that a width no
// character fits still ends the text (one character a line).
int FitLine(CDC& dc, int width, const char* text, int length, int aveCharWidth);

// The line loop of captions, names and dividers: the text broken into
// lines of the width, each drawn at (x, Y) with its tabs at the default
// stops from x, Y moved down a line height (tmHeight + tmExternalLeading,
// taken after the first line) each, a new page when less than a line is
// left and text remains. The font is selected again on every page.
struct CLines {
    int x = 0;
    int width = 0;
    // Nothing is drawn and Y stays: height gets the lines' height.
    bool bMeasure = false;
    int aveCharWidth = -1;
    // After each line drawn: its top and its extent.
    std::function<void(int y, const CSize& extent)> onLine;

    int nLineHeight = 0;
    int nLinesOnPage = 0;
    int nHeight = 0;
};
// False when a new page failed.
bool PrintLines(CPrintEngine& engine, CDC& dc, CFont& font, const std::string& text, CLines& lines);

// Weight 700 when the caption is bold, else 400, and its italic,
// underline and strike-out; without a caption all plain.
void ApplyCaptionStyles(LOGFONTA& font, const CCaptionInfo* caption);
// The font for the printer: the caption's styles, scaled from the engine's
// screen to its printer, and with installedFace the precision and quality
// cleared and the pitch and character set of the installed face.
void PrepareFont(LOGFONTA& font, CPrintEngine& engine, CDC& dc, const CCaptionInfo* caption, bool installedFace);
// Lines across the print area, from XMin.
CLines AcrossThePrintArea(const CPrintEngine& engine);

// The font made and selected, and the text colour when set, until the
// object goes; "oldfnt" (under that source) when the selection fails.
class CSelectedFont {
public:
    CSelectedFont(CDC& dc, const LOGFONTA& font, const char* source);
    ~CSelectedFont();
    CSelectedFont(const CSelectedFont&) = delete;
    CSelectedFont& operator=(const CSelectedFont&) = delete;

    CFont& GetFont() { return m_Font; }
    void SetTextColor(COLORREF color);
    // The colour before SetTextColor, now.
    void RestoreTextColor();

private:
    CDC& m_dc;
    CFont m_Font;
    HGDIOBJ m_OldFont = nullptr;
    bool m_bColorSet = false;
    COLORREF m_OldColor = 0;
};

}  // namespace printview
