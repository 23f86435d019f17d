// The print dialog: the environment, its printer, the range, the copies and
// a few options, the layout and page-header dialogs, a report to print
// instead of the items, and Print or Preview. The print engine makes one
// over its current environment and shows it when a job starts with the
// dialog. The dialog works on one environment at a time, which it makes the
// engine's current one, and writes its choices back into it, on Cancel
// too. "Pre&view" ends the dialog with kPreviewId after storing the
// choices; the caller opens the preview. User-interface thread only.
#pragma once

#include "corestore/tree/NodeCollection.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/window.h"

#include <list>
#include <string>

class CPrintEngine;
class CPrinterEnvironment;
class CQBX;

class CPrintDlg : public CBCGPDialog {
public:
    static constexpr UINT kTemplateId = 100;
    static constexpr UINT kPrinterNameId = 102;
    static constexpr UINT kEnvironmentGroupId = 103;
    static constexpr UINT kEnvironmentListId = 104;
    static constexpr UINT kPrinterId = 105;
    static constexpr UINT kLayoutId = 106;
    static constexpr UINT kSelectionId = 108;
    static constexpr UINT kSelectedItemsId = 109;
    static constexpr UINT kCaptionsId = 110;
    static constexpr UINT kFontId = 111;
    static constexpr UINT kCopiesLabelId = 112;
    static constexpr UINT kPrintReportId = 113;
    static constexpr UINT kSingleNoteId = 114;
    static constexpr UINT kReportListId = 115;
    static constexpr UINT kOutlineId = 116;
    static constexpr UINT kPreviewId = 117;
    static constexpr UINT kWarningId = 118;
    static constexpr UINT kPageHeaderId = 119;
    static constexpr UINT kPageNumbersId = 120;
    static constexpr UINT kFitImageId = 121;
    static constexpr UINT kCopiesId = 122;
    static constexpr UINT kHelpId = 57670;

    CPrintDlg(CPrinterEnvironment* environment, CPrintEngine& engine);

    // The dialog's environment becomes this one, copied in ("pi" for null).
    void SetPrintInfo(CPrinterEnvironment* environment);
    void ShowWarningMsg(const std::string& text) { m_WarningText = text; }
    void SetFixedEnvironment(bool fixed) { m_bFixedEnvironment = fixed; }
    bool GetFixedEnvironment() const { return m_bFixedEnvironment; }
    CPrintEngine* GetPrintEngine() { return m_printEngine; }
    const CPrintEngine* GetPrintEngine() const { return m_printEngine; }
    CQBX* GetQBX() const;
    bool CanReportOnNodes() const;
    CQBXID GetSelectedReportID() const;
    CPrinterEnvironment* GetCurrentEnvironment() const { return m_pCurrentEnvironment; }
    // 1 the selection, 2 the selected items.
    int GetPrintRange() const { return m_nPrintRange; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;

    void OnClickedSetup();
    void OnLayout();
    void OnSelectEnvironment();
    void OnClickedPrintReport();
    void OnPreview();
    void OnSelectReport();
    void OnSetPageHeader();
    void OnPageNumbers();
    void OnHelp();

    // Error handling of the print-setup dialog (CommDlgExtendedError): 1
    // shows it again, 0 stops.
    int ProcessPrintDialogError();
    // Switches the environment to the default printer and reloads the
    // controls; false when there is none.
    bool ResetToDefaultPrinter();

    int m_nCopies = 1;
    int m_nPrintRange = 2;
    int m_bPrintCaptions = 0;
    int m_bFitImageToPage = 0;
    int m_bPrintReport = 0;
    int m_bAsSingleNote = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Init(CPrinterEnvironment* environment);
    void CopyPrintInfoIntoDialog();
    void CopyDialogIntoPrintInfo();
    void QueryPrinterDriver();
    void UpdateControls();
    void FillReportList();
    // A DC of the engine's current environment, the margins checked with
    // messages, Print and Preview enabled by the result.
    void CheckMarginsAndEnable();
    void Show(UINT id, bool show);
    void Enable(UINT id, bool enable);
    CButton* Button(UINT id) const;

    std::string m_WarningText;
    std::string m_PrinterName;
    CPrintEngine* m_printEngine;
    CPrinterEnvironment* m_pCurrentEnvironment = nullptr;
    std::list<CQBXID> m_ReportIDList;
    bool m_bFixedEnvironment = false;
    CComboBox m_EnvironmentList;
    CListBox m_ReportList;
};

// Shows the message box of a driver loading error code; exported for the
// host.
void ProcessDLLAccessError(int code);
