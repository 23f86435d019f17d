// The print engine: runs one print or preview job over a list of items.
// The host makes it with the document, the font of printed text, its
// printer environments and the number of the one to use, hands it the
// items (SetNodes) and the provider of print views, and brackets the item
// loop with StartPrinting and EndPrinting (PrintNodes runs that loop). Each
// view draws on the engine's DC (GetPrinterDC) and asks the engine for
// every page decision: ItemPrintingStart before the item, StartNewPage when
// it runs past the bottom of the print area, ExpandSmallItem and
// ItemPrintingEnd after it. A preview runs the same job onto a preview DC
// whose output is the caller's DC and whose attributes are the printer's;
// every page but the one shown is drawn out of sight.
//
// All coordinates are the target's device units: the printer's pixels (a
// preview's logical units are the printer's pixels too). One inch across
// is the printer's LOGPIXELSX, one inch down its LOGPIXELSY.
//
// The page header (PrntEngnHeader.cpp) is one line at the top or bottom of
// every page, its settings shared by every engine. The engine owns a print
// dialog over its current environment; a job started with the dialog
// shows it, and the range is the dialog's. A job's PDF file goes where
// SetOutputFile says; without one it goes to the environment's printer.
// User-interface thread only.
#pragma once

#include "components/pagesetter/NodePrintView.h"
#include "components/pagesetter/PreviewHash.h"
#include "components/pagesetter/PrntEnv.h"

#include "corestore/tree/NodeCollection.h"
#include "platform/gdi/afxgdi.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/logfont.h"

#include <memory>
#include <string>

class CDC;
class CPreviewWnd;
class CPrintDlg;
class CQBX;
class CIniFile;

// 1 the selection, 2 the selected items.
enum TPrintRange { prSelection = 1, prSelectedItems = 2 };

enum PageHeaderAlign { phaLeft = 0, phaCenter = 1, phaRight = 2 };

// The selection of the document the host prints from: start and end.
struct CDocumentSelectionInfo {
    DWORD m_nStart = 0;
    DWORD m_nEnd = 0;
};

class CPrintEngine {
public:
    // The document, the environments and the provider must outlive the
    // engine. An environment number past the list is asserted; the engine
    // then has no current environment.
    CPrintEngine(CQBX& document, LOGFONTA font, CEnvironments& environments, unsigned int currentEnvironment);
    ~CPrintEngine();
    CPrintEngine(const CPrintEngine&) = delete;
    CPrintEngine& operator=(const CPrintEngine&) = delete;

    // ---- the job ---------------------------------------------------------------

    // A copy of the items, in print order.
    void SetNodes(const CNodeIDList& nodes) { m_NodeIDList = nodes; }
    const CNodeIDList& GetNodeList() const { return m_NodeIDList; }
    void SetPrintViewProvider(CNodePrintViewProvider* provider) { m_pPrintViewProvider = provider; }
    // Where the document of a print job goes (a PDF file; empty: to the
    // printer, and for the file printer where the user says). A preview
    // writes nothing.
    void SetOutputFile(const std::string& path) { m_sOutputFile = path; }
    const std::string& GetOutputFile() const { return m_sOutputFile; }

    // Opens a job: with a preview DC, a preview onto it. False when nothing
    // was started (the user was told why, or the dialog was cancelled): the
    // caller must not print, and ends the run with EndPrinting or
    // StopPrinting.
    bool StartPrinting(const char* jobName, bool showDialog, CDC* previewDC);
    // Closes the job; the engine holds no DC afterwards.
    void EndPrinting();
    // Clears the printing and previewing flags only (a preview given up).
    void StopPrinting();

    // Page control for the views. False from ItemPrintingStart and
    // StartNewPage: the printer failed and the job has ended.
    bool ItemPrintingStart();
    bool ItemPrintingEnd();
    bool StartNewPage();
    bool ExpandSmallItem(int height);

    // The preview DC while previewing, else the printer's DC.
    CDC* GetPrinterDC();
    CDC* GetRealPrinterDC() { return &m_RealPrinterDC; }
    CDC* GetScreenDC() { return &m_ScreenDC; }
    // Printing, or previewing and on the page being shown: views may leave
    // out what would not be seen otherwise.
    bool IsRealOutput() const;
    bool IsPrintPreview() const { return m_bPreviewing; }
    static bool IsPrinting() { return m_IsPrinting; }

    // ---- the print area and position ---------------------------------------------

    int GetXMin() const { return m_nXMin; }
    int GetYMin() const { return m_nYMin; }
    int GetXMax() const { return m_nXMax; }
    int GetYMax() const { return m_nYMax; }
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    void SetX(int x) { m_nX = x; }
    void SetY(int y) { m_nY = y; }
    int IncX(int dx) { return m_nX += dx; }
    int IncY(int dy) { return m_nY += dy; }
    int GetCurrentPageNum() const { return m_nCurrentPage; }
    int GetPreviewPage() const { return m_nPreviewPage; }
    void SetPreviewPage(int page) { m_nPreviewPage = page; }
    int GetCurrentColumn() const { return m_nCurrentColumn; }
    int GetCurrentRow() const { return m_nCurrentRow; }
    void SetCurrentColumn(int column) { m_nCurrentColumn = column; }
    void SetCurrentRow(int row) { m_nCurrentRow = row; }
    void SetHaveMorePages(bool more) { m_bHaveMorePages = more; }
    bool GetHaveMorePages() const { return m_bHaveMorePages; }

    // ---- environments ---------------------------------------------------------------

    CPrinterEnvironment* GetCurrentEnvironment();
    const CPrinterEnvironment* GetCurrentEnvironment() const;
    // Makes the environment at that address current ("bFound" when it is
    // not in the list).
    void SetCurrentEnvironment(const CPrinterEnvironment& environment);
    unsigned int GetCurrentEnvironmentNumber() const { return m_nCurrentEnvironment; }
    void SetCurrentEnvironmentNumber(unsigned int number) { m_nCurrentEnvironment = number; }
    CEnvironments& GetEnvironmentList() { return m_Environments; }
    bool GetTerPrint() const;
    bool CanReportOnNodes() const { return !GetTerPrint(); }
    void SetMeasureCm(bool cm) { m_bMeasureCm = cm; }
    bool GetMeasureCm() const { return m_bMeasureCm; }

    // ---- views and pages ---------------------------------------------------------------

    CNodePrintView* GetNodePrintView(const CQBXID& id);
    CNodePrintView* GetFirstNodePrintView();
    void UpdateNumberOfPages();
    int GetNumOfPages() const { return GetTerPrint() ? m_nNumOfPages : 0; }
    void SetNumOfPages(int pages) { m_nNumOfPages = pages; }

    // ---- reports, selection, range --------------------------------------------------------

    void SetReportToPrint(const CQBXID& id) { m_ReportToPrint = id; }
    const CQBXID& GetReportToPrint() const { return m_ReportToPrint; }
    bool GetPrintReport() const { return !m_ReportToPrint.IsNull(); }
    void SetPrintReportAsSingleNote(bool single) { m_bPrintReportAsSingleNote = single; }
    bool GetPrintReportAsSingleNote() const { return m_bPrintReportAsSingleNote; }
    void RunReport();
    void GetReportNodes(CNodeIDList& nodes) const;
    void AllowPrintSelection(bool allow) { m_bAllowPrintSelection = allow; }
    bool GetAllowPrintSelection() const { return m_bAllowPrintSelection; }
    void SetDocumentSelectionInfo(const CDocumentSelectionInfo& info) { m_DocumentSelectionInfo = info; }
    const CDocumentSelectionInfo& GetDocumentSelectionInfo() const { return m_DocumentSelectionInfo; }
    // The print dialog's range; the selected items without one.
    TPrintRange GetPrintRange() const;
    // The engine's print dialog; null when there was no environment.
    CPrintDlg* GetPrintDlgBox() const { return m_pPrintDialogBox.get(); }
    void SetCurrentNodeID(const CQBXID& id) { m_CurrentNodeID = id; }
    const CQBXID& GetCurrentNodeID() const { return m_CurrentNodeID; }
    void ResetCurrentNodeID() { m_CurrentNodeID = CQBXID(); }
    void SetPreviewEnabled(bool enabled) { m_bPreviewEnabled = enabled; }
    bool GetPreviewEnabled() const { return m_bPreviewEnabled; }

    // ---- margins and sizes ------------------------------------------------------------------

    // The margins measured from the printable area's edges (written in every
    // case: left, top, right, bottom); false when they do not fit the page,
    // told to the user with report.
    bool GetVerifyMargins(CRect* margins, bool report);
    // The device's unprintable border, pixels (0 where it does not answer
    // the page-size escapes).
    static void GetMinMargins(CDC* dc, long* left, long* right, long* top, long* bottom);
    // The sheet in screen pixels.
    CSize GetPageSize();
    void GetPageSizeInInches(float& height, float& width);
    // The page's size in the preview window at its zoom; false without one.
    bool GetPreviewPageSize(CSize& size);
    // The preview page cache, made empty when asked for and missing.
    CNodePreviewPageInfoHash* GetPreviewHash(bool create);
    void SetScaleRatio(int num, int den) { m_PreviewDC.SetScaleRatio(num, den); }
    // Screen pixels to the target's, then moved to the print area's corner.
    void RemapToPrinter(CPoint& point);
    void RemapToPrinter(CRect& rect);
    void RemapYToPrinter(int& y);

    const LOGFONTA& GetPrinterLOGFONT() const { return m_PrinterLOGFONT; }
    CFont& GetPrinterFont() { return m_PrinterFont; }
    const DOCINFOA& GetDocInfo() const { return m_DocInfo; }
    CQBX& GetQBX() const { return m_QBX; }

    // 1 made, 0 not.
    int CreatePrinterDCFromCurrentEnvironment();
    // Shows the print dialog until its printer gives a DC: 1 made, 2 the
    // dialog ended otherwise (GetPrintDlgBox()->GetModalResult() says how).
    int CreatePrinterDCFromDialog();
    void ReleaseDCs();

    // ---- the preview window ----------------------------------------------------------------

    void SetPreviewWnd(CPreviewWnd* window) { m_previewWnd = window; }
    CPreviewWnd* GetPreviewWnd() const { return m_previewWnd; }

    // ---- the page header (PrntEngnHeader.cpp) ------------------------------------------------

    void InitPageHeaderFont();
    int MeasurePageHeader();
    void PrintPageHeader();
    // The format with its macros expanded: %D the date, %T the time, %P the
    // page number (either case).
    std::string ProcessPageHeaderFmtStr() const;
    static std::string ProcessPageHeaderFmtStr(const std::string& format, int page);
    // An empty format turns the header off and changes nothing else.
    void SetPageHeader(const std::string& format, const LOGFONTA* font, bool onTop, PageHeaderAlign align);
    static void ReadWriteINI(CIniFile& ini);
    static void Reset();

    // Done by the platform here; kept for their callers.
    void Initialize(CDC*) {}
    void EnablePrintButton(bool) {}
    void ProcessMessages() {}
    void BackToScreenFontsConversion() {}

    // The page-header settings of every engine.
    static int m_printPageHeader;
    static bool m_pageHeaderOnTop;
    static std::string m_pageHeaderFmt;
    static int m_nonScaledFontSize;
    static PageHeaderAlign m_pageHeaderAlign;
    static LOGFONTA m_PageHeaderLogFont;

protected:
    void CreatePrinterFont();
    void MinMarginsMessage(int dpiX, int dpiY, long left, long right, long top, long bottom);

private:
    // The preview's window origin for the current page: in sight when it
    // is the page shown, two page bottoms below otherwise.
    void PlacePreviewPage();
    // Checks what EndPage gave; false (after telling the user) on failure.
    bool CheckSpooler(int result);

    CDC m_ScreenDC;
    CDC m_RealPrinterDC;
    CPreviewDC m_PreviewDC;
    bool m_bPreviewing = false;
    int m_nXMin = 0, m_nYMin = 0, m_nXMax = 0, m_nYMax = 0;
    int m_nX = 0, m_nY = 0;
    int m_nPageBottom = 0, m_nPageRight = 0, m_nPageTop = 0, m_nPageLeft = 0;
    int m_nCurrentPage = 0;
    int m_nPreviewPage = 1;
    int m_nCurrentColumn = 0, m_nCurrentRow = 0;
    bool m_bNoDocument = true;
    // StartDoc succeeded and the job is not ended yet.
    bool m_bDocOpen = false;
    bool m_bPrinterFontMade = false;
    bool m_bMeasureCm = false;
    int m_nNumOfPages = 0;
    CEnvironments& m_Environments;
    unsigned int m_nCurrentEnvironment;
    CFont m_PageHeaderFont;
    CFont m_PrinterFont;
    DOCINFOA m_DocInfo;
    std::string m_sDocName;
    std::string m_sOutputFile;
    // Where the open job's document goes: the output file, or the one the
    // user named for the file printer.
    std::string m_sJobOutput;
    CPreviewWnd* m_previewWnd = nullptr;
    CNodeIDList m_NodeIDList;
    CNodePrintViewProvider* m_pPrintViewProvider = nullptr;
    LOGFONTA m_PrinterLOGFONT;
    bool m_bPreviewEnabled = true;
    CQBX& m_QBX;
    CQBXID m_ReportToPrint;
    bool m_bPrintReportAsSingleNote = false;
    bool m_bHaveMorePages = false;
    std::unique_ptr<CNodePreviewPageInfoHash> m_pPreviewHash;
    std::unique_ptr<CPrintDlg> m_pPrintDialogBox;
    CQBXID m_CurrentNodeID;
    bool m_bAllowPrintSelection = false;
    CDocumentSelectionInfo m_DocumentSelectionInfo;

    static bool m_IsPrinting;
};

// Copies dmFields and the twelve fields from dmOrientation to dmTTOption
// (not dmCollate); a null pointer is asserted and nothing copied.
void CopyDEVMODE(const DEVMODEA* pDevModeOld, DEVMODEA* pDevModeNew);

// The items of an open job, each made current and printed through its view,
// until one has no view ("pNodePrintView") or its view fails (the trace
// names the item), the printer fails, or in a preview a view says more
// pages follow. False when an item had no view or a view failed.
bool PrintJobItems(CPrintEngine& engine);

// The job loop: StartPrinting, then the items (or the report), then
// EndPrinting. False when the job did not start, an item had no view or a
// view failed.
bool PrintNodes(CPrintEngine& engine, const char* jobName, bool showDialog = false);
