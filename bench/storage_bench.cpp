// Compound files against plain files, on the same bytes in the same run:
// reading and writing one 100 MB stream, and creating 10,000 small streams
// and committing them; and a stream growing to 1,600 MiB against one growing
// to 100 MiB, 64 KiB at a time (CPU time). At the end each case's time is
// given as a ratio of its baseline: the read and the write as the median of
// the ratios of pairs run alternately, the others as medians of repetitions.
#include "platform/storage/storage.h"

#include "bench/ratio_reporter.h"
#include "bench/work_counters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times writing, reading and committing through the structured storage calls against the same work
// done with POSIX file calls, all in one temporary folder. The two paired comparisons are
// registered while statics are initialised, the others through the BENCHMARK macros, and main then
// runs them and prints the ratios. The cases share two things made on first use: the folder and a
// block of pseudo-random bytes. The read cases write their input once, before their timed loop,
// and main deletes the files by name at the end.
constexpr std::size_t kLarge = 100u << 20;
// kLarge must stay a whole multiple of this: 104,857,600 / 65,536 is exactly 1,600, and
// WriteStream writes full chunks with no shorter last one.
constexpr std::size_t kChunk = 64u << 10;
constexpr int kSmallCount = 10000;
constexpr int kRepetitions = 5;
// The small cases take kSmallCount * kSmallSize = 2,000,000 bytes from the front of Data(), so the
// product must not exceed kLarge.
constexpr std::size_t kSmallSize = 200;
// Used both for root storages and for the streams in them; a stream in a compound file has to be
// opened with STGM_SHARE_EXCLUSIVE. With no STGM_TRANSACTED in it, the root is in direct mode.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// The folder is made on the first call and the same path is returned from then on. An empty TMPDIR
// counts as unset. mkdtemp overwrites the six X's in place, which is why it gets the string's own
// writable buffer.
std::string Folder()
{
    static std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qbx-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

// A linear congruential generator with a fixed seed, so each run of the program writes the same
// bytes. The product wraps at 32 bits, and the top byte is taken because the low bits of such a
// generator repeat quickly. The first step gives x = 1,103,527,590, whose top byte is 65.
const std::vector<char>& Data()
{
    static std::vector<char> data = [] {
        std::vector<char> bytes(kLarge);
        std::uint32_t x = 1;
        for (char& c : bytes) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        return bytes;
    }();
    return data;
}

// Widens byte by byte, so it is right for ASCII only: a UTF-8 character of several bytes would
// become several units.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The mode decides between direct and transacted; the sector size is 4096 in both, and
// BM_ReadStream opens with the same value. On success the caller owns the root and must release
// it.
HRESULT CreateFile(const std::string& path, DWORD mode, IStorage** root)
{
    STGOPTIONS options;
    options.ulSectorSize = 4096;
    return StgCreateStorageEx(Wide(path).c_str(), mode, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                              reinterpret_cast<void**>(root));
}

// The last chunk may be short: 2,000,000 bytes go out as 30 full chunks and one of 33,920. The
// fsync is part of the measured time, so the baseline includes getting the data to the disk and
// not just into the page cache. A failed open shows up as a failed first write, which aborts.
void WritePlain(const std::string& path, const char* data, std::size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t at = 0; at < size; at += kChunk)
        if (::write(fd, data + at, std::min(kChunk, size - at)) < 0)
            std::abort();
    ::fsync(fd);
    ::close(fd);
}

void WriteStream(const std::string& path, DWORD mode, benchmark::State& state)
{
    IStorage* root = nullptr;
    if (CreateFile(path, mode, &root) != S_OK)
        state.SkipWithError("cannot create the file");
    IStream* stream = nullptr;
    root->CreateStream(u"TREE", kCreate, 0, 0, &stream);
    const auto& data = Data();
    for (std::size_t at = 0; at < kLarge; at += kChunk)
        stream->Write(data.data() + at, static_cast<ULONG>(kChunk), nullptr);
    // The stream is let go before its root is committed and released.
    stream->Release();
    // A transacted root drops its changes if it is released without a commit, so this has to come
    // before the release.
    if (root->Commit(STGC_DEFAULT) != S_OK)
        state.SkipWithError("commit failed");
    root->Release();
}

void BM_WritePlainFile(benchmark::State& state)
{
    for (auto _ : state) {
        const benchwork::CWrites writes;
        WritePlain(Folder() + "/plain.bin", Data().data(), kLarge);
        writes.Add(state);
    }
    // Lets the library print a throughput: 104,857,600 bytes for each iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void BM_WriteStreamDirect(benchmark::State& state)
{
    for (auto _ : state) {
        const benchwork::CWrites writes;
        WriteStream(Folder() + "/direct.cfb", kCreate, state);
        writes.Add(state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

// The same work as BM_WriteStreamDirect but for STGM_TRANSACTED, so the difference between the two
// is the price of the transaction.
void BM_WriteStreamTransacted(benchmark::State& state)
{
    for (auto _ : state)
        WriteStream(Folder() + "/transacted.cfb", kCreate | STGM_TRANSACTED, state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

// A direct-mode stream written to state.range(0) MiB, the same 64 KiB each
// time: the cost of growing the stream, not of making the bytes.
void BM_GrowStream(benchmark::State& state)
{
    // 100 gives 104,857,600 bytes in 1,600 writes, 1600 gives 1,677,721,600 bytes in 25,600
    // writes.
    const std::size_t total = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string path = Folder() + "/grow.cfb";
    for (auto _ : state) {
        IStorage* root = nullptr;
        if (CreateFile(path, kCreate, &root) != S_OK) {
            state.SkipWithError("cannot create the file");
            break;
        }
        IStream* stream = nullptr;
        root->CreateStream(u"TREE", kCreate, 0, 0, &stream);
        for (std::size_t at = 0; at < total; at += kChunk) {
            ULONG written = 0;
            if (stream->Write(Data().data(), static_cast<ULONG>(kChunk), &written) != S_OK || written != kChunk) {
                state.SkipWithError("write failed");
                // Leaves the write loop only, so the stream and the root are still released and
                // the file is still removed.
                break;
            }
        }
        stream->Release();
        root->Release();
        // Removed in each iteration, so that a file of up to 1,600 MiB does not stay on the disk
        // during the later cases.
        std::remove(path.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}

void BM_ReadPlainFile(benchmark::State& state)
{
    const std::string path = Folder() + "/read.bin";
    // The function is entered once for each run, but a static is initialised once per process, so
    // the input is written a single time and outside the timed loop. The comma expression only
    // supplies a value for the static.
    [[maybe_unused]] static const bool s_bWritten = (WritePlain(path, Data().data(), kLarge), true);
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        std::size_t total = 0;
        // Both end of file (0) and an error (-1) end the loop; the check of the total below tells
        // them apart.
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(got);
        ::close(fd);
        // Summed over the iterations: ten of them give 1,048,576,000.
        state.counters[benchwork::kBytesRead] += static_cast<double>(total);
        if (total != kLarge)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void BM_ReadStream(benchmark::State& state)
{
    const std::string path = Folder() + "/read.cfb";
    // Written once, as in BM_ReadPlainFile. The state is passed on so that a failure to create the
    // file is reported against this case.
    [[maybe_unused]] static const bool s_bWritten = (WriteStream(path, kCreate, state), true);
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        IStorage* root = nullptr;
        STGOPTIONS options;
        options.ulSectorSize = 4096;
        // Opened again in each iteration, to match the open and close of the plain-file case.
        StgOpenStorageEx(Wide(path).c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, STGFMT_DOCFILE, 0, &options, nullptr,
                         IID_IStorage, reinterpret_cast<void**>(&root));
        IStream* stream = nullptr;
        root->OpenStream(u"TREE", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        std::size_t total = 0;
        ULONG got = 0;
        // Ends on a read that gives no bytes or does not return S_OK. As the stream is 1,600 whole
        // chunks, the last read with data fills the buffer.
        while (stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got) == S_OK && got)
            total += got;
        stream->Release();
        root->Release();
        state.counters[benchwork::kBytesRead] += static_cast<double>(total);
        if (total != kLarge)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void BM_SmallDataAsOnePlainFile(benchmark::State& state)
{
    for (auto _ : state)
        WritePlain(Folder() + "/small.bin", Data().data(), kSmallCount * kSmallSize);
}

void BM_SmallStreamsCommitted(benchmark::State& state)
{
    // The names "1" to "10000" are made before the loop, so that converting them is not timed.
    std::vector<std::u16string> names;
    for (int i = 0; i < kSmallCount; ++i)
        names.push_back(Wide(std::to_string(i + 1)));
    for (auto _ : state) {
        IStorage* root = nullptr;
        if (CreateFile(Folder() + "/small.cfb", kCreate | STGM_TRANSACTED, &root) != S_OK)
            state.SkipWithError("cannot create the file");
        for (int i = 0; i < kSmallCount; ++i) {
            IStream* stream = nullptr;
            root->CreateStream(names[i].c_str(), kCreate, 0, 0, &stream);
            // Stream i gets the 200 bytes at i * 200, the last one at 1,999,800, so together the
            // streams hold the same bytes as the plain file.
            stream->Write(Data().data() + i * kSmallSize, static_cast<ULONG>(kSmallSize), nullptr);
            stream->Release();
        }
        // One commit for all 10,000 streams, not one for each.
        if (root->Commit(STGC_DEFAULT) != S_OK)
            state.SkipWithError("commit failed");
        root->Release();
    }
}

// Sets the unit only; unlike TenTimes it does not fix the number of iterations.
void InMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

void TenTimes(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(10);
}

// The flag exists for its initialiser, which runs before main and so before RunBenchmarks. Each
// pair holds the baseline first and then the storage case.
[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRepetitions * 2, {{"BM_WritePlainFile", BM_WritePlainFile, InMilliseconds},
                                     {"BM_WriteStreamDirect", BM_WriteStreamDirect, InMilliseconds}});
    RegisterPairs(kRepetitions * 2,
                  {{"BM_ReadPlainFile", BM_ReadPlainFile, TenTimes}, {"BM_ReadStream", BM_ReadStream, TenTimes}});
    return true;
}();

BENCHMARK(BM_WriteStreamTransacted)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
// The argument becomes part of the name, and main refers to the two sizes as BM_GrowStream/100 and
// BM_GrowStream/1600.
BENCHMARK(BM_GrowStream)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_SmallDataAsOnePlainFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SmallStreamsCommitted)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against the plain-file baseline of this run:",
                              {{"BM_ReadStream", "BM_ReadPlainFile"},
                               {"BM_WriteStreamDirect", "BM_WritePlainFile"},
                               {"BM_WriteStreamTransacted", "BM_WritePlainFile"},
                               {"BM_SmallStreamsCommitted", "BM_SmallDataAsOnePlainFile"}});
        // The larger stream is 16 times the smaller, so growth at a constant cost per byte gives a
        // ratio of about 16, and the limit of 20 leaves little room above that.
        collector.PrintGoals(
            "Goals, this run (read and write: medians of the ratios of alternate pairs):",
            {{"read 100 MB from a stream / from a plain file", "BM_ReadStream", "BM_ReadPlainFile", 1.2},
             {"write 100 MB to a stream / to a plain file", "BM_WriteStreamDirect", "BM_WritePlainFile", 1.5},
             {"grow a stream to 1,600 MiB / to 100 MiB (CPU)", "BM_GrowStream/1600", "BM_GrowStream/100", 20.0, nullptr,
              true}});
    });
    // A case that writes a new file must add its name here, or the rmdir fails on a folder that is
    // not empty. Names that were not written in this run do no harm, as the result of remove is
    // ignored.
    std::string folder = Folder();
    for (const char* name :
         {"plain.bin", "direct.cfb", "transacted.cfb", "read.bin", "read.cfb", "small.bin", "small.cfb", "grow.cfb"})
        std::remove((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
    return status;
}
