// A data file of 100,000 topics (1,000 topics of 99 sub-topics each below the
// data file's item), against the floor of its format in the same run:
// - opened, loaded into a new document and closed, against inflating and
//   parsing its "TREE" message alone (the same bytes, into an arena): both
//   with the memory they take fresh from the system, as a program that opens
//   the file has it, and both again with the memory of the repetition before
//   kept by the allocator, as a second open in the same program may find it;
// - saved in place after a fresh 1% of the captions changed (each repetition
//   changes other items to texts the file never held), against compressing
//   the "TREE" message alone and writing it to a plain file, flushed; and
//   saved after one caption changed, against the save of 1%;
// - a data file of 10,000 notes of about 1 KB (10 topics of 1,000) opened,
//   loaded and closed, against its floor: the "TREE" message inflated and
//   parsed and every other stream of the file read whole.
// The sides of each goal run in alternate pairs; each goal is the median of
// the pairs' ratios, printed at the end with their range.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/datafile/ZipBlock.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"
#include "bench/work_counters.h"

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
constexpr int kRounds = 9;
constexpr int kNoteTopics = 10;
constexpr int kNotesPerTopic = 1000;

std::string g_Folder;
std::string g_Path;
std::string g_NotesPath;           // 10,000 notes
std::vector<BYTE> g_TreeStream;    // the "TREE" stream's bytes as stored (zipped)
std::string g_TreeMessage;         // the same message, not zipped
bool g_bWarm = false;

bool Load(CDataFileDocument& doc)
{
    return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk);
}

// The bytes of the file's "TREE" stream after its size.
std::vector<BYTE> ReadTreeStream(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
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
    g_TreeStream = ReadTreeStream(g_Path);
    g_TreeMessage = CTreeSerializer::DecodeTree(g_TreeStream).SerializeAsString();
    if (g_TreeStream.empty() || g_TreeMessage.empty())
        std::abort();
    g_NotesPath = g_Folder + "/notes.wd3";
    CDataFileDocument doc;
    for (int t = 0, n = 0; t < kNoteTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int i = 0; i < kNotesPerTopic; ++i, ++n) {
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, false));
            pNote->SetCaption("Note " + std::to_string(n));
            std::string text;
            for (unsigned word = static_cast<unsigned>(n); text.size() < 1000; word = word * 1103515245u + 12345u)
                text += std::to_string(word % 100000) + (word % 7 ? " garden " : ".\n");
            pNote->SetText(text);
            pTopic->AddNode(pNote);
        }
    }
    if (FAILED(doc.Create(g_NotesPath, -1)))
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
        state.counters[benchwork::kItemsRead] += pElements->nodes_size();
    }
}

void BM_OpenLoadClose(benchmark::State& state)
{
    for (auto _ : state) {
        StartCold(state);
        CDataFileDocument doc;
        if (!Load(doc) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
        state.PauseTiming();
        state.counters[benchwork::kItemsRead] += benchfixtures::CountItems(doc.GetFileItem());
        state.ResumeTiming();
        doc.Close();
    }
}

// The floor of a file of notes: its tree inflated and parsed as above, and
// every other stream below the root read whole, as a load needs them.
void BM_ReadNotesFloor(benchmark::State& state)
{
    std::u16string wide(g_NotesPath.begin(), g_NotesPath.end());
    std::vector<BYTE> buffer(64 << 10);
    for (auto _ : state) {
        StartCold(state);
        STGOPTIONS options;
        options.ulSectorSize = 4096;
        IStorage* pRoot = nullptr;
        if (StgOpenStorageEx(wide.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, STGFMT_DOCFILE, 0, &options, nullptr,
                             IID_IStorage, reinterpret_cast<void**>(&pRoot)) != S_OK) {
            state.SkipWithError("the file does not open");
            break;
        }
        IEnumSTATSTG* pEnum = nullptr;
        pRoot->EnumElements(0, nullptr, 0, &pEnum);
        STATSTG stat;
        std::size_t nStreams = 0;
        bool bTree = false;
        while (pEnum && pEnum->Next(1, &stat, nullptr) == S_OK) {
            std::u16string name(stat.pwcsName);
            ::CoTaskMemFree(stat.pwcsName);
            if (stat.type != STGTY_STREAM)
                continue;
            IStream* pStream = nullptr;
            if (pRoot->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) != S_OK)
                continue;
            std::vector<BYTE> bytes;
            ULONG got = 0;
            while (pStream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got) == S_OK && got)
                bytes.insert(bytes.end(), buffer.data(), buffer.data() + got);
            pStream->Release();
            ++nStreams;
            if (name == u"TREE" && bytes.size() > 4) {
                CRowBytes inflated;
                google::protobuf::Arena arena;
                auto* pElements = google::protobuf::Arena::CreateMessage<PBElements>(&arena);
                bTree = UnZip(bytes.data() + 4, static_cast<unsigned long>(bytes.size() - 4), inflated) &&
                        pElements->ParseFromArray(inflated.GetBuffer(), static_cast<int>(inflated.GetBufferSize()));
                state.counters[benchwork::kItemsRead] += pElements->nodes_size();
            }
        }
        if (pEnum)
            pEnum->Release();
        pRoot->Release();
        if (!bTree || nStreams < kNoteTopics * kNotesPerTopic)
            state.SkipWithError("the tree or the notes' streams were not read");
    }
}

void BM_OpenLoadCloseNotes(benchmark::State& state)
{
    // As in the programs, whose settings never leave the folder for the
    // notes' embedded files empty (an empty one is asserted, note by note).
    testsupport::CFakeOptions options;
    const std::string attachments = g_Folder + "/attachments";
    std::filesystem::create_directories(attachments);
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", attachments);
    for (auto _ : state) {
        StartCold(state);
        CDataFileDocument doc(&options);
        if (!doc.Open(g_NotesPath, CDataFileDocument::Questions::DontAsk) ||
            doc.GetFileItem()->GetChildrenCount(0) != kNoteTopics)
            state.SkipWithError("load failed");
        state.PauseTiming();
        state.counters[benchwork::kItemsRead] += benchfixtures::CountItems(doc.GetFileItem());
        state.ResumeTiming();
        doc.Close();
    }
}

void BM_CompressAndWriteTree(benchmark::State& state)
{
    const std::string path = g_Folder + "/tree.bin";
    for (auto _ : state) {
        const benchwork::CWrites writes;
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
        writes.Add(state);
    }
}

// The save in place of that many changed captions (1,000: one in every
// hundred items; others at every repetition).
void SaveChanged(benchmark::State& state, int nChanged)
{
    benchfixtures::MeasureSaveOfChanges(state, g_Path, nChanged, kPerTopic, Load);
}

void BM_SaveOnePercentChanged(benchmark::State& state)
{
    SaveChanged(state, kTopics);
}

void BM_SaveOneCaptionChanged(benchmark::State& state)
{
    SaveChanged(state, 1);
}

void InMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond);
}

void WarmInMilliseconds(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Setup(KeepMemory);
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(kRounds, {{"BM_InflateAndParseTree", BM_InflateAndParseTree, InMilliseconds},
                            {"BM_OpenLoadClose", BM_OpenLoadClose, InMilliseconds}});
    RegisterPairs(kRounds, {{"BM_ReadNotesFloor", BM_ReadNotesFloor, InMilliseconds},
                            {"BM_OpenLoadCloseNotes", BM_OpenLoadCloseNotes, InMilliseconds}});
    RegisterPairs(kRounds, {{"BM_CompressAndWriteTree", BM_CompressAndWriteTree, InMilliseconds},
                            {"BM_SaveOnePercentChanged", BM_SaveOnePercentChanged, InMilliseconds},
                            {"BM_SaveOneCaptionChanged", BM_SaveOneCaptionChanged, InMilliseconds}});
    // The open again, the memory kept (after the save, whose pair stays as it was).
    RegisterPairs(kRounds, {{"BM_InflateAndParseTreeWarm", BM_InflateAndParseTree, WarmInMilliseconds},
                            {"BM_OpenLoadCloseWarm", BM_OpenLoadClose, WarmInMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    MakeFile();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against the format's floor, medians of this run (" +
                                 std::to_string(kTopics * (kPerTopic + 1)) + " topics):",
                             {{"open, load and close 100,000 topics / inflate and parse TREE", "BM_OpenLoadClose",
                               "BM_InflateAndParseTree", 1.5},
                              {"the same, memory kept from the repetition before", "BM_OpenLoadCloseWarm",
                               "BM_InflateAndParseTreeWarm", 1.5},
                              {"open, load and close 10,000 notes of 1 KB / read the tree and the notes' streams",
                               "BM_OpenLoadCloseNotes", "BM_ReadNotesFloor", 2.0},
                              {"save after 1% changed / compress and write TREE", "BM_SaveOnePercentChanged",
                               "BM_CompressAndWriteTree", 1.3},
                              {"save of one changed caption / save of 1,000", "BM_SaveOneCaptionChanged",
                               "BM_SaveOnePercentChanged", 0.5}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
