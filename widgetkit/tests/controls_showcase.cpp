// Shows each shared control once in a real window (under xvfb-run in the
// tests) and photographs the screen's window into the file given, for
// people to look at: the colour palette, flat buttons with a text and an
// image, a flat combo box, an image button, a slab slider and a slider, a
// search map part way through a search and a data tip. Exits 0 when the
// picture shows the palette's colours where they are drawn.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ColorPalette.h"
#include "widgetkit/DataTip.h"
#include "widgetkit/FlatButton.h"
#include "widgetkit/FlatComboBox.h"
#include "widgetkit/ImageButton.h"
#include "widgetkit/SearchMap.h"
#include "widgetkit/Slider.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <vector>

namespace {

class CShowcase : public CWnd {
public:
    CShowcase()
    {
        const int frame = GetSystemMetrics(SM_CXDLGFRAME);
        CreateEx(0, WS_POPUP | WS_CAPTION, "Shared controls",
                 CRect(40, 40, 40 + 560 + 2 * frame, 40 + 300 + GetSystemMetrics(SM_CYCAPTION) + 2 * frame), nullptr, 0);
    }
};

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::vector<COLORREF> Arrow()
{
    std::vector<COLORREF> pixels(16 * 16, RGB(255, 0, 255));
    for (int y = 3; y < 13; ++y)
        for (int x = 4; x < 4 + (y < 8 ? y - 2 : 13 - y) + 1; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] = RGB(0, 0, 160);
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: controls_showcase PICTURE.png\n");
        return 2;
    }
    gdi::EnsureGuiApplication(argc, argv);
    uiqt::CQtFace face;
    CImageResource arrow(CImageResource::Kind::Bitmap, 7801, 16, 16, Arrow());

    CShowcase window;
    CColorPalette palette;
    palette.m_bWithAny = TRUE;
    palette.Create(CRect(10, 10, 10 + 9 * 24, 10 + 40), &window, 100);
    palette.SetCurrentColor(static_cast<OURCOLOR>(9));

    CImageList images;
    images.Create(7801, 16, 1, RGB(255, 0, 255));
    CFlatButton today, next, pressed;
    const CRect todayPlace(10, 70, 100, 94), nextPlace(110, 70, 150, 94), pressedPlace(160, 70, 260, 94);
    today.Create(&window, 101, &todayPlace);
    today.SetWindowText("Today");
    next.Create(&window, 102, &nextPlace);
    next.SetImage(&images, 0);
    pressed.Create(&window, 103, &pressedPlace);
    pressed.SetWindowText("Week");
    pressed.SetImage(&images, 0);
    pressed.SetAlwaysPressed(true);

    CFlatComboBox combo;
    combo.CreateEx(0, WS_CHILD | WS_VISIBLE | 0x2, "Abacus", CRect(10, 110, 200, 134), &window, 104);
    combo.AddString("Abacus");
    combo.AddString("Beta");

    CImageButton imageButton;
    imageButton.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "Open", CRect(10, 150, 130, 178), &window, 105);
    imageButton.SetButtonImage(7801, RGB(255, 0, 255));
    CImageButton disabledButton;
    disabledButton.CreateEx(0, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, "Closed", CRect(140, 150, 260, 178), &window, 106);
    disabledButton.SetButtonImage(7801, RGB(255, 0, 255));
    disabledButton.EnableWindow(FALSE);

    CSlabSlider slabs;
    slabs.Create(CRect(290, 10, 320, 290), &window, 107, nullptr);
    slabs.Add(100, 400, RGB(255, 128, 0));
    slabs.Add(300, 600, RGB(0, 160, 255));
    slabs.Add(700, 900, RGB(160, 0, 200));
    slabs.SetCurrentPos(2, false);
    CSlider slider;
    slider.Create(CRect(330, 10, 350, 290), &window, 108, nullptr);
    slider.SetCurrentPos(650, false);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP match = CreateCompatibleBitmap(dc, 20, 10);
    HGDIOBJ old = SelectObject(dc, match);
    FillSolidRect(dc, RECT{0, 0, 10, 10}, RGB(220, 0, 0));
    FillSolidRect(dc, RECT{10, 0, 20, 10}, RGB(200, 200, 200));
    const RECT missCell{10, 0, 20, 10};
    FrameRect(dc, &missCell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    CSearchMap map;
    map.Create(CRect(370, 10, 550, 120), &window);
    map.SetMatchBitmap(match);
    map.Reset(60);
    for (int i = 0; i < 45; ++i)
        SearchCallBack(&map, i, i % 5 == 0, false);

    QWidget* shown = uiqt::GetWidget(window);
    window.ShowWindow(SW_SHOW);
    Settle(300);
    wintypes::PumpMessages();

    TFXDataTip tip;
    tip.Create(&window);
    tip.On(true);
    TFXDataTip::SetDelay(1);
    POINT spot{120, 200};
    POINT screen = spot;
    window.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    tip.Set(spot, "A data tip\nwith two lines");
    Settle(300);

    // The screen as the X server has it: the window and the tip over it.
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = shown->frameGeometry().united(uiqt::GetWidget(tip) ? uiqt::GetWidget(tip)->frameGeometry() : QRect());
    const QImage picture = primary->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "controls_showcase: cannot write %s\n", argv[1]);
        return 1;
    }
    // The palette's red cell (column 1 of the lower row) where it lies.
    QPoint red = shown->mapToGlobal(QPoint(10 + 24 + 12, 10 + 30)) - area.topLeft();
    const QRgb pixel = picture.pixel(red);
    const bool ok = qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    std::printf("controls_showcase: %s (%dx%d), red cell %s\n", argv[1], picture.width(), picture.height(),
                ok ? "shown" : "missing");
    DeleteObject(match);
    return ok ? 0 : 1;
}
