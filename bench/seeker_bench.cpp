// A search of a tree of 200,000 files (200 folders of 1000, every 50th a
// ".TXT" or ".txt"), from FindByExtension to SearchFinished, against GNU
// find (-P -xdev -type f -iname) over the same tree in the same run. Both
// must find the same files; the goal is printed at the end.
#include "platform/com/com.h"
#include "platform/wintypes/refcounted.h"
#include "platform/xdg/xdgdirs.h"
#include "servers/seeker/FileFinder.h"
#include "servers/seeker/IFileFinder.h"
#include "servers/seeker/MountTable.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// main builds the tree and counts the files to be found, then points the finder at the tree
// through a replaced mount table. The finder reports from a worker thread to a counting sink, on
// which the benchmark thread waits after starting each search. The other side reads the lines of a
// find process through a pipe. Both compare their number with g_nExpected, so that a run that
// missed files cannot pass as a fast one.
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 1000;
constexpr int kRepetitions = 5;

std::string g_Folder;
// Counted by MakeTree: 200,000 / 50 = 4,000 files, half of them in each case.
int g_nExpected = 0;

void MakeTree()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/seeker-bench-" + std::to_string(::getpid());
    ::mkdir(g_Folder.c_str(), 0700);
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = g_Folder + "/folder" + std::to_string(f);
        ::mkdir(folder.c_str(), 0700);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // The file's number over the whole tree: file 50 of folder 3 is 3050, a multiple of 50
            // but not of 100, so it ends in ".txt", while file 100 of that folder (3100) ends in
            // ".TXT".
            const int n = f * kFilesPerFolder + i;
            const char* extension = n % 50 == 0 ? (n % 100 == 0 ? ".TXT" : ".txt") : ".dat";
            const std::string path = folder + "/file" + std::to_string(i) + extension;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0)
                std::abort();
            ::close(fd);
            g_nExpected += n % 50 == 0;
        }
    }
}

// Carries the count from the finder's worker to the benchmark thread. The destructor is private,
// so the sink lives on the heap and goes with its last reference.
class CCountingSink final : public CRefCounted<_IFileFinderEvents> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__IFileFinderEvents}); }
    HRESULT FileFound(BSTR) override
    {
        // Needs no lock as long as SearchFinished comes after the last file: the mutex taken there
        // makes the count visible to WaitAndCount.
        ++m_nFound;   // only the worker calls it
        return S_OK;
    }
    HRESULT SearchFinished() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFinished = true;
        m_finished.notify_all();
        return S_OK;
    }
    int WaitAndCount()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The flag, not the notification, ends the wait, so a search that finishes before this
        // line is not missed and a spurious wake-up does no harm.
        m_finished.wait(lock, [&] { return m_bFinished; });
        // Flag and count are cleared for the next iteration, so each search needs its own
        // WaitAndCount before another starts.
        m_bFinished = false;
        const int found = m_nFound;
        m_nFound = 0;
        return found;
    }

private:
    ~CCountingSink() override = default;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
    int m_nFound = 0;
};

void BM_FileFinder(benchmark::State& state)
{
    CComPtr<IFileFinder> finder;
    if (CoCreateInstance(CLSID_FileFinder, nullptr, CLSCTX_INPROC_SERVER, IID_IFileFinder,
                         reinterpret_cast<void**>(&finder)) != S_OK)
        std::abort();
    CComPtr<CCountingSink> sink;
    // Attach takes over the new object's reference without adding one.
    sink.Attach(new CCountingSink);
    DWORD cookie = 0;
    finder->Advise(sink, &cookie);
    BSTR extension = SysAllocStringUtf8("txt");
    for (auto _ : state) {
        finder->FindByExtension(extension);
        // FindByExtension's result is not looked at; the wait ends only when SearchFinished
        // arrives.
        if (sink->WaitAndCount() != g_nExpected) {
            state.SkipWithError("the finder found other files");
            break;
        }
    }
    SysFreeString(extension);
    // Reached after a break too, so the finder is told to drop the sink before both pointers are
    // released.
    finder->Unadvise(cookie);
}

void BM_GnuFind(benchmark::State& state)
{
    // The quotes keep the shell from expanding the pattern itself; -iname takes both spellings of
    // the extension.
    const std::string command = "find -P '" + g_Folder + "' -xdev -type f -iname '*.txt'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("find did not start");
            break;
        }
        int lines = 0;
        char line[512];
        // Reads to the end before pclose. A path counts once as long as it fits the buffer with
        // its newline.
        while (std::fgets(line, sizeof line, pipe))
            ++lines;
        if (::pclose(pipe) != 0 || lines != g_nExpected) {
            state.SkipWithError("find failed or found other files");
            break;
        }
    }
}

// Real time, because the work is done on another thread here and in another process below, which
// this thread's CPU time would leave out.
BENCHMARK(BM_FileFinder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_GnuFind)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    MakeTree();
    RegisterSeekerClasses();
    // FindByExtension is given no folder; this table, with the tree as its single mount, tells the
    // finder where to look.
    seeker::SetMountTableSource([] { return std::vector<seeker::CMountEntry>{{"/dev/bench", g_Folder, "ext4", false}}; });
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against GNU find over the same tree, medians of this run (200,000 files):",
                             {{"file search by extension / find -iname", "BM_FileFinder", "BM_GnuFind", 1.5}});
    });
    seeker::SetMountTableSource(nullptr);
    std::filesystem::remove_all(g_Folder);
    return status;
}
