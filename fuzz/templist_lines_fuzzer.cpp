// The lines of the list of temporary files: whatever a list file holds,
// reading never fails hard, and every line read writes back as one line that
// reads back the same.
#include "wintools/TempList_p.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : templist::SplitLines(text)) {
        templist::Entry entry;
        if (!templist::ParseLine(line, entry))
            continue;
        std::vector<std::string> written = templist::SplitLines(templist::FormatLine(entry.owner, entry.path));
        if (written.size() != 1)
            std::abort();
        templist::Entry back;
        if (!templist::ParseLine(written[0], back) || !(back.owner == entry.owner) || back.path != entry.path)
            std::abort();
    }
    return 0;
}
