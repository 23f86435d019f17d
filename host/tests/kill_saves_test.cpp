// Each kind of save run by qbx and killed with SIGKILL at random moments:
// after every kill each file is the old one or the new one, whole, by qbx
// check. Every round starts from the same files.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using qbxtest::Result;
using testsupport::ReadFile;

// A parameterised test drives one save command per row: the row makes its files, the test runs the
// command once to the end to time it, then starts it again and again and kills it after a delay
// drawn from that time. The files' bytes are read before the timed run and put back before each
// killed one, so rounds do not build on each other. Judging is left to the row, which reads the
// files through further qbx processes and compares captions. All these processes share one folder,
// its settings and its password file.
constexpr char kPassword[] = "kill test password";

struct Files {
    std::string folder;
    std::string path;     // the data file
    std::string source;   // the other file of a revert
    std::string series;   // the backup series folder
    std::string passwordFile;
};

// The words before qbx: the row's own folders and settings, and the
// password file on descriptor 3.
std::vector<std::string> Prefix(const Files& f)
{
    // The shell takes the password file as $0 and the words added after it as "$@". Both env and
    // sh replace themselves by exec, so the program ends up in the process that was started, and a
    // signal sent there hits the save itself and not a shell waiting for it.
    return {"/usr/bin/env",
            "XDG_CONFIG_HOME=" + f.folder + "/config",
            "XDG_DATA_HOME=" + f.folder + "/data",
            "XDG_CACHE_HOME=" + f.folder + "/cache",
            "TMPDIR=" + f.folder + "/tmp",
            "/bin/sh",
            "-c",
            "exec 3<\"$0\"; exec \"$@\"",
            f.passwordFile};
}

std::vector<std::string> WithPassword(std::vector<std::string> args)
{
    // The option goes after the command's own words. Its number must match the descriptor that the
    // shell line in Prefix opens.
    args.push_back("--password-fd");
    args.push_back("3");
    return args;
}

// The whole command line of a child that is killed.
std::vector<std::string> Command(const Files& f, const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = Prefix(f);
    argv.push_back(program);
    for (const std::string& arg : WithPassword(args))
        argv.push_back(arg);
    return argv;
}

Result Qbx(const Files& f, const std::vector<std::string>& args)
{
    return qbxtest::RunQbx(WithPassword(args), Prefix(f));
}

// What "qbx tree" lists of a file that "qbx check" finds whole: its
// captions in order, joined by ",". "<damaged>" otherwise.
std::string Captions(const Files& f, const std::string& path)
{
    // Both the exit code and the text must agree. The damaged answer equals no caption list, so
    // every comparison with it fails and prints what check said.
    Result check = Qbx(f, {"check", path});
    if (check.code != 0 || check.output.find("no damage found") == std::string::npos)
        return "<damaged: " + check.output + ">";
    Result tree = Qbx(f, {"tree", path});
    std::string captions;
    for (const std::string& line : testsupport::SplitLines(tree.output)) {
        // Only lines with exactly this indent count, so an item listed deeper is passed over.
        if (line.rfind("  Topic ", 0) != 0)
            continue;
        // The caption is taken as what follows the last space, so captions in these rows must be
        // single words: two lines ending in "Old" and "New" give "Old,New", but "Very Old" would
        // be read as "Old".
        captions += (captions.empty() ? "" : ",") + line.substr(line.rfind(' ') + 1);
    }
    return captions;
}

// The words FILE, SOURCE and COPIES in args stand for paths that exist only once the test has made
// its folder. A check reports through gtest expectations, and is called with round 0 after the run
// that is not killed.
struct KillRow {
    const char* name;
    // Makes the starting files; runs once.
    std::function<void(Files&)> make;
    std::vector<std::string> args;
    // Checks the files after a round; false ends the test.
    std::function<void(const Files&, int round)> check;
    // What runs the save: qbx, or a program of the test's own.
    const char* program = QBX_PROGRAM;
};

void MakeFile(Files& f, const std::string& path, const std::string& caption, bool bEncrypt)
{
    // A failed ASSERT leaves only this function, so whoever calls it must look at HasFatalFailure
    // before going on.
    ASSERT_EQ(Qbx(f, {"new", path}).code, 0);
    ASSERT_EQ(Qbx(f, {"add", path, "--kind", "topic", "--caption", caption}).code, 0);
    std::remove((path + ".copy").c_str());
    if (bEncrypt) {
        ASSERT_EQ(Qbx(f, {"encrypt", path}).code, 0);
    }
}

// The starting file of the older or newer family, made by the appending
// program (qbx makes the newer only).
void MakeFileOfVersion(Files& f, const std::string& version)
{
    Result made = qbxtest::RunProgram(QBX_APPEND_CHILD, {"new", f.path, "Old", version}, Prefix(f));
    ASSERT_EQ(made.code, 0) << made.output;
}

// Where a save leaves the captions as they were, rows pass the same text twice; the check then
// proves that the file is whole and kept its topic, not which of the two states it is in.
void ExpectOldOrNew(const Files& f, const std::string& path, const std::string& oldOne, const std::string& newOne,
                    int round)
{
    const std::string seen = Captions(f, path);
    EXPECT_TRUE(seen == oldOne || seen == newOne) << "round " << round << ": " << path << " holds " << seen;
}

class KillDuringEverySave : public ::testing::TestWithParam<KillRow> {};

TEST_P(KillDuringEverySave, LeavesEachFileOldOrNew)
{
    Files f;
    f.folder = testsupport::MakeTempFolder("kill");
    f.path = f.folder + "/notes.wd3";
    f.source = f.folder + "/source.wd3";
    f.series = f.folder + "/series";
    f.passwordFile = f.folder + "/password";
    testsupport::WriteFile(f.passwordFile, std::string(kPassword) + "\n");
    for (const char* sub : {"/config/Quillbox", "/data", "/cache", "/tmp"})
        std::filesystem::create_directories(f.folder + sub);
    testsupport::WriteFile(f.folder + "/config/Quillbox/Quillbox.ini",
                           "\r\n[SavingGroup]\r\nSeriesBackupPath=" + f.series + "\r\nNumberOfBaks=2\r\n");
    std::filesystem::create_directories(f.folder + "/copies");
    GetParam().make(f);
    // Stops here when a row's make failed, as its ASSERTs cannot end the test themselves.
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "FILE" ? f.path : arg == "SOURCE" ? f.source : arg == "COPIES" ? f.folder + "/copies" : arg);
    // Every round starts from these bytes.
    const std::string start = ReadFile(f.path);
    // Empty means that the row has no source file, and reset then writes none.
    const std::string startSource = std::filesystem::exists(f.source) ? ReadFile(f.source) : std::string();
    auto reset = [&] {
        std::filesystem::remove_all(f.series);
        std::filesystem::remove_all(f.folder + "/copies");
        std::filesystem::create_directories(f.folder + "/copies");
        // Clears whatever a killed save left beside the data file. The password file must stay,
        // since each command opens it; the config, data, cache and tmp folders are not touched and
        // carry over between rounds.
        for (const auto& entry : std::filesystem::directory_iterator(f.folder))
            if (entry.is_regular_file() && entry.path() != f.passwordFile)
                std::filesystem::remove(entry.path());
        testsupport::WriteFile(f.path, start);
        if (!startSource.empty())
            testsupport::WriteFile(f.source, startSource);
    };
    // How long one whole run takes, to spread the kills over it; the outcome
    // checked does not depend on where they fall.
    auto begin = std::chrono::steady_clock::now();
    Result whole = qbxtest::RunProgram(GetParam().program, WithPassword(args), Prefix(f));
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(whole.code, 0) << whole.output;
    GetParam().check(f, 0);
    std::mt19937 random(20261227);
    // The range runs a quarter past the measured time: 8000 microseconds give delays from 0 to
    // 10000. Short delays can strike before the program has even started, long ones after it has
    // finished.
    std::uniform_int_distribution<long> delay(0, span.count() + span.count() / 4);
    int nKilled = 0;
    // The first failure ends the loop before the next reset, so no later round overwrites the
    // files that failed.
    for (int round = 1; round <= 40 && !HasFailure(); ++round) {
        reset();
        testsupport::CChildProcess child(Command(f, GetParam().program, args));
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.Kill(SIGKILL);
        // A child ended by the signal is expected to give 128 + 9 = 137. One that finished earlier
        // adds nothing to the count, but its files are checked all the same. Waiting comes before
        // the check so that the child is gone when the files are read.
        nKilled += child.Wait() == 128 + SIGKILL ? 1 : 0;
        GetParam().check(f, round);
    }
    RecordProperty("killed", nKilled);
    // Without a single kill the rounds would only have repeated the whole run and proved nothing.
    EXPECT_GT(nKilled, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, KillDuringEverySave,
    ::testing::Values(
        KillRow {"EncryptedInPlace", [](Files& f) { MakeFile(f, f.path, "Old", true); },
                 {"add", "FILE", "--kind", "topic", "--caption", "New"},
                 [](const Files& f, int round) { ExpectOldOrNew(f, f.path, "Old", "Old,New", round); }},
        KillRow {"Encrypt", [](Files& f) { MakeFile(f, f.path, "Old", false); }, {"encrypt", "FILE"},
                 [](const Files& f, int round) { ExpectOldOrNew(f, f.path, "Old", "Old", round); }},
        KillRow {"Decrypt", [](Files& f) { MakeFile(f, f.path, "Old", true); }, {"decrypt", "FILE"},
                 [](const Files& f, int round) { ExpectOldOrNew(f, f.path, "Old", "Old", round); }},
        KillRow {"RotatingBackup",
                 [](Files& f) {
                     MakeFile(f, f.path, "Old", false);
                 },
                 {"backup", "FILE"},
                 [](const Files& f, int round) {
                     ExpectOldOrNew(f, f.path, "Old", "Old", round);
                     const std::string folder = f.series + "/notes";
                     // A kill can come before the series folder is made, and reset removes it each
                     // time.
                     if (!std::filesystem::exists(folder))
                         return;
                     for (const std::string& name : testsupport::ListFolder(folder)) {
                         // A file under either final name must be a whole backup. Others are
                         // accepted by name alone, without being opened, so a partly written one
                         // may remain.
                         if (name == "notes.wd3.0.bak" || name == "notes.wd3.1.bak") {
                             ExpectOldOrNew(f, folder + "/" + name, "Old", "Old", round);
                         } else {
                             // A killed copy leaves its new file, never a backup's name.
                             EXPECT_EQ(name.rfind("notes.wd3.0.bak.", 0), 0u) << "round " << round << ": " << name;
                         }
                     }
                 }},
        KillRow {"ConfidentialCopy", [](Files& f) { MakeFile(f, f.path, "Old", false); },
                 {"confidential-copy", "FILE", "COPIES"},
                 [](const Files& f, int round) {
                     ExpectOldOrNew(f, f.path, "Old", "Old", round);
                     const std::string copy = f.folder + "/copies/Tech 0.wd3";
                     // The copy has no old state: it is either absent or complete, with its
                     // caption replaced by "xxx".
                     if (std::filesystem::exists(copy)) {
                         EXPECT_EQ(Captions(f, copy), "xxx") << "round " << round;
                     }
                 }},
        KillRow {"Revert",
                 [](Files& f) {
                     MakeFile(f, f.path, "Old", false);
                     MakeFile(f, f.source, "New", false);
                 },
                 {"revert", "FILE", "--from", "SOURCE"},
                 [](const Files& f, int round) {
                     const std::string seen = Captions(f, f.path);
                     EXPECT_TRUE(seen == "Old" || seen == "New") << "round " << round << ": " << seen;
                     // While the file is still the old one, the source must not have been used up.
                     // Once the file is "New", this row asks nothing of the source.
                     if (seen == "Old") {
                         EXPECT_EQ(Captions(f, f.source), "New") << "round " << round;
                     }
                 }},
        // Appended items go first in both families.
        KillRow {"AppendToAClosedFileOfNodeStreams", [](Files& f) { MakeFileOfVersion(f, "1102"); },
                 {"append", "FILE", "New"},
                 [](const Files& f, int round) { ExpectOldOrNew(f, f.path, "Old", "New,Old", round); },
                 QBX_APPEND_CHILD},
        KillRow {"AppendToAClosedFileOfAnItemTree", [](Files& f) { MakeFileOfVersion(f, "1104"); },
                 {"append", "FILE", "New"},
                 [](const Files& f, int round) { ExpectOldOrNew(f, f.path, "Old", "New,Old", round); },
                 QBX_APPEND_CHILD},
        KillRow {"RevertKeeping",
                 [](Files& f) {
                     MakeFile(f, f.path, "Old", false);
                     MakeFile(f, f.source, "New", false);
                 },
                 {"revert", "FILE", "--from", "SOURCE", "--keep"},
                 [](const Files& f, int round) {
                     const std::string seen = Captions(f, f.path);
                     EXPECT_TRUE(seen == "Old" || seen == "New") << "round " << round << ": " << seen;
                     // With --keep the two files trade contents, so they are judged as a pair: Old
                     // with New, or New with Old. Two files both holding "New" would each be
                     // whole, yet fail here because the old content is lost.
                     EXPECT_EQ(Captions(f, f.source), seen == "Old" ? "New" : "Old") << "round " << round;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
