/*
 * Prints forms, single fields, databases and records through a print engine whose Y position says
 * where the next output goes. A form sorts its fields by their place on screen, maps each box to
 * printer units, sets it relative to Y and lets the field's window draw the value, which can
 * change the box before it is framed. A database becomes a note in grid mode; otherwise it looks
 * up a print view for each record it prints. A record is turned into a temporary form node,
 * printed as a note and discarded. Once ItemPrintingStart has succeeded, ItemPrintingEnd must
 * follow on each path.
 */
#include "itempanes/FormPrintViews.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/GeneralViewData.h"
#include "itempanes/FieldWnd.h"
#include "itempanes/FormBaseWnd.h"
#include "plaintools/ColorUtils.h"
#include "platform/logbook/logbook.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kSource = "FormPrintViews";

// The line is a parameter because __LINE__ used in here would name this line for each report.
void Report(const char* expression, unsigned line) { _brassert_(expression, kSource, line); }

// A standard colour; no colour set gives the fallback, a number beyond the
// table is reported and gives black.
COLORREF FieldColor(int number, COLORREF fallback)
{
    // Tested before the range, so a field without a colour of its own is neither looked up nor
    // reported.
    if (number == OC_DEFAULT)
        return fallback;
    if (number < 0 || number >= kStandardColorCount) {
        Report("Invalid color", __LINE__);
        return RGB(0, 0, 0);
    }
    return GetStandardColor(number);
}

}  // namespace

// --- Forms --------------------------------------------------------------------------------------

CFormBaseWnd* CFormPrintView::GetFormWnd() const { return dynamic_cast<CFormBaseWnd*>(GetElementWnd()); }

// Checks the form and its window before PrintForm opens an item at the engine, so neither early
// return has one to close.
int CFormPrintView::Print(CPrintEngine& engine)
{
    auto* pForm = dynamic_cast<CFormBase*>(&GetNode());
    if (!pForm) {
        Report("pFormBase", __LINE__);
        return 0;
    }
    CFormBaseWnd* pWnd = GetFormWnd();
    if (!pWnd)
        return PrintCaptionInstead(engine, "has no form window to print through");
    return PrintForm(*pWnd, *pForm, engine);
}

// A window at left 130, top 260 with a view origin of 30, 200 gives left 100, top 60; the size is
// unchanged. PrintForm keeps the mapped left edge but replaces the top.
void CFormPrintView::GetElementRect(const CElement& element, CRect& rect)
{
    RECT window {};
    element.GetViewData().GetWindowRect(window);
    POINT origin {};
    element.GetViewData().GetViewOrg(origin);
    rect = CRect(window);
    rect.OffsetRect(-origin.x, -origin.y);
}

// The strips lie inside the rectangle: with width 1, a box from 10 to 50 across gets its right
// strip from 49 to 50. The corners are filled twice, which does no harm with one solid colour.
void CFormPrintView::DrawFrame(CDC* dc, const CRect* rect, int width)
{
    if (!dc || !rect)
        return;
    const COLORREF black = RGB(0, 0, 0);
    const CRect& r = *rect;
    // Clockwise from the top left corner: top, right, bottom, left.
    dc->FillSolidRect(CRect(r.left, r.top, r.right, r.top + width), black);
    dc->FillSolidRect(CRect(r.right - width, r.top, r.right, r.bottom), black);
    dc->FillSolidRect(CRect(r.left, r.bottom - width, r.right, r.bottom), black);
    dc->FillSolidRect(CRect(r.left, r.top, r.left + width, r.bottom), black);
}

int CFormPrintView::PrintForm(CFormBaseWnd& window, CFormBase& form, CPrintEngine& engine)
{
    (void)window;
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pOptions) {
        Report("pQBX && pOptions", __LINE__);
        return 1;
    }
    const CNodeCollection& fields = form.GetFields();
    if (fields.GetCount() == 0)
        return 1;
    // By their tops on screen; a field goes before those of the same top
    // that came before it.
    struct CPlaced {
        const CDBField* field;
        CRect rect;
    };
    std::vector<CPlaced> order;
    // First pass, in screen units only. A node that is not a field is reported and left out, and
    // the others still print.
    for (long i = 0; i < fields.GetCount(); ++i) {
        const auto* pField = dynamic_cast<const CDBField*>(fields.GetNode(i));
        if (!pField) {
            Report("pField", __LINE__);
            continue;
        }
        CPlaced placed {pField, {}};
        GetElementRect(*pField, placed.rect);
        // Each insertion keeps the list sorted by top, which the next lower_bound needs and the
        // gaps measured in the second loop rely on.
        const auto at = std::lower_bound(order.begin(), order.end(), placed.rect.top,
                                         [](const CPlaced& p, int top) { return p.rect.top < top; });
        order.insert(at, placed);
    }
    // Reached when no node was a field; order.front() below needs at least one entry.
    if (order.empty())
        return 1;
    // No return may be added between this call and ItemPrintingEnd, or the item stays open.
    if (!engine.ItemPrintingStart())
        return 1;
    CElementPrintView::Print(engine);
    // Starting at the first field's top makes its offset 0, so the blank space above it on the
    // form is not printed.
    int prevBottom = order.front().rect.top;
    for (CPlaced& placed : order) {
        CRect r = placed.rect;
        // The gap to the lowest bottom so far, negative for a field beside an earlier one. Boxes
        // at 10-30, 10-50 and 60-80 give 0, -20 and 10: the second goes back up beside the first,
        // the third leaves a gap of 10.
        int offset = r.top - prevBottom;
        // Must be taken before prevBottom is raised and while r is still in screen units. A field
        // at 20-40 beside one at 10-50 is not lower, so it leaves Y at the bottom of the taller
        // one.
        const bool bLower = r.bottom > prevBottom;
        prevBottom = std::max(prevBottom, static_cast<int>(r.bottom));
        engine.RemapToPrinter(r);
        engine.RemapYToPrinter(offset);
        if (engine.GetY() + offset < engine.GetYMin())
            Report("(PrintEngine.GetY() + nPrevBottomOffset) >= PrintEngine.GetYMin()", __LINE__);
        // Moves the box to Y plus the mapped gap; only the vertical place changes, so side-by-side
        // fields keep their columns.
        r.OffsetRect(0, engine.GetY() + offset - r.top);
        // A box that would cross the page end moves as a whole to the top of the next page, and
        // its gap is dropped.
        if (r.bottom > engine.GetYMax()) {
            engine.StartNewPage();
            r.OffsetRect(0, engine.GetYMin() - r.top);
        }
        // PrintField takes r by reference and may change its bottom, so Y can only be set
        // afterwards.
        PrintField(engine, *placed.field, r, *pOptions);
        if (bLower)
            engine.SetY(r.bottom);
    }
    if (!engine.ItemPrintingEnd())
        Report("bEndOK", __LINE__);
    return 1;
}

int CFormPrintView::PrintField(CPrintEngine& engine, const CDBField& field, CRect& r, const CQBXOptions& options)
{
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        Report("pPrinterDC", __LINE__);
        return 1;
    }
    // Without a label position the whole field is left out, value and frame included. PrintForm
    // still moves Y past its box, so the space stays blank.
    if (field.GetLabelPos() == flpNone)
        return 1;
    // With no environment both switches are false, so colours and backgrounds are printed.
    const CPrinterEnvironment* pEnvironment = engine.GetCurrentEnvironment();
    const bool bColorsAsBlack = pEnvironment && pEnvironment->m_bColorsAsBlack;
    const bool bWhiteBackground = pEnvironment && pEnvironment->m_bWhiteFormBackground;
    // The label.
    {
        // A copy, so scaling it from screen to printer resolution leaves the options' own font as
        // it was.
        LOGFONTA logFont = options.GetFormFont();
        ScaleLogFont(logFont, engine.GetScreenDC(), pdc);
        printview::CSelectedFont font(*pdc, logFont, kSource);
        if (!bColorsAsBlack)
            font.SetTextColor(FieldColor(field.GetCaptionInfo().GetCaptionColor(), RGB(0, 0, 0)));
        const int mode = pdc->SetBkMode(TRANSPARENT);
        const std::string& caption = field.GetCaption();
        // Measured with the label font selected, so the size is in printer units. For a box at top
        // 500 and a text 40 high, the label above starts at 500 - 40 - 10 = 450.
        const CSize size = pdc->GetTextExtent(caption.c_str(), static_cast<int>(caption.size()));
        pdc->SetTextAlign(TA_LEFT | TA_TOP);
        if (field.GetLabelPos() == flpTop)
            pdc->TextOut(r.left, r.top - size.cy - kLabelGap, caption.c_str(), static_cast<int>(caption.size()));
        else if (field.GetLabelPos() == flpLeft)
            pdc->TextOut(r.left - size.cx - kLabelGap, r.top, caption.c_str(), static_cast<int>(caption.size()));
        else
            Report("0", __LINE__);
        pdc->SetBkMode(mode);
    }
    // The box, the value and the frame.
    if (!bWhiteBackground && field.GetBackgroundIndex() != OC_DEFAULT)
        pdc->FillSolidRect(r, FieldColor(field.GetBackgroundIndex(), RGB(255, 255, 255)));
    if (CFormBaseWnd* pWnd = GetFormWnd()) {
        if (CDBFieldWnd* pFieldWnd = pWnd->FindFieldWnd(&field)) {
            // One unit inside the box on each side, which leaves room for the frame of width 1
            // drawn at the end.
            CRect value(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
            pFieldWnd->Print(engine, value);
            // A text that went on below the box takes the box with it; one
            // that went on over a page end, to where it ended there.
            if (value.top < r.top + 1) {
                // A box at 500-540 hands out 501-539. If the value comes back as 100-130, its top
                // moved up, so it ended on a later page and the frame goes to 99-131. If only the
                // bottom grew, to 579, the box ends at 580.
                r.top = value.top - 1;
                r.bottom = value.bottom + 1;
            } else {
                r.bottom = std::max(static_cast<int>(r.bottom), value.bottom + 1);
            }
        } else {
            // The label, the background and the frame are still printed, only the value is not.
            Report("pFieldWnd", __LINE__);
        }
    } else {
        Report("pFormWnd", __LINE__);
    }
    // Comes last because r has its final place and height only once the value is printed.
    DrawFrame(pdc, &r, 1);
    return 1;
}

// --- Fields --------------------------------------------------------------------------------------

int CFieldPrintView::Print(CPrintEngine& engine)
{
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    auto* pFormWnd = dynamic_cast<CFormBaseWnd*>(GetElementWnd());
    CDBFieldWnd* pFieldWnd = pFormWnd ? pFormWnd->FindFieldWnd(&GetNode()) : nullptr;
    if (!pFieldWnd) {
        _brtrace_("\"%s\" has no field window to print through; nothing is printed\n", GetCaption());
        // The item was opened above, so this path closes it as well; the 1 returned does not count
        // as a failure.
        engine.ItemPrintingEnd();
        return 1;
    }
    const int result = Print(*pFieldWnd, engine);
    engine.ItemPrintingEnd();
    return result;
}

int CFieldPrintView::Print(CDBFieldWnd& window, CPrintEngine& engine)
{
    RECT screen {};
    window.GetViewData().GetWindowRect(screen);
    CRect size(screen);
    // Only the mapped size is used; the position comes from the engine. If 200 by 24 maps to 800
    // by 96, the target runs from XMin to XMin + 800 and from Y to Y + 96.
    engine.RemapToPrinter(size);
    CRect target(engine.GetXMin(), engine.GetY(), engine.GetXMin() + size.Width(), engine.GetY() + size.Height());
    const int result = window.Print(engine, target);
    // Reads target after the call, so a bottom changed by the window counts. A failed print leaves
    // Y where it was.
    if (result)
        engine.SetY(target.bottom);
    return result;
}

// --- Databases ---------------------------------------------------------------------------------

int CDatabasePrintView::Print(CPrintEngine& engine)
{
    CElementPrintView::Print(engine);
    auto* pForm = dynamic_cast<CFormBase*>(&GetNode());
    if (pForm && pForm->GetGridMode())
        return PrintGrid(engine);
    return PrintRecordsAsForms(engine);
}

int CDatabasePrintView::PrintGrid(CPrintEngine& engine) { return PrintAsNote(GetNode(), nullptr, engine); }

int CDatabasePrintView::PrintRecordsAsForms(CPrintEngine& engine)
{
    auto* pDatabase = dynamic_cast<CDataBaseNode*>(&GetNode());
    if (!pDatabase) {
        Report("pDBNode", __LINE__);
        return 0;
    }
    if (pDatabase->GetCountRecord() == 0)
        return 1;
    CQBXContext* pContext = GetProvider().GetContext();
    if (!pContext) {
        Report("pContext", __LINE__);
        return 0;
    }
    // Null lets each record through, which is also the outcome when filtering is on but there is
    // no document to ask for the filter.
    const CQBFilter* pFilter = nullptr;
    if (pContext->IsFiltering()) {
        if (CQBX* pQBX = GetQBX())
            pFilter = pQBX->GetFilterManager().GetFilter(pContext->GetFilterID());
        else
            Report("pQBX", __LINE__);
    }
    // Stays 0 if no record gets printed, so a filter that passes none gives 0, while an empty
    // database has already returned 1.
    int result = 0;
    bool bPrinted = false;
    // The records as their collection orders them, which is how the
    // Selector shows them (sorting reorders the collection itself).
    for (int i = 0; i < pDatabase->GetCountRecord(); ++i) {
        CDBRecordNode* pRecord = pDatabase->GetRecord(i);
        if (!pRecord) {
            Report("pChild", __LINE__);
            continue;
        }
        if (pFilter && !pFilter->IsInFilter(pRecord->GetID()))
            continue;
        CNodePrintView* pView = GetProvider().GetNodePrintView(pRecord->GetID());
        if (!pView) {
            Report("pPrintView", __LINE__);
            // A missing view ends the job if nothing was printed before it; later on it costs only
            // that record.
            if (!bPrinted)
                break;
            continue;
        }
        result = pView->Print(engine);
        bPrinted = true;
        // The first record that fails stops the loop, and its 0 becomes the result.
        if (!result)
            break;
    }
    return result;
}

// --- Records -------------------------------------------------------------------------------------

int CRecordPrintView::GetCaptionInfo(CCaptionInfo& info)
{
    auto* pRecord = dynamic_cast<CDBRecordNode*>(&GetNode());
    const CFormBase* pForm = pRecord ? pRecord->GetForm() : nullptr;
    if (!pForm) {
        Report("pRecord && pForm", __LINE__);
        return 0;
    }
    info = pForm->GetCaptionInfo();
    char place[48];
    // The index counts from 0, hence the + 1: the first of four records gives " - 1/4". Two
    // numbers of up to 11 characters each fit the buffer easily.
    std::snprintf(place, sizeof place, " - %d/%d", pForm->GetRecordIndex(pRecord) + 1, pForm->GetCountRecord());
    info.SetCaption(pForm->GetCaption() + place);
    return 1;
}

int CRecordPrintView::Print(CPrintEngine& engine)
{
    auto* pRecord = dynamic_cast<CDBRecordNode*>(&GetNode());
    if (!pRecord) {
        Report("pRecord", __LINE__);
        return 0;
    }
    CFormBase* pForm = pRecord->GetForm();
    if (!pForm)
        return PrintCaptionInstead(engine, "has no form");
    CFormBaseWnd* pWnd = GetFormWnd();
    if (!pWnd)
        return PrintCaptionInstead(engine, "has no form window to print through");
    // A window showing another form is reported but does not stop the job, as the text is made
    // from the record and not from the window.
    if (pWnd->GetFormBase() != pForm)
        Report("pFormWnd->GetFormBase() == pForm", __LINE__);
    return PrintRecordAsText(*pRecord, engine);
}

int CRecordPrintView::PrintRecordAsText(CDBRecordNode& record, CPrintEngine& engine)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !pQBX->GetOptions()) {
        Report("pQBX && pOptions", __LINE__);
        return 0;
    }
    // A temporary form node made from the record, used for this one print. The result is kept in a
    // variable so the node can be discarded before returning; a new early return in between would
    // leave it behind.
    CNode* pForm = pQBX->CreateUnplacedNode(NT_FORM, &record, nullptr);
    if (!pForm) {
        Report("pFormNode", __LINE__);
        return 0;
    }
    const int result = PrintAsNote(*pForm, nullptr, engine);
    pQBX->DiscardNewNode(pForm);
    return result;
}
