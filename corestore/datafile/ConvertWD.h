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

class CNode;

// What travels with WM_QBX_CONVERT_WD (wParam its address, lParam 0) to the
// main window, which converts the file of the previous generation and fills
// the answers; a nonzero result says it did.
struct CConvertWDRequest {
    std::string path;            // the file to convert
    std::string convertedPath;   // filled: the converted data file
    bool flag = false;           // passed through
    std::string text;            // passed through
    std::string answer;          // filled: the converted file's password
};

// Asks the host to convert the file; on success the path becomes the
// converted file's and the answer (when asked for) its password. False, the
// path as it was, when the host did not convert it (no main window, no
// converter).
bool ConvertFileToMostRecentVersion(std::string& path, bool bFlag, const char* pText, std::string* pAnswer);
// Converts the file and inserts its items under the parent as one topic
// (named after the file's root, "Data" when that has no caption), at the
// position (the end when negative). The topic, or null when the file could
// not be converted or loaded or the parent refused it. A converted copy the
// host wrote is removed in every case.
CNode* InsertFileDataInto(CNode* pParent, int nPosition, const std::string& path, const std::string& text);
