// Internal to the list of temporary files (and its tests and fuzz target):
// the lines of the list file, as TempList.h describes them. Pure text
// work; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace templist {

// The process that owns a line.
struct Owner {
    long pid = 0;
    std::uint64_t start = 0;   // field 22 of /proc/<pid>/stat
    bool operator==(const Owner&) const = default;
};

struct Entry {
    Owner owner;
    std::string path;
};

// The lines of a list file's text, each with the control characters at
// its end cut off; empty lines are skipped.
std::vector<std::string> SplitLines(std::string_view text);

// Reads one line (without its line end); false when it is not a whole
// line of the form, and then the entry is not to be used.
bool ParseLine(std::string_view line, Entry& entry);

// One line of the form, with its CR LF.
std::string FormatLine(const Owner& owner, const std::string& path);

}  // namespace templist
