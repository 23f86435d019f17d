// File > Print Preview of the desktop program: the preview of the current
// note window's text, as it stands, on the PDF writer at the note's
// margins. The preview's Print goes through the print dialog, where
// another printer can be chosen; the PDF writer asks for the file. The
// command keeps the engine and the view the preview shows, and closes the
// preview when it goes.
// User-interface thread only.
#pragma once

#include "components/pagesetter/NodePrintView.h"
#include "components/pagesetter/PrntEnv.h"

#include <memory>

class CElementWnd;
class CNotePrintView;
class CPrintEngine;
class CQBX;

namespace quillbox {

class CPrintPreviewCommand : public CNodePrintViewProvider {
public:
    CPrintPreviewCommand();
    ~CPrintPreviewCommand();

    // A note window with its text shown.
    static bool CanPreview(CElementWnd* window);
    // Opens the preview of the window's text (closing one still open);
    // false when it is no note window or the preview cannot be made.
    bool Preview(CQBX& document, CElementWnd* window);

    CNodePrintView* GetNodePrintView(const CQBXID& id) override;
    CQBXContext* GetContext() override { return nullptr; }
    void RunReport(CPrintEngine&) override {}

private:
    void Close();

    CEnvironments m_Environments;
    std::unique_ptr<CPrintEngine> m_pEngine;
    std::unique_ptr<CNotePrintView> m_pView;
    CQBXID m_ID;
};

}  // namespace quillbox
