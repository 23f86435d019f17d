// Receiving and filing 1,000 messages of 20 KB from a local dovecot into a
// data file with 1,000 deliveries and 20 filters, and saving it, against
// plain libcurl fetching the same messages over one connection, in the same
// run, and against curl fetching them into files of their own flushed to
// disk, the same work as a receipt's filing and saving. Each message's sender
// has a delivery of its own. The goal is the median of the ratios of pairs run
// alternately, printed at the end with their range.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"
#include "platform/xdg/xdgdirs.h"
#include "postoffice/Mailer.h"

#include "bench/mail_fixtures.h"
#include "bench/mailer_fixtures.h"
#include "bench/ratio_reporter.h"
#include "bench/work_counters.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMessages = 1000;
constexpr int kFilters = 20;
constexpr const char* kPassword = "Bench-Pa55";

std::string Sender(int n)
{
    return "sender" + std::to_string(n) + "@example.org";
}

// A mailbox of its own for each receipt.
std::string FillMailbox()
{
    return benchmail::FillMailbox(kPassword, kMessages, [](int n) { return benchmail::MakeMessage(n, Sender(n)); });
}

std::string g_Folder;

// A data file of the deliveries and filters, and the mailer that receives
// into it.
struct CReceipt : benchmail::CMailerRound {
    explicit CReceipt(const std::string& user, int round)
        : CMailerRound(g_Folder + "/round" + std::to_string(round), benchmail::MakeDovecotAccount(user, kPassword))
    {
        m_Options.SetFlag("Email", "SortIntoDeliveries", true);
        m_Options.SetFlag("Email", "SaveMailSorting", true);
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", g_Folder + "/attachments");
        CQBX& doc = Doc();
        for (int n = 1; n <= kMessages; ++n) {
            auto* pDelivery = dynamic_cast<CDeliveryNode*>(doc.CreateNode(NT_DELIVERY, true));
            pDelivery->SetCaption("Sender " + std::to_string(n));
            pDelivery->AddAddress(Sender(n));
            Root()->AddNode(pDelivery);
        }
        for (int f = 0; f < kFilters; ++f) {
            auto* pFilter = dynamic_cast<CEmailFilterNode*>(doc.CreateNode(NT_EMAIL_FILTER, true));
            pFilter->SetCaption("Filter " + std::to_string(f));
            pFilter->SetText("NEVER SEEN " + std::to_string(f));
            pFilter->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
            pFilter->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, true);
            Root()->AddNode(pFilter);
        }
    }
    // Receives to the end and saves; false when not every message was filed.
    bool ReceiveAndSave()
    {
        m_pMailer->ReceiveMessages(&Account(), false);
        return WaitIdle() && SUCCEEDED(m_pFile->Save());
    }
    int CountMail() const
    {
        int count = 0;
        std::vector<CNode*> stack {m_pFile->GetFileItem()};
        while (!stack.empty()) {
            CNode* pNode = stack.back();
            stack.pop_back();
            count += dynamic_cast<CEmailNode*>(pNode) ? 1 : 0;
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetChildren(0).GetNode(i));
        }
        return count;
    }
};

void BM_ReceiveWithCurl(benchmark::State& state)
{
    const std::string user = FillMailbox();
    for (auto _ : state)
        benchmark::DoNotOptimize(benchmail::FetchWithCurl(benchmail::GetDovecot().GetPort(), kMessages, user.c_str(), kPassword));
}

void BM_ReceiveWithCurlIntoFiles(benchmark::State& state)
{
    for (auto _ : state)
        benchmail::ReceiveWithCurlIntoFiles(state, g_Folder, kPassword, kMessages,
                                            [](int n) { return benchmail::MakeMessage(n, Sender(n)); });
}

int g_nRound = 0;

void BM_ReceiveFileAndSave(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto pReceipt = std::make_unique<CReceipt>(FillMailbox(), ++g_nRound);
        state.ResumeTiming();
        const bool bDone = pReceipt->ReceiveAndSave();
        state.PauseTiming();
        const int nFiled = pReceipt->CountMail();
        state.counters[benchwork::kMessagesFiled] += nFiled;
        if (!bDone || nFiled != kMessages)
            state.SkipWithError("not every message was received, filed and saved");
        pReceipt.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReceiveWithCurl)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->DisplayAggregatesOnly(true);

[[maybe_unused]] const bool g_bRegistered = [] {
    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    RegisterPairs(5, {{"BM_ReceiveWithCurlIntoFiles", BM_ReceiveWithCurlIntoFiles, inMilliseconds},
                      {"BM_ReceiveFileAndSave", BM_ReceiveFileAndSave, inMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    return benchmail::RunInOwnFolder(argc, argv, "mailer-bench", g_Folder, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against plain libcurl over one connection, medians of this run:",
                              {{"BM_ReceiveFileAndSave", "BM_ReceiveWithCurl"}});
        collector.PrintGoals("Against curl fetching into files, the median of the pairs of this run:",
                             {{"receive, file and save 1,000 mails of 20 KB / curl into files, flushed",
                               "BM_ReceiveFileAndSave", "BM_ReceiveWithCurlIntoFiles", 1.5}});
    });
}
