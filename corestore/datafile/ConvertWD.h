// Which generation of the program's data files a path names: the current
// one (compound files, extension "wd3") or the previous one (files that
// begin with the 10-byte signature "QBX WD2.00", extension "wd2"). Any
// thread.
#pragma once

#include <string>

// The generations GetWDGeneration answers.
constexpr int WD_GENERATION_NONE = 0;
constexpr int WD_GENERATION_PREVIOUS = 9;
constexpr int WD_GENERATION_CURRENT = 10;

// Without looking inside, the extension decides: "wd2" (any letter case) is
// 9, "wd3" 10, anything else 0. Looking inside reads the file's first 10
// bytes (through the file system seam): the old signature gives 9 whatever
// the extension; otherwise "wd3" gives 10 and anything else 0; a file that
// cannot be read or is shorter than 10 bytes gives 0.
int GetWDGeneration(const std::string& path, bool bLookInside);
// Non-zero when the extension is "wd2" without regard to letter case.
int IsFileInV9Format(const std::string& path);
