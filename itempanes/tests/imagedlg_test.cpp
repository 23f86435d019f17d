// The image adjustment dialogs: their value rules as tables, their pixels
// against a Python coding, previews that leave the history alone, one state
// on OK, everything back on Cancel, and values kept across processes.
#include "itempanes/ImageDlg.h"
#include "itempanes/ImageView.h"

#include "corestore/kinds/CompressedImage.h"
#include "plaintools/RegistryUtils.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <fstream>

namespace {

using namespace imagedlg;

// Checks the image adjustment dialogs at two levels: first the pure functions that correct typed
// numbers, then whole dialogs run on a 40 by 30 picture in a CImageView. For the latter a test
// queues a script on the headless prompt, then calls RunCommand, which opens the dialog and lets
// the script type, click or slide. The results are read from the view's history, its current
// pixels and the stored registry values. The fixture keeps a copy of the first picture for
// comparison and installs a workspace that the stored values depend on. The last test starts this
// same program again, by the path found here, to read those values in a new process.
std::string SelfPath()
{
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the returned length; an error
    // gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(ImageDlgRules, BordersFollowTheRulesOfTheirMode)
{
    // Values are held between 1 and 32767. In mode 1 on a height of 20, top and bottom 15 are
    // first cut to half, 10 each; their sum would use up the height, so the bottom becomes 20 - 1
    // - 10 = 9. In mode 2 there is no halving, and the larger of the pair gives way: 30 and 5 on a
    // height of 32 leave 32 - 1 - 5 = 26 for the top.
    struct Case {
        Borders in;
        int w, h, mode;
        bool symmetric;
        Borders out;
    } cases[] = {
        {{15, 15, 3, 4}, 20, 20, 1, false, {10, 9, 3, 4}},      // both halves: 10, then the pair cut
        {{15, 15, 3, 4}, 20, 20, 0, false, {15, 15, 3, 4}},     // growing keeps them
        {{0, -5, 40000, 7}, 100, 100, 0, false, {1, 1, 32767, 7}},
        {{5, 30, 2, 2}, 50, 30, 2, false, {5, 24, 2, 2}},       // top + bottom >= H: bottom cut
        {{30, 5, 2, 2}, 30, 32, 2, false, {26, 5, 2, 2}},       // top the larger: top cut
        {{12, 7, 9, 8}, 100, 100, 0, true, {7, 7, 7, 7}},       // symmetric: the least
        {{50, 50, 50, 50}, 40, 40, 1, true, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        const Borders b = ApplyBorderRules(c.in, c.w, c.h, c.mode, c.symmetric);
        EXPECT_EQ(b.top, c.out.top);
        EXPECT_EQ(b.bottom, c.out.bottom);
        EXPECT_EQ(b.left, c.out.left);
        EXPECT_EQ(b.right, c.out.right);
    }
}

TEST(ImageDlgRules, CanvasMarginsAlwaysAddUpToTheNewSize)
{
    struct Case {
        Margins in;
        int nw, nh, w, h;
        // Centring, horizontal and vertical. A centred side splits the difference and gives an odd
        // pixel to the right: 151 - 100 = 51 becomes 25 and 26. Without centring the left margin
        // is kept as far as it fits and the right takes the rest: 5 of 50 leaves 45, while 40 of
        // 20 is held at 20.
        bool ch, cv;
        Margins out;
    } cases[] = {
        {{}, 50, 50, 100, 100, true, true, {-25, -25, -25, -25}},
        {{}, 151, 100, 100, 100, true, true, {0, 0, 25, 26}},
        {{0, 0, 40, 10}, 120, 100, 100, 100, false, true, {0, 0, 20, 0}},     // too large a left margin
        {{0, 0, -60, 10}, 80, 100, 100, 100, false, true, {0, 0, -20, 0}},    // too deep a cut
        {{0, 0, 5, 0}, 150, 100, 100, 100, false, true, {0, 0, 5, 45}},       // kept
    };
    for (const Case& c : cases) {
        const Margins m = MarginsFromSize(c.in, c.nw, c.nh, c.w, c.h, c.ch, c.cv);
        EXPECT_EQ(m.top, c.out.top);
        EXPECT_EQ(m.bottom, c.out.bottom);
        EXPECT_EQ(m.left, c.out.left);
        EXPECT_EQ(m.right, c.out.right);
        EXPECT_EQ(m.left + m.right, c.nw - c.w);
        EXPECT_EQ(m.top + m.bottom, c.nh - c.h);
    }
    // A typed top margin of -200 on a new height of 150 cuts all but a row.
    const Margins typed = MarginTyped(Margins{}, 0, -200, 100, 150, 100, 100);
    // The typed value is held at one less than the new height, and the bottom makes up the
    // difference of 50: -149 + 199 = 50.
    EXPECT_EQ(typed.top, -149);
    EXPECT_EQ(typed.bottom, 150 - 100 + 149);
}

TEST(ImageDlgRules, ResizeSidesAndPercentsFollowEachOther)
{
    ResizeValues v{400, 200, 100, 100};
    // With proportions kept, 100 of 400 is 25 percent, so the height follows as 200 * 25 / 100 =
    // 50.
    v = WidthTyped(v, 100, 400, 200, true);
    EXPECT_EQ(v.height, 50);
    EXPECT_EQ(v.widthPercent, 25);
    EXPECT_EQ(v.heightPercent, 25);
    // Zero percent stays as typed, but the width never falls below one pixel.
    ResizeValues p = WidthPercentTyped(ResizeValues{500, 100, 100, 100}, 0, 500, 100, false);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.widthPercent, 0);
    // 100000 percent of 500 would be 500000, so the width stops at 32767 and the percent is worked
    // back from it: 3276700 / 500 = 6553 in whole numbers.
    ResizeValues big = WidthPercentTyped(ResizeValues{500, 100, 100, 100}, 100000, 500, 100, false);
    EXPECT_EQ(big.width, 32767);
    EXPECT_EQ(big.widthPercent, 3276700 / 500);
    ResizeValues keep = KeepProportionOn(ResizeValues{200, 300, 50, 150}, 400, 200);
    EXPECT_EQ(keep.widthPercent, 100);
    EXPECT_EQ(keep.heightPercent, 100);
    EXPECT_EQ(keep.width, 400);
    EXPECT_EQ(keep.height, 200);
    // A height of 0 counts as 1, and the width follows in proportion: 1 * 400 / 200 = 2.
    EXPECT_EQ(HeightTyped(ResizeValues{}, 0, 400, 200, true).width, 2);
}

// ---- The dialogs on a view -------------------------------------------------------------------

class CParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The view asks its parent before it lets itself be edited. The tests in this file never
        // call EnterEditMode themselves, so without this answer the commands would have no edit
        // mode to work in.
        if (message == WM_IMAGE_REQUEST_EDITING && wParam == 1 && m_pView)
            m_pView->EnterEditMode(0);
        if (message == WM_IMAGE_SAVE_TO_DATA && wParam == 2)
            ++m_nStores;
        return message == WM_IMAGE_REQUEST_EDITING ? 1 : CWnd::WindowProc(message, wParam, lParam);
    }
    // Not owned; it has to point to a living view while messages arrive.
    CImageView* m_pView = nullptr;
    int m_nStores = 0;
};

// A picture of known pixels, stored as PNG.
CCompressedImage Pixels(int w, int h)
{
    CDIBitmap dib;
    dib.Create(w, h, 24);
    // Here y is the row in memory, which runs bottom-up, so the picture's top row is the last one
    // written. Pixel and Before turn the count round.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib.SetPixelColor(RGB((x * 37) % 256, (y * 53) % 256, (x * y) % 256), CPoint(x, y));
    CCompressedImage image;
    // PNG keeps pixels exactly, so the colours set above can be compared after decoding.
    image.CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false);
    return image;
}

// Types the text into the control as the user does: focus, text, EN_CHANGE.
void Type(CDialog& dialog, UINT id, const std::string& text)
{
    CWnd* control = dialog.GetDlgItem(id);
    // A fatal assertion leaves only this helper; the calling script carries on.
    ASSERT_NE(control, nullptr) << id;
    control->SetFocus();
    control->SetWindowText(text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(EN_CHANGE)),
                       reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
}

void Click(CDialog& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    // The check mark is flipped before the message goes out, so the handler finds the new state.
    // Clicking the same button twice takes the mark off again.
    if (auto* button = dynamic_cast<CButton*>(control))
        button->SetCheck(button->GetCheck() ? 0 : 1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)),
                       reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
}

// Sets the position first, then sends the scroll message. A negative position does not survive as
// such in the message's high word (-255 becomes 65281), but the slider itself still holds it.
// Vertical sliders need WM_VSCROLL passed in.
void Slide(CDialog& dialog, UINT id, int position, UINT message = WM_HSCROLL)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(dialog.GetDlgItem(id));
    ASSERT_NE(slider, nullptr) << id;
    slider->SetPos(position);
    dialog.SendMessage(message, MAKEWPARAM(5, static_cast<WORD>(position)), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
}

class ImageDlgTest : public ::testing::Test {
protected:
    ImageDlgTest()
    {
        m_Workspace.SetRegistryKey(GetQBKey());
        // Registers a pointer to a member, so the destructor has to clear it before the member
        // goes away.
        SetWorkspace(&m_Workspace);
        m_Parent.CreateEx(0, WS_VISIBLE, "parent", RECT{0, 0, 400, 300}, nullptr, 0);
        m_Parent.m_pView = &m_View;
        const CCompressedImage image = Pixels(40, 30);
        m_View.SetImage(&image, 100, 16, RGB(255, 255, 255), true);
        m_View.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 400, 300}, &m_Parent, 1);
        // A real copy is needed, because previews and commands change the view's own bitmap.
        m_Before.CopyFrom(*m_View.GetProfInfo().GetMainDIB());
    }
    ~ImageDlgTest() override { SetWorkspace(nullptr); }
    // Takes y from the top: with 30 rows, picture row 0 is memory row 29. The 29 fits only the
    // original height, so after a size change pixels are read straight from the bitmap.
    COLORREF Pixel(int x, int y) const { return m_View.GetProfInfo().GetMainDIB()->GetPixelColor(CPoint(x, 29 - y)); }
    COLORREF Before(int x, int y) const { return m_Before.GetPixelColor(CPoint(x, 29 - y)); }

    CBCGPWorkspace m_Workspace;
    ui::CScopedHeadlessPrompt m_Prompt;
    CParent m_Parent;
    CImageView m_View;
    CDIBitmap m_Before;
};

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The rule of brightness and contrast on one channel, as the dialog states it.
int BrightnessContrast(int c, int brightness, int contrast)
{
    // Contrast comes first and each step is clamped, so the order matters. For 111 with brightness
    // 100 and contrast 50: -17 * 50 / 100 is -8, giving 103, then 203; the other way round would
    // give 252.
    if (contrast != 0)
        c = Clamp(c + (c - 128) * contrast / 100);
    if (brightness != 0)
        c = Clamp(c + brightness);
    return c;
}

TEST_F(ImageDlgTest, PreviewsLeaveTheHistoryAloneOkRecordsOneStateAndCancelRestores)
{
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{"ok", IDOK}, {"cancel", IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew in each round, so whatever the earlier round and its Undo left in the history
        // does not count.
        const int before = m_View.GetProfInfo().GetCount();
        // No history has this count, so a script that never ran is noticed.
        int countInPreview = -1;
        COLORREF previewed = 0;
        m_Prompt.QueueDialogScript([&](CDialog& dialog) {
            Type(dialog, CBrightnessContrastDlg::kBrightnessEdit, "100");
            Type(dialog, CBrightnessContrastDlg::kContrastEdit, "50");
            countInPreview = m_View.GetProfInfo().GetCount();
            // Read while the dialog is still open: the preview is already in the view's main
            // bitmap although no state was added.
            previewed = Pixel(3, 2);
            return c.answer;
        });
        m_View.RunCommand(CImageView::ID_IMAGE_BRIGHTNESS_CONTRAST);
        EXPECT_EQ(countInPreview, before);
        // This pixel lies in memory row 27 and is RGB(111, 151, 81); the rule turns it into
        // RGB(203, 255, 158).
        const COLORREF b = Before(3, 2);
        const COLORREF want = RGB(BrightnessContrast(GetRValue(b), 100, 50), BrightnessContrast(GetGValue(b), 100, 50),
                                  BrightnessContrast(GetBValue(b), 100, 50));
        EXPECT_EQ(previewed, want);
        if (c.answer == IDOK) {
            EXPECT_EQ(m_View.GetProfInfo().GetCount(), before + 1);
            EXPECT_EQ(Pixel(3, 2), want);
            EXPECT_EQ(m_View.GetUndoText(), "&Undo Image (Adjust)");
            EXPECT_EQ(static_cast<int>(ReadDWFromRegistry(CImageDlg::GetRegistryKey(), "Brightness", 0)), 100);
            // Brings the first picture back so that the cancel round starts from the same pixels.
            m_View.Undo();
        } else {
            EXPECT_EQ(m_View.GetProfInfo().GetCount(), before);
            EXPECT_EQ(Pixel(3, 2), b);
        }
    }
}

TEST_F(ImageDlgTest, ThePartsPixelExamplesHold)
{
    struct Case {
        COLORREF in;
        int brightness, contrast;
        COLORREF out;
    } cases[] = {{RGB(10, 200, 250), 100, 0, RGB(110, 255, 255)}, {RGB(100, 128, 200), 0, 50, RGB(86, 128, 236)}};
    for (const Case& c : cases) {
        CDIBitmap dib;
        dib.Create(1, 1, 24);
        dib.SetPixelColor(c.in, CPoint(0, 0));
        // Contrast is the first argument, the reverse of the table's order. For contrast 50, 100
        // becomes 100 - 14 = 86, 128 is the fixed point and 200 becomes 236.
        dib.AdjustContrastBrightness(c.contrast, c.brightness);
        EXPECT_EQ(dib.GetPixelColor(CPoint(0, 0)), c.out);
    }
}

TEST_F(ImageDlgTest, ColourIntensityAddsTheNegatedSliderPositionPerChannel)
{
    m_Prompt.QueueDialogScript([&](CDialog& dialog) {
        Slide(dialog, CAdjustRGBDlg::kRedSlider, -255, WM_VSCROLL);   // the top: +255
        Type(dialog, CAdjustRGBDlg::kBlueEdit, "-40");
        EXPECT_EQ(dialog.GetDlgItemText(CAdjustRGBDlg::kRedEdit), "255");
        return IDOK;
    });
    m_View.RunCommand(CImageView::ID_IMAGE_ADJUST_RGB);
    for (CPoint p : {CPoint(0, 0), CPoint(5, 7), CPoint(39, 29)}) {
        const COLORREF b = Before(p.x, p.y);
        // Adding 255 fills red whatever it was, green stays, and blue loses 40 but stops at 0:
        // pixel (5, 7) goes from 110 to 70, pixel (0, 0) stays at 0.
        EXPECT_EQ(Pixel(p.x, p.y), RGB(255, GetGValue(b), Clamp(GetBValue(b) - 40)));
    }
    // What is stored is the slider position, not the amount added, so the sign is negative; the
    // cast recovers it from the unsigned value.
    EXPECT_EQ(static_cast<int>(ReadDWFromRegistry(CImageDlg::GetRegistryKey(), "Red", 0)), -255);
}

TEST_F(ImageDlgTest, ResizeBordersAndCanvasChangeTheSizeByTheirRules)
{
    struct Case {
        UINT command;
        std::function<void(CDialog&)> work;
        CSize size;
        CImageView::Operation operation;
    } cases[] = {
        {CImageView::ID_IMAGE_RESIZE, [](CDialog& d) { Type(d, CResizeImageDlg::kNewWidth, "20"); }, CSize(20, 15),
         CImageView::opResize},
        {CImageView::ID_IMAGE_ADD_BORDERS, [](CDialog& d) { Type(d, CAddBordersDlg::kTop, "3"); }, CSize(46, 36),
         CImageView::opAddBorders},
        {CImageView::ID_IMAGE_ADD_BORDERS,
         [](CDialog& d) {
             // A reducing border takes its room from the picture, so the size stays 40 by 30.
             Click(d, CAddBordersDlg::kReduce);
             Type(d, CAddBordersDlg::kTop, "4");
         },
         CSize(40, 30), CImageView::opAddBorders},
        {CImageView::ID_IMAGE_CANVAS_SIZE,
         [](CDialog& d) {
             Type(d, CCanvasSizeDlg::kNewWidth, "20");
             Type(d, CCanvasSizeDlg::kNewHeight, "10");
         },
         CSize(20, 10), CImageView::opCanvasSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        m_Prompt.QueueDialogScript([&](CDialog& d) {
            c.work(d);
            return IDOK;
        });
        m_View.RunCommand(c.command);
        EXPECT_EQ(m_View.GetProfInfo().GetMainDIB()->GetSize(), c.size);
        EXPECT_EQ(m_View.GetProfInfo().Current().m_nOperation, c.operation);
        // Each case has to start from the original size, since the expected sizes are all worked
        // out from 40 by 30.
        m_View.Undo();
        EXPECT_EQ(m_View.GetProfInfo().GetMainDIB()->GetSize(), CSize(40, 30));
    }
    // Canvas 40 x 30 to 20 x 10 centred kept the middle.
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        Type(d, CCanvasSizeDlg::kNewWidth, "20");
        Type(d, CCanvasSizeDlg::kNewHeight, "10");
        return IDOK;
    });
    m_View.RunCommand(CImageView::ID_IMAGE_CANVAS_SIZE);
    // The cut is (40 - 20) / 2 = 10 columns and (30 - 10) / 2 = 10 rows, so the new top left
    // pixel, memory row 9 of 10, was at (10, 10).
    EXPECT_EQ(m_View.GetProfInfo().GetMainDIB()->GetPixelColor(CPoint(0, 9)), Before(10, 10));
}

TEST_F(ImageDlgTest, QualityStoresTheJpegItShowed)
{
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        Slide(d, CImageQualityDlg::kSlider, 30);
        EXPECT_FALSE(d.GetDlgItemText(CImageQualityDlg::kSizeText).empty());
        return IDOK;
    });
    m_View.RunCommand(CImageView::ID_IMAGE_QUALITY);
    const CCompressedImage* image = m_View.GetProfInfo().Current().m_pImage.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), CCompressedImage::JPEG_IMAGE);
    // The picture shown is the stored JPEG decoded, unchanged by re-encoding.
    CDIBitmap decoded;
    ASSERT_TRUE(image->GetDIB(decoded));
    // JPEG loses detail, so this holds only if the view shows the decoded JPEG and not the bitmap
    // it was made from.
    EXPECT_EQ(decoded.GetPixelColor(CPoint(7, 7)), m_View.GetProfInfo().GetMainDIB()->GetPixelColor(CPoint(7, 7)));
    EXPECT_EQ(m_View.GetCompressedSize(), image->GetAllocatedMemSize());
}

// The values a dialog stores are what a fresh process shows.
TEST_F(ImageDlgTest, ValuesAreKeptAcrossProcesses)
{
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        Type(d, CAddBordersDlg::kTop, "7");
        Click(d, CAddBordersDlg::kCrop);
        return IDOK;
    });
    m_View.RunCommand(CImageView::ID_IMAGE_ADD_BORDERS);
    // The folder is handed over under a second name, and the child copies it back to
    // XDG_CONFIG_HOME before it makes its workspace, so both processes use the same stored values.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    ::setenv("QBX_IMAGE_DLG_CHILD", config, 1);
    // The child test is disabled so that normal runs pass over it; the first flag enables it and
    // the filter keeps the child from running the other tests.
    testsupport::CChildProcess child({SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=ImageDlgChild.*"});
    // Output is read to its end before Wait, because a child blocked on a full pipe would never
    // exit.
    const std::string out = child.ReadAll();
    ::unsetenv("QBX_IMAGE_DLG_CHILD");
    EXPECT_EQ(child.Wait(), 0) << out;
    // Top 7 was typed alone and spread to the other sides; Crop prints as mode 2. The text is
    // searched for, as the test framework prints around it.
    EXPECT_NE(out.find("borders 7 7 7 7 mode 2"), std::string::npos) << out;
}

// Run only as the child of ValuesAreKeptAcrossProcesses.
TEST(ImageDlgChild, DISABLED_ShowsTheStoredBorders)
{
    const char* config = std::getenv("QBX_IMAGE_DLG_CHILD");
    // Fails when the test is started by itself, without the variable its parent sets.
    ASSERT_NE(config, nullptr);
    ::setenv("XDG_CONFIG_HOME", config, 1);
    CBCGPWorkspace workspace;
    workspace.SetRegistryKey(GetQBKey());
    SetWorkspace(&workspace);
    ui::CScopedHeadlessPrompt prompt;
    CParent parent;
    parent.CreateEx(0, WS_VISIBLE, "parent", RECT{0, 0, 400, 300}, nullptr, 0);
    CImageView view;
    parent.m_pView = &view;
    const CCompressedImage image = Pixels(40, 30);
    view.SetImage(&image, 100, 16, RGB(255, 255, 255), true);
    view.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 400, 300}, &parent, 1);
    prompt.QueueDialogScript([&](CDialog& d) {
        // The wording has to match what ValuesAreKeptAcrossProcesses searches for.
        std::printf("borders %s %s %s %s mode %d\n", d.GetDlgItemText(CAddBordersDlg::kTop).c_str(),
                    d.GetDlgItemText(CAddBordersDlg::kBottom).c_str(), d.GetDlgItemText(CAddBordersDlg::kLeft).c_str(),
                    d.GetDlgItemText(CAddBordersDlg::kRight).c_str(),
                    dynamic_cast<CButton*>(d.GetDlgItem(CAddBordersDlg::kCrop))->GetCheck() ? 2 : 0);
        std::fflush(stdout);
        // Cancels, so the child only shows the stored values and applies nothing.
        return IDCANCEL;
    });
    view.RunCommand(CImageView::ID_IMAGE_ADD_BORDERS);
    // The workspace is a local object, so the global pointer is cleared before it is destroyed.
    SetWorkspace(nullptr);
}

}  // namespace
