// qbx print: items printed through the printing module, which is opened
// only here.
#include "host/CommandSession.h"
#include "host/common/PrintModule.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/tree/Element.h"
#include "plaintools/ProgramFolders.h"

#include <string>
#include <vector>

namespace qbxhost {
namespace {

// The items are looked up in the open file before the printing module is loaded, so the module is
// not opened for a failed look-up.
class CPrintCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        CLI::App& app = line.GetApp();
        app.add_option("ID", m_Items, "the items to print, in this order")->required()->type_name("");
        app.add_option("--environment", m_Environment,
                       "the print environment of that name (default: the current one of the settings file)")
            ->type_name("NAME");
        app.add_option("--to", m_Output, "write a PDF file instead of printing on the environment's printer")
            ->type_name("OUT.pdf");
    }
    void Check() override
    {
        // Malformed identifiers are refused before the data file is opened.
        for (const std::string& item : m_Items)
            CheckIdentifier(item, "ID");
    }
    int Run() override
    {
        // Read-only, as every reading command opens it.
        CSession session(ResolveDataFile(m_File, DefaultFile::Use), CDataFileDocument::Access::Inspect);
        session.Load();
        CPrintRequest request;
        // The result is used at once, so Find has to deliver an item or throw. The order of the
        // command line is kept.
        for (const std::string& item : m_Items)
            request.items.push_back(session.Find(item)->GetID());
        std::string why;
        PrintItemsEntry print = LoadPrintModule(why);
        if (!print)
            Fail(why);
        CQBX& document = session.GetDocument();
        // The request borrows the document and its context from the session, which outlives the
        // call to print.
        request.pDocument = &document;
        request.pContext = document.GetContextManager().GetDefaultContext();
        request.environment = m_Environment;
        // Empty unless --to was given, which selects the printer.
        request.output = m_Output;
        request.settingsPath = GetAssertFileDirectory() + GetIniFileName();
        // A job of several items carries the caption of the first; the option is required, so
        // there is one.
        request.jobName = session.Find(m_Items.front())->GetCaption();
        // Anything but 0 is a failure: with a reason it becomes an error message, without one just
        // the exit code.
        if (print(request, why) != 0) {
            if (!why.empty())
                Fail(why);
            return kExitFailed;
        }
        return kExitDone;
    }

private:
    std::string m_File, m_Environment, m_Output;
    std::vector<std::string> m_Items;
};

const CCommandDeclaration kPrint {{"print", "print items, or write them into a PDF file, as the desktop program prints them",
                                   "qbx print ~/notes.wd3 {0CFC6D89-61DD-4B6A-8114-FCA41C9F1327} --to roses.pdf",
                                   MakeCommand<CPrintCommand>}};

}  // namespace
}  // namespace qbxhost
