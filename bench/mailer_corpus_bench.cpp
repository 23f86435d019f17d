// Receiving the 47 messages of Python's e-mail test corpus (Debian's
// libpython3.11-testsuite) from a local dovecot, filing and saving them in a
// data file, against Python's email package (policy.default) reading the same
// messages from their files, bodies and attachments decoded, in the same run.
// Python times its own passes (its start-up is not counted); the medians of
// the repetitions are given with their ratio at the end.
#include "corestore/mail/QBXMailAccount.h"
#include "platform/mailwire/tests/servers.h"
#include "postoffice/Mailer.h"

#include "bench/mailer_fixtures.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times a whole mail receipt against a Python script parsing the same files. CorpusFiles supplies
// one sorted list to both sides: the receipt loads the files into a new mailbox and lets the
// mailer fetch them, while PythonPass gives their paths to a child process and reads back the
// seconds it printed. The two share g_Folder, which has to be set before either runs, as main does
// through RunInOwnFolder.
constexpr const char* kCorpus = "/usr/lib/python3.11/test/test_email/data";
constexpr const char* kPassword = "Bench-Pa55";
constexpr int kPythonPasses = 20;

std::string g_Folder;

const std::vector<std::string>& CorpusFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        // With the error code, a missing folder gives an empty list instead of an exception, and
        // the receipt benchmark then skips itself.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(kCorpus, ec))
            if (entry.path().filename().string().rfind("msg_", 0) == 0)
                out.push_back(entry.path().string());
        // Directory order is unspecified; sorting gives message n the same file in every run.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Kept outside the benchmark because each repetition calls the function anew; a local counter
// would start again at round1 and meet the folder of the repetition before.
int g_nRound = 0;

void BM_ReceiveCorpusFileAndSave(benchmark::State& state)
{
    if (CorpusFiles().empty()) {
        state.SkipWithError("libpython3.11-testsuite is not installed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Mailbox messages count from 1 and the list from 0, hence n - 1. Filling the mailbox and
        // creating the data file stay outside the timing.
        const std::string user = benchmail::FillMailbox(kPassword, static_cast<int>(CorpusFiles().size()),
                                                        [](int n) { return ReadFile(CorpusFiles()[n - 1]); });
        auto pRound = std::make_unique<benchmail::CMailerRound>(g_Folder + "/round" + std::to_string(++g_nRound),
                                                                benchmail::MakeDovecotAccount(user, kPassword));
        state.ResumeTiming();
        pRound->m_pMailer->ReceiveMessages(&pRound->Account(), false);
        // Save is reached only when the mailer became idle in time; both the wait and the save are
        // timed.
        const bool bDone = pRound->WaitIdle() && SUCCEEDED(pRound->m_pFile->Save());
        state.PauseTiming();
        // The account is new in each round, so its counter is compared with the corpus size
        // directly.
        if (!bDone || pRound->Account().GetMessageCounter() != static_cast<int>(CorpusFiles().size()))
            state.SkipWithError("not every message was received, filed and saved");
        // Torn down while the clock is stopped; timing is then resumed because the library expects
        // a running timer at the end of an iteration.
        pRound.reset();
        state.ResumeTiming();
    }
}

// Seconds of one pass of Python over every file, as Python measured it.
double PythonPass()
{
    // The files are read into memory before the clock starts. The total is divided by the passes,
    // so 20 passes taking 0.4 seconds print 0.02.
    const std::string script =
        "import email, email.policy, sys, time\n"
        "files = [open(p, 'rb').read() for p in sys.argv[2:]]\n"
        "passes = int(sys.argv[1])\n"
        "start = time.perf_counter()\n"
        "for _ in range(passes):\n"
        "    for data in files:\n"
        "        msg = email.message_from_bytes(data, policy=email.policy.default)\n"
        "        for part in msg.walk():\n"
        "            if not part.is_multipart():\n"
        "                part.get_payload(decode=True)\n"
        "        for kind in ('plain', 'html'):\n"
        "            body = msg.get_body(preferencelist=(kind,))\n"
        "            if body is not None:\n"
        "                body.get_payload(decode=True)\n"
        "print((time.perf_counter() - start) / passes)\n";
    const std::string output = g_Folder + "/python.txt";
    // After -c, Python sees the pass count as sys.argv[1] and the paths from sys.argv[2] on.
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script, std::to_string(kPythonPasses)};
    argv.insert(argv.end(), CorpusFiles().begin(), CorpusFiles().end());
    // A negative value marks failure, since a measured time cannot be below zero.
    if (mailtest::RunProgram(argv, output) != 0)
        return -1;
    return std::stod(ReadFile(output));
}

void BM_PythonParsesCorpusFiles(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = PythonPass();
        if (seconds < 0) {
            state.SkipWithError("python3 could not read the corpus");
            break;
        }
        // This replaces the measured wall time and counts only together with UseManualTime in the
        // registration; the child's start and file reading stay out.
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_PythonParsesCorpusFiles)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->DisplayAggregatesOnly(true);
// Real time is used because much of the receipt is spent waiting for the server, which CPU time
// would leave out.
BENCHMARK(BM_ReceiveCorpusFileAndSave)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    return benchmail::RunInOwnFolder(argc, argv, "corpus-bench", g_Folder, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against Python's email package reading the same files, medians of this run:",
                              {{"BM_ReceiveCorpusFileAndSave", "BM_PythonParsesCorpusFiles"}});
    });
}
