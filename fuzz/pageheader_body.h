// The body of the page header's fuzz target, shared with the ordinary test
// that replays the corpus: the first four bytes are the page number, the
// rest the format. Returns false when an invariant breaks: a percent sign
// in the text (every one starts a macro), or a text longer than the
// longest macro's expansion for each character of the format.
#pragma once

#include "components/pagesetter/PrntEngn.h"

#include "platform/wintypes/timetypes.h"
#include "plaintools/WinDateTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace pageheaderfuzz {

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    std::int32_t page = 0;
    if (size >= 4) {
        std::memcpy(&page, data, 4);
        data += 4;
        size -= 4;
    }
    const std::string format(reinterpret_cast<const char*>(data), size);
    const std::string text = CPrintEngine::ProcessPageHeaderFmtStr(format, page);
    const std::size_t longest =
        std::max({WinDateTime::GetDate(CDate(CTime::GetCurrentTime()), 0).size() + 8,
                  WinDateTime::GetTime(CTime::GetCurrentTime()).size() + 8, std::to_string(page).size(), std::size_t(1)});
    return text.find('%') == std::string::npos && text.size() <= format.size() * longest;
}

}  // namespace pageheaderfuzz
