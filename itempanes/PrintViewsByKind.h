// The print views of the item windows by item kind, and a provider that
// makes them as the engine asks and keeps them for the whole job. Kinds
// whose views are not built yet print their caption, wrapped, and nothing
// else. A host adds the items' open windows (FindWindow) and names the view
// context whose expanded state topics follow. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

#include <map>
#include <memory>

class CQBX;
class CQBXContext;

// The view of the item's kind; null for an item that is no element.
std::unique_ptr<CElementPrintView> CreateElementPrintView(CNode& node, CNodePrintViewProvider& provider);

class CPrintViewsByKind : public CNodePrintViewProvider {
public:
    // The document and the context must outlive the provider; a null
    // context prints every topic as collapsed (its summary).
    CPrintViewsByKind(CQBX& document, CQBXContext* context);
    virtual ~CPrintViewsByKind();

    // The view of any item of the document, placed or made for the job
    // alone (a summary note). Made at the first request, kept after.
    CNodePrintView* GetNodePrintView(const CQBXID& id) override;
    CQBXContext* GetContext() override { return m_pContext; }
    // The engine's report, through its view.
    void RunReport(CPrintEngine& engine) override;

    // Drops every view (between jobs).
    void Clear();

protected:
    // The item's open window (null: none); the note's is asked for its
    // text, the others are handed to their views.
    virtual CElementWnd* FindWindow(const CNode&) { return nullptr; }

private:
    CQBX& m_Document;
    CQBXContext* m_pContext;
    std::map<CQBXID, std::unique_ptr<CElementPrintView>> m_Views;
    // Views of items made for one print and gone after it: only the last
    // is kept, so that none outlives its item for long.
    std::unique_ptr<CElementPrintView> m_pPassingView;
};
