// An old data file of 100,000 topics and notes (1,000 topics of 99 notes
// each), compressed: imported into a new data file, against reading its
// bytes and inflating them with zlib in the same run; and a data file of the
// same items exported into an old file, against writing that many bytes.
// The ratios are printed at the end, and the goal that an import of three
// times the items (300,000) takes at most 3.3 times as long, in alternate
// pairs.
#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/FileData.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/oldfile_import.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Measures the converter in both directions against the bare file work beneath it, and how the
// import grows with the number of items. main first writes the input files and makes one export to
// learn its size; the benchmarks then find paths and size in the globals, which must be set before
// RunBenchmarks. MakeOldFile and MakeSource create the same captions and texts, so import and
// export handle equal content. The plain benchmarks feed the ratios, and the alternating pairs
// registered by g_bRegistered feed the scaling goal.
constexpr int kTopics = 1000;
constexpr int kNotesPerTopic = 99;
constexpr int kScale = 3;
constexpr int kRounds = 3;

std::string g_Folder;
std::string g_OldFile;
std::string g_LargerOldFile;   // kScale times the topics
std::string g_Source;
// Size of the export main makes beforehand; BM_WriteBytes writes exactly this many bytes.
std::uint64_t g_ExportedBytes = 0;

// An old file of that many topics, written by the converter's own writer.
void MakeOldFile(const std::string& path, int nTopics)
{
    CLegacyImport converter;
    auto root = std::make_unique<old_qb::CFileData>();
    // BM_ReadAndInflate depends on this: it expects a zlib stream behind the headers.
    root->SetCompressed(true);
    for (int t = 0; t < nTopics; ++t) {
        auto* topic = new old_qb::CCollectionData;
        topic->m_strCaption = "Topic " + std::to_string(t);
        for (int n = 0; n < kNotesPerTopic; ++n) {
            auto* note = new old_qb::CDocData;
            note->m_strCaption = "Note " + std::to_string(n) + " of topic " + std::to_string(t);
            note->SetText("The text of note " + std::to_string(n) + "\nwith a second line");
            topic->AddChild(note);
        }
        root->AddChild(topic);
    }
    root->SetPath(path);
    // SaveWD2 returns 0 on success. A failure aborts, since nothing could be measured without the
    // file.
    if (root->SaveWD2() != 0)
        std::abort();
}

// The current data file the export reads.
void MakeSource()
{
    CDataFileDocument doc;
    for (int t = 0; t < kTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int n = 0; n < kNotesPerTopic; ++n) {
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, false));
            pNote->SetCaption("Note " + std::to_string(n) + " of topic " + std::to_string(t));
            // Captions and text repeat those of MakeOldFile; change both together, or the two
            // directions no longer handle the same content.
            pNote->SetText("The text of note " + std::to_string(n) + "\nwith a second line");
            pTopic->AddNode(pNote);
        }
    }
    // Created last, when the tree is complete. The document goes out of scope here, before main
    // opens the file again.
    if (FAILED(doc.Create(g_Source)))
        std::abort();
}

void BM_ReadAndInflate(benchmark::State& state)
{
    for (auto _ : state) {
        std::string bytes;
        if (fsutil::ReadFile(g_OldFile, &bytes, 1u << 30) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        // The header (19 bytes) and the layer's header (32): the zlib stream.
        z_stream zs{};
        // The braces zero the structure, which inflateInit needs: null allocators select zlib's
        // own, and no input is announced yet.
        inflateInit(&zs);
        // 19 + 32 = 51 bytes are skipped. The file must be longer than that, or the unsigned
        // subtraction below would wrap around.
        zs.next_in = reinterpret_cast<Bytef*>(bytes.data() + 51);
        zs.avail_in = static_cast<uInt>(bytes.size() - 51);
        // The same buffer of 1 MiB is overwritten in each pass and its content dropped, so the
        // time covers reading and inflating but not collecting the result.
        std::string out(1 << 20, '\0');
        int err = Z_OK;
        // Z_OK means there is more to do, so 2.5 MiB of content takes three calls. The loop ends
        // with Z_STREAM_END, or with an error code, which a stream cut short also produces once no
        // progress is possible.
        while (err == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            err = inflate(&zs, Z_NO_FLUSH);
        }
        inflateEnd(&zs);
        if (err != Z_STREAM_END)
            state.SkipWithError("inflate failed");
    }
}

// Used under two names: as BM_Import for the ratio and as BM_ImportOnce in the pairs. The last
// argument is the number of topics in the file, 1000 here and 3000 for the larger one.
void BM_Import(benchmark::State& state) { ImportOldFile(state, g_Folder, g_OldFile, kTopics); }
void BM_ImportLarger(benchmark::State& state) { ImportOldFile(state, g_Folder, g_LargerOldFile, kScale * kTopics); }

void BM_WriteBytes(benchmark::State& state)
{
    // Prepared outside the loop, so that only the writing is timed.
    const std::string bytes(static_cast<std::size_t>(g_ExportedBytes), 'x');
    for (auto _ : state) {
        if (fsutil::ReplaceFile(g_Folder + "/bytes.bin", bytes) != 0)
            state.SkipWithError("write failed");
    }
}

void BM_Export(benchmark::State& state)
{
    CDataFileDocument doc;
    // Opened once before the loop; the passes time the export alone, each with a new converter and
    // to the same path.
    if (!doc.Open(g_Source, CDataFileDocument::Questions::DontAsk)) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        CLegacyImport converter;
        if (converter.SaveFile(*doc.GetFileItem(), g_Folder + "/exported.wd2", false) != S_OK)
            state.SkipWithError("export failed");
    }
}

}  // namespace

// The names are repeated as strings in main's ratios and must match them.
BENCHMARK(BM_ReadAndInflate)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// Only the initialisation matters: it registers the pairs before main starts, and the value just
// gives the lambda something to return. Alternating the two sizes over three rounds spreads slow
// changes of the machine's speed over both.
[[maybe_unused]] const bool g_bRegistered = [] {
    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    RegisterPairs(kRounds, {{"BM_ImportOnce", BM_Import, inMilliseconds},
                            {"BM_ImportLarger", BM_ImportLarger, inMilliseconds}});
    return true;
}();

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    g_Folder = xdg::GetPrivateTempFolder() + "/legacyimport-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_OldFile = g_Folder + "/big.wd2";
    g_Source = g_Folder + "/source.wd3";
    g_LargerOldFile = g_Folder + "/larger.wd2";
    // The paths above must be set first, because these functions and the benchmarks read them from
    // the globals.
    MakeOldFile(g_OldFile, kTopics);
    MakeOldFile(g_LargerOldFile, kScale * kTopics);
    MakeSource();
    {
        // One export ahead of the run, because BM_WriteBytes is registered before BM_Export and
        // already needs the size. The block closes the document before the benchmarks open the
        // same file.
        CDataFileDocument doc;
        CLegacyImport converter;
        if (!doc.Open(g_Source, CDataFileDocument::Questions::DontAsk) ||
            converter.SaveFile(*doc.GetFileItem(), g_Folder + "/exported.wd2", false) != S_OK)
            std::abort();
        g_ExportedBytes = std::filesystem::file_size(g_Folder + "/exported.wd2");
    }
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against the bytes alone, this run (" +
                                  std::to_string(kTopics * (kNotesPerTopic + 1)) + " topics and notes):",
                              {{"BM_Import", "BM_ReadAndInflate"},
                               {"BM_Export", "BM_WriteBytes"}});
        collector.PrintGoals("Scaling, medians of the pairs of this run:",
                             {{"import of 300,000 topics and notes / 100,000", "BM_ImportLarger", "BM_ImportOnce",
                               3.3}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
