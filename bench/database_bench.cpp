// A database of 100,000 records: sorting it by a text field and by a number
// field against std::sort of the same values (compared as the values
// compare), and its dBASE export against one write of as many bytes as the
// table and memo it writes. The ratios are printed at the end.
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/DeletionMgr.h"
#include "platform/ui/prompt.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// One table, built on first use, serves all six benchmarks. Building it happens before a
// benchmark's timed loop, so its cost stays out of the figures. The sort benchmarks pick a field
// by index and flip the direction at each iteration. The export leaves the size of its file in a
// global, from which the plain write takes its length, so the export has to come first.
constexpr int kRecords = 100000;

struct CTable {
    CTable()
    {
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_pBase = dynamic_cast<CDataBaseNode*>(m_Doc.CreateNode(NT_DATABASE, false));
        m_Doc.GetRootElement()->AddNode(m_pBase);
        // The benchmarks address the fields by index, 0 for the text and 1 for the number, so
        // these two AddField calls must keep their order.
        CDBField* pText = m_pBase->AddField(static_cast<NODETYPE>(15));
        pText->SetCaption("Name");
        CDBField* pNumber = m_pBase->AddField(static_cast<NODETYPE>(16));
        pNumber->SetCaption("Amount");
        while (m_pBase->GetCountRecord() < kRecords)
            m_pBase->AddRecord();
        unsigned state = 12345;
        for (int r = 0; r < kRecords; ++r) {
            // Fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same records at
            // every run. The first step gives 3554416254, hence "Name 405592" and 36177 / 7.0,
            // about 5168.14.
            state = state * 1103515245u + 12345u;
            CDBValue text = pText->GetDBValue(r);
            text.SetValue("Name " + std::to_string(state % 1000003), false);
            pText->SetDBValue(r, text);
            CDBValue number = pNumber->GetDBValue(r);
            number.SetValue(static_cast<double>(state % 99991) / 7.0, false);
            pNumber->SetDBValue(r, number);
        }
        // The process id keeps two runs at the same time out of each other's folder.
        m_Folder = (std::filesystem::temp_directory_path() / ("database_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(m_Folder);
    }
    // Runs at normal program exit, as the one instance is a static, and takes the exported and
    // plain files with it.
    ~CTable() { std::filesystem::remove_all(m_Folder); }

    // The values of a field in record order.
    std::vector<CDBValue> Values(int iField) const
    {
        const CDBField* pField = m_pBase->GetField(iField);
        return std::vector<CDBValue>(pField->GetaDBValue().begin(), pField->GetaDBValue().end());
    }

    CQBX m_Doc;
    CDataBaseNode* m_pBase = nullptr;
    std::string m_Folder;
};

CTable& Table()
{
    static CTable table;
    return table;
}

// Flipping the direction keeps an iteration from being asked for the order the one before has just
// made.
void SortField(benchmark::State& state, int iField)
{
    CTable& table = Table();
    bool bAscending = true;
    for (auto _ : state) {
        table.m_pBase->Sort(iField, bAscending);
        bAscending = !bAscending;
    }
}

// The values are copied once, untimed; what is sorted is a vector of pointers to them, filled anew
// in record order at each iteration, so no iteration starts from a sorted one. Filling it is part
// of the time.
void StdSort(benchmark::State& state, int iField)
{
    const std::vector<CDBValue> values = Table().Values(iField);
    bool bAscending = true;
    for (auto _ : state) {
        std::vector<const CDBValue*> order;
        order.reserve(values.size());
        for (const CDBValue& value : values)
            order.push_back(&value);
        std::sort(order.begin(), order.end(), [bAscending](const CDBValue* a, const CDBValue* b) {
            const int c = CDBValue::CompareDBValues(*a, *b);
            // Equal values must give false in both directions, as std::sort requires; negating the
            // ascending test would break that. Equal numbers do occur: 100,000 records share at
            // most 99,991 distinct ones.
            return bAscending ? c < 0 : c > 0;
        });
        benchmark::DoNotOptimize(order.data());
        bAscending = !bAscending;
    }
}

void BM_SortByText(benchmark::State& state) { SortField(state, 0); }
void BM_StdSortTexts(benchmark::State& state) { StdSort(state, 0); }
void BM_SortByNumber(benchmark::State& state) { SortField(state, 1); }
void BM_StdSortNumbers(benchmark::State& state) { StdSort(state, 1); }

// Size in bytes of out.dbf after the last export; 0 means that no export has been measured yet.
std::uintmax_t g_nExportBytes = 0;

void BM_ExportDBF(benchmark::State& state)
{
    CTable& table = Table();
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = table.m_Folder + "/out.dbf";
    for (auto _ : state) {
        CExportDBF exporter(table.m_pBase, path);
        if (!exporter.Export())
            state.SkipWithError("the export failed");
    }
    g_nExportBytes = std::filesystem::file_size(path);
    state.counters["bytes"] = static_cast<double>(g_nExportBytes);
}

void BM_WriteAsManyBytes(benchmark::State& state)
{
    CTable& table = Table();
    if (g_nExportBytes == 0)
        BM_ExportDBF(state);
    // Filled before the loop, so that the time covers only opening, writing and closing. Nothing
    // forces the bytes to the disk.
    const std::vector<char> bytes(g_nExportBytes, 'x');
    const std::string path = table.m_Folder + "/plain.bin";
    for (auto _ : state) {
        std::FILE* pFile = std::fopen(path.c_str(), "wb");
        if (!pFile) {
            state.SkipWithError("cannot write");
            break;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }
}

// Four iterations make two ascending and two descending sorts, the same mix for each sort and its
// baseline.
BENCHMARK(BM_StdSortTexts)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_StdSortNumbers)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ExportDBF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteAsManyBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        // In each pair the measured benchmark comes first and its baseline second; the strings
        // must match the names of the registered functions.
        collector.PrintRatios("Ratio against std::sort of the same values and one write of as many bytes, this run:",
                              {{"BM_SortByText", "BM_StdSortTexts"},
                               {"BM_SortByNumber", "BM_StdSortNumbers"},
                               {"BM_ExportDBF", "BM_WriteAsManyBytes"}});
    });
}
