// Receiving 1,000 messages of 20 KB from a local dovecot through the
// desktop program (Mail > Receive in quillbox offscreen, until the mail is
// filed and the data file saved), against `qbx mail receive` of the same
// messages as a whole process, in the same run, and that process against
// curl fetching the same into files flushed to disk. Both receipts use one
// account of the settings file and a fresh default data file each round;
// the sides run in alternate pairs and each goal is the median of the pairs'
// ratios.
#include "corestore/mail/EMailNode.h"
#include "corestore/kinds/FileNode.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MailMenu.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"

#include "bench/mail_fixtures.h"
#include "bench/mailer_fixtures.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMessages = 1000;
constexpr const char* kPassword = "Bench-Pa55";

std::string g_Folder;
std::string g_User;

// Folders of the run's own, and the account made by qbx as a user makes it
// (its password on the standard input); once.
bool MakeAccount()
{
    ::setenv("XDG_CONFIG_HOME", (g_Folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_Folder + "/data").c_str(), 1);
    // Where qbx's standard input is written.
    testsupport::SetTestRoot(g_Folder);
    g_User = "desktop";
    benchmail::GetDovecot().AddUser(g_User, kPassword);
    const qbxtest::Result added = qbxtest::RunQbxWithInput(
        {"mail", "account", "add", "Bench", "--server", "127.0.0.1", "--port",
         std::to_string(benchmail::GetDovecot().GetPort()), "--login", g_User, "--plain", "--timeout", "60"},
        std::string(kPassword) + "\n");
    return added.code == 0;
}

// The account's mailbox filled again (a receipt deletes what it filed) and
// a new default data file; false when the account could not be made.
bool PrepareRound()
{
    static const bool s_bAccount = MakeAccount();
    if (!s_bAccount)
        return false;
    for (int n = 1; n <= kMessages; ++n)
        benchmail::GetDovecot().AddMessage(g_User, benchmail::MakeMessage(n, "sender@example.org"));
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);
    return qbxtest::RunQbx({"new", file}).code == 0;
}

int CountMail(CNode* root)
{
    int count = 0;
    std::vector<CNode*> stack{root};
    while (!stack.empty()) {
        CNode* node = stack.back();
        stack.pop_back();
        count += dynamic_cast<CEmailNode*>(node) ? 1 : 0;
        for (int i = 0; i < node->GetChildrenCount(); ++i)
            stack.push_back(node->GetNode(i));
    }
    return count;
}

void BM_QbxMailReceive(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!PrepareRound()) {
            state.SkipWithError("no account or data file");
            break;
        }
        state.ResumeTiming();
        const qbxtest::Result received = qbxtest::RunQbx({"mail", "receive"});
        state.PauseTiming();
        if (received.code != 0 || !benchmail::GetDovecot().GetMessages(g_User).empty())
            state.SkipWithError(("qbx did not receive every message: " + received.output.substr(0, 200)).c_str());
        state.ResumeTiming();
    }
}

// The baseline of qbx mail receive: curl fetching the same messages (from a
// mailbox of its own, filled afresh each round) into files flushed to disk,
// then deleting them on the server.
void BM_ReceiveWithCurlIntoFiles(benchmark::State& state)
{
    for (auto _ : state)
        benchmail::ReceiveWithCurlIntoFiles(state, g_Folder, kPassword, kMessages,
                                            [](int n) { return benchmail::MakeMessage(n, "sender@example.org"); });
}

void BM_DesktopReceive(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!PrepareRound()) {
            state.SkipWithError("no account or data file");
            break;
        }
        uiqt::CQtFace face;
        auto app = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        if (!app->InitInstance() || !app->GetDataFile()) {
            state.SkipWithError("quillbox did not start");
            break;
        }
        quillbox::CMainFrame* frame = app->GetMainFrame();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        frame->SendMessage(WM_COMMAND, quillbox::ID_MAIL_RECEIVE, 0);
        // Until the mail is filed and the file saved (the frame saves after
        // a receipt), two minutes at most.
        QElapsedTimer waited;
        waited.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while ((frame->GetMailDesk()->IsTransferring() || app->IsDataFileModified()) && waited.elapsed() < 120000);
        state.PauseTiming();
        if (CountMail(app->GetDataFile()->GetFileItem()) != kMessages ||
            !benchmail::GetDovecot().GetMessages(g_User).empty())
            state.SkipWithError("quillbox did not file every message");
        app->ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        app.reset();
        state.ResumeTiming();
    }
}

[[maybe_unused]] const bool g_bRegistered = [] {
    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    RegisterPairs(3, {{"BM_QbxMailReceive", BM_QbxMailReceive, inMilliseconds},
                      {"BM_DesktopReceive", BM_DesktopReceive, inMilliseconds},
                      {"BM_ReceiveWithCurlIntoFiles", BM_ReceiveWithCurlIntoFiles, inMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!gdi::EnsureGuiApplication())
        return 1;
    return benchmail::RunInOwnFolder(argc, argv, "desktop-receive-bench", g_Folder, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against qbx mail receive, the median of the pairs of this run:",
                             {{"receive, file and save 1,000 mails of 20 KB in quillbox / qbx mail receive",
                               "BM_DesktopReceive", "BM_QbxMailReceive", 1.2}});
        collector.PrintGoals("Against curl fetching into files, the median of the pairs of this run:",
                             {{"qbx mail receive of 1,000 mails of 20 KB / curl into files, flushed",
                               "BM_QbxMailReceive", "BM_ReceiveWithCurlIntoFiles", 1.5}});
    });
}
