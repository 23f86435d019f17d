/*
 * Keeps a root folder in a process-wide string and offers small file helpers that work on the path
 * they are given. SetTestRoot has to run before MakeTempFolder, since with an empty root the new
 * folder's path would start at the file system's root. A failed read or write throws, while an
 * unreadable folder just lists as empty.
 */
#include "tests/support/testfolders.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {
std::string g_root;
int g_counter = 0;
}  // namespace

void SetTestRoot(const std::string& root)
{
    g_root = root;
}

const std::string& GetTestRoot()
{
    return g_root;
}

std::string MakeTempFolder(const std::string& hint)
{
    // The counter runs on across hints, so "t" and then "x" give t1 and x2; mkdir refuses a path
    // that exists, so the folder returned is new.
    std::string path = g_root + "/" + hint + std::to_string(++g_counter);
    if (::mkdir(path.c_str(), 0700) != 0)
        throw std::runtime_error("cannot create " + path);
    return path;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::set<std::string> ListFolder(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        ::closedir(dir);
    }
    return names;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no empty line, but an inner empty line stays: "a\n\nb\n" gives "a", ""
    // and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace testsupport
