// The desktop action loop's steps a second: one seeded walk of a user's
// commands through the real frame offscreen (keys, menus, the Selector's
// caption editor, note windows, pinned bars, saves, restarts; qbx's checks
// of the file left out), against the same steps on the loop's plain model
// of the tree alone, no windows, in the same run. Reported as a ratio, no
// limit: what the windows and the file cost a step. And the Selector's Down
// key at a keyboard's repeat speed in the same frame among 100,000
// siblings: how long after the last key the program is idle again.
#include "host/tests/actionloop.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kSeed = 7;
constexpr int kSteps = 120;

const std::vector<actionloop::Step>& Steps()
{
    static const std::vector<actionloop::Step> steps = actionloop::RandomSteps(kSeed, kSteps);
    return steps;
}

void BM_DesktopSteps(benchmark::State& state)
{
    actionloop::CActionLoop loop;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // A step the desktop does not take as the model says ends the walk.
        if (const auto failure = loop.Run(Steps(), false, true)) {
            state.SkipWithError(("step " + std::to_string(failure->step) + ": " + failure->what.substr(0, 200)).c_str());
            break;
        }
        steps += kSteps;
    }
    state.counters["items_changed"] = static_cast<double>(steps);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// The start file's items, as the loop's model keeps them.
actionloop::Item StartTree()
{
    actionloop::Item root;
    root.kind = "File";
    root.id = "root";
    auto item = [](const char* kind, const char* caption, const char* text, const char* id) {
        actionloop::Item made;
        made.kind = kind;
        made.caption = caption;
        made.text = text;
        made.id = id;
        return made;
    };
    actionloop::Item garden = item("Topic", "Garden", "", "garden");
    garden.children = {item("Note", "Beet", "radish", "beet"), item("Note", "Kale", "leaf", "kale")};
    root.children = {garden, item("Note", "Plan", "March", "plan")};
    return root;
}

void BM_ModelSteps(benchmark::State& state)
{
    std::int64_t steps = 0;
    std::size_t written = 0;
    for (auto _ : state) {
        actionloop::CModelWalk walk(StartTree());
        walk.Run(Steps());
        written += walk.Written();
        benchmark::DoNotOptimize(walk.Tree().children.size());
        steps += kSteps;
    }
    state.counters["items_changed"] = static_cast<double>(steps);
    state.counters["bytes_written"] = static_cast<double>(written);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

[[maybe_unused]] const bool g_bRegistered = [] {
    RegisterPairs(3, {{"BM_ModelSteps", BM_ModelSteps,
                       [](benchmark::internal::Benchmark* b) { b->Iterations(2000)->Unit(benchmark::kMicrosecond); }},
                      {"BM_DesktopSteps", BM_DesktopSteps,
                       [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }}});
    return true;
}();

constexpr int kSiblings = 100000;
constexpr int kRepeatKeys = 200;
constexpr auto kRepeatGap = std::chrono::milliseconds(30);

// The desktop program on a file of 100,000 notes under the file's item,
// started once: the rows take long to make and the keys are what is
// measured. Its first note is current, the Selector has the focus.
class CManySiblingsDesk {
public:
    CManySiblingsDesk()
    {
        // The walk's file, if the walk ran first, makes way.
        const std::string path = qbxhost::GetDefaultDataFile();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        {
            CDataFileDocument doc;
            benchfixtures::AddNotes(doc.GetDocument(), doc.GetFileItem(), kSiblings);
            if (FAILED(doc.Create(path, -1))) {
                m_sWhy = "the file was not made";
                return;
            }
        }
        m_sWhy.clear();
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        if (!m_pApp->InitInstance() || !m_pApp->GetDataFile()) {
            m_sWhy = "the program did not start with its file";
            return;
        }
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        if (!m_pWindow) {
            m_sWhy = "no main window";
            return;
        }
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        m_pWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(m_pWindow)) {
            m_sWhy = "the window did not become active";
            return;
        }
        CSelectorWnd& selector = Selector();
        if (selector.GetCount() == 1)
            selector.Expand(0, false);
        if (selector.GetCount() != 1 + kSiblings)
            m_sWhy = "the Selector shows " + std::to_string(selector.GetCount()) + " rows";
    }
    ~CManySiblingsDesk()
    {
        if (!m_pApp)
            return;
        if (m_pWindow && m_pApp->GetMainFrame()->GetSafeHwnd()) {
            QTimer::singleShot(0, m_pWindow, [this] { hosttest::ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
            QApplication::exec();
        }
        m_pApp->ExitInstance();
    }

    // Empty when the program shows the siblings, else what went wrong.
    const std::string& Why() const { return m_sWhy; }
    CSelectorWidget& Tree() { return *m_pApp->GetMainFrame()->GetItemTree(); }
    CSelectorWnd& Selector() { return Tree().GetSelector(); }

    // Back at the first note, the Selector with the focus, nothing pending.
    void Home()
    {
        Selector().MakeCurrent(1);
        Tree().setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

private:
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
    std::string m_sWhy = "not started";
};

std::unique_ptr<CManySiblingsDesk> g_pDesk;

// The keys come from another thread at their times, as from the keyboard:
// each waits in the queue while the program is busy and is taken as the
// action loop takes a key. The run ends at the first moment the program
// would wait again (its command states updated) after the last key; what
// is measured is that moment less the last key's.
void BM_SelectorDownsAtRepeatSpeed(benchmark::State& state)
{
    if (!g_pDesk)
        g_pDesk = std::make_unique<CManySiblingsDesk>();
    if (!g_pDesk->Why().empty()) {
        state.SkipWithError(g_pDesk->Why().c_str());
        return;
    }
    CSelectorWidget& tree = g_pDesk->Tree();
    auto* dispatcher = QAbstractEventDispatcher::instance();
    using Clock = std::chrono::steady_clock;
    double after = 0;
    bool moved = true;
    for (auto _ : state) {
        state.PauseTiming();
        g_pDesk->Home();
        const int start = g_pDesk->Selector().GetCurrentIndex();
        state.ResumeTiming();
        QEventLoop loop;
        int handled = 0;
        Clock::time_point idle;
        const auto waiting = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (handled == kRepeatKeys) {
                idle = Clock::now();
                loop.quit();
            }
        });
        std::atomic<Clock::rep> lastKey{0};
        std::thread keyboard([&] {
            const Clock::time_point first = Clock::now();
            for (int i = 0; i < kRepeatKeys; ++i) {
                std::this_thread::sleep_until(first + i * kRepeatGap);
                lastKey = Clock::now().time_since_epoch().count();
                QMetaObject::invokeMethod(
                    &loop,
                    [&] {
                        QTest::keyClick(&tree, Qt::Key_Down);
                        ++handled;
                    },
                    Qt::QueuedConnection);
            }
        });
        loop.exec();
        keyboard.join();
        QObject::disconnect(waiting);
        after = std::chrono::duration<double, std::milli>(idle - Clock::time_point(Clock::duration(lastKey.load())))
                    .count();
        moved = moved && g_pDesk->Selector().GetCurrentIndex() == start + kRepeatKeys;
    }
    if (!moved)
        state.SkipWithError("the keys did not move the current row");
    state.counters["keys"] = kRepeatKeys;
    state.counters["ms_after_last_key"] = after;
}

[[maybe_unused]] const bool g_bKeysRegistered = [] {
    benchmark::RegisterBenchmark("BM_SelectorDownsAtRepeatSpeed", BM_SelectorDownsAtRepeatSpeed)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

// Folders of the run's own: the settings, the data file and the runtime
// folder the desktop program uses.
bool OwnFolders()
{
    char pattern[] = "/tmp/action-loop-bench-XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    if (!folder)
        return false;
    const std::string base = folder;
    for (const char* name : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base + "/" + name);
    std::filesystem::permissions(base + "/runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (base + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!OwnFolders() || !gdi::EnsureGuiApplication())
        return 1;
    const int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("The desktop's steps against the model's alone, the median of the pairs of this run:",
                              {{"BM_DesktopSteps", "BM_ModelSteps"}});
        collector.PrintGoals("The Selector's Down key at repeat speed among 100,000 siblings, median of the runs:",
                             {{"200 Selector Down keys 30 ms apart: ms from the last to idle",
                               "BM_SelectorDownsAtRepeatSpeed", nullptr, 100, "ms_after_last_key"}});
    });
    g_pDesk.reset();
    return status;
}
