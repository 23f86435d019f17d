#include "host/quillbox/PrintPreviewCommand.h"

#include "components/pagesetter/PrintPreview.h"
#include "components/pagesetter/PrntEngn.h"
#include "corestore/tree/Element.h"
#include "itempanes/NotePrintView.h"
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

bool CPrintPreviewCommand::CanPreview(CElementWnd* window)
{
    auto* note = dynamic_cast<CNoteTxWnd*>(window);
    return note && note->GetNode() && note->GetEditorWnd() && note->GetEditorWnd()->GetTerWindow();
}

bool CPrintPreviewCommand::Preview(CQBX& document, CElementWnd* window)
{
    if (!CanPreview(window))
        return false;
    Close();
    auto* note = static_cast<CNoteTxWnd*>(window);
    CQBTer& ter = *note->GetEditorWnd();
    auto view = std::make_unique<CNotePrintView>(*note->GetNode(), *this);
    if (!view->CopyTextOf(ter))
        return false;
    // The note's own margins, so that the pages are those its editor counts.
    m_Environments.RemoveAll();
    auto* environment = new CPrinterEnvironment;
    m_Environments.push_back(environment);
    TerSetPrinter(ter.GetTerWindow(), "PDF", "Quillbox", "FILE:");
    ter.GetPrinterEnvironmentData(*environment);
    SetPdfPrinter(*environment);
    environment->SetTerPrint(true);
    LOGFONTA font;
    font.lfHeight = -13;
    SetLogFontFaceName(font, "Arial");
    m_pEngine = std::make_unique<CPrintEngine>(document, font, m_Environments, 0);
    m_pView = std::move(view);
    m_ID = note->GetNode()->GetID();
    m_pEngine->SetNodes(CNodeIDList{m_ID});
    m_pEngine->SetPrintViewProvider(this);
    m_pEngine->GetPreviewHash(true)->Clear();
    m_pEngine->UpdateNumberOfPages();
    auto* frame = new CPreviewWnd(nullptr);
    const auto* element = dynamic_cast<const CElement*>(note->GetNode());
    // A frame that could not be made is gone with its window.
    if (!frame->Create(m_pEngine.get(), element ? element->GetCaption() : std::string()))
        return false;
    frame->ShowWindow(SW_SHOW);
    return true;
}

CNodePrintView* CPrintPreviewCommand::GetNodePrintView(const CQBXID& id)
{
    return m_pView && id == m_ID ? m_pView.get() : nullptr;
}

}  // namespace quillbox
