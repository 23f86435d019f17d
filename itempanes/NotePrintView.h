// The print view of a note: the note's text printed through its editor
// wrapper (CQBTer::Print) on the print engine, each page after the item's
// first taken from the preview page cache while a preview runs. The text
// comes from an editor lent by the note's open window (SetTer), else from
// an editor of the view's own that loads the note's saved text. Without
// the caption block and its base view, which come with the print views of
// every kind. User-interface thread only.
#pragma once

#include "components/pagesetter/NodePrintView.h"

#include <memory>

class CNode;
class CQBTer;

class CNotePrintView : public CNodePrintView {
public:
    // The note and the provider must outlive the view.
    CNotePrintView(CNode& node, CNodePrintViewProvider& provider);
    virtual ~CNotePrintView();
    CNotePrintView(const CNotePrintView&) = delete;
    CNotePrintView& operator=(const CNotePrintView&) = delete;

    // Prints from that editor (null: the view's own); it must outlive its
    // use.
    void SetTer(CQBTer* ter) { m_pLentTer = ter; }
    // Prints a copy of that editor's text, as it stands now, from the
    // view's own editor; the editor may go afterwards. False when the text
    // cannot be copied.
    bool CopyTextOf(const CQBTer& source);

    CElement& GetElement() const override;
    // ItemPrintingStart, the text, ItemPrintingEnd; the text's result.
    int Print(CPrintEngine& engine) override;
    void SetPrintEnvironment(unsigned char environment) override;
    const char* GetCaption() const override;
    CNodePrintViewProvider& GetProvider() const override { return m_provider; }
    // The editor's page count.
    int GetNumOfPages(CPrintEngine& engine) override;
    int PrintCaption(CPrintEngine& engine, int* height) override;
    int ShouldPrintCaption(const CPrintEngine& engine) const override;
    int GetCaptionInfo(CCaptionInfo& info) override;

private:
    // The editor lent, else the view's own with the note's text.
    CQBTer* Ter();

    CNode& m_node;
    CNodePrintViewProvider& m_provider;
    CQBTer* m_pLentTer = nullptr;
    std::unique_ptr<CQBTer> m_pOwnTer;
};
