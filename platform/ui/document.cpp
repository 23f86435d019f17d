/*
 * Keeps documents and the views showing them linked both ways, and builds document, frame and view
 * from a template's factories. A document holds plain pointers to its views, while the template
 * owns all three kinds of object until CloseAllDocuments. The usual order is CreateNewDocument,
 * CreateNewFrame, then InitialUpdateFrame, which gives the new views their first update.
 */
#include "platform/ui/document.h"

#include <algorithm>

CDocument::~CDocument()
{
    // The document does not own its views, so one that outlives it must not keep a pointer to it.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
}

void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    // A view belongs to one document at a time; without this the old document would go on updating
    // it.
    if (pView->m_pDocument && pView->m_pDocument != this)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM hint, CObject* pHint)
{
    // A view may leave while another updates: walk a copy.
    const std::vector<CView*> views = m_views;
    // The second test uses the live list: with views A, B and C, if A's update removes B, B is
    // still in the copy but is skipped. A view added meanwhile waits for the next call. A null
    // sender leaves no view out.
    for (CView* pView : views)
        if (pView != pSender && std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
            pView->OnUpdate(pSender, hint, pHint);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : m_nResourceId(resourceId), m_document(std::move(document)), m_frame(std::move(frame)), m_view(std::move(view))
{
}

CDocTemplate::~CDocTemplate() { CloseAllDocuments(); }

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_document)
        return nullptr;
    std::unique_ptr<CDocument> pDoc = m_document();
    if (!pDoc)
        return nullptr;
    pDoc->m_pDocTemplate = this;
    // The template keeps ownership; the pointer returned stays valid as the vector grows, since
    // only the unique_ptrs move.
    m_documents.push_back(std::move(pDoc));
    return m_documents.back().get();
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect)
{
    if (!m_frame || !m_view)
        return nullptr;
    std::unique_ptr<CFrameWnd> pFrame = m_frame();
    std::unique_ptr<CView> pView = m_view();
    if (!pFrame || !pView)
        return nullptr;
    // Without a parent the frame starts hidden, until InitialUpdateFrame shows it.
    const DWORD style = pParent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW;
    if (!pFrame->CreateEx(0, style, pDoc ? pDoc->GetTitle().c_str() : "", rect, pParent, 0))
        return nullptr;
    CRect client;
    pFrame->GetClientRect(&client);
    if (pDoc)
        pDoc->AddView(pView.get());
    if (!pView->CreateEx(0, WS_CHILD | WS_VISIBLE, "", client, pFrame.get(), AFX_IDW_PANE_FIRST)) {
        // The view is deleted on return, so the document must drop its pointer first.
        if (pDoc)
            pDoc->RemoveView(pView.get());
        pFrame->DestroyWindow();
        return nullptr;
    }
    pFrame->SetActiveView(pView.get());
    m_viewsMade.push_back(std::move(pView));
    m_frames.push_back(std::move(pFrame));
    return m_frames.back().get();
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible)
{
    if (!pFrame)
        return;
    // A null document matches every view in the frame.
    for (const std::unique_ptr<CView>& pView : m_viewsMade)
        if (pView->GetParentFrame() == pFrame && (!pDoc || pView->GetDocument() == pDoc))
            pView->OnInitialUpdate();
    if (makeVisible)
        pFrame->ShowWindow(SW_SHOW);
}

void CDocTemplate::CloseAllDocuments()
{
    // Views go first, while their frames and documents still exist; the handle tests skip windows
    // already destroyed.
    for (std::unique_ptr<CView>& pView : m_viewsMade) {
        if (CDocument* pDoc = pView->GetDocument())
            pDoc->RemoveView(pView.get());
        if (pView->GetSafeHwnd())
            pView->DestroyWindow();
    }
    m_viewsMade.clear();
    for (std::unique_ptr<CFrameWnd>& pFrame : m_frames)
        if (pFrame->GetSafeHwnd())
            pFrame->DestroyWindow();
    m_frames.clear();
    m_documents.clear();
}
