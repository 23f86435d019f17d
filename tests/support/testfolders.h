// Test processes run in folders of their own: the shared test main points
// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and TMPDIR at a fresh
// folder before any test runs and removes it at exit (unless the
// environment sets QBX_KEEP_TEST_FOLDERS). Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The test process's own root folder.
const std::string& GetTestRoot();
// Sets it: the test main does, a benchmark that makes temporary folders too.
void SetTestRoot(const std::string& root);
// A new empty folder under the root.
std::string MakeTempFolder(const std::string& hint = "t");
// Writes bytes to a file (creating it); throws on failure.
void WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; throws on failure.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder (without "." and ".."); empty when it cannot be read.
std::set<std::string> ListFolder(const std::string& folder);
// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace testsupport
