// What "cmake --install" gives a freedesktop desktop, checked by the
// desktop's own tools: the entry by desktop-file-validate, the metadata by
// appstreamcli, the icons by PIL, the file types by update-mime-database and
// xdg-mime (over gio), the handlers by xdg-mime's defaults.
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::MakeTempFolder;
using testsupport::RunProcess;

const std::string kId = QBX_APP_ID;

// Runs a command under env with the extra settings; its code and output.
int RunWith(const std::vector<std::string>& settings, const std::vector<std::string>& command, std::string* output)
{
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.insert(argv.end(), command.begin(), command.end());
    return RunProcess(argv, output);
}

std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Every file under a folder, relative to it.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

// Installs into a fresh prefix; with a stage, through DESTDIR into it.
std::string Install(const std::string& prefix, const std::string& stage = {})
{
    std::string log;
    const int code = RunWith({"DESTDIR=" + stage}, {QBX_CMAKE, "--install", QBX_BUILD_DIR, "--prefix", prefix}, &log);
    EXPECT_EQ(code, 0) << log;
    return stage + prefix;
}

// The checks every installed tree passes, whoever placed it.
void ExpectValidTree(const std::string& root)
{
    // The programs in bin, every library of ours in the project's own
    // folder: nothing of ours among the system's libraries.
    for (const std::string& file : FilesUnder(root + "/lib"))
        EXPECT_EQ(file.rfind("quillbox/", 0), 0u) << "lib/" << file;
    std::vector<std::string> programs = FilesUnder(root + "/bin");
    std::sort(programs.begin(), programs.end());
    EXPECT_EQ(programs, (std::vector<std::string>{"qbx", "quillbox"}));
    const std::string share = root + "/share";
    std::string out;
    EXPECT_EQ(RunProcess({"/usr/bin/desktop-file-validate", share + "/applications/" + kId + ".desktop"}, &out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(RunProcess({"/usr/bin/appstreamcli", "validate", "--no-net", "--no-color", share + "/metainfo/" + kId + ".metainfo.xml"},
                         &out),
              0)
        << out;
    EXPECT_EQ(out.find("W:"), std::string::npos) << out;
    EXPECT_EQ(out.find("E:"), std::string::npos) << out;

    // The desktop program's manual page is clean to mandoc, which reads it.
    const std::string page = root + "/share/man/man1/quillbox.1";
    EXPECT_EQ(RunProcess({"/usr/bin/mandoc", "-Tlint", page}, &out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(RunProcess({"/usr/bin/mandoc", "-Thtml", page}, &out), 0) << out;
    for (const char* section :
         {"id=\"OPTIONS\"", "id=\"ENVIRONMENT\"", "id=\"FILES\"", "id=\"EXIT_STATUS\"", "id=\"SEE_ALSO\""})
        EXPECT_NE(out.find(section), std::string::npos) << section;

    // Each PNG is as large as its folder says, each SVG parses as SVG; the
    // program and both data types have one at every size.
    const std::string script = R"(
import os, sys
import xml.etree.ElementTree as ET
from PIL import Image
top = sys.argv[1]
for folder, _, names in sorted(os.walk(top)):
    for name in sorted(names):
        path = os.path.join(folder, name)
        size = os.path.relpath(path, top).split('/')[0]
        if name.endswith('.png'):
            with Image.open(path) as image:
                image.load()
                want = tuple(int(n) for n in size.split('x'))
                print(size, name, 'ok' if image.size == want and image.format == 'PNG' else 'size %s' % (image.size,))
        elif name.endswith('.svg'):
            root = ET.parse(path).getroot()
            print(size, name, 'ok' if root.tag == '{http://www.w3.org/2000/svg}svg' else root.tag)
        else:
            print(size, name, 'unexpected')
)";
    EXPECT_EQ(RunProcess({QBX_PYTHON3, "-c", script, share + "/icons/hicolor"}, &out), 0) << out;
    std::string want;
    std::vector<std::string> sizes;
    for (const char* size : {QBX_ICON_SIZES})
        sizes.push_back(std::string(size) + "x" + size);
    sizes.push_back("scalable");
    std::sort(sizes.begin(), sizes.end());
    for (const std::string& size : sizes) {
        const std::string type = size == "scalable" ? ".svg" : ".png";
        want += size + " " + kId + type + " ok\n";
        want += size + " application-x-quillbox-wd2" + type + " ok\n";
        want += size + " application-x-quillbox-wd3" + type + " ok\n";
    }
    EXPECT_EQ(out, want);
}

TEST(DesktopInstall, TheDesktopsToolsPassWhatIsInstalledAndNothingGoesElsewhere)
{
    const std::string top = MakeTempFolder("install");
    std::vector<std::vector<std::string>> before;
    for (const char* name : {"home", "config", "data"})
        before.push_back(FilesUnder(testsupport::GetTestRoot() + "/" + name));
    const std::string prefix = top + "/prefix";
    const std::string installed = Install(prefix);
    ExpectValidTree(installed);
    // In use, the caches were made as a package's triggers make them.
    EXPECT_TRUE(fs::exists(prefix + "/share/mime/mime.cache"));
    EXPECT_TRUE(fs::exists(prefix + "/share/mime/application/x-quillbox-wd3.xml"));
    EXPECT_TRUE(fs::exists(prefix + "/share/applications/mimeinfo.cache"));

    // Staged, everything lands under the stage and no cache is made: the
    // prefix itself is never created.
    const std::string stage = top + "/stage";
    const std::string target = top + "/elsewhere/usr";
    const std::string staged = Install(target, stage);
    EXPECT_FALSE(fs::exists(top + "/elsewhere"));
    ExpectValidTree(staged);
    EXPECT_FALSE(fs::exists(staged + "/share/mime/mime.cache"));
    EXPECT_FALSE(fs::exists(staged + "/share/applications/mimeinfo.cache"));
    for (const std::string& file : FilesUnder(stage))
        EXPECT_EQ(file.rfind(fs::relative(target, "/").string() + "/", 0), 0u) << file;
    // The test's own home and XDG folders stay as they were.
    int i = 0;
    for (const char* name : {"home", "config", "data"})
        EXPECT_EQ(FilesUnder(testsupport::GetTestRoot() + "/" + name), before[i++]) << name;
}

struct TypeRow {
    std::string name;
    std::string file;       // made in the folder by the test
    std::string expected;   // what xdg-mime says of it
};

class DesktopTypes : public ::testing::TestWithParam<TypeRow> {
protected:
    static void SetUpTestSuite()
    {
        s_top = MakeTempFolder("types");
        s_prefix = s_top + "/prefix";
        Install(s_prefix);
        const std::string files = s_top + "/files";
        fs::create_directories(files);
        std::string out;
        ASSERT_EQ(RunProcess({QBX_PROGRAM, "new", files + "/made.wd3"}, &out), 0) << out;
        // An older data file: its signature and a header's worth of bytes.
        const std::string old = "QBX WD2.00" + std::string(300, '\0');
        testsupport::WriteFile(files + "/old.wd2", old);
        testsupport::WriteFile(files + "/old-renamed.bin", old);
        testsupport::WriteFile(files + "/letter.txt", "A letter from another program\n");
        ASSERT_EQ(RunWith({"HOME=" + s_top}, {"soffice", "--headless", "--convert-to", "doc", "--outdir", files,
                                          files + "/letter.txt"},
                      &out),
                  0)
            << out;
        ASSERT_TRUE(fs::exists(files + "/letter.doc")) << out;
    }

    // A desktop that sees the prefix's share and fresh user folders.
    static std::vector<std::string> Desktop()
    {
        return {"XDG_DATA_DIRS=" + s_prefix + "/share:/usr/share", "XDG_DATA_HOME=" + s_top + "/data",
                "XDG_CONFIG_HOME=" + s_top + "/config", "XDG_CONFIG_DIRS=" + s_top + "/etc",
                "XDG_CURRENT_DESKTOP=GNOME", "GIO_USE_VFS=local"};
    }

    static std::string Query(const std::vector<std::string>& args)
    {
        std::vector<std::string> command = {"xdg-mime", "query"};
        command.insert(command.end(), args.begin(), args.end());
        std::string out;
        EXPECT_EQ(RunWith(Desktop(), command, &out), 0) << out;
        return Trim(out);
    }

    static inline std::string s_top;
    static inline std::string s_prefix;
};

TEST_P(DesktopTypes, TheDesktopTellsTheFilesType)
{
    EXPECT_EQ(Query({"filetype", s_top + "/files/" + GetParam().file}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, DesktopTypes,
                         ::testing::Values(TypeRow {"ADataFileQbxMade", "made.wd3", "application/x-quillbox-wd3"},
                                           TypeRow {"AnOlderDataFile", "old.wd2", "application/x-quillbox-wd2"},
                                           TypeRow {"AnOlderDataFileByItsSignature", "old-renamed.bin",
                                                    "application/x-quillbox-wd2"},
                                           TypeRow {"ADocLibreOfficeWrote", "letter.doc", "application/msword"}),
                         RowName<TypeRow>);

TEST_F(DesktopTypes, TheEntryOpensBothTypesAndMailLinksOnceMadeTheDefault)
{
    const std::string entry = kId + ".desktop";
    EXPECT_EQ(Query({"default", "application/x-quillbox-wd3"}), entry);
    EXPECT_EQ(Query({"default", "application/x-quillbox-wd2"}), entry);
    // A data file is a compound file, and the program knows what it is.
    std::string out;
    EXPECT_EQ(RunWith(Desktop(), {QBX_PYTHON3, "-c",
                              "import sys, xml.etree.ElementTree as ET\n"
                              "ns = {'m': 'http://www.freedesktop.org/standards/shared-mime-info'}\n"
                              "root = ET.parse(sys.argv[1]).getroot()\n"
                              "print(root.find('m:sub-class-of', ns).get('type'))\n",
                              s_prefix + "/share/mime/application/x-quillbox-wd3.xml"},
                  &out),
              0)
        << out;
    EXPECT_EQ(out, "application/x-ole-storage\n");

    EXPECT_EQ(RunWith(Desktop(), {"xdg-mime", "default", entry, "x-scheme-handler/mailto"}, &out), 0) << out;
    EXPECT_EQ(Query({"default", "x-scheme-handler/mailto"}), entry);
    // No tel: handler of ours: the dialler hands those to the desktop.
    EXPECT_NE(Query({"default", "x-scheme-handler/tel"}), entry);
}

}  // namespace
