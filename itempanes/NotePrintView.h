// The print view of a note: the note's text laid out by an editor of the
// view's own that nobody sees and printed through the editor wrapper
// (CQBTer::Print) on the print engine, each page after the item's first
// taken from the preview page cache while a preview runs. The text is the
// note's saved text, cut to the engine's document selection when the
// range is the selection; a host may lend the editor of the note's open
// window (SetTer) or hand over a copy of its text (CopyTextOf). An
// environment that prints rich text through the editor prints the text
// alone: no caption, no item start or end. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

#include <memory>

class CNode;
class CQBXID;
class CNoteNode;
class CQBTer;

class CNotePrintView : public CElementPrintView {
public:
    // The note and the provider must outlive the view.
    CNotePrintView(CNode& node, CNodePrintViewProvider& provider);
    ~CNotePrintView() override;
    CNotePrintView(const CNotePrintView&) = delete;
    CNotePrintView& operator=(const CNotePrintView&) = delete;

    // Prints from that editor (null: the view's own); it must outlive its
    // use.
    void SetTer(CQBTer* ter) { m_pLentTer = ter; }
    // Prints a copy of that editor's text, as it stands now, from the
    // view's own editor, kept for every job; the editor may go afterwards.
    // False when the text cannot be copied.
    bool CopyTextOf(const CQBTer& source);

    // Through the editor's printing when the environment asks for it, else
    // ItemPrintingStart, the caption, the text, ItemPrintingEnd; the
    // text's result. The view's own editor goes afterwards (the library
    // path keeps it).
    int Print(CPrintEngine& engine) override;
    // The editor's page count, laying the text out when it is not yet.
    int GetNumOfPages(CPrintEngine& engine) override;

    // How often the note's text was loaded into an editor.
    int GetLoadCount() const { return m_nLoads; }

protected:
    bool CreateEditor();
    void DeleteEditor();
    // The editor lent, or the view's own with the text loaded (and cut to
    // the selection); null when none can be made.
    CQBTer* GetEditorWithData(CPrintEngine& engine);
    bool LoadDataToEditor(CNoteNode& note, CQBTer& editor);
    // The editor's printing: the whole text, or in a preview the page shown.
    int TerPrint(CPrintEngine& engine);

private:
    CQBTer* m_pLentTer = nullptr;
    std::unique_ptr<CQBTer> m_pEditor;
    // The copy CopyTextOf made, lent for every job of the view.
    std::unique_ptr<CQBTer> m_pCopiedTer;
    bool m_bCopyCut = false;
    int m_nLoads = 0;
};

namespace printview {

// An editor nobody sees, for printing (null when it cannot be made).
std::unique_ptr<CQBTer> MakeUnseenEditor(unsigned int id);
// The editor's printing on the engine; in a preview the item's pages are
// kept in the engine's preview page cache.
int PrintEditor(CPrintEngine& engine, CQBTer& editor, const CQBXID& item);

}  // namespace printview
