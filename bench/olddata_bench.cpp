// Old databases and calendars imported into a new data file, each against
// reading the old file's bytes in the same run: 100,000 records by 10
// columns (two databases of 50,000, since an old database maps its records
// with 16-bit numbers), and a calendar of 100,000 tasks. The old files are
// written by the converter's own export. The ratios are printed at the end.
#include "components/converter/LegacyImport.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/oldfile_import.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kDatabases = 2;
// 50,000 stays below the 65,536 values of a 16-bit number; all 100,000 records in one database
// would not.
constexpr int kRecordsPerDatabase = 50000;
constexpr int kColumns = 10;
constexpr int kTasks = 100000;

// The three paths are globals because a registered benchmark function receives only its state.
// main fills them before anything reads them.
std::string g_Folder;
std::string g_OldDatabases;
std::string g_OldCalendar;

void AddDatabase(CDataFileDocument& doc, int d)
{
    auto* pBase = dynamic_cast<CDataBaseNode*>(doc.GetDocument().CreateNode(NT_DATABASE, false));
    pBase->SetCaption("Database " + std::to_string(d));
    doc.GetFileItem()->AddNode(pBase);
    for (int c = 0; c < kColumns; ++c) {
        // Text and number columns in turn.
        CDBField* pField = pBase->AddField(static_cast<NODETYPE>(c % 2 == 0 ? 15 : 16));
        pField->SetCaption("Column " + std::to_string(c));
    }
    // Counts what the database holds instead of the calls made, so records it might already have
    // are included in the 50,000.
    while (pBase->GetCountRecord() < kRecordsPerDatabase)
        pBase->AddRecord();
    // A fixed start value for each database (12345 and 12346) gives the same cells in every run,
    // yet different ones in the two databases. The multiplication below is meant to overflow:
    // unsigned arithmetic wraps, which is part of the generator.
    unsigned state = 12345u + static_cast<unsigned>(d);
    for (int c = 0; c < kColumns; ++c) {
        CDBField* pField = pBase->GetField(c);
        for (int r = 0; r < kRecordsPerDatabase; ++r) {
            state = state * 1103515245u + 12345u;
            CDBValue value = pField->GetDBValue(r);
            // The test on c must agree with the one that chose the column types above. Texts run
            // from "Value 0" to "Value 1000002", numbers from 0 to 99990 / 7, about 14,284.29,
            // most of them with a fraction.
            if (c % 2 == 0)
                value.SetValue("Value " + std::to_string(state % 1000003), false);
            else
                value.SetValue(static_cast<double>(state % 99991) / 7.0, false);
            pField->SetDBValue(r, value);
        }
    }
}

void AddCalendar(CDataFileDocument& doc)
{
    auto* pCalendar = dynamic_cast<CCalendarNode*>(doc.GetDocument().CreateNode(NT_CALENDAR, false));
    pCalendar->SetCaption("Calendar");
    doc.GetFileItem()->AddNode(pCalendar);
    // The inserts run with undo suspended. The former setting is kept and put back after the loop,
    // instead of assuming that it was off.
    const bool bSuspended = CCalendarNode::SuspendUndo(true);
    const COleDateTimeSpan length(0, 0, 30, 0);
    for (int i = 0; i < kTasks; ++i) {
        // Every date is valid because the day stays within 1 to 28, even in February. For i = 31
        // this gives 4 August 1996, 09:37. Starts lie between 06:00 and 19:59, so a task of 30
        // minutes never crosses midnight. The pattern repeats after 420 tasks, so about 238 tasks
        // share each start.
        const COleDateTime day(1995 + i % 30, 1 + i % 12, 1 + i % 28, 6 + i % 14, (i * 7) % 60, 0);
        CTask task(day, day + length, "Task " + std::to_string(i), BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        pCalendar->InsertTask(task);
    }
    CCalendarNode::SuspendUndo(bSuspended);
}

// A new data file built by `add`, exported into the old file at `oldPath`.
template <typename Add>
void MakeOldFile(const std::string& oldPath, Add add)
{
    // The source lies beside the old file, as in databases.wd2.wd3, and goes when main removes the
    // folder.
    const std::string source = oldPath + ".wd3";
    CDataFileDocument doc;
    if (FAILED(doc.Create(source)))
        std::abort();
    add(doc);
    CLegacyImport converter;
    // The export works from the document in memory, which is not saved first. Comparing with S_OK
    // is stricter than FAILED: a success code such as S_FALSE also stops the program.
    if (converter.SaveFile(*doc.GetFileItem(), oldPath, false) != S_OK)
        std::abort();
}

void ReadBytes(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // Declared inside the loop, so each round pays for the allocation as well as for the read.
        std::string bytes;
        if (fsutil::ReadFile(path, &bytes, 1u << 30) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The new file's items hold every record and task (once, untimed): the
// import measured is the whole of it.
void CheckImported()
{
    for (const std::string& path : {g_OldDatabases, g_OldCalendar}) {
        CDataFileDocument doc;
        if (FAILED(doc.Create(g_Folder + "/check.wd3")))
            std::abort();
        // Load receives no path, so the old file has to be set on the file item before the call.
        doc.GetFileItem()->SetFilePathWD2(path);
        CLegacyImport converter;
        if (converter.Load(doc.GetDocument(), nullptr) != S_OK)
            std::abort();
        int nRecords = 0;
        int nTasks = 0;
        for (int i = 0; i < doc.GetFileItem()->GetChildrenCount(0); ++i) {
            CNode* pNode = doc.GetFileItem()->GetNode(i, 0);
            // A database that came back with another number of columns adds nothing, so the total
            // falls short and the check below fails. Lost columns are thus noticed as well as lost
            // records.
            if (auto* pBase = dynamic_cast<CDataBaseNode*>(pNode); pBase && pBase->GetCountField() == kColumns)
                nRecords += pBase->GetCountRecord();
            if (auto* pCalendar = dynamic_cast<CCalendarNode*>(pNode)) {
                // The calendar's content is loaded before its tasks are listed, so that the count
                // covers them all.
                pCalendar->MakeSureLoaded();
                CapTaskNode list;
                pCalendar->AddTaskList(list);
                nTasks += static_cast<int>(list.size());
            }
        }
        // The condition picks the count that belongs to the file: 2 * 50,000 records for the
        // databases, 100,000 tasks for the calendar. A wrong count ends the program before any
        // time is measured.
        if (path == g_OldDatabases ? nRecords != kDatabases * kRecordsPerDatabase : nTasks != kTasks)
            std::abort();
        // Both rounds create the same file name, so the first one must clear it for the second.
        std::filesystem::remove(g_Folder + "/check.wd3");
    }
}

void BM_ReadDatabaseBytes(benchmark::State& state) { ReadBytes(state, g_OldDatabases); }
// The last argument is the number of top-level nodes the import must produce, two databases here
// and one calendar below; ImportOldFile reports an error for any other number.
void BM_ImportDatabases(benchmark::State& state) { ImportOldFile(state, g_Folder, g_OldDatabases, kDatabases); }
void BM_ReadCalendarBytes(benchmark::State& state) { ReadBytes(state, g_OldCalendar); }
void BM_ImportCalendar(benchmark::State& state) { ImportOldFile(state, g_Folder, g_OldCalendar, 1); }

}  // namespace

// The iteration counts may differ because times are reported per iteration: the ratio sets one
// import against the average of ten reads.
BENCHMARK(BM_ReadDatabaseBytes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ImportDatabases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadCalendarBytes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ImportCalendar)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    g_Folder = xdg::GetPrivateTempFolder() + "/olddata-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_OldDatabases = g_Folder + "/databases.wd2";
    g_OldCalendar = g_Folder + "/calendar.wd2";
    MakeOldFile(g_OldDatabases, [](CDataFileDocument& doc) {
        for (int d = 0; d < kDatabases; ++d)
            AddDatabase(doc, d);
    });
    MakeOldFile(g_OldCalendar, AddCalendar);
    // Runs once both old files exist and before the benchmarks, so a faulty import never yields a
    // ratio.
    CheckImported();
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Ratios against reading the old file's bytes, this run (" +
                                  std::to_string(kDatabases * kRecordsPerDatabase) + " records by " +
                                  std::to_string(kColumns) + " columns; " + std::to_string(kTasks) +
                                  " tasks):",
                              {{"BM_ImportDatabases", "BM_ReadDatabaseBytes"},
                               {"BM_ImportCalendar", "BM_ReadCalendarBytes"}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
