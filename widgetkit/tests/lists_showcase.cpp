// Shows the extended list box and the combo list once in a real window
// (under xvfb-run in the tests) and photographs it into the file given, for
// people to look at: formatted rows with colours, a bold run, tabs, a
// colour box and a bitmap, one selected; a combo list with a default; a
// property list of choices, check boxes, a duration and a password.
// Exits 0 when the picture shows the colour box where it is drawn and the
// property list's rows.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ComboList.h"
#include "widgetkit/CustomProperties.h"
#include "widgetkit/XListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

class CShowcase : public CWnd {
public:
    CShowcase()
    {
        const int frame = GetSystemMetrics(SM_CXDLGFRAME);
        CreateEx(0, WS_POPUP | WS_CAPTION, "Shared lists",
                 CRect(40, 40, 40 + 800 + 2 * frame, 40 + 220 + GetSystemMetrics(SM_CYCAPTION) + 2 * frame), nullptr, 0);
    }
};

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::vector<COLORREF> Flag()
{
    std::vector<COLORREF> pixels(12 * 12, RGB(255, 0, 255));
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            pixels[static_cast<std::size_t>(y * 12 + x)] = y < 6 ? RGB(0, 90, 200) : RGB(250, 210, 0);
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lists_showcase PICTURE.png\n");
        return 2;
    }
    gdi::EnsureGuiApplication(argc, argv);
    uiqt::CQtFace face;
    CImageResource flag(CImageResource::Kind::Bitmap, 7811, 12, 12, Flag());

    CShowcase window;
    XListBox list;
    list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(10, 10, 330, 210), &window, 100);
    list.AddBitmaps(7811, 12);
    const std::vector<std::string> rows = {
        "\x05\x01 Größe\t\x08\xc0\x20\x20" "red\x02\tplain"s,
        "\x0c\x01" "Bold\x0c\x00 and \x0c\x02italic\x0c\x00 runs"s,
        "Box \x16\x00\xa0\x00\x00\x1e\x00\x00\x00\x0a\x00\x00\x00 green\x06 after a separator"s,
        "Two lines:\rsecond, indented\x03\x04"s,
        "\x01\x0d" "Highlight colour\x02 Ελληνικά"s,
        "Bottom line\x07"s,
    };
    for (const std::string& row : rows)
        list.Add(new std::string(row));
    list.SetCurSel(1);

    CComboList combo;
    combo.Create(CRect(340, 10, 510, 210), &window, 101);
    combo.SetSort(true);
    for (const char* value : {"Meeting", "call", "Appointment", "errand", "Birthday"})
        combo.Add(new CComboListElem(combo.GetCount(), value));
    combo.SetDefault(2);

    CBCGPPropList properties;
    properties.Create(WS_VISIBLE, CRect(520, 10, 790, 210), &window, 102);
    properties.EnableHeaderCtrl(FALSE);
    properties.EnableDescriptionArea();
    properties.SetVSDotNetLook();
    auto* view = new CBCGPProp("View", _variant_t("Week"), "Modify type");
    for (const char* option : {"Day", "Work Week", "Week", "Month"})
        view->AddOption(option);
    view->AllowEdit(FALSE);
    properties.AddProperty(view);
    auto* reminders = new CCheckBoxProp("Reminders", true, 1);
    reminders->SetCheckSubItemOnCheck(true);
    reminders->AddSubItem(new CCheckBoxProp("Sound", TRUE, "Play a sound", 2));
    reminders->AddSubItem(new CCheckBoxProp("Pop-up", FALSE, "Show a window", 3));
    reminders->AddSubItem(new CDurationProp("Before", COleDateTimeSpan(0, 0, 15, 0), "How long before", 4));
    properties.AddProperty(reminders);
    properties.AddProperty(new CPasswordProp("Password", "s3cret", "Shown as stars", 5));
    properties.AddProperty(new CBCGPProp("Week numbers", _variant_t(true), "Show week numbers", 6));
    properties.SetCurSel(view);

    QWidget* shown = uiqt::GetWidget(window);
    window.ShowWindow(SW_SHOW);
    Settle(300);
    wintypes::PumpMessages();
    Settle(100);

    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = shown->frameGeometry();
    const QImage picture = primary->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "lists_showcase: cannot write %s\n", argv[1]);
        return 1;
    }
    // The green colour box of row 2, at its place.
    CRect row;
    list.GetItemRect(2, &row);
    int green = 0;
    for (int y = row.top; y < row.bottom; ++y) {
        for (int px = 0; px < 320; ++px) {
            const QPoint at = shown->mapToGlobal(QPoint(10 + px, 10 + y)) - area.topLeft();
            if (!picture.rect().contains(at))
                continue;
            const QRgb pixel = picture.pixel(at);
            green += qRed(pixel) < 30 && qGreen(pixel) > 140 && qBlue(pixel) < 30;
        }
    }
    // The property list's rows: text on the window colour below each name.
    int inked = 0;
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    for (int y = 0; y < properties.GetListRect().bottom; ++y) {
        for (int px = properties.GetPropertyColumnWidth() + 4; px < 250; ++px) {
            const QPoint at = shown->mapToGlobal(QPoint(520 + px, 10 + y)) - area.topLeft();
            if (!picture.rect().contains(at))
                continue;
            const QRgb pixel = picture.pixel(at);
            inked += RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)) != background;
        }
    }
    const bool ok = green >= 100 && inked >= 200;
    std::printf("lists_showcase: %s (%dx%d), colour box %s, property rows %s\n", argv[1], picture.width(),
                picture.height(), green >= 100 ? "shown" : "missing", inked >= 200 ? "shown" : "missing");
    std::fflush(stdout);
    // With QBX_SHOWCASE_STAY the window stays for a reader to look at
    // (lists_accessibility) until the program is ended.
    if (std::getenv("QBX_SHOWCASE_STAY")) {
        while (true) {
            Settle(50);
            wintypes::PumpMessages();
        }
    }
    return ok ? 0 : 1;
}
