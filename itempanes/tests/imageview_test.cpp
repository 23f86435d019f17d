// The image window and its view: zoom, scrolling, the history, and the
// editing commands, whose pictures a fresh qbx process writes out and
// python3-pil compares with its own coding of each rule.
#include "itempanes/ImageView.h"
#include "itempanes/ImageWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/ImageNode.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/gdi/afxgdi.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/keyboard.h"
#include "widgetkit/OurColors.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using itempanes_test::WindowFixture;

constexpr const char* kPython = QBX_PYTHON3;

// Runs python3 with the script and arguments; its output, and the exit code.
int RunPython(const std::string& script, const std::vector<std::string>& args, std::string* output = nullptr)
{
    // With "-c" python3 puts "-c" in sys.argv[0], so the first of our arguments is sys.argv[1],
    // which is where the scripts below start to read.
    std::vector<std::string> argv{kPython, "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::CChildProcess child(argv);
    // The output is read to its end before Wait: a child held up on a full pipe would not exit,
    // and waiting for it first would hang.
    const std::string out = child.ReadAll();
    if (output)
        *output = out;
    return child.Wait();
}

// A picture of our own: every pixel a different colour, so that a moved,
// turned or flipped pixel shows.
const char* kMakePicture = R"(
import sys
from PIL import Image
w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
im = Image.new('RGB', (w, h))
im.putdata([((x * 7) % 256, (y * 11) % 256, (x * y + 40) % 256) for y in range(h) for x in range(w)])
dpi = float(sys.argv[4]) if len(sys.argv) > 4 else 0
im.save(path, dpi=(dpi, dpi)) if dpi else im.save(path)
)";

// Records the view's messages as the image window's parent would get them.
class CRecordingParent : public CWnd {
public:
    // Zoom and picture messages are noted and then still go on to CWnd. An editing request is
    // answered here with 1, whether or not a view is attached.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_IMAGE_SAVE_TO_DATA && wParam == 1)
            m_zoomModes.push_back(static_cast<int>(lParam));
        if (message == WM_IMAGE_SAVE_TO_DATA && wParam == 2)
            ++m_nPictureChanges;
        if (message == WM_IMAGE_REQUEST_EDITING) {
            m_editRequests.push_back(static_cast<int>(wParam));
            // Edit mode is entered while the view's own request is still being handled, so the
            // view is already editing when the call returns to it. A request with 0 is merely
            // recorded and the view stays in edit mode.
            if (wParam == 1 && m_pView)
                m_pView->EnterEditMode(0);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Not owned. Where a test leaves it null, editing requests are recorded but no view is
    // switched.
    CImageView* m_pView = nullptr;
    // In order of arrival, with -1 standing for "fit" and other values for a fixed percentage.
    std::vector<int> m_zoomModes;
    std::vector<int> m_editRequests;
    int m_nPictureChanges = 0;
};

// A compressed picture of w x h in one colour, with a resolution.
CCompressedImage Plain(int w, int h, COLORREF colour, LONG ppm = 0)
{
    // PNG keeps pixels exactly, so tests can compare colours with == after the picture has been
    // coded and decoded. The resolution has to be on the bitmap before it is coded.
    CDIBitmap dib;
    dib.Create(w, h, 24);
    dib.Fill(CRect(0, 0, w, h), colour);
    dib.SetPelsPerMeter(ppm, ppm);
    CCompressedImage image;
    image.CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false);
    return image;
}

class ImageViewTest : public ::testing::Test {
protected:
    // The picture and the zoom mode are given to the view before its window is created, so the
    // window comes up with them. The default mode of -1 opens at the fit zoom; a positive one is a
    // percentage.
    void Open(const CCompressedImage& image, int width = 400, int height = 300, int zoomMode = -1)
    {
        m_Parent.CreateEx(0, WS_VISIBLE, "parent", RECT{0, 0, width, height}, nullptr, 0);
        m_Parent.m_pView = &m_View;
        m_View.SetImage(&image, zoomMode, 16, RGB(255, 255, 255), true);
        ASSERT_TRUE(m_View.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, width, height}, &m_Parent, 1));
    }
    // Declared first and so destroyed last: it outlives the view and the parent, and a question
    // raised while they are torn down still finds it.
    ui::CScopedHeadlessPrompt m_Prompt;
    CRecordingParent m_Parent;
    CImageView m_View;
};

// ---- Zoom -------------------------------------------------------------------------------

TEST_F(ImageViewTest, ActualZoomFollowsThePicturesResolutionOnA96DpiScreen)
{
    // The zoom is 96 * 100 / dpi, rounded down, with dpi = ppm * 0.0254. 11811 gives 300 dpi and
    // 32; 2835 gives 72 dpi and 133; 3780 gives 96.012 dpi, hence 99.98 and so 99. Zero or a
    // negative resolution counts as unknown and gives 100.
    struct Case {
        LONG ppm;
        int zoom;
    } cases[] = {{11811, 32}, {2835, 133}, {3780, 99}, {0, 100}, {-5, 100}};
    for (const Case& c : cases) {
        CImageView view;
        const CCompressedImage image = Plain(8, 8, RGB(1, 2, 3), c.ppm);
        view.SetImage(&image, -1, 16, RGB(255, 255, 255), true);
        CDIBitmap* main = view.GetProfInfo().GetMainDIB();
        // Sets the number on the view's main picture itself, so the zoom is worked out from
        // exactly this value, the negative one included, whatever the PNG coding made of it.
        main->SetPelsPerMeter(c.ppm, c.ppm);
        EXPECT_EQ(view.GetActualZoom(), c.zoom) << c.ppm;
        // Before the window exists the fit zoom is the actual one.
        EXPECT_EQ(view.GetFitZoom(), c.zoom) << c.ppm;
    }
}

TEST_F(ImageViewTest, FitZoomReducesUntilBothSidesFitButNeverEnlargesOrGoesBelowFive)
{
    // The fit is the smaller of the two side ratios, held between 5 and the actual zoom, which is
    // 100 here as the pictures carry no resolution. 1000 x 500 in 400 x 300 gives 40 and 60, so
    // 40; 500 x 1500 gives 80 and 20, so 20; 40000 wide gives 1, raised to 5.
    struct Case {
        int w, h, clientW, clientH, fit;
    } cases[] = {
        {100, 50, 400, 300, 100},    // smaller: actual size
        {1000, 500, 400, 300, 40},   // width decides
        {500, 1500, 400, 300, 20},   // height decides
        {40000, 100, 400, 300, 5},   // never below 5
    };
    for (const Case& c : cases) {
        CRecordingParent parent;
        parent.CreateEx(0, WS_VISIBLE, "p", RECT{0, 0, c.clientW, c.clientH}, nullptr, 0);
        CImageView view;
        const CCompressedImage image = Plain(c.w, c.h, RGB(9, 9, 9));
        view.SetImage(&image, -1, 16, RGB(255, 255, 255), true);
        ASSERT_TRUE(view.Create(WS_CHILD, 0, RECT{0, 0, c.clientW, c.clientH}, &parent, 1));
        EXPECT_EQ(view.GetFitZoom(), c.fit) << c.w << "x" << c.h;
        EXPECT_EQ(view.GetZoom(), c.fit);
        // 40000 pixels at 5 percent are still 2000 wide in a client of 400, so that case scrolls
        // and has no centred origin. The 100 wide picture starts at (400 - 100) / 2 = 150.
        if (!view.IsHScrollNeeded()) {
            // Centred where it fits.
            EXPECT_EQ(view.GetOrigin().x, (c.clientW - view.GetZoomedSize().cx) / 2);
        }
    }
}

TEST_F(ImageViewTest, SteppedZoomsFollowTheStepsAndStopAtTheFitZoomOnTheWay)
{
    // 1000 x 500 in 450 x 300: the fit zoom is 45.
    Open(Plain(1000, 500, RGB(9, 9, 9)), 450, 300);
    ASSERT_EQ(m_View.GetFitZoom(), 45);
    // The fit zoom of 45 lies between the fixed steps 40 and 50 and acts as one more step in both
    // directions. Landing on it gives mode -1 rather than 45, so the picture goes on following the
    // window; landing on a fixed step gives that number. 5 and 500 are the ends, and a start
    // between steps, such as 120, goes to the next step in the direction asked for.
    struct Case {
        int from;
        CImageView::ZoomDirection direction;
        int to;
        int mode;
    } cases[] = {
        {100, CImageView::zoomLess, 50, 50},  {50, CImageView::zoomLess, 45, -1}, {45, CImageView::zoomLess, 40, 40},
        {10, CImageView::zoomLess, 5, 5},     {5, CImageView::zoomLess, 5, 5},    {5, CImageView::zoomMore, 10, 10},
        {40, CImageView::zoomMore, 45, -1},   {45, CImageView::zoomMore, 50, 50}, {50, CImageView::zoomMore, 100, 100},
        {480, CImageView::zoomMore, 500, 500}, {500, CImageView::zoomMore, 500, 500}, {120, CImageView::zoomLess, 100, 100},
    };
    for (const Case& c : cases) {
        m_View.SetZoom(c.from, true);
        // SetZoom may have told the parent its own mode, so the list is emptied to leave just what
        // StepZoom sends.
        m_Parent.m_zoomModes.clear();
        m_View.StepZoom(c.direction);
        EXPECT_EQ(m_View.GetZoom(), c.to) << c.from;
        EXPECT_EQ(m_View.GetZoomMode(), c.mode) << c.from;
        // Holds at the ends as well: a step down from 5 or up from 500 changes nothing but must
        // still report its mode.
        ASSERT_FALSE(m_Parent.m_zoomModes.empty());
        EXPECT_EQ(m_Parent.m_zoomModes.back(), c.mode) << c.from;
    }
}

TEST_F(ImageViewTest, ScrollBarsAndScrollingKeepThePictureInView)
{
    // This one metric is also used below as the height of the horizontal bar, so the expected
    // values rely on the two bars being equally thick.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Exactly as wide as the client and taller: the vertical bar makes the
    // horizontal one needed as well.
    Open(Plain(400, 900, RGB(9, 9, 9)), 400, 300, 100);
    EXPECT_TRUE(m_View.IsVScrollNeeded());
    EXPECT_TRUE(m_View.IsHScrollNeeded());
    SCROLLINFO info;
    m_View.GetScrollInfo(SB_VERT, &info);
    // The range is shifted down by 32768, so that positions counted from 0 to 65535 fit the signed
    // 16 bits a thumb message can carry. The picture's top is at -32768 and its 900 rows end at
    // -31868.
    EXPECT_EQ(info.nMin, -32768);
    EXPECT_EQ(info.nMax, 900 - 32768);
    EXPECT_EQ(static_cast<int>(info.nPage), 300 - bar);
    // Scrolling is limited to the picture.
    m_View.ScrollTo(50, -10000);
    // With the vertical bar taken off, the picture is wider than the client, so its left edge may
    // not move right of 0 and the 50 is cut off.
    EXPECT_EQ(m_View.GetOrigin().x, 0);
    // The lowest origin puts the picture's bottom edge on the client's bottom edge. With a bar of
    // 17 pixels that is 283 - 900 = -617.
    EXPECT_EQ(m_View.GetOrigin().y, (300 - bar) - 900);
    m_View.ScrollTo(0, 0);
    m_View.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    // One line is 10 client pixels, and scrolling down moves the origin up.
    EXPECT_EQ(m_View.GetOrigin().y, -10);
    // Undoes the shift of the range: the position -32768 + 200 travels as an unsigned word, must
    // be read back as signed, and means 200 pixels from the top.
    m_View.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(-32768 + 200)), 0);
    EXPECT_EQ(m_View.GetOrigin().y, -200);
}

TEST_F(ImageViewTest, ClientAndPictureCoordinatesRoundAsTheRulesSay)
{
    Open(Plain(100, 80, RGB(9, 9, 9)), 400, 300, 150);
    // At 150 percent the picture takes 150 x 120 of a larger client and so does not start at 0, 0.
    // Positions below are built from the origin to leave the centring out of the sums.
    const CPoint o = m_View.GetOrigin();
    CRect r(o.x + 10, o.y + 10, o.x + 31, o.y + 31);
    m_View.ClientToImage(r);
    // 10 * 100 / 150 = 6; 31 * 100 / 150 = 20.67, rounded up to 21.
    EXPECT_EQ(r, CRect(6, 6, 21, 21));
    // What reaches past the picture is cut to its 100 x 80 pixels, so callers may pass a rectangle
    // that overshoots.
    CRect far(o.x, o.y, o.x + 5000, o.y + 5000);
    m_View.ClientToImage(far);
    EXPECT_EQ(far, CRect(0, 0, 100, 80));
    CPoint p(7, 9);
    m_View.ImageToClient(p);
    // Single points round down: 7 * 150 / 100 = 10.5 becomes 10 and 9 * 150 / 100 = 13.5 becomes
    // 13. Rectangles going the other way round outwards instead, so that a partly covered pixel
    // counts.
    EXPECT_EQ(p, CPoint(o.x + 10, o.y + 13));
}

// ---- History ----------------------------------------------------------------------------

TEST_F(ImageViewTest, HistoryKeepsSixtyStatesDropsTheRedoTailAndLabelsItsSteps)
{
    Open(Plain(20, 20, RGB(200, 10, 10)));
    ASSERT_TRUE(m_View.EnterEditMode(0));
    EXPECT_FALSE(m_View.Undo());   // one state: nothing, nothing shown
    EXPECT_EQ(m_View.GetUndoText(), "&Undo");
    // The opening state and 60 edits make 61 states, one over the limit, so the oldest is dropped.
    // The 60 that remain allow 59 steps back, and the unedited picture can no longer be reached.
    for (int i = 0; i < 60; ++i)
        m_View.RunCommand(CImageView::ID_IMAGE_MIRROR);
    EXPECT_EQ(m_View.GetProfInfo().GetCount(), 60);
    EXPECT_EQ(m_View.GetUndoText(), "&Undo Image (Mirror)");
    int undone = 0;
    while (m_View.Undo())
        ++undone;
    EXPECT_EQ(undone, 59);
    EXPECT_EQ(m_View.GetRedoText(), "&Redo Image (Mirror)");
    // From the oldest state one redo leads to the second. The new edit cuts off the 58 states
    // after it and adds its own, which makes 3.
    m_View.Redo();
    m_View.RunCommand(CImageView::ID_IMAGE_BLACK_WHITE);
    EXPECT_FALSE(m_View.GetProfInfo().CanRedo());
    EXPECT_EQ(m_View.GetProfInfo().GetCount(), 3);
    EXPECT_EQ(m_View.GetUndoText(), "&Undo Image (Black and White)");
}

TEST_F(ImageViewTest, HistoryStaysWithinItsMemoryBudgetOldestFirst)
{
    Open(Plain(100, 100, RGB(200, 10, 10)));
    ASSERT_TRUE(m_View.EnterEditMode(0));
    // The picture is square, so a rotation keeps its size and each state costs about as much as
    // this first one. A budget of four times that should hold at most four states.
    const std::size_t one = m_View.GetProfInfo().Current().GetMemSize();
    m_View.GetProfInfo().SetMemoryBudget(one * 4);
    for (int i = 0; i < 10; ++i)
        m_View.RunCommand(CImageView::ID_IMAGE_ROTATE);
    EXPECT_LE(m_View.GetProfInfo().GetCount(), 4);
    // The lower bound guards against a trim that throws away more than the budget asks for and
    // leaves nothing to undo.
    EXPECT_GE(m_View.GetProfInfo().GetCount(), 2);
    // Even a budget smaller than one state keeps the step back.
    m_View.GetProfInfo().SetMemoryBudget(1);
    m_View.RunCommand(CImageView::ID_IMAGE_ROTATE);
    EXPECT_EQ(m_View.GetProfInfo().GetCount(), 2);
    EXPECT_TRUE(m_View.Undo());
}

// ---- Commands on the pixels ------------------------------------------------------------------

TEST_F(ImageViewTest, DeleteWithoutSelectionFillsTheWholePictureAndCutNeedsASelection)
{
    Open(Plain(30, 20, RGB(10, 200, 10)));
    m_View.RunCommand(CImageView::ID_EDIT_CUT);   // not editing: routed on
    EXPECT_EQ(m_View.GetProfInfo().GetCount(), 1);
    ASSERT_TRUE(m_View.EnterEditMode(0));
    m_View.RunCommand(CImageView::ID_EDIT_CUT);   // no selection: nothing
    EXPECT_EQ(m_View.GetProfInfo().GetCount(), 1);
    // The colour index belongs to the current history state, and clearing fills with the colour it
    // selects.
    m_View.GetProfInfo().Current().m_nColorIndex = 12;   // blue
    m_View.RunCommand(CImageView::ID_EDIT_CLEAR);
    const CDIBitmap* main = m_View.GetProfInfo().GetMainDIB();
    // The two opposite corners, 0, 0 and 29, 19 in a 30 x 20 picture, show that the fill reaches
    // the edges.
    EXPECT_EQ(main->GetPixelColor(CPoint(0, 0)), GetOurColor(12));
    EXPECT_EQ(main->GetPixelColor(CPoint(29, 19)), GetOurColor(12));
    EXPECT_TRUE(m_View.GetSelection().IsRectEmpty());
}

TEST_F(ImageViewTest, PastingAsksForTheCanvasAndFloatsAtTheVisibleCorner)
{
    // The picture to paste is 100 x 50 and the canvas 300 x 200. Agreeing to the second question
    // brings the canvas to the size of the pasted picture; declining leaves it as it was.
    struct Case {
        int answer;
        CSize canvas;
    } cases[] = {{IDOK, CSize(100, 50)}, {IDCANCEL, CSize(300, 200)}};
    for (const Case& c : cases) {
        CRecordingParent parent;
        parent.CreateEx(0, WS_VISIBLE, "p", RECT{0, 0, 400, 300}, nullptr, 0);
        CImageView view;
        parent.m_pView = &view;
        const CCompressedImage image = Plain(300, 200, RGB(10, 200, 10));
        view.SetImage(&image, 100, 16, RGB(255, 255, 255), true);
        ASSERT_TRUE(view.Create(WS_CHILD, 0, RECT{0, 0, 400, 300}, &parent, 1));
        ASSERT_TRUE(view.EnterEditMode(0));
        CDIBitmap clip;
        clip.Create(100, 50, 24);
        clip.Fill(CRect(0, 0, 100, 50), RGB(1, 2, 250));
        ASSERT_TRUE(clip.SetToClipboard(nullptr));
        // The answers are queued before the command because the questions come up while it runs.
        // They are taken in order: the first is agreed to in both cases and the second decides the
        // canvas.
        m_Prompt.QueueAnswer(IDOK);
        m_Prompt.QueueAnswer(c.answer);
        view.RunCommand(CImageView::ID_EDIT_PASTE);
        EXPECT_EQ(view.GetProfInfo().GetMainDIB()->GetSize(), c.canvas);
        ASSERT_NE(view.GetProfInfo().GetPastedDIB(), nullptr);
        // At zoom 100 the picture fits the client, so the visible corner is the picture's own top
        // left corner.
        EXPECT_EQ(view.GetSelection(), CRect(0, 0, 100, 50));
        // Leaving edit mode merges the floating picture.
        view.ExitEditMode();
        EXPECT_EQ(view.GetProfInfo().GetPastedDIB(), nullptr);
        const CDIBitmap* main = view.GetProfInfo().GetMainDIB();
        // GetPixelColor counts rows from the bottom. In the 200 high picture y = 195 is the fifth
        // row from the top, inside the 50 pasted rows.
        EXPECT_EQ(main->GetPixelColor(CPoint(5, main->GetHeight() - 5)), RGB(1, 2, 250));
        if (c.answer != IDOK) {
            // y = 145 is row 54 from the top, just under the pasted picture, where the old green
            // must have survived.
            EXPECT_EQ(main->GetPixelColor(CPoint(5, main->GetHeight() - 55)), RGB(10, 200, 10));
        }
    }
}

TEST_F(ImageViewTest, DraggingASelectionOffThePictureDropsItAndLeavesTheHole)
{
    Open(Plain(100, 80, RGB(10, 200, 10)), 400, 300, 100);
    ASSERT_TRUE(m_View.EnterEditMode(0));
    m_View.GetProfInfo().Current().m_nColorIndex = 15;   // white
    // Selections count rows from the top, unlike GetPixelColor, which is why the check of the hole
    // below turns 15 into 80 - 1 - 15.
    m_View.SetSelection(CRect(10, 10, 30, 30));
    const CPoint o = m_View.GetOrigin();
    const CPoint press(o.x + 20, o.y + 20);
    // The move and the release are queued before the press is sent, because the drag has to be
    // over when the press returns: the checks follow at once. Queued afterwards they would come
    // too late. The 500 pixels carry the selection well clear of the 100 wide picture.
    m_View.PostMessage(WM_MOUSEMOVE, 0, MakePointParam(press.x + 500, press.y));
    m_View.PostMessage(WM_LBUTTONUP, 0, MakePointParam(press.x + 500, press.y));
    m_View.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(press.x, press.y));
    EXPECT_EQ(m_View.GetProfInfo().GetPastedDIB(), nullptr);
    EXPECT_TRUE(m_View.GetSelection().IsRectEmpty());
    const CDIBitmap* main = m_View.GetProfInfo().GetMainDIB();
    EXPECT_EQ(main->GetPixelColor(CPoint(15, 80 - 1 - 15)), RGB(255, 255, 255));
    // A pixel outside the old selection shows that just the hole was filled.
    EXPECT_EQ(main->GetPixelColor(CPoint(50, 40)), RGB(10, 200, 10));
    EXPECT_EQ(m_View.GetUndoText(), "&Undo Image (Drag)");
}

TEST_F(ImageViewTest, EscapeWithoutASelectionAsksTheParentToLeaveEditing)
{
    Open(Plain(10, 10, RGB(1, 1, 1)));
    // The 10 pixel picture is centred and starts at x = 195, so this click lands beside it. A
    // click anywhere in the view is enough to ask for editing.
    m_View.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(5, 5));
    EXPECT_EQ(m_Parent.m_editRequests, std::vector<int>{1});
    EXPECT_TRUE(m_View.IsEditing());
    m_View.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(m_Parent.m_editRequests, (std::vector<int>{1, 0}));
}

// ---- The window on an item, and a fresh process writing its picture ---------------------------

class ImageWindowTest : public WindowFixture {
protected:
    CImageNode* AddImage(const std::string& png)
    {
        auto* image = dynamic_cast<CImageNode*>(Doc().CreateNode(NT_IMAGE, true));
        EXPECT_TRUE(image->CreateFromFile(png.c_str()));
        // The node joins the file's tree with its picture already loaded, and belongs to the
        // document from there on; the tests use the pointer but do not delete it.
        m_File.GetFileItem()->AddNode(image);
        return image;
    }
    std::string MakePng(int w, int h, const std::string& name, double dpi = 0)
    {
        const std::string path = m_sRoot + "/" + name;
        std::vector<std::string> args{std::to_string(w), std::to_string(h), path};
        // The resolution is left out rather than passed as 0, and the script then saves without
        // one. Pillow picks the file format from the extension of the name.
        if (dpi > 0)
            args.push_back(std::to_string(dpi));
        EXPECT_EQ(RunPython(kMakePicture, args), 0);
        return path;
    }
    // The item's picture as a fresh qbx writes it.
    std::string Written(CImageNode* image, const std::string& name)
    {
        // The other process sees just what is on disk, so the document is saved first. An edit
        // that has not reached the item by now will be missing from the picture written out.
        EXPECT_EQ(m_File.Save(), S_OK);
        const std::string out = m_sRoot + "/" + name;
        testsupport::CChildProcess qbx({QBX_PROGRAM, "get", m_sPath, image->GetID().GetIDString(), "--out", out});
        const std::string said = qbx.ReadAll();
        EXPECT_EQ(qbx.Wait(), 0) << said;
        return out;
    }
};

// Compares the written picture with the Python coding of the rule applied
// to the source; prints "same" or what differs.
const char* kCompare = R"(
import sys
from PIL import Image
src = Image.open(sys.argv[1]).convert('RGB')
got = Image.open(sys.argv[2]).convert('RGB')
rule = sys.argv[3]
def bw(im):
    out = im.copy()
    out.putdata([((r + g + b) // 3,) * 3 for (r, g, b) in im.getdata()])
    return out
if rule == 'mirror':
    want = src.transpose(Image.FLIP_LEFT_RIGHT)
elif rule == 'rotate':
    want = src.rotate(90, expand=True)
elif rule == 'bw':
    want = bw(src)
elif rule.startswith('crop'):
    l, t, r, b = map(int, rule[4:].split(','))
    want = src.crop((l, t, r, b))
elif rule == 'mirror-rotate-bw':
    want = bw(src.transpose(Image.FLIP_LEFT_RIGHT).rotate(90, expand=True))
else:
    want = src
if want.size != got.size:
    print('size', want.size, got.size)
elif list(want.getdata()) != list(got.getdata()):
    bad = sum(1 for a, b in zip(want.getdata(), got.getdata()) if a != b)
    print('pixels differ', bad)
else:
    print('same')
)";

TEST_F(ImageWindowTest, EditingCommandsWrittenByAFreshProcessMatchPillowsCoding)
{
    // Mirroring swaps left and right, rotating turns a quarter counterclockwise and makes 40 x 30
    // into 30 x 40, and black and white takes the mean of the three channels rounded down: 7, 11,
    // 41 gives 59 / 3 = 19. The last case also checks the order, as mirroring after the turn would
    // give another picture.
    struct Case {
        std::vector<UINT> commands;
        CRect selection;
        std::string rule;
    } cases[] = {
        {{CImageView::ID_IMAGE_MIRROR}, CRect(), "mirror"},
        {{CImageView::ID_IMAGE_ROTATE}, CRect(), "rotate"},
        {{CImageView::ID_IMAGE_BLACK_WHITE}, CRect(), "bw"},
        {{CImageView::ID_IMAGE_CROP}, CRect(5, 4, 25, 19), "crop5,4,25,19"},
        {{CImageView::ID_IMAGE_MIRROR, CImageView::ID_IMAGE_ROTATE, CImageView::ID_IMAGE_BLACK_WHITE}, CRect(),
         "mirror-rotate-bw"},
    };
    const std::string png = MakePng(40, 30, "source.png");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CImageNode* image = AddImage(png);
        CImageWnd wnd;
        ASSERT_TRUE(Make(wnd, image));
        wnd.GetView().SetZoom(150, true);   // edits do not depend on the zoom
        ASSERT_TRUE(wnd.EnterEditMode(0));
        for (UINT id : c.commands) {
            // The selection is in picture pixels from the top left, as in Pillow's crop, and must
            // be set before the command runs. 5,4 to 25,19 leaves 20 x 15 pixels, the right and
            // bottom edges not included.
            if (!c.selection.IsRectEmpty())
                wnd.GetView().SetSelection(c.selection);
            wnd.GetView().RunCommand(id);
        }
        ASSERT_TRUE(wnd.ExitEditMode());
        std::string said;
        const std::string out = Written(image, "out" + std::to_string(n++) + ".png");
        EXPECT_EQ(RunPython(kCompare, {png, out, c.rule}, &said), 0);
        // The script's print adds the newline. On a mismatch the text says whether the size
        // differs or how many pixels do.
        EXPECT_EQ(said, "same\n");
        wnd.DestroyWindow();
    }
}

TEST_F(ImageWindowTest, UndoAndRedoReachTheItem)
{
    const std::string png = MakePng(40, 30, "source.png");
    CImageNode* image = AddImage(png);
    CImageWnd wnd;
    ASSERT_TRUE(Make(wnd, image));
    ASSERT_TRUE(wnd.EnterEditMode(0));
    CImageView& view = wnd.GetView();
    view.RunCommand(CImageView::ID_IMAGE_MIRROR);
    view.RunCommand(CImageView::ID_IMAGE_BLACK_WHITE);
    view.RunCommand(CImageView::ID_EDIT_UNDO);
    std::string said;
    // The picture is written while the window is still editing, so an undo has to reach the item
    // at once and not wait for ExitEditMode.
    EXPECT_EQ(RunPython(kCompare, {png, Written(image, "undo.png"), "mirror"}, &said), 0);
    EXPECT_EQ(said, "same\n");
    view.RunCommand(CImageView::ID_EDIT_UNDO);
    // "same" is none of the script's named rules and falls to its last branch, which compares with
    // the untouched source.
    EXPECT_EQ(RunPython(kCompare, {png, Written(image, "undo2.png"), "same"}, &said), 0);
    EXPECT_EQ(said, "same\n");
    view.RunCommand(CImageView::ID_EDIT_REDO);
    // One redo brings back the mirroring alone; the black and white step is still undone.
    EXPECT_EQ(RunPython(kCompare, {png, Written(image, "redo.png"), "mirror"}, &said), 0);
    EXPECT_EQ(said, "same\n");
    wnd.ExitEditMode();
}

// Each painted pixel lies on the stroke's rule (within the pen's radius
// of the segments), the rule's axis is painted, and all else is as it was.
const char* kCheckStroke = R"(
import sys, math
from PIL import Image
src = Image.open(sys.argv[1]).convert('RGB')
got = Image.open(sys.argv[2]).convert('RGB')
radius = float(sys.argv[3]) / 2 + 1
pts = [tuple(map(int, p.split(','))) for p in sys.argv[4:]]
colour = (255, 0, 0)
def dist(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = 0 if dx == dy == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)
segs = list(zip(pts, pts[1:])) or [(pts[0], pts[0])]
w, h = src.size
s, g = src.load(), got.load()
for y in range(h):
    for x in range(w):
        near = min(dist((x, y), a, b) for a, b in segs)
        if g[x, y] != s[x, y]:
            if g[x, y] != colour or near > radius:
                print('stray', x, y, g[x, y]); sys.exit(0)
        elif near < 0.5 and s[x, y] != colour:
            print('missing', x, y); sys.exit(0)
print('same')
)";

TEST_F(ImageWindowTest, StrokesFollowShiftCtrlBothOrNoneAtTwoZooms)
{
    const std::string png = MakePng(60, 50, "stroke.png");
    // With no key the stroke follows each point. Shift keeps the x of the first point and Ctrl its
    // y, and both together draw one straight line from first to last. So 10,10 to 40,35 ends at
    // 10,35 with Shift, at 40,10 with Ctrl and at 40,35 with both, and the point between leaves no
    // trace.
    struct Case {
        UINT keys;
        int zoom;
        std::vector<CPoint> points;   // in picture pixels
        std::vector<CPoint> rule;     // what the stroke draws
    } cases[] = {
        {0, 100, {{10, 10}, {20, 30}, {40, 30}}, {{10, 10}, {20, 30}, {40, 30}}},
        {MK_SHIFT, 100, {{10, 10}, {20, 30}, {40, 35}}, {{10, 10}, {10, 35}}},
        {MK_CONTROL, 100, {{10, 10}, {20, 30}, {40, 35}}, {{10, 10}, {40, 10}}},
        {MK_SHIFT | MK_CONTROL, 100, {{10, 10}, {20, 30}, {40, 35}}, {{10, 10}, {40, 35}}},
        {0, 200, {{10, 10}, {30, 12}}, {{10, 10}, {30, 12}}},
        {MK_SHIFT, 200, {{12, 8}, {30, 40}}, {{12, 8}, {12, 40}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CImageNode* image = AddImage(png);
        CImageWnd wnd;
        ASSERT_TRUE(Make(wnd, image, RECT{10, 10, 610, 510}));
        CImageView& view = wnd.GetView();
        ASSERT_TRUE(wnd.EnterEditMode(0));
        view.RunCommand(CImageView::ID_IMAGE_PEN_WIDTH_1 + 2);   // width 3, zoom 100
        ASSERT_EQ(view.GetTool(), CImageView::toolPainting);
        view.SetPenColor(RGB(255, 0, 0));
        // Zoom and colour are set after the tool is chosen, so that choosing it cannot override
        // them, and before the points are converted, which depends on the zoom.
        view.SetZoom(c.zoom, true);
        // The point is taken by value because ImageToClient changes its argument, and the case's
        // own points must stay in picture pixels.
        auto client = [&](CPoint p) {
            view.ImageToClient(p);
            return MakePointParam(p.x, p.y);
        };
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, client(c.points.front()));
        // Sends just the points between the first and the last, so a case of two points has no
        // move at all. The last point arrives with the release alone, and the stroke must still
        // reach it.
        for (std::size_t i = 1; i + 1 < c.points.size(); ++i)
            view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | c.keys, client(c.points[i]));
        view.SendMessage(WM_LBUTTONUP, c.keys, client(c.points.back()));
        EXPECT_EQ(view.GetUndoText(), "&Undo Image (Painting)");
        int red = 0;
        // The source has no pure red: its green is 0 in the top row alone, and blue is 40 there. A
        // red pixel therefore comes from the stroke, and any count above 0 shows that it was drawn
        // in the view before the file is looked at.
        const CDIBitmap* painted = view.GetProfInfo().GetMainDIB();
        for (int y = 0; y < painted->GetHeight(); ++y)
            for (int x = 0; x < painted->GetWidth(); ++x)
                red += painted->GetPixelColor(CPoint(x, y)) == RGB(255, 0, 0);
        EXPECT_GT(red, 0) << view.GetStrokePoints().size();
        wnd.ExitEditMode();
        // The 3 is the pen width, from which the script allows 3 / 2 + 1 = 2.5 pixels around the
        // rule. For a line at x = 10 a painted pixel at x = 12 passes and one at x = 13 is
        // reported as stray, while the line itself may have no gaps.
        std::vector<std::string> args{png, Written(image, "stroke" + std::to_string(n++) + ".png"), "3"};
        for (CPoint p : c.rule)
            args.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
        std::string said;
        EXPECT_EQ(RunPython(kCheckStroke, args, &said), 0);
        EXPECT_EQ(said, "same\n");
        wnd.DestroyWindow();
    }
}

TEST_F(ImageWindowTest, TheZoomReturnsOnReopeningAndTheFitZoomIsStoredAsFit)
{
    const std::string png = MakePng(2000, 1000, "large.png", 96);
    CImageNode* image = AddImage(png);
    {
        CImageWnd wnd;
        ASSERT_TRUE(Make(wnd, image));
        // Nothing has been stored for the new item yet, so it opens at the fit zoom.
        EXPECT_EQ(wnd.GetView().GetZoomMode(), -1);
        EXPECT_EQ(wnd.GetView().GetZoom(), wnd.GetView().GetFitZoom());
        wnd.GetView().SetZoom(100, true);
        wnd.GetView().RunCommand(CImageView::ID_IMAGE_ZOOM_IN);
        EXPECT_EQ(wnd.GetView().GetZoom(), 150);
        wnd.DestroyWindow();
    }
    // Read after the window is gone: the zoom is kept in the document's view data under the item's
    // ID, not in the window.
    EXPECT_EQ(Doc().GetViewDataManager().GetImageViewDataManager().GetZoom(image->GetID()), 150);
    {
        CImageWnd wnd;
        ASSERT_TRUE(Make(wnd, image));
        EXPECT_EQ(wnd.GetView().GetZoom(), 150);
        // Back to exactly the fit zoom (not 100) is stored as fit.
        const int fit = wnd.GetView().GetFitZoom();
        // Starts a little above the fit zoom, so that one step down meets it before the next lower
        // fixed step. What gets stored is then -1 and not the number, and a window of another size
        // will fit the picture afresh.
        wnd.GetView().SetZoom(fit + 3, true);
        wnd.GetView().RunCommand(CImageView::ID_IMAGE_ZOOM_OUT);
        EXPECT_EQ(wnd.GetView().GetZoom(), fit);
        EXPECT_EQ(Doc().GetViewDataManager().GetImageViewDataManager().GetZoom(image->GetID()), -1);
        QBX_IMAGE_INFO info;
        // The size reported is that of the picture itself and not the zoomed one, and the fit flag
        // follows from the step just taken.
        EXPECT_TRUE(wnd.DirectCommandRequest(ElementWndCommand::GetImageInfo, &info));
        EXPECT_EQ(info.nWidth, 2000);
        EXPECT_EQ(info.nHeight, 1000);
        EXPECT_EQ(info.bFitZoom, 1);
        EXPECT_EQ(info.nImageType, CCompressedImage::PNG_IMAGE);
        wnd.DestroyWindow();
    }
}

}  // namespace
