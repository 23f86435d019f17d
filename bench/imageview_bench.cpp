// The image view repainting a picture of 6000 by 4000 pixels (24
// megapixels) into a 1280 by 800 client: at the fit zoom, and at 100 %
// after a scroll step, against QPainter::drawImage of the same picture
// region into the same rectangle; medians of repetitions in one run.
#include "itempanes/ImageView.h"
#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "wintools/DIB.h"

#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// Compares the view's own painting with a plain Qt drawing of the same region. CViewRig sets up a
// view on the shared picture and a memory DC; Repaint times Draw into that DC, while Baseline uses
// a rig just to learn which part the view shows and where, then times drawImage with those
// rectangles. Both must get the same zoom mode and scroll step, or the ratio would compare
// different regions.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kClientWidth = 1280;
constexpr int kClientHeight = 800;
constexpr int kRepetitions = 5;

CCompressedImage& Picture()
{
    // Built on first use, which is in the constructor of a CViewRig and so outside the timed
    // loops. The raw bitmap is released when the lambda ends; the JPEG form is kept for the whole
    // run.
    static CCompressedImage* pImage = [] {
        CDIBitmap dib;
        dib.Create(kWidth, kHeight, 24);
        BYTE* bits = dib.GetImageBitsPtr();
        const std::size_t stride = dib.DWAlignedBytesPerLine();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                BYTE* p = bits + stride * y + 3 * x;
                p[0] = static_cast<BYTE>(x * 255 / kWidth);
                p[1] = static_cast<BYTE>(y * 255 / kHeight);
                p[2] = static_cast<BYTE>((x ^ y) & 0xff);
            }
        auto* image = new CCompressedImage;
        image->CreateFromDIB(dib, CCompressedImage::JPEG_IMAGE, 90, false);
        return image;
    }();
    return *pImage;
}

// A view of the picture in a client of the bench's size, and a memory DC
// of that size to paint on.
struct CViewRig {
    CViewRig(int zoomMode)
    {
        m_Parent.CreateEx(0, WS_VISIBLE, "bench", RECT{0, 0, kClientWidth, kClientHeight}, nullptr, 0);
        // The picture and zoom are given before the window is created. The callers pass -1 for the
        // fit zoom and 100 for 100 %.
        m_View.SetImage(&Picture(), zoomMode, 16, RGB(255, 255, 255), true);
        m_View.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, kClientWidth, kClientHeight}, &m_Parent, 1);
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateCompatibleBitmap(m_hDC, kClientWidth, kClientHeight);
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        m_DC.Attach(m_hDC);
    }
    ~CViewRig()
    {
        // Detached first, so that m_DC does not release a handle that is deleted below. The old
        // bitmap is then selected back, because GDI does not delete a bitmap still selected into a
        // DC.
        m_DC.Detach();
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    // The parent is declared before the view, so the view is destroyed first.
    CWnd m_Parent;
    CImageView m_View;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    CDC m_DC;
};

// The picture region the view shows and where, for the baseline.
void Baseline(benchmark::State& state, int zoomMode, int scroll)
{
    CViewRig rig(zoomMode);
    // The origin is the picture's corner in client coordinates, so subtracting moves the picture
    // up and left: a step of 10 takes (0, 0) to (-10, -10).
    rig.m_View.ScrollTo(rig.m_View.GetOrigin().x - scroll, rig.m_View.GetOrigin().y - scroll);
    CDIBitmap dib;
    Picture().GetDIB(dib);
    // This QImage uses the bitmap's memory without copying it, so dib must stay alive while source
    // is read. The rows are bottom-up, so the vertical mirroring makes an upright copy; both
    // happen before the timing.
    const QImage source(dib.GetImageBitsPtr(), kWidth, kHeight, static_cast<qsizetype>(dib.DWAlignedBytesPerLine()),
                        QImage::Format_BGR888);
    const QImage upright = source.mirrored(false, true);
    CRect shown(0, 0, kClientWidth, kClientHeight);
    const CPoint o = rig.m_View.GetOrigin();
    const CSize z = rig.m_View.GetZoomedSize();
    // The zoomed picture clipped to the client. With origin (-10, -10) and size 6000 by 4000 the
    // right edge is min(1280, 5990) and the bottom min(800, 3990), so the whole client is covered;
    // with origin (40, 0) and size 1200 by 800 it would be (40, 0, 1240, 800).
    shown = CRect(std::max(0, o.x), std::max(0, o.y), std::min(kClientWidth, o.x + z.cx), std::min(kClientHeight, o.y + z.cy));
    // ClientToImage converts the rectangle in place, so it works on a copy and the client
    // coordinates stay available as the target.
    CRect part = shown;
    rig.m_View.ClientToImage(part);
    QImage target(kClientWidth, kClientHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRect(shown.left, shown.top, shown.Width(), shown.Height()), upright,
                          QRect(part.left, part.top, part.Width(), part.Height()));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void Repaint(benchmark::State& state, int zoomMode, int scroll)
{
    CViewRig rig(zoomMode);
    rig.m_View.ScrollTo(rig.m_View.GetOrigin().x - scroll, rig.m_View.GetOrigin().y - scroll);
    for (auto _ : state) {
        rig.m_View.Draw(&rig.m_DC, CRect(0, 0, kClientWidth, kClientHeight));
        // Reading the centre pixel, (640, 400), back from the DC makes use of what was painted.
        benchmark::DoNotOptimize(GetPixel(rig.m_hDC, kClientWidth / 2, kClientHeight / 2));
    }
}

void BM_ImageViewFitZoom(benchmark::State& state) { Repaint(state, -1, 0); }
void BM_DrawImageFitZoom(benchmark::State& state) { Baseline(state, -1, 0); }
void BM_ImageViewScrolled(benchmark::State& state) { Repaint(state, 100, 10); }
void BM_DrawImageScrolled(benchmark::State& state) { Baseline(state, 100, 10); }

// No iteration count is fixed, so the library chooses one and may call a function several times to
// find it, building a new rig in each call.
#define QBX_VIEW_BENCHMARK(name)                                                                                \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly(true)

QBX_VIEW_BENCHMARK(BM_ImageViewFitZoom);
QBX_VIEW_BENCHMARK(BM_DrawImageFitZoom);
QBX_VIEW_BENCHMARK(BM_ImageViewScrolled);
QBX_VIEW_BENCHMARK(BM_DrawImageScrolled);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    // The application object has to exist before the rigs create windows and Qt paints.
    gdi::EnsureGuiApplication(argc, argv);
    return RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintRatios("A 24-megapixel picture repainted, medians of this run (the view / QPainter::drawImage):",
                              {{"BM_ImageViewFitZoom", "BM_DrawImageFitZoom"},
                               {"BM_ImageViewScrolled", "BM_DrawImageScrolled"}});
    });
}
