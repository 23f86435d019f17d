// Implementation only, not part of mailwire's face: what the sessions, the
// fuzz target and the tests need of messages beyond the public operations,
// and the text helpers that the MIME code shares with them.
#pragma once

#include "platform/mailwire/mailwire.h"

#include <string>
#include <string_view>
#include <vector>

namespace mailwire::detail {

// The most bytes a message or an attachment may hold.
constexpr std::size_t kMaxMessageBytes = 512u * 1024 * 1024;

struct MessageAccess {
    // Replaces the message by the one in the bytes. With keepBytes the bytes
    // become its MIME text; without, the MIME text is written anew when asked.
    static HRESULT Load(CBRnMessage& message, std::string bytes, bool keepBytes);
    // A new message read from the bytes, as Load reads it; null on failure.
    static HRESULT Load(std::unique_ptr<CBRnMessage>& message, std::string bytes, bool keepBytes);

    struct Envelope {
        std::string sender;                   // a bare address
        std::vector<std::string> recipients;  // To, CC and BCC, each once
    };
    // The bytes to send (CR LF line ends, never a BCC header) and the
    // envelope. Afterwards the message's MIME text is those bytes. On failure
    // the error says why.
    static HRESULT PrepareForSending(CBRnMessage& message, bool eightBit, std::string& bytes,
                                     Envelope& envelope, std::string& error);

    // Defined where messages are implemented.
    struct Internals;
};

// GMime is set up once per process, on first use.
void EnsureGMime();

// Text of a charset (a MIME name; empty when unknown) as UTF-8. Bytes that do
// not fit the charset are read as UTF-8 when they are valid UTF-8, else in
// the legacy code page.
std::string CharsetToUtf8(std::string_view bytes, const std::string& charset);
// The same; bytes that need no conversion are kept, not copied.
std::string CharsetToUtf8(std::string&& bytes, const std::string& charset);

// Only the last component of a name: no folder, no drive, no control
// characters; "." and ".." give an empty name.
std::string MakeBareFileName(std::string_view name);

// CR LF, a lone CR and a lone LF all become CR LF.
std::string ToCrLf(std::string_view text);

}  // namespace mailwire::detail
