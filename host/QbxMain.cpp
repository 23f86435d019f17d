// qbx's main: the console's prompt, the set-up of the program's folders and
// classes for a command that runs, and the command line.
#include "host/QbxMain.h"

#include "host/CommandLine.h"
#include "host/PasswordSource.h"
#include "host/TerminalText.h"

#include "corestore/document/QBX.h"
#include "foundation/ApplicationThread.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "plaintools/FileHelpers.h"
#include "widgetkit/dString.h"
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
        if (qbxhost::ReadTerminalLine(answer, question->IsMasked())) {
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
};

}  // namespace

namespace qbxhost {

int RunQbxMain(int argc, char** argv)
{
    SetApplicationThreadId(GetCurrentThreadId());
    static CConsolePrompt prompt;
    ui::SetPrompt(&prompt);
    // Help, the version and a wrong command line touch no file: the program's
    // folders are set up only for a command that runs.
    int code = qbxhost::RunCommandLine(argc, argv, [] {
        // Files that the previous run could not delete go before anything else.
        DeleteFilesOnStart();
        // Takes over the temporary files of runs that ended without deleting
        // them; they go when this run ends. So do the attachment folders of
        // killed runs.
        GetTempListInstance();
        CQBX::ClearTempAttachmentsOfEndedProcesses();
        // The DES provider of encrypted data files, and the host's answer
        // to the document's password question.
        RegisterCipherhostClasses();
        qbxhost::InstallPasswordHandler();
    });
    qbxhost::ForgetPassword();
    return code;
}

}  // namespace qbxhost
