// A database of 100,000 records by 10 text fields in grid mode, offscreen:
// its grid window opened to its first painted rows, against a table view
// on a plain table model of the same texts; and a sort of the grid by a
// text field, against std::sort of the same texts. Both in the same run;
// medians of the repetitions, the ratios printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "itempanes/GridWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kFields = 10;
constexpr int kRepetitions = 5;

std::string g_Folder;

// Record 0 has key 0, record 1 has 427799 and record 2 has 901187, after the product has wrapped
// at 32 bits. The key is the same in all fields of a record; only the ending differs. The digits
// are not padded, so an order by text is not the order by number.
std::string TextOf(int record, int field)
{
    // Not in record order, so that a sort has work to do.
    const unsigned key = static_cast<unsigned>(record) * 2654435761u % 1000003u;
    return "value " + std::to_string(key) + " of field " + std::to_string(field + 1);
}

// The database, made once: the desktop's face, a data file, a main window
// and a container for the grid window.
struct CSetup {
    CSetup()
    {
        const std::string path = g_Folder + "/grid.wd3";
        CQBX& qbx = m_File.GetDocument();
        m_pBase = dynamic_cast<CDataBaseNode*>(qbx.CreateNode(NT_DATABASE, true));
        m_File.GetFileItem()->AddNode(m_pBase);
        for (int i = 0; i < kFields; ++i)
            m_pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Field " + std::to_string(i + 1));
        // Counts up to the total, so records the new database may already hold are included.
        while (m_pBase->GetCountRecord() < kRecords)
            m_pBase->AddRecord();
        // Sized in full beforehand, so the loop can write by index: field first, then record.
        m_texts.assign(kFields, std::vector<std::string>(kRecords));
        for (int i = 0; i < kFields; ++i) {
            CDBField* field = m_pBase->GetField(i);
            for (int r = 0; r < kRecords; ++r) {
                // The same text goes into the plain table and into the database, which is what
                // makes the compared benchmarks equal in content.
                m_texts[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)] = TextOf(r, i);
                CDBValue value = field->GetDBValue(r);
                value.SetValue(TextOf(r, i), true);
                field->SetDBValue(r, value);
            }
        }
        // Set before a grid window is opened on the node.
        m_pBase->SetGridMode(true);
        // The file is created after the database is filled. A failure ends the process, as no
        // benchmark could run without the setup.
        if (HRESULT hr = m_File.Create(path); FAILED(hr)) {
            std::fprintf(stderr, "cannot create %s: %#lx\n", path.c_str(), static_cast<unsigned long>(hr));
            std::abort();
        }
        m_Main.CreateEx(0, WS_POPUP | WS_VISIBLE, "main", RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_Main);
        m_Frame.SetDocument(&qbx);
        m_Container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 800, 600}, &m_Main, 1001);
    }
    // The global pointer is cleared while m_Main still exists; the members are destroyed after
    // this body.
    ~CSetup() { AfxSetMainWnd(nullptr); }

    CDataFileDocument m_File;
    ui::CRecordingFrame m_Frame;
    CWnd m_Main;
    CWnd m_Container;
    CDataBaseNode* m_pBase = nullptr;
    std::vector<std::vector<std::string>> m_texts;   // by field, then record
};

// Points to the setup in main and is set only while the benchmarks run. They use it without a
// check, so a benchmark must not be called outside that span.
CSetup* g_pSetup = nullptr;

// The plain model: the same texts, read as the view asks.
class CTextsModel : public QAbstractTableModel {
public:
    explicit CTextsModel(const std::vector<std::vector<std::string>>& texts) : m_texts(texts) {}
    // A valid parent means a question about the children of a cell. A flat table has none, so both
    // counts are 0 there.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRecords; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kFields; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The view asks for fonts, colours and alignment through the same method; an empty answer
        // leaves it to its defaults.
        if (role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(
            m_texts[static_cast<std::size_t>(index.column())][static_cast<std::size_t>(index.row())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString("Field %1").arg(section + 1);
        return {};
    }

private:
    // A reference, not a copy: the texts belong to the setup, which has to outlive the model.
    const std::vector<std::vector<std::string>>& m_texts;
};

// The database's grid window in the container; false when it is not made.
bool Open(CGridWnd& wnd, CSetup& setup)
{
    // The node, container and frame are handed over before Create. The result is also false when
    // the window was created but has no grid view, so callers may use GetGridView() after true.
    wnd.SetNode(setup.m_pBase);
    wnd.SetContainer(&setup.m_Container);
    wnd.SetQBXFrame(&setup.m_Frame);
    return wnd.Create(0, 0, RECT{0, 0, 800, 600}, &setup.m_Container, 2) && wnd.GetGridView();
}

void BM_GridWindowToItsFirstPaintedRows(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    for (auto _ : state) {
        CGridWnd wnd;
        if (!Open(wnd, setup)) {
            state.SkipWithError("no grid window");
            return;
        }
        QWidget* table = uiqt::GetWidget(*wnd.GetGridView()->GetGrid());
        // grab() paints the widget into a pixmap at once, so the first rows are drawn without
        // waiting for the event loop.
        benchmark::DoNotOptimize(table->grab());
        // Taking the window down is not part of opening it, so the clock stands still for it.
        state.PauseTiming();
        wnd.DestroyWindow();
        state.ResumeTiming();
    }
}

void BM_PlainTableViewToItsFirstPaintedRows(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    for (auto _ : state) {
        // The model is declared before the view, so the view, which holds a pointer to it, is
        // destroyed first.
        CTextsModel model(setup.m_texts);
        QTableView view;
        view.resize(800, 583);
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}

void BM_GridSortByAText(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    CGridWnd wnd;
    if (!Open(wnd, setup)) {
        state.SkipWithError("no grid window");
        return;
    }
    CBCGPGridCtrl* grid = wnd.GetGridView()->GetGrid();
    // The sort alone: the rows are built before.
    grid->MakeAllRows();
    bool ascending = true;
    for (auto _ : state) {
        // A repetition has one iteration and calls the function anew, so it times one ascending
        // sort of a newly opened grid. The flip matters with more iterations: without it the later
        // ones would sort rows already in order.
        grid->SetSortColumn(0, ascending);
        ascending = !ascending;
    }
    wnd.DestroyWindow();
}

void BM_StdSortOfTheSameTexts(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    bool ascending = true;
    // A copy, because sorting works in place and the setup's texts have to stay in record order
    // for the model and for the next repetition. The first field stands against column 0 of the
    // grid.
    std::vector<std::string> texts = setup.m_texts.front();
    for (auto _ : state) {
        if (ascending)
            std::sort(texts.begin(), texts.end());
        else
            std::sort(texts.begin(), texts.end(), std::greater<>());
        ascending = !ascending;
    }
}

BENCHMARK(BM_GridWindowToItsFirstPaintedRows)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PlainTableViewToItsFirstPaintedRows)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
// Each repetition opens its own grid window and builds its rows ahead of the loop, so neither is
// in the time.
BENCHMARK(BM_GridSortByAText)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_StdSortOfTheSameTexts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is made, so it has to come before the next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gdi::EnsureGuiApplication();
    ui::CScopedHeadlessPrompt prompt;
    // CSetup writes its data file here, so the folder has to exist before the setup is
    // constructed.
    g_Folder = xdg::GetPrivateTempFolder() + "/gridwnd-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    int status = 0;
    {
        // The block ends the setup and then the face, in reverse order of declaration, before the
        // folder with the data file is removed.
        uiqt::CQtFace face;
        CSetup setup;
        g_pSetup = &setup;
        status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
            collector.PrintRatios("Medians of this run (100,000 records by 10 text fields):",
                                  {{"BM_GridWindowToItsFirstPaintedRows", "BM_PlainTableViewToItsFirstPaintedRows"},
                                   {"BM_GridSortByAText", "BM_StdSortOfTheSameTexts"}});
        });
        // Cleared before the setup goes out of scope, so that no pointer to a destroyed object is
        // left.
        g_pSetup = nullptr;
    }
    std::filesystem::remove_all(g_Folder);
    return status;
}
