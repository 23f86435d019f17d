// Compound files of another program (a Word document, an Excel workbook and
// a PowerPoint presentation that LibreOffice writes in the test) through
// every qbx command that takes a data file: each says the file is not a data
// file, exits 1, and leaves it unchanged, with no copy beside it.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qbxtest::Result;
using qbxtest::RunQbx;

// The commands that act on one item need an identifier, so this one is passed to show, remind, get
// and rm. The files under test hold no such item, and none is needed: the test expects the refusal
// of the file itself.
constexpr const char* kId = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

// LibreOffice's files, made once: by name ("doc", "xls", "ppt").
const std::map<std::string, std::string>& MadeByLibreOffice()
{
    // The lambda runs at the first call only, and later cases of the same process share its files.
    // If it throws, the static stays unset and the next call tries again.
    static const std::map<std::string, std::string> files = [] {
        const std::string folder = testsupport::MakeTempFolder("libreoffice");
        testsupport::WriteFile(folder + "/letter.txt", "A letter from another program\n");
        testsupport::WriteFile(folder + "/sheet.csv", "a,b\n1,2\n");
        testsupport::WriteFile(folder + "/slides.fodp",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                               "office:version=\"1.2\" "
                               "office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
                               "<office:body><office:presentation><draw:page draw:name=\"one\">"
                               "<draw:frame svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"10cm\" svg:height=\"2cm\">"
                               "<draw:text-box><text:p>A slide</text:p></draw:text-box></draw:frame></draw:page>"
                               "</office:presentation></office:body></office:document>\n");
        std::map<std::string, std::string> made;
        // The second of each pair serves three times: as the format asked of soffice, as the
        // extension of its output and as the key in the map.
        for (const auto& [source, kind] : std::vector<std::pair<std::string, std::string>>{
                 {"letter.txt", "doc"}, {"sheet.csv", "xls"}, {"slides.fodp", "ppt"}}) {
            std::string output;
            // HOME points into the temporary folder so that soffice keeps its profile there and
            // not in the user's home; env also finds soffice on the PATH.
            const int code = testsupport::RunProcess(
                {"/usr/bin/env", "HOME=" + folder, "soffice", "--headless", "--convert-to", kind, "--outdir", folder,
                 folder + "/" + source},
                &output);
            // soffice names its output after the source's stem: letter.txt converted to doc gives
            // letter.doc in the same folder.
            const std::string made_path = folder + "/" + fs::path(source).stem().string() + "." + kind;
            // An exit code of 0 is not enough: a missing file is reported here, with soffice's own
            // output, and not later as a failed copy.
            if (code != 0 || !fs::exists(made_path))
                throw std::runtime_error("soffice made no " + kind + ": " + output);
            made[kind] = made_path;
        }
        return made;
    }();
    return files;
}

// One command line to try; name becomes the last part of the test's name, so it must be unique and
// of letters, digits or underscores.
struct CommandRow {
    const char* name;
    std::vector<std::string> args;   // FILE stands for the file's path
};

class ForeignCompoundFile : public ::testing::TestWithParam<CommandRow> {};

TEST_P(ForeignCompoundFile, IsNotADataFileForTheCommandAndStaysAsItWas)
{
    const std::string folder = testsupport::MakeTempFolder("foreign");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    for (const auto& [kind, made] : MadeByLibreOffice()) {
        const std::string path = folder + "/other." + kind;
        // Each command gets its own copy, so the shared originals stay as they were for the cases
        // that follow.
        fs::copy_file(made, path, fs::copy_options::overwrite_existing);
        const std::string before = testsupport::ReadFile(path);
        std::vector<std::string> args;
        // Only an argument that is FILE as a whole is replaced: {"search", "letter", "FILE"} ends
        // in the path of, say, other.doc.
        for (const std::string& arg : GetParam().args)
            args.push_back(arg == "FILE" ? path : arg);
        const Result r = RunQbx(args);
        EXPECT_EQ(r.code, 1) << kind << ": " << r.output;
        EXPECT_NE(r.output.find(path + " is not a data file (a compound file of another program)"), std::string::npos)
            << kind << ": " << r.output;
        // A foreign file must not be reported as a broken data file, even beside the right
        // message.
        EXPECT_EQ(r.output.find("damaged"), std::string::npos) << kind << ": " << r.output;
        // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of
        // both.
        EXPECT_TRUE(testsupport::ReadFile(path) == before) << kind << ": the file was changed";
        // Collects the entries whose names start with "other." apart from the file itself:
        // other.doc.bak would count, the config and data folders do not.
        std::vector<std::string> beside;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("other.", 0) == 0 && entry.path() != path)
                beside.push_back(entry.path().filename().string());
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(beside.empty()) << kind << ": " << beside.front();
        // Needed before the next round: a remaining other.doc would be counted as a copy beside
        // other.ppt.
        fs::remove(path);
    }
}

// The rows with --convert show that agreeing to a conversion does not get a foreign file past the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Commands, ForeignCompoundFile,
    ::testing::Values(CommandRow{"Tree", {"tree", "FILE"}}, CommandRow{"Check", {"check", "FILE"}},
                      CommandRow{"Search", {"search", "letter", "FILE"}},
                      CommandRow{"Show", {"show", "FILE", kId}},
                      CommandRow{"AddTopic", {"add", "FILE", "--kind", "topic", "--caption", "x"}},
                      CommandRow{"AddConverting", {"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"}},
                      CommandRow{"RemindConverting", {"remind", "FILE", kId, "none", "--convert"}},
                      CommandRow{"Get", {"get", "FILE", kId, "--out", "/dev/null"}},
                      CommandRow{"Remove", {"rm", "FILE", kId}}, CommandRow{"Due", {"due", "FILE"}},
                      CommandRow{"PhoneSync", {"phone", "FILE", "sync"}}),
    [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

}  // namespace
