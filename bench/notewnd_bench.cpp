// Switching between two notes of 1 MB in the note window: each switch
// saves the changed note through the host and loads the other through the
// editor pool. Against storing and loading the same bodies through the
// note's body and the off-screen editor alone, with the same item saves.
// Medians of the repetitions; the ratio is printed at the end.
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/MsgData.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "platform/ter/ter.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/xdg/xdgdirs.h"
#include "textbridge/RtfOfscreenEditor.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Each repetition calls the benchmark function again, so it works on a newly built CSetup with a
// data file of its own.
constexpr int kRepetitions = 5;
// Edits alternate between the two notes, so with ten switches each note is changed and saved five
// times. An even count also ends the round with note 0 selected, as it began. The heading printed
// by main has the 10 written into its text.
constexpr int kSwitches = 10;

std::string g_Folder;

// About 1 MB of text in paragraphs of 60 characters.
std::string MegabyteText(char mark)
{
    std::string text;
    // One mark, 58 fillers and the carriage return that ends the paragraph make 60 bytes. The mark
    // is what tells the two notes' texts apart.
    const std::string line = std::string(1, mark) + std::string(58, 'x') + "\r";
    // The loop stops at the first whole line that reaches 1,000,000 bytes: 16,667 lines, 1,000,020
    // bytes.
    while (text.size() < 1000000)
        text += line;
    return text;
}

// Gives the pane its editor pool by way of the frame. The pool is borrowed, and the pointer stays
// null until CSetup's constructor body sets it.
class CPoolFrame : public ui::CRecordingFrame {
public:
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return m_pPool; }
    CTextEditorWindowsManager* m_pPool = nullptr;
};

// Saves items as the host does.
class CSavingMainWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_QBX_SAVE_NODE) {
            // The node travels as a pointer in wParam, so the message has a meaning only within
            // this process and while the node lives.
            auto* node = reinterpret_cast<CNode*>(wParam);
            // The save manager is reached through the node's own document, so this window needs no
            // link to the file. It is the same SaveNode call that the off-screen benchmark makes
            // directly, which keeps the cost of saving on both sides of the ratio. The answer is 1
            // for a save that worked and 0 for one that did not.
            return node->GetQBX()->GetSaveLoadManager().SaveNode(node) ? 1 : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The order of the members matters: m_Pool is constructed from m_Frame, so the frame must be
// declared before it, and is then destroyed after it. m_notes holds plain pointers to nodes added
// to the file item; nothing here deletes them.
struct CSetup {
    explicit CSetup(const std::string& name) : m_Pool(m_Frame, 1, 2)
    {
        // The counter is shared by both benchmarks and never reset, so no two setups of a run use
        // the same path: the second one made gets the number 2, whatever its name.
        static int s_nFiles = 0;
        const std::string path = g_Folder + "/" + name + std::to_string(++s_nFiles) + ".wd3";
        CQBX& qbx = m_File.GetDocument();
        for (char mark : {'a', 'b'}) {
            auto* note = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
            note->SetText(MegabyteText(mark));
            m_File.GetFileItem()->AddNode(note);
            m_notes.push_back(note);
        }
        if (HRESULT hr = m_File.Create(path); FAILED(hr)) {
            std::fprintf(stderr, "cannot create %s: %#lx\n", path.c_str(), static_cast<unsigned long>(hr));
            std::abort();
        }
        m_Main.CreateEx(0, 0, "main", RECT{0, 0, 800, 600}, nullptr, 0);
        // The saving window becomes the main window before a pane exists or a note is edited, so
        // that a save message sent to the main window ends in CSavingMainWnd.
        AfxSetMainWnd(&m_Main);
        SetMainWindow(m_Main.GetSafeHwnd());
        m_Frame.SetDocument(&qbx);
        m_Frame.m_pPool = &m_Pool;
        m_Pool.PrepareEditorWindows();
    }
    ~CSetup()
    {
        // The editor windows go while the frame and the main window still exist. Both main window
        // pointers are then cleared, because m_Main dies with this object and the next setup
        // installs its own.
        m_Pool.DestroyEditorWindows();
        SetMainWindow(nullptr);
        AfxSetMainWnd(nullptr);
    }
    CDataFileDocument m_File;
    CPoolFrame m_Frame;
    CTextEditorWindowsManager m_Pool;
    CSavingMainWnd m_Main;
    std::vector<CNoteNode*> m_notes;
};

void BM_SwitchInTheNoteWindow(benchmark::State& state)
{
    CSetup setup("window");
    CElementFrame pane;
    pane.SetQBX(&setup.m_File.GetDocument());
    pane.SetQBXFrame(&setup.m_Frame);
    pane.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400}, &setup.m_Main, 7);
    // The first load happens before the loop and is not timed. The loop depends on it, as it
    // starts by typing into the window of the note already shown.
    pane.OnNodeSelected(setup.m_notes[0]);
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            auto* wnd = dynamic_cast<CNoteTxWnd*>(pane.GetActiveChildWnd());
            if (!wnd) {
                state.SkipWithError("no note window");
                break;
            }
            HWND ter = wnd->GetEditorWnd()->GetTerWindow();
            // One letter typed at the very start changes the note, so that leaving it calls for a
            // save. It matches PrependText in the other benchmark.
            TerSetCursorPos(ter, 0, 0, FALSE);
            TerInsertText(ter, "y", FALSE);
            // Selects the note not being edited: at i = 0 note 0 was changed and note 1 is loaded,
            // at i = 9 note 1 was changed and note 0 comes back.
            pane.OnNodeSelected(setup.m_notes[static_cast<std::size_t>((i + 1) % 2)]);
        }
    }
    // The pane goes before setup's destructor takes away the pool and the parent window it uses.
    pane.DestroyWindow();
}

void BM_SwitchThroughTheOffscreenEditor(benchmark::State& state)
{
    CSetup setup("offscreen");
    CRtfOfscreenEditor* editor = CRtfOfscreenEditor::GetThreadInstance();
    if (!editor) {
        state.SkipWithError("no off-screen editor");
        return;
    }
    CQBX& qbx = setup.m_File.GetDocument();
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            // The same order of edited notes as in the window: 0, 1, 0, 1 and so on.
            CNoteNode* note = setup.m_notes[static_cast<std::size_t>(i % 2)];
            CMsgData& data = note->GetData();
            CRowBytes body;
            data.GetBuffer(body);
            editor->SetRtf(body.GetBuffer(), static_cast<long>(body.GetBufferSize()));
            editor->PrependText("y");
            std::string rtf;
            editor->GetRtf(rtf);
            data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true,
                            true);
            // No note window is at work here to mark the change, so the note is marked by hand
            // before it is saved.
            note->SetDirty(true, true, true);
            qbx.GetSaveLoadManager().SaveNode(note);
        }
    }
    CRtfOfscreenEditor::ClearThreadInstance();
}

BENCHMARK(BM_SwitchInTheNoteWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SwitchThroughTheOffscreenEditor)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    g_Folder = xdg::GetPrivateTempFolder() + "/notewnd-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    // The status is kept instead of returned at once, so that the folder can be removed after the
    // last benchmark has closed its files.
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("Against the off-screen editor alone, medians of this run (two notes of 1 MB, 10 switches):",
                              {{"BM_SwitchInTheNoteWindow", "BM_SwitchThroughTheOffscreenEditor"}});
    });
    std::filesystem::remove_all(g_Folder);
    return status;
}
