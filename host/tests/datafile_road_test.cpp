// The faults left on the road of a data file, each case run in fresh qbx
// processes: special files given as the data file, revert from files that
// do not load. Every row ends with the data intact and a message that says
// what is wrong.
#include "corestore/tests/support/RawStreams.h"
#include "host/tests/qbx_run.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using qbxtest::Result;
using testsupport::ReadFile;

// A folder with its own settings and data folders for the row's qbx.
struct Place {
    std::string folder;
    std::vector<std::string> prefix;   // put before every qbx of the row
};

Place MakePlace(const char* hint)
{
    Place p;
    p.folder = testsupport::MakeTempFolder(hint);
    const std::string config = p.folder + "/config";
    std::filesystem::create_directories(config + "/Quillbox");
    // A backup series, for the backup command.
    testsupport::WriteFile(config + "/Quillbox/Quillbox.ini",
                           "[SavingGroup]\nSeriesBackupPath=" + p.folder + "/series\nNumberOfBaks=3\n");
    p.prefix = {"/usr/bin/env", "XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + p.folder + "/data",
                "XDG_CACHE_HOME=" + p.folder + "/cache", "TMPDIR=" + p.folder};
    return p;
}

// The names in the row's folder, but the program's own folders.
std::set<std::string> Files(const Place& p)
{
    std::set<std::string> names = testsupport::ListFolder(p.folder);
    for (const char* folder : {"config", "data", "cache", "series"})
        names.erase(folder);
    return names;
}

Result Qbx(const Place& p, const std::vector<std::string>& args)
{
    return qbxtest::RunQbx(args, p.prefix);
}

// qbx run with a deadline: a run still going after it is killed and told
// as blocked (the faults seen blocked for good, not for a while).
struct TimedResult {
    Result result;
    bool bBlocked = false;
};

TimedResult QbxWithin(const Place& p, const std::vector<std::string>& args, int nMilliseconds)
{
    std::vector<std::string> argv = p.prefix;
    // A password on descriptor 3, for the commands that ask for one.
    for (const char* word : {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1 3<<EOF\npassword\nEOF", QBX_PROGRAM})
        argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    TimedResult timed;
    testsupport::CChildProcess child(argv);
    if (!child.WaitFor(nMilliseconds)) {
        child.Kill(SIGKILL);
        child.Wait();
        timed.bBlocked = true;
        return timed;
    }
    timed.result.output = child.ReadAll();
    timed.result.code = child.Wait();
    return timed;
}

// The identifier of the item qbx add printed.
std::string AddedId(const Result& r)
{
    EXPECT_EQ(r.code, 0) << r.output;
    return qbxtest::Trim(r.output);
}

// ---------------------------------------------------------------------------
// Special files: a pipe, a socket or a device given as the data file (or
// reached through a link) is refused at once by every command, with what it
// is; nothing is made at the path and the good file beside is unchanged.

struct SpecialRow {
    const char* name;
    const char* kind;   // what the message calls it
    // Makes it at the path; false when this user cannot.
    std::function<bool(const std::string& path)> make;
};

bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

bool MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool bBound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The name stays; nobody listens.
    ::close(fd);
    return bBound;
}

// Only the superuser makes device nodes; the numbers name no device of
// this machine that anything here opens.
bool MakeDevice(const std::string& path, mode_t type)
{
    return ::geteuid() == 0 && ::mknod(path.c_str(), type | 0600, makedev(7, 250)) == 0;
}

bool Linked(const std::string& path, const std::function<bool(const std::string&)>& make)
{
    const std::string target = path + ".target";
    return make(target) && ::symlink(target.c_str(), path.c_str()) == 0;
}

class SpecialFiles : public ::testing::TestWithParam<SpecialRow> {};

TEST_P(SpecialFiles, AreRefusedAtOnceByEveryCommand)
{
    const Place p = MakePlace("qbx-special");
    const std::string good = p.folder + "/good.wd3";
    ASSERT_EQ(Qbx(p, {"new", good}).code, 0);
    const std::string topic = AddedId(Qbx(p, {"add", good, "--kind", "topic", "--caption", "Garden"}));
    const std::string path = p.folder + "/special.wd3";
    if (!GetParam().make(path))
        GTEST_SKIP() << "this user cannot make " << GetParam().kind;
    const std::string goodBytes = ReadFile(good);
    const std::string out = p.folder + "/out", folder = p.folder + "/copies";
    std::filesystem::create_directory(folder);
    const std::set<std::string> before = Files(p);
    const std::vector<std::vector<std::string>> commands = {
        {"tree", path},
        {"show", path, topic},
        {"search", "Garden", path},
        {"check", path},
        {"add", path, "--kind", "topic", "--caption", "x"},
        {"add", path, "--kind", "topic", "--caption", "x", "--convert"},
        {"rm", path, topic},
        {"restore", path, topic},
        {"mv", path, topic, topic},
        {"cp", path, topic, topic},
        {"convert", path, topic, "--kind", "note"},
        {"get", path, topic, "-o", out},
        {"field", path, topic, "--kind", "text", "--caption", "x"},
        {"record", path, topic},
        {"export", path, topic, out},
        {"remind", path, topic, "none"},
        {"due", path},
        {"encrypt", path, "--password-fd", "3"},
        {"decrypt", path, "--password-fd", "3"},
        {"backup", path},
        {"confidential-copy", path, folder},
        {"recover", path, out + ".wd3"},
        {"revert", path, "--from", good},
        {"revert", good, "--from", path},
        {"add", good, "--kind", "datafile", "--file", path},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.front() + " " + args[1]);
        TimedResult run = QbxWithin(p, args, 5000);
        ASSERT_FALSE(run.bBlocked) << "blocked";
        EXPECT_EQ(run.result.code, 1) << run.result.output;
        EXPECT_NE(run.result.output.find(GetParam().kind), std::string::npos) << run.result.output;
    }
    EXPECT_EQ(ReadFile(good), goodBytes);
    EXPECT_EQ(Files(p), before);
    EXPECT_TRUE(testsupport::ListFolder(folder).empty());
    std::filesystem::remove_all(p.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFiles,
    ::testing::Values(
        SpecialRow {"Fifo", "is a named pipe (FIFO)", MakeFifo},
        SpecialRow {"Socket", "is a socket", MakeSocket},
        SpecialRow {"CharacterDevice", "is a character device",
                    [](const std::string& path) { return MakeDevice(path, S_IFCHR); }},
        SpecialRow {"BlockDevice", "is a block device",
                    [](const std::string& path) { return MakeDevice(path, S_IFBLK); }},
        SpecialRow {"LinkToFifo", "is a named pipe (FIFO)",
                    [](const std::string& path) { return Linked(path, MakeFifo); }},
        SpecialRow {"LinkToSocket", "is a socket", [](const std::string& path) { return Linked(path, MakeSocket); }},
        SpecialRow {"LinkToCharacterDevice", "is a character device",
                    [](const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }},
        SpecialRow {"LinkToBlockDevice", "is a block device",
                    [](const std::string& path) {
                        return Linked(path, [](const std::string& target) { return MakeDevice(target, S_IFBLK); });
                    }}),
    RowName<SpecialRow>);

// ---------------------------------------------------------------------------
// Revert: the file put in the data file's place is loaded and checked whole
// first; one that does not serve is refused and the data file stays as it
// was, byte for byte.

// The SHA-256 of a file, by coreutils' sha256sum.
std::string Sha256(const std::string& path)
{
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/sha256sum", "-b", path}, &output), 0) << output;
    return output.substr(0, output.find(' '));
}

struct RevertRow {
    const char* name;
    // Spoils (or leaves) the source, a data file with the topic "Source".
    std::function<void(const std::string& source)> spoil;
    bool bServes;
    const char* message;   // what the refusal says, after "cannot take the place of PATH: " (SOURCE: the source)
};

class RevertChecksFirst : public ::testing::TestWithParam<RevertRow> {};

TEST_P(RevertChecksFirst, RefusesWhatDoesNotLoadBeforeReplacingAnything)
{
    const Place p = MakePlace("qbx-revert");
    const std::string path = p.folder + "/notes.wd3", source = p.folder + "/backup.wd3";
    for (const auto& [file, caption] : {std::pair<std::string, std::string> {path, "Current"}, {source, "Source"}}) {
        ASSERT_EQ(Qbx(p, {"new", file}).code, 0);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(Qbx(p, {"add", file, "--kind", "note", "--caption", caption + std::to_string(i), "--text",
                              std::string(200, 'a' + i % 26)})
                          .code,
                      0);
    }
    GetParam().spoil(source);
    const std::string pathSum = Sha256(path), sourceSum = Sha256(source);
    Result r = Qbx(p, {"revert", path, "--from", source});
    if (GetParam().bServes) {
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(Sha256(path), sourceSum);
        EXPECT_NE(Qbx(p, {"tree", path}).output.find("Source19"), std::string::npos);
        return;
    }
    EXPECT_EQ(r.code, 1) << r.output;
    std::string message = GetParam().message;
    message.replace(message.find("SOURCE"), 6, source);
    EXPECT_EQ(qbxtest::Trim(r.output), "qbx: The file " + source + " cannot take the place of " + path + ": " + message);
    EXPECT_EQ(Sha256(path), pathSum);
    EXPECT_EQ(Sha256(source), sourceSum);
    Result check = Qbx(p, {"check", path});
    EXPECT_NE(check.output.find("no damage found"), std::string::npos) << check.output;
    std::filesystem::remove_all(p.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RevertChecksFirst,
    ::testing::Values(
        RevertRow {"AGoodDataFile", [](const std::string&) {}, true, ""},
        // A whole compound file whose item tree does not inflate.
        RevertRow {"AWholeCompoundFileThatDoesNotLoad",
                   [](const std::string& source) {
                       std::string tree = testsupport::ReadRawStream(source, "TREE");
                       ASSERT_GT(tree.size(), 16u);
                       tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
                       testsupport::WriteRawStream(source, "TREE", tree);
                   },
                   false, "The data file SOURCE is damaged: Cannot unzip tree buffer"},
        RevertRow {"ATruncatedDataFile",
                   [](const std::string& source) {
                       const std::string bytes = ReadFile(source);
                       testsupport::WriteFile(source, bytes.substr(0, bytes.size() / 2));
                   },
                   false, "The data file SOURCE is damaged: The compound file is damaged: FAT sector beyond the file at offset 0x4C"},
        RevertRow {"NoDataFile", [](const std::string& source) { testsupport::WriteFile(source, "plain words\n"); },
                   false, "SOURCE is not a data file"}),
    RowName<RevertRow>);

// ---------------------------------------------------------------------------
// A file replaced while a command has it open: the command is stopped
// through the fault seam (qbx_faulted) after it opened the data file, or
// before, and another program renames a file of its own over the path
// meanwhile. The other program's file survives; the changes lie beside it.

// Waits until the process is stopped (by the fault seam's SIGSTOP).
bool WaitStopped(pid_t pid)
{
    for (int i = 0; i < 1000; ++i) {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
            return true;
        ::usleep(10000);
    }
    return false;
}

struct PauseRow {
    const char* name;
    const char* fault;   // the fault seam's stop, before "PATH"
    bool bAddLands;      // the add goes into the other program's file
};

class ReplacedWhileOpen : public ::testing::TestWithParam<PauseRow> {};

TEST_P(ReplacedWhileOpen, KeepsTheOtherProgramsFileAndTheChangesBesideIt)
{
    const Place p = MakePlace("qbx-replaced");
    const std::string path = p.folder + "/notes.wd3", other = p.folder + "/other.wd3";
    const std::string beside = p.folder + "/notes (2).wd3";
    ASSERT_EQ(Qbx(p, {"new", path}).code, 0);
    AddedId(Qbx(p, {"add", path, "--kind", "topic", "--caption", "First"}));
    ASSERT_EQ(Qbx(p, {"new", other}).code, 0);
    AddedId(Qbx(p, {"add", other, "--kind", "topic", "--caption", "Other"}));
    const std::string otherBytes = ReadFile(other);

    std::vector<std::string> argv = p.prefix;
    argv.push_back(std::string("QBX_FAULT=") + GetParam().fault + path);
    for (const char* word : {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_FAULTED, "add"})
        argv.push_back(word);
    for (const std::string& word : {path, std::string("--kind"), std::string("topic"), std::string("--caption"),
                                    std::string("Mine")})
        argv.push_back(word);
    testsupport::CChildProcess add(argv);
    ASSERT_TRUE(WaitStopped(add.GetPid()));
    // Another program puts its file in the place of the data file.
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    add.Kill(SIGCONT);
    const std::string output = add.ReadAll();
    const int code = add.Wait();

    const std::string tree = Qbx(p, {"tree", path}).output;
    EXPECT_NE(tree.find("Other"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("First"), std::string::npos) << tree;
    if (GetParam().bAddLands) {
        EXPECT_EQ(code, 0) << output;
        EXPECT_NE(tree.find("Mine"), std::string::npos) << tree;
        EXPECT_FALSE(testsupport::FileExists(beside));
        return;
    }
    EXPECT_EQ(code, 1) << output;
    EXPECT_EQ(qbxtest::Trim(output), "qbx: Can't save " + path +
                                         ": another program put a file in its place since it was read; that file "
                                         "stays as it is, and the changes were saved to " +
                                         beside);
    EXPECT_TRUE(ReadFile(path) == otherBytes) << "the other program's file changed";
    const std::string mine = Qbx(p, {"tree", beside}).output;
    EXPECT_NE(mine.find("First"), std::string::npos) << mine;
    EXPECT_NE(mine.find("Mine"), std::string::npos) << mine;
    for (const std::string& file : {path, beside}) {
        Result check = Qbx(p, {"check", file});
        EXPECT_NE(check.output.find("no damage found"), std::string::npos) << check.output;
    }
    std::filesystem::remove_all(p.folder);
}

INSTANTIATE_TEST_SUITE_P(Pauses, ReplacedWhileOpen,
                         ::testing::Values(PauseRow {"AfterTheOpen", "stop-after-open:", false},
                                           PauseRow {"BeforeTheOpen", "stop-before-open:", true}),
                         RowName<PauseRow>);

// ---------------------------------------------------------------------------
// Kills of saves and backups at seeded moments, through the fault seam
// (qbx_faulted's kill-at): qbx check names what a killed command left; the
// next command removes every temporary of a dead process; the backup series
// has no gap; the file is whole.

// qbx_faulted (or qbx) with the row's folders, a password on descriptor 3
// and the fault's words in the environment.
Result Faulted(const Place& p, const std::vector<std::string>& environment, const std::vector<std::string>& args,
               const char* program = QBX_FAULTED)
{
    std::vector<std::string> argv = p.prefix;
    argv.insert(argv.end(), environment.begin(), environment.end());
    for (const char* word : {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1 3<<EOF\npassword\nEOF", program})
        argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    Result r;
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

// The names of a folder that are temporaries of the program's saves.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    if (!std::filesystem::is_directory(folder))
        return found;
    for (const std::string& name : testsupport::ListFolder(folder)) {
        if (name.find(".qbxtmp-") != std::string::npos || name.ends_with(".wd3.temp"))
            found.push_back(folder + "/" + name);
    }
    return found;
}

struct KillRow {
    const char* name;
    bool bEncrypted;   // the file starts encrypted
    std::vector<std::string> command;   // killed; "FILE" stands for the data file
    std::vector<std::string> next;      // the next command, whole
};

std::vector<std::string> WithFile(std::vector<std::string> words, const std::string& path)
{
    for (std::string& word : words) {
        if (word == "FILE")
            word = path;
    }
    return words;
}

class KillLeftovers : public ::testing::TestWithParam<KillRow> {};

TEST_P(KillLeftovers, TheNextCommandRemovesWhatAKillLeftAndTheSeriesHasNoGap)
{
    const KillRow& row = GetParam();
    const Place p = MakePlace("qbx-kill");
    const std::string fixture = p.folder + "/fixture", work = p.folder + "/work";
    std::filesystem::create_directories(fixture);
    const std::string path = work + "/notes.wd3";
    const std::string series = p.folder + "/series/notes";
    // The fixture: thirty notes, the series full, written once and copied
    // for every kill.
    std::filesystem::create_directories(work);
    ASSERT_EQ(Qbx(p, {"new", path}).code, 0);
    for (int i = 0; i < 30; ++i)
        AddedId(Qbx(p, {"add", path, "--kind", "note", "--caption", "Note " + std::to_string(i), "--text",
                        std::string(400, static_cast<char>('a' + i % 26))}));
    if (row.bEncrypted) {
        ASSERT_EQ(Faulted(p, {}, {"encrypt", path, "--password-fd", "3"}, QBX_PROGRAM).code, 0);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Faulted(p, {}, {"backup", path, "--password-fd", "3"}, QBX_PROGRAM).code, 0);
    }
    std::filesystem::rename(work, fixture + "/work");
    std::filesystem::rename(p.folder + "/series", fixture + "/series");
    auto restore = [&] {
        std::filesystem::remove_all(work);
        std::filesystem::remove_all(p.folder + "/series");
        std::filesystem::copy(fixture + "/work", work, std::filesystem::copy_options::recursive);
        std::filesystem::copy(fixture + "/series", p.folder + "/series", std::filesystem::copy_options::recursive);
    };

    restore();
    const std::string count = p.folder + "/steps";
    Result counted = Faulted(p, {"QBX_FAULT_COUNT=" + count}, WithFile(row.command, path));
    ASSERT_EQ(counted.code, 0) << counted.output;
    const long nSteps = std::stol(ReadFile(count));
    ASSERT_GT(nSteps, 3);
    std::mt19937 random(55);
    int nLeftBehind = 0;
    for (int round = 0; round < 8; ++round) {
        const long nAt = std::uniform_int_distribution<long>(1, nSteps)(random);
        SCOPED_TRACE("killed at step " + std::to_string(nAt) + " of " + std::to_string(nSteps));
        restore();
        Result killed = Faulted(p, {"QBX_FAULT=kill-at:" + std::to_string(nAt)}, WithFile(row.command, path));
        EXPECT_EQ(killed.code, 128 + SIGKILL) << killed.output;
        // Every number of the series names a backup, right after the kill.
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(testsupport::FileExists(series + "/notes.wd3." + std::to_string(n) + ".bak")) << n;
        std::vector<std::string> left = Temporaries(work);
        for (const std::string& name : Temporaries(series))
            left.push_back(name);
        if (!left.empty()) {
            ++nLeftBehind;
            // Named by check, which removes nothing.
            const std::string check = Faulted(p, {}, {"check", path, "--password-fd", "3"}, QBX_PROGRAM).output;
            for (const std::string& name : left)
                EXPECT_NE(check.find(name + " was left by a save that was killed"), std::string::npos) << check;
        }
        Result next = Faulted(p, {}, WithFile(row.next, path), QBX_PROGRAM);
        EXPECT_EQ(next.code, 0) << next.output;
        EXPECT_TRUE(Temporaries(work).empty()) << Temporaries(work).front();
        EXPECT_TRUE(Temporaries(series).empty()) << Temporaries(series).front();
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(testsupport::FileExists(series + "/notes.wd3." + std::to_string(n) + ".bak")) << n;
        Result check = Faulted(p, {}, {"check", path, "--password-fd", "3"}, QBX_PROGRAM);
        EXPECT_NE(check.output.find("no damage found"), std::string::npos) << check.output;
    }
    // The seeded kills do hit the moments a temporary lives.
    EXPECT_GT(nLeftBehind, 0);
    std::filesystem::remove_all(p.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KillLeftovers,
    ::testing::Values(
        KillRow {"Add", false, {"add", "FILE", "--kind", "note", "--caption", "Killed", "--text", "while saved"},
                 {"add", "FILE", "--kind", "topic", "--caption", "Next"}},
        KillRow {"Backup", false, {"backup", "FILE"}, {"backup", "FILE"}},
        KillRow {"Encrypt", false, {"encrypt", "FILE", "--password-fd", "3"},
                 {"add", "FILE", "--kind", "topic", "--caption", "Next", "--password-fd", "3"}},
        KillRow {"Decrypt", true, {"decrypt", "FILE", "--password-fd", "3"},
                 {"add", "FILE", "--kind", "topic", "--caption", "Next", "--password-fd", "3"}}),
    RowName<KillRow>);

// ---------------------------------------------------------------------------
// Recovery of a file whose item tree ("TREE") lost a byte. A whole backup
// with the file's identifiers beside it gives the items their places and
// captions back; one of another file, or one as damaged, is passed over and
// the recovery is what the damaged file alone yields.

enum class Beside { Nothing, Bak, Series, AnotherFilesBak, DamagedCopy };
enum class Damage { TreeByte, VersionField };

struct RecoverRow {
    const char* name;
    Beside beside;
    Damage damage;
    bool bPlaces;   // the hierarchy and captions come back
    bool bEncrypted = false;   // the file (and its backups) encrypted before the damage
};

// The depth of the item in qbx tree's listing (-1 when it is not there),
// and its caption there.
std::pair<int, std::string> Listed(const std::string& tree, const std::string& id)
{
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(id);
        if (at == std::string::npos)
            continue;
        const std::size_t indent = line.find_first_not_of(' ');
        return {int(indent / 2), line.substr(std::min(line.size(), at + id.size() + 1))};
    }
    return {-1, {}};
}

class RecoverWithBackup : public ::testing::TestWithParam<RecoverRow> {};

TEST_P(RecoverWithBackup, TakesThePlacesFromTheNewestWholeBackupWithTheSameIdentifiers)
{
    const RecoverRow& row = GetParam();
    const Place p = MakePlace("qbx-recover");
    const std::string path = p.folder + "/notes.wd3", target = p.folder + "/recovered.wd3";
    ASSERT_EQ(Qbx(p, {"new", path}).code, 0);
    const std::string garden = AddedId(Qbx(p, {"add", path, "-k", "topic", "-c", "Garden"}));
    const std::string roses = AddedId(Qbx(p, {"add", path, "-k", "note", "-c", "Roses", "-t", "Prune in March",
                                              "-p", garden}));
    const std::string work = AddedId(Qbx(p, {"add", path, "-k", "topic", "-c", "Work"}));
    const std::string projects = AddedId(Qbx(p, {"add", path, "-k", "topic", "-c", "Projects", "-p", work}));
    const std::string plan = AddedId(Qbx(p, {"add", path, "-k", "note", "-c", "Plan", "-t", "Ship it", "-p",
                                             projects}));
    // Enough records that the byte flipped lies inside the zipped tree.
    for (int i = 0; i < 40; ++i)
        AddedId(Qbx(p, {"add", path, "-k", "topic", "-c", "Topic " + std::to_string(i), "-p", work}));
    switch (row.beside) {
    case Beside::Nothing:
    case Beside::DamagedCopy:
        break;
    case Beside::Bak:
        std::filesystem::copy_file(path, path + ".bak");
        break;
    case Beside::Series:
        ASSERT_EQ(Qbx(p, {"backup", path}).code, 0);
        break;
    case Beside::AnotherFilesBak: {
        const std::string other = p.folder + "/other.wd3";
        ASSERT_EQ(Qbx(p, {"new", other}).code, 0);
        AddedId(Qbx(p, {"add", other, "-k", "topic", "-c", "Elsewhere"}));
        std::filesystem::rename(other, path + ".bak");
        break;
    }
    }
    // Every command after the encryption is given the password.
    const auto qbx = [&](std::vector<std::string> args) {
        if (!row.bEncrypted)
            return Qbx(p, args);
        args.insert(args.end(), {"--password-fd", "3"});
        return Faulted(p, {}, args, QBX_PROGRAM);
    };
    if (row.bEncrypted) {
        const Result encrypted = Faulted(p, {}, {"encrypt", path, "--password-fd", "3"}, QBX_PROGRAM);
        ASSERT_EQ(encrypted.code, 0) << encrypted.output;
    }
    // A note added after the backup: only the damaged file knows it.
    const std::string late = AddedId(qbx({"add", path, "-k", "note", "-c", "Late", "-t", "Written later"}));
    if (row.damage == Damage::TreeByte) {
        std::string tree = testsupport::ReadRawStream(path, "TREE");
        ASSERT_GT(tree.size(), 64u);
        tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
        testsupport::WriteRawStream(path, "TREE", tree);
    } else {
        const std::string main = testsupport::ReadRawStream(path, "MAIN");
        testsupport::WriteRawStream(path, "MAIN", testsupport::PutInt32(main, 0, 7777));
    }
    if (row.beside == Beside::DamagedCopy)
        std::filesystem::copy_file(path, path + ".copy", std::filesystem::copy_options::overwrite_existing);
    const std::string damaged = ReadFile(path);

    if (row.damage == Damage::TreeByte) {
        const Result check = qbx({"check", path});
        EXPECT_NE(check.code, 0) << check.output;
        EXPECT_NE(check.output.find("can be recovered"), std::string::npos) << check.output;
        const bool bNamed = check.output.find("is the newest whole backup of it") != std::string::npos;
        EXPECT_EQ(bNamed, row.bPlaces) << check.output;
    }
    const Result recovered = qbx({"recover", path, target});
    ASSERT_EQ(recovered.code, 0) << recovered.output;
    if (row.damage == Damage::VersionField) {
        EXPECT_NE(recovered.output.find("it is read as they say"), std::string::npos) << recovered.output;
    }
    if (row.bEncrypted) {
        EXPECT_NE(recovered.output.find(target + " is not encrypted"), std::string::npos) << recovered.output;
    }
    EXPECT_EQ(ReadFile(path), damaged) << "the damaged file was written";
    const bool bFromBackup = recovered.output.find("the newest whole backup of") != std::string::npos;
    EXPECT_EQ(bFromBackup, row.bPlaces && row.damage == Damage::TreeByte) << recovered.output;
    const Result check = Qbx(p, {"check", target});
    EXPECT_EQ(check.code, 0) << check.output;

    const std::string tree = Qbx(p, {"tree", target}).output;
    // The notes come back with their texts whatever lies beside.
    for (const auto& [id, text] : {std::pair {roses, "Prune in March"}, {plan, "Ship it"}, {late, "Written later"}}) {
        EXPECT_NE(Listed(tree, id).first, -1) << id << "\n" << tree;
        EXPECT_NE(Qbx(p, {"show", target, id}).output.find(text), std::string::npos) << id;
    }
    if (row.bPlaces) {
        EXPECT_EQ(Listed(tree, garden), (std::pair<int, std::string> {1, "Garden"})) << tree;
        EXPECT_EQ(Listed(tree, roses), (std::pair<int, std::string> {2, "Roses"})) << tree;
        EXPECT_EQ(Listed(tree, work), (std::pair<int, std::string> {1, "Work"})) << tree;
        EXPECT_EQ(Listed(tree, projects), (std::pair<int, std::string> {2, "Projects"})) << tree;
        EXPECT_EQ(Listed(tree, plan), (std::pair<int, std::string> {3, "Plan"})) << tree;
    }
    std::filesystem::remove_all(p.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Backups, RecoverWithBackup,
    ::testing::Values(RecoverRow {"ABakBeside", Beside::Bak, Damage::TreeByte, true},
                      RecoverRow {"TheBackupSeries", Beside::Series, Damage::TreeByte, true},
                      RecoverRow {"NoBackup", Beside::Nothing, Damage::TreeByte, false},
                      RecoverRow {"AnotherFilesBak", Beside::AnotherFilesBak, Damage::TreeByte, false},
                      RecoverRow {"ACopyAsDamaged", Beside::DamagedCopy, Damage::TreeByte, false},
                      // The password opens the node streams and the encrypted backup.
                      RecoverRow {"EncryptedWithABak", Beside::Bak, Damage::TreeByte, true, true},
                      RecoverRow {"EncryptedWithNoBackup", Beside::Nothing, Damage::TreeByte, false, true},
                      // The tree is whole: the places come from it.
                      RecoverRow {"AWrongVersionField", Beside::Nothing, Damage::VersionField, true}),
    RowName<RecoverRow>);

}  // namespace
