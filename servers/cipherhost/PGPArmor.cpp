/*
 * Splits a text into plain stretches and armoured PGP blocks in one forward pass. SplitPGPArmor
 * looks for a header, asks an EndFinder for the matching end line, and emits the plain text before
 * the block and then the block itself. A header with no end is stepped over and stays part of the
 * plain stretch around it. Sections are offsets into the caller's text; nothing is copied.
 */
#include "servers/cipherhost/PGPArmor.h"

#include <string>

namespace {

constexpr std::string_view kMessageBegin = "-----BEGIN PGP MESSAGE-----";
constexpr std::string_view kMessageEnd = "-----END PGP MESSAGE-----";
constexpr std::string_view kSignedBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignatureBegin = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kSignatureEnd = "-----END PGP SIGNATURE-----";

// Tests the start of the line only: a quoted "> -----BEGIN PGP MESSAGE-----" fails, while trailing
// characters after the marker do not matter.
bool StartsLineWith(std::string_view text, size_t at, std::string_view marker)
{
    return (at == 0 || text[at - 1] == '\n') && text.substr(at, marker.size()) == marker;
}

// The first line at or after from that starts with the marker, or npos.
size_t FindLine(std::string_view text, size_t from, std::string_view marker)
{
    while (from < text.size()) {
        size_t at = text.find(marker, from);
        if (at == std::string_view::npos)
            return at;
        if (StartsLineWith(text, at, marker))
            return at;
        // A hit in the middle of a line is no match, so the search resumes one character further
        // on.
        from = at + 1;
    }
    return std::string_view::npos;
}

// Remembers its last answer, so that many header lines before one distant
// end line (or none) do not make the scan quadratic. The searches of one
// scan start at increasing positions.
struct EndFinder {
    std::string_view marker;
    size_t lastFrom = std::string_view::npos;
    size_t lastFound = std::string_view::npos;   // npos: none at or after lastFrom

    // The answer is reused while from lies between the last start and the last hit. If a search
    // from 100 found 500, one from 300 is answered with 500 at once, and one from 600 searches
    // again. A search that found nothing holds for every later start.
    size_t Find(std::string_view text, size_t from)
    {
        if (lastFrom != std::string_view::npos && from >= lastFrom &&
            (lastFound == std::string_view::npos || from <= lastFound))
            return lastFound;
        lastFrom = from;
        lastFound = FindLine(text, from, marker);
        return lastFound;
    }
};

}  // namespace

std::vector<PGPArmorSection> SplitPGPArmor(std::string_view text)
{
    std::vector<PGPArmorSection> sections;
    EndFinder messageEnd{kMessageEnd};
    EndFinder signatureBegin{kSignatureBegin};
    EndFinder signatureEnd{kSignatureEnd};
    // Start of the text not yet put into a section; it moves only when a block is accepted.
    size_t plainStart = 0;
    size_t at = 0;
    auto addPlainUpTo = [&](size_t end) {
        if (end > plainStart)
            sections.push_back({PGPArmorSection::Kind::Plain, plainStart, end - plainStart});
    };
    while (at < text.size()) {
        // The common prefix finds both kinds of header. Other armour, such as a lone signature,
        // matches neither test below and stays plain.
        size_t candidate = text.find("-----BEGIN PGP ", at);
        if (candidate == std::string_view::npos)
            break;
        size_t blockEnd = std::string_view::npos;
        PGPArmorSection::Kind kind = PGPArmorSection::Kind::Plain;
        if (StartsLineWith(text, candidate, kMessageBegin)) {
            size_t end = messageEnd.Find(text, candidate + kMessageBegin.size());
            if (end != std::string_view::npos) {
                blockEnd = end + kMessageEnd.size();
                kind = PGPArmorSection::Kind::Message;
            }
        } else if (StartsLineWith(text, candidate, kSignedBegin)) {
            // A signed text needs two further lines in order: the signature's header, then the
            // signature's end after that header. If either is missing, the block does not count.
            size_t signature = signatureBegin.Find(text, candidate + kSignedBegin.size());
            size_t end = signature == std::string_view::npos
                             ? signature
                             : signatureEnd.Find(text, signature + kSignatureBegin.size());
            if (end != std::string_view::npos) {
                blockEnd = end + kSignatureEnd.size();
                kind = PGPArmorSection::Kind::SignedMessage;
            }
        }
        if (blockEnd == std::string_view::npos) {
            // Moving past the first dash keeps the same header from being found again, yet a
            // complete block further on is still seen.
            at = candidate + 1;
            continue;
        }
        addPlainUpTo(candidate);
        sections.push_back({kind, candidate, blockEnd - candidate});
        // The line break after the end line belongs to the next plain section. "Hi", a line break,
        // a message block, a line break and "Bye" give a plain section of 3 characters, the
        // message at offset 3, and a plain section of 4.
        plainStart = at = blockEnd;
    }
    addPlainUpTo(text.size());
    return sections;
}
