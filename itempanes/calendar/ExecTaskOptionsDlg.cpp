#include "itempanes/calendar/ExecTaskOptionsDlg.h"

#include "itempanes/DialogTemplates.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/CalendarManager.h"
#include "plaintools/FileSystem.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL;

void RegisterExecTemplate()
{
    static const bool registered = [] {
        DialogTemplate d = itempanes::ModalTemplate(276, 170, "Select the program to run on alarm");
        auto& i = d.items;
        using D = CdExecTaskOptions;
        i.emplace_back("Static", "Here you can specify a program to run when the task alarm occurs", D::kIntroId,
                       kLabel, 7, 3, 262, 16);
        i.emplace_back("Static", "Task &text", 0xFFFF, kLabel, 7, 21, 50, 8);
        i.emplace_back("Edit", "", D::kTaskTextId, kEdit, 60, 19, 209, 12);
        i.emplace_back("Button", "&When task alarm occurs", 0xFFFF, kLabel | BS_GROUPBOX, 7, 36, 262, 104);
        i.emplace_back("Button", "&Run this program", D::kEnabledId, kChild | BS_AUTOCHECKBOX, 13, 48, 120, 10);
        i.emplace_back("Edit", "", D::kApplicationId, kEdit, 13, 62, 190, 12);
        i.emplace_back("Button", "&Browse ...", D::kBrowseId, kChild, 209, 61, 54, 14);
        i.emplace_back("Static", "&Command line", D::kCommandLineLabelId, kLabel, 13, 80, 60, 8);
        i.emplace_back("Edit", "", D::kCommandLineId, kEdit, 13, 90, 250, 12);
        i.emplace_back("Button", "Start in directory of program", D::kStartInProgramFolderId,
                       kChild | BS_AUTOCHECKBOX, 13, 106, 160, 10);
        i.emplace_back("Static", "&Start in", D::kFolderLabelId, kLabel, 13, 122, 40, 8);
        i.emplace_back("Edit", "", D::kFolderId, kEdit, 56, 120, 207, 12);
        i.emplace_back("Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON, 7, 148, 50, 14);
        i.emplace_back("Button", "Cancel", IDCANCEL, kChild, 61, 148, 50, 14);
        i.emplace_back("Button", "Remove", D::kRemoveId, kChild, 115, 148, 50, 14);
        i.emplace_back("Button", "Test running", D::kTestId, kChild, 169, 148, 50, 14);
        i.emplace_back("Button", "&Help", D::kHelpId, kChild, 223, 148, 46, 14);
        itempanes::RegisterTemplate(D::kTemplateId, d);
        return true;
    }();
    (void)registered;
}

bool Checked(const CWnd& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    return button && button->GetCheck() == BST_CHECKED;
}

void SetChecked(CWnd& dialog, UINT id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

CdExecTaskOptions::CdExecTaskOptions(CQBX* pDoc, CWnd* parent, const std::string& text, const CCalExec& exec)
    : CDialog(kTemplateId, parent), m_strText(text), m_Exec(exec), m_pDoc(pDoc)
{
    RegisterExecTemplate();
}

BOOL CdExecTaskOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetHelpContext((GetHelpSiteAddress() + "/software/Calendar/executing-programs-on-alarm.html").c_str());
    m_bInitialised = true;
    if (m_Exec.IsFromOutside())
        SetDlgItemText(kIntroId, kFromOutsideText);
    RecordToControls();
    if (CWnd* text = GetDlgItem(kTaskTextId)) {
        GotoDlgCtrl(text);
        return FALSE;
    }
    return TRUE;
}

void CdExecTaskOptions::RecordToControls()
{
    const bool wasInitialised = m_bInitialised;
    // Filling the fields is no user's change.
    m_bInitialised = false;
    SetDlgItemText(kTaskTextId, m_strText);
    SetChecked(*this, kEnabledId, m_Exec.GetExecEnabled());
    SetDlgItemText(kApplicationId, m_Exec.GetApplicationName());
    SetDlgItemText(kCommandLineId, m_Exec.GetCommandLineA());
    SetChecked(*this, kStartInProgramFolderId, m_Exec.GetDefaultCurrentDirectory());
    SetDlgItemText(kFolderId, m_Exec.GetDefaultCurrentDirectory()
                                  ? FileSystem::ExtractPath(m_Exec.GetApplicationName())
                                  : m_Exec.GetCurrentDirectoryA());
    m_bInitialised = wasInitialised;
    UpdateEnabling();
}

void CdExecTaskOptions::ControlsToRecord()
{
    m_strText = GetDlgItemText(kTaskTextId);
    m_Exec.SetExecEnabled(Checked(*this, kEnabledId));
    m_Exec.SetApplicationName(GetDlgItemText(kApplicationId));
    m_Exec.SetCommandLine(GetDlgItemText(kCommandLineId));
    const bool inProgramFolder = Checked(*this, kStartInProgramFolderId);
    m_Exec.SetDefaultCurrentDirectory(inProgramFolder);
    m_Exec.SetCurrentDirectoryA(inProgramFolder ? std::string() : GetDlgItemText(kFolderId));
}

void CdExecTaskOptions::UpdateEnabling()
{
    if (!m_bInitialised)
        return;
    const bool run = Checked(*this, kEnabledId);
    const bool inProgramFolder = Checked(*this, kStartInProgramFolderId);
    for (UINT id : {kBrowseId, kApplicationId, kCommandLineLabelId, kCommandLineId, kStartInProgramFolderId})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(run);
    for (UINT id : {kFolderLabelId, kFolderId})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(run && !inProgramFolder);
}

void CdExecTaskOptions::Browse()
{
    ControlsToRecord();
    const std::string start = GetBrowseStart();
    CFileDialog dialog(TRUE, nullptr, start.empty() ? nullptr : start.c_str(), OFN_HIDEREADONLY, kBrowseFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_Exec.SetApplicationName(dialog.GetPathName());
    RecordToControls();
}

BOOL CdExecTaskOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kBrowseId: Browse(); return TRUE;
        case kRemoveId:
            ControlsToRecord();
            EndDialog(kRemoveId);
            return TRUE;
        case kTestId:
            ControlsToRecord();
            if (m_pDoc)
                m_pDoc->GetCalendarManager().ExecTask(&m_Exec);
            return TRUE;
        case kEnabledId:
            UpdateEnabling();
            return TRUE;
        case kStartInProgramFolderId:
            if (m_bInitialised) {
                SetDlgItemText(kFolderId, FileSystem::ExtractPath(GetDlgItemText(kApplicationId)));
                UpdateEnabling();
            }
            return TRUE;
        case kHelpId: return TRUE;
        default: break;
        }
    }
    if (code == EN_CHANGE && id == kApplicationId && m_bInitialised &&
        Checked(*this, kStartInProgramFolderId)) {
        SetDlgItemText(kFolderId, FileSystem::ExtractPath(GetDlgItemText(kApplicationId)));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CdExecTaskOptions::OnOK()
{
    ControlsToRecord();
    EndDialog(IDOK);
}
