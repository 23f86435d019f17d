// Internal to corestore's mail items: small text helpers, apart from
// wintools' (whose collections clash with the model's string lists).
#pragma once

#include <string>

namespace mailitems {

// The bytes a text takes in a node stream by the size estimates' rule.
inline unsigned StoredSize(const std::string& text)
{
    return static_cast<unsigned>(text.size()) + 4;
}

// A copy with every tab turned into a blank.
inline std::string TabsToSpaces(std::string text)
{
    for (char& c : text) {
        if (c == '\t')
            c = ' ';
    }
    return text;
}

// The display name of an e-mail column (wintools' GetEMailFieldName).
std::string EMailFieldName(int field);

}  // namespace mailitems
