// Escaped texts read from settings files: unescaping never grows a text,
// and every text without zero bytes survives writing and reading back.
#include "fuzz/fuzz_check.h"
#include "plaintools/IniEscape.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    for (bool commands : {false, true}) {
        std::string read = text;
        FormatStringFromReadINI(read, commands);
        Check(read.size() <= text.size());

        std::string written = text;
        FormatStringForWriteToINI(written, commands);
        FormatStringFromReadINI(written, commands);
        Check(written == text);
    }
    return 0;
}
