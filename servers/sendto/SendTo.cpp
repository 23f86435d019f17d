/*
 * Turns a message or a command line into a list of arguments and gives it to a running receiver
 * or, when none runs, to a new process. MAPISendMail builds the mailto text, sets it into the Exec
 * value of the desktop entry and passes the result to HandOverToProgram; NewMail and ReadMail
 * split their command line themselves and join at that last step. An empty string or vector stands
 * for "nothing usable" and travels on until a test for an empty command stops it. The environment
 * and the desktop entry are read again for each MAPISendMail.
 */
#include "servers/sendto/SendTo.h"

#include "platform/fsutil/filesystem.h"
#include "servers/sendto/HandOver.h"

#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/types.h>

extern char** environ;

namespace sendtolib {
namespace {

bool IsMailtoSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An empty result stands for a failed open, a failed read, an oversized file and an empty file
// alike; GetRegisteredMailCommand then tries the next folder.
std::string ReadWholeFile(const std::string& path)
{
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0)
        return {};
    std::uint64_t size = 0;
    // A desktop entry is a few lines; anything larger is not one.
    if (file->GetSize(&size) != 0 || size > 1 << 20)
        return {};
    std::string bytes(size, '\0');
    std::size_t read = 0;
    if (file->ReadAt(0, bytes.data(), bytes.size(), &read) != 0)
        return {};
    // The read may deliver fewer bytes than the size promised; without the cut the rest would stay
    // as zero bytes.
    bytes.resize(read);
    return bytes;
}

// The Exec value of the [Desktop Entry] group, as written (escapes of the
// string type resolved); empty when there is none.
std::string ReadExec(const std::string& entry)
{
    std::istringstream lines(entry);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        // Any other group header switches the search off, so an Exec line under [Desktop Action
        // New] is not taken.
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || line.rfind("Exec", 0) != 0)
            continue;
        // Only blanks may stand between the key and its "=": "Exec = q %U" stops at index 5 and is
        // accepted, "ExecStart=q" stops at the "S" and is skipped.
        std::size_t at = 4;
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size() || line[at] != '=')
            continue;
        std::string value = line.substr(at + 1);
        value.erase(0, value.find_first_not_of(' '));
        std::string resolved;
        // Only the string type's escapes are undone here, quoting is left to SplitArguments. So
        // a\\$b inside double quotes in the file becomes a\$b here and a$b there. A lone backslash
        // at the end stays.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                const char next = value[++i];
                resolved += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
            } else {
                resolved += value[i];
            }
        }
        return resolved;
    }
    return {};
}

// Splits by blanks, honouring double quotes (inside them a backslash
// escapes '"', '`', '$' and '\'); nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitArguments(const std::string& text)
{
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from current, so that "" in quotes yields an empty argument while a run of blanks
    // yields none.
    bool inArgument = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A quote may open in the middle of an argument: a"b c"d becomes the one argument ab cd.
        if (c == '"') {
            inArgument = true;
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size() && std::string("\"`$\\").find(text[i + 1]) != std::string::npos)
                    current += text[++i];
                else if (text[i] == '"') {
                    closed = true;
                    break;
                } else
                    current += text[i];
            }
            if (!closed)
                return std::nullopt;
        } else if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

// The order is the precedence: the user's folder comes first. Relative paths are skipped, and an
// empty XDG_DATA_DIRS counts as unset.
std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home == '/')
        folders.push_back(home);
    else if (const char* user = std::getenv("HOME"); user && *user == '/')
        folders.push_back(std::string(user) + "/.local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::istringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ':'))
        if (!part.empty() && part[0] == '/')
            folders.push_back(part);
    return folders;
}

}  // namespace

std::string EscapeForMailto(const std::string& text, std::size_t offset, bool escapeQueryCharacters)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::size_t start = std::min(offset, text.size());
    std::string out = text.substr(0, start);
    for (std::size_t i = start; i < text.size(); ++i) {
        // The unsigned value is needed for the range test and for the shift: 0xE9 gives the digits
        // at 14 and 9, "%E9", where a negative char would index outside the table.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsMailtoSpace(c) || c >= 0x80 || (escapeQueryCharacters && (c == '?' || c == '&'))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string MakeMailtoText(const MapiMessage& message)
{
    std::string text = "mailto:";
    bool first = true;
    auto add = [&](const char* name, const std::string& value) {
        text += first ? "?" : "&";
        first = false;
        text += name;
        text += EscapeForMailto(value, 0, true);
    };
    // Presence decides, not length: an empty subject still writes "subject=".
    if (message.subject)
        add("subject=", *message.subject);
    if (message.noteText)
        add("body=", *message.noteText);
    if (!message.files.empty()) {
        std::string paths;
        for (std::size_t i = 0; i < message.files.size(); ++i)
            paths += (i == 0 ? "" : "; ") + message.files[i].pathName;
        add("x-att=", paths);
    }
    return text;
}

std::vector<std::string> ExpandMailCommand(const std::string& exec, const std::string& address)
{
    // Splitting comes before the address is put in, so blanks or quotes in the address cannot
    // break it into several arguments.
    const auto arguments = SplitArguments(exec);
    if (!arguments || arguments->empty())
        return {};
    std::vector<std::string> command;
    bool placed = false;
    for (const std::string& argument : *arguments) {
        // Only a field code that is a whole argument receives the address, and only the first one
        // does. Inside a longer argument %u is removed like the other codes and does not count as
        // a place.
        if (argument == "%u" || argument == "%U") {
            if (!placed)
                command.push_back(address);
            placed = true;
            continue;
        }
        std::string expanded;
        bool dropped = false;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            // A "%" as the last character has no code behind it and is copied.
            if (argument[i] != '%' || i + 1 >= argument.size()) {
                expanded += argument[i];
                continue;
            }
            const char code = argument[++i];
            if (code == '%')
                expanded += '%';
            else if (std::string("fFuUdDnNickvm").find(code) != std::string::npos)
                dropped = argument.size() == 2;   // a field code standing alone leaves no argument
            else
                return {};
        }
        if (!dropped)
            command.push_back(expanded);
    }
    return placed ? command : std::vector<std::string>();
}

std::string GetRegisteredMailCommand()
{
    for (const std::string& folder : DataFolders()) {
        // The first entry with any content decides, even when it has no Exec line; later folders
        // are not asked then.
        const std::string entry = ReadWholeFile(folder + "/applications/" QBX_APP_ID ".desktop");
        if (!entry.empty())
            return ReadExec(entry);
    }
    return {};
}

bool HandOverToProgram(const std::vector<std::string>& command)
{
    if (command.empty())
        return false;
    // Receivers get the arguments without the program name. The test for an empty command above
    // must come first, since begin() + 1 needs an element.
    const std::vector<std::string> texts(command.begin() + 1, command.end());
    // This starting value also holds when the offer throws, so the command is started in that case
    // too.
    HandOverResult result = HandOverResult::NoListing;
    try {
        result = OfferToReceivers(GetHandOverFolder(), texts);
    } catch (const std::runtime_error&) {
        // A folder that is not ours is no running program to trust.
    }
    if (result == HandOverResult::Taken)
        return true;
    // Receivers were there but none took the request, so it ends here instead of starting a second
    // program.
    if (result == HandOverResult::Dropped)
        return false;
    // The pointers lead into the strings of command, which outlives the call; the list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // A name without a slash is searched along PATH. Zero says that the process was started, not
    // how it ended.
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

unsigned long MAPISendMail(std::uintptr_t, std::uintptr_t, const MapiMessage* message, unsigned long, unsigned long)
{
    if (!message)
        return MAPI_E_FAILURE;
    const std::vector<std::string> command = ExpandMailCommand(GetRegisteredMailCommand(), MakeMailtoText(*message));
    if (command.empty())
        return MAPI_E_FAILURE;
    return HandOverToProgram(command) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

void NewMail(const std::string& commandLine)
{
    const std::size_t at = commandLine.find("/mailto:");
    if (at == std::string::npos)
        return;
    // Text in front of the offset is copied unchanged, so the same position still marks the
    // address in the escaped string.
    const std::string escaped = EscapeForMailto(commandLine, at, false);
    // In front of the address the command line keeps its own arguments.
    auto arguments = SplitArguments(escaped.substr(0, at));
    if (!arguments)
        return;
    // Added after the splitting, so a quote inside the address stays an ordinary character.
    arguments->push_back(escaped.substr(at));
    HandOverToProgram(*arguments);
}

// Quotes are resolved before the hand-over, and a command line with an open quote is ignored.
void ReadMail(const std::string& commandLine)
{
    if (auto arguments = SplitArguments(commandLine))
        HandOverToProgram(*arguments);
}

}  // namespace sendtolib
