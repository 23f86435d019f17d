/*
 * Runs the print dialog over one printer environment at a time, which it also makes the engine's
 * current one. CopyPrintInfoIntoDialog loads the members from the environment, DoDataExchange
 * moves them to and from the controls, and CopyDialogIntoPrintInfo writes them back, so a handler
 * has to call UpdateData(TRUE) before storing if it wants the latest input. After a change of
 * printer, layout or environment, CheckMarginsAndEnable opens the engine's printer DC and decides
 * whether Print and Preview are available. The page-number option lives in a static member of the
 * engine, so it is shared by all dialogs rather than kept per environment.
 */
#include "components/pagesetter/PrintDlg.h"

#include "components/pagesetter/MarginsDlg.h"
#include "components/pagesetter/PageHeaderDlg.h"
#include "components/pagesetter/PagesetterModule.h"
#include "components/pagesetter/PrintPreview.h"
#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/printers/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/prompt.h"
#include "plaintools/HelpContext.h"
#include "widgetkit/dMessage.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLayoutFailed =
    "Unable to work with Layout due to change of settings.\nChoose Printer button in Print dialog box to update "
    "printer settings.";
constexpr const char* kPreviewFailed =
    "Unable to preview due to change of settings.\nChoose Printer button in Print dialog box to update printer "
    "settings.";
constexpr const char* kDefaultDriverFailed = "Unable to load the default printer driver.";
constexpr const char* kNoMemory = "Insufficient memory to perform the operation.";

// Returns the id of the button pressed, which ProcessPrintDialogError compares with IDOK.
int Box(const std::string& text, UINT type)
{
    return ui::GetPrompt().MessageBox(nullptr, text, "Print", type);
}

}  // namespace

CPrintDlg::CPrintDlg(CPrinterEnvironment* environment, CPrintEngine& engine)
    : CBCGPDialog(kTemplateId, nullptr), m_printEngine(&engine)
{
    // The templates have to be registered before the dialog's window is created from kTemplateId.
    // Init relies on m_printEngine, which the initializer list has already set.
    pagesetter::RegisterResources();
    Init(environment);
}

void CPrintDlg::Init(CPrinterEnvironment* environment)
{
    m_bFixedEnvironment = false;
    m_nCopies = 1;
    m_bPrintCaptions = m_bFitImageToPage = m_bPrintReport = m_bAsSingleNote = 0;
    m_pCurrentEnvironment = environment;
    // CopyPrintInfoIntoDialog dereferences the environment unchecked, so each caller tests the
    // pointer beforehand. With null here the dialog starts without an environment until
    // SetPrintInfo supplies one.
    if (m_pCurrentEnvironment)
        CopyPrintInfoIntoDialog();
    m_WarningText.clear();
}

// Changes the members and the engine's current environment but no control; a dialog not yet shown
// picks the values up in OnInitDialog. Null keeps the environment the dialog has.
void CPrintDlg::SetPrintInfo(CPrinterEnvironment* environment)
{
    QBX_ASSERT(environment);
    if (!environment)
        return;
    m_pCurrentEnvironment = environment;
    CopyPrintInfoIntoDialog();
}

CQBX* CPrintDlg::GetQBX() const { return m_printEngine ? &m_printEngine->GetQBX() : nullptr; }

bool CPrintDlg::CanReportOnNodes() const { return m_printEngine && m_printEngine->CanReportOnNodes(); }

// Maps the selected row to an id by position: row 2 gives the third entry of m_ReportIDList. This
// holds only while FillReportList adds ids and rows in step. Without a window, without a selection
// (-1) or with a row past the list, the result is a default-constructed id.
CQBXID CPrintDlg::GetSelectedReportID() const
{
    const int selection = m_ReportList.GetSafeHwnd() ? m_ReportList.GetCurSel() : -1;
    if (selection < 0 || static_cast<std::size_t>(selection) >= m_ReportIDList.size())
        return CQBXID();
    auto it = m_ReportIDList.begin();
    std::advance(it, selection);
    return *it;
}

// Needs a non-null m_pCurrentEnvironment. Besides filling the members it switches the engine to
// this environment, which CheckMarginsAndEnable and the layout's page size depend on.
void CPrintDlg::CopyPrintInfoIntoDialog()
{
    _brtrace_("CPIID...\n");
    CPrinterEnvironment& env = *m_pCurrentEnvironment;
    env.Validate();
    m_nPrintRange = env.m_nPrintRange;
    // With an engine, the stored range gives way to what the job permits: 1 when printing the
    // selection is allowed, otherwise 2.
    if (m_printEngine)
        m_nPrintRange = m_printEngine->GetAllowPrintSelection() ? 1 : 2;
    m_bPrintCaptions = env.m_bPrintCaptions;
    m_bFitImageToPage = env.m_bFitImageToPage;
    if (m_printEngine)
        m_printEngine->SetCurrentEnvironment(env);
    m_PrinterName.clear();
    if (env.m_hDevMode) {
        if (const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(env.m_hDevMode))) {
            const char* name = reinterpret_cast<const char*>(dm->dmDeviceName);
            // dmDeviceName is a fixed array that a long name can fill without a terminating null,
            // so the length is capped at CCHDEVICENAME.
            m_PrinterName.assign(name, strnlen(name, CCHDEVICENAME));
            // Each successful GlobalLock needs its unlock, or the block stays locked in memory.
            GlobalUnlock(env.m_hDevMode);
        }
    }
    QueryPrinterDriver();
    _brtrace_("CPIID end\n");
}

void CPrintDlg::QueryPrinterDriver()
{
    CPrinterEnvironment& env = *m_pCurrentEnvironment;
    int copies = 0;
    // The file printer makes no copies of its own and is no queue to ask.
    if (!env.m_DeviceName.empty() && env.m_DriverName != printers::kFilePrinterDriver)
        copies = DeviceCapabilitiesA(env.m_DeviceName.c_str(), env.m_PortName.c_str(), DC_COPIES, nullptr, nullptr);
    // DeviceCapabilities returns -1 on failure, which would turn into 65535 as an unsigned short;
    // it is stored as 0 instead. So 0 stands for a failed query as well as for a printer that was
    // not asked.
    env.m_nMaxDriverCopies = static_cast<unsigned short>(copies > 0 ? copies : 0);
    _brtrace_("DC_COPIES: %i\n", copies);
}

// Copies members only and does not look at the controls; without an environment it does nothing.
void CPrintDlg::CopyDialogIntoPrintInfo()
{
    if (!m_pCurrentEnvironment)
        return;
    m_pCurrentEnvironment->m_nPrintRange = m_nPrintRange;
    m_pCurrentEnvironment->m_nCopies = m_nCopies;
    m_pCurrentEnvironment->m_bPrintCaptions = m_bPrintCaptions;
    m_pCurrentEnvironment->m_bFitImageToPage = m_bFitImageToPage;
}

// Serves both directions: with m_bSaveAndValidate set the controls are read into the members,
// otherwise the members are shown. The copies travel through a local string so that bad input can
// be corrected instead of refused.
void CPrintDlg::DoDataExchange(CDataExchange* exchange)
{
    // The two lists are attached before anything else, because the code below fills the
    // environment list only when it has a window.
    DDX_Control(exchange, kEnvironmentListId, m_EnvironmentList);
    DDX_Control(exchange, kReportListId, m_ReportList);
    std::string copies = std::to_string(m_nCopies);
    DDX_Text(exchange, kCopiesId, copies);
    if (exchange->m_bSaveAndValidate) {
        // A count that is not a number, or none, prints once.
        char* end = nullptr;
        // Leading digits count and the result is kept within 1 to 9999: "3x" gives 3, "0", "-2"
        // and "abc" give 1, and "20000" gives 9999.
        const long value = std::strtol(copies.c_str(), &end, 10);
        m_nCopies = end != copies.c_str() && value > 0 ? static_cast<int>(std::min(value, 9999L)) : 1;
    }
    DDX_Check(exchange, kCaptionsId, m_bPrintCaptions);
    DDX_Check(exchange, kPrintReportId, m_bPrintReport);
    DDX_Check(exchange, kFitImageId, m_bFitImageToPage);
    DDX_Check(exchange, kSingleNoteId, m_bAsSingleNote);
    // Written straight to the engine's static member, so the choice takes effect without
    // CopyDialogIntoPrintInfo and outlives this dialog.
    DDX_Check(exchange, kPageNumbersId, CPrintEngine::m_printPageHeader);
    CButton* selection = Button(kSelectionId);
    CButton* items = Button(kSelectedItemsId);
    if (!exchange->m_bSaveAndValidate) {
        if (selection && items) {
            selection->SetCheck(m_nPrintRange == 1 ? BST_CHECKED : BST_UNCHECKED);
            items->SetCheck(m_nPrintRange == 1 ? BST_UNCHECKED : BST_CHECKED);
        }
        if (m_EnvironmentList.GetSafeHwnd() && m_printEngine) {
            m_EnvironmentList.ResetContent();
            CEnvironments& environments = m_printEngine->GetEnvironmentList();
            // A null environment still gets a blank row, so that row numbers keep matching indexes
            // in the engine's list; OnSelectEnvironment uses the row as an index.
            for (const CPrinterEnvironment* environment : environments)
                m_EnvironmentList.AddString(environment ? environment->GetEnvironmentName().c_str() : "");
            unsigned int current = m_printEngine->GetCurrentEnvironmentNumber();
            // A number past the end falls back to the first environment: with 3 environments, 3 or
            // more selects row 0.
            if (current >= environments.size())
                current = 0;
            m_EnvironmentList.SetCurSel(static_cast<int>(current));
        }
        SetDlgItemText(kPrinterNameId, m_PrinterName);
    } else if (selection && items) {
        // One button decides the range: anything but a checked selection button means the selected
        // items.
        m_nPrintRange = selection->GetCheck() == BST_CHECKED ? 1 : 2;
    }
}

// Null when the dialog has no such control or when it is not a button, so callers test the result.
CButton* CPrintDlg::Button(UINT id) const { return dynamic_cast<CButton*>(GetDlgItem(id)); }

void CPrintDlg::Show(UINT id, bool show) { pagesetter::ShowControl(*this, id, show); }

void CPrintDlg::Enable(UINT id, bool enable) { pagesetter::EnableControl(*this, id, enable); }

BOOL CPrintDlg::OnInitDialog()
{
    _brtrace_("PrintDlg...\n");
    SetHelpContext(pagesetter::PrintingHelpAddress().c_str());
    QBX_ASSERT(m_pCurrentEnvironment);
    // Loaded before the base call, because the base class fills the controls from the members
    // during its own OnInitDialog.
    if (m_pCurrentEnvironment)
        CopyPrintInfoIntoDialog();
    CBCGPDialog::OnInitDialog();
    Enable(kEnvironmentListId, !m_bFixedEnvironment);
    if (m_nPrintRange == 2)
        Enable(kSelectionId, false);
    // When the engine allows printing the selection, it becomes the preset choice, and the two
    // radio buttons are set by hand to agree with it.
    if (m_printEngine && m_printEngine->GetAllowPrintSelection()) {
        Enable(kSelectionId, true);
        if (CButton* selection = Button(kSelectionId))
            selection->SetCheck(BST_CHECKED);
        if (CButton* items = Button(kSelectedItemsId))
            items->SetCheck(BST_UNCHECKED);
    }
    // The page header can be edited only while page numbers are switched on; OnPageNumbers keeps
    // the button in step afterwards.
    Enable(kPageHeaderId, CPrintEngine::m_printPageHeader != 0);
    Enable(kPreviewId, m_printEngine && m_printEngine->GetPreviewEnabled());
    SetDlgItemText(kWarningId, m_WarningText);
    Show(kWarningId, !m_WarningText.empty());
    Show(kPrintReportId, CanReportOnNodes());
    // This option stays hidden, yet its value still passes through DoDataExchange and back into
    // the environment.
    Show(kFitImageId, false);
    SetWindowText("Print");
    // The report list and the single-note option appear only once OnClickedPrintReport finds the
    // report box checked.
    Show(kReportListId, false);
    Show(kSingleNoteId, false);
    if (m_pCurrentEnvironment)
        CheckMarginsAndEnable();
    else
        _brassert_("m_pCurrentEnvironment", __FILE__, __LINE__);
    UpdateControls();
    _brtrace_("PrintDlg End\n");
    return TRUE;
}

// Shows what suits the current environment, and so runs again after each switch in
// OnSelectEnvironment. Captions, page numbers and page header are hidden when GetTerPrint is true.
void CPrintDlg::UpdateControls()
{
    const bool canReport = CanReportOnNodes();
    Show(kPrintReportId, canReport);
    if (canReport)
        FillReportList();
    const bool terPrint = m_pCurrentEnvironment && m_pCurrentEnvironment->GetTerPrint();
    Show(kCaptionsId, !terPrint);
    Show(kPageNumbersId, !terPrint);
    Show(kPageHeaderId, !terPrint);
}

// Rebuilds the id list and the list box together, dropping any earlier selection.
void CPrintDlg::FillReportList()
{
    m_ReportIDList.clear();
    if (!m_printEngine)
        return;
    CNodeIDList reports;
    m_printEngine->GetReportNodes(reports);
    if (m_ReportList.GetSafeHwnd())
        m_ReportList.ResetContent();
    for (const CQBXID& id : reports) {
        auto* pElement = dynamic_cast<CElement*>(m_printEngine->GetQBX().GetNodeByID(id));
        QBX_ASSERT(pElement);
        // The id is kept even when its node is missing or is no element; the row is then blank,
        // and the positions used by GetSelectedReportID still agree.
        m_ReportIDList.push_back(id);
        if (m_ReportList.GetSafeHwnd())
            m_ReportList.AddString(pElement ? pElement->GetCaption().c_str() : "");
    }
}

void CPrintDlg::CheckMarginsAndEnable()
{
    if (!m_printEngine)
        return;
    // Checks the engine's current environment rather than the dialog's own pointer;
    // CopyPrintInfoIntoDialog has made them the same.
    CPrinterEnvironment* pEnvironment = m_printEngine->GetCurrentEnvironment();
    QBX_ASSERT(pEnvironment);
    if (!pEnvironment)
        return;
    CDC* dc = m_printEngine->GetRealPrinterDC();
    const bool bMade = pEnvironment->CreateDCA(*dc) != 0;
    if (!bMade) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return;
    }
    const bool bFits = m_printEngine->GetVerifyMargins(nullptr, true);
    Enable(IDOK, bFits);
    // Preview needs both fitting margins and the engine's consent, while Print needs only the
    // margins.
    Enable(kPreviewId, bFits && m_printEngine->GetPreviewEnabled());
    // The CDC object belongs to the engine and is reused. Only the device context is released, so
    // that the next CreateDCA can attach a new one.
    dc->DeleteDC();
}

BOOL CPrintDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // TRUE marks a command as handled. Ids not listed, such as those of OK and Cancel, go on to
    // the base class.
    switch (id) {
    case kPrinterId: OnClickedSetup(); return TRUE;
    case kLayoutId: OnLayout(); return TRUE;
    case kEnvironmentListId:
        // A combo box also reports events such as opening its list; only a changed selection may
        // switch the environment.
        if (code == CBN_SELCHANGE)
            OnSelectEnvironment();
        return TRUE;
    case kPrintReportId: OnClickedPrintReport(); return TRUE;
    case kSelectionId:
    case kSelectedItemsId:
    // These clicks have no effect of their own beyond bringing the members up to date.
    case kSingleNoteId: UpdateData(TRUE); return TRUE;
    case kPreviewId: OnPreview(); return TRUE;
    case kReportListId:
        if (code == LBN_SELCHANGE)
            OnSelectReport();
        return TRUE;
    case kPageHeaderId: OnSetPageHeader(); return TRUE;
    case kPageNumbersId: OnPageNumbers(); return TRUE;
    case kHelpId: OnHelp(); return TRUE;
    // Consumed without any action.
    case kFontId:
    case kOutlineId: return TRUE;
    default: return CBCGPDialog::OnCommand(wParam, lParam);
    }
}

void CPrintDlg::OnClickedPrintReport()
{
    UpdateData(TRUE);
    if (m_bPrintReport) {
        Show(kWarningId, false);
        Show(kReportListId, true);
        // Selects the first report when none is chosen, so that OnSelectReport has one to judge
        // and a report job does not start without an id.
        if (m_ReportList.GetSafeHwnd() && m_ReportList.GetCurSel() < 0 && m_ReportList.GetCount() > 0)
            m_ReportList.SetCurSel(0);
        Show(kSingleNoteId, true);
        if (CButton* captions = Button(kCaptionsId))
            captions->SetCheck(BST_UNCHECKED);
        // The member is cleared along with the check box, so that a later exchange in either
        // direction does not bring the captions back.
        m_bPrintCaptions = 0;
        Enable(kCaptionsId, false);
        Enable(kEnvironmentListId, false);
        SetDlgItemText(kEnvironmentGroupId, "To set print layout choose the appropriate Report item");
        // While a report is printed its own item governs the layout, so the environment list and
        // the Layout button are both out of reach.
        Enable(kLayoutId, false);
        OnSelectReport();
        Enable(kFontId, false);
    } else {
        Enable(kPreviewId, true);
        Show(kReportListId, false);
        Show(kSingleNoteId, false);
        // Leaving report mode does not unlock an environment that was fixed by
        // SetFixedEnvironment.
        Enable(kEnvironmentListId, !m_bFixedEnvironment);
        SetDlgItemText(kEnvironmentGroupId, "Environment");
        Enable(kLayoutId, true);
        Enable(kCaptionsId, true);
        Enable(kFontId, true);
        Show(kWarningId, !m_WarningText.empty());
    }
}

// Decides whether the chosen report can be previewed, which takes a report node whose destination
// is 1. No selection, a null id or a node of another kind leaves Preview disabled.
void CPrintDlg::OnSelectReport()
{
    const int selection = m_ReportList.GetSafeHwnd() ? m_ReportList.GetCurSel() : -1;
    bool previewable = false;
    if (selection >= 0) {
        const bool bInList = static_cast<std::size_t>(selection) < m_ReportIDList.size();
        QBX_ASSERT(bInList);
        const CQBXID report = GetSelectedReportID();
        if (bInList && !report.IsNull() && m_printEngine) {
            auto* pReport = dynamic_cast<CReportNode*>(m_printEngine->GetQBX().GetNodeByID(report));
            QBX_ASSERT(pReport);
            previewable = pReport && static_cast<int>(pReport->GetDestination()) == 1;
        }
    }
    Enable(kPreviewId, previewable);
}

void CPrintDlg::OnSelectEnvironment()
{
    _brtrace_("OSE...\n");
    // The dialog takes no input while its members are changed from one environment to the next.
    EnableWindow(FALSE);
    UpdateData(TRUE);
    // Has to come before m_pCurrentEnvironment changes; otherwise the choices made for the old
    // environment would be written into the new one.
    CopyDialogIntoPrintInfo();
    if (m_printEngine) {
        CEnvironments& environments = m_printEngine->GetEnvironmentList();
        int selection = m_EnvironmentList.GetCurSel();
        if (selection < 0 || static_cast<std::size_t>(selection) >= environments.size())
            selection = 0;
        // An empty list or a null entry keeps the present environment.
        if (!environments.empty() && environments[selection]) {
            m_pCurrentEnvironment = environments[selection];
            CopyPrintInfoIntoDialog();
        }
    }
    // Shows the values just loaded and rebuilds the environment list, selecting the engine's
    // current number.
    UpdateData(FALSE);
    UpdateControls();
    EnableWindow(TRUE);
    CheckMarginsAndEnable();
    _brtrace_("OSE End\n");
}

void CPrintDlg::OnClickedSetup()
{
    CPrinterEnvironment* pEnvironment = m_pCurrentEnvironment;
    QBX_ASSERT(pEnvironment);
    if (!pEnvironment)
        return;
    // Goes round again only when ProcessPrintDialogError returns 1, after the environment was
    // repaired. A plain Cancel leaves no extended error, which gives 0 and ends the loop.
    for (;;) {
        CPrintDialog pd(TRUE, PD_PRINTSETUP | PD_NONETWORKBUTTON, this);
        // Copies: the dialog frees what it holds, the environment its own.
        CPrinterEnvironment copy(*pEnvironment);
        // The setup dialog edits a duplicate of the DEVMODE, so cancelling leaves the
        // environment's own untouched. Clearing the copy's handle below leaves the block with a
        // single owner.
        pd.m_pd.hDevMode = copy.m_hDevMode;
        copy.m_hDevMode = nullptr;
        pd.m_pd.hDevNames = pEnvironment->CreateDEVNAMES();
        if (pd.DoModal() == IDOK) {
            // Ownership moves in three steps: the old block is freed, the environment takes the
            // new handle, and the dialog's handle is cleared so that it is not freed a second
            // time.
            if (pEnvironment->m_hDevMode)
                GlobalFree(pEnvironment->m_hDevMode);
            pEnvironment->m_hDevMode = pd.m_pd.hDevMode;
            pd.m_pd.hDevMode = nullptr;
            // The names are parsed before the steps below, since the displayed name and the driver
            // query both read them from the environment.
            pEnvironment->ParseDevNames(pd.m_pd.hDevNames);
            m_PrinterName = pEnvironment->m_DeviceName;
            pEnvironment->StoreGeometricalInfo();
            SetDlgItemText(kPrinterNameId, m_PrinterName);
            QueryPrinterDriver();
            CheckMarginsAndEnable();
            return;
        }
        if (!ProcessPrintDialogError())
            return;
    }
}

int CPrintDlg::ProcessPrintDialogError()
{
    // The code describes the most recent common dialog call, so no other common dialog may run
    // between DoModal and this line.
    const DWORD error = CommDlgExtendedError();
    switch (error) {
    case CDERR_INITIALIZATION:
    case CDERR_MEMALLOCFAILURE: MessageStop(kNoMemory); return 0;
    case PDERR_PARSEFAILURE:
        // Declining the default settings stops the setup, and the environment keeps its printer.
        if (Box("Failed to parse strings in the [devices]section of the WIN.INI file. The default settings will be "
                "used to reconfigure current environment.",
                MB_OKCANCEL | MB_ICONSTOP) != IDOK)
            return 0;
        if (!m_pCurrentEnvironment || !m_pCurrentEnvironment->ResetToDefaultPrinter(FALSE)) {
            MessageStop(kDefaultDriverFailed);
            return 0;
        }
        UpdateData(TRUE);
        return 1;
    case PDERR_LOADDRVFAILURE:
    case PDERR_GETDEVMODEFAIL:
        if (Box("Failed to load the device driver for the specifiedprinter. The default settings will be used to "
                "reconfigure the current environment.",
                MB_OKCANCEL | MB_ICONSTOP) != IDOK)
            return 0;
        // The dialog's own ResetToDefaultPrinter also refreshes the shown name, the driver's copy
        // limit and the margin check.
        if (!ResetToDefaultPrinter()) {
            MessageStop(kDefaultDriverFailed);
            return 0;
        }
        return 1;
    case PDERR_NODEVICES: MessageStop("No printer drivers were found."); return 0;
    case PDERR_NODEFAULTPRN: MessageStop("Default printer does not exist."); return 0;
    case PDERR_PRINTERNOTFOUND:
        // Here the default printer is tried without asking, and on success the setup dialog opens
        // again with it.
        if (ResetToDefaultPrinter())
            return 1;
        if (Box("The [devices] section of the WIN.INI file does not contain an entry for the requested printer. The "
                "default settings will be used to reconfigure the current environment.",
                MB_OKCANCEL | MB_ICONSTOP) == IDOK)
            MessageStop(kNoMemory);
        return 0;
    // The names are handed over without the default flag here: nothing to
    // clear.
    case PDERR_DEFAULTDIFFERENT: return 1;
    default: return 0;
    }
}

bool CPrintDlg::ResetToDefaultPrinter()
{
    // The dialog's members and controls are touched only after the environment has accepted the
    // default printer, so a failed attempt leaves the display as it was.
    if (!m_pCurrentEnvironment || !m_pCurrentEnvironment->ResetToDefaultPrinter(FALSE))
        return false;
    m_PrinterName = m_pCurrentEnvironment->m_DeviceName;
    m_pCurrentEnvironment->StoreGeometricalInfo();
    UpdateData(FALSE);
    SetDlgItemText(kPrinterNameId, m_PrinterName);
    QueryPrinterDriver();
    CheckMarginsAndEnable();
    return true;
}

void CPrintDlg::OnLayout()
{
    if (!m_printEngine || !m_pCurrentEnvironment)
        return;
    // The DC serves only to prove that the printer settings still work before the layout dialog
    // opens; it is deleted again at once.
    CDC* dc = m_printEngine->GetRealPrinterDC();
    const bool bCreateDCOk = m_pCurrentEnvironment->CreateDCA(*dc) != 0;
    if (!bCreateDCOk) {
        _brassert_("bCreateDCOk", __FILE__, __LINE__);
        Box(kLayoutFailed, MB_OK | MB_ICONSTOP);
        return;
    }
    dc->DeleteDC();
    float height = 0, width = 0;
    // The height is the first argument and the width the second; swapping them would pass a turned
    // page to the layout dialog.
    m_printEngine->GetPageSizeInInches(height, width);
    CMarginsDlg layout(m_pCurrentEnvironment, this);
    layout.m_fPageHeight = height;
    layout.m_fPageWidth = width;
    if (layout.DoModal() == IDOK) {
        // The controls are read before they are written back, so input not yet stored survives
        // while the environment names are listed afresh.
        UpdateData(TRUE);
        UpdateData(FALSE);
        m_pCurrentEnvironment->StoreGeometricalInfo();
    }
    // Runs after Cancel too, so the buttons always reflect a fresh check when the layout dialog
    // closes.
    CheckMarginsAndEnable();
}

void CPrintDlg::OnPageNumbers()
{
    // The check box has to be read before the next line, which tests the static member it fills.
    UpdateData(TRUE);
    Enable(kPageHeaderId, CPrintEngine::m_printPageHeader != 0);
}

void CPrintDlg::OnSetPageHeader() { CPageHeaderDlg::EditPageHeader(m_printEngine, this); }

void CPrintDlg::OnPreview()
{
    if (!m_printEngine || !m_pCurrentEnvironment)
        return;
    // An open preview is restored and shown instead of starting another; this dialog then stays
    // open and stores nothing.
    if (CPreviewWnd* preview = m_printEngine->GetPreviewWnd()) {
        preview->ShowWindow(SW_RESTORE);
        preview->ShowWindow(SW_SHOW);
        return;
    }
    UpdateData(TRUE);
    // Cached page starts belong to the settings of an earlier run. Kept after a change of margins
    // or printer, they could make pages begin in the wrong place.
    if (CNodePreviewPageInfoHash* pages = m_printEngine->GetPreviewHash(false))
        pages->Clear();
    if (m_bPrintReport) {
        const CQBXID report = GetSelectedReportID();
        QBX_ASSERT(!report.IsNull());
        // The engine has to know the report before the dialog ends, because the caller opens the
        // preview from the engine's state.
        m_printEngine->SetReportToPrint(report);
        m_printEngine->SetPrintReportAsSingleNote(m_bAsSingleNote != 0);
    }
    m_pCurrentEnvironment->StoreGeometricalInfo();
    CopyDialogIntoPrintInfo();
    CDC* dc = m_printEngine->GetRealPrinterDC();
    const bool bCreateDCOk = m_pCurrentEnvironment->CreateDCA(*dc) != 0;
    if (!bCreateDCOk) {
        _brassert_("bCreateDCOk", __FILE__, __LINE__);
        Box(kPreviewFailed, MB_OK | MB_ICONSTOP);
        // Returns without ending the dialog, so the user can choose another printer as the message
        // suggests.
        return;
    }
    dc->DeleteDC();
    if (m_pCurrentEnvironment->GetTerPrint())
        m_printEngine->UpdateNumberOfPages();
    // The preview window is the caller's: the dialog ends for it.
    EndDialog(static_cast<int>(kPreviewId));
}

void CPrintDlg::OnOK()
{
    // The base call reads the controls into the members, which the lines below depend on. It only
    // marks the modal dialog as ended; the window lasts until the handler returns, so the report
    // list can still be asked for its selection.
    CBCGPDialog::OnOK();
    if (m_bPrintReport && m_printEngine) {
        m_printEngine->SetReportToPrint(GetSelectedReportID());
        m_printEngine->SetPrintReportAsSingleNote(m_bAsSingleNote != 0);
    }
    if (m_pCurrentEnvironment)
        m_pCurrentEnvironment->StoreGeometricalInfo();
    CopyDialogIntoPrintInfo();
}

void CPrintDlg::OnCancel()
{
    // What was chosen stays, cancelled or not.
    UpdateData(TRUE);
    CBCGPDialog::OnCancel();
    if (m_pCurrentEnvironment)
        m_pCurrentEnvironment->StoreGeometricalInfo();
    CopyDialogIntoPrintInfo();
}

void CPrintDlg::OnHelp() { ShowHelp(pagesetter::PrintingHelpAddress().c_str()); }

void ProcessDLLAccessError(int code)
{
    // The general text is the fallback for codes without a case of their own: 16 shows it, while
    // 11 and 20 share the text for an invalid file.
    const char* text = "Unable to load printer driver.";
    switch (code) {
    case 0: text = "System is out of memory or the printer driver file is corrupt."; break;
    case 5: text = "Sharing or network-protection error."; break;
    case 8: text = "Insufficient memory to load printer driver."; break;
    case 10: text = "Windows version is incorrect."; break;
    case 11:
    case 20: text = "Printer driver file is invalid."; break;
    case 12: text = "Printer driver is designed for a different operating system."; break;
    case 13: text = "Printer driver is designed for MS DOS 4.0."; break;
    case 14: text = "Type of printer driver file is unknown."; break;
    case 15: text = "Printer driver is developed for an earlier version of Windows."; break;
    case 19: text = "Printer driver file is compressed."; break;
    case 21: text = "Printer driver requires Microsoft Windows 32-bit extensions."; break;
    default: break;
    }
    MessageStop(text);
}
