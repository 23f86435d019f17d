// The files a data file's items unpack while it is open (a note's embedded
// file, here) in fresh qbx and quillbox processes: nothing stays behind once
// the command ends or the program quits or gets SIGTERM, a folder a killed
// process left goes at the next start, and an encrypted file's contents
// never lie in clear anywhere once the command has ended.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qbxtest::Result;

constexpr const char* kMarker = "unpacked-marker-5e1f";
constexpr const char* kPassword = "Attach-Pa55";

class TempAttachments : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            m_Env.push_back(std::string(name) + "=" + m_sRoot + "/" + name);
        fs::create_directories(m_sRoot + "/XDG_RUNTIME_DIR");
        fs::permissions(m_sRoot + "/XDG_RUNTIME_DIR", fs::perms::owner_all);
        // A note whose text embeds a file: an attachment made into an e-mail
        // and that into a note.
        testsupport::WriteFile(m_sRoot + "/secret.txt", std::string(kMarker) + "\n");
        ASSERT_EQ(Qbx({"new", Path()}).code, 0);
        const std::string attachment = Last(Qbx({"add", Path(), "--kind", "attachment", "--file", m_sRoot + "/secret.txt"}));
        const std::string mail = Last(Qbx({"convert", Path(), attachment, "--kind", "email"}));
        m_sNote = Last(Qbx({"convert", Path(), mail, "--kind", "note"}));
        ASSERT_FALSE(m_sNote.empty());
        // What those writes left is not under test here.
        fs::remove_all(m_sRoot + "/XDG_RUNTIME_DIR/Quillbox");
        fs::remove_all(m_sRoot + "/XDG_DATA_HOME/Quillbox/TempAttachments");
    }

    std::string Path() const { return m_sRoot + "/notes.wd3"; }

    // qbx in the test's folders; the password, when asked, on descriptor 3.
    Result Qbx(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {"/usr/bin/env"};
        argv.insert(argv.end(), m_Env.begin(), m_Env.end());
        argv.insert(argv.end(), {"/bin/sh", "-c",
                                 std::string("printf '%s\\n' '") + kPassword + "' | exec \"$0\" \"$@\" 3<&0 2>&1",
                                 QBX_PROGRAM});
        argv.insert(argv.end(), args.begin(), args.end());
        Result r;
        r.code = testsupport::RunProcess(argv, &r.output);
        return r;
    }
    static std::string Last(const Result& r)
    {
        const std::vector<std::string> lines = testsupport::SplitLines(r.output);
        return r.code == 0 && !lines.empty() ? lines.back() : std::string();
    }

    // Every file below the test's folders that holds the marker, but the
    // file it was attached from.
    std::vector<std::string> FilesWithTheMarker()
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(m_sRoot)) {
            if (!entry.is_regular_file() || entry.path() == m_sRoot + "/secret.txt")
                continue;
            if (testsupport::ReadFile(entry.path().string()).find(kMarker) != std::string::npos)
                out.push_back(entry.path().string());
        }
        return out;
    }
    // The files in the folders where attachments are unpacked.
    std::vector<std::string> UnpackedFiles()
    {
        std::vector<std::string> out;
        std::vector<std::string> folders = {m_sRoot + "/XDG_DATA_HOME/Quillbox/TempAttachments"};
        const std::string temp = m_sRoot + "/XDG_RUNTIME_DIR/Quillbox";
        if (fs::exists(temp))
            for (const auto& entry : fs::directory_iterator(temp))
                if (entry.path().filename().string().rfind("Attachments-", 0) == 0)
                    folders.push_back(entry.path().string());
        for (const std::string& folder : folders) {
            if (!fs::exists(folder))
                continue;
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    out.push_back(entry.path().string());
        }
        return out;
    }

    std::string m_sRoot = testsupport::MakeTempFolder("tempatt");
    std::vector<std::string> m_Env;
    std::string m_sNote;
};

TEST_F(TempAttachments, EveryReadCommandLeavesTheFolderEmpty)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tree", Path()}, {"check", Path()}, {"show", Path(), m_sNote},
          {"search", kMarker, Path()}, {"search", "secret", Path()}}) {
        const Result r = Qbx(args);
        EXPECT_EQ(r.code, 0) << args.front() << ": " << r.output;
        EXPECT_TRUE(UnpackedFiles().empty()) << args.front() << " left " << UnpackedFiles().front();
    }
}

TEST_F(TempAttachments, AFolderAKilledProcessLeftGoesAtTheNextStart)
{
    // No process has this number: the highest a pid can be is lower.
    const std::string left = m_sRoot + "/XDG_RUNTIME_DIR/Quillbox/Attachments-99999999/{5E1F}";
    fs::create_directories(left);
    testsupport::WriteFile(left + "/secret.txt", kMarker);
    EXPECT_EQ(Qbx({"tree", Path()}).code, 0);
    EXPECT_FALSE(fs::exists(m_sRoot + "/XDG_RUNTIME_DIR/Quillbox/Attachments-99999999"));
}

TEST_F(TempAttachments, AnEncryptedFilesContentsAreInClearNowhereOnceTheCommandEnds)
{
    const Result encrypted = Qbx({"encrypt", Path(), "--password-fd", "3"});
    ASSERT_EQ(encrypted.code, 0) << encrypted.output;
    fs::remove_all(m_sRoot + "/XDG_RUNTIME_DIR/Quillbox");
    for (const auto& entry : fs::directory_iterator(m_sRoot))
        if (entry.path().filename().string().rfind("notes.wd3.", 0) == 0)
            fs::remove(entry.path());   // the copies beside it hold the file in clear
    ASSERT_TRUE(FilesWithTheMarker().empty()) << FilesWithTheMarker().front();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", Path(), m_sNote, "--password-fd", "3"},
          {"search", "secret", Path(), "--password-fd", "3"}, {"check", Path(), "--password-fd", "3"}}) {
        const Result r = Qbx(args);
        EXPECT_EQ(r.code, 0) << args.front() << ": " << r.output;
        EXPECT_TRUE(FilesWithTheMarker().empty()) << args.front() << " left " << FilesWithTheMarker().front();
    }
}

TEST_F(TempAttachments, QuillboxEndedBySigtermLeavesNothingUnpacked)
{
    // The note's file as the program's default data file.
    const std::string data = m_sRoot + "/XDG_DATA_HOME/Quillbox";
    fs::create_directories(data);
    fs::copy_file(Path(), data + "/Quillbox.wd3");
    std::vector<std::string> argv = {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen"};
    argv.insert(argv.end(), m_Env.begin(), m_Env.end());
    argv.push_back(QUILLBOX_PROGRAM);
    {
        testsupport::CChildProcess child(argv);
        // The note the program shows first unpacks its file.
        for (int i = 0; i < 400 && UnpackedFiles().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(UnpackedFiles().empty()) << "quillbox unpacked nothing";
        child.Kill(SIGTERM);
        ASSERT_TRUE(child.WaitFor(20000)) << "quillbox still runs";
        EXPECT_EQ(child.Wait(), 0) << child.ReadAll();
    }
    EXPECT_TRUE(UnpackedFiles().empty()) << UnpackedFiles().front();
}

}  // namespace
