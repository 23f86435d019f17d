// qbx: the command-line face of the program.
#include "host/QbxCommands.h"

#include "foundation/ApplicationThread.h"
#include "foundation/QBXException.h"
#include "plaintools/ProgramInfo.h"
#include "platform/logbook/logbook.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileHelpers.h"
#include "plaintools/ProgramFolders.h"
#include "wintools/TempListInstance.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: qbx [command] [arguments]\n"
                 "\n"
                 "Commands:\n"
                 "  info                  what this program is and where it keeps its files (the default)\n"
                 "  new FILE              create a data file\n"
                 "  tree [FILE]           list the items: kind, identifier and caption, indented\n"
                 "  add [FILE] --kind topic --caption TEXT [--parent {ID}]\n"
                 "  add [FILE] --kind note --text TEXT [--caption TEXT] [--parent {ID}]\n"
                 "                        add an item (under the data file's item without --parent)\n"
                 "  show [FILE] {ID}      print an item's caption, and a note's text\n"
                 "  check [FILE]          open read-only, load everything and report damage\n"
                 "  --version             the version\n"
                 "  --help                this text\n"
                 "\n"
                 "Without FILE the default data file of the data folder is used (created when missing).\n");
}

// What the program tells the user goes to the standard error; every
// question is answered with its default button.
class CConsolePrompt : public ui::IPrompt {
public:
    int MessageBox(HWND, const std::string& text, const std::string&, UINT type) override
    {
        std::fprintf(stderr, "qbx: %s\n", text.c_str());
        return ui::GetDefaultButton(type);
    }
    void ShowErrorDialog(const std::string& text) override { std::fprintf(stderr, "qbx: %s\n", text.c_str()); }
};

int PrintInfo()
{
    std::printf("%s (qbx), version %s\n", GetProgramCaption(), GetProductVersion().c_str());
    std::printf("Settings folder:  %s\n", xdg::GetSettingsFolder().c_str());
    std::printf("Data folder:      %s\n", GetProgramSettingsDirectory().c_str());
    std::printf("Temporary folder: %s\n", xdg::GetPrivateTempFolder().c_str());
    std::printf("Log file:         %s\n", logbook::GetLogFilePath().c_str());
    std::printf("Registry store:   %s\n", registry::GetStorePath().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SetApplicationThreadId(GetCurrentThreadId());
    // Files that the previous run could not delete go before anything else.
    DeleteFilesOnStart();
    // Takes over the temporary files of runs that ended without deleting
    // them; they go when this run ends.
    GetTempListInstance();
    std::string command = argc > 1 ? argv[1] : "info";
    std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    static CConsolePrompt prompt;
    ui::SetPrompt(&prompt);
    try {
        if (command == "info")
            return PrintInfo();
        if (command == "new")
            return qbxhost::RunNew(args, stdout);
        if (command == "tree")
            return qbxhost::RunTree(args, stdout);
        if (command == "add")
            return qbxhost::RunAdd(args, stdout);
        if (command == "show")
            return qbxhost::RunShow(args, stdout);
        if (command == "check")
            return qbxhost::RunCheck(args, stdout);
        if (command == "--version") {
            std::printf("%s\n", GetProductVersion().c_str());
            return 0;
        }
        if (command == "--help" || command == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        std::fprintf(stderr, "qbx: unknown command '%s'\n\n", command.c_str());
        PrintUsage(stderr);
        return 2;
    } catch (const CQBXException& e) {
        // What went wrong, without the source position of the raise.
        std::string text = e.GetDescription();
        if (!e.GetDetails().empty())
            text += (text.empty() ? "" : ": ") + e.GetDetails();
        std::fprintf(stderr, "qbx: %s\n", text.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qbx: %s\n", e.what());
    }
    return 1;
}
