/*
 * Shows the chosen items as print pages in a preview window, laid out for the PDF printer. Each
 * call drops the previous preview and builds a new chain: a printer environment, the views for the
 * items, an engine that is given both, and the window that works on the engine. This object owns
 * the engine, so the window is closed before the engine is released, here and in the destructor.
 */
#include "host/quillbox/PrintPreviewCommand.h"

#include "components/pagesetter/PrintPreview.h"
#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "host/quillbox/PrintCommand.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "platform/ter/ter.h"

namespace quillbox {

CPrintPreviewCommand::CPrintPreviewCommand() = default;

CPrintPreviewCommand::~CPrintPreviewCommand() { Close(); }

void CPrintPreviewCommand::Close()
{
    if (m_pEngine && m_pEngine->GetPreviewWnd())
        m_pEngine->GetPreviewWnd()->DestroyWindow();
}

bool CPrintPreviewCommand::Preview(CQBX& document, const CNodeIDList& items, CQBXContext* context,
                                   CElementWindowContainer* windows)
{
    if (items.empty())
        return false;
    Close();
    // The old engine goes first, before the environments and the views it was given are replaced.
    m_pEngine.reset();
    m_Environments.RemoveAll();
    auto* environment = new CPrinterEnvironment;
    m_Environments.push_back(environment);
    CNode* pFirst = document.GetNodeByID(items.front(), true, true);
    // Stays null without windows, without a first node, or when that node's window is no note; the
    // plain PDF environment serves then.
    auto* note = windows && pFirst ? dynamic_cast<CNoteTxWnd*>(windows->FindNodeWindow(pFirst)) : nullptr;
    if (IsOneNote(document, items) && note && note->GetEditorWnd() && note->GetEditorWnd()->GetTerWindow()) {
        // The note's own margins, so that the pages are those its editor
        // counts.
        CQBTer& ter = *note->GetEditorWnd();
        TerSetPrinter(ter.GetTerWindow(), "PDF", "Quillbox", "FILE:");
        ter.GetPrinterEnvironmentData(*environment);
        SetPdfPrinter(*environment);
        environment->SetTerPrint(true);
    } else {
        SetPdfPrinter(*environment);
    }
    m_pViews = std::make_unique<CHostPrintViews>(document, context, windows);
    LOGFONTA font;
    font.lfHeight = -13;
    SetLogFontFaceName(font, "Arial");
    m_pEngine = std::make_unique<CPrintEngine>(document, font, m_Environments, 0);
    m_pEngine->SetNodes(items);
    m_pEngine->SetPrintViewProvider(m_pViews.get());
    m_pEngine->GetPreviewHash(true)->Clear();
    // The flag is set only on the one-note branch, so several items or a note without an open
    // editor skip this count.
    if (environment->GetTerPrint())
        m_pEngine->UpdateNumberOfPages();
    auto* frame = new CPreviewWnd(nullptr);
    const auto* element = dynamic_cast<const CElement*>(pFirst);
    // A frame that could not be made is gone with its window.
    if (!frame->Create(m_pEngine.get(), element ? element->GetCaption() : std::string()))
        return false;
    frame->ShowWindow(SW_SHOW);
    return true;
}

}  // namespace quillbox
