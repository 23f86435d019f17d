// The commands of qbx, the command-line face: data files made, listed, added
// to, shown and checked without a window. Each command opens the data file
// into a document of its own, does its work and closes the file again; what
// it prints goes to the given stream, errors are raised (CQBXException) for
// the caller to print. The main thread runs them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qbxhost {

// The data file of the data folder that the commands use when none is given.
std::string GetDefaultDataFile();

// "new", "tree", "add", "show", "check" with their arguments (the command
// name not included). Returns the exit code; raises on failure.
int RunNew(const std::vector<std::string>& args, std::FILE* out);
int RunTree(const std::vector<std::string>& args, std::FILE* out);
int RunAdd(const std::vector<std::string>& args, std::FILE* out);
int RunShow(const std::vector<std::string>& args, std::FILE* out);
int RunCheck(const std::vector<std::string>& args, std::FILE* out);

}  // namespace qbxhost
