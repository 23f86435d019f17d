// quillbox's command line: Qt's own options (-style, -session, -reverse,
// --qwindowgeometry, -platform...) go to Qt; of the rest, each path or
// file: URL is a data file to open and each mailto: address (also
// "/mailto:", and --compose with or without one) a message to compose.
#pragma once

#include <string>
#include <vector>

namespace quillbox {

struct StartLine {
    // The program's name and Qt's own options, for the application.
    std::vector<std::string> qtArguments;
    // The requests in order: absolute paths, and mailto: addresses as given.
    std::vector<std::string> requests;
    bool help = false;
    bool version = false;
    // Set when the line is refused (exit code 2).
    std::string error;
};

// Relative paths are taken from the folder given.
StartLine ParseStartLine(const std::vector<std::string>& arguments, const std::string& currentFolder);
std::string GetStartUsage();

}  // namespace quillbox
