// The update states of a frame's commands after a change of the model, as
// the frame asks them when Qt's loop is about to wait, against a 200 ms
// clock asking the same frame's states (as the frame did before), in the
// same run: each iteration changes the model in a posted event and runs the
// loop until the command's action shows the change. A third benchmark is one
// pass over the frame's commands with nothing changed, what each wait of the
// loop costs after an event.
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "bench/ratio_reporter.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kResource = 47000;
constexpr UINT kFirstCommand = 47001;
constexpr int kCommands = 200;   // a menu bar's worth
constexpr int kPollMs = 200;

class CBenchFrame : public CFrameWnd {
public:
    CBenchFrame()
    {
        for (int i = 0; i < kCommands; ++i) {
            const UINT id = kFirstCommand + static_cast<UINT>(i);
            MapCommand(id, [] {});
            MapUpdate(id, [this, i](CCmdUI* ui) { ui->Enable(i == 0 ? m_bEnabled : (i % 3) != 0); });
        }
    }
    bool m_bEnabled = true;
};

void RegisterTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    MenuTemplate popup("&Commands", 0, MF_POPUP);
    for (int i = 0; i < kCommands; ++i)
        popup.items.emplace_back("Command " + std::to_string(i), kFirstCommand + static_cast<UINT>(i));
    RegisterMenuTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kResource), {popup});
}

QAction* ActionOf(CFrameWnd& frame, UINT id)
{
    auto* main = qobject_cast<QMainWindow*>(uiqt::GetWidget(frame));
    for (QAction* action : main ? main->findChildren<QAction*>() : QList<QAction*>()) {
        if (action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

// Changes the model in a posted event and runs the loop until the action
// shows it.
void ChangeAndWait(benchmark::State& state, CBenchFrame& frame, QAction* action)
{
    for (auto _ : state) {
        const bool enabled = !frame.m_bEnabled;
        QObject target;
        QMetaObject::invokeMethod(&target, [&] { frame.m_bEnabled = enabled; }, Qt::QueuedConnection);
        QEventLoop loop;
        QObject::connect(action, &QAction::changed, &loop, [&] {
            if (action->isEnabled() == enabled)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, [&] {
            state.SkipWithError("the state never came");
            loop.quit();
        });
        loop.exec();
    }
}

// Runs the iterations on a frame made for them, shown or hidden; a hidden
// frame is not asked when the loop waits, so that only the poll may ask.
void RunOnFrame(benchmark::State& state, bool bShown, int nPollMs)
{
    RegisterTemplates();
    CBenchFrame frame;
    frame.LoadFrame(kResource);
    if (bShown)
        frame.ShowWindow(SW_SHOW);
    QAction* action = ActionOf(frame, kFirstCommand);
    QTimer poll;
    if (nPollMs > 0) {
        poll.setInterval(nPollMs);
        QObject::connect(&poll, &QTimer::timeout, [&] { frame.UpdateCommandStates(); });
        poll.start();
    }
    QCoreApplication::processEvents();
    if (action)
        ChangeAndWait(state, frame, action);
    else
        state.SkipWithError("no action");
    frame.DestroyWindow();
}

void BM_StatesOnIdle(benchmark::State& state)
{
    RunOnFrame(state, true, 0);
}

void BM_StatesPolled(benchmark::State& state)
{
    RunOnFrame(state, false, kPollMs);
}

void BM_OnePassNothingChanged(benchmark::State& state)
{
    RegisterTemplates();
    CBenchFrame frame;
    frame.LoadFrame(kResource);
    frame.UpdateCommandStates();
    for (auto _ : state)
        frame.UpdateCommandStates();
    frame.DestroyWindow();
}

BENCHMARK(BM_StatesOnIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatesPolled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OnePassNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!gdi::EnsureGuiApplication(argc, argv))
        return 1;
    uiqt::CQtFace face;
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("The states' update after a model change, on the clock against on idle (" +
                                  std::to_string(kCommands) + " commands)",
                              {{"BM_StatesPolled", "BM_StatesOnIdle"}});
    });
}
