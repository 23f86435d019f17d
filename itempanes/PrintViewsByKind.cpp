/*
 * Chooses the print view for an item and hands the engine the same view whenever it asks for a
 * placed item again. GetNodePrintView does the work: it looks in the cache, finds the node, builds
 * the view by kind, connects it to a window if FindWindow offers one, and stores it. RunReport
 * takes the same path for the report the engine names.
 */
#include "itempanes/PrintViewsByKind.h"

#include "components/pagesetter/PrntEngn.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "itempanes/CalendarPrintViews.h"
#include "itempanes/FormPrintViews.h"
#include "itempanes/ItemPrintViews.h"
#include "itempanes/MailPrintViews.h"
#include "itempanes/NotePrintView.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "itempanes/TopicPrintView.h"
#include "platform/logbook/logbook.h"

namespace {

// A kind without a view of its own yet: its caption, wrapped, as a topic
// without children prints it.
class CCaptionPrintView : public CTopicPrintView {
public:
    using CTopicPrintView::CTopicPrintView;
    int Print(CPrintEngine& engine) override { return SinglePrint(engine); }
};

}  // namespace

std::unique_ptr<CElementPrintView> CreateElementPrintView(CNode& node, CNodePrintViewProvider& provider)
{
    // Callers have to expect null here: GetNodePrintView passes it on, and nothing is cached for
    // such a node.
    if (!dynamic_cast<CElement*>(&node))
        return nullptr;
    // Asked before the node type, because a field gets the field view whatever its type; below the
    // switch it would end up with the view of that type or the caption.
    if (node.IsField())
        return std::make_unique<CFieldPrintView>(node, provider);
    switch (node.GetNodeType()) {
    case NT_TOPIC:
        return std::make_unique<CTopicPrintView>(node, provider);
    case NT_NOTE:
        return std::make_unique<CNotePrintView>(node, provider);
    case NT_DIVIDER:
        return std::make_unique<CDividerPrintView>(node, provider);
    case NT_ATTACHMENT:
        return std::make_unique<CAttachmentPrintView>(node, provider);
    case NT_IMAGE:
        return std::make_unique<CImagePrintView>(node, provider);
    case NT_DELIVERY:
        return std::make_unique<CDeliveryPrintView>(node, provider);
    case NT_EMAIL_FILTER:
        return std::make_unique<CFilterPrintView>(node, provider);
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11:
        return std::make_unique<CEMailPrintView>(node, provider);
    case NT_FORM:
        return std::make_unique<CFormPrintView>(node, provider);
    case NT_DATABASE:
        return std::make_unique<CDatabasePrintView>(node, provider);
    case NT_DB_RECORD:
        return std::make_unique<CRecordPrintView>(node, provider);
    case NT_REPORT:
        return std::make_unique<CReportPrintView>(node, provider);
    case NT_CALENDAR:
        return std::make_unique<CCalendarPrintView>(node, provider);
    case NT_CALENDAR_TOPIC:
        return std::make_unique<CCalendarTopicPrintView>(node, provider);
    case NT_CALENDAR_TASK:
        return std::make_unique<CCalendarTaskPrintView>(node, provider);
    case NT_OLE:
        return std::make_unique<COLEPrintView>(node, provider);
    default:
        return std::make_unique<CCaptionPrintView>(node, provider);
    }
}

CPrintViewsByKind::CPrintViewsByKind(CQBX& document, CQBXContext* context)
    : m_Document(document), m_pContext(context)
{
}

CPrintViewsByKind::~CPrintViewsByKind() = default;

void CPrintViewsByKind::Clear()
{
    m_Views.clear();
    m_pPassingView.reset();
}

void CPrintViewsByKind::RunReport(CPrintEngine& engine)
{
    // A report whose node or view cannot be had is logged and nothing is printed.
    CNodePrintView* pView = GetNodePrintView(engine.GetReportToPrint());
    if (!pView) {
        _brtrace_("The report %s is not there to print\n", engine.GetReportToPrint().GetIDString().c_str());
        return;
    }
    pView->Print(engine);
}

CNodePrintView* CPrintViewsByKind::GetNodePrintView(const CQBXID& id)
{
    auto found = m_Views.find(id);
    if (found != m_Views.end())
        return found->second.get();
    CNode* pNode = m_Document.GetNodeByID(id, false, true);
    if (!pNode)
        return nullptr;
    // Built before the window is looked up, so a node without a view ends here and FindWindow is
    // not asked to make a window for nothing.
    std::unique_ptr<CElementPrintView> view = CreateElementPrintView(*pNode, *this);
    if (!view)
        return nullptr;
    CElementWnd* window = FindWindow(*pNode);
    // Fields and records show in their form's window.
    if (!window && (pNode->IsField() || pNode->GetNodeType() == NT_DB_RECORD) && pNode->GetParent())
        window = FindWindow(*pNode->GetParent());
    if (window) {
        auto* note = dynamic_cast<CNoteTxWnd*>(window);
        // The text is copied only when the note's editor window really exists; in every other
        // case, a note without a live editor included, the view gets the window itself.
        auto* noteView = dynamic_cast<CNotePrintView*>(view.get());
        // The window's text as it stands, saved or not.
        if (note && noteView && note->GetEditorWnd() && note->GetEditorWnd()->GetTerWindow())
            noteView->CopyTextOf(*note->GetEditorWnd());
        else
            view->SetElementWnd(window);
    }
    // The same id is looked up again with the first flag set. A node found above but not here is a
    // passing one: its view replaces the previous passing view, so a pointer returned earlier for
    // such an item is dead after this. It is not in m_Views either, and a second request builds a
    // new view.
    if (!m_Document.GetNodeByID(id, true, true)) {
        m_pPassingView = std::move(view);
        return m_pPassingView.get();
    }
    return m_Views.emplace(id, std::move(view)).first->second.get();
}
