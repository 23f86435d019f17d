// The activity of a delivery with 10,000 messages over a year, as the
// activity plot collects it (walking the delivery, counting each message by
// its local day), against counting the same dates into per-day counters in
// a plain loop, in the same run. Medians of the repetitions; the ratio is
// printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "itempanes/DeliveryActivity.h"
#include "platform/ui/prompt.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr int kRepetitions = 5;

// The members declared below are initialised before the constructor's body runs, so the body can
// already use m_Now and m_File. m_Now is read once, which makes both benchmarks count back from
// the same moment.
struct CSetup {
    CSetup()
    {
        CQBX& qbx = m_File.GetDocument();
        m_pDelivery = dynamic_cast<CDeliveryNode*>(qbx.CreateNode(NT_DELIVERY, true));
        m_File.GetFileItem()->AddNode(m_pDelivery);
        std::mt19937 random(7);
        // Ages run from 0 to exactly 364 days in seconds, both ends included, so the oldest
        // message still falls within the 366 counters of the plain loop.
        std::uniform_int_distribution<long> back(0, 364L * 86400);
        for (int i = 0; i < kMessages; ++i) {
            const std::time_t when = m_Now - back(random);
            auto* mail = dynamic_cast<CEmailNode*>(qbx.CreateNode(NT_EMAIL, true));
            mail->SetTime(CTime(when));
            // Every third message, starting with the first, is outgoing: 3,334 of the 10,000,
            // which leaves 6,666 incoming.
            mail->SetIncoming(i % 3 != 0);
            m_pDelivery->AddNode(mail);
            // The same time and direction go into a plain vector, so the loop counts exactly what
            // the delivery holds.
            m_Dates.push_back({when, i % 3 != 0});
        }
    }
    struct Date {
        std::time_t when;
        bool incoming;
    };
    std::time_t m_Now = std::time(nullptr);
    CDataFileDocument m_File;
    CDeliveryNode* m_pDelivery = nullptr;
    std::vector<Date> m_Dates;
};

CSetup& Setup()
{
    // Built on the first call, which both benchmarks make before their timed loop, so making
    // 10,000 nodes is not measured.
    static CSetup setup;
    return setup;
}

void BM_ActivityOfTheDelivery(benchmark::State& state)
{
    CSetup& setup = Setup();
    for (auto _ : state) {
        // A new activity for each iteration starts from nothing counted, and its construction is
        // timed, just as the plain loop zeroes its arrays inside its own iteration.
        CDeliveryActivity activity(setup.m_Now);
        activity.Collect(*setup.m_pDelivery);
        benchmark::DoNotOptimize(activity.GetReceived().data());
    }
}

void BM_SameDatesInAPlainLoop(benchmark::State& state)
{
    CSetup& setup = Setup();
    for (auto _ : state) {
        std::array<int, 366> received{}, sent{};
        const std::time_t today = CDeliveryActivity::DayStart(setup.m_Now);
        for (const CSetup::Date& date : setup.m_Dates) {
            // Adding 86,399 before dividing rounds up to whole days back from the start of today.
            // A message at that start gives 86,399 / 86,400 = 0, one a second earlier gives 86,400
            // / 86,400 = 1, and one exactly 364 days before it gives 364.
            const long index = static_cast<long>((today - date.when + 86399) / 86400);
            // Keeps the subscript inside the arrays; a date outside the 366 days is left
            // uncounted.
            if (index >= 0 && index < 366)
                ++(date.incoming ? received : sent)[static_cast<std::size_t>(index)];
        }
        benchmark::DoNotOptimize(received.data());
        benchmark::DoNotOptimize(sent.data());
    }
}

BENCHMARK(BM_ActivityOfTheDelivery)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SameDatesInAPlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against counting the same dates in a plain loop, medians of this run (10,000 messages "
                              "over a year):",
                              {{"BM_ActivityOfTheDelivery", "BM_SameDatesInAPlainLoop"}});
    });
}
