// What encryption and backups cost, each against its plain counterpart in the
// same run:
// - a data file of 100,000 topics (1,000 topics of 99 sub-topics each)
//   opened, loaded and closed, and saved in place after 1% of its captions
//   changed, enciphered (the current scheme, its key made anew for each
//   open) against the same file plain;
// - a backup of a 100 MB data file into the series folder (read from disk,
//   checked, written to a new file, flushed and renamed) against cp copying
//   it, then the copy flushed.
// The sides of each goal run in alternate pairs; each goal is the median of
// the pairs' ratios, printed at the end with their range.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "servers/cipherhost/Cipherhost.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"
#include "bench/work_counters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kTopics = 1000;
constexpr int kPerTopic = 99;
constexpr int kRounds = 7;
constexpr std::size_t kBigFileBytes = 100u << 20;
constexpr char kPassword[] = "a bench password";

std::string g_Folder;
std::string g_Plain;       // 100,000 topics
std::string g_Encrypted;   // the same, enciphered
std::string g_Big;         // a data file of 100 MB

const std::string& PathOf(bool bEncrypted)
{
    return bEncrypted ? g_Encrypted : g_Plain;
}

bool Load(CDataFileDocument& doc, bool bEncrypted)
{
    if (bEncrypted) {
        // A user's open makes the key: none is left from the last one.
        CQBXEncryptedStorage::ForgetKeys();
        doc.GetFileItem()->SetPassword(kPassword);
    }
    return doc.Open(PathOf(bEncrypted), CDataFileDocument::Questions::DontAsk);
}

// A data file whose bulk is one stream of 100 MB of bytes that do not
// compress, as attachments and pictures are.
void MakeBigFile()
{
    benchfixtures::WriteTopicsFile(g_Big, 10, 9);
    std::u16string wide(g_Big.begin(), g_Big.end());
    IStorage* pRoot = nullptr;
    if (StgOpenStorageEx(wide.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0, nullptr, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK)
        std::abort();
    IStream* pStream = nullptr;
    if (pRoot->CreateStream(u"Payload", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream) != S_OK)
        std::abort();
    std::mt19937_64 random(20261228);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::size_t written = 0; written < kBigFileBytes; written += block.size() * sizeof(block[0])) {
        for (std::uint64_t& word : block)
            word = random();
        ULONG n = 0;
        if (pStream->Write(block.data(), static_cast<ULONG>(block.size() * sizeof(block[0])), &n) != S_OK)
            std::abort();
    }
    pStream->Release();
    if (pRoot->Commit(STGC_DEFAULT) != S_OK)
        std::abort();
    pRoot->Release();
    if (std::filesystem::file_size(g_Big) < kBigFileBytes)
        std::abort();
}

void MakeFiles()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/encryption-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Plain = g_Folder + "/plain.wd3";
    g_Encrypted = g_Folder + "/encrypted.wd3";
    g_Big = g_Folder + "/big.wd3";
    benchfixtures::WriteTopicsFile(g_Plain, kTopics, kPerTopic);
    std::filesystem::copy_file(g_Plain, g_Encrypted);
    RegisterCipherhostClasses();
    std::string why;
    if (!CQBXEncryptedStorage().ProcessFile(g_Encrypted, kPassword, true, true, &why) ||
        !CQBXEncryptedStorage::IsFileEncrypted(g_Encrypted))
        std::abort();
    MakeBigFile();
}

void BM_OpenLoadClose(benchmark::State& state)
{
    const bool bEncrypted = state.range(0) != 0;
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc, bEncrypted) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
        state.PauseTiming();
        state.counters[benchwork::kItemsRead] += benchfixtures::CountItems(doc.GetFileItem());
        state.ResumeTiming();
        doc.Close();
    }
}

// The save in place of 1,000 changed captions (other items at every
// repetition).
void BM_SaveOnePercentChanged(benchmark::State& state)
{
    const bool bEncrypted = state.range(0) != 0;
    benchfixtures::MeasureSaveOfChanges(
        state, PathOf(bEncrypted), kTopics, kPerTopic,
        [bEncrypted](CDataFileDocument& doc) { return Load(doc, bEncrypted); },
        [bEncrypted] { return bEncrypted == CQBXEncryptedStorage::IsFileEncrypted(PathOf(bEncrypted)); });
}

void BM_Backup(benchmark::State& state)
{
    CBackupSettings settings;
    settings.m_Folder = g_Folder + "/series";
    settings.m_nCount = 2;
    for (auto _ : state) {
        const benchwork::CWrites writes;
        CBackupResult result = CBackupThread::Backup({g_Big}, settings);
        state.PauseTiming();
        writes.Add(state);
        if (!result.m_bOk || result.m_Written.size() != 1 ||
            std::filesystem::file_size(result.m_Written[0]) < kBigFileBytes)
            state.SkipWithError("the backup failed");
        state.ResumeTiming();
    }
}

void BM_CpAndFlush(benchmark::State& state)
{
    const std::string copy = g_Folder + "/copy.wd3";
    for (auto _ : state) {
        std::vector<std::string> words {"cp", g_Big, copy};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
        int fd = ::open(copy.c_str(), O_RDONLY);
        if (fd < 0 || ::fsync(fd) != 0)
            state.SkipWithError("the copy cannot be flushed");
        if (fd >= 0)
            ::close(fd);
        state.PauseTiming();
        // What cp wrote is what the new file holds: the next cp writes a new
        // file, as a backup does.
        const std::uintmax_t nCopied = std::filesystem::file_size(copy);
        state.counters[benchwork::kBytesWritten] += static_cast<double>(nCopied);
        if (nCopied < kBigFileBytes || !std::filesystem::remove(copy))
            state.SkipWithError("cp copied nothing");
        state.ResumeTiming();
    }
}

void InMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

void PlainThenEnciphered(benchmark::internal::Benchmark* b)
{
    b->ArgName("encrypted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRounds, {{"BM_OpenLoadClose", BM_OpenLoadClose, PlainThenEnciphered}});
    RegisterPairs(kRounds, {{"BM_SaveOnePercentChanged", BM_SaveOnePercentChanged, PlainThenEnciphered}});
    RegisterPairs(kRounds, {{"BM_CpAndFlush", BM_CpAndFlush, InMilliseconds}, {"BM_Backup", BM_Backup, InMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFiles();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Encryption and backups against their plain counterparts, medians of this run:",
                             {{"open, load and close 100,000 topics: enciphered / plain", "BM_OpenLoadClose/encrypted:1",
                               "BM_OpenLoadClose/encrypted:0", 3.0},
                              {"save after 1% changed: enciphered / plain", "BM_SaveOnePercentChanged/encrypted:1",
                               "BM_SaveOnePercentChanged/encrypted:0", 3.0},
                              {"backup of 100 MB / cp and flush", "BM_Backup", "BM_CpAndFlush", 2.5}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
