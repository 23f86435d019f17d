/*
 * Turns a mailto link into a compose request: addresses, subject, body and attachment paths. The
 * text is split at "?", "&" and "=" while still escaped, and only then is each piece decoded, so
 * an escaped "%26" inside a value does not end its field. Repeated address fields add up, whereas
 * a later subject replaces an earlier one.
 */
#include "servers/sendto/MailtoRequest.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/hexdigit.h"

#include <algorithm>
#include <cctype>

namespace sendtolib {
namespace {

// Percent escapes decoded; a "%" that starts none stays as it is, since the
// mail library's own escaping leaves "%" alone. Bytes that are not UTF-8
// came from the legacy code page.
std::string Decode(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie within the text, so "%4" at its end and "%2G" are copied as they
        // stand, while "%41" gives 4 * 16 + 1 = 65, "A".
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            bytes += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    // Converted only once all bytes are together, since one character may span several escapes, as
    // in "%C3%A9".
    return StoredBytesToUtf8(bytes);
}

std::string Lower(std::string text)
{
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

void AddAddresses(std::string& field, const std::string& addresses)
{
    if (addresses.empty())
        return;
    field += (field.empty() ? "" : ", ") + addresses;
}

std::string LocalPath(const std::string& path)
{
    // "file://" with no host or "localhost"; the path is decoded already.
    for (const char* prefix : {"file://localhost/", "file:///"}) {
        const std::string p = prefix;
        if (Lower(path.substr(0, p.size())) == p)
            return path.substr(p.size() - 1);
    }
    return path;
}

}  // namespace

bool IsMailtoText(const std::string& text)
{
    const std::string head = Lower(text.substr(0, 8));
    return head.rfind("mailto:", 0) == 0 || head == "/mailto:";
}

std::optional<ComposeRequest> ParseMailto(const std::string& text)
{
    if (!IsMailtoText(text))
        return std::nullopt;
    const std::string rest = text.substr(text[0] == '/' ? 8 : 7);
    const std::size_t query = rest.find('?');
    ComposeRequest request;
    AddAddresses(request.to, Decode(rest.substr(0, query)));
    if (query == std::string::npos)
        return request;
    std::size_t at = query + 1;
    // The last field sets `at` to size + 1, which ends the loop. A trailing "&" only yields an
    // empty field, which is skipped.
    while (at <= rest.size()) {
        std::size_t end = rest.find('&', at);
        if (end == std::string::npos)
            end = rest.size();
        const std::string field = rest.substr(at, end - at);
        at = end + 1;
        if (field.empty())
            continue;
        const std::size_t equals = field.find('=');
        // One field without "=" or without a name rejects the whole link, not just that field.
        if (equals == std::string::npos || equals == 0)
            return std::nullopt;
        const std::string name = Lower(Decode(field.substr(0, equals)));
        const std::string value = Decode(field.substr(equals + 1));
        if (name == "to")
            AddAddresses(request.to, value);
        else if (name == "cc")
            AddAddresses(request.cc, value);
        else if (name == "bcc")
            AddAddresses(request.bcc, value);
        else if (name == "subject")
            request.subject = value;
        else if (name == "body")
            request.body += (request.body.empty() ? "" : "\r\n") + value;
        else if (name == "attach" || name == "attachment") {
            if (!value.empty())
                request.attachments.push_back(LocalPath(value));
        } else if (name == "x-att") {
            std::size_t from = 0;
            // Paths are parted by a semicolon and a space, so a lone ";" stays part of a name. For
            // "a; b" the cuts fall at 1 and 4, giving "a" and "b"; `from` then becomes 6 and the
            // loop ends.
            while (from <= value.size()) {
                std::size_t cut = value.find("; ", from);
                if (cut == std::string::npos)
                    cut = value.size();
                if (cut > from)
                    request.attachments.push_back(LocalPath(value.substr(from, cut - from)));
                from = cut + 2;
            }
        }
        // Other headers (in-reply-to, keywords...) are not asked for.
    }
    return request;
}

}  // namespace sendtolib
