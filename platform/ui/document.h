// MFC's document and document template, headless: a document holds its
// views (CView, framewnd.h), tells them of changes (UpdateAllViews), keeps
// a modified flag and a title, and is serialized by its class; a template
// makes a document, the frame that shows it and the frame's first view, and
// gives the new view its initial update. User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/framewnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class CDocTemplate;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    // The views stay (they are windows of their frames); they forget it.
    ~CDocument() override;

    // --- Views -------------------------------------------------------------------
    // A view may be added once; AddView and RemoveView keep the view's
    // pointer to its document in step.
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // OnUpdate of every view but the sender, in the order added.
    void UpdateAllViews(CView* pSender, LPARAM hint = 0, CObject* pHint = nullptr);

    // --- State -------------------------------------------------------------------
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title) { m_strTitle = title; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // --- Life --------------------------------------------------------------------
    // Empties the document (DeleteContents) and clears the modified flag.
    virtual BOOL OnNewDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive&) {}

private:
    friend class CDocTemplate;
    std::vector<CView*> m_views;
    BOOL m_bModified = FALSE;
    std::string m_strTitle;
    CDocTemplate* m_pDocTemplate = nullptr;
};

// What a template makes, and where: the classes of its document, frame and
// view as factories, MFC's run-time classes here.
class CDocTemplate : public CCmdTarget {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    UINT GetResourceID() const { return m_nResourceId; }
    // A new document of the template's class, which the template owns;
    // null when the factory gives none.
    virtual CDocument* CreateNewDocument();
    // A new frame of the template's class, made as a child of the parent
    // (top-level without one) at the rectangle, with a new view of the
    // template's class filling it (child id AFX_IDW_PANE_FIRST) and joined
    // to the document. Null when the frame or view cannot be made. The
    // template owns frame and view.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CWnd* pParent, const RECT& rect);
    // The frame's views get their initial update; the frame is shown when
    // asked.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL makeVisible = TRUE);
    // Destroys the frames, views and documents it made, views first.
    void CloseAllDocuments();

    const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return m_documents; }

private:
    UINT m_nResourceId;
    DocumentFactory m_document;
    FrameFactory m_frame;
    ViewFactory m_view;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    std::vector<std::unique_ptr<CFrameWnd>> m_frames;
    std::vector<std::unique_ptr<CView>> m_viewsMade;
};
