/*
 * Feeds the bytes to the listing parser once per format, then to the address parser, and returns
 * false at the first promise that does not hold. Input a parser refuses passes; what it accepts is
 * checked against the bytes themselves.
 */
#include "fuzz/remotelisting_exercise.h"

#include "widgetkit/FileFromRemoteSiteDlg.h"
#include "widgetkit/RemoteListing.h"

#include <algorithm>
#include <string>

bool ExerciseRemoteListing(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One more than the newlines: "a\nb" has two lines. A trailing newline makes the bound one too
    // high, which only loosens it.
    const std::size_t nLines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (bool bMlsd : {true, false}) {
        const remotelisting::CListing listing = remotelisting::ParseListing(bytes, bMlsd, 1781524800);
        // A line may give an entry or count as unreadable, not both.
        if (listing.entries.size() + static_cast<std::size_t>(listing.nUnreadable) > nLines)
            return false;
        for (const remotelisting::CEntry& entry : listing.entries) {
            if (!remotelisting::IsPlainName(entry.name) || bytes.find(entry.name) == std::string::npos)
                return false;
            const std::string shown = remotelisting::ShownName(entry.name);
            if (remotelisting::ShownName(shown) != shown)
                return false;
            // Spaces that group the digits are taken out first, so "1 234" compares as "1234".
            std::string digits = remotelisting::FormatSize(entry.size);
            digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
            if (digits != std::to_string(entry.size))
                return false;
        }
    }
    // The same bytes as a server address typed into the remote-site dialog.
    CRemoteAddress address;
    if (ParseRemoteAddress(bytes, address)) {
        if (address.host.empty() || bytes.find(address.host) == std::string::npos || address.port < 0 ||
            address.port > 65535 || address.host.find_first_of(" \t\r\n@") != std::string::npos ||
            (!address.path.empty() && address.path[0] != '/'))
            return false;
    }
    return true;
}
