// qbx: the command-line face of the program.
#include "host/CommandLine.h"
#include "host/TerminalText.h"

#include "foundation/ApplicationThread.h"
#include "platform/ui/prompt.h"
#include "plaintools/FileHelpers.h"
#include "wintools/TempListInstance.h"

#include <cstdio>
#include <string>

namespace {

// What the program tells the user goes to the standard error; every
// question is answered with its default button.
class CConsolePrompt : public ui::IPrompt {
public:
    int MessageBox(HWND, const std::string& text, const std::string&, UINT type) override
    {
        Print(text);
        return ui::GetDefaultButton(type);
    }
    void ShowErrorDialog(const std::string& text) override { Print(text); }

private:
    static void Print(const std::string& text)
    {
        std::fprintf(stderr, "qbx: %s\n", qbxhost::EscapeControls(text, qbxhost::LineBreaks::Keep).c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    SetApplicationThreadId(GetCurrentThreadId());
    static CConsolePrompt prompt;
    ui::SetPrompt(&prompt);
    // Help, the version and a wrong command line touch no file: the program's
    // folders are set up only for a command that runs.
    return qbxhost::RunCommandLine(argc, argv, [] {
        // Files that the previous run could not delete go before anything else.
        DeleteFilesOnStart();
        // Takes over the temporary files of runs that ended without deleting
        // them; they go when this run ends.
        GetTempListInstance();
    });
}
