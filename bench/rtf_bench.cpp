// Reading and writing a 10 MB RTF text with the editor library's engine,
// against unrtf turning the same file into text in the same run. The
// "vs_unrtf" counter is the engine's time over unrtf's (below 1: faster).
#include "platform/ter/terrtf.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    std::string sPath;
    double nUnrtfSeconds = 0;

    SFixture()
    {
        sRtf = MakeRtf(10u << 20);
        std::filesystem::path folder = std::filesystem::temp_directory_path() / "qbx-rtf-bench";
        std::filesystem::create_directories(folder);
        sPath = (folder / "text.rtf").string();
        std::ofstream(sPath, std::ios::binary) << sRtf;
    }

    int RunUnrtf() const
    {
        return std::system(("unrtf --text " + sPath + " > /dev/null 2>&1").c_str());
    }

    // unrtf's time on the file, taken once for every comparison of the run.
    double UnrtfSeconds()
    {
        if (nUnrtfSeconds == 0) {
            auto start = std::chrono::steady_clock::now();
            RunUnrtf();
            nUnrtfSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return nUnrtfSeconds;
    }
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
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        work(f);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sRtf.size()));
    state.counters["vs_unrtf"] = total / static_cast<double>(state.iterations()) / f.UnrtfSeconds();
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
    Measure(state, [](SFixture& f) { benchmark::DoNotOptimize(f.RunUnrtf()); });
}

}  // namespace

BENCHMARK(BM_EngineRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineReadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unrtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
