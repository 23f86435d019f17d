// The body of the date scanner's fuzz target, shared with the ordinary test
// that replays the corpus. The first byte picks a short layout, the rest is
// the typed text. Returns false when an invariant breaks: the cursor leaves
// the text, or a date that is not a real one comes back.
#pragma once

#include "platform/wintypes/userlocale.h"
#include "plaintools/WinDateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace scandatefuzz {

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    static const char* const kLayouts[][3] = {
        {"0", "M/d/yyyy", "/"}, {"1", "dd.MM.yy", "."}, {"1", "dd-MMM-yy", "-"}, {"2", "yyyy-MM-dd", "-"},
        {"0", "m/d/yy", "/"},   {"1", "d/M/yyyy", "/"}, {"2", "yy MMM d", " "},  {"1", "d. MMM. yyyy", "."},
    };
    if (size == 0)
        return true;
    const auto& layout = kLayouts[data[0] % 8];
    CFixedUserLocale locale;
    locale.m_nDateOrder = layout[0][0] - '0';
    locale.m_strShortDate = layout[1];
    locale.m_strDateSeparator = layout[2];
    locale.m_strMonths[2] = "Mär";
    locale.m_strMonths[4] = "Maj";
    SetUserLocale(&locale);
    WinDateTime::Initialize();

    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* start = text.c_str();
    const char* end = start + text.size();   // the first zero ends the text
    const char* cursor = start;
    CDate date = WinDateTime::ScanDate(cursor);
    bool ok = cursor >= start && cursor <= end;
    if (!date.IsNull()) {
        ok = ok && date.IsValid() && date.GetYear() <= 3000;
        ok = ok && !WinDateTime::GetDate(date, 0).empty() && !WinDateTime::GetDate(date, 1).empty();
    }
    WinDateTime::GetMonthFromString(start);
    for (const char* p = start; *p; ++p) {
        const char* at = p;
        if (WinDateTime::SkipTime(at, start))
            ok = ok && at == p + 2;
        else
            ok = ok && at == p;
    }
    SetUserLocale(nullptr);
    return ok;
}

}  // namespace scandatefuzz
