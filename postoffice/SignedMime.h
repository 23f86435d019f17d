// The two parts of a PGP/MIME signed message (multipart/signed whose
// protocol is application/pgp-signature): the signed entity as the
// signature covers it, its line ends made CR LF, and the signature's bytes.
#pragma once

#include <string>

namespace signedmime {

struct Parts {
    std::string content;     // the first part with its headers, as it stood
    std::string signature;   // the second part's body
};

// True when the top-level Content-Type value names such a message.
bool IsPGPSigned(const std::string& contentType);
// Splits the whole MIME text of such a message; false when its structure
// (boundary, two parts, the close delimiter) is not there.
bool Split(const std::string& contentType, const std::string& mime, Parts& parts);

}  // namespace signedmime
