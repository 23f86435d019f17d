// Opening an HTML e-mail of 1 MB with 100 pictures kept with it: the
// e-mail window's LoadContent until the body is loaded and the document
// has reported (its pictures pointed at their files), against handing the
// same prepared HTML to a bare web page (setHtml) until it has loaded, in
// the same run. Offscreen; medians of the repetitions.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tests/support/FakeOptions.h"
#include "itempanes/EmailWnd.h"
#include "platform/browser/browser.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/TextHelpers.h"

#include "bench/ratio_reporter.h"

#include <QApplication>
#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Times two ways of showing one message body and prints their ratio. main prepares Qt, then builds
// a CSetup with the data file, the parent windows and an e-mail node with its picture attachments,
// which the benchmark functions reach through g_pSetup. The window's benchmark leaves the HTML it
// found pending in g_Prepared, and the bare page's benchmark loads that text, so the first must
// run before the second. Both wait through RunUntil, because loading proceeds while Qt's events
// are handled on this thread.
constexpr int kRepetitions = 5;
constexpr int kPictures = 100;
constexpr int kTimeoutMs = 60000;

std::string g_Folder;

// Runs Qt's loop until the predicate holds; false after the timeout.
bool RunUntil(const std::function<bool()>& done)
{
    // The single-shot timer is the timeout: it turns inactive when it fires, which happens inside
    // processEvents. Events are handled in slices of about 10 ms, and the predicate is asked again
    // between them.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(kTimeoutMs);
    while (!done() && timer.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Asked once more, so that a condition met in the same slice as the timeout still counts as
    // success.
    return done();
}

// About 1 MB of paragraphs with the pictures spread among them, by their
// bare names as a received message names its parts.
std::string MegabyteHtml()
{
    std::string html = "<html><head><title>Report</title></head><body>";
    const std::string paragraph = "<p>" + std::string(990, 'x') + "</p>\n";
    // A paragraph is 3 + 990 + 4 + 1 = 998 bytes, so the loop makes 998 passes, i from 0 to 997. A
    // picture follows paragraphs 0, 10, 20 and so on; the last, pic99, comes at i = 990, just
    // before the size is reached. A shorter body or more pictures would leave some out, and the
    // count check in the window's benchmark would fail.
    for (int i = 0; html.size() < 1000000; ++i) {
        html += paragraph;
        if (i % 10 == 0 && i / 10 < kPictures)
            html += "<img src=\"pic" + std::to_string(i / 10) + ".png\" width=\"16\" height=\"16\">\n";
    }
    return html + "</body></html>";
}

struct CSetup {
    CSetup() : m_File(&m_Options)
    {
        // The path lies below g_Folder, so what is written there goes when main removes that
        // folder.
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", g_Folder + "/att");
        m_Main.CreateEx(0, 0, "main", RECT {0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_Main);
        SetMainWindow(m_Main.GetSafeHwnd());
        m_Container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT {0, 0, 800, 600}, &m_Main, 1001);
        CQBX& qbx = m_File.GetDocument();
        m_Frame.SetDocument(&qbx);
        m_pEmail = dynamic_cast<CEmailNode*>(qbx.CreateNode(NT_EMAIL_10, true));
        m_pEmail->SetCaption("Report");
        m_File.GetFileItem()->AddNode(m_pEmail);
        // The counter gives a further CSetup in the same process its own file: mail1.wd3, then
        // mail2.wd3.
        static int s_nFiles = 0;
        if (FAILED(m_File.Create(g_Folder + "/mail" + std::to_string(++s_nFiles) + ".wd3")))
            std::abort();
        const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*m_pEmail);
        QImage picture(16, 16, QImage::Format_RGB32);
        for (int i = 0; i < kPictures; ++i) {
            // Each picture gets its own colour, from (0, 0, 255) for pic0 to (99, 0, 156) for
            // pic99, so no two files hold the same image.
            picture.fill(QColor(i, 0, 255 - i));
            // The file names must equal those in MegabyteHtml, which refers to the pictures by
            // bare name.
            const std::string path = folder + "/pic" + std::to_string(i) + ".png";
            picture.save(QString::fromStdString(path));
            m_pEmail->GetAttachments().Add(new CTXPictureAttachment(m_pEmail, -1, path));
        }
        m_pEmail->GetData().SetHTMLData(MegabyteHtml().c_str(), true);
        m_csFolder = folder;
    }
    ~CSetup()
    {
        // Both registrations are withdrawn here because m_Main is destroyed right after this body,
        // and they would otherwise point at a dead window.
        SetMainWindow(nullptr);
        AfxSetMainWnd(nullptr);
    }
    // The order of the members matters: m_File is built with a pointer to m_Options, so the
    // options must be constructed before it and destroyed after it.
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File;
    ui::CRecordingFrame m_Frame;
    CWnd m_Main;
    CWnd m_Container;
    CEmailNode* m_pEmail = nullptr;
    std::string m_csFolder;
};

// Benchmark functions receive nothing but the state, so main passes its local objects through
// these pointers. They own nothing, and g_pSetup is valid only inside main's inner block.
CSetup* g_pSetup = nullptr;
ui::CHeadlessPrompt* g_pPrompt = nullptr;
// The HTML the window handed to its document, for the baseline.
std::string g_Prepared;

// The order of the tests matters: there may be no HTML control yet, and the document is asked to
// flush only once the body is loaded. RunUntil calls this between event slices, so Flush can run
// many times per load.
bool Loaded(CEmailWnd& wnd)
{
    return wnd.GetHTMLCtrl() && wnd.GetHTMLCtrl()->m_bLoaded && wnd.GetHTMLCtrl()->GetDHtmlDocument()->Flush();
}

void BM_LoadContentInTheEmailWindow(benchmark::State& state)
{
    CSetup& setup = *g_pSetup;
    CEmailWnd wnd;
    wnd.SetNode(setup.m_pEmail);
    wnd.SetContainer(&setup.m_Container);
    wnd.SetQBXFrame(&setup.m_Frame);
    if (!wnd.Create(0, 0, RECT {0, 0, 800, 600}, &setup.m_Container, 2)) {
        std::string why = "the e-mail window was not made";
        for (const ui::CHeadlessPrompt::Record& record : g_pPrompt->GetRecords())
            why += ": " + record.text;
        state.SkipWithError(why.c_str());
        return;
    }
    if (!wnd.GetHTMLCtrl()) {
        state.SkipWithError(("no HTML body: " + wnd.GetHTMLFallbackReason()).c_str());
        return;
    }
    wnd.ShowWindow(SW_SHOW);
    // Copied before RunUntil first lets events run, so it is the text still waiting to be loaded.
    // BM_SetHtmlOfTheSameBody skips itself if this stays empty.
    g_Prepared = wnd.GetHTMLCtrl()->m_strPendingHTML;
    // The first load is waited for outside the timed loop, so making the window and its page does
    // not count.
    if (!RunUntil([&] { return Loaded(wnd); })) {
        state.SkipWithError("the first load did not end");
        return;
    }
    for (auto _ : state) {
        // LoadContent has to make Loaded false before it returns; if the old state stayed visible,
        // the wait would end at once and time nothing.
        wnd.LoadContent();
        if (!RunUntil([&] { return Loaded(wnd); })) {
            state.SkipWithError("the load did not end");
            break;
        }
    }
    if (wnd.GetHTMLCtrl()->GetDHtmlDocument()->GetImageSources().size() != kPictures)
        state.SkipWithError("the pictures are not all there");
    wnd.DestroyWindow();
}

void BM_SetHtmlOfTheSameBody(benchmark::State& state)
{
    if (g_Prepared.empty()) {
        state.SkipWithError("the window's run prepared no HTML");
        return;
    }
    // The profile is declared before the page so that it outlives it, as Qt requires of a page's
    // profile.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    const QString html = QString::fromStdString(g_Prepared);
    // The closing slash makes the URL a folder, so that pic0.png resolves inside it; without the
    // slash the folder's own name would be replaced.
    const QUrl base = QUrl::fromLocalFile(QString::fromStdString(g_pSetup->m_csFolder + "/"));
    bool finished = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
    for (auto _ : state) {
        // Cleared before each load, or the flag left by the previous one would end the wait
        // immediately.
        finished = false;
        page.setHtml(html, base);
        if (!RunUntil([&] { return finished; })) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
}

// Registered first because it fills g_Prepared; a filter that selects only the other benchmark
// makes that one skip with an error. Each repetition is a single load, and the medians come from
// five of them.
BENCHMARK(BM_LoadContentInTheEmailWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SetHtmlOfTheSameBody)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // The platform name and the shared OpenGL contexts must be set before the application object
    // exists, since Qt reads them while creating it; Qt WebEngine needs the sharing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    browser::PrepareEngineForThisUser();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!gdi::EnsureGuiApplication()) {
        std::fprintf(stderr, "htmlmail_bench: no display\n");
        return 1;
    }
    browser::SetDocumentFactory(browser::ModuleFactory());
    ui::CScopedHeadlessPrompt prompt;
    g_pPrompt = &prompt;
    // The process id keeps the folders of simultaneous runs apart.
    g_Folder = xdg::GetPrivateTempFolder() + "/htmlmail-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    int status = 0;
    {
        // The inner block destroys the setup, and then the face, before the document factory is
        // withdrawn, the folder removed and the application deleted.
        uiqt::CQtFace face;
        CSetup setup;
        g_pSetup = &setup;
        status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
            collector.PrintRatios("Against setHtml of the prepared body, medians of this run (1 MB, 100 pictures):",
                                  {{"BM_LoadContentInTheEmailWindow", "BM_SetHtmlOfTheSameBody"}});
        });
        g_pSetup = nullptr;
    }
    browser::SetDocumentFactory(nullptr);
    std::filesystem::remove_all(g_Folder);
    // The web engine ends with the application object, before the heap
    // goes.
    delete QCoreApplication::instance();
    return status;
}
