// Receiving a mailbox of 1,000 messages of 20 KB from a local dovecot: the
// receiving session (list, unique IDs, every message fetched, its commands
// ahead of the answers as dovecot allows, and read as MIME) against libcurl
// alone fetching the same messages over one connection, measured in the same run. The goal is the median of the ratios
// of runs made in turn (see BM_ReceivePaired); the medians of the two
// measured apart are printed too.
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"

#include "bench/mail_fixtures.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMessages = 1000;
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "Bench-Pa55";

mailtest::CDovecotServer& GetServer()
{
    static mailtest::CDovecotServer* server = [] {
        auto* s = new mailtest::CDovecotServer();
        s->AddUser(kUser, kPassword);
        for (int n = 1; n <= kMessages; ++n)
            s->AddMessage(kUser, benchmail::MakeMessage(n));
        return s;
    }();
    return *server;
}

std::uint64_t ReceiveWithMailwire(int port)
{
    CBRnPOP3Account account;
    account.put_Server("127.0.0.1");
    account.put_Port(port);
    account.put_UserName(kUser);
    account.put_Password(kPassword);
    std::unique_ptr<CBRnReceivingSession> session;
    if (FAILED(account.StartSession(session)))
        throw std::runtime_error(account.get_ConnectionError());
    session->put_StoreMimeMessage(true);
    long count = 0;
    session->get_CountOfMessages(count);
    // As the mailer does: the unique IDs are read first (a listing asked for
    // later would drop the commands sent ahead), then every message is
    // fetched, in order.
    std::vector<std::pair<long, CBRnFetch>> plan;
    for (long n = 1; n <= count; ++n) {
        std::string uid;
        if (FAILED(session->GetMessageUID(n, uid)))
            throw std::runtime_error(session->get_LastErrorText());
        plan.emplace_back(n, CBRnFetch::WholeMessage);
    }
    if (FAILED(session->PlanFetches(plan)))
        throw std::runtime_error(session->get_LastErrorText());
    std::uint64_t total = 0;
    for (long n = 1; n <= count; ++n) {
        std::string uid;
        std::unique_ptr<CBRnMessage> message;
        if (FAILED(session->GetMessageUID(n, uid)) ||
            FAILED(session->GetMailMessage(n, CBRnFetch::WholeMessage, message)))
            throw std::runtime_error(session->get_LastErrorText());
        benchmark::DoNotOptimize(message->get_Subject());
        total += static_cast<std::uint64_t>(message->get_MessageSize());
    }
    return total;
}

std::uint64_t g_nCurlBytes = 0;

// The CPU time of this process: the client's own work, without the
// server's, which runs in processes of its own.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_ReceiveWithCurl(benchmark::State& state)
{
    int port = GetServer().GetPort();
    for (auto _ : state)
        g_nCurlBytes = benchmail::FetchWithCurl(port, kMessages, kUser, kPassword);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMessages * 20 * 1024);
}

void BM_ReceiveWithMailwire(benchmark::State& state)
{
    int port = GetServer().GetPort();
    for (auto _ : state) {
        if (ReceiveWithMailwire(port) != g_nCurlBytes)
            state.SkipWithError("the two did not receive the same bytes");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMessages * 20 * 1024);
}

// The two in turn, each repetition starting with the other one, so that
// both see the same load of the machine (dovecot runs as a process of its
// own, and a busy machine stretches both by the same factor): the goal is
// the median of the repetitions' ratios. Measured one after the other,
// each side's median came from other minutes of load, and the ratio of the
// medians wandered from run to run.
void BM_ReceivePaired(benchmark::State& state)
{
    const int port = GetServer().GetPort();
    static int round = 0;
    for (auto _ : state) {
        const bool bCurlFirst = round++ % 2 == 0;
        double curlSeconds = 0, mailwireSeconds = 0;
        std::uint64_t curlBytes = 0, mailwireBytes = 0;
        double curlCpu = 0, mailwireCpu = 0;
        const auto timed = [](auto&& receive, double& seconds, double& cpu) {
            const double cpuStart = ProcessCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            const std::uint64_t bytes = receive();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu = ProcessCpuSeconds() - cpuStart;
            return bytes;
        };
        const auto curl = [&] {
            curlBytes = timed([&] { return benchmail::FetchWithCurl(port, kMessages, kUser, kPassword); },
                              curlSeconds, curlCpu);
        };
        const auto mailwire = [&] {
            mailwireBytes = timed([&] { return ReceiveWithMailwire(port); }, mailwireSeconds, mailwireCpu);
        };
        if (bCurlFirst) {
            curl();
            mailwire();
        } else {
            mailwire();
            curl();
        }
        if (curlBytes != mailwireBytes)
            state.SkipWithError("the two did not receive the same bytes");
        state.SetIterationTime(mailwireSeconds);
        state.counters["ratio"] = mailwireSeconds / curlSeconds;
        state.counters["cpu_ratio"] = mailwireCpu / curlCpu;
    }
}

BENCHMARK(BM_ReceiveWithCurl)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReceiveWithMailwire)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReceivePaired)->Iterations(1)->Repetitions(11)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Medians measured one after the other:",
                              {{"BM_ReceiveWithMailwire", "BM_ReceiveWithCurl"}});
        collector.PrintGoals("Against plain libcurl, the median of the paired ratios of this run:",
                             {{"receive 1,000 mails of 20 KB / plain libcurl, one connection", "BM_ReceivePaired",
                               nullptr, 1.1, "ratio"}});
        // Not a goal: the client's own CPU time against libcurl's, which
        // shows the work per message apart from the round trips.
        std::printf("The client's CPU time against libcurl's, the median of the paired ratios: %.2f\n",
                    collector.GetCounter("BM_ReceivePaired", "cpu_ratio"));
    });
}
