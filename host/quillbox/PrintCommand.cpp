/*
 * Runs a print job over a list of items, using printer environments held from one job to the next.
 * The constructor loads them with the current number; Print hands both to a local engine, along
 * with a view provider that prefers windows already open and, where there is one, the selected
 * text of the active note. After the run, the number the engine ended on is taken back and
 * everything is saved, whether or not anything was printed.
 */
#include "host/quillbox/PrintCommand.h"

#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "host/printing/PrintEnvironments.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "platform/ter/ter.h"

namespace quillbox {
namespace {

// The note window's selected text as absolute positions; false without a
// selection.
bool SelectedText(CElementWnd* active, const CNodeIDList& items, CDocumentSelectionInfo& selection)
{
    auto* note = dynamic_cast<CNoteTxWnd*>(active);
    // The selection counts only when the active window shows the very item being printed, so text
    // marked in another note is never offered.
    if (!note || !note->GetNode() || items.size() != 1 || note->GetNode()->GetID() != items.front() ||
        !note->GetEditorWnd() || !note->GetEditorWnd()->GetTerWindow())
        return false;
    HWND window = note->GetEditorWnd()->GetTerWindow();
    long line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    if (!TerGetSelection(window, &line1, &column1, &line2, &column2))
        return false;
    const long start = TerRowColToAbs(window, line1, column1), end = TerRowColToAbs(window, line2, column2);
    // An empty or backward range is refused: 40 to 40 gives false, 40 to 55 is stored as start 40,
    // end 55.
    if (start < 0 || end <= start)
        return false;
    selection.m_nStart = static_cast<DWORD>(start);
    selection.m_nEnd = static_cast<DWORD>(end);
    return true;
}

}  // namespace

CElementWnd* CHostPrintViews::FindWindow(const CNode& node)
{
    // Without a container, or when it has no window for the node, the base class decides.
    if (CElementWnd* open = m_pWindows ? m_pWindows->FindNodeWindow(&node) : nullptr)
        return open;
    return CPrintRunWindows::FindWindow(node);
}

bool IsOneNote(CQBX& document, const CNodeIDList& items)
{
    const CNode* pNode = items.size() == 1 ? document.GetNodeByID(items.front(), true, true) : nullptr;
    return pNode && pNode->GetNodeType() == NT_NOTE;
}

CPrintCommand::CPrintCommand(const std::string& settingsPath) : m_SettingsPath(settingsPath)
{
    qbxprint::LoadEnvironments(m_SettingsPath, m_Environments, m_nCurrent);
}

CPrintCommand::~CPrintCommand() = default;

bool CPrintCommand::Save() const { return qbxprint::SaveEnvironments(m_SettingsPath, m_Environments, m_nCurrent); }

bool CPrintCommand::Print(CQBX& document, const CNodeIDList& items, CQBXContext* context,
                          CElementWindowContainer* windows, CElementWnd* active, bool* wantsPreview)
{
    if (wantsPreview)
        *wantsPreview = false;
    // Leaving here keeps items.front() below valid; wantsPreview is already false by then.
    if (items.empty())
        return false;
    // Declared before the engine, which is given its address, so it is destroyed after it.
    CHostPrintViews views(document, context, windows);
    qbxprint::TakeDefaultPrinters(m_Environments);
    // One note prints through the editor's own printing.
    const bool bOneNote = IsOneNote(document, items);
    for (CPrinterEnvironment* environment : m_Environments)
        environment->SetTerPrint(bOneNote);
    LOGFONTA font;
    font.lfHeight = -13;
    SetLogFontFaceName(font, "Arial");
    CPrintEngine engine(document, font, m_Environments, m_nCurrent);
    engine.SetNodes(items);
    engine.SetPrintViewProvider(&views);
    CDocumentSelectionInfo selection;
    if (SelectedText(active, items, selection)) {
        engine.AllowPrintSelection(true);
        engine.SetDocumentSelectionInfo(selection);
    }
    const auto* element = dynamic_cast<const CElement*>(document.GetNodeByID(items.front(), true, true));
    const std::string job = element ? element->GetCaption() : std::string();
    bool printed = PrintNodes(engine, job.c_str(), true);
    CPrinterEnvironment* environment = engine.GetCurrentEnvironment();
    // The copies the printer does not make are jobs of their own.
    if (printed && environment) {
        const int copies = environment->m_nCopies;
        // The run above was copy one: with m_nCopies at 3 this loop runs twice, and a failed run
        // ends it and makes the result false.
        for (int copy = 1; copy < copies && printed; ++copy)
            printed = PrintNodes(engine, job.c_str(), false);
    }
    m_nCurrent = engine.GetCurrentEnvironmentNumber();
    if (wantsPreview && engine.GetPrintDlgBox())
        *wantsPreview = engine.GetPrintDlgBox()->GetModalResult() == static_cast<int>(CPrintDlg::kPreviewId);
    // The environments outlive this job, so the one-note setting is taken off each before they are
    // saved.
    for (CPrinterEnvironment* each : m_Environments)
        each->SetTerPrint(false);
    Save();
    return printed;
}

}  // namespace quillbox
