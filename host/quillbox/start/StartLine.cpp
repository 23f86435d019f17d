/*
 * Splits the command line into Qt's options, the program's own switches and an ordered list of
 * requests. ParseStartLine first takes out what IsQtOption recognises, then checks the rest for
 * unknown options, and only then lets QCommandLineParser read it. Each remaining argument becomes
 * a mailto: text, an absolute path or an unchanged URL, in a form that another process can use.
 * Nothing is opened or printed here: a refusal is returned in the error field, which the caller
 * must look at before the other fields.
 */
#include "host/quillbox/start/StartLine.h"

#include "servers/sendto/MailtoRequest.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <algorithm>

namespace quillbox {
namespace {

// Qt's options as QGuiApplication and QApplication take them: with a value,
// and alone.
const char* const kQtWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display",
                                    "geometry", "title", "name", "qmljsdebugger"};
// These match only without a value: "-reverse=1" is not taken as Qt's and is refused later as
// unknown.
const char* const kQtAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its dashes and value, when it is one of Qt's.
bool IsQtOption(const std::string& argument, bool& takesValue, bool& joined)
{
    if (argument.size() < 2 || argument[0] != '-')
        return false;
    // One dash or two make no difference, so "-style" and "--style" both give "style". For "--"
    // the name is empty and matches nothing, which leaves it for the parser.
    std::string name = argument.substr(argument[1] == '-' ? 2 : 1);
    const std::size_t equals = name.find('=');
    joined = equals != std::string::npos;
    if (joined)
        name.resize(equals);
    // The two flags tell the caller whether to take the next argument as well: "-style=fusion" has
    // its value joined, while "-style" has it in the following argument.
    takesValue = std::any_of(std::begin(kQtWithValue), std::end(kQtWithValue), [&](const char* n) { return name == n; });
    return takesValue || (!joined && std::any_of(std::begin(kQtAlone), std::end(kQtAlone),
                                                 [&](const char* n) { return name == n; }));
}

}  // namespace

std::string GetStartUsage()
{
    return "Usage: quillbox [options] [FILE | URL | mailto:ADDRESS]...\n"
           "\n"
           "The desktop program of Quillbox. Without arguments it opens the default\n"
           "data file of the data folder (made when missing). A data file (a path or\n"
           "a file: URL) is opened instead; a mailto: address opens a new e-mail.\n"
           "When quillbox runs already for this user, the arguments go to it.\n"
           "\n"
           "Options:\n"
           "  --compose [URI]  a new e-mail, from the mailto: address when given\n"
           "  --version        the version\n"
           "  -h, --help       this text\n"
           "Qt's options (-platform NAME, -style NAME, -session ID, -reverse,\n"
           "--qwindowgeometry GEOMETRY, ...) are taken as Qt takes them.\n";
}

StartLine ParseStartLine(const std::vector<std::string>& arguments, const std::string& currentFolder)
{
    StartLine line;
    // The program's name has to come first, as Qt skips the first entry; an empty argument list
    // gets a fixed name.
    line.qtArguments.push_back(arguments.empty() ? std::string("quillbox") : arguments[0]);
    QStringList ours = {QStringLiteral("quillbox")};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        bool takesValue = false;
        bool joined = false;
        if (IsQtOption(arguments[i], takesValue, joined)) {
            line.qtArguments.push_back(arguments[i]);
            if (takesValue && !joined) {
                if (i + 1 >= arguments.size()) {
                    line.error = "the option '" + arguments[i] + "' needs a value";
                    return line;
                }
                // The value is taken whatever it looks like and the index moves past it, so that
                // "fusion" in "-style fusion" is not read as a file to open.
                line.qtArguments.push_back(arguments[++i]);
            }
            continue;
        }
        ours.push_back(QString::fromStdString(arguments[i]));
    }
    QCommandLineParser parser;
    // Without this mode "-help" would be read as the short options h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption compose(QStringLiteral("compose"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(compose);
    parser.addPositionalArgument(QStringLiteral("files"), QString());
    // An option of neither kind is named as it was typed.
    for (qsizetype i = 1; i < ours.size() && ours[i] != QStringLiteral("--"); ++i) {
        const QString& argument = ours[i];
        // The texts must match whole, so "--version=1" is refused as well. A new option has to be
        // added both here and to the parser. The loop ends at "--", which lets a file named
        // "-odd.qbx" be given after it.
        static const QStringList known = {QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-help"),
                                          QStringLiteral("--version"), QStringLiteral("-version"),
                                          QStringLiteral("--compose"), QStringLiteral("-compose")};
        // A single dash is let through, since the parser treats it as a positional argument.
        if (argument.size() > 1 && argument[0] == QLatin1Char('-') && !known.contains(argument)) {
            line.error = "unknown option '" + argument.toStdString() + "'";
            return line;
        }
    }
    // parse() reports a failure to the caller, where process() would print and end the program
    // itself.
    if (!parser.parse(ours)) {
        line.error = parser.errorText().toLower().toStdString();
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    bool composed = false;
    for (const QString& argument : parser.positionalArguments()) {
        const std::string text = argument.toStdString();
        if (sendtolib::IsMailtoText(text)) {
            line.requests.push_back(text);
            composed = true;
            continue;
        }
        const QUrl url(argument);
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            // A URL that names no local file goes on as it is, to be refused
            // with a message.
            const bool here = url.host().isEmpty() || url.host() == QStringLiteral("localhost");
            const QString local = url.isLocalFile() && here ? url.toLocalFile() : QString();
            line.requests.push_back(local.isEmpty() ? text : QDir::cleanPath(local).toStdString());
        } else if (argument.contains(QStringLiteral("://"))) {
            line.requests.push_back(text);
        } else {
            // From "/home/u/docs", "../b.qbx" becomes "/home/u/b.qbx"; a path that is absolute
            // already ignores the folder.
            line.requests.push_back(
                QDir::cleanPath(QDir(QString::fromStdString(currentFolder)).absoluteFilePath(argument)).toStdString());
        }
    }
    // The option takes no value of its own: in "--compose mailto:x" the address arrives as a
    // positional argument and has been added already. Without an address a bare "mailto:" goes
    // last, so files on the same line are opened before the message is made.
    if (parser.isSet(compose) && !composed)
        line.requests.push_back("mailto:");
    return line;
}

}  // namespace quillbox
