// The date grid's resources: its two toolbar templates and the strip of
// button pictures (22 pictures of 16 x 15 pixels on the mask colour
// RGB(0, 128, 0)), drawn here as pictures of our own.
#include "widgetkit/DateWnd.h"

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <cstdlib>
#include <vector>

namespace dategrid {
namespace {

constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr int kImageCount = 22;
constexpr COLORREF kMask = RGB(0, 128, 0);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kAccent = RGB(192, 0, 0);

class CStrip {
public:
    CStrip() : m_pixels(static_cast<std::size_t>(kImageWidth * kImageCount * kImageHeight), kMask) {}
    void Set(int image, int x, int y, COLORREF color)
    {
        if (x < 0 || x >= kImageWidth || y < 0 || y >= kImageHeight)
            return;
        m_pixels[static_cast<std::size_t>(y * kImageWidth * kImageCount + image * kImageWidth + x)] = color;
    }
    void Box(int image, int left, int top, int right, int bottom, COLORREF color)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                Set(image, x, y, color);
    }
    void Frame(int image, int left, int top, int right, int bottom, COLORREF color)
    {
        for (int x = left; x <= right; ++x) {
            Set(image, x, top, color);
            Set(image, x, bottom, color);
        }
        for (int y = top; y <= bottom; ++y) {
            Set(image, left, y, color);
            Set(image, right, y, color);
        }
    }
    // A solid triangle pointing left or right, centred.
    void Arrow(int image, bool left)
    {
        for (int step = 0; step < 5; ++step) {
            const int x = left ? 5 + step : 10 - step;
            for (int y = 7 - step; y <= 7 + step; ++y)
                Set(image, x, y, kInk);
        }
    }
    // A calendar page: a frame with a coloured top band.
    void Page(int image)
    {
        Box(image, 1, 1, 14, 13, kPaper);
        Frame(image, 1, 1, 14, 13, kInk);
        Box(image, 2, 2, 13, 3, kAccent);
    }
    std::vector<COLORREF>& Pixels() { return m_pixels; }

private:
    std::vector<COLORREF> m_pixels;
};

std::vector<COLORREF> ButtonPictures()
{
    CStrip strip;
    strip.Arrow(10, true);
    strip.Arrow(11, false);
    strip.Arrow(15, true);
    strip.Arrow(16, false);
    // 8: the diary, a closed book.
    strip.Box(8, 3, 1, 12, 13, kAccent);
    strip.Frame(8, 3, 1, 12, 13, kInk);
    strip.Box(8, 5, 4, 10, 5, kPaper);
    // 17: today, a page with the day marked.
    strip.Page(17);
    strip.Box(17, 6, 6, 9, 10, kAccent);
    // 18: one day, a page with lines.
    strip.Page(18);
    for (int y = 6; y <= 11; y += 2)
        strip.Box(18, 4, y, 11, y, kInk);
    // 19: a week, one row of seven days.
    strip.Page(19);
    for (int x = 3; x <= 13; x += 2)
        strip.Box(19, x, 7, x, 8, kInk);
    // 20: a month, a grid of days.
    strip.Page(20);
    for (int y = 5; y <= 11; y += 3)
        for (int x = 3; x <= 13; x += 2)
            strip.Set(20, x, y, kInk);
    // 21: two views side by side.
    strip.Page(21);
    strip.Box(21, 7, 4, 8, 12, kInk);
    return std::move(strip.Pixels());
}

DialogItemTemplate Button(UINT id, int x, int cx)
{
    return DialogItemTemplate("Button", "", id, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, 2, cx, 12);
}

DialogItemTemplate Chooser(UINT id, int x, int cx)
{
    return DialogItemTemplate("ComboBox", "", id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                              x, 2, cx, 12);
}

DialogTemplate Bar(int cx)
{
    DialogTemplate bar;
    bar.style = WS_CHILD;
    bar.cx = cx;
    bar.cy = 16;
    bar.fontFace = "MS Sans Serif";
    bar.fontPoints = 8;
    bar.items = {Button(ID_DEC_MONTH, 2, 10), Chooser(IDC_MONTH, 13, 30), Button(ID_INC_MONTH, 44, 10),
                 Button(ID_DEC_YEAR, 58, 10), Chooser(IDC_YEAR, 69, 32), Button(ID_INC_YEAR, 102, 10)};
    return bar;
}

// The compact bar: month and year choosers with their arrows, and Today.
DialogTemplate CompactBar()
{
    DialogTemplate bar = Bar(150);
    bar.items.push_back(Button(ID_TODAY, 116, 30));
    return bar;
}

// The enhanced bar adds the week caption, the diary and the view buttons;
// the grid places the right-hand group itself at every layout.
DialogTemplate EnhancedBar()
{
    DialogTemplate bar = Bar(300);
    bar.items.push_back(DialogItemTemplate("Button", "", ID_WEEK_CAPTION, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 116, 2,
                                           36, 12));
    bar.items.push_back(Button(ID_DIARY, 160, 12));
    bar.items.push_back(DialogItemTemplate("Static", "", IDC_TOOLBAR_SEPARATOR, WS_CHILD | WS_VISIBLE, 174, 2, 2, 12));
    bar.items.push_back(Button(ID_SPLIT_MODE, 178, 12));
    bar.items.push_back(Button(ID_MONTHLY_VIEW, 192, 12));
    bar.items.push_back(Button(ID_WEEKLY_VIEW, 206, 12));
    bar.items.push_back(Button(ID_DAILY_VIEW, 220, 12));
    bar.items.push_back(Button(ID_TODAY, 234, 12));
    return bar;
}

}  // namespace

void RegisterResources(HMODULE module)
{
    RegisterDialogTemplate(module, MAKEINTRESOURCE(IDD_DATEWND_TOOLBAR), CompactBar());
    RegisterDialogTemplate(module, MAKEINTRESOURCE(IDD_DATEWND_TOOLBAR_ENHANCED), EnhancedBar());
    // Kept for the process, as a library's resources are.
    static CImageResource* pictures = new CImageResource(CImageResource::Kind::Bitmap, IDB_DATEWND_BUTTONS,
                                                         kImageWidth * kImageCount, kImageHeight, ButtonPictures());
    (void)pictures;
}

}  // namespace dategrid
