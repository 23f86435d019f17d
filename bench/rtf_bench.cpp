// Reading and writing a 10 MB RTF text with the editor library's engine,
// against unrtf turning the same file into text in the same run. The
// ratios at the end are the engine's times over unrtf's (below 1: faster).
#include "bench/ratio_reporter.h"
#include "platform/ter/terrtf.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A text of paragraphs with runs of several looks, accented and non-Latin
// characters, a link now and then, and a table row every so often.
std::string MakeRtf(std::size_t target)
{
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New "
        "Roman;}{\\f2\\fmodern\\fcharset204 Courier New Cyr;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
        "\\viewkind4\\uc1\\pard\\f0\\fs20\n";
    rtf.reserve(target + 4096);
    for (int n = 0; rtf.size() < target; ++n) {
        rtf += "\\pard\\plain\\f0\\fs20 Paragraph " + std::to_string(n) + " has plain words, {\\b bold words}, "
               "{\\i\\cf1 red italic words} and caf\\'e9 cr\\'e8me br\\'fbl\\'e9e; {\\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} "
               "\\u26085?\\u26412? {\\ul underlined} more text to make the line long enough to wrap.";
        if (n % 10 == 0)
            rtf += " {\\field{\\*\\fldinst HYPERLINK \"http://example.org/" + std::to_string(n) + "\"}{\\fldrslt link}}";
        rtf += "\\par\n";
        if (n % 50 == 0)
            rtf += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl first cell\\cell second cell\\cell\\row\n";
    }
    rtf += "}";
    return rtf;
}

struct SFixture {
    std::string sRtf;
    std::string sFolder;
    std::string sPath;

    SFixture()
    {
        sRtf = MakeRtf(10u << 20);
        std::string pattern = (std::filesystem::temp_directory_path() / "qbx-rtf-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            sFolder = pattern;
        sPath = sFolder + "/text.rtf";
        std::ofstream(sPath, std::ios::binary) << sRtf;
    }
    ~SFixture()
    {
        std::error_code ignored;
        if (!sFolder.empty())
            std::filesystem::remove_all(sFolder, ignored);
    }

    int RunUnrtf() const { return std::system(("unrtf --text '" + sPath + "' > /dev/null 2>&1").c_str()); }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

template <class F>
void Measure(benchmark::State& state, F work)
{
    SFixture& f = Fixture();
    for (auto _ : state)
        work(f);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sRtf.size()));
}

void BM_EngineRead(benchmark::State& state)
{
    Measure(state, [](SFixture& f) {
        ter::CDocument doc;
        ter::ReadRtf(f.sRtf, doc);
        benchmark::DoNotOptimize(doc.GetLength());
    });
}

void BM_EngineWrite(benchmark::State& state)
{
    ter::CDocument doc;
    ter::ReadRtf(Fixture().sRtf, doc);
    Measure(state, [&](SFixture&) { benchmark::DoNotOptimize(ter::WriteRtf(doc).size()); });
}

void BM_EngineReadAndWrite(benchmark::State& state)
{
    Measure(state, [](SFixture& f) {
        ter::CDocument doc;
        ter::ReadRtf(f.sRtf, doc);
        benchmark::DoNotOptimize(ter::WriteRtf(doc).size());
    });
}

void BM_Unrtf(benchmark::State& state)
{
    Measure(state, [&state](SFixture& f) {
        if (f.RunUnrtf() != 0)
            state.SkipWithError("unrtf failed");
    });
}

// The two sides of the goal run in alternate pairs: one run of unrtf says
// little on a busy machine, nor do two sides run one after the other.
[[maybe_unused]] const bool g_bRegistered = [] {
    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    RegisterPairs(7, {{"BM_Unrtf", BM_Unrtf, inMilliseconds}, {"BM_EngineRead", BM_EngineRead, inMilliseconds}});
    return true;
}();
BENCHMARK(BM_EngineWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineReadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against unrtf on the same " + std::to_string(Fixture().sRtf.size() >> 20) +
                                  " MB file, this run:",
                              {{"BM_EngineRead", "BM_Unrtf"},
                               {"BM_EngineWrite", "BM_Unrtf"},
                               {"BM_EngineReadAndWrite", "BM_Unrtf"}});
        collector.PrintGoals("Goals, medians of the pairs of this run:",
                             {{"RTF read: times faster than unrtf", "BM_EngineRead", "BM_Unrtf", 40.0, nullptr, false,
                               true}});
    });
}
