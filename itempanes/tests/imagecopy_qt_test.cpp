// On an X server, a selection copied in the image view is what another
// program of the desktop gets: xclip takes it as image/png and python3-pil
// decodes it to the selection's pixels.
#include "itempanes/ImageView.h"

#include "corestore/kinds/CompressedImage.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/xclip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

// Every pixel its own colour, so that a shifted or flipped pixel shows.
COLORREF PixelAt(int x, int y) { return RGB((x * 7) % 256, (y * 11) % 256, (x * y + 40) % 256); }

struct CFaceFirst {
    CFaceFirst() { EXPECT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

class ImageCopyXclip : public CFaceFirst, public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server (the xvfb-run test runs this)";
    }
    ~ImageCopyXclip() override
    {
        m_View.DestroyWindow();
        m_Parent.DestroyWindow();
    }
    // What xclip reads of the clipboard as PNG; this program serves it.
    static std::string XclipReadsPng() { return testsupport::XclipReads("image/png"); }
    ui::CScopedHeadlessPrompt m_Prompt;
    CWnd m_Parent;
    CImageView m_View;
};

TEST_F(ImageCopyXclip, ACopiedSelectionDecodesToItsPixels)
{
    constexpr int kWidth = 90, kHeight = 70;
    CDIBitmap dib;
    ASSERT_TRUE(dib.Create(kWidth, kHeight, 24));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            dib.SetPixelColor(PixelAt(x, y), CPoint(x, kHeight - 1 - y));   // memory rows go bottom-up
    CCompressedImage image;
    ASSERT_TRUE(image.CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false));
    m_Parent.CreateEx(0, WS_VISIBLE, "parent", RECT{0, 0, 400, 300}, nullptr, 0);
    m_View.SetImage(&image, 100, 16, RGB(255, 255, 255), true);
    ASSERT_TRUE(m_View.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 400, 300}, &m_Parent, 1));
    ASSERT_TRUE(m_View.EnterEditMode(0));
    const CRect selection(13, 8, 13 + 41, 8 + 29);
    m_View.SetSelection(selection);
    ASSERT_TRUE(m_View.RunCommand(CImageView::ID_EDIT_COPY));

    const std::string png = XclipReadsPng();
    ASSERT_GT(png.size(), 8u);
    const std::string path = testsupport::MakeTempFolder("imagecopy") + "/copied.png";
    testsupport::WriteFile(path, png);
    // PIL's reading against the same rule, coded again in Python.
    testsupport::CChildProcess python({QBX_PYTHON3, "-c",
                                       "import sys\n"
                                       "from PIL import Image\n"
                                       "raw = Image.open(sys.argv[1])\n"
                                       "im = raw.convert('RGB')\n"
                                       "x0, y0 = int(sys.argv[2]), int(sys.argv[3])\n"
                                       "bad = [(x, y) for y in range(im.height) for x in range(im.width)\n"
                                       "       if im.getpixel((x, y)) != (((x + x0) * 7) % 256, ((y + y0) * 11) % 256,\n"
                                       "                                   ((x + x0) * (y + y0) + 40) % 256)]\n"
                                       "print(raw.format, im.size, len(bad), bad[:3])\n",
                                       path, std::to_string(selection.left), std::to_string(selection.top)});
    const std::string output = python.ReadAll();
    EXPECT_EQ(python.Wait(), 0) << output;
    EXPECT_EQ(output, "PNG (41, 29) 0 []\n");
}

}  // namespace
