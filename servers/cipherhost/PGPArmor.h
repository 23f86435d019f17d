// Finds the armoured PGP blocks in a text (received mail, a note): encrypted
// or signed messages and clear-signed texts, each from its first dash to the
// last dash of its end line. Everything else is plain text that decoding
// passes through unchanged. Pure; any thread.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct PGPArmorSection {
    enum class Kind {
        Plain,          // not PGP data
        Message,        // "-----BEGIN PGP MESSAGE-----" to its end line
        SignedMessage,  // a clear-signed text with its signature block
    };
    Kind kind = Kind::Plain;
    size_t offset = 0;
    size_t length = 0;
};

// The sections of the text in order; together they cover it exactly, and no
// section is empty. A block counts only when its header line starts a line
// and its end line follows; one without an end is plain text.
std::vector<PGPArmorSection> SplitPGPArmor(std::string_view text);
