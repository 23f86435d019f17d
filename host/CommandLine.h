// qbx's command line: every command declares its arguments and options in
// one place beside its code (a CCommand and a static CCommandDeclaration),
// and one parser (CLI11) reads them, prints the help made from the
// declarations and turns a wrong command line into exit code 2 with a hint.
// Exit codes: 0 done, 1 the command failed (file, data, network), 2 the
// command line was wrong. Results go to the standard output, everything else
// to the standard error. Main thread only.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qbxhost {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A command line that is wrong in a way the declarations cannot say (a
// value that does not fit the others): exit code 2 with a hint. Raised by
// CCommand::Check, before anything is set up or opened.
class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command's part of the command line, handed to CCommand::Declare: the
// CLI11 subcommand for plain options and flags, and the kinds of argument
// that several commands share, declared the same way everywhere.
class CCommandLine {
public:
    explicit CCommandLine(CLI::App& app) : m_App(app) {}

    CLI::App& GetApp() { return m_App; }

    // The data file in front of the other arguments ("FILE"); an argument in
    // braces is never taken for it. Left out, commands use the default one.
    enum class FileArgument { Optional, Required };
    CLI::Option* DeclareDataFile(std::string& path, FileArgument kind = FileArgument::Optional);
    // A required item identifier argument ("ID"); its form is for the
    // command's Check (CheckIdentifier).
    CLI::Option* DeclareItem(std::string& id);
    // An option naming an item by its identifier in braces; an empty or
    // malformed one is refused.
    CLI::Option* DeclareItemOption(const std::string& names, std::string& id, const std::string& description);
    // An option taking a text; the value "-" reads the text from the standard
    // input (one line end at its end dropped). Either way it must be UTF-8.
    CLI::Option* DeclareTextOption(const std::string& names, std::string& text, const std::string& description);

    // "--raw": captions and texts printed byte for byte, for scripts; without
    // it their control characters are escaped (EscapeControls).
    CLI::Option* DeclareRaw(bool& raw);

    // Called once the command line was read: takes what is read from the
    // standard input. Raises CUsageError.
    void Complete();

private:
    CLI::App& m_App;
    std::vector<std::function<void()>> m_Completions;
    bool m_bReadsInput = false;
};

// One command: declares its arguments into members, then runs with them.
class CCommand {
public:
    virtual ~CCommand() = default;
    // Declares the command's arguments and options; the references handed to
    // the command line stay valid as long as the command lives.
    virtual void Declare(CCommandLine& line) = 0;
    // After the whole command line was read: raises CUsageError for what the
    // declarations cannot check (values that do not fit together).
    virtual void Check() {}
    // Runs the command; returns the exit code, raises CQBXException when the
    // work fails.
    virtual int Run() = 0;
};

struct CCommandSpec {
    const char* name;
    const char* summary;   // one line for the list of commands
    const char* example;   // one command line, shown under "Example:"
    std::function<std::unique_ptr<CCommand>()> make;
};

// Adds a command to the command line; one static object beside the command's
// code:
//     const CCommandDeclaration kShow {{"show", "print ...", "qbx show ...", MakeCommand<CShowCommand>}};
class CCommandDeclaration {
public:
    explicit CCommandDeclaration(CCommandSpec spec);
};

template <class T>
std::unique_ptr<CCommand> MakeCommand()
{
    return std::make_unique<T>();
}

// Raises CUsageError unless the text is an item identifier in braces.
void CheckIdentifier(const std::string& text, const std::string& what);

// What runs before any command does its work (after the command line was
// read, never for help or a wrong command line): the caller's set-up.
using CommandSetUp = std::function<void()>;

// Reads the command line, runs the command (the command "info" when none is
// given) and returns the exit code. Errors are printed to the standard error.
int RunCommandLine(int argc, char** argv, const CommandSetUp& setUp);

}  // namespace qbxhost
