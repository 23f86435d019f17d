// The recovery of a data file of 100,000 topics (1,000 topics of 99
// sub-topics each) whose item tree ("TREE") lost a byte in its middle, with
// a whole ".bak" beside it that gives the places and captions, into a new
// file; against checking that backup (opened read-only, every content read),
// the least a recovery that trusts it does. The two sides run in alternate
// pairs, so that a machine shared with others loads both alike; the goal is
// the median of the pairs' ratios, printed with their range.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTopics = 1000;
constexpr int kPerTopic = 99;
constexpr int kRounds = 7;

std::string g_Folder;
std::string g_Path;

// One byte of the middle of the "TREE" stream changed.
void DamageTree(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    IStorage* pRoot = nullptr;
    if (StgOpenStorageEx(wide.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0, &options, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK)
        std::abort();
    IStream* pStream = nullptr;
    STATSTG stat {};
    if (pRoot->OpenStream(u"TREE", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStream) != S_OK ||
        pStream->Stat(&stat, STATFLAG_NONAME) != S_OK || stat.cbSize.QuadPart < 64)
        std::abort();
    LARGE_INTEGER middle {};
    middle.QuadPart = static_cast<LONGLONG>(stat.cbSize.QuadPart / 2);
    unsigned char byte = 0;
    ULONG done = 0;
    if (pStream->Seek(middle, STREAM_SEEK_SET, nullptr) != S_OK || pStream->Read(&byte, 1, &done) != S_OK ||
        done != 1)
        std::abort();
    byte ^= 0x55;
    if (pStream->Seek(middle, STREAM_SEEK_SET, nullptr) != S_OK || pStream->Write(&byte, 1, &done) != S_OK ||
        pRoot->Commit(STGC_DEFAULT) != S_OK)
        std::abort();
    pStream->Release();
    pRoot->Release();
}

void MakeFiles()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/recover-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/big.wd3";
    benchfixtures::WriteTopicsFile(g_Path, kTopics, kPerTopic);
    std::filesystem::copy_file(g_Path, g_Path + ".bak");
    DamageTree(g_Path);
}

void BM_RecoverWithBackup(benchmark::State& state)
{
    const std::string target = g_Folder + "/recovered.wd3";
    for (auto _ : state) {
        CDataFileDocument doc;
        const CDataFileDocument::CRecovery recovery = doc.Recover(g_Path);
        if (recovery.m_Backup.empty() || doc.Create(target) != S_OK)
            state.SkipWithError("the recovery took no backup");
        benchmark::DoNotOptimize(recovery.m_nItems);
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
    }
}

void BM_CheckBackup(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect);
        if (!doc.Open(g_Path + ".bak", CDataFileDocument::Questions::Refuse) || !doc.CheckContents().empty())
            state.SkipWithError("the backup does not check");
    }
}

void InMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRounds, {{"BM_RecoverWithBackup", BM_RecoverWithBackup, InMilliseconds},
                            {"BM_CheckBackup", BM_CheckBackup, InMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFiles();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against checking the backup, the median of the pairs of this run (" +
                                 std::to_string(kTopics * (kPerTopic + 1)) + " topics):",
                             {{"recover with a backup into a new file / check the backup", "BM_RecoverWithBackup",
                               "BM_CheckBackup", 4.0}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
