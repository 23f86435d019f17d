/*
 * Prints mail items as summary notes, except when an e-mail is printed with the range set to a
 * selection. In that case the message is loaded into an editor that is never shown, everything
 * outside the selection is dropped, and the rest is printed from that editor before its window is
 * destroyed.
 */
#include "itempanes/MailPrintViews.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/mail/EMailNode.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/QBTer.h"
#include "platform/logbook/logbook.h"

#include <memory>

namespace {

constexpr const char* kSource = "MailPrintViews";
// The selection editor's control id, beside the note view's.
constexpr unsigned int kEditorId = 8889;

// The line comes in as a parameter because __LINE__ has to be expanded where the check stands;
// used here, it would give the same number for every report.
void Report(const char* expression, unsigned line) { _brassert_(expression, kSource, line); }

}  // namespace

int CDeliveryPrintView::SinglePrint(CPrintEngine& engine) { return PrintAsSummaryNote(engine); }

int CFilterPrintView::SinglePrint(CPrintEngine& engine) { return PrintAsSummaryNote(engine); }

int CEMailPrintView::SinglePrint(CPrintEngine& engine)
{
    if (!GetQBX()) {
        Report("pQBX", __LINE__);
        return 0;
    }
    if (engine.GetPrintRange() == prSelection)
        return PrintSelection(engine);
    return PrintAsSummaryNote(engine);
}

int CEMailPrintView::PrintSelection(CPrintEngine& engine) const
{
    if (!engine.GetAllowPrintSelection()) {
        Report("PrintEngine.GetAllowPrintSelection()", __LINE__);
        return 0;
    }
    const auto* pEmail = dynamic_cast<const CEmailNode*>(&GetNode());
    if (!pEmail) {
        Report("pEmailNode", __LINE__);
        return 0;
    }
    std::unique_ptr<CQBTer> editor(GetEditorWithData(engine, *pEmail));
    if (!editor) {
        Report("pEditor", __LINE__);
        return 0;
    }
    const int result = printview::PrintEditor(engine, *editor, pEmail->GetID());
    // The window is destroyed while the editor object still exists; the unique_ptr then frees the
    // object on return.
    editor->DestroyWindow();
    return result;
}

// The caller owns the returned editor and has to destroy its window as well, as PrintSelection
// does. Null means that the message has no document or no editor could be made.
CQBTer* CEMailPrintView::GetEditorWithData(const CPrintEngine& engine, const CEmailNode& message)
{
    if (!message.GetQBX()) {
        Report("pQBX", __LINE__);
        return nullptr;
    }
    std::unique_ptr<CQBTer> editor = printview::MakeUnseenEditor(kEditorId);
    if (!editor) {
        Report("pEditor", __LINE__);
        return nullptr;
    }
    if (!LoadDataToEditor(message, *editor))
        Report("bOk", __LINE__);
    if (engine.GetPrintRange() == prSelection) {
        if (!engine.GetAllowPrintSelection())
            Report("PrintEngine.GetAllowPrintSelection()", __LINE__);
        const CDocumentSelectionInfo& selection = engine.GetDocumentSelectionInfo();
        // The cut has to follow the load, since the start and end refer to positions in the loaded
        // text.
        editor->LeaveSelectionOnly(static_cast<long>(selection.m_nStart), static_cast<long>(selection.m_nEnd));
    }
    return editor.release();
}

int CEMailPrintView::LoadDataToEditor(const CEmailNode& message, CQBTer& editor)
{
    _brtrace_("CEMailPrintView::LoadDataToEditor\n");
    if (!message.MakeSureLoaded_Const()) {
        Report("pData", __LINE__);
        return 0;
    }
    // The editor reads the list; it only names files the text lacks.
    editor.LoadContent(message.GetData(), &message, const_cast<CTXAttachments*>(&message.GetAttachments()), 1, nullptr);
    return 1;
}
