// Opening a plain-text e-mail of 1 MB as the Selector does (the item pane
// shows the newly current item) until the body's first paint, against
// loading the same body into a pooled editor alone and painting it, in the
// same run. Two messages take turns, so that each opening loads anew.
// Offscreen; medians of the repetitions.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/MsgData.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/xdg/xdgdirs.h"

#include "bench/ratio_reporter.h"

#include <QImage>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
// The editor keeps one character for each line break of the body.
constexpr std::size_t kShownAtLeast = 950000;

// Set in main before CSetup is made, because its constructor puts the data file and the attachment
// folder below it.
std::string g_Folder;

// About 1 MB of text in lines of 60 characters.
std::string MegabyteText(char mark)
{
    std::string text;
    const std::string line = std::string(1, mark) + std::string(58, 'x') + "\r\n";
    // A line is 59 characters and a line end, 61 bytes, so 16,394 lines make 1,000,034 bytes. With
    // one character kept for each line break, 983,640 remain, above kShownAtLeast.
    while (text.size() < 1000000)
        text += line;
    return text;
}

// Hands the shared pool to whatever asks the frame for it. The pool is constructed from the frame,
// so the pointer can only be set afterwards, in CSetup's constructor.
class CPoolFrame : public ui::CRecordingFrame {
public:
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return m_pPool; }
    CTextEditorWindowsManager* m_pPool = nullptr;
};

// Stands in as the borrower of a pooled editor where there is no e-mail window. It returns 0 for a
// selection and leaves the output arguments untouched.
class COwner : public CTextEditorWindowOwner {
public:
    int GetSelection(long*, long*) const override { return 0; }
    int GetSelection(long*, int*, long*, int*) const override { return 0; }
};

// The order of the members matters: m_Options comes before m_File and m_Frame before m_Pool, since
// the later one is constructed with the earlier. Destruction runs the other way, so neither
// outlives what it was given.
struct CSetup {
    CSetup() : m_File(&m_Options), m_Pool(m_Frame, 1, 2)
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", g_Folder + "/att");
        CQBX& qbx = m_File.GetDocument();
        for (char mark : {'a', 'b'}) {
            auto* email = dynamic_cast<CEmailNode*>(qbx.CreateNode(NT_EMAIL, true));
            email->SetSubject(std::string("Long ") + mark);
            email->SetFrom("\"Ann Lee\" <ann@example.org>");
            email->SetTo("bob@example.org");
            email->SetIncoming(true);
            email->GetData().SetTextData(MegabyteText(mark).c_str(), false, true);
            m_File.GetFileItem()->AddNode(email);
            m_mails.push_back(email);
        }
        // The file is created after both messages are in the document. A failure ends the program,
        // as neither benchmark could run.
        if (FAILED(m_File.Create(g_Folder + "/mail.wd3")))
            std::abort();
        m_Main.CreateEx(0, 0, "main", RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_Main);
        SetMainWindow(m_Main.GetSafeHwnd());
        m_Frame.SetDocument(&qbx);
        m_Frame.m_pPool = &m_Pool;
        m_Pool.PrepareEditorWindows();
    }
    ~CSetup()
    {
        // The editors go first, while the main window they may be children of still exists; the
        // members are destroyed only after this body.
        m_Pool.DestroyEditorWindows();
        SetMainWindow(nullptr);
        AfxSetMainWnd(nullptr);
    }
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File;
    CPoolFrame m_Frame;
    CTextEditorWindowsManager m_Pool;
    CWnd m_Main;
    std::vector<CEmailNode*> m_mails;
};

// A plain pointer to a local of main instead of a static object, so that the setup is destroyed at
// a known point, before the Qt face and the folder.
CSetup* g_pSetup = nullptr;

// The first paint: the body widget drawn once.
bool Paint(CWnd& body)
{
    // grab renders the widget at once into a pixmap, so the paint falls inside the timed iteration
    // without running an event loop. A window without a widget counts as not painted.
    QWidget* widget = uiqt::GetWidget(body);
    return widget && !widget->grab().isNull();
}

void BM_OpenInTheEmailWindowToFirstPaint(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    CElementFrame pane;
    pane.SetQBX(&setup.m_File.GetDocument());
    pane.SetQBXFrame(&setup.m_Frame);
    pane.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 800, 600}, &setup.m_Main, 7);
    std::size_t next = 0;
    for (auto _ : state) {
        // Alternates between the two messages: a, b, a, b. With two iterations a run opens each of
        // them once.
        CEmailNode* mail = setup.m_mails[next++ % setup.m_mails.size()];
        pane.OnNodeSelected(mail);
        // The cast gives null both when the pane has no child and when the child is another kind
        // of window; either ends the run with an error.
        auto* wnd = dynamic_cast<CEmailWnd*>(pane.GetActiveChildWnd());
        if (!wnd || !wnd->GetEditorWnd() || !Paint(*wnd->GetEditorWnd())) {
            state.SkipWithError("the e-mail window did not show the body");
            break;
        }
    }
    // The length is checked once, after the loop, so fetching a megabyte of text is not timed. It
    // catches a body that painted but was loaded only in part.
    auto* shown = dynamic_cast<CEmailWnd*>(pane.GetActiveChildWnd());
    if (!shown || !shown->GetEditorWnd() || shown->GetEditorWnd()->GetPlainText().size() < kShownAtLeast)
        state.SkipWithError("the body is not all there");
    pane.DestroyWindow();
}

void BM_LoadIntoThePooledEditorAlone(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    COwner owner;
    // Taken from the same pool that the frame offers to the pane, so both benchmarks load into the
    // same kind of editor.
    CQBTer* editor = setup.m_Pool.AssignEditorWindow(owner);
    if (!editor) {
        state.SkipWithError("no pooled editor");
        return;
    }
    editor->SetParent(&setup.m_Main);
    // Takes the lower 480 of the pane's 600 pixels in height, at its full width.
    editor->MoveWindow(0, 120, 800, 480);
    editor->ShowWindow(SW_SHOW);
    std::size_t next = 0;
    for (auto _ : state) {
        CEmailNode* mail = setup.m_mails[next++ % setup.m_mails.size()];
        editor->LoadContent(mail->GetData(), mail, &mail->GetAttachments(), 1, nullptr);
        if (!Paint(*editor)) {
            state.SkipWithError("the editor did not paint");
            break;
        }
    }
    if (editor->GetPlainText().size() < kShownAtLeast)
        state.SkipWithError("the body is not all there");
    // Reached after a failed paint too, since that only breaks the loop. The editor has to be
    // given back before the local owner goes out of scope.
    setup.m_Pool.FreeEditorWindow(owner);
}

BENCHMARK(BM_OpenInTheEmailWindowToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(2)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LoadIntoThePooledEditorAlone)->Unit(benchmark::kMillisecond)->Iterations(2)
    ->Repetitions(kRepetitions)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede EnsureGuiApplication, because Qt chooses its platform plugin when the
    // application object is created.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!gdi::EnsureGuiApplication()) {
        std::fprintf(stderr, "emailwnd_bench: no display\n");
        return 1;
    }
    ui::CScopedHeadlessPrompt prompt;
    // The process id keeps runs at the same time out of each other's folders.
    g_Folder = xdg::GetPrivateTempFolder() + "/emailwnd-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    int status = 0;
    {
        // The inner block ends the setup and then the face before remove_all deletes the folder
        // with the data file in it.
        uiqt::CQtFace face;
        CSetup setup;
        g_pSetup = &setup;
        status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
            collector.PrintRatios("Against the pooled editor alone, medians of this run (1 MB plain text):",
                                  {{"BM_OpenInTheEmailWindowToFirstPaint", "BM_LoadIntoThePooledEditorAlone"}});
        });
        g_pSetup = nullptr;
    }
    std::filesystem::remove_all(g_Folder);
    return status;
}
