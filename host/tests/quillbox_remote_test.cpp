// The desktop program's Insert Picture from a remote site, offscreen:
// "Remote site..." in the file query, the remote-site dialog, and the
// picture fetched over FTP with TLS (pyftpdlib on 127.0.0.1 with a test CA)
// becoming a picture item, which python3-pil reads as the served one. A
// transfer the server cuts short inserts nothing and leaves no file; a
// password not given is asked for once and kept nowhere.
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/hostprocess.h"
#include "platform/curlcalls/transferpolicy.h"
#include "platform/gdi/gdi.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/ftpserver.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "widgetkit/AuthenticationDialog.h"
#include "widgetkit/FileFromRemoteSiteDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CFtpTestServer;

// Plays a user inserting a picture while scripted dialogs answer the program and an FTP server on
// this machine serves the files. SetUp builds a closed surrounding first (own XDG folders, test
// authority, server) and starts the program in it last; TearDown takes it down again. A fetching
// test puts a PNG in the served folder, adds and selects a topic, calls InsertFromRemoteSite, then
// looks at the topic's children and at what was written or logged. The last test runs this same
// executable again with ChildOpensTheQuery as its body, to see which libraries a fresh process
// loads.
constexpr const char* kPassword = "pict-ure-pw";

class QuillboxRemotePicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // m_app is already constructed at this point, as a member; InitInstance below is what has
        // to wait until the folders, the authority and the server are in place.
        m_Root = testsupport::MakeTempFolder("remote-picture");
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable and an empty one are both kept as "", and TearDown unsets both.
            m_Saved.emplace_back(name, value ? value : "");
            ::setenv(name, (m_Root + "/" + name).c_str(), 1);
        }
        m_Served = m_Root + "/served";
        fs::create_directories(m_Served + "/pictures");
        const mailtest::CTestCertificates& certs = mailtest::CTestCertificates::Get();
        // Without the test authority the server's certificate, signed by it, would not verify.
        curlcalls::SetTrustedAuthorities(certs.caFile);
        // Explicit TLS starts as a plain connection and is upgraded by the AUTH command, which the
        // first test looks for in the log.
        m_pServer = std::make_unique<CFtpTestServer>(m_Served, m_Root + "/ftp.log", CFtpTestServer::Tls::kExplicit,
                                                     certs.serverCert, certs.serverKey, kPassword);
        ASSERT_TRUE(m_app.InitInstance());
    }
    void TearDown() override
    {
        // Runs after a failed SetUp too, as gtest calls TearDown either way. The program ends
        // first, while its server and folders are still there.
        m_app.ExitInstance();
        MSG quit;
        // Takes away the quit message left by the program's end, which would otherwise end the
        // next test's message loop at once.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        m_pServer.reset();
        // The setting outlives the fixture, so it is emptied for the tests that follow in this
        // process.
        curlcalls::SetTrustedAuthorities({});
        for (auto& [name, value] : m_Saved) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // A picture of python3-pil's: w x h of one colour.
    void MakePng(const std::string& path, int w, int h)
    {
        // With -c, sys.argv[0] is "-c" itself, so the path is argv[1] and the size argv[2] and
        // argv[3].
        testsupport::CChildProcess pil({"/usr/bin/python3", "-c",
                                        "import sys\nfrom PIL import Image\n"
                                        "Image.new('RGB', (int(sys.argv[2]), int(sys.argv[3])), (200, 30, 40))"
                                        ".save(sys.argv[1])",
                                        path, std::to_string(w), std::to_string(h)});
        // A fatal failure here leaves MakePng only; the calling test goes on, though it is marked
        // as failed.
        ASSERT_EQ(pil.Wait(), 0);
    }
    // What python3-pil reads of a picture file: "W H R,G,B".
    static std::string ReadWithPil(const std::string& path)
    {
        // One pixel is enough because MakePng fills the picture with a single colour. Converting
        // to RGB makes files of different colour modes comparable: a 7 x 5 picture gives "7 5
        // 200,30,40".
        testsupport::CChildProcess pil({"/usr/bin/python3", "-c",
                                        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                        "print(im.size[0], im.size[1], '%d,%d,%d' % im.getpixel((0, 0)))",
                                        path});
        std::string line = pil.ReadLine();
        pil.Wait();
        return line;
    }
    CElement* AddTopic(const std::string& caption)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* item = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
        item->SetCaption(caption);
        m_app.GetDataFile()->GetFileItem()->AddNode(item);
        // The topic was added to the model directly, so the Selector is brought up to date before
        // the topic is selected in it. The selection decides where the picture goes: the tests
        // expect it as the topic's child.
        m_app.GetMainFrame()->ShowDataFile();
        EXPECT_TRUE(m_app.GetMainFrame()->SelectNode(item->GetID()));
        QCoreApplication::processEvents();
        return item;
    }
    // Insert Picture, "Remote site...", the server and the file typed, OK;
    // the password, when none is typed, asked for by the prompt.
    void InsertFromRemoteSite(const std::string& file, bool bTypePassword)
    {
        // All answers are queued before the command is sent, because SendMessage returns only
        // after the command is handled and the dialogs run inside it. They are used in the order
        // of the program's questions: file query, remote-site dialog, then the password if needed.
        ui::FileDialogAnswer pressed;
        pressed.extraButton = true;
        m_files.QueueAnswer(pressed);
        m_prompt.QueueDialogScript([this, file, bTypePassword](CDialog& open) {
            const std::string credentials = bTypePassword ? "anna:" + std::string(kPassword) : "anna";
            open.SetDlgItemText(CFileFromRemoteSiteDlg::kServerId,
                                "ftp://" + credentials + "@127.0.0.1:" + m_pServer->GetPort() + "/pictures");
            open.SetDlgItemText(CFileFromRemoteSiteDlg::kFileNameId, file);
            return IDOK;
        });
        if (!bTypePassword) {
            m_prompt.QueueDialogScript([this](CDialog& open) {
                // Counts the runs of this script; 0 at the end means the program did not ask.
                ++m_nAsked;
                open.SetDlgItemText(CAuthenticationDialog::kPasswordId, kPassword);
                return IDOK;
            });
        }
        m_app.GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_ITEM_INSERT_PICTURE);
    }
    // The private temporary folder's files.
    static std::vector<std::string> TempFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(xdg::GetPrivateTempFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static bool AnyFileHolds(const std::string& folder, const std::string& text)
    {
        // The recursive iterator throws on a missing folder, and a folder the program did not
        // create holds nothing.
        if (!fs::exists(folder))
            return false;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && testsupport::ReadFile(entry.path().string()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    ui::CScopedHeadlessFileDialog m_files;
    std::string m_Root;
    std::string m_Served;
    std::vector<std::pair<std::string, std::string>> m_Saved;
    std::unique_ptr<CFtpTestServer> m_pServer;
    int m_nAsked = 0;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
};

TEST_F(QuillboxRemotePicture, TheServedPngBecomesAPictureItemThatReadsAsTheServedOne)
{
    // Width and height differ, so a mix-up of the two would show in what is read back.
    MakePng(m_Served + "/pictures/sea.png", 7, 5);
    CElement* topic = AddTopic("Bilder");
    InsertFromRemoteSite("sea.png", true);
    ASSERT_EQ(topic->GetChildrenCount(0), 1);
    auto* picture = dynamic_cast<CImageNode*>(topic->GetNode(0, 0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetCaption(), "sea.png");
    const std::string stored = m_Root + "/stored.png";
    ASSERT_TRUE(picture->GetContent().ExportToFile(stored.c_str()));
    EXPECT_EQ(ReadWithPil(stored), ReadWithPil(m_Served + "/pictures/sea.png"));
    // The comparison above would also hold if both reads failed alike; the fixed text rules that
    // out.
    EXPECT_EQ(ReadWithPil(stored), "7 5 200,30,40");
    // What the saved file holds, as a fresh qbx reads it.
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);
    const std::string id = picture->GetID().GetIDString();
    const std::string shown = RunProgram({QBX_PROGRAM, "show", qbxhost::GetDefaultDataFile(), id});
    // rfind with position 0 matches only at the very start, so this asks whether the output begins
    // with "0:"; "10:" would not pass.
    EXPECT_EQ(shown.rfind("0:", 0), 0u) << shown;
    EXPECT_NE(shown.find("sea.png"), std::string::npos) << shown;
    const std::string got = m_Root + "/got.png";
    const std::string written = RunProgram({QBX_PROGRAM, "get", qbxhost::GetDefaultDataFile(), id, "--out", got});
    EXPECT_EQ(written.rfind("0:", 0), 0u) << written;
    EXPECT_EQ(ReadWithPil(got), "7 5 200,30,40");
    const std::string log = m_pServer->GetLog();
    ASSERT_NE(log.find("AUTH "), std::string::npos) << log;
    // Positions in the log give the order of the commands: the connection is encrypted before the
    // user name goes out.
    EXPECT_LT(log.find("AUTH "), log.find("USER anna"));
}

TEST_F(QuillboxRemotePicture, ATransferCutShortInsertsNothingAndLeavesNoFile)
{
    // The server is set up as for the other tests, so only this file's name and size can set its
    // transfer apart. Change neither without looking at how CFtpTestServer chooses what to cut.
    MakePng(m_Served + "/pictures/cut-big.png", 400, 300);
    CElement* topic = AddTopic("Bilder");
    // The folder may hold other files already, so the test compares its names before and after
    // instead of expecting it empty.
    const std::vector<std::string> before = TempFiles();
    InsertFromRemoteSite("cut-big.png", true);
    EXPECT_EQ(topic->GetChildrenCount(0), 0);
    EXPECT_EQ(TempFiles(), before);
    // Stops here if nothing was recorded, since back() on an empty list is undefined.
    ASSERT_FALSE(m_prompt.GetRecords().empty());
    EXPECT_NE(m_prompt.GetRecords().back().text.find("could not be fetched"), std::string::npos);
}

TEST_F(QuillboxRemotePicture, APasswordNotTypedIsAskedForOnceAndKeptNowhere)
{
    MakePng(m_Served + "/pictures/sea.png", 3, 2);
    CElement* topic = AddTopic("Bilder");
    InsertFromRemoteSite("sea.png", false);
    EXPECT_EQ(m_nAsked, 1);
    // The picture arrived, so the password given to the prompt did reach the server.
    ASSERT_EQ(topic->GetChildrenCount(0), 1);
    // Saved before the search below, so that what a save writes is searched too.
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        EXPECT_FALSE(AnyFileHolds(m_Root + "/" + name, kPassword)) << name;
    for (const auto& record : m_prompt.GetRecords())
        EXPECT_EQ(record.text.find(kPassword), std::string::npos);
}

// Run as a child of QuillboxRemoteLoads.CurlComesOnlyWithARemoteChoice:
// Insert Picture with the file query cancelled ("plain"), or with a remote
// site chosen whose server does not answer ("remote").
TEST_F(QuillboxRemotePicture, ChildOpensTheQuery)
{
    const char* mode = std::getenv("QBX_REMOTE_CHILD");
    // In an ordinary run of all tests the variable is not set and there is nothing to check.
    if (!mode)
        GTEST_SKIP() << "runs as the child of QuillboxRemoteLoads.CurlComesOnlyWithARemoteChoice";
    AddTopic("Bilder");
    if (std::string(mode) == "plain") {
        // An empty answer is the file query cancelled.
        m_files.QueueAnswer(std::nullopt);
        m_app.GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_ITEM_INSERT_PICTURE);
    } else {
        ui::FileDialogAnswer pressed;
        pressed.extraButton = true;
        m_files.QueueAnswer(pressed);
        m_prompt.QueueDialogScript([](CDialog& open) {
            // The fetch has to fail here; what counts is that trying it brings libcurl in.
            open.SetDlgItemText(CFileFromRemoteSiteDlg::kServerId, "ftp://127.0.0.1:9/");
            open.SetDlgItemText(CFileFromRemoteSiteDlg::kFileNameId, "none.png");
            return IDOK;
        });
        m_app.GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_ITEM_INSERT_PICTURE);
    }
    EXPECT_EQ(m_files.GetRecords().size(), 1u);
    EXPECT_EQ(testsupport::IsLoaded("libcurl.so"), std::string(mode) == "remote");
}

TEST(QuillboxRemoteLoads, CurlComesOnlyWithARemoteChoice)
{
    for (const char* mode : {"plain", "remote"}) {
        SCOPED_TRACE(mode);
        const std::string folder = testsupport::MakeTempFolder("loads");
        std::string output;
        // A fresh process is needed because libcurl, once loaded by an earlier test, would spoil
        // the "plain" case. LD_DEBUG=files makes glibc's loader log the files it loads, and
        // LD_DEBUG_OUTPUT sends that to "loaded.<pid>", one file per process, away from the test's
        // own output.
        const int rc = testsupport::RunProcess({"/usr/bin/env", std::string("QBX_REMOTE_CHILD=") + mode,
                                                "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + folder + "/loaded",
                                                testsupport::SelfPath(),
                                                "--gtest_filter=QuillboxRemotePicture.ChildOpensTheQuery"},
                                               &output);
        EXPECT_EQ(rc, 0) << output;
        // A skipped test also ends with exit code 0, but gtest then counts 0 tests as passed; this
        // line makes sure the child really ran.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        // The child's log and those of the servers it starts (python3, openssl).
        std::string log;
        for (const auto& entry : fs::directory_iterator(folder))
            log += testsupport::ReadFile(entry.path().string());
        // Shows that the log was written and is readable in both modes; otherwise a missing
        // libcurl line in "plain" would prove nothing.
        ASSERT_NE(log.find("file=libplatform_curlcalls.so"), std::string::npos);
        // The loader writes "dynamically loaded by" for a library opened at run time and "needed
        // by" for a linked one, so this also tells how libcurl came in.
        EXPECT_EQ(log.find("file=libcurl.so.4 [0];  dynamically loaded by") != std::string::npos,
                  std::string(mode) == "remote");
    }
}

}  // namespace
