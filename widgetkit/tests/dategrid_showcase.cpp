// Shows the date grid (enhanced, with the month header bar and every
// holiday set), the date picker with two marked days and the day header
// bar in a real window (under xvfb-run in the tests), and photographs the
// screen's window into the file given, for people to look at. Exits 0 when
// the picture shows the grid's selected day in the highlight colour.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/CalendarHeader.h"
#include "widgetkit/DateWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

class CShowcase : public CWnd {
public:
    CShowcase()
    {
        const int frame = GetSystemMetrics(SM_CXDLGFRAME);
        CreateEx(0, WS_POPUP | WS_CAPTION, "Date grid",
                 CRect(40, 40, 40 + 900 + 2 * frame, 40 + 520 + GetSystemMetrics(SM_CYCAPTION) + 2 * frame), nullptr,
                 0);
    }
};

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool MarkPaydays(CDate date, int, void*)
{
    return date.GetDay() == 1 || date.GetDay() == 15;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dategrid_showcase PICTURE.png\n");
        return 2;
    }
    gdi::EnsureGuiApplication(argc, argv);
    uiqt::CQtFace face;
    CShowcase window;
    CBlackDailyHeader day;
    day.Create(&window, CRect(10, 10, 890, 40));
    day.SetDate(CDate(2026, 12, 24));
    CDateWnd grid;
    grid.IncludeEnhancements = true;
    grid.m_bHolidaySets = dategrid::HOLIDAYS_JEWISH | dategrid::HOLIDAYS_CANADIAN | dategrid::HOLIDAYS_US;
    grid.Create(0, CRect(10, 50, 560, 510), &window, 100);
    grid.SetDate(CDate(2026, 12, 24), false);
    CDatePickerWnd picker;
    picker.m_pfnIsMarked = MarkPaydays;
    picker.Create(0, CRect(570, 50, 890, 330), &window, 101);
    picker.SetDate(CDate(2026, 12, 8), false);
    QWidget* shown = uiqt::GetWidget(window);
    window.ShowWindow(SW_SHOW);
    grid.SetFocus();
    Settle(300);
    wintypes::PumpMessages();
    Settle(100);

    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = shown->frameGeometry();
    const QImage picture = primary->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "dategrid_showcase: cannot write %s\n", argv[1]);
        return 1;
    }
    const CRect cell = grid.Map2Rect(CDate(2026, 12, 24));
    const QPoint spot = uiqt::GetWidget(grid)->mapToGlobal(QPoint(cell.left + 3, cell.bottom - 3)) - area.topLeft();
    const QRgb pixel = picture.pixel(spot);
    const COLORREF expected = GetSysColor(COLOR_HIGHLIGHT);
    const bool ok = qRed(pixel) == GetRValue(expected) && qGreen(pixel) == GetGValue(expected) &&
                    qBlue(pixel) == GetBValue(expected);
    std::printf("dategrid_showcase: %s (%dx%d), selected day %s\n", argv[1], picture.width(), picture.height(),
                ok ? "shown" : "missing");
    return ok ? 0 : 1;
}
