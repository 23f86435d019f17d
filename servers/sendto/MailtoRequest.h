// A request to compose a message, read from a mailto: address (RFC 6068):
// the addresses of the path and of "to", "cc" and "bcc", the subject and
// body, and the files the address names ("attach", "attachment" and the
// list of "x-att", whose paths are joined by "; "). Also the form that
// starts with "/mailto:". Nothing here is sent or read from the disk.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sendtolib {

struct ComposeRequest {
    std::string to;   // addresses joined by ", "
    std::string cc;
    std::string bcc;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;   // paths as the address names them
    bool operator==(const ComposeRequest&) const = default;
};

// Whether the text is a compose request at all (its scheme), parsed or not.
bool IsMailtoText(const std::string& text);
// The request; nothing when the text is not a mailto: address or a header
// lacks its name or its "=". A "%" that starts no escape stays a "%".
std::optional<ComposeRequest> ParseMailto(const std::string& text);

}  // namespace sendtolib
