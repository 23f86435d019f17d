// qbx: the command-line face of the program.
#include "host/CommandLine.h"
#include "host/TerminalText.h"

#include "foundation/ApplicationThread.h"
#include "platform/ui/prompt.h"
#include "plaintools/FileHelpers.h"
#include "widgetkit/dString.h"
#include "wintools/TempListInstance.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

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
    // A dialog that asks for one text (a password) asks on the terminal
    // without echo, or takes one line of standard input; its end cancels.
    void RunDialog(CDialog& dialog) override
    {
        auto* question = dynamic_cast<CdString*>(&dialog);
        if (!question) {
            ui::IPrompt::RunDialog(dialog);
            return;
        }
        std::fprintf(stderr, "%s ", qbxhost::EscapeControls(question->GetPrompt(), qbxhost::LineBreaks::Keep).c_str());
        std::fflush(stderr);
        std::string answer;
        if (ReadLine(answer, question->IsMasked())) {
            question->SetString(answer);
            ui::ClearSecret(answer);
            dialog.OnOK();
        } else {
            dialog.OnCancel();
        }
    }

private:
    static void Print(const std::string& text)
    {
        std::fprintf(stderr, "qbx: %s\n", qbxhost::EscapeControls(text, qbxhost::LineBreaks::Keep).c_str());
    }
    static bool ReadLine(std::string& line, bool masked)
    {
        termios saved {};
        const bool hide = masked && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (hide) {
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        bool got = false;
        for (int c; (c = std::fgetc(stdin)) != EOF;) {
            got = true;
            if (c == '\n')
                break;
            line.push_back(static_cast<char>(c));
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (hide) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
            std::fprintf(stderr, "\n");
        }
        return got;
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
