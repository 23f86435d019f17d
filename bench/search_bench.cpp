// Searching a data file of 100,000 notes (about 100 MB of text), opened
// before timing, for a word and for a phrase, case-insensitive, from
// StartSearch to the end of the pass, against ripgrep (rg -l -i -F) over the
// same texts written as plain files, in the same run; and, as a user meets
// it, `qbx search` over a file of 10,000 such notes against rg over their
// 10,000 texts, both as whole processes (qbx opens and loads the file). Both
// sides must find the same notes; each goal is the median of the ratios of
// pairs run alternately, printed at the end with their range.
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
constexpr int kRounds = 7;
constexpr int kCommandTopics = 10;   // of 1,000 notes each
constexpr const char* kWord = "QUILLWORT";
constexpr const char* kPhrase = "Marsh Marigold";

std::string g_Folder;
std::string g_Path;
std::string g_CommandPath;   // the first 10,000 notes
std::unique_ptr<CDataFileDocument> g_pDoc;
int g_nWordNotes = 0;
int g_nPhraseNotes = 0;
int g_nCommandWordNotes = 0;
int g_nCommandPhraseNotes = 0;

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

// A data file of that many topics of notes, and the notes' texts as files in
// the folder; counts the notes of the word and of the phrase.
void MakeFile(const std::string& path, const std::string& folder, int nTopics, int& nWordNotes, int& nPhraseNotes)
{
    std::filesystem::create_directories(folder);
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    int n = 0;
    for (int t = 0; t < nTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int i = 0; i < kNotesPerTopic; ++i, ++n) {
            auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
            pNote->SetCaption("Note " + std::to_string(n));
            const std::string text = NoteText(n);
            pNote->SetText(text);
            pTopic->AddNode(pNote);
            std::ofstream(folder + "/" + std::to_string(n) + ".txt", std::ios::binary) << text;
            nWordNotes += n % 97 == 0;
            nPhraseNotes += n % 89 == 0;
        }
    }
    if (FAILED(doc.Create(path, -1)))
        std::abort();
}

void MakeFiles()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/search-bench-" + std::to_string(::getpid());
    g_Path = g_Folder + "/many.wd3";
    MakeFile(g_Path, g_Folder + "/texts", kTopics, g_nWordNotes, g_nPhraseNotes);
    g_CommandPath = g_Folder + "/ten-thousand.wd3";
    MakeFile(g_CommandPath, g_Folder + "/command-texts", kCommandTopics, g_nCommandWordNotes, g_nCommandPhraseNotes);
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

// The lines the command prints (one a file or item found), counted; -1 when
// it fails.
int LinesOf(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    int lines = 0;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        ++lines;
    return ::pclose(pipe) == 0 ? lines : -1;
}

void Ripgrep(benchmark::State& state, const char* key, const std::string& folder, int expected)
{
    const std::string command = "rg -l -i -F '" + std::string(key) + "' '" + folder + "'";
    for (auto _ : state)
        if (LinesOf(command) != expected) {
            state.SkipWithError("rg failed or found other files (is ripgrep installed?)");
            break;
        }
}

void QbxSearch(benchmark::State& state, const std::string& options, int expected)
{
    const std::string command = std::string("'") + QBX_PROGRAM + "' search " + options + " '" + g_CommandPath + "'";
    for (auto _ : state)
        if (LinesOf(command) != expected) {
            state.SkipWithError("qbx search failed or found other notes");
            break;
        }
}

void BM_SearchWord(benchmark::State& state) { SearchNotes(state, kWord, g_nWordNotes); }
void BM_SearchPhrase(benchmark::State& state) { SearchNotes(state, kPhrase, g_nPhraseNotes); }
void BM_RipgrepWord(benchmark::State& state) { Ripgrep(state, kWord, g_Folder + "/texts", g_nWordNotes); }
void BM_RipgrepPhrase(benchmark::State& state) { Ripgrep(state, kPhrase, g_Folder + "/texts", g_nPhraseNotes); }
void BM_QbxSearchWord(benchmark::State& state)
{
    QbxSearch(state, std::string("'") + kWord + "'", g_nCommandWordNotes);
}
void BM_QbxSearchPhrase(benchmark::State& state)
{
    QbxSearch(state, std::string("--phrase '") + kPhrase + "'", g_nCommandPhraseNotes);
}
void BM_RipgrepWordCommand(benchmark::State& state)
{
    Ripgrep(state, kWord, g_Folder + "/command-texts", g_nCommandWordNotes);
}
void BM_RipgrepPhraseCommand(benchmark::State& state)
{
    Ripgrep(state, kPhrase, g_Folder + "/command-texts", g_nCommandPhraseNotes);
}

void InMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRounds, {{"BM_SearchWord", BM_SearchWord, InMilliseconds},
                            {"BM_RipgrepWord", BM_RipgrepWord, InMilliseconds},
                            {"BM_SearchPhrase", BM_SearchPhrase, InMilliseconds},
                            {"BM_RipgrepPhrase", BM_RipgrepPhrase, InMilliseconds}});
    RegisterPairs(kRounds, {{"BM_QbxSearchWord", BM_QbxSearchWord, InMilliseconds},
                            {"BM_RipgrepWordCommand", BM_RipgrepWordCommand, InMilliseconds},
                            {"BM_QbxSearchPhrase", BM_QbxSearchPhrase, InMilliseconds},
                            {"BM_RipgrepPhraseCommand", BM_RipgrepPhraseCommand, InMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFiles();
    g_pDoc = std::make_unique<CDataFileDocument>();
    if (!g_pDoc->Open(g_Path, CDataFileDocument::Questions::DontAsk))
        std::abort();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against ripgrep over the same texts, medians of the pairs of this run (100,000 notes):",
                             {{"search for a word / rg -l -i -F", "BM_SearchWord", "BM_RipgrepWord", 1.0},
                              {"search for a phrase / rg -l -i -F", "BM_SearchPhrase", "BM_RipgrepPhrase", 1.0}});
        collector.PrintGoals("As whole processes, qbx search against rg over 10,000 notes, medians of the pairs:",
                             {{"qbx search WORD over 10,000 notes / rg -l -i -F", "BM_QbxSearchWord",
                               "BM_RipgrepWordCommand", 1.0},
                              {"qbx search --phrase over 10,000 notes / rg -l -i -F", "BM_QbxSearchPhrase",
                               "BM_RipgrepPhraseCommand", 1.0}});
    });
    g_pDoc.reset();
    std::filesystem::remove_all(g_Folder);
    return status;
}
