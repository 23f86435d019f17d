// Internal to ter: the words shared by the RTF reader and writer, and the
// program's own destinations.
#pragma once

#include "platform/ter/terdocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ter::detail {

// Underline words by CCharFormat::nUnderlineKind (0: none).
inline constexpr std::string_view kUnderlineWords[] = {
    "",        "ul",       "uldb",      "uld",        "uldash",     "uldashd",   "uldashdd",
    "ulhwave", "ulldash",  "ulth",      "ulthd",      "ulthdash",   "ulthdashd", "ulthdashdd",
    "ulthldash", "ululdbwave", "ulw",   "ulwave",
};
inline constexpr std::size_t kUnderlineWordCount = sizeof(kUnderlineWords) / sizeof(kUnderlineWords[0]);

// Character style words that switch one style bit (a parameter of 0 clears it).
struct SStyleWord {
    std::uint32_t nBit;
    std::string_view word;
};
inline constexpr SStyleWord kStyleWords[] = {
    {TS_BOLD, "b"},     {TS_ITALIC, "i"},     {TS_STRIKE, "strike"}, {TS_HIDDEN, "v"},
    {TS_CAPS, "caps"},  {TS_SCAPS, "scaps"},  {TS_PROTECT, "protect"},
};

// Tab leaders by CTabStop::nLeader (0: none) and kinds by nKind (0 left).
inline constexpr std::string_view kLeaderWords[] = {"", "tldot", "tlhyph", "tlul", "tlth", "tleq", "tlmdot"};
inline constexpr std::string_view kTabKindWords[] = {"", "tqc", "tqr", "tqdec"};

// Destinations the program writes into pictures and objects; other readers
// skip them (they are starred).
inline constexpr std::string_view kFilePathWord = "qbxfilepath";
inline constexpr std::string_view kAsIconWord = "qbxasicon";
inline constexpr std::string_view kAttachmentIdWord = "qbxattid";

}  // namespace ter::detail
