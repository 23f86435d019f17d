/*
 * Runs a print job from its start to its end, on a printer or, for the preview, into a bitmap.
 * StartPrinting makes the DCs, works out the print area and opens the document; the items then
 * draw through their views, moving on with StartNewPage; EndPrinting closes the document and
 * releases everything. Both outputs take the same path through the items, and GetPrinterDC chooses
 * where the drawing lands. The current position, the print area and the column and row are members
 * shared by all these steps, so an engine runs one job at a time.
 */
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrintPreview.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/kernelobjects.h"
#include "plaintools/FontUtils.h"
#include "platform/printers/printers.h"
#include "widgetkit/FileQuery.h"
#include "widgetkit/dMessage.h"
#include "wintools/DrawHelpers.h"

#include <charconv>
#include <cstring>
#include <limits>

// One flag for all engines: StartPrinting sets it, and PrintJobItems looks at it between items to
// see whether the job was ended.
bool CPrintEngine::m_IsPrinting = false;

namespace {

// The document's name when the caller gives none or an empty one.
constexpr const char* kProductName = "Quillbox";

// The system's text for an errno value.
std::string SystemText(DWORD error) { return std::strerror(static_cast<int>(error)); }

// inches x dpi, truncated, at most the largest long.
long Pixels(float inches, int dpi)
{
    // Calculated in double, so the limit can be tested before the conversion to long. 0.75 inch at
    // 600 dpi gives 450; 0.7 as a float lies slightly below 0.7 and gives 419.
    const double product = static_cast<double>(inches) * dpi;
    if (product > 2147483647.0)
        return 2147483647L;
    return static_cast<long>(product);
}

// "%5.2f" in the C locale, whatever the desktop's locale.
std::string Fixed52(double value)
{
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    std::string text(digits, result.ptr);
    // Pads on the left to five characters, so 0.25 gets one space before it and 12.50 none.
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

}  // namespace

CPrintEngine::CPrintEngine(CQBX& document, LOGFONTA font, CEnvironments& environments,
                           unsigned int currentEnvironment)
    : m_Environments(environments), m_nCurrentEnvironment(currentEnvironment), m_PrinterLOGFONT(font),
      m_QBX(document)
{
    CPrinterEnvironment* pCurrentEnvironment =
        m_nCurrentEnvironment < m_Environments.size() ? m_Environments[m_nCurrentEnvironment] : nullptr;
    QBX_ASSERT(m_nCurrentEnvironment < m_Environments.size());
    QBX_ASSERT(pCurrentEnvironment);
    // With an index outside the list no dialog is made; CreatePrinterDCFromDialog then answers 2,
    // as if the user had cancelled.
    if (pCurrentEnvironment)
        m_pPrintDialogBox = std::make_unique<CPrintDlg>(pCurrentEnvironment, *this);
    m_IsPrinting = false;
}

CPrintEngine::~CPrintEngine()
{
    // Frees the DCs and fonts of a job that was not brought to its end.
    ReleaseDCs();
    m_IsPrinting = false;
}

// ---- environments -------------------------------------------------------------------

CPrinterEnvironment* CPrintEngine::GetCurrentEnvironment()
{
    // The index is tested before it is used. Callers must be ready for null, since the assertion
    // alone does not stop an index outside the list.
    const bool bInList = m_nCurrentEnvironment < m_Environments.size();
    QBX_ASSERT(m_nCurrentEnvironment < m_Environments.size());
    return bInList ? m_Environments[m_nCurrentEnvironment] : nullptr;
}

const CPrinterEnvironment* CPrintEngine::GetCurrentEnvironment() const
{
    const bool bInList = m_nCurrentEnvironment < m_Environments.size();
    QBX_ASSERT(m_nCurrentEnvironment < m_Environments.size());
    return bInList ? m_Environments[m_nCurrentEnvironment] : nullptr;
}

// Looks for the very object, by address: an equal copy is not found. When nothing is found the
// current environment stays as it was.
void CPrintEngine::SetCurrentEnvironment(const CPrinterEnvironment& environment)
{
    bool bFound = false;
    for (unsigned int i = 0; i < m_Environments.size(); ++i) {
        if (m_Environments[i] == &environment) {
            m_nCurrentEnvironment = i;
            bFound = true;
            break;
        }
    }
    QBX_ASSERT(bFound);
}

bool CPrintEngine::GetTerPrint() const
{
    const CPrinterEnvironment* pEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pEnvironment);
    return pEnvironment && pEnvironment->GetTerPrint();
}

// ---- views ----------------------------------------------------------------------------

CNodePrintView* CPrintEngine::GetNodePrintView(const CQBXID& id)
{
    // Null without a provider, so callers have to check the view they get.
    return m_pPrintViewProvider ? m_pPrintViewProvider->GetNodePrintView(id) : nullptr;
}

CNodePrintView* CPrintEngine::GetFirstNodePrintView()
{
    QBX_ASSERT(m_pPrintViewProvider);
    QBX_ASSERT(!m_NodeIDList.empty());
    if (!m_pPrintViewProvider || m_NodeIDList.empty())
        return nullptr;
    return GetNodePrintView(m_NodeIDList.front());
}

// Applies only to environments with GetTerPrint set; there the view of the first item gives the
// count for the job. In the other cases the old count stays.
void CPrintEngine::UpdateNumberOfPages()
{
    QBX_ASSERT(GetTerPrint());
    if (!GetTerPrint())
        return;
    CNodePrintView* pNodePrintView = GetFirstNodePrintView();
    QBX_ASSERT(pNodePrintView);
    if (!pNodePrintView)
        return;
    m_nNumOfPages = pNodePrintView->GetNumOfPages(*this);
    QBX_ASSERT(0 < m_nNumOfPages);
}

// The provider does all the drawing of a report; the engine only passes itself on. Nothing comes
// back, so a caller cannot tell here whether the report succeeded.
void CPrintEngine::RunReport()
{
    QBX_ASSERT(m_pPrintViewProvider);
    QBX_ASSERT(GetPrintReport());
    if (m_pPrintViewProvider && GetPrintReport())
        m_pPrintViewProvider->RunReport(*this);
}

void CPrintEngine::GetReportNodes(CNodeIDList& nodes) const { m_QBX.GetReportNodeIDs(nodes); }

TPrintRange CPrintEngine::GetPrintRange() const
{
    QBX_ASSERT(m_pPrintDialogBox);
    if (!m_pPrintDialogBox)
        return prSelectedItems;
    // Only the dialog's value 1 means the selection; every other value, like a missing dialog,
    // means the selected items.
    return m_pPrintDialogBox->GetPrintRange() == 1 ? prSelection : prSelectedItems;
}

CNodePreviewPageInfoHash* CPrintEngine::GetPreviewHash(bool create)
{
    // Made on the first request that asks for it and owned by the engine. With create false the
    // result is null until then.
    if (!m_pPreviewHash && create)
        m_pPreviewHash = std::make_unique<CNodePreviewPageInfoHash>();
    return m_pPreviewHash.get();
}

// ---- device contexts ----------------------------------------------------------------------

CDC* CPrintEngine::GetPrinterDC() { return m_bPreviewing ? static_cast<CDC*>(&m_PreviewDC) : &m_RealPrinterDC; }

// On a printer each page counts; in a preview of page 3 this is true only while page 3 is being
// drawn.
bool CPrintEngine::IsRealOutput() const { return !m_bPreviewing || m_nCurrentPage == m_nPreviewPage; }

// Opens m_RealPrinterDC for the current environment and decides who makes the copies, the driver
// or the caller. Returns 1 when the DC was made, otherwise 0. The preview uses it as well, for the
// printer's measures.
int CPrintEngine::CreatePrinterDCFromCurrentEnvironment()
{
    CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pCurrentEnvironment);
    if (!pCurrentEnvironment)
        return 0;
    QBX_ASSERT(pCurrentEnvironment->m_hDevMode);
    QBX_ASSERT(!pCurrentEnvironment->m_DriverName.empty());
    if (!pCurrentEnvironment->m_hDevMode || pCurrentEnvironment->m_DriverName.empty())
        return 0;
    auto* lpDevMode = static_cast<DEVMODEA*>(GlobalLock(pCurrentEnvironment->m_hDevMode));
    QBX_ASSERT(NULL != lpDevMode);
    if (!lpDevMode)
        return 0;
    CPrinterEnvironment& env = *pCurrentEnvironment;
    // Also brings zero and negative counts to one.
    if (env.m_nCopies < 2) {
        _brtrace_("PD3\n");
        env.m_nCopies = 1;
        lpDevMode->dmFields &= ~DM_COPIES;
        lpDevMode->dmCopies = 1;
    } else if (!env.ReallyAllowMultiple() && env.m_nLayoutType != 1 && env.m_nMaxDriverCopies >= env.m_nCopies) {
        // The driver makes the copies.
        _brtrace_("PD2\n");
        // Of 3 copies, a driver that can make 99 gets all 3 and the environment is set to 1, so
        // that they are not repeated twice over. A driver that can make only one falls to the next
        // branch, where the environment keeps the 3.
        lpDevMode->dmCopies = static_cast<short>(env.m_nCopies);
        env.m_nCopies = 1;
        lpDevMode->dmFields |= DM_COPIES;
    } else {
        // The copies stay with the environment, for the caller to repeat.
        _brtrace_("PD1\n");
        lpDevMode->dmFields &= ~DM_COPIES;
        lpDevMode->dmCopies = 1;
    }
    _brtrace_("dmCopies: %i\n", lpDevMode->dmCopies);
    // The current folder stays as it is: the system folder of the
    // platform's printer drivers means nothing here.
    m_RealPrinterDC.DeleteDC();
    const bool bMade = m_RealPrinterDC.CreateDC(env.m_DriverName.c_str(), env.m_DeviceName.c_str(),
                                                env.m_PortName.c_str(), lpDevMode) != FALSE;
    if (!bMade) {
        // Read before the tracing, whose own calls might change the last error.
        const DWORD error = GetLastError();
        _brtrace_("CreateDC error %#x", static_cast<unsigned>(error));
        _brtrace_(": %s\n", SystemText(error).c_str());
    }
    // The driver has read the count when the DC was made; the block kept in the environment goes
    // back to one copy. This and the unlocking happen on failure too.
    lpDevMode->dmCopies = 1;
    GlobalUnlock(env.m_hDevMode);
    return bMade ? 1 : 0;
}

// Returns 1 with a DC made, or 2 when the user cancels or there is no dialog. A failure to make
// the DC shows a message and opens the dialog again, so only these two ways lead out.
int CPrintEngine::CreatePrinterDCFromDialog()
{
    _brtrace_("PDCFromDlg\n");
    QBX_ASSERT(m_pPrintDialogBox);
    if (!m_pPrintDialogBox)
        return 2;
    for (;;) {
        if (m_pPrintDialogBox->DoModal() != IDOK)
            return 2;
        if (CreatePrinterDCFromCurrentEnvironment() == 1)
            return 1;
        MessageStop("Unable to print due to change of settings.\nChoose Printer button in Print dialog box to update "
                    "printer settings.");
    }
}

// Can be called at any time and repeatedly: before a job, after a failed start, at the end and
// from the destructor. The preview DC lets go first, because its handles belong to others: one to
// the printer DC deleted below, the other to the page window's bitmap.
void CPrintEngine::ReleaseDCs()
{
    m_PreviewDC.ReleaseOutputDC();
    m_PreviewDC.ReleaseAttribDC();
    m_PreviewDC.m_bPrinting = FALSE;
    // The flag tells whether there is a font to delete, so a second call passes over it.
    if (m_bPrinterFontMade) {
        m_PrinterFont.DeleteObject();
        m_bPrinterFontMade = false;
    }
    m_PageHeaderFont.DeleteObject();
    // This handle came from GetDC, so it is detached and released, not deleted.
    if (m_ScreenDC.m_hDC)
        ReleaseDC(nullptr, m_ScreenDC.Detach());
    m_RealPrinterDC.DeleteDC();
}

void CPrintEngine::CreatePrinterFont()
{
    // A copy is scaled, so the font given to the engine keeps its screen size and the next job
    // does not scale it twice. Both DCs must exist by now; StartPrinting sees to that.
    LOGFONTA font = m_PrinterLOGFONT;
    ScaleLogFont(font, &m_ScreenDC, GetPrinterDC());
    SetPrecisionAndQualityInLOGFONT(font);
    SetPitchAndCharsetInLOGFONT(font, true);
    m_PrinterFont.DeleteObject();
    m_bPrinterFontMade = m_PrinterFont.CreateFontIndirect(&font) != FALSE;
}

// ---- margins and sizes -------------------------------------------------------------------

void CPrintEngine::GetMinMargins(CDC* dc, long* left, long* right, long* top, long* bottom)
{
    POINT offset{0, 0};
    POINT physical{dc ? dc->GetDeviceCaps(HORZRES) : 0, dc ? dc->GetDeviceCaps(VERTRES) : 0};
    // Without the two escapes the sheet is taken to be just the printable area, and all four
    // margins come out as 0.
    if (DevQueryEscSupport(dc, GETPHYSPAGESIZE) && DevQueryEscSupport(dc, GETPRINTINGOFFSET)) {
        dc->Escape(GETPRINTINGOFFSET, 0, nullptr, &offset);
        dc->Escape(GETPHYSPAGESIZE, 0, nullptr, &physical);
    }
    const long horz = dc ? dc->GetDeviceCaps(HORZRES) : 0, vert = dc ? dc->GetDeviceCaps(VERTRES) : 0;
    if (left)
        *left = offset.x;
    if (top)
        *top = offset.y;
    // What is left of the sheet after the offset and the printable width: 5100 - 100 - 4900 = 100
    // pixels.
    if (right)
        *right = physical.x - offset.x - horz;
    if (bottom)
        *bottom = physical.y - offset.y - vert;
}

// Turns the environment's margins, measured in inches from the edge of the sheet, into pixels from
// the edge of the printable area, and checks them. The rectangle holds four distances, not two
// corners. With report false the checks are the same but show no message.
bool CPrintEngine::GetVerifyMargins(CRect* margins, bool report)
{
    CDC* dc = &m_RealPrinterDC;
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    long minLeft = 0, minRight = 0, minTop = 0, minBottom = 0;
    GetMinMargins(dc, &minLeft, &minRight, &minTop, &minBottom);
    const CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pCurrentEnvironment);
    if (!pCurrentEnvironment)
        return false;
    // Half an inch at 600 dpi is 300 pixels; with 100 that the printer cannot reach, 200 remain
    // inside the printable area.
    const long left = Pixels(pCurrentEnvironment->m_fLeftMargin, dpiX) - minLeft;
    const long top = Pixels(pCurrentEnvironment->m_fTopMargin, dpiY) - minTop;
    const long right = Pixels(pCurrentEnvironment->m_fRightMargin, dpiX) - minRight;
    const long bottom = Pixels(pCurrentEnvironment->m_fBottomMargin, dpiY) - minBottom;
    // Filled before the checks, so the caller gets the values even when the answer is false.
    if (margins)
        *margins = CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                         static_cast<int>(bottom));
    const long horz = dc->GetDeviceCaps(HORZRES), vert = dc->GetDeviceCaps(VERTRES);
    // A negative value means that the margin ends inside the strip the printer cannot reach.
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        _brtrace_("PrintMargins<0 : %ld, %ld, %ld, %ld\n", left, top, right, bottom);
        if (report)
            MinMarginsMessage(dpiX, dpiY, minLeft, minRight, minTop, minBottom);
        return false;
    }
    if (left + right > horz) {
        _brtrace_("PrintMargins LR: %ld, %ld, %ld\n", left, right, horz);
        if (report)
            MessageStop("The sum of left and right margins is larger than the page width.\rSet the correct margins "
                        "using Layout button in Print dialog box.");
        return false;
    }
    if (top + bottom > vert) {
        _brtrace_("PrintMargins TB: %ld, %ld, %ld\n", top, bottom, vert);
        if (report)
            MessageStop("The sum of top and bottom margins is larger than the page height.\rSet the correct margins "
                        "using Layout button in Print dialog box.");
        return false;
    }
    // The space left must be one inch wide and half an inch high: at 600 dpi, 600 by 300 pixels.
    if (horz - left - right >= dpiX && vert - bottom - top >= dpiY / 2)
        return true;
    _brtrace_("PrintMargins < 1 : %ld, %ld, %ld, %d; %ld, %ld, %ld, %d\n", horz, left, right, dpiX, vert, top, bottom,
              dpiY / 2);
    if (report)
        MessageStop("Set the margins so that the useful space is not less than 1 inch width and 0.5 inch height.");
    return false;
}

void CPrintEngine::MinMarginsMessage(int dpiX, int dpiY, long left, long right, long top, long bottom)
{
    const char* unit = m_bMeasureCm ? "cm" : "\"";
    auto convert = [this](long pixels, int dpi) {
        // 100 pixels at 600 dpi are 0.17 inch or 0.42 cm in the message. A resolution of 0 gives 0
        // instead of a division by zero.
        const double inches = dpi > 0 ? static_cast<double>(pixels) / dpi : 0.0;
        return m_bMeasureCm ? inches * 2.54 : inches;
    };
    const std::string text = "Current printer cannot print outside these margins: \rLeft:   " +
                             Fixed52(convert(left, dpiX)) + " " + unit + "\rRight:  " + Fixed52(convert(right, dpiX)) +
                             " " + unit + "\rTop:    " + Fixed52(convert(top, dpiY)) + " " + unit +
                             "\rBottom: " + Fixed52(convert(bottom, dpiY)) + " " + unit +
                             "\rPlease, set margins slightly larger than specified using the Layout button in Print "
                             "Dialog Box.";
    MessageStop(text);
}

// The sheet as large as it is on the screen: 8.5 by 11 inches at 96 dpi give 816 by 1056 pixels.
// The preview takes this as its size at zoom 0.
CSize CPrintEngine::GetPageSize()
{
    float height = 0, width = 0;
    GetPageSizeInInches(height, width);
    CDC screen;
    screen.Attach(GetDC(nullptr));
    const CSize size(static_cast<int>(width * screen.GetDeviceCaps(LOGPIXELSX)),
                     static_cast<int>(height * screen.GetDeviceCaps(LOGPIXELSY)));
    // Detached first, or the destructor of the local CDC would delete a DC that has to be
    // released.
    ReleaseDC(nullptr, screen.Detach());
    return size;
}

// Measures the whole sheet, with the edges the printer cannot reach. Meant for the time between
// jobs, when there is no printer DC: it makes one and deletes it again. If none can be made, both
// sizes are 0.
void CPrintEngine::GetPageSizeInInches(float& height, float& width)
{
    const bool bMadeHere = m_RealPrinterDC.m_hDC == nullptr;
    if (bMadeHere) {
        const bool bDCOk = CreatePrinterDCFromCurrentEnvironment() == 1;
        QBX_ASSERT(bDCOk);
        if (!bDCOk) {
            height = width = 0;
            return;
        }
    } else {
        // Measured on the job's own DC.
        QBX_ASSERT(FALSE);
    }
    const int dpiX = m_RealPrinterDC.GetDeviceCaps(LOGPIXELSX), dpiY = m_RealPrinterDC.GetDeviceCaps(LOGPIXELSY);
    height = dpiY > 0 ? static_cast<float>(m_RealPrinterDC.GetDeviceCaps(PHYSICALHEIGHT)) / dpiY : 0;
    width = dpiX > 0 ? static_cast<float>(m_RealPrinterDC.GetDeviceCaps(PHYSICALWIDTH)) / dpiX : 0;
    if (bMadeHere)
        m_RealPrinterDC.DeleteDC();
}

// Gives the page at the current zoom. On false, size is left untouched.
bool CPrintEngine::GetPreviewPageSize(CSize& size)
{
    QBX_ASSERT(m_previewWnd);
    if (!m_previewWnd)
        return false;
    CPrintView* pPrintView = m_previewWnd->GetPrintView();
    QBX_ASSERT(pPrintView);
    if (!pPrintView)
        return false;
    size = pPrintView->GetPageSize();
    return true;
}

// Scales from screen to printer resolution and adds the corner of the print area. With 96 and 600
// dpi and m_nXMin at 300, an x of 48 becomes 300 + 300 = 600.
void CPrintEngine::RemapToPrinter(CPoint& point)
{
    CDC* target = GetPrinterDC();
    point.x = MulDiv(point.x, target->GetDeviceCaps(LOGPIXELSX), m_ScreenDC.GetDeviceCaps(LOGPIXELSX)) + m_nXMin;
    point.y = MulDiv(point.y, target->GetDeviceCaps(LOGPIXELSY), m_ScreenDC.GetDeviceCaps(LOGPIXELSY)) + m_nYMin;
}

void CPrintEngine::RemapToPrinter(CRect& rect)
{
    // Both corners are shifted by the same amount, so the width and height are only scaled.
    CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    RemapToPrinter(topLeft);
    RemapToPrinter(bottomRight);
    rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// Only scales, without adding m_nYMin, so it suits heights and distances rather than positions.
void CPrintEngine::RemapYToPrinter(int& y)
{
    y = MulDiv(y, GetPrinterDC()->GetDeviceCaps(LOGPIXELSY), m_ScreenDC.GetDeviceCaps(LOGPIXELSY));
}

// ---- the job --------------------------------------------------------------------------------

bool CPrintEngine::StartPrinting(const char* jobName, bool showDialog, CDC* previewDC)
{
    // Set before anything can fail, and several of the failing returns below leave it set. Callers
    // therefore call EndPrinting after a false result too, as PrintNodes does.
    m_IsPrinting = true;
    m_bPreviewing = false;
    m_nCurrentPage = 0;
    m_bNoDocument = false;
    ResetCurrentNodeID();
    // What a job left that failed early or was given up goes first.
    if (m_bDocOpen)
        m_RealPrinterDC.AbortDoc();
    m_bDocOpen = false;
    // Comes after the abort, which still needs the old printer DC.
    ReleaseDCs();

    // Either way the printer DC exists afterwards. A preview needs it as well, because resolution,
    // page size and margins are the printer's.
    if (showDialog) {
        if (CreatePrinterDCFromDialog() != 1)
            return false;
    } else if (CreatePrinterDCFromCurrentEnvironment() != 1) {
        return false;
    }

    m_nCurrentPage = 0;
    if (previewDC) {
        m_bPreviewing = true;
        m_bHaveMorePages = false;
        m_PreviewDC.m_bPrinting = TRUE;
        // The preview DC answers questions about the device from the printer and draws on the
        // caller's bitmap, so the items lay out their pages as they would on paper.
        m_PreviewDC.SetAttribDC(m_RealPrinterDC.m_hDC);
        m_PreviewDC.SetOutputDC(previewDC->m_hDC);
        POINT offset{0, 0};
        // The printer's origin lies inside the sheet. The offset is converted to screen pixels, so
        // that the drawing stands as far from the edge of the previewed sheet as it would on
        // paper.
        m_PreviewDC.Escape(GETPRINTINGOFFSET, 0, nullptr, &offset);
        m_PreviewDC.PrinterDPtoScreenDP(&offset);
        m_PreviewDC.SetTopLeftOffset(CSize(offset.x, offset.y));
        m_PreviewDC.ClipToPage();
    }

    if (GetPrintReport()) {
        // The cast gives null when the node is missing or is not a report; the job then goes on as
        // usual.
        auto* pReport = dynamic_cast<CReportNode*>(m_QBX.GetNodeByID(m_ReportToPrint));
        QBX_ASSERT(pReport);
        // Another destination handles the report itself.
        if (pReport && static_cast<int>(pReport->GetDestination()) != 1)
            return true;
    }
    // Rich text printed through the editor lays its pages out on the
    // engine's print area too, so the job is opened as any other.

    m_ScreenDC.Attach(GetDC(nullptr));
    InitPageHeaderFont();

    CRect margins;
    // Shows its own message, so the caller only needs to end the job.
    if (!GetVerifyMargins(&margins, true)) {
        ReleaseDCs();
        m_bPreviewing = false;
        return false;
    }
    CDC* dc = GetPrinterDC();
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    // With 4900 printable pixels across and margins of 200, the area runs from 200 to 4700. The
    // m_nPage members keep the page's area, while the X and Y limits move from label to label.
    m_nXMin = margins.left;
    m_nYMin = margins.top;
    m_nXMax = dc->GetDeviceCaps(HORZRES) - margins.right;
    m_nYMax = dc->GetDeviceCaps(VERTRES) - margins.bottom;
    m_nPageLeft = m_nXMin;
    m_nPageTop = m_nYMin;
    m_nPageRight = m_nXMax;
    m_nPageBottom = m_nYMax;

    if (m_printPageHeader == 1) {
        const int height = MeasurePageHeader();
        // The header needs its height and a gap of a tenth of an inch. At 600 dpi and a height of
        // 100 that is 160; with a top margin of 120 the area starts 40 pixels lower. A header at
        // the bottom raises the lower limit in the same way.
        const int gap = static_cast<int>(dpiY * 0.1);
        const int need = gap + height;
        if (m_pageHeaderOnTop) {
            if (margins.top <= need) {
                m_nYMin += need - margins.top;
                m_nPageTop = m_nYMin;
            }
        } else if (margins.bottom <= need) {
            m_nYMax -= need - margins.bottom;
            m_nPageBottom = m_nYMax;
        }
    }

    CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pCurrentEnvironment);
    if (!pCurrentEnvironment) {
        ReleaseDCs();
        m_bPreviewing = false;
        return false;
    }
    CPrinterEnvironment& env = *pCurrentEnvironment;
    // Columns are treated as labels: one row as high as the print area, with the width worked out
    // here. The results are stored in the environment, from where StartNewPage takes its steps.
    if (env.m_nLayoutType == 2) {
        env.m_nNumberDown = 1;
        env.m_fVPitch = env.m_fLabelHeight = static_cast<float>(m_nYMax - m_nYMin) / dpiY;
        // A count of zero or less is taken as one, so the division below is defined.
        const int across = env.m_nNumberAcross > 0 ? env.m_nNumberAcross : 1;
        const float width =
            (static_cast<float>(m_nXMax - m_nXMin) / dpiX - static_cast<float>(across - 1) * env.m_fGutter) / across;
        // The message says an inch, and so does the check.
        if (width < 1.0f) {
            ReleaseDCs();
            m_bPreviewing = false;
            MessageStop("Set the gutter and number of columns so that the useful space is not less than 1\" wide");
            return false;
        }
        // An area of 7.5 inches with three columns and a gutter of 0.25 gives (7.5 - 0.5) / 3 =
        // 2.33 inches for each column and a pitch of 2.58.
        env.m_fLabelWidth = width;
        env.m_fHPitch = width + env.m_fGutter;
    }
    // Shrinks the area to the first label or column; StartNewPage moves it on from there. This
    // comes after the header adjustment, so the first cell starts below a header at the top.
    if (env.m_nLayoutType == 1 || env.m_nLayoutType == 2) {
        m_nXMax = m_nXMin + static_cast<int>(dpiX * env.m_fLabelWidth);
        m_nYMax = m_nYMin + static_cast<int>(dpiY * env.m_fLabelHeight);
        m_nCurrentColumn = m_nCurrentRow = 0;
    }

    // Pages count from 1. The first one must be placed before the header is drawn, or the header
    // would appear in the preview of a later page.
    m_nCurrentPage = 1;
    if (m_bPreviewing)
        PlacePreviewPage();
    m_nX = m_nXMin;
    m_nY = m_nYMin;

    m_sDocName = jobName && *jobName ? jobName : kProductName;
    SetDocInfo(m_DocInfo, m_sDocName.c_str());
    // A copy for this job alone: a name chosen by the user below does not become the engine's
    // output file for the next job.
    m_sJobOutput = m_sOutputFile;
    // The file printer writes where the user says when the caller did not.
    if (!m_bPreviewing && m_sJobOutput.empty() && env.m_DriverName == printers::kFilePrinterDriver) {
        CFileQuery query("Print to PDF", 1, 0, FILEQUERYTYPE::Default, nullptr, nullptr);
        query.SetFilter("PDF documents (*.pdf)|*.pdf|");
        query.Ext("pdf");
        query.FileName(m_sDocName + ".pdf");
        // Zero means the user cancelled: the job ends without a message and without a document.
        if (query.Run() == 0) {
            ReleaseDCs();
            return false;
        }
        m_sJobOutput = query.FileName();
    }
    // Points into a member, so the text stays valid after this function returns. Null leaves the
    // output to the printer's port.
    m_DocInfo.lpszOutput = m_sJobOutput.empty() ? nullptr : m_sJobOutput.c_str();

    if (!m_bPreviewing) {
        if (m_RealPrinterDC.StartDoc(&m_DocInfo) == SP_ERROR) {
            // Kept before the calls that follow can replace it.
            const DWORD error = GetLastError();
            m_IsPrinting = false;
            m_bPreviewing = false;
            if (!m_sJobOutput.empty())
                MessageStop("The file \"" + m_sJobOutput + "\" cannot be written: " + SystemText(error));
            else
                MessageStop("Print Manager is not loaded or insufficient memory or an invalid port specification "
                            "occured or an uninstalled Printer was selected.");
            _brtrace_("StartDoc error %#x", static_cast<unsigned>(error));
            _brtrace_(": %s\n", SystemText(error).c_str());
            ReleaseDCs();
            return false;
        }
        // From here on the document has to be closed by EndPrinting or, if that does not happen,
        // aborted by the next StartPrinting.
        m_bDocOpen = true;
        m_RealPrinterDC.StartPage();
    }

    CreatePrinterFont();
    if (m_printPageHeader == 1)
        PrintPageHeader();
    return true;
}

void CPrintEngine::PlacePreviewPage()
{
    // Shifting the origin by twice the page's bottom edge moves a page that is not wanted below
    // the visible sheet. With the edge at 6400, something drawn at 200 lands at 13000. The items
    // draw in the same way for every page and need not know which one is shown.
    if (m_nCurrentPage == m_nPreviewPage)
        m_PreviewDC.SetWindowOrg(0, 0);
    else
        m_PreviewDC.SetWindowOrg(0, -2 * m_nPageBottom);
}

// Returns true for any result that is not negative; the others end the job, with a message for the
// user. SP_APPABORT gets none, because the program ended the job itself.
bool CPrintEngine::CheckSpooler(int result)
{
    if (result >= 0)
        return true;
    switch (result) {
    case SP_OUTOFMEMORY:
        MessageStop("Not enough memory is available for spooling.\nPrint job was terminated.");
        break;
    case SP_OUTOFDISK:
        MessageStop("Not enough disk space is currently available for spooling.\nPrint job was terminated.");
        break;
    case SP_USERABORT: MessageStop("Print job was ended through the Print Manager."); break;
    case SP_APPABORT: break;
    default:
        MessageStop("General error has occured during printing.\nPrint job was terminated.\nCheck the status of "
                    "your printer and Print Manager.");
        break;
    }
    return false;
}

bool CPrintEngine::ItemPrintingStart()
{
    const CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pCurrentEnvironment);
    if (!pCurrentEnvironment)
        return false;
    // The next item may go on below the last one if there is room and either the environment
    // allows several items to a page or a report is printed as a single note. Otherwise it gets a
    // new page, or the next label.
    if (m_nY < m_nYMax) {
        if (pCurrentEnvironment->ReallyAllowMultiple())
            return true;
        if (GetPrintReport() && m_bPrintReportAsSingleNote)
            return true;
    }
    return StartNewPage();
}

bool CPrintEngine::ItemPrintingEnd()
{
    const CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    // No space is added at the very top of the area, where nothing has been printed. A spacing of
    // 0.25 inch at 600 dpi moves the position down by 150 pixels.
    if (pCurrentEnvironment && pCurrentEnvironment->ReallyAllowMultiple() && m_nY != m_nYMin)
        m_nY += static_cast<int>(pCurrentEnvironment->m_fItemSpacing * GetPrinterDC()->GetDeviceCaps(LOGPIXELSY));
    return true;
}

// Fills up an item lower than the environment's minimum, where several share a page. With a
// minimum of 0.5 inch at 600 dpi, an item 180 pixels high moves the position on by another 120.
bool CPrintEngine::ExpandSmallItem(int height)
{
    const CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    if (!pCurrentEnvironment || !pCurrentEnvironment->ReallyAllowMultiple())
        return true;
    const int minimum =
        static_cast<int>(pCurrentEnvironment->m_fMinItemHeight * GetPrinterDC()->GetDeviceCaps(LOGPIXELSY));
    if (height < minimum)
        m_nY += minimum - height;
    return true;
}

bool CPrintEngine::StartNewPage()
{
    // Nothing stands in the area yet, so it is used as it is. This lets each item ask for a new
    // page without leaving an empty one before the first.
    if (m_nY == m_nYMin && m_nX == m_nXMin)
        return true;
    const CPrinterEnvironment* pCurrentEnvironment = GetCurrentEnvironment();
    QBX_ASSERT(pCurrentEnvironment);
    if (!pCurrentEnvironment)
        return false;
    const CPrinterEnvironment& env = *pCurrentEnvironment;
    CDC* dc = GetPrinterDC();
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    // Goes down the rows, then to the top of the next column, and only then to a new sheet. With 3
    // down and 2 across, six cells are filled before the page count rises.
    if (env.m_nLayoutType != 0) {
        if (m_nCurrentRow < env.m_nNumberDown - 1) {
            const int step = static_cast<int>(env.m_fVPitch * dpiY);
            m_nYMin += step;
            m_nYMax += step;
            ++m_nCurrentRow;
            m_nY = m_nYMin;
            m_nX = m_nXMin;
            return true;
        }
        if (m_nCurrentColumn < env.m_nNumberAcross - 1) {
            const int step = static_cast<int>(env.m_fHPitch * dpiX);
            m_nXMin += step;
            m_nXMax += step;
            // Starts from the page's top, since m_nYMin has moved down with the rows.
            m_nYMin = m_nY = m_nPageTop;
            m_nYMax = m_nPageTop + static_cast<int>(env.m_fLabelHeight * dpiY);
            m_nCurrentRow = 0;
            ++m_nCurrentColumn;
            m_nX = m_nXMin;
            return true;
        }
        // Back to the first cell, from the limits StartPrinting kept in the m_nPage members.
        // Columns have only one row, so they get here after the last column.
        m_nCurrentRow = m_nCurrentColumn = 0;
        m_nXMin = m_nPageLeft;
        m_nYMin = m_nPageTop;
        m_nXMax = m_nPageLeft + static_cast<int>(env.m_fLabelWidth * dpiX);
        m_nYMax = m_nPageTop + static_cast<int>(env.m_fLabelHeight * dpiY);
    }
    if (!m_bNoDocument && !m_bPreviewing && m_bDocOpen) {
        // On failure both flags are cleared, and PrintJobItems stops after the current item at the
        // latest. The document stays marked open, so EndPrinting still closes it.
        if (!CheckSpooler(m_RealPrinterDC.EndPage())) {
            m_IsPrinting = false;
            m_bPreviewing = false;
            return false;
        }
        m_RealPrinterDC.StartPage();
    }
    // Counted before the page is placed, because PlacePreviewPage compares this number with the
    // one to be shown.
    ++m_nCurrentPage;
    if (m_bPreviewing)
        PlacePreviewPage();
    if (m_printPageHeader == 1 && !env.GetTerPrint())
        PrintPageHeader();
    m_nX = m_nXMin;
    m_nY = m_nYMin;
    return true;
}

// Closes a job however far it got, including one that failed to start. The order matters: the
// frame hears of the pages while the preview flag is still set, and the DCs are released only
// after the document has ended on them.
void CPrintEngine::EndPrinting()
{
    if (m_bPreviewing && m_previewWnd)
        m_previewWnd->SetPagesDrawn(m_nCurrentPage, m_bHaveMorePages);
    if (!m_bNoDocument && !m_bPreviewing && m_bDocOpen) {
        // Cleared first, so the document is not ended or aborted a second time.
        m_bDocOpen = false;
        m_RealPrinterDC.EndPage();
        const std::string output = m_sJobOutput;
        // A document that could not be written is said so: it is not there.
        if (m_RealPrinterDC.EndDoc() == SP_ERROR && m_IsPrinting) {
            const DWORD error = GetLastError();
            _brtrace_("EndDoc error %#x: %s\n", static_cast<unsigned>(error), SystemText(error).c_str());
            // Without an output file there is no name to give, and CheckSpooler shows its general
            // message.
            if (!output.empty())
                MessageStop("The file \"" + output + "\" cannot be written: " + SystemText(error));
            else
                CheckSpooler(SP_ERROR);
        }
    }
    ReleaseDCs();
    m_bPreviewing = false;
    m_IsPrinting = false;
}

// Only clears the flags; the document and the DCs are left for EndPrinting, which must still be
// called.
void CPrintEngine::StopPrinting()
{
    m_IsPrinting = false;
    m_bPreviewing = false;
}

// Copies the settings the user can change, with dmFields to say which of them count. Device name,
// versions and block sizes stay those of the target, which thus remains a block of its own driver.
void CopyDEVMODE(const DEVMODEA* pDevModeOld, DEVMODEA* pDevModeNew)
{
    QBX_ASSERT(pDevModeOld);
    QBX_ASSERT(pDevModeNew);
    if (!pDevModeOld || !pDevModeNew)
        return;
    pDevModeNew->dmFields = pDevModeOld->dmFields;
    pDevModeNew->dmOrientation = pDevModeOld->dmOrientation;
    pDevModeNew->dmPaperSize = pDevModeOld->dmPaperSize;
    pDevModeNew->dmPaperLength = pDevModeOld->dmPaperLength;
    pDevModeNew->dmPaperWidth = pDevModeOld->dmPaperWidth;
    pDevModeNew->dmScale = pDevModeOld->dmScale;
    pDevModeNew->dmCopies = pDevModeOld->dmCopies;
    pDevModeNew->dmDefaultSource = pDevModeOld->dmDefaultSource;
    pDevModeNew->dmPrintQuality = pDevModeOld->dmPrintQuality;
    pDevModeNew->dmColor = pDevModeOld->dmColor;
    pDevModeNew->dmDuplex = pDevModeOld->dmDuplex;
    pDevModeNew->dmYResolution = pDevModeOld->dmYResolution;
    pDevModeNew->dmTTOption = pDevModeOld->dmTTOption;
}

// Prints the items in the order of the list, for the printer and the preview alike. False means
// that an item has no view or failed to print; the caller ends the job in either case.
bool PrintJobItems(CPrintEngine& engine)
{
    // A copy, so the loop is not disturbed if the engine's list changes while an item prints.
    const CNodeIDList nodes = engine.GetNodeList();
    for (const CQBXID& id : nodes) {
        // Set before the item prints, so the engine already names this item while its view draws.
        engine.SetCurrentNodeID(id);
        CNodePrintView* pNodePrintView = engine.GetNodePrintView(id);
        QBX_ASSERT(pNodePrintView);
        if (!pNodePrintView)
            return false;
        if (!pNodePrintView->Print(engine)) {
            _brtrace_(engine.IsPrintPreview() ? "Print preview was stopped due to error on item %s\n"
                                              : "Printing was stopped due to error on item %s\n",
                      pNodePrintView->GetCaption());
            return false;
        }
        // Neither case counts as an error, so the result stays true. A preview stops as soon as
        // more pages are known to follow, which saves laying out the remaining items.
        if (!CPrintEngine::IsPrinting() || (engine.IsPrintPreview() && engine.GetHaveMorePages()))
            break;
    }
    return true;
}

// Runs one whole job on the printer, the counterpart of the preview's Render. EndPrinting is
// called on both ways out, so nothing of the job stays behind. For a report, true only means that
// the job was started.
bool PrintNodes(CPrintEngine& engine, const char* jobName, bool showDialog)
{
    if (!engine.StartPrinting(jobName, showDialog, nullptr)) {
        engine.EndPrinting();
        return false;
    }
    bool bOk = true;
    if (engine.GetPrintReport())
        engine.RunReport();
    else
        bOk = PrintJobItems(engine);
    engine.EndPrinting();
    return bOk;
}
