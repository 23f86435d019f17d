// An e-mail filter's rule of ten words (joined by OR, so every word is
// sought) over 1,000 messages of 20 KB each, subject and body tested, letter
// case ignored: the filter's AcceptMessage (texts gathered, upper-cased,
// the rule read and run) against std::string::find of the same ten words
// over the same texts in the same run. The ratio is printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"

#include "corestore/tests/support/FakeOptions.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds one data file holding a filter and its mails, then times two ways of looking for the same
// words in them. Mail() makes this set on its first call and both benchmarks read it without
// changing it. BM_FilterRule hands the nodes to the filter, while BM_FindWordsAlone searches
// copies of their texts taken when the set was built. main runs both and prints the first one's
// time relative to the second's.
constexpr int kMessages = 1000;
constexpr std::size_t kMessageBytes = 20 * 1024;
const char* const kWords[] = {"invoice", "meeting", "holiday", "urgent", "report",
                              "budget", "lottery", "winner", "schedule", "password"};

// The host's options: nothing set.
testsupport::CFakeOptions g_Options;

// Filler text in which the rule's words are rare.
std::string Body(int seed)
{
    static const char* const kFiller[] = {"the", "quarterly", "numbers", "look", "fine", "and", "we", "will",
                                          "talk", "about", "them", "next", "week", "with", "everyone"};
    std::string body;
    // The text depends on the seed alone, so runs are comparable; unsigned arithmetic wraps by
    // design. For seed 0 the state starts at 1, the first step gives 1103527590, whose upper bits
    // modulo 15 pick entry 8, "talk", and whose bit 0x100 is clear, so a "\r" follows.
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    while (body.size() < kMessageBytes) {
        state = state * 1103515245u + 12345u;
        body += kFiller[(state >> 16) % (sizeof kFiller / sizeof kFiller[0])];
        body += (state & 0x100) ? " " : "\r";
    }
    // Of the seeds 0 to 999, eleven are multiples of 97 (0, 97, up to 970), so eleven bodies get
    // this word.
    if (seed % 97 == 0)
        body += " Report";
    return body;
}

struct CMail {
    CMail() : m_File(&g_Options)
    {
        CQBX& doc = m_File.GetDocument();
        m_pFilter = static_cast<CEmailFilterNode*>(doc.CreateNode(NT_EMAIL_FILTER, false));
        std::string rule;
        // Gives "invoice OR meeting OR ... OR password"; the empty check keeps a leading OR out of
        // the rule.
        for (const char* word : kWords)
            rule += (rule.empty() ? "" : " OR ") + std::string(word);
        m_pFilter->SetText(rule);
        m_pFilter->SetFilterFlag(CEmailFilterNode::FF_TEST_BODY, true);
        m_pFilter->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
        m_File.GetFileItem()->AddNode(m_pFilter);
        for (int i = 0; i < kMessages; ++i) {
            auto* pMail = static_cast<CEmailNode*>(doc.CreateNode(NT_EMAIL, false));
            pMail->SetSubject("Message number " + std::to_string(i));
            pMail->SetBodyAsPlainText(Body(i));
            m_File.GetFileItem()->AddNode(pMail);
            m_Mails.push_back(pMail);
            // The texts are read back from the node rather than taken from Body, so the baseline
            // searches what the node itself returns.
            m_Texts.push_back({pMail->GetSubject(), pMail->GetPlainText()});
        }
    }

    CDataFileDocument m_File;
    CEmailFilterNode* m_pFilter = nullptr;
    std::vector<CEmailNode*> m_Mails;
    std::vector<std::vector<std::string>> m_Texts;
};

CMail& Mail()
{
    // Built after g_Options, whose address the document holds, and therefore destroyed before it
    // at exit.
    static CMail mail;
    return mail;
}

void BM_FilterRule(benchmark::State& state)
{
    // Fetched before the loop, so building the thousand mails is not timed.
    CMail& mail = Mail();
    int accepted = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows one pass and not the sum of five.
        accepted = 0;
        for (CEmailNode* pMail : mail.m_Mails)
            accepted += mail.m_pFilter->AcceptMessage(pMail, true) ? 1 : 0;
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = accepted;
}

void BM_FindWordsAlone(benchmark::State& state)
{
    CMail& mail = Mail();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::vector<std::string>& texts : mail.m_Texts) {
            bool bAny = false;
            for (const char* word : kWords) {
                // The find stands before bAny in the OR, so a hit does not cut the search short:
                // 1,000 mails, ten words and two texts make 20,000 finds a pass.
                for (const std::string& text : texts)
                    bAny = (text.find(word) != std::string::npos) || bAny;
            }
            found += bAny ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

BENCHMARK(BM_FindWordsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterRule)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratio against std::string::find of the same words, this run:",
                              {{"BM_FilterRule", "BM_FindWordsAlone"}});
    });
}
