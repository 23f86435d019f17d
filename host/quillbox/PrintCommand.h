// File > Print of the desktop program: the Selector's selection printed
// through the print dialog over the program's printer environments, each
// item through the view of its kind; an item's open window lends what it
// shows (a note window its text as it stands). With text selected in the
// note window of the one item printed, the dialog offers Selection. The
// environments are read from the settings file's section "Print
// Environments" when the command is made (one "Standard" environment on
// the system's default printer when there is none) and written back each
// time the dialog closes. Copies the printer does not make itself are
// printed by running the job again. User-interface thread only.
#pragma once

#include "components/pagesetter/PrntEnv.h"
#include "corestore/tree/NodeCollection.h"
#include "itempanes/PrintRunWindows.h"

#include <string>

class CElementWindowContainer;
class CElementWnd;
class CPrintEngine;
class CQBX;
class CQBXContext;

namespace quillbox {

// The views by kind with the items' open windows of the desktop; a form,
// database or calendar without one prints through a hidden window made
// for the job.
class CHostPrintViews : public CPrintRunWindows {
public:
    CHostPrintViews(CQBX& document, CQBXContext* context, CElementWindowContainer* windows)
        : CPrintRunWindows(document, context), m_pWindows(windows)
    {
    }

protected:
    CElementWnd* FindWindow(const CNode& node) override;

private:
    CElementWindowContainer* m_pWindows;
};

// Whether the items are one note: it prints through the editor's own
// pages, at its own margins.
bool IsOneNote(CQBX& document, const CNodeIDList& items);

class CPrintCommand {
public:
    // Reads the environments from the settings file at that path.
    explicit CPrintCommand(const std::string& settingsPath);
    ~CPrintCommand();

    // Runs the print dialog over the items and prints them; false when
    // nothing was printed (cancelled, refused or no items). The active
    // window's selected text is offered as the range Selection. After a
    // dialog ended with Preview, wantsPreview says so.
    bool Print(CQBX& document, const CNodeIDList& items, CQBXContext* context, CElementWindowContainer* windows,
               CElementWnd* active, bool* wantsPreview = nullptr);

    CEnvironments& GetEnvironments() { return m_Environments; }
    unsigned int GetCurrentEnvironment() const { return m_nCurrent; }
    // The environments into the settings file; false when it could not be
    // written.
    bool Save() const;

private:
    std::string m_SettingsPath;
    CEnvironments m_Environments;
    unsigned int m_nCurrent = 0;
};

}  // namespace quillbox
