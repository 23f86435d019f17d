// An image item printed through its open window: the picture the window
// shows (here turned by the view) prints at its size on the screen scaled to
// the 600 dots an inch of the PDF printer, or fitted into the page, and
// pdfimages reads those sizes; without a picture nothing prints.
#include "itempanes/ImageWnd.h"
#include "itempanes/tests/PrintViewsFixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/ImageNode.h"
#include "tests/support/testprocess.h"
#include "wintools/DIB.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace itempanes_test;

namespace {

class ImageWindowPrint : public WindowFixture {
protected:
    ImageWindowPrint() : m_Provider(Doc(), Doc().GetContextManager().GetDefaultContext())
    {
        CPrintEngine::Reset();
        m_Options.SetFont("Font", "SummaryFont0", pagesettertest::TextFont());
        m_pEnvironment = pagesettertest::NewPdfEnvironment();
        m_pEnvironment->m_bPrintCaptions = 0;
        m_Environments.push_back(m_pEnvironment);
    }
    ~ImageWindowPrint() override
    {
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    // The widths and heights of the pictures in the PDF, as pdfimages lists
    // them ("W x H at PPI").
    std::vector<std::string> Pictures(const std::string& name)
    {
        m_Provider.m_pWnd = &m_Wnd;
        const std::string path = m_sRoot + "/" + name + ".pdf";
        EXPECT_TRUE(printviewstest::PrintToPdf(Doc(), m_Environments, m_Provider, {m_pImage}, path));
        std::vector<std::string> pictures;
        for (const std::vector<std::string>& f : printviewstest::PdfImageRows(path))
            pictures.push_back(f[3] + " x " + f[4] + " at " + f[12]);
        return pictures;
    }

    printviewstest::CWindowProvider m_Provider;
    CEnvironments m_Environments;
    CPrinterEnvironment* m_pEnvironment = nullptr;
    CImageNode* m_pImage = nullptr;
    CImageWnd m_Wnd;
};

TEST_F(ImageWindowPrint, TheWindowsPictureFollowsTheScaleRule)
{
    CDIBitmap dib;
    ASSERT_TRUE(dib.Create(192, 96, 24));
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x)
            dib.SetPixelColor(RGB(x, y, 128), CPoint(x, y));
    m_pImage = dynamic_cast<CImageNode*>(Doc().CreateNode(NT_IMAGE, true));
    ASSERT_TRUE(m_pImage->GetImageData().CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false));
    m_File.GetFileItem()->AddNode(m_pImage);
    ASSERT_TRUE(Make(m_Wnd, m_pImage, RECT {0, 0, 400, 300}));
    m_Wnd.GetView().RunCommand(CImageView::ID_IMAGE_ROTATE);
    // The item's own picture changed behind the window's back: the window's
    // is the one printed.
    CDIBitmap small;
    ASSERT_TRUE(small.Create(48, 48, 24));
    ASSERT_TRUE(m_pImage->GetImageData().CreateFromDIB(small, CCompressedImage::PNG_IMAGE, 100, false));
    // 96 x 192 screen pixels: one inch by two, 600 by 1200 printer dots.
    m_pEnvironment->m_bFitImageToPage = 0;
    EXPECT_EQ(Pictures("screen"), (std::vector<std::string> {"600 x 1200 at 600"}));
    m_pEnvironment->m_bFitImageToPage = 1;
    const std::vector<std::string> fitted = Pictures("fitted");
    ASSERT_EQ(fitted.size(), 1u);
    // Fitted: the page's printable height (its height bounds a tall picture)
    // at twice the width.
    std::istringstream size(fitted[0]);
    int width = 0, height = 0;
    std::string by;
    size >> width >> by >> height;
    EXPECT_GT(height, 1200);
    EXPECT_NEAR(height, 2 * width, 2);
}

}  // namespace
