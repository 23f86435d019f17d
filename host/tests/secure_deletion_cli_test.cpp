// "SecureDataDeletion" through qbx in fresh processes: a note moved into the
// recycle bin and then deleted for good leaves none of its words in the data
// file, neither in the sectors the file no longer uses nor past the end of the
// streams in the sectors it does (Debian's olefile finds each of them), and
// not in the file a save replaced. Without the option the words stay where a
// reader of the disk finds them.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunQbx;
using qbxtest::Trim;

bool Holds(const std::string& bytes)
{
    std::string wide;
    for (char c : std::string("Quartermaster")) {
        wide += c;
        wide += '\0';
    }
    return bytes.find("Quartermaster") != std::string::npos || bytes.find(wide) != std::string::npos;
}

// Bytes that are neither structure nor stream content yet not zero: in free
// sectors, in free mini sectors, past a stream's end in its last (mini)
// sector, past the mini stream's end. Counted by olefile's reading of the
// file's own tables.
constexpr const char* kLeftovers = R"(
import olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
ole.loadminifat()
raw = open(sys.argv[1], 'rb').read()
S = ole.sectorsize
def sector(s):
    return raw[(s + 1) * S:(s + 2) * S]
dirty = 0
count = (len(raw) - S) // S
for s in range(count):
    if s < len(ole.fat) and ole.fat[s] == olefile.FREESECT and sector(s).strip(b'\0'):
        dirty += 1
def chain(start, table):
    out = []
    while start < 0xFFFFFFF0 and len(out) <= len(table):
        out.append(start)
        start = table[start]
    return out
container = b''.join(sector(s) for s in chain(ole.root.isectStart, ole.fat))
M = ole.minisectorsize
for m in range(ole.root.size // M):
    if m < len(ole.minifat) and ole.minifat[m] == olefile.FREESECT and container[m * M:(m + 1) * M].strip(b'\0'):
        dirty += 1
if container[ole.root.size:].strip(b'\0'):
    dirty += 1
for e in ole.direntries:
    if e is None or e.entry_type != olefile.STGTY_STREAM or e.size == 0:
        continue
    if e.size < ole.minisectorcutoff:
        last = chain(e.isectStart, ole.minifat)[-1]
        tail = container[last * M:(last + 1) * M][e.size % M or M:]
    else:
        tail = sector(chain(e.isectStart, ole.fat)[-1])[e.size % S or S:]
    if tail.strip(b'\0'):
        dirty += 1
print(dirty)
)";

struct Row {
    const char* name;
    bool secure;
    std::size_t textSize;   // of the note deleted
    int notesAfter;         // notes added after it
    bool left;              // its words are still to be found
};

class SecureDeletionCli : public ::testing::TestWithParam<Row> {
protected:
    SecureDeletionCli() : m_Folder(testsupport::MakeTempFolder("securedeletion-cli")), m_Path(m_Folder + "/notes.wd3")
    {
        std::filesystem::create_directories(m_Folder + "/config/Quillbox");
        m_Prefix = {"/usr/bin/env", "XDG_CONFIG_HOME=" + m_Folder + "/config", "XDG_DATA_HOME=" + m_Folder + "/data",
                    "XDG_CACHE_HOME=" + m_Folder + "/cache"};
    }

    Result Qbx(const std::vector<std::string>& args) { return RunQbx(args, m_Prefix); }

    std::string m_Folder;
    std::string m_Path;
    std::vector<std::string> m_Prefix;
};

TEST_P(SecureDeletionCli, ANoteDeletedForGoodLeavesNoneOfItsWords)
{
    const Row& row = GetParam();
    if (row.secure)
        testsupport::WriteFile(m_Folder + "/config/Quillbox/Quillbox.ini", "[SavingGroup]\nSecureDataDeletion=1\n");
    ASSERT_EQ(Qbx({"new", m_Path}).code, 0);
    std::string text;
    for (int k = 0; text.size() < row.textSize; ++k)
        text += "Quartermaster Oswin keeps the ledger " + std::to_string(k) + ". ";
    Result added = Qbx({"add", m_Path, "--kind", "note", "--caption", "Ledger", "--text", text});
    ASSERT_EQ(added.code, 0) << added.output;
    const std::string id = Trim(added.output);
    std::vector<std::string> after;
    for (int i = 0; i < row.notesAfter; ++i) {
        std::string other = "After " + std::to_string(i);
        for (int k = 0; k < 50 * (i + 1); ++k)
            other += " " + std::to_string(k);
        ASSERT_EQ(Qbx({"add", m_Path, "--kind", "note", "--caption", "After " + std::to_string(i), "--text", other})
                      .code,
                  0);
        after.push_back("After " + std::to_string(i));
    }
    ASSERT_EQ(Qbx({"rm", m_Path, id}).code, 0);
    ASSERT_TRUE(Holds(testsupport::ReadFile(m_Path)));
    const int fd = ::open(m_Path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    Result gone = Qbx({"rm", m_Path, id});
    ASSERT_EQ(gone.code, 0) << gone.output;
    EXPECT_NE(gone.output.find("deleted"), std::string::npos) << gone.output;
    // The file the descriptor holds, replaced or not.
    const std::string replaced = testsupport::ReadFile("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);

    EXPECT_EQ(Holds(testsupport::ReadFile(m_Path)) || Holds(replaced), row.left);
    if (row.secure) {
        std::vector<std::string> argv = {QBX_PYTHON3, "-c", kLeftovers, m_Path};
        std::string output;
        ASSERT_EQ(testsupport::RunProcess(argv, &output), 0) << output;
        EXPECT_EQ(Trim(output), "0");
    }
    // The rest of the file is as it was.
    Result check = Qbx({"check", m_Path});
    EXPECT_EQ(check.code, 0) << check.output;
    Result tree = Qbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0);
    EXPECT_EQ(tree.output.find("Ledger"), std::string::npos);
    for (const std::string& caption : after)
        EXPECT_NE(tree.output.find(caption), std::string::npos) << tree.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, SecureDeletionCli,
                         ::testing::Values(Row{"AShortNote", true, 30, 0, false},
                                           Row{"ANoteThatFilledTheMiniStream", true, 3000, 0, false},
                                           Row{"ANoteAmongOthers", true, 3000, 3, false},
                                           Row{"ANoteAmongMany", true, 3000, 10, false},
                                           Row{"ALargeNoteAmongOthers", true, 12000, 3, false},
                                           // Without the option: what the option is for.
                                           Row{"WithoutTheOption", false, 3000, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
