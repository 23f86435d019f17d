// The print views' fixture: a document with options, a PDF environment
// printing captions in colour, the provider by kind over the document's
// default context, and a job that prints items into a PDF file and checks
// that the document heard nothing of it.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/PrintViewsByKind.h"

#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEngn.h"
#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/terqt/terview.h"
#include "platform/ui/prompt.h"

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace printviewstest {

// The pictures of a PDF file as `pdfimages -list` lists them, one row of
// fields each (page num type width height color comp bpc enc interp object
// ID x-ppi y-ppi ...).
inline std::vector<std::vector<std::string>> PdfImageRows(const std::string& path)
{
    std::string list;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/pdfimages", "-list", path}, &list), 0) << list;
    std::istringstream in(list);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        if (f.size() >= 14 && f[2] == "image")
            rows.push_back(f);
    }
    return rows;
}

// Lends the fixture's open window to the items shown in it.
class CWindowProvider : public CPrintViewsByKind {
public:
    using CPrintViewsByKind::CPrintViewsByKind;
    CElementWnd* m_pWnd = nullptr;

protected:
    CElementWnd* FindWindow(const CNode& node) override
    {
        return m_pWnd && m_pWnd->GetNode() == &node ? m_pWnd : nullptr;
    }
};

// The items printed as one job into the PDF file; the provider's views are
// dropped after. Whether the job printed.
inline bool PrintToPdf(CQBX& document, CEnvironments& environments, CPrintViewsByKind& provider,
                       const std::vector<CElement*>& items, const std::string& path)
{
    CPrintEngine engine(document, pagesettertest::TextFont(), environments, 0);
    CNodeIDList ids;
    for (CElement* pItem : items)
        ids.push_back(pItem->GetID());
    engine.SetNodes(ids);
    engine.SetPrintViewProvider(&provider);
    engine.SetOutputFile(path);
    const bool bPrinted = PrintNodes(engine, "print views");
    provider.Clear();
    return bPrinted;
}

class PrintViewsTest : public testsupport::ModelTest {
protected:
    PrintViewsTest() : m_Folder(testsupport::MakeTempFolder("printviews")), m_Provider(m_Doc, Context())
    {
        TerInstallPaperPainter();
        CPrintEngine::Reset();
        LOGFONTA caption = pagesettertest::TextFont();
        caption.lfHeight = -16;
        m_DefaultOptions.SetFont("Font", "SummaryFont0", caption);
        m_DefaultOptions.SetNoteFont(pagesettertest::TextFont());
        m_DefaultOptions.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_Folder + "/attachments");
        m_pEnvironment = pagesettertest::NewPdfEnvironment();
        m_pEnvironment->m_bPrintCaptions = 1;
        m_pEnvironment->m_bColorsAsBlack = 0;
        m_Environments.push_back(m_pEnvironment);
        m_pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "Garden");
    }

    CQBXContext* Context() { return m_Doc.GetContextManager().GetDefaultContext(); }

    void SetExpanded(CNode* pNode, bool expanded)
    {
        CSelectorContext* pSelector = Context()->GetSelectorContext(pNode);
        ASSERT_NE(pSelector, nullptr);
        pSelector->SetExpanded(expanded);
        Context()->ReleaseContext(pSelector);
    }

    CElement* AddNote(CNode* pParent, const std::string& caption, const std::string& text)
    {
        auto* pNote = static_cast<CNoteNode*>(Add(pParent, NT_NOTE, caption));
        pNote->SetText(text);
        return pNote;
    }

    // The items printed as one job into a PDF file of that name; the
    // document hears nothing of it.
    std::string PrintJob(const std::vector<CElement*>& items, const std::string& name, bool bExpectPrinted = true)
    {
        ClearEvents();
        const std::string path = m_Folder + "/" + name + ".pdf";
        EXPECT_EQ(PrintToPdf(m_Doc, m_Environments, m_Provider, items, path), bExpectPrinted);
        EXPECT_EQ(Events(), std::vector<std::string>()) << "printing raised events";
        return path;
    }

    // The engine's range: the document selection's characters start to end.
    static void SelectCharacters(CPrintEngine& engine, DWORD start, DWORD end)
    {
        CDocumentSelectionInfo selection;
        selection.m_nStart = start;
        selection.m_nEnd = end;
        engine.SetDocumentSelectionInfo(selection);
        engine.AllowPrintSelection(true);
        ASSERT_NE(engine.GetPrintDlgBox(), nullptr);
        engine.GetPrintDlgBox()->m_nPrintRange = prSelection;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    CPrinterEnvironment* m_pEnvironment = nullptr;
    CEnvironments m_Environments;
    CPrintViewsByKind m_Provider;
    CElement* m_pTopic = nullptr;
};

}  // namespace printviewstest
