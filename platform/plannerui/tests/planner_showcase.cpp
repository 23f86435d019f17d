// Shows the planner in a real window (under xvfb-run in the tests) in its
// day, week and month views with a weekly series and an appointment over
// several days, and photographs each view into PREFIX-day.png,
// PREFIX-week.png and PREFIX-month.png for people to look at. Exits 0 when
// each picture shows the appointments' fill where the planner laid them out.
#include "platform/gdi/gdi.h"
#include "platform/plannerui/plannerctrl.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/sysmetrics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The window is 900 by 640, the same size as the rectangle the planner is given in main, so the
// planner fills it.
class CShowcase : public CWnd {
public:
    CShowcase() { CreateEx(0, WS_POPUP | WS_VISIBLE, "Planner", CRect(20, 20, 20 + 900, 20 + 640), nullptr, 0); }
};

// Keeps running the Qt event loop until ms have passed. A single pass could return before later
// timers and repaints are posted, hence the loop on the clock.
void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

COleDateTime At(int y, int m, int d, int h = 0, int min = 0) { return COleDateTime(y, m, d, h, min, 0); }

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks a wrong call; 1 is kept for a picture that could not be written or has the
    // wrong colours.
    if (argc < 2) {
        std::fprintf(stderr, "usage: planner_showcase PREFIX\n");
        return 2;
    }
    gdi::EnsureGuiApplication(argc, argv);
    uiqt::CQtFace face;
    CShowcase window;
    CBCGPPlannerManagerCtrl planner;
    planner.Create(WS_VISIBLE, CRect(0, 0, 900, 640), &window, 1);
    planner.SetNotifyParent(FALSE);

    auto add = [&](std::unique_ptr<CBCGPAppointment> p) { return planner.AddAppointment(std::move(p)); };
    auto app = [](COleDateTime s, COleDateTime f, const char* text, COLORREF back) {
        return std::make_unique<CBCGPAppointment>(s, f, text, back);
    };
    add(app(At(2026, 3, 4, 9), At(2026, 3, 4, 10, 30), "Dentist", RGB(255, 230, 160)));
    // Overlaps the dentist from 9:30 to 10:30, so the two pieces have to share that time in the
    // layout.
    add(app(At(2026, 3, 4, 9, 30), At(2026, 3, 4, 11), "Call the bank", RGB(200, 230, 255)));
    add(app(At(2026, 3, 4, 14, 10), At(2026, 3, 4, 14, 50), "Short meeting off the grid", RGB(220, 255, 220)));
    // Ends at midnight on 7 March, so the days it covers are 3 to 6 March.
    auto trip = app(At(2026, 3, 3), At(2026, 3, 7), "Trade fair in Leipzig", RGB(255, 200, 200));
    trip->SetAllDay(true);
    add(std::move(trip));
    auto series = app(At(2026, 3, 2, 8), At(2026, 3, 2, 8, 30), "Weekly standup", RGB(230, 210, 255));
    // The rule carries its own start day, start time (8:00) and length (30 minutes). They repeat
    // the times given to the appointment above and have to be changed together with them.
    CBCGPRecurrenceRuleWeekly rule;
    rule.SetDateStart(At(2026, 3, 2));
    rule.SetTimeInterval(COleDateTimeSpan(0, 8, 0, 0), COleDateTimeSpan(0, 0, 30, 0));
    rule.SetDays(0x01 | 0x08);   // Monday and Thursday
    series->SetRecurrenceRule(rule);
    add(std::move(series));
    planner.SetDate(At(2026, 3, 4));

    bool ok = true;
    const std::string prefix = argv[1];
    for (int type : {BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_TYPE_WEEK, BCGP_PLANNER_TYPE_MONTH}) {
        planner.SetType(type);
        // Only the day view gets an interval, 2 to 4 March, so that its picture also takes in the
        // Monday standup and the start of the trip.
        if (type == BCGP_PLANNER_TYPE_DAY)
            planner.SetDateInterval(At(2026, 3, 2), At(2026, 3, 4));
        // The cast gives null for a view that is not built on the day view, and such a view has no
        // first row to set.
        if (auto* pDay = dynamic_cast<CBCGPPlannerViewDay*>(planner.GetCurrentView()))
            pDay->SetFirstViewRow(14);
        // The layout is brought up to date before the picture is taken, because the check below
        // reads the pieces' rectangles as positions in that picture.
        planner.AdjustLayout(TRUE);
        Settle(300);
        QWidget* widget = uiqt::GetWidget(planner);
        const QImage picture = widget->grab().toImage();
        const char* name = type == BCGP_PLANNER_TYPE_DAY ? "day" : type == BCGP_PLANNER_TYPE_WEEK ? "week" : "month";
        const std::string file = prefix + "-" + name + ".png";
        // A picture that cannot be saved ends the run at once, while a wrong colour below only
        // clears ok, so the remaining views are still photographed.
        if (picture.isNull() || !picture.save(QString::fromStdString(file))) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            return 1;
        }
        // Each piece shows its fill inside its frame.
        for (const auto& piece : planner.GetCurrentView()->GetPieces()) {
            // The sample is taken 3 pixels in from the right and bottom edges: a piece with right
            // 200 and bottom 50 is read at 197,47.
            const CRect& r = piece.ds.m_rect;
            const QColor c = picture.pixelColor(r.right - 3, r.bottom - 3);
            const COLORREF want = piece.pApp->GetBackgroundColor();
            if (c.red() != GetRValue(want) || c.green() != GetGValue(want) || c.blue() != GetBValue(want)) {
                std::fprintf(stderr, "%s: %s is not filled at %ld,%ld\n", name, piece.pApp->GetDescription().c_str(),
                             static_cast<long>(r.right - 3), static_cast<long>(r.bottom - 3));
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
