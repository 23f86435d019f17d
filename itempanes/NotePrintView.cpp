/*
 * Lays out a note's text in an editor window that is never shown, and prints or counts its pages
 * from there. Print and GetNumOfPages both take their editor from GetEditorWithData, which prefers
 * a lent editor, then the view's own one, and loads the note only when it has neither. An own
 * editor stays in m_pEditor between calls, so a page count followed by a print loads the text
 * once. Print drops it at the end, except on the GetTerPrint path.
 */
#include "itempanes/NotePrintView.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "itempanes/QBTer.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"

namespace {

// The editor nobody sees (Part's rectangle and control id).
constexpr RECT kEditorRect {0, 0, 500, 500};
constexpr UINT kEditorId = 8888;

}  // namespace

CNotePrintView::CNotePrintView(CNode& node, CNodePrintViewProvider& provider) : CElementPrintView(node, provider) {}

CNotePrintView::~CNotePrintView() { DeleteEditor(); }

bool CNotePrintView::CreateEditor()
{
    if (m_pEditor) {
        _brassert_("!m_pEditor", "NotePrintView", __LINE__);
        return true;
    }
    m_pEditor = printview::MakeUnseenEditor(kEditorId);
    return m_pEditor != nullptr;
}

void CNotePrintView::DeleteEditor()
{
    // The window goes before the object that wraps it. A lent editor or the copy in m_pCopiedTer
    // is not touched here.
    if (m_pEditor)
        m_pEditor->DestroyWindow();
    m_pEditor.reset();
}

bool CNotePrintView::LoadDataToEditor(CNoteNode& note, CQBTer& editor)
{
    ++m_nLoads;
    editor.LoadContent(note.GetData(), &note, &note.GetAttachments(), 1, nullptr);
    return true;
}

CQBTer* CNotePrintView::GetEditorWithData(CPrintEngine& engine)
{
    // A copy of a window's text is the view's own: cut once to the
    // selection. A lent editor is the window's and stays whole.
    if (m_pLentTer && m_pLentTer == m_pCopiedTer.get() && !m_bCopyCut && engine.GetPrintRange() == prSelection) {
        // The offsets count from the start of the whole text, so they hold for one cut only. After
        // a cut to 100..200 about 100 characters are left, and the same offsets would point past
        // them; m_bCopyCut prevents that second cut.
        const CDocumentSelectionInfo& selection = engine.GetDocumentSelectionInfo();
        m_pCopiedTer->LeaveSelectionOnly(static_cast<long>(selection.m_nStart), static_cast<long>(selection.m_nEnd));
        m_bCopyCut = true;
    }
    if (m_pLentTer)
        return m_pLentTer;
    // An editor from an earlier call already holds its text, whole or cut, and is handed back
    // without another load.
    if (m_pEditor)
        return m_pEditor.get();
    if (!CreateEditor())
        return nullptr;
    auto* pNote = dynamic_cast<CNoteNode*>(&GetNode());
    // An item that is no note gets the empty editor; null is kept for an editor that could not be
    // made.
    if (!pNote)
        return m_pEditor.get();
    // The selection is of a text the user sees: a note made for the job
    // (a delivery's or filter's conversion, a summary) prints whole.
    const bool bMadeForTheJob = pNote->GetQBX() && pNote->GetQBX()->IsUnplacedNode(pNote);
    if (LoadDataToEditor(*pNote, *m_pEditor) && engine.GetPrintRange() == prSelection && !bMadeForTheJob) {
        QBX_ASSERT(engine.GetAllowPrintSelection());
        const CDocumentSelectionInfo& selection = engine.GetDocumentSelectionInfo();
        m_pEditor->LeaveSelectionOnly(static_cast<long>(selection.m_nStart), static_cast<long>(selection.m_nEnd));
    }
    return m_pEditor.get();
}

bool CNotePrintView::CopyTextOf(const CQBTer& source)
{
    if (!source.GetTerWindow())
        return false;
    std::unique_ptr<CQBTer> ter = printview::MakeUnseenEditor(kEditorId);
    if (!ter)
        return false;
    // The output format belongs to the source window, which stays in use, so it is put back as
    // soon as the buffer is taken.
    const int format = TerSetOutputFormat(source.GetTerWindow(), TER_FORMAT_RTF);
    long size = 0;
    HGLOBAL block = TerGetBuffer(source.GetTerWindow(), &size);
    TerSetOutputFormat(source.GetTerWindow(), format);
    const bool bCopied = block && TerSetBuffer(ter->GetTerWindow(), block, size);
    // The block is freed here whether or not the copy worked; GlobalFree accepts null.
    GlobalFree(block);
    if (!bCopied)
        return false;
    // The members change only after full success, so a failed copy leaves an earlier one lent. The
    // new text is whole again, hence the cleared cut flag.
    m_pCopiedTer = std::move(ter);
    m_pLentTer = m_pCopiedTer.get();
    m_bCopyCut = false;
    return true;
}

int CNotePrintView::TerPrint(CPrintEngine& engine)
{
    CQBTer* ter = GetEditorWithData(engine);
    return ter ? printview::PrintEditor(engine, *ter, GetNode().GetID()) : 0;
}

int CNotePrintView::Print(CPrintEngine& engine)
{
    if (engine.GetTerPrint())
        return TerPrint(engine);
    // A refused start returns before ItemPrintingEnd, which pairs only with a start that
    // succeeded.
    if (!engine.ItemPrintingStart())
        return 0;
    CElementPrintView::Print(engine);
    int result = 0;
    // An item of another kind prints its base part alone, unless an editor was lent to supply a
    // text.
    if (dynamic_cast<CNoteNode*>(&GetNode()) || m_pLentTer)
        result = TerPrint(engine);
    DeleteEditor();
    engine.ItemPrintingEnd();
    return result;
}

int CNotePrintView::GetNumOfPages(CPrintEngine& engine)
{
    CQBTer* ter = GetEditorWithData(engine);
    return ter ? ter->GetPageCount() : 0;
}

namespace printview {

std::unique_ptr<CQBTer> MakeUnseenEditor(unsigned int id)
{
    auto editor = std::make_unique<CQBTer>();
    // Headless runs have no main window: the editor is made without a
    // parent, as it is on every run here.
    if (!editor->Create(0, kEditorRect, nullptr, id))
        return nullptr;
    return editor;
}

int PrintEditor(CPrintEngine& engine, CQBTer& editor, const CQBXID& item)
{
    // Stays null outside a preview, and the editor then prints without a page cache.
    CPreviewPageInfoMap* pages = nullptr;
    if (engine.IsPrintPreview()) {
        CNodePreviewPageInfoHash* hash = engine.GetPreviewHash(true);
        QBX_ASSERT(hash);
        if (hash)
            pages = hash->GetPreviewPageInfoMap(item, true);
    }
    return editor.Print(engine, pages);
}

}  // namespace printview
