// The printing module's entry for qbx: the items of an open document
// printed through their views into a PDF file or to the environment's
// printer, over the environments of the settings file.
#include "host/common/PrintModule.h"
#include "host/printing/PrintEnvironments.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "itempanes/PrintRunWindows.h"
#include "platform/printers/printers.h"
#include "platform/terqt/terview.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/logfont.h"

#include <string>

namespace {

// Passes everything on, counting what the user was told.
class CCountingPrompt : public ui::IPrompt {
public:
    explicit CCountingPrompt(ui::IPrompt& next) : m_Next(next) {}
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        ++m_nTold;
        return m_Next.MessageBox(owner, text, caption, type);
    }
    void ShowErrorDialog(const std::string& text) override
    {
        ++m_nTold;
        m_Next.ShowErrorDialog(text);
    }
    // Not counted: a failure shown only as a dialog still gets the general reason at the end of
    // qbx_print_items.
    void RunDialog(CDialog& dialog) override { m_Next.RunDialog(dialog); }
    int GetTold() const { return m_nTold; }

private:
    ui::IPrompt& m_Next;
    int m_nTold = 0;
};

// The sheet and its orientation of the environment's device mode, else the
// locale's paper upright.
void TakeSheet(const CPrinterEnvironment& environment, short& paper, short& orientation)
{
    // These values stand where neither the device mode nor the locale gives one.
    paper = DMPAPER_LETTER;
    orientation = DMORIENT_PORTRAIT;
    if (environment.m_hDevMode) {
        // A lock that yields null falls through to the locale's paper.
        if (const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(environment.m_hDevMode))) {
            if (mode->dmPaperSize)
                paper = mode->dmPaperSize;
            if (mode->dmOrientation)
                orientation = mode->dmOrientation;
            GlobalUnlock(environment.m_hDevMode);
            // A readable device mode settles the matter: if its size is 0 the sheet stays Letter
            // and the locale is not asked.
            return;
        }
    }
    DEVMODEA locale {};
    printers::SetLocalePaper(locale);
    if (locale.dmPaperSize)
        paper = locale.dmPaperSize;
}

}  // namespace

// Returns 0 when printed and 1 when not. On failure why holds the reason, except when the engine
// has already told the user; then it is left as the caller passed it.
extern "C" __attribute__((visibility("default"))) int qbx_print_items(const qbxhost::CPrintRequest& request,
                                                                      std::string& why)
{
    if (!request.pDocument || request.items.empty()) {
        why = "nothing to print";
        return 1;
    }
    TerInstallPaperPainter();
    CEnvironments environments;
    unsigned int current = 0;
    qbxprint::LoadEnvironments(request.settingsPath, environments, current);
    if (!request.environment.empty()) {
        std::string names;
        bool bFound = false;
        // Stops at the first match, so of two environments with one name the earlier is used. The
        // list of names is complete only when nothing matched, the one case that shows it.
        for (std::size_t i = 0; i < environments.size() && !bFound; ++i) {
            if (environments[i]->GetEnvironmentName() == request.environment) {
                current = static_cast<unsigned int>(i);
                bFound = true;
            }
            names += (i ? ", " : "") + environments[i]->GetEnvironmentName();
        }
        if (!bFound) {
            why = "no print environment is named \"" + request.environment + "\" (there are: " + names + ")";
            return 1;
        }
    }
    // Safe to index, as LoadEnvironments leaves at least one entry and current within range. It is
    // a reference into the list the engine gets, so a printer set through it below is the one
    // used.
    CPrinterEnvironment& environment = *environments[current];
    if (!request.output.empty()) {
        short paper = 0, orientation = 0;
        // The sheet is copied out before SetPdfPrinter changes the environment, so the PDF keeps
        // the size and orientation set up for the printer.
        TakeSheet(environment, paper, orientation);
        SetPdfPrinter(environment, paper, orientation);
    } else {
        qbxprint::TakeDefaultPrinters(environments);
        // The PDF writer at this point has no file to write to, whether it came from the fall-back
        // just above or was stored in the settings.
        if (environment.m_DeviceName == "PDF" && environment.m_PortName == "FILE:") {
            why = "the environment \"" + environment.GetEnvironmentName() +
                  "\" has no printer and the system none: name a PDF file with --to";
            return 1;
        }
    }
    LOGFONTA font {};
    // A negative height means the height of the characters themselves, here 13 units, not of the
    // whole line cell.
    font.lfHeight = -13;
    SetLogFontFaceName(font, "Arial");
    // Built only after the printer has been chosen, from the same list and number.
    CPrintEngine engine(*request.pDocument, font, environments, current);
    CNodeIDList items(request.items.begin(), request.items.end());
    engine.SetNodes(items);
    CPrintRunWindows views(*request.pDocument, request.pContext);
    engine.SetPrintViewProvider(&views);
    engine.SetOutputFile(request.output);
    // Taken before the counting prompt is installed, so that it can be put back after the run;
    // prompt is a local and must not stay installed once this function returns.
    ui::IPrompt& next = ui::GetPrompt();
    CCountingPrompt prompt(next);
    ui::SetPrompt(&prompt);
    const bool bPrinted = PrintNodes(engine, request.jobName.c_str(), false);
    ui::SetPrompt(&next);
    if (bPrinted)
        return 0;
    // What the engine told the user is the reason; else say where it stopped.
    if (!prompt.GetTold())
        why = "an item could not be printed: nothing more was printed";
    return 1;
}
