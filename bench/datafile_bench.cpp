// A data file of 100,000 topics (1,000 topics of 99 sub-topics each below the
// data file's item), against the floor of its format in the same run:
// - opened, loaded into a new document and closed, against inflating and
//   parsing its "TREE" message alone (the same bytes, into an arena): both
//   with the memory they take fresh from the system, as a program that opens
//   the file has it, and both again with the memory of the repetition before
//   kept by the allocator, as a second open in the same program may find it;
// - saved in place after a fresh 1% of the captions changed (each repetition
//   changes other items to texts the file never held), against compressing
//   the "TREE" message alone and writing it to a plain file, flushed.
// Every pair is the median of its repetitions; the goals are printed at the end.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/datafile/ZipBlock.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTopics = 1000;
constexpr int kPerTopic = 99;
constexpr int kRepetitions = 5;

std::string g_Folder;
std::string g_Path;
std::vector<BYTE> g_TreeStream;    // the "TREE" stream's bytes as stored (zipped)
std::string g_TreeMessage;         // the same message, not zipped
bool g_bWarm = false;

bool Load(CDataFileDocument& doc)
{
    return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk);
}

// The bytes of the file's "TREE" stream after its size.
std::vector<BYTE> ReadTreeStream()
{
    std::u16string wide(g_Path.begin(), g_Path.end());
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    IStorage* pRoot = nullptr;
    if (StgOpenStorageEx(wide.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, STGFMT_DOCFILE, 0, &options, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK)
        std::abort();
    IStream* pStream = nullptr;
    std::vector<BYTE> bytes;
    std::int32_t nSize = 0;
    ULONG got = 0;
    if (pRoot->OpenStream(u"TREE", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) == S_OK &&
        pStream->Read(&nSize, sizeof(nSize), &got) == S_OK && got == sizeof(nSize) && nSize > 0) {
        bytes.resize(static_cast<std::size_t>(nSize));
        if (pStream->Read(bytes.data(), static_cast<ULONG>(nSize), &got) != S_OK || got != bytes.size())
            bytes.clear();
    }
    if (pStream)
        pStream->Release();
    pRoot->Release();
    return bytes;
}

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/datafile-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/big.wd3";
    benchfixtures::WriteTopicsFile(g_Path, kTopics, kPerTopic);
    g_TreeStream = ReadTreeStream();
    g_TreeMessage = CTreeSerializer::DecodeTree(g_TreeStream).SerializeAsString();
    if (g_TreeStream.empty() || g_TreeMessage.empty())
        std::abort();
}

// Whether freed memory went back to the system after the repetition before
// depends on where the allocator's last blocks happened to lie, and memory
// taken anew costs a page fault a page: left to chance, one side of a pair
// may run on kept memory and the other not. So each repetition starts with
// none kept (cold), or the allocator keeps all it had (warm).
void StartCold(benchmark::State& state)
{
    if (g_bWarm)
        return;
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
}

// Memory freed stays with the allocator, large blocks too, to the end (the
// benchmarks that keep it run last).
void KeepMemory(const benchmark::State&)
{
    g_bWarm = true;
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void BM_InflateAndParseTree(benchmark::State& state)
{
    for (auto _ : state) {
        StartCold(state);
        CRowBytes inflated;
        if (!UnZip(g_TreeStream.data(), static_cast<unsigned long>(g_TreeStream.size()), inflated))
            state.SkipWithError("the tree does not inflate");
        google::protobuf::Arena arena;
        auto* pElements = google::protobuf::Arena::CreateMessage<PBElements>(&arena);
        if (!pElements->ParseFromArray(inflated.GetBuffer(), static_cast<int>(inflated.GetBufferSize())))
            state.SkipWithError("the tree does not parse");
        benchmark::DoNotOptimize(pElements->nodes_size());
    }
}

void BM_OpenLoadClose(benchmark::State& state)
{
    for (auto _ : state) {
        StartCold(state);
        CDataFileDocument doc;
        if (!Load(doc) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
        doc.Close();
    }
}

void BM_CompressAndWriteTree(benchmark::State& state)
{
    const std::string path = g_Folder + "/tree.bin";
    for (auto _ : state) {
        CRowBytes zipped;
        if (!Zip(reinterpret_cast<const BYTE*>(g_TreeMessage.data()), static_cast<unsigned long>(g_TreeMessage.size()),
                 zipped))
            state.SkipWithError("the tree does not compress");
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, zipped.GetBuffer(), zipped.GetBufferSize()) !=
                          static_cast<ssize_t>(zipped.GetBufferSize()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("the tree cannot be written");
        if (fd >= 0)
            ::close(fd);
    }
}

// The load is outside the measured time; the save in place of 1,000 changed
// captions (one in every hundred items, others at every repetition) is measured.
void BM_SaveOnePercentChanged(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CDataFileDocument>();
        if (!Load(*doc)) {
            state.SkipWithError("load failed");
            break;
        }
        if (!benchfixtures::ChangeOnePercent(*doc, kTopics, kPerTopic))
            state.SkipWithError("the changes left nothing to save");
        state.ResumeTiming();
        if (FAILED(doc->Save()))
            state.SkipWithError("save failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_InflateAndParseTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions * 2)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_OpenLoadClose)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_CompressAndWriteTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions * 2)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SaveOnePercentChanged)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
// The open again, the memory kept (after the save, whose pair stays as it was).
BENCHMARK(BM_InflateAndParseTree)->Name("BM_InflateAndParseTreeWarm")->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(kRepetitions * 2)->DisplayAggregatesOnly(true)->Setup(KeepMemory);
BENCHMARK(BM_OpenLoadClose)->Name("BM_OpenLoadCloseWarm")->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true)->Setup(KeepMemory);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against the format's floor, medians of this run (" +
                                 std::to_string(kTopics * (kPerTopic + 1)) + " topics):",
                             {{"open, load and close 100,000 topics / inflate and parse TREE", "BM_OpenLoadClose",
                               "BM_InflateAndParseTree", 2.0},
                              {"the same, memory kept from the repetition before", "BM_OpenLoadCloseWarm",
                               "BM_InflateAndParseTreeWarm", 2.0},
                              {"save after 1% changed / compress and write TREE", "BM_SaveOnePercentChanged",
                               "BM_CompressAndWriteTree", 1.5}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
