// The listing of a folder on an FTP server, read from the lines the server
// sends: MLSD facts where the server offers them, else LIST in the common
// Unix (ls -l) and DOS forms. A line that no parser reads is counted and
// left out, never shown half-read; names stay as the server sent them
// (ShownName makes them fit to show). Values only: any thread.
#pragma once

#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace remotelisting {

struct CEntry {
    std::string name;   // the server's bytes
    bool bDirectory = false;
    bool bLink = false;
    bool bHasSize = false;
    std::uint64_t size = 0;
    // The last write, in local time (MLSD's UTC converted; LIST's as sent).
    bool bHasTime = false;
    COleDateTime modified;
};

enum class LineKind {
    kEntry,
    // Nothing to show: a blank line, "total N", the folder itself or its parent.
    kSkipped,
    kUnreadable,
};

// One MLSD line: "fact=value;...; name".
LineKind ParseMlsdLine(const std::string& line, CEntry& entry);
// One LIST line, Unix or DOS. A Unix date without a year is the latest
// one not more than a day after now (local time).
LineKind ParseListLine(const std::string& line, std::time_t now, CEntry& entry);

struct CListing {
    std::vector<CEntry> entries;   // in the server's order
    int nUnreadable = 0;
};
CListing ParseListing(const std::string& bytes, bool bMlsd, std::time_t now);

// A name to show: valid UTF-8 as it is, any other byte (and a control
// character) as "\xNN".
std::string ShownName(const std::string& raw);
// Whether the name can stand for one entry of the folder: not empty, no
// slash, backslash or zero byte, neither "." nor "..".
bool IsPlainName(const std::string& raw);
// Bytes as a decimal with a blank after every three digits from the right:
// 1200000 as "1 200 000".
std::string FormatSize(std::uint64_t size);

}  // namespace remotelisting
