// Accepting all of 10,000 tracked changes in a 1 MB note, against making
// the same 10,000 edits with tracking off, in the same run.
#include "bench/ratio_reporter.h"
#include "platform/ter/tereditor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Compares resolving many tracked insertions in one call with making those insertions untracked.
// Both cases build a fresh note with the clock stopped and put in the same words through
// MakeEdits. They differ in which step is timed: the resolving in one, the edits in the other.
constexpr int kEdits = 10000;

// About 1 MB of paragraphs of about 100 characters.
ter::CEditor MakeNote()
{
    std::string text;
    for (int n = 0; text.size() < (1u << 20); ++n)
        text += "Paragraph " + std::to_string(n) + " of the note, with words enough to make a line of some length.\r\n";
    ter::CEditor editor;
    editor.InsertText(0, text);
    editor.Reset();
    editor.SetRevisionAuthor("Bench");
    return editor;
}

// A word put in every hundred characters, from the end back.
void MakeEdits(ter::CEditor& editor)
{
    // Read once, before the edits make the text longer. Going from the end back, an insertion does
    // not move the places still to come.
    const std::size_t length = editor.GetDocument().GetLength();
    for (int i = kEdits; i-- > 0;)
        editor.InsertText(length * static_cast<std::size_t>(i) / kEdits, "new ");
}

void BM_AcceptAllChanges(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ter::CEditor editor = MakeNote();
        // Switched on after the note is made, so that the note's own text is not a tracked change.
        editor.SetTrackChanges(true);
        MakeEdits(editor);
        // Insertions joined into one change, or not tracked, would leave fewer to resolve and make
        // the time meaningless.
        if (editor.GetDocument().GetRevisions().size() != kEdits)
            state.SkipWithError("the edits did not make 10,000 changes");
        state.ResumeTiming();
        benchmark::DoNotOptimize(editor.ResolveRevisions(0, 0, true, true));
    }
}

void BM_SameEditsUntracked(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ter::CEditor editor = MakeNote();
        // Tracking is left alone here, and the clock starts before the edits, not after them.
        state.ResumeTiming();
        MakeEdits(editor);
        benchmark::DoNotOptimize(editor.GetDocument().GetLength());
    }
}

BENCHMARK(BM_AcceptAllChanges)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SameEditsUntracked)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Accepting all changes against making the same edits untracked, this run:",
                              {{"BM_AcceptAllChanges", "BM_SameEditsUntracked"}});
        // A limit of 1.0 means that accepting the changes may take no longer than making the edits
        // did.
        collector.PrintGoals("Goals, medians of this run:",
                             {{"accept all 10,000 changes: time over the edits' own", "BM_AcceptAllChanges",
                               "BM_SameEditsUntracked", 1.0}});
    });
}
