// Reads arbitrary bytes as the text of an item identifier (as settings and
// clipboard texts hold them). A text that reads must be the braced form and
// write back as its upper-case self; one that does not must leave the null
// identifier.
#include "corestore/tree/QBXID.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    CQBXID id;
    id.Create();
    if (!id.SetIDString(text)) {
        if (!id.IsNull())
            std::abort();
        return 0;
    }
    // The reader stops at a zero byte, as the platform's did.
    std::string read = text.substr(0, text.find('\0'));
    std::string upper;
    for (char c : read)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (read.size() != 38 || id.GetIDString() != upper)
        std::abort();
    return 0;
}
