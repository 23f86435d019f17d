// A database of 50 text fields shown in its form window: switching between
// its two records stores the shown values and shows the other record's in
// every field's pooled editor. Against loading the same texts into the
// same editors directly, in the same run. Medians of the repetitions; the
// ratio is printed at the end.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/texts/MsgData.h"
#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/FormBaseWnd.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFields = 50;
constexpr int kRepetitions = 5;
// An even number of switches ends on record 0, where the form started.
constexpr int kSwitches = 20;

std::string g_Folder;

// Hands the form the editor pool it is to use. The pointer is not owned and stays null until
// CSetup sets it, which has to happen before the form window is created.
class CPoolFrame : public ui::CRecordingFrame {
public:
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return m_pPool; }
    CTextEditorWindowsManager* m_pPool = nullptr;
};

// The database with two records of 50 texts each, open in its form window.
struct CSetup {
    // The pool takes the frame by its constructor, so m_Frame has to stay declared before m_Pool:
    // members are built in the order of their declaration.
    explicit CSetup(const std::string& name) : m_Pool(m_Frame, 1, 2)
    {
        // Each repetition builds a new CSetup, and the counter gives each its own file, as in
        // form1.wd3 and form2.wd3. It runs on across both benchmarks, so their numbers do not
        // start again.
        static int s_nFiles = 0;
        const std::string path = g_Folder + "/" + name + std::to_string(++s_nFiles) + ".wd3";
        CQBX& qbx = m_File.GetDocument();
        m_pBase = dynamic_cast<CFormBase*>(qbx.CreateNode(NT_DATABASE, true));
        m_File.GetFileItem()->AddNode(m_pBase);
        for (int i = 0; i < kFields; ++i)
            m_pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Field " + std::to_string(i + 1));
        // One record is added but the loop below fills records 0 and 1, so it counts on a new
        // database having one record already.
        m_pBase->AddRecord();
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < kFields; ++i) {
                CDBField* field = m_pBase->GetField(i);
                CDBValue value = field->GetDBValue(r);
                // The first field reads "record 1 value 1" in one record and "record 2 value 1" in
                // the other. A field's two texts have equal length, so switching either way loads
                // the same amount.
                value.SetCommonValue("record " + std::to_string(r + 1) + " value " + std::to_string(i + 1));
                field->SetDBValue(r, value);
            }
        if (HRESULT hr = m_File.Create(path); FAILED(hr)) {
            std::fprintf(stderr, "cannot create %s: %#lx\n", path.c_str(), static_cast<unsigned long>(hr));
            std::abort();
        }
        // The windows are made from the outside in: the main window, the container as its child,
        // then the form inside the container.
        m_Main.CreateEx(0, 0, "main", RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_Main);
        SetMainWindow(m_Main.GetSafeHwnd());
        m_Frame.SetDocument(&qbx);
        m_Frame.m_pPool = &m_Pool;
        m_Pool.PrepareEditorWindows();
        m_Container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 1001);
        m_Form.SetNode(m_pBase);
        m_Form.SetContainer(&m_Container);
        m_Form.SetQBXFrame(&m_Frame);
        // Starting on record 0 makes the first switch, which goes to record 1, a real change of
        // record.
        m_pBase->SetCurRecord(0);
        // Creation alone is not enough: with fewer than 50 field windows the benchmarks would time
        // less work than they report, so they check this flag and skip.
        m_bMade = m_Form.Create(0, 0, RECT{0, 0, 600, 400}, &m_Container, 2) != FALSE &&
                  m_Form.GetFieldWnds().size() == static_cast<std::size_t>(kFields);
    }
    ~CSetup()
    {
        // The form window goes first because its fields use editors from the pool, which is
        // emptied next. The global main window is cleared last, before m_Main itself is destroyed
        // with the members. A form that was not created has no handle and is passed over.
        if (m_Form.GetSafeHwnd())
            m_Form.DestroyWindow();
        m_Pool.DestroyEditorWindows();
        SetMainWindow(nullptr);
        AfxSetMainWnd(nullptr);
    }
    CDataFileDocument m_File;
    CPoolFrame m_Frame;
    CTextEditorWindowsManager m_Pool;
    CWnd m_Main;
    CWnd m_Container;
    CDatabaseWnd m_Form;
    CFormBase* m_pBase = nullptr;
    bool m_bMade = false;
};

void BM_RecordSwitchInTheForm(benchmark::State& state)
{
    CSetup setup("form");
    if (!setup.m_bMade) {
        state.SkipWithError("no form window with its fields");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i)
            setup.m_Form.ShowRecord((i + 1) % 2);
}

void BM_TextsIntoTheSameEditors(benchmark::State& state)
{
    CSetup setup("editors");
    if (!setup.m_bMade) {
        state.SkipWithError("no form window with its fields");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i) {
            // The same order of records as in the form benchmark.
            const int record = (i + 1) % 2;
            for (const auto& wnd : setup.m_Form.GetFieldWnds()) {
                // The cast gives null for a field window of another kind; such a window, or one
                // without an editor at the moment, is left out.
                auto* field = dynamic_cast<CDBTerEditFieldWnd*>(wnd.get());
                CQBTer* editor = field ? field->GetEditor() : nullptr;
                if (!editor)
                    continue;
                const CDBValue& value = field->GetDBFieldNode()->GetDBValue(record);
                editor->LoadContent(value.GetMsgValue(), field->GetDBFieldNode(), nullptr, 0, nullptr);
                // The editor now holds a text put there by the loop, not typed, so its modified
                // mark is cleared. That happens inside the timed part.
                editor->SetModify(FALSE);
            }
        }
}

// One iteration per repetition means that the function, and with it the whole CSetup, runs anew
// for each of the five timings; the set-up stands before the loop and is not counted.
BENCHMARK(BM_RecordSwitchInTheForm)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_TextsIntoTheSameEditors)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    // Has to be set before the benchmarks run, since CSetup builds its file paths from it.
    g_Folder = xdg::GetPrivateTempFolder() + "/formwnd-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against loading the texts into the same editors, medians of this run (50 fields, 20 "
                              "switches):",
                              {{"BM_RecordSwitchInTheForm", "BM_TextsIntoTheSameEditors"}});
    });
    // By now the setups, local to the benchmark functions, are gone, so their files can be
    // deleted. The status is kept aside to be returned after this.
    std::filesystem::remove_all(g_Folder);
    return status;
}
