// The dialog "Select the program to run on alarm" (66): a task's text and
// the program record its alarm runs (a copy, edited here), with Browse for
// the program, "Remove" for taking the record away and "Test running",
// which starts the program at once through the calendar manager (no
// shell; the command line split only at its quotes). A program that came
// with an item from outside is told so at the top: it stays off until the
// user switches it on here. User-interface thread only.
#pragma once

#include "corestore/kinds/CalExec.h"
#include "platform/ui/wnd.h"

#include <string>

class CQBX;

class CdExecTaskOptions : public CDialog {
public:
    static constexpr UINT kTemplateId = 66;
    static constexpr UINT kBrowseId = 257;
    static constexpr UINT kRemoveId = 460;
    static constexpr UINT kTestId = 434;
    static constexpr UINT kEnabledId = 313;
    static constexpr UINT kStartInProgramFolderId = 268;
    static constexpr UINT kApplicationId = 245;
    static constexpr UINT kCommandLineId = 276;
    static constexpr UINT kFolderId = 282;
    static constexpr UINT kTaskTextId = 429;
    static constexpr UINT kCommandLineLabelId = 417;
    static constexpr UINT kFolderLabelId = 418;
    static constexpr UINT kHelpId = 57670;
    static constexpr UINT kIntroId = 1000;
    static constexpr const char* kFromOutsideText =
        "This program came with an item from outside (a mail, or another program) and is switched off. It runs "
        "only if you switch it on here.";
    // The file chooser's kinds, Linux forms: programs are executable files.
    static constexpr const char* kBrowseFilter =
        "Programs|*|Music (*.mp3;*.wav;*.mid)|*.mp3;*.wav;*.mid|Images (*.jpg;*.bmp;*.gif;*.png)|"
        "*.jpg;*.bmp;*.gif;*.png|All Files (*)|*||";

    CdExecTaskOptions(CQBX* pDoc, CWnd* parent, const std::string& text, const CCalExec& exec);

    const std::string& GetTaskText() const { return m_strText; }
    const CCalExec& GetExec() const { return m_Exec; }

    // What Browse offers the chooser as its first name (the application).
    std::string GetBrowseStart() const { return m_Exec.GetApplicationName(); }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ControlsToRecord();
    void RecordToControls();
    void UpdateEnabling();
    void Browse();

    std::string m_strText;
    CCalExec m_Exec;
    CQBX* m_pDoc;
    bool m_bInitialised = false;
};
