// Sending a document by mail from another program, as the mail client's
// library does it: the request becomes a mailto: address that is handed to
// the running quillbox (HandOver.h), or that quillbox is started with when
// none runs. It carries no mail itself. On this desktop no program loads a
// mail library; these functions keep its logic for callers of our own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sendtolib {

inline constexpr unsigned long SUCCESS_SUCCESS = 0;
inline constexpr unsigned long MAPI_E_FAILURE = 2;
inline constexpr unsigned long MAPI_E_NOT_SUPPORTED = 26;

struct MapiRecipDesc {
    std::string name;
    std::string address;
};

struct MapiFileDesc {
    std::string pathName;
    std::string fileName;   // not used
};

// A message as a sending program describes it: a subject or a note text
// that is absent differs from an empty one.
struct MapiMessage {
    std::optional<std::string> subject;
    std::optional<std::string> noteText;
    std::vector<MapiRecipDesc> recipients;   // not used
    std::vector<MapiFileDesc> files;
};

// Copies the text; behind the offset white space, bytes 0x80 to 0xFF and,
// when asked, "?" and "&" become "%" and two upper-case hexadecimal digits.
std::string EscapeForMailto(const std::string& text, std::size_t offset, bool escapeQueryCharacters);

// "mailto:" with the subject, the note text and the files' paths (joined
// by "; ") as the parameters subject, body and x-att, each present when the
// message has it.
std::string MakeMailtoText(const MapiMessage& message);

// The registered mail command: the Exec value of the program's desktop entry
// (the first found in $XDG_DATA_HOME, then $XDG_DATA_DIRS); empty when there
// is none.
std::string GetRegisteredMailCommand();
// An Exec value split as the desktop entry's rules say, the field code %u
// or %U becoming the address and every other field code dropped; empty when
// it does not parse or holds no place for the address.
std::vector<std::string> ExpandMailCommand(const std::string& exec, const std::string& address);

// Hands the command's arguments to a running quillbox; with none running,
// starts the command (posix_spawn, no shell). True when one took it or it
// was started.
bool HandOverToProgram(const std::vector<std::string>& command);

// 0 once the request was handed over or started; 2 when the registered
// command is missing or unusable, or when nothing took it and nothing
// started. Only the message is read.
unsigned long MAPISendMail(std::uintptr_t session, std::uintptr_t parentWindow, const MapiMessage* message,
                           unsigned long flags, unsigned long reserved);

// A command line with "/mailto:" in it: from there on, white space and bytes
// above 0x7F are escaped, "?" and "&" stay; handed over as one argument of
// the registered command. Without "/mailto:" nothing happens.
void NewMail(const std::string& commandLine);
// Hands the command line over unchanged.
void ReadMail(const std::string& commandLine);

}  // namespace sendtolib
