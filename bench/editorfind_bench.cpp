// Replace all over a note of 1 MB through the editor wrapper's Find, against
// the same replacement done on the note's plain text with std::string.
#include "bench/ratio_reporter.h"

#include "corestore/search/SearchFind.h"
#include "itempanes/QBTer.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// About 1 MB of paragraphs of 80 characters; "lorem" twice in each.
std::string MakeNote()
{
    std::string text;
    const std::string line = "lorem ipsum dolor sit amet, consectetur adipiscing elit, sed lorem do eiusmod.\r\n";
    // Each line is 78 characters and a line end, 80 bytes in all, so the loop stops after 13,108
    // lines: 1,048,640 bytes with 26,216 hits of "lorem".
    while (text.size() < 1024 * 1024)
        text += line;
    return text;
}

const std::string& Note()
{
    static const std::string note = MakeNote();
    return note;
}

void Load(CQBTer& ter, const std::string& text)
{
    // GHND zeroes the block, so the one extra byte is already the terminating null after the
    // copied text.
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    std::memcpy(GlobalLock(block), text.data(), text.size());
    GlobalUnlock(block);
    ter.SetHandle(block, static_cast<long>(text.size()));
    // The block still belongs to this function after SetHandle, so it is freed here at every load.
    GlobalFree(block);
}

// The replacement: plain words, or words around a line end, which splits
// the paragraph at every hit.
void ReplaceAllThroughFind(benchmark::State& state, const char* replacement)
{
    CQBTer ter;
    ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1);
    CSearchSubKey term;
    term.CreateTextSubKey("lorem", false, false, true, false);
    std::int32_t replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The replacement contains the search word itself, so a second pass over the same text
        // would find every hit again in a longer note. With "ipsum lorem" each pass adds 6
        // characters a hit, 157,296 in all. Loading afresh, off the clock, gives each iteration
        // the same work.
        Load(ter, Note());
        CSearchFind find(term);
        find.m_nMode = CSearchFind::ModeReplaceAll;
        find.m_sReplacement = replacement;
        state.ResumeTiming();
        ter.Find(find, false);
        replaced = find.m_nReplaceCount;
    }
    // The count of the last iteration. Both sides report it under one name, so a reader can check
    // that they replaced equally often.
    state.counters["replaced"] = replaced;
}

void BM_ReplaceAllThroughFind(benchmark::State& state)
{
    ReplaceAllThroughFind(state, "ipsum lorem");
}

void BM_ReplaceAllWithALineEndThroughFind(benchmark::State& state)
{
    ReplaceAllThroughFind(state, "ipsum\r\nlorem");
}

void BM_ReplaceAllInString(benchmark::State& state)
{
    std::size_t replaced = 0;
    for (auto _ : state) {
        std::string text = Note();
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        replaced = 0;
        std::size_t from = 0;
        // Copies the text between hits, then the replacement, and goes on 5 characters later, past
        // the word just found. In the first line the hits are at 0 and 61: the first appends no
        // text before the replacement, the second the 56 characters from 5 to 60.
        for (std::size_t at; (at = text.find("lorem", from)) != std::string::npos; from = at + 5, ++replaced)
            out.append(text, from, at - from).append("ipsum lorem");
        // The rest after the last hit, here the 14 characters from " do" to the line end; without
        // a hit it would be the whole note.
        out.append(text, from, std::string::npos);
        benchmark::DoNotOptimize(out);
    }
    state.counters["replaced"] = static_cast<double>(replaced);
}

// A fixed iteration count replaces the library's own choice, which would repeat these until enough
// time had been measured.
BENCHMARK(BM_ReplaceAllThroughFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReplaceAllWithALineEndThroughFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReplaceAllInString)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // Both editor runs are set against the same string baseline, which inserts "ipsum lorem"
        // with a space, also for the run that inserts a line end.
        collector.PrintRatios("Replace all over 1 MB: the editor's Find against std::string, this run:",
                              {{"BM_ReplaceAllThroughFind", "BM_ReplaceAllInString"},
                               {"BM_ReplaceAllWithALineEndThroughFind", "BM_ReplaceAllInString"}});
    });
}
