#include "itempanes/NotePrintView.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/CaptionInfo.h"
#include "itempanes/QBTer.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"

CNotePrintView::CNotePrintView(CNode& node, CNodePrintViewProvider& provider) : m_node(node), m_provider(provider) {}

CNotePrintView::~CNotePrintView() = default;

CElement& CNotePrintView::GetElement() const
{
    auto* pElement = dynamic_cast<CElement*>(&m_node);
    QBX_ASSERT(pElement);
    return *pElement;
}

CQBTer* CNotePrintView::Ter()
{
    if (m_pLentTer)
        return m_pLentTer;
    if (!m_pOwnTer) {
        auto* pNote = dynamic_cast<CNoteNode*>(&m_node);
        QBX_ASSERT(pNote);
        if (!pNote)
            return nullptr;
        auto ter = std::make_unique<CQBTer>();
        if (!ter->Create(0, RECT{0, 0, 600, 400}, nullptr, 1))
            return nullptr;
        ter->LoadContent(pNote->GetData(), pNote, nullptr, 0, nullptr);
        m_pOwnTer = std::move(ter);
    }
    return m_pOwnTer.get();
}

bool CNotePrintView::CopyTextOf(const CQBTer& source)
{
    if (!source.GetTerWindow())
        return false;
    auto ter = std::make_unique<CQBTer>();
    if (!ter->Create(0, RECT{0, 0, 600, 400}, nullptr, 1))
        return false;
    const int format = TerSetOutputFormat(source.GetTerWindow(), TER_FORMAT_RTF);
    long size = 0;
    HGLOBAL block = TerGetBuffer(source.GetTerWindow(), &size);
    TerSetOutputFormat(source.GetTerWindow(), format);
    const bool bCopied = block && TerSetBuffer(ter->GetTerWindow(), block, size);
    GlobalFree(block);
    if (!bCopied)
        return false;
    m_pOwnTer = std::move(ter);
    m_pLentTer = nullptr;
    return true;
}

int CNotePrintView::Print(CPrintEngine& engine)
{
    if (!engine.ItemPrintingStart())
        return 0;
    CQBTer* ter = Ter();
    if (!ter)
        return 0;
    CPreviewPageInfoMap* pages = nullptr;
    if (engine.IsPrintPreview()) {
        if (CNodePreviewPageInfoHash* hash = engine.GetPreviewHash(true))
            pages = hash->GetPreviewPageInfoMap(m_node.GetID(), true);
    }
    const BOOL result = ter->Print(engine, pages);
    engine.ItemPrintingEnd();
    return result;
}

void CNotePrintView::SetPrintEnvironment(unsigned char environment) { GetElement().SetPrintEnvironment(environment); }

const char* CNotePrintView::GetCaption() const { return GetElement().GetCaption().c_str(); }

int CNotePrintView::GetNumOfPages(CPrintEngine&)
{
    CQBTer* ter = Ter();
    return ter ? ter->GetPageCount() : 0;
}

int CNotePrintView::PrintCaption(CPrintEngine&, int* height)
{
    if (height)
        *height = 0;
    return 1;
}

int CNotePrintView::ShouldPrintCaption(const CPrintEngine&) const { return 0; }

int CNotePrintView::GetCaptionInfo(CCaptionInfo& info)
{
    info = GetElement().GetCaptionInfo();
    return 1;
}
