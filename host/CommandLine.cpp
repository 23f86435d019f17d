#include "host/CommandLine.h"
#include "host/PasswordSource.h"

#include "host/TerminalText.h"
#include "plaintools/HelpText.h"

#include "corestore/tree/QBXID.h"
#include "foundation/QBXException.h"
#include "plaintools/ProgramInfo.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace qbxhost {

namespace {

constexpr const char* kProgram = "qbx";
constexpr const char* kDefaultCommand = "info";

std::vector<CCommandSpec>& GetDeclared()
{
    static std::vector<CCommandSpec> commands;
    return commands;
}

bool IsBraced(const std::string& text)
{
    return !text.empty() && text.front() == '{';
}

// CLI11's help with our words, and a usage line that shows which arguments
// may be left out.
class CHelpFormatter : public CLI::Formatter {
public:
    CHelpFormatter()
    {
        label("SUBCOMMAND", "COMMAND");
        label("Positionals", "Arguments");
        label("REQUIRED", "(required)");
        column_width(kHelpColumn);
    }
    // Where descriptions start; the help wraps at the terminal's usual
    // width and goes on there.
    static constexpr std::size_t kHelpColumn = 26;
    static constexpr std::size_t kHelpWidth = 80;

    std::string make_usage(const CLI::App* app, std::string name) const override
    {
        std::string usage = get_label("Usage") + ": " + name;
        if (!app->get_options([](const CLI::Option* opt) { return opt->nonpositional(); }).empty())
            usage += " [OPTIONS]";
        for (const CLI::Option* opt : app->get_options([](const CLI::Option* o) { return o->get_positional(); }))
            usage += " " + make_option_usage(opt);
        if (!app->get_subcommands({}).empty())
            usage += " [" + get_label("SUBCOMMAND") + "]";
        return usage + "\n";
    }

    // The usage line already says which arguments are required.
    std::string make_option_opts(const CLI::Option* opt) const override
    {
        return opt->get_positional() ? std::string() : CLI::Formatter::make_option_opts(opt);
    }
};

void PrintUsageError(const std::string& command, const std::string& message)
{
    std::string where = command.empty() ? std::string(kProgram) : std::string(kProgram) + " " + command;
    std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", where.c_str(), EscapeControls(message).c_str(), where.c_str());
}

// The sentence for a command line that CLI11 refused; the arguments left
// over name an unknown option or command before a missing one does.
std::string DescribeParseError(const CLI::ParseError& error, const CLI::App& app, bool bTopLevel)
{
    std::vector<std::string> extra = app.remaining();
    if (!extra.empty() && (dynamic_cast<const CLI::ExtrasError*>(&error) ||
                           dynamic_cast<const CLI::RequiredError*>(&error))) {
        const std::string& first = extra.front();
        // After "--" every word is an argument, an option's name too.
        if (first == "--" && extra.size() > 1)
            return "Unexpected argument: " + extra[1] +
                   (extra[1].size() > 1 && extra[1].front() == '-' ? " (options go before --)" : "");
        if (first.size() > 1 && first.front() == '-')
            return "Unknown option " + first;
        if (bTopLevel)
            return "unknown command '" + first + "'";
        return "Unexpected argument: " + first;
    }
    // CLI11 words a wrong number of values "NAME: ...".
    std::string message = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        std::string name = message.substr(0, message.find(':'));
        if (message.find("received") != std::string::npos)
            return name + " is given more than once";
        return "Missing value after " + name;
    }
    return message;
}

// A command line for the help, two blanks in: longer than the help's width,
// it goes on after a backslash, as a shell reads it; never inside quotes.
std::string ExampleLines(const std::string& example)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : example) {
        if (c == ' ' && !quoted) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            continue;
        }
        quoted ^= c == '\'';
        word += c;
    }
    if (!word.empty())
        words.push_back(word);
    std::string out;
    std::string line = " ";
    for (const std::string& w : words) {
        // Room for the blank and the backslash of a continuation.
        if (line.size() > 4 && line.size() + 1 + w.size() + 2 > CHelpFormatter::kHelpWidth) {
            out += line + " \\\n";
            line = "   ";
        }
        line += " " + w;
    }
    return out + line;
}

// The help of qbx or of one command, however it was asked for.
std::string MakeHelp(const CLI::App& app)
{
    std::string name = app.get_name();
    for (const CLI::App* pParent = app.get_parent(); pParent; pParent = pParent->get_parent())
        name = pParent->get_name() + " " + name;
    return WrapHelp(app.get_formatter()->make_help(&app, name, CLI::AppFormatMode::Normal), CHelpFormatter::kHelpWidth,
                    CHelpFormatter::kHelpColumn);
}

// "qbx help [COMMAND]".
int PrintHelpOf(const CLI::App& app, const std::string& topic)
{
    if (topic.empty()) {
        std::fputs(MakeHelp(app).c_str(), stdout);
        return kExitDone;
    }
    const CLI::App* pTopic = nullptr;
    try {
        pTopic = app.get_subcommand(topic);
    } catch (const CLI::OptionNotFound&) {
    }
    if (!pTopic) {
        PrintUsageError({}, "unknown command '" + topic + "'");
        return kExitUsage;
    }
    std::fputs(MakeHelp(*pTopic).c_str(), stdout);
    return kExitDone;
}

std::string ReadStandardInput()
{
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        text.append(buffer, n);
    if (std::ferror(stdin))
        throw CUsageError("Cannot read the standard input");
    return text;
}

std::string DescribeInvalidUtf8(const std::string& what, const std::string& text, std::size_t at)
{
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
    return what + " is not UTF-8: byte " + byte + " at offset " + std::to_string(at);
}

// Raises CUsageError for the first argument that is not UTF-8: every text
// the program keeps is UTF-8, and another encoding would be kept misread.
void CheckArgumentsAreUtf8(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        std::size_t at = FindInvalidUtf8(arg);
        if (at != std::string_view::npos)
            throw CUsageError(DescribeInvalidUtf8("Argument " + std::to_string(i), std::string(arg), at));
    }
}

std::string GetErrorText(const CQBXException& e)
{
    // What went wrong, without the source position of the raise.
    std::string text = e.GetDescription();
    if (!e.GetDetails().empty())
        text += (text.empty() ? "" : ": ") + e.GetDetails();
    return text;
}

}  // namespace

CCommandDeclaration::CCommandDeclaration(CCommandSpec spec)
{
    GetDeclared().push_back(std::move(spec));
}

CLI::Option* CCommandLine::DeclareDataFile(std::string& path, FileArgument kind)
{
    // An identifier is never a file: "qbx show {ID}" leaves the file out.
    // Nor is an argument that comes after one of the arguments declared
    // after FILE: in "qbx remind {ID} none" the "none" is the time.
    // (The parser checks a value before FILE takes it, and FILE's value
    // again once all are taken.)
    CLI::App* pApp = &m_App;
    const std::size_t before = pApp->get_options([](const CLI::Option* o) { return o->get_positional(); }).size();
    auto pFile = std::make_shared<CLI::Option*>(nullptr);
    auto notAnItem = CLI::Validator(
        [pApp, before, pFile](std::string& text) {
            if (IsBraced(text))
                return std::string("an identifier");
            if (*pFile && (*pFile)->count() > 0)
                return std::string();
            const auto positionals = pApp->get_options([](const CLI::Option* o) { return o->get_positional(); });
            for (std::size_t i = before + 1; i < positionals.size(); ++i)
                if (positionals[i]->count() > 0)
                    return std::string("after ") + positionals[i]->get_name();
            return std::string();
        },
        "", "");
    *pFile = kind == FileArgument::Required
                 ? m_App.add_option("FILE", path, "the data file")->type_name("")->check(notAnItem)->required()
                 : m_App.add_option("FILE", path, "the data file (default: Quillbox.wd3 in the data folder)")
                       ->type_name("")
                       ->check(notAnItem);
    return *pFile;
}

CLI::Option* CCommandLine::DeclareItem(std::string& id)
{
    return m_App.add_option("ID", id, "the item's identifier, in braces")->type_name("")->required();
}

CLI::Option* CCommandLine::DeclareItemOption(const std::string& names, std::string& id, const std::string& description)
{
    auto identifier = CLI::Validator(
        [](std::string& text) {
            try {
                CheckIdentifier(text, "");
            } catch (const CUsageError& e) {
                return std::string(e.what());
            }
            return std::string();
        },
        "", "");
    return m_App.add_option(names, id, description)->type_name("{ID}")->check(identifier);
}

CLI::Option* CCommandLine::DeclareTextOption(const std::string& names, std::string& text, const std::string& description)
{
    CLI::Option* pOption = m_App.add_option(names, text, description + " ('-': read from the standard input)");
    m_Completions.push_back([this, pOption, &text] {
        if (text != "-")
            return;
        if (m_bReadsInput)
            throw CUsageError("Only one value can be read from the standard input");
        m_bReadsInput = true;
        text = ReadStandardInput();
        // What "echo" and editors end the text with is no part of it.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::size_t at = FindInvalidUtf8(text);
        if (at != std::string::npos)
            throw CUsageError(
                DescribeInvalidUtf8("The text read from the standard input for " + pOption->get_name(), text, at));
    });
    return pOption;
}

CLI::Option* CCommandLine::DeclareRaw(bool& raw)
{
    return m_App.add_flag("--raw", raw, "print captions and texts byte for byte (control characters escaped otherwise)");
}

void CCommandLine::Complete()
{
    for (const auto& complete : m_Completions)
        complete();
}

void CheckIdentifier(const std::string& text, const std::string& what)
{
    // The form only; whether the data file holds the item is for the command.
    CQBXID id;
    if (!IsBraced(text) || !id.SetIDString(text))
        throw CUsageError((what.empty() ? std::string() : what + ": ") +
                          (text.empty() ? "an identifier in braces is needed, not an empty text"
                                        : "not an identifier in braces: " + text));
}

int RunCommandLine(int argc, char** argv, const CommandSetUp& setUp)
{
    CLI::App app("Quillbox's items in data files, from the command line, without a window.", kProgram);
    app.formatter(std::make_shared<CHelpFormatter>());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string(kProgram) + " (Quillbox) " + GetProductVersion(),
                         "print the version and exit");
    app.require_subcommand(0, 1);
    app.footer("Without FILE a command uses Quillbox.wd3 in the data folder, created when missing.\n"
               "Exit codes: 0 done, 1 the command failed, 2 the command line was wrong.\n"
               "'qbx help COMMAND' or 'qbx COMMAND --help' tells more about a command.\n"
               "\n"
               "Example:\n" +
               ExampleLines("qbx add notes.wd3 --kind note --text 'Prune in March'"));

    std::vector<CCommandSpec> specs = GetDeclared();
    CCommandSpec help {"help", "print the help of qbx or of one command", "qbx help add", nullptr};
    specs.push_back(help);
    std::sort(specs.begin(), specs.end(),
              [](const CCommandSpec& a, const CCommandSpec& b) { return std::string(a.name) < b.name; });

    struct CDeclared {
        CLI::App* pApp;
        std::unique_ptr<CCommandLine> pLine;
        std::unique_ptr<CCommand> pCommand;
    };
    std::vector<CDeclared> commands;
    std::string helpTopic;
    CLI::App* pHelp = nullptr;
    int passwordFd = -1;
    for (const CCommandSpec& spec : specs) {
        CLI::App* pSub = app.add_subcommand(spec.name, spec.summary);
        pSub->group("Commands");
        pSub->footer("Example:\n" + ExampleLines(spec.example));
        pSub->validate_positionals();
        if (!spec.make) {
            pSub->add_option("COMMAND", helpTopic, "the command to tell about")->type_name("");
            pHelp = pSub;
            continue;
        }
        CDeclared declared {pSub, std::make_unique<CCommandLine>(*pSub), spec.make()};
        declared.pCommand->Declare(*declared.pLine);
        pSub->add_option("--password-fd", passwordFd,
                         "read the password of an encrypted file from this open file descriptor (its first line) "
                         "instead of asking on the terminal")
            ->type_name("N")
            ->check(CLI::NonNegativeNumber);
        commands.push_back(std::move(declared));
    }

    // The deepest command that the parser took, or null.
    auto parsedCommand = [&app]() -> CLI::App* {
        std::vector<CLI::App*> parsed = app.get_subcommands();
        return parsed.empty() ? nullptr : parsed.front();
    };
    try {
        CheckArgumentsAreUtf8(argc, argv);
    } catch (const CUsageError& e) {
        bool bCommand = argc > 1 && std::any_of(commands.begin(), commands.end(), [argv](const CDeclared& declared) {
            return declared.pApp->get_name() == argv[1];
        });
        PrintUsageError(bCommand ? argv[1] : std::string(), e.what());
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The help of the command given (or of its deepest part), or of qbx.
        CLI::App* pSub = parsedCommand();
        for (std::vector<CLI::App*> parts; pSub && !(parts = pSub->get_subcommands()).empty();)
            pSub = parts.front();
        std::fputs(MakeHelp(pSub ? *pSub : app).c_str(), stdout);
        return kExitDone;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return kExitDone;
    } catch (const CLI::ParseError& e) {
        CLI::App* pSub = parsedCommand();
        PrintUsageError(pSub ? pSub->get_name() : std::string(),
                        DescribeParseError(e, pSub ? *pSub : app, pSub == nullptr));
        return kExitUsage;
    }

    CLI::App* pSub = parsedCommand();
    if (pSub && pSub == pHelp)
        return PrintHelpOf(app, helpTopic);
    std::string name = pSub ? pSub->get_name() : std::string(kDefaultCommand);
    auto found = std::find_if(commands.begin(), commands.end(),
                              [&name](const CDeclared& declared) { return declared.pApp->get_name() == name; });
    if (found == commands.end()) {
        PrintUsageError({}, "unknown command '" + name + "'");
        return kExitUsage;
    }
    CCommand* pCommand = found->pCommand.get();
    try {
        found->pLine->Complete();
        pCommand->Check();
    } catch (const CUsageError& e) {
        PrintUsageError(name, e.what());
        return kExitUsage;
    }
    SetPasswordFd(passwordFd);
    try {
        if (setUp)
            setUp();
        const int code = pCommand->Run();
        // What the command printed may still wait in the buffer: a full
        // disk or a closed pipe is told, not taken for success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            const int error = errno;
            std::fprintf(stderr, "%s: cannot write to the standard output: %s\n", kProgram, std::strerror(error));
            return kExitFailed;
        }
        return code;
    } catch (const CQBXException& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, EscapeControls(GetErrorText(e), LineBreaks::Keep).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, EscapeControls(e.what(), LineBreaks::Keep).c_str());
    }
    return kExitFailed;
}

}  // namespace qbxhost
