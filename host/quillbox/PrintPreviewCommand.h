// File > Print Preview of the desktop program: the preview of the
// Selector's selection on the PDF writer, each item through the view of its
// kind and an open window's text as it stands; one note at its own
// margins, through the editor's pages. The preview's Print goes through
// the print dialog, where another printer can be chosen; the PDF writer
// asks for the file. The command keeps the engine and the views the
// preview shows, and closes the preview when it goes.
// User-interface thread only.
#pragma once

#include "components/pagesetter/PrntEnv.h"
#include "corestore/tree/NodeCollection.h"

#include <memory>

class CElementWindowContainer;
class CPrintEngine;
class CQBX;
class CQBXContext;

namespace quillbox {

class CHostPrintViews;

class CPrintPreviewCommand {
public:
    CPrintPreviewCommand();
    ~CPrintPreviewCommand();

    // Opens the preview of the items (closing one still open); false when
    // there are none or the preview cannot be made.
    bool Preview(CQBX& document, const CNodeIDList& items, CQBXContext* context, CElementWindowContainer* windows);

private:
    void Close();

    CEnvironments m_Environments;
    std::unique_ptr<CHostPrintViews> m_pViews;
    std::unique_ptr<CPrintEngine> m_pEngine;
};

}  // namespace quillbox
