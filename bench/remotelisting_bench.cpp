// A folder of 10,000 files on an FTP server over TLS (pyftpdlib on
// 127.0.0.1 with a test CA) listed through the remote-site dialog (log-in,
// MLSD, the rows of the listing) against `curl --list-only` fetching the
// names of the same folder, medians of repetitions in one run.
#include "widgetkit/FileFromRemoteSiteDlg.h"

#include "platform/curlcalls/transferpolicy.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/ftpserver.h"
#include "tests/support/testprocess.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Both benchmarks share one site, built by whichever calls Site() first, ahead of its timed loop.
// One side starts a curl process per iteration and counts the lines it prints; the other opens the
// dialog under a queued script and counts its rows. Each checks its count against kEntries, so a
// short listing ends in an error instead of a flattering time. main prints the ratio, then stops
// the server and clears the disk itself.
constexpr int kEntries = 10000;
constexpr int kRepetitions = 5;
constexpr const char* kPassword = "bench-ftp";

struct CSite {
    std::string folder;
    std::unique_ptr<testsupport::CFtpTestServer> server;
};

CSite& Site()
{
    // Held by pointer and never deleted, so no static destructor stops the server at exit; main
    // does that with reset().
    static CSite* site = [] {
        auto* s = new CSite;
        s->folder = xdg::GetPrivateTempFolder() + "/remotelisting-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(s->folder + "/big");
        // A file that cannot be created is passed over here; the counts in the benchmarks then
        // come out short.
        for (int i = 0; i < kEntries; ++i) {
            if (std::FILE* p = std::fopen((s->folder + "/big/entry " + std::to_string(i) + ".txt").c_str(), "w"))
                std::fclose(p);
        }
        const mailtest::CTestCertificates& certs = mailtest::CTestCertificates::Get();
        // For the dialog's side; the curl process gets the same CA file through --cacert.
        curlcalls::SetTrustedAuthorities(certs.caFile);
        // The log lies beside the folder, not in it, so main removes it separately.
        s->server = std::make_unique<testsupport::CFtpTestServer>(
            s->folder, s->folder + ".log", testsupport::CFtpTestServer::Tls::kExplicit, certs.serverCert,
            certs.serverKey, kPassword);
        return s;
    }();
    return *site;
}

void BM_CurlListOnly(benchmark::State& state)
{
    CSite& site = Site();
    for (auto _ : state) {
        // --ssl-reqd makes curl fail rather than go on without TLS, and the slash ending the URL
        // makes it list a folder instead of fetching a file.
        testsupport::CChildProcess curl({"/usr/bin/curl", "-s", "--list-only", "--ssl-reqd", "--cacert",
                                         mailtest::CTestCertificates::Get().caFile, "-u",
                                         std::string("anna:") + kPassword,
                                         site.server->Url("/big/")});
        // Read to the end before waiting: the names come to about 150 KB, more than a pipe holds
        // by default on Linux, and a child blocked on writing would not exit.
        const std::string names = curl.ReadAll();
        if (curl.Wait() != 0 || std::count(names.begin(), names.end(), '\n') != kEntries)
            state.SkipWithError("curl did not list the whole folder");
    }
}

void BM_ListThroughDialog(benchmark::State& state)
{
    CSite& site = Site();
    for (auto _ : state) {
        ui::CScopedHeadlessPrompt prompt;
        int nRows = 0;
        // Queued before DoModal, which blocks until the script's IDCANCEL closes the dialog; the
        // row count comes out through the captured nRows.
        prompt.QueueDialogScript([&](CDialog& open) {
            open.SetDlgItemText(CFileFromRemoteSiteDlg::kServerId, "ftp://anna:" + std::string(kPassword) +
                                                                       "@127.0.0.1:" + site.server->GetPort() + "/big");
            dynamic_cast<CButton*>(open.GetDlgItem(CFileFromRemoteSiteDlg::kPassiveId))->SetCheck(BST_CHECKED);
            // SendMessage returns only once the click has been handled, so the rows can be counted
            // right after it.
            open.SendMessage(WM_COMMAND, MAKEWPARAM(CFileFromRemoteSiteDlg::kConnectId, BN_CLICKED), 0);
            nRows = dynamic_cast<CListCtrl*>(open.GetDlgItem(CFileFromRemoteSiteDlg::kFilesId))->GetItemCount();
            return IDCANCEL;
        });
        CFileFromRemoteSiteDlg dialog;
        dialog.DoModal();
        // The parent row and every entry.
        if (nRows != kEntries + 1)
            state.SkipWithError("the dialog did not list the whole folder");
    }
}

BENCHMARK(BM_CurlListOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ListThroughDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Remote listing, medians of this run:",
                             {{"a folder of 10,000 files listed through the remote-site dialog / curl --list-only",
                               "BM_ListThroughDialog", "BM_CurlListOnly", 10.0}});
    });
    // The server goes before the files it serves and its log. If a filter ran neither benchmark,
    // this call is the first and builds the site just to remove it.
    Site().server.reset();
    std::filesystem::remove_all(Site().folder);
    std::filesystem::remove(Site().folder + ".log");
    return status;
}
