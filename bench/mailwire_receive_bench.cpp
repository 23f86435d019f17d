// Receiving a mailbox of 1,000 messages of 20 KB from a local dovecot: the
// receiving session (list, unique IDs, every message fetched and read as
// MIME) against libcurl alone fetching the same messages over one
// connection, measured in the same run. The median times of the repetitions
// are given with their ratio against the goal at the end.
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMessages = 1000;
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "Bench-Pa55";

std::string MakeMessage(int n)
{
    std::string message = "From: Sender <sender@example.org>\r\nTo: bench@example.org\r\n"
                          "Subject: Message " + std::to_string(n) + "\r\n"
                          "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\n"
                          "Message-ID: <bench" + std::to_string(n) + "@example.org>\r\n"
                          "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    while (message.size() < 20 * 1024)
        message += "Line of the body of a message that is twenty kilobytes long, more or less.\r\n";
    return message;
}

mailtest::CDovecotServer& GetServer()
{
    static mailtest::CDovecotServer* server = [] {
        auto* s = new mailtest::CDovecotServer();
        s->AddUser(kUser, kPassword);
        for (int n = 1; n <= kMessages; ++n)
            s->AddMessage(kUser, MakeMessage(n));
        return s;
    }();
    return *server;
}

size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::uint64_t FetchWithCurl(int port)
{
    CURL* curl = curl_easy_init();
    std::string body;
    std::uint64_t total = 0;
    curl_easy_setopt(curl, CURLOPT_USERNAME, kUser);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, kPassword);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (int n = 1; n <= kMessages; ++n) {
        std::string url = "pop3://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(n);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        body.clear();
        if (curl_easy_perform(curl) != CURLE_OK)
            throw std::runtime_error("curl could not fetch message " + std::to_string(n));
        total += body.size();
        long connects = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        if (n > 1 && connects != 0)
            throw std::runtime_error("curl made a second connection");
    }
    curl_easy_cleanup(curl);
    return total;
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

void BM_ReceiveWithCurl(benchmark::State& state)
{
    int port = GetServer().GetPort();
    for (auto _ : state)
        g_nCurlBytes = FetchWithCurl(port);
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

BENCHMARK(BM_ReceiveWithCurl)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ReceiveWithMailwire)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.PrintGoals("Against plain libcurl, medians of this run:",
                         {{"receive 1,000 mails of 20 KB / plain libcurl, one connection", "BM_ReceiveWithMailwire",
                           "BM_ReceiveWithCurl", 1.1}});
    benchmark::Shutdown();
    return 0;
}
