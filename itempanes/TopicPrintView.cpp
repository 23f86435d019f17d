/*
 * Picks one of three ways to print a topic and reports success as nonzero, failure as 0. Print
 * reads the expanded state from the selector context and the child count from the node, then hands
 * over to SinglePrint, PrintChildren or PrintTree. The last two draw nothing themselves: they ask
 * the provider for another node's view and pass the same engine on. SinglePrint does the drawing,
 * with the helpers of the printview namespace.
 */
#include "itempanes/TopicPrintView.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

namespace {

constexpr const char* kSource = "TopicPrintView";

void Report(const char* expression, unsigned line) { _brassert_(expression, kSource, line); }

// Only PrintChildren asks this; PrintTree hands the whole topic to the conversion without it.
bool IsLeftOut(NODETYPE type)
{
    return type == NT_WEB_PAGE || type == NT_FOLDER_LINK || type == NT_FILE_MANAGER || type == NT_FILE_LINK;
}

}  // namespace

int CTopicPrintView::Print(CPrintEngine& engine)
{
    CQBXContext* pContext = GetProvider().GetContext();
    if (!pContext) {
        Report("pContext", __LINE__);
        return 0;
    }
    CSelectorContext* pSelector = pContext->GetSelectorContext(&GetNode());
    if (!pSelector) {
        Report("pSelectorContext", __LINE__);
        return 0;
    }
    // The flag is copied out before the context is released, and the pointer is not used after
    // that.
    const bool bExpanded = pSelector->IsExpanded();
    pContext->ReleaseContext(pSelector);
    const unsigned collection = GetNode().ChildrenCollectionIdxByDefault();
    // The child count is tested before the flag, so a topic without children prints its caption
    // even when it is marked expanded.
    if (GetNode().GetChildren(collection).GetCount() == 0)
        return SinglePrint(engine);
    return bExpanded ? PrintChildren(engine) : PrintTree(engine);
}

int CTopicPrintView::PrintChildren(CPrintEngine& engine)
{
    const unsigned collection = GetNode().ChildrenCollectionIdxByDefault();
    // Starts at 1 so that a topic whose children are all left out still counts as printed. A child
    // that returns 0 ends the loop, and the children after it are not tried.
    int result = 1;
    // The count is read again before every child.
    for (int i = 0; i < static_cast<int>(GetNode().GetChildren(collection).GetCount()); ++i) {
        CNode* pChild = GetNode().GetNode(i, collection);
        if (!pChild) {
            Report("pChild", __LINE__);
            return 0;
        }
        if (IsLeftOut(pChild->GetNodeType()))
            continue;
        CNodePrintView* pView = GetProvider().GetNodePrintView(pChild->GetID());
        if (!pView) {
            Report("pPrintView", __LINE__);
            return 0;
        }
        result = pView->Print(engine);
        if (!result)
            return 0;
    }
    return result;
}

int CTopicPrintView::PrintTree(CPrintEngine& engine)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !pQBX->GetOptions()) {
        Report("pQBX && pOptions", __LINE__);
        return 0;
    }
    // A topic without a parent cannot be printed collapsed.
    if (!GetNode().GetParent()) {
        Report("pParent", __LINE__);
        return 0;
    }
    // The conversion's note, kept out of the tree.
    CNode* pNote = pQBX->CreateUnplacedNode(NT_NOTE, &GetNode(), nullptr);
    if (!pNote)
        return 0;
    int result = 0;
    // Neither a missing view nor a failed print returns from here: the note belongs to no tree, so
    // every path after its creation has to reach DiscardNewNode.
    if (CNodePrintView* pView = GetProvider().GetNodePrintView(pNote->GetID()))
        result = pView->Print(engine);
    else
        Report("pPrintView", __LINE__);
    pQBX->DiscardNewNode(pNote);
    return result;
}

int CTopicPrintView::SinglePrint(CPrintEngine& engine)
{
    if (!engine.ItemPrintingStart())
        return 0;
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pOptions) {
        Report("pQBX && pOptions", __LINE__);
        return 0;
    }
    CCaptionInfo info;
    GetCaptionInfo(info);
    // An empty caption yields 1, not 0, because PrintChildren of a topic above would stop at a 0.
    if (info.GetCaption().empty())
        return 1;
    CDC* pdc = engine.GetPrinterDC();
    if (!pdc || !pdc->m_hDC) {
        Report("pdc", __LINE__);
        return 0;
    }
    const COLORREF color = printview::CaptionColor(info.GetCaptionColor(), GetSysColor(COLOR_BTNTEXT));
    LOGFONTA logFont {};
    if (!pOptions->GetFont("Font", "SummaryFont0", logFont)) {
        Report("bRes", __LINE__);
        return 0;
    }
    printview::PrepareFont(logFont, engine, *pdc, &info, true);
    printview::CSelectedFont font(*pdc, logFont, kSource);
    font.SetTextColor(color);
    if (!printview::NewPageUnlessAnInchIsLeft(engine, *pdc))
        return 0;
    pdc->SetBkMode(TRANSPARENT);
    TEXTMETRICA metrics {};
    // The metrics are those of the font now selected in the device context, so this has to follow
    // the making of the selected font.
    pdc->GetTextMetrics(&metrics);
    printview::CLines lines = printview::AcrossThePrintArea(engine);
    lines.aveCharWidth = metrics.tmAveCharWidth;
    if (!printview::PrintLines(engine, *pdc, font.GetFont(), info.GetCaption(), lines))
        return 0;
    // The height handed over is that of the lines on the current page: a line height of 40 with 3
    // lines gives 120. It is read after PrintLines, once the text is laid out.
    engine.ExpandSmallItem(lines.nLineHeight * lines.nLinesOnPage);
    font.RestoreTextColor();
    return engine.ItemPrintingEnd();
}
