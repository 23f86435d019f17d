// Sending: 1,000 e-mail items of 20 KB queued from a data file and sent by
// the mailer to a local aiosmtpd, against plain libcurl sending the same
// bytes over one connection; and the own armour of 1 MB of text against
// OpenSSL's EVP triple DES over the same bytes. Each pair runs in the same
// run; the median times of the repetitions are given with their ratios.
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "postoffice/Encryptor.h"
#include "servers/cipherhost/Cipherhost.h"

#include "bench/mailer_fixtures.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times two unrelated pairs: mail sent through the mailer's queue against libcurl, and the
// program's own encryption against OpenSSL. The sending pair is linked by g_Sent: the first queue
// round stores what the server received, and BM_SendWithCurl replays those bytes, so the queue
// benchmark has to run first. Both senders use one SMTP server that lives for the whole run and
// whose list of received messages keeps growing. The encryption pair shares only the text from
// ArmourText.
constexpr int kMessages = 1000;
constexpr size_t kArmourBytes = 1024 * 1024;

// Started on first use and deliberately left undeleted, so no destructor runs for it at exit.
mailtest::CSmtpServer& GetServer()
{
    static auto* server = new mailtest::CSmtpServer({});
    return *server;
}

std::string g_Folder;

std::string Body(int n)
{
    // A line has 76 bytes, so the body passes 20,480 by at most 75. For message 1 the first line
    // takes 11 bytes and 270 lines follow, 20,531 bytes in all.
    std::string body = "Message " + std::to_string(n) + "\r\n";
    while (body.size() < 20 * 1024)
        body += "Line of the body of a message that is twenty kilobytes long, more or less.\r\n";
    return body;
}

// A data file of the items to send and the mailer that sends them.
std::unique_ptr<CQBXMailAccount> MakeAccount()
{
    // No outgoing login is set. The port is asked from the server, which starts it if this is the
    // first use.
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Bench");
    pAccount->SetAddress("mary@example.org");
    pAccount->SetOutgoingServer("127.0.0.1");
    pAccount->SetOutgoingPort(GetServer().GetPort());
    pAccount->SetTimeout(60000);
    return pAccount;
}

// Fills the base's data file with the mails to send and keeps plain pointers to them in m_items.
// The file is a member of the base and so outlives that list. A round is meant for one SendAll, as
// the benchmark makes a new one each time.
struct CSendRound : benchmail::CMailerRound {
    explicit CSendRound(int round) : CMailerRound(g_Folder + "/round" + std::to_string(round), MakeAccount())
    {
        m_Options.SetFlag("Email", "MoveToSentItems", true);
        m_Options.SetNumber("Email", "SendInVersion", 10);
        for (int n = 1; n <= kMessages; ++n) {
            auto* pMail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, true));
            pMail->SetCaption("Message " + std::to_string(n));
            pMail->SetSubject("Message " + std::to_string(n));
            pMail->SetFrom("mary@example.org");
            pMail->SetTo("Bob <bob@example.net>");
            pMail->GetData().SetTextData(Body(n).c_str(), false, true);
            Root()->AddNode(pMail);
            m_items.push_back(pMail);
        }
    }
    // Queues every item and waits for the queue to empty; false when not
    // every item ended sent.
    bool SendAll()
    {
        // Queues all the items before waiting; the first one refused ends the attempt, and those
        // queued before it are not waited for.
        for (CEmailNode* pMail : m_items)
            if (!m_pMailer->SendMailMessage(*pMail, nullptr, true))
                return false;
        if (!WaitIdle())
            return false;
        // An empty queue alone does not prove success, so each item is asked whether it was sent.
        for (CEmailNode* pMail : m_items)
            if (!pMail->IsWasSent())
                return false;
        return true;
    }

    std::vector<CEmailNode*> m_items;
};

// The bytes the mailer sent in its first round: libcurl sends the same.
std::vector<std::string> g_Sent;
int g_nRound = 0;

void BM_SendThroughQueue(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The server keeps the messages of earlier rounds, so this round's begin at this index.
        // After two full rounds it is 2,000, and the third has to end at 3,000.
        const size_t before = GetServer().GetReceived().size();
        auto pRound = std::make_unique<CSendRound>(++g_nRound);
        state.ResumeTiming();
        const bool bSent = pRound->SendAll();
        state.PauseTiming();
        // Copied with the clock stopped, as the list holds the full content of each message
        // received so far.
        const std::vector<mailtest::CSmtpServer::Received> received = GetServer().GetReceived();
        if (!bSent || received.size() != before + kMessages)
            state.SkipWithError("not every message was sent");
        // Only the first round that delivers something fills the list; later rounds leave it
        // alone, so libcurl's input stays the same through its repetitions.
        if (g_Sent.empty())
            for (size_t i = before; i < received.size(); ++i)
                g_Sent.push_back(received[i].content);
        pRound.reset();
        state.ResumeTiming();
    }
}

// A reading position in a message it does not own; the string has to stay alive and unchanged
// during the transfer.
struct CUpload {
    const std::string* data = nullptr;
    size_t pos = 0;
};

size_t Read(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<CUpload*>(user);
    // Gives what fits or what is left, whichever is less. A message of 20,000 bytes read into a
    // buffer of 16,384 gives 16,384, then 3,616, then 0, which libcurl takes as the end of the
    // data.
    const size_t n = std::min(size * count, upload->data->size() - upload->pos);
    std::memcpy(buffer, upload->data->data() + upload->pos, n);
    upload->pos += n;
    return n;
}

void BM_SendWithCurl(benchmark::State& state)
{
    // The list is short or empty when the queue benchmark was filtered out or failed; without its
    // bytes there is nothing comparable to send.
    if (g_Sent.size() != kMessages) {
        state.SkipWithError("the queue's run gave no bytes to send");
        return;
    }
    const std::string url = "smtp://127.0.0.1:" + std::to_string(GetServer().GetPort());
    for (auto _ : state) {
        // A new handle for each iteration, so connecting is part of the measured time, but one
        // handle for all its messages, so the connection can be reused.
        CURL* curl = curl_easy_init();
        // libcurl keeps the pointer and does not copy the list, so it may be freed only after the
        // last transfer.
        curl_slist* recipients = curl_slist_append(nullptr, "<bob@example.net>");
        CUpload upload;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<mary@example.org>");
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        for (const std::string& message : g_Sent) {
            upload.data = &message;
            // The same upload object serves all messages; without the reset, the position would
            // still stand at the end of the previous one.
            upload.pos = 0;
            // The option is read as a variadic argument, so the cast to curl_off_t is required for
            // the right width.
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
            if (curl_easy_perform(curl) != CURLE_OK) {
                state.SkipWithError("curl could not send");
                break;
            }
            long connects = 0;
            curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
            // The first message has to open the connection; for each later one the count of new
            // connections must be 0, or the baseline would include extra connecting. Comparing
            // addresses works because the loop takes references into g_Sent.
            if (&message != &g_Sent.front() && connects != 0) {
                state.SkipWithError("curl made a second connection");
                break;
            }
        }
        // A break above leaves only the message loop, so the list and the handle are released on
        // failure too.
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
    }
}

std::string ArmourText()
{
    std::string text;
    while (text.size() < kArmourBytes)
        text += "A line of a note that is to be encrypted by the program's own method.\r\n";
    // Cuts the last line to reach exactly 1,048,576 bytes. That is 131,072 blocks of 8, which
    // BM_EvpTripleDes needs because it turns padding off.
    text.resize(kArmourBytes);
    return text;
}

void BM_OwnArmour(benchmark::State& state)
{
    const std::string clear = ArmourText();
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_QB);
    settings.SetQBPassword("BENCHPASSWORD");
    CEncryptor encryptor;
    for (auto _ : state) {
        // Encrypt changes the text in place, so each iteration starts from a new copy; the copying
        // is part of the measured time.
        std::string text = clear;
        if (!encryptor.Encrypt(text, settings)) {
            state.SkipWithError("the own armour failed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    // Turns the time into a throughput, counted in bytes of clear text for both methods.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArmourBytes));
}

void BM_EvpTripleDes(benchmark::State& state)
{
    const std::string clear = ArmourText();
    // Triple DES with three keys takes 24 bytes, 8 for each.
    const unsigned char key[24] = {'B', 'E', 'N', 'C', 'H', 'P', 'A', 'S', 'S', 'W', 'O', 'R',
                                   'D', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'X'};
    std::vector<unsigned char> out(clear.size() + 16);
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        int last = 0;
        // The calls run in order and stop at the first failure. Padding is set after the cipher is
        // chosen and before any data; with it off, the final call fails unless the input is a
        // whole number of blocks, and the output is as long as the input.
        if (EVP_EncryptInit_ex(context, EVP_des_ede3_ecb(), nullptr, key, nullptr) != 1 ||
            EVP_CIPHER_CTX_set_padding(context, 0) != 1 ||
            EVP_EncryptUpdate(context, out.data(), &written, reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) != 1 ||
            EVP_EncryptFinal_ex(context, out.data() + written, &last) != 1)
            state.SkipWithError("EVP failed");
        // Reached after success and failure alike, so no context is left behind.
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kArmourBytes));
}

// The queue first: its bytes are what libcurl sends.
BENCHMARK(BM_SendThroughQueue)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SendWithCurl)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);
// No iteration count is fixed here, so the library chooses one; the work is computation in this
// process, and the default CPU time fits it.
BENCHMARK(BM_OwnArmour)->Repetitions(5)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
BENCHMARK(BM_EvpTripleDes)->Repetitions(5)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    RegisterCipherhostClasses();
    // Set before the benchmarks run, because CSendRound builds its folders from it. The process
    // number keeps runs at the same time apart.
    g_Folder = xdg::GetPrivateTempFolder() + "/mailer-send-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against plain libcurl and OpenSSL, medians of this run:",
                              {{"BM_SendThroughQueue", "BM_SendWithCurl"}, {"BM_OwnArmour", "BM_EvpTripleDes"}});
    });
    // The status is held in a variable so that the data files of the rounds can be removed before
    // returning it.
    std::filesystem::remove_all(g_Folder);
    return status;
}
