// Internal to rtfshift: the tables of the single-byte code pages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtf_shift::detail {

struct SSingleBytePage {
    int nCodePage;
    std::uint16_t aUpper[128];   // bytes 0x80..0xFF
};

extern const SSingleBytePage g_aSingleBytePages[];
extern const std::size_t g_nSingleBytePages;

}  // namespace rtf_shift::detail
