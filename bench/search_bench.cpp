// Searching a data file of 100,000 notes (about 100 MB of text), opened
// before timing, for a word and for a phrase, case-insensitive, from
// StartSearch to the end of the pass, against ripgrep (rg -l -i -F) over the
// same texts written as plain files, in the same run. Both must find the same
// notes; the goals are printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/search/Search.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTopics = 100;
constexpr int kNotesPerTopic = 1000;
constexpr int kRepetitions = 5;
constexpr const char* kWord = "QUILLWORT";
constexpr const char* kPhrase = "Marsh Marigold";

std::string g_Folder;
std::string g_Path;
std::unique_ptr<CDataFileDocument> g_pDoc;
int g_nWordNotes = 0;
int g_nPhraseNotes = 0;

// About 1000 bytes of words; every 97th note holds the word, every 89th the
// phrase (in other cases than searched).
std::string NoteText(int n)
{
    static const char* const words[] = {"garden", "rose", "prune", "march", "water", "seed", "moss", "tulip",
                                        "fern", "soil", "leaf", "root", "spring", "frost", "compost", "bed"};
    std::string text;
    unsigned state = 2166136261u ^ static_cast<unsigned>(n);
    while (text.size() < 1000) {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % 16];
        text += (state >> 8) % 9 == 0 ? ".\n" : " ";
    }
    if (n % 97 == 0)
        text.insert(text.size() / 2, " quillwort ");
    if (n % 89 == 0)
        text.insert(text.size() / 3, " marsh marigold ");
    return text;
}

void MakeFiles()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/search-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder + "/texts");
    g_Path = g_Folder + "/many.wd3";
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    int n = 0;
    for (int t = 0; t < kTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int i = 0; i < kNotesPerTopic; ++i, ++n) {
            auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
            pNote->SetCaption("Note " + std::to_string(n));
            const std::string text = NoteText(n);
            pNote->SetText(text);
            pTopic->AddNode(pNote);
            std::ofstream(g_Folder + "/texts/" + std::to_string(n) + ".txt", std::ios::binary) << text;
            g_nWordNotes += n % 97 == 0;
            g_nPhraseNotes += n % 89 == 0;
        }
    }
    if (FAILED(doc.Create(g_Path, -1)))
        std::abort();
}

void SearchNotes(benchmark::State& state, const char* key, int expected)
{
    CSearchOptions options;
    options.m_sKey = key;
    options.m_bCaption = false;
    for (auto _ : state) {
        CSearch search;
        if (!search.StartSearch(g_pDoc->GetFileItem(), options, true) || !search.RunSearch()) {
            state.SkipWithError("the search did not run");
            break;
        }
        if (search.GetMatchCount() != expected) {
            state.SkipWithError("the search found other notes");
            break;
        }
    }
}

// The files rg lists, counted.
void Ripgrep(benchmark::State& state, const char* key, int expected)
{
    const std::string command = "rg -l -i -F '" + std::string(key) + "' '" + g_Folder + "/texts'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("rg did not start");
            break;
        }
        int lines = 0;
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            ++lines;
        if (::pclose(pipe) != 0 || lines != expected) {
            state.SkipWithError("rg failed or found other files (is ripgrep installed?)");
            break;
        }
    }
}

void BM_SearchWord(benchmark::State& state) { SearchNotes(state, kWord, g_nWordNotes); }
void BM_SearchPhrase(benchmark::State& state) { SearchNotes(state, kPhrase, g_nPhraseNotes); }
void BM_RipgrepWord(benchmark::State& state) { Ripgrep(state, kWord, g_nWordNotes); }
void BM_RipgrepPhrase(benchmark::State& state) { Ripgrep(state, kPhrase, g_nPhraseNotes); }

BENCHMARK(BM_SearchWord)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_RipgrepWord)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_SearchPhrase)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_RipgrepPhrase)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFiles();
    g_pDoc = std::make_unique<CDataFileDocument>();
    if (!g_pDoc->Open(g_Path, CDataFileDocument::Questions::DontAsk))
        std::abort();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against ripgrep over the same texts, medians of this run (100,000 notes):",
                             {{"search for a word / rg -l -i -F", "BM_SearchWord", "BM_RipgrepWord", 1.0},
                              {"search for a phrase / rg -l -i -F", "BM_SearchPhrase", "BM_RipgrepPhrase", 1.0}});
    });
    g_pDoc.reset();
    std::filesystem::remove_all(g_Folder);
    return status;
}
