// File > Print of the desktop program: the current note window's text
// printed through the print dialog over the program's printer
// environments. The environments are read from the settings file's
// section "Print Environments" when the command is made (one "Standard"
// environment on the system's default printer when there is none) and
// written back each time the dialog closes. Copies the printer does not
// make itself are printed by running the job again. User-interface thread
// only.
#pragma once

#include "components/pagesetter/NodePrintView.h"
#include "components/pagesetter/PrntEnv.h"

#include <memory>
#include <string>

class CElementWnd;
class CNotePrintView;
class CPrintEngine;
class CQBX;

namespace quillbox {

class CPrintCommand : public CNodePrintViewProvider {
public:
    static constexpr const char* kSection = "Print Environments";

    // Reads the environments from the settings file at that path.
    explicit CPrintCommand(const std::string& settingsPath);
    ~CPrintCommand();

    // A note window with its text shown.
    static bool CanPrint(CElementWnd* window);
    // Runs the print dialog over the window's text and prints it; false
    // when nothing was printed (cancelled, refused or no note window).
    // After a dialog ended with Preview, wantsPreview says so.
    bool Print(CQBX& document, CElementWnd* window, bool* wantsPreview = nullptr);

    CEnvironments& GetEnvironments() { return m_Environments; }
    unsigned int GetCurrentEnvironment() const { return m_nCurrent; }
    // The environments into the settings file; false when it could not be
    // written.
    bool Save() const;

    CNodePrintView* GetNodePrintView(const CQBXID& id) override;
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

private:
    void Load();

    std::string m_SettingsPath;
    CEnvironments m_Environments;
    unsigned int m_nCurrent = 0;
    std::unique_ptr<CNotePrintView> m_pView;
    CQBXID m_ID;
};

}  // namespace quillbox
