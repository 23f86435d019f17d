// A signature's status lines ("*** ... Signature Status: good", the signer,
// when signed and when verified), kept in a received text after what was
// signed, where the reader sees them.
#pragma once

#include <ctime>
#include <string>

class CMsgData;

namespace signaturelines {

// The lines, each after CR LF, the last ending in CR LF; kind is "PGP" or
// "S/MIME". A time of 0 is left empty.
std::string Compose(const std::string& kind, const std::string& status, const std::string& signer,
                    std::time_t signedAt, std::time_t verifiedAt);
// Moves the text from the offset on (lines after an RTF document's end)
// into the document, as its last paragraphs.
void MoveIntoRtf(std::string& rtf, size_t from);
// The lines after an HTML body's text.
void AppendToHtml(std::string& html, const std::string& lines);
// Lines the program adds after a received body's text (a signature's
// status, a notice), in the body's own kind.
void AppendToBody(CMsgData& data, const std::string& lines);

}  // namespace signaturelines
