// The files of fuzz corpora, listed for tests that replay them through the
// targets' bodies: every seed and every finding kept in the tree.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

struct CorpusFile {
    std::string target;
    std::string name;
};

inline void PrintTo(const CorpusFile& f, std::ostream* os)
{
    *os << f.target << "/" << f.name;
}

// The files below <root>/<target> for each target, sorted; a missing folder
// adds none.
inline std::vector<CorpusFile> CorpusFiles(const std::string& root, std::span<const char* const> targets)
{
    std::vector<CorpusFile> files;
    for (const char* target : targets) {
        const std::string folder = root + "/" + target;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back({target, entry.path().filename().string()});
    }
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.target + a.name < b.target + b.name; });
    return files;
}

// Whether every target has a file among the files.
inline bool HasFilesForEveryTarget(const std::vector<CorpusFile>& files, std::span<const char* const> targets,
                                   std::string* pMissing)
{
    for (const char* target : targets) {
        if (std::none_of(files.begin(), files.end(), [&](const CorpusFile& f) { return f.target == target; })) {
            *pMissing = target;
            return false;
        }
    }
    return true;
}

// A test name made of the target and the file name.
struct CorpusFileName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.target + "_" + info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                        '_');
        return name;
    }
};

}  // namespace testsupport
