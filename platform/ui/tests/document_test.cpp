// The document and its template: views joined and parted, updates that
// skip their sender, a template that makes document, frame and view and
// gives the view its first update, and a document that goes before its
// views.
#include "platform/ui/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class CLoggingView : public CView {
public:
    explicit CLoggingView(std::string name) : m_name(std::move(name)) {}
    void OnInitialUpdate() override
    {
        g_log.push_back(m_name + " initial");
        CView::OnInitialUpdate();
    }
    void OnUpdate(CView* pSender, LPARAM hint, CObject*) override
    {
        g_log.push_back(m_name + " update from " + (pSender ? static_cast<CLoggingView*>(pSender)->m_name : "none") +
                        " hint " + std::to_string(hint));
    }

private:
    std::string m_name;
};

TEST(Document, UpdateAllViewsTellsEveryViewButTheSenderInOrder)
{
    g_log.clear();
    CDocument doc;
    CLoggingView a("a"), b("b"), c("c");
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&b);   // once only
    doc.AddView(&c);
    EXPECT_EQ(doc.GetViews().size(), 3u);
    EXPECT_EQ(b.GetDocument(), &doc);
    doc.UpdateAllViews(&b, 7);
    EXPECT_EQ(g_log, (std::vector<std::string> {"a update from b hint 7", "c update from b hint 7"}));
    doc.RemoveView(&a);
    EXPECT_EQ(a.GetDocument(), nullptr);
    g_log.clear();
    doc.UpdateAllViews(nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string> {"b update from none hint 0", "c update from none hint 0"}));
}

TEST(Document, NewDocumentEmptiesAndClearsTheModifiedFlag)
{
    struct CCountingDoc : CDocument {
        int emptied = 0;
        void DeleteContents() override { ++emptied; }
    } doc;
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.emptied, 1);
}

TEST(Document, AViewOutlivesItsDocument)
{
    CLoggingView view("v");
    {
        CDocument doc;
        doc.AddView(&view);
    }
    EXPECT_EQ(view.GetDocument(), nullptr);
}

TEST(DocTemplate, MakesDocumentFrameAndViewAndUpdatesTheViewOnce)
{
    g_log.clear();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "host", CRect(0, 0, 400, 300), nullptr, 0));
    CDocTemplate templ(
        123, [] { return std::make_unique<CDocument>(); }, [] { return std::make_unique<CFrameWnd>(); },
        [] { return std::make_unique<CLoggingView>("made"); });
    CDocument* pDoc = templ.CreateNewDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetDocTemplate(), &templ);
    CFrameWnd* pFrame = templ.CreateNewFrame(pDoc, &parent, CRect(0, 0, 400, 300));
    ASSERT_NE(pFrame, nullptr);
    ASSERT_EQ(pDoc->GetViews().size(), 1u);
    CView* pView = pDoc->GetViews()[0];
    EXPECT_EQ(pFrame->GetActiveView(), pView);
    EXPECT_EQ(pView->GetParentFrame(), pFrame);
    EXPECT_EQ(pView->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    templ.InitialUpdateFrame(pFrame, pDoc, FALSE);
    EXPECT_EQ(g_log, (std::vector<std::string> {"made initial", "made update from none hint 0"}));
    templ.CloseAllDocuments();
    EXPECT_TRUE(templ.GetDocuments().empty());
    parent.DestroyWindow();
}

}  // namespace
