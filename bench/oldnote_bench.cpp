// Old note texts and RTF: a 10 MB old note (line ends, font commands and
// comments) converted to RTF against rtfshift's plain-text-to-RTF of its
// visible text, and that RTF read back into the old format against only
// tokenizing it, in the same run. The ratios at the end are the first
// times over the second (above 1: slower than the baseline).
#include "bench/ratio_reporter.h"
#include "platform/rtfshift/oldnote.h"
#include "platform/rtfshift/rtfshift.h"
#include "platform/rtfshift/rtftokenizer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct SFixture {
    std::string sOld;      // the old note text, with commands
    std::string sPlain;    // its visible text
    std::string sRtf;      // COldToRTF of the old text

    SFixture()
    {
        rtf_shift::CFontCmd red;
        red.SetColor('M', 0);
        red.SetBold(true);
        rtf_shift::CFontCmd plain;
        plain.SetDefault(0x7FF);
        sOld.reserve((10u << 20) + 4096);
        for (int n = 0; sOld.size() < (10u << 20); ++n) {
            const std::string line = "Line " + std::to_string(n) + " of an old note with plain words, ";
            sOld += line + red.GetCmd() + "red bold words" + plain.GetCmd() + " and a comment ";
            sPlain += line + "red bold words and a comment ";
            sOld += "\x01" "CLx" "hidden part\x03" "shown part\x02";
            sPlain += "shown part";
            sOld += " caf\xc3\xa9 cr\xc3\xa8me.\r";
            sPlain += " caf\xc3\xa9 cr\xc3\xa8me.\r\n";
        }
        sOld += '\x17';
        rtf_shift::COldToRTF toRtf;
        toRtf.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
        toRtf.Convert(sOld, nullptr);
        sRtf = toRtf.GetRtf();
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_OldToRtf(benchmark::State& state)
{
    SFixture& f = Fixture();
    for (auto _ : state) {
        rtf_shift::COldToRTF toRtf;
        toRtf.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
        toRtf.Convert(f.sOld, nullptr);
        benchmark::DoNotOptimize(toRtf.GetRtf().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sOld.size()));
}

void BM_PlainTextToRtf(benchmark::State& state)
{
    SFixture& f = Fixture();
    for (auto _ : state) {
        rtf_shift::CPlainTextToRTF toRtf;
        toRtf.Convert(f.sPlain, nullptr);
        std::string rtf;
        toRtf.Export(rtf);
        benchmark::DoNotOptimize(rtf.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sPlain.size()));
}

void BM_RtfToOld(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::string buffer(f.sRtf.size() + 1, '\0');
    for (auto _ : state) {
        rtf_shift::CRTFPtrImport import(f.sRtf);
        import.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
        bool done = false;
        benchmark::DoNotOptimize(import.Read(buffer.data(), buffer.size(), done));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sRtf.size()));
}

void BM_TokenizeOnly(benchmark::State& state)
{
    SFixture& f = Fixture();
    for (auto _ : state) {
        rtf_shift::CRtfTokenizer tokens(f.sRtf);
        std::size_t count = 0;
        while (tokens.Next().kind != rtf_shift::ERtfToken::End)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.sRtf.size()));
}

BENCHMARK(BM_PlainTextToRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OldToRtf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TokenizeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RtfToOld)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios on the same " + std::to_string(Fixture().sOld.size() >> 20) +
                                  " MB old note, this run:",
                              {{"BM_OldToRtf", "BM_PlainTextToRtf"}, {"BM_RtfToOld", "BM_TokenizeOnly"}});
    });
}
