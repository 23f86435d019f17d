/*
 * Builds the calendar's frame window: tool bar and caption bar at the top, calendar bar at the
 * bottom, property bar at the right and the view in what is left. The constructor registers the
 * pictures and menus that OnCreate and the menus later load by id. The docking bars' visible and
 * auto-hide switches live in the calendar's view data: they are read when the bars are made,
 * written when a bar is toggled and stored again on destruction. Commands go to the active view
 * before the frame's own. A change to a bar's size or visibility needs RecalcLayout, which places
 * the parts in a fixed order.
 */
#include "itempanes/calendar/CalendarFrame.h"

#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/gdi/desktopfont.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/timechange.h"
#include "platform/ui/toolbarcustomize.h"

#include <cstdlib>
#include <map>
#include <vector>
#include <string>

namespace {

constexpr DWORD kClipSiblings = 0x04000000;
constexpr DWORD kClipChildren = 0x02000000;
// Our date grid needs more room than the toolkit's month calendar (130).
constexpr int kCalendarBarHeight = 250;
constexpr int kToolBarHeight = 28;
// Below the pictures, a label takes a line of the desktop's font and the
// buttons' spacing around it.
constexpr int kLabelSpacing = 4;
constexpr int kCalendarBarWidth = 160;
constexpr int kPropertyBarWidth = 150;
constexpr int kPropertyBarHeight = 200;
// The view data's switches.
constexpr int kCalendarBarVisible = 0;
constexpr int kPropertyBarVisible = 1;
// An auto-hide switch counts only while its bar's visible switch is set; CreateDockingBar ignores
// it for a hidden bar.
constexpr int kCalendarBarAutoHide = 2;
constexpr int kPropertyBarAutoHide = 3;

// The resources are registered and loaded under this one module name, so a lookup with another
// handle would not find them.
HMODULE Module() { return RegisterModule("itempanes"); }

// The tool bar's pictures, drawn here: '.' is clear; the letters name the
// colours of kPalette.
constexpr const char* kPalette[] = {". c None", "# c #303030", "w c #FFFFFF", "r c #C83C32", "b c #2F5FB4",
                                    "l c #B4CDF0", "g c #3C9A3C", "s c #A0A0A0"};

// A picture is 16 rows of 16 letters, and StripPixels reads that many without checking, so a
// shorter row would be read past its end. The id is the command the picture belongs to.
struct SToolPicture {
    UINT id;
    const char* rows[16];
};

// The shared calendar outline gives 5 rows at the top and 2 at the bottom, so a picture that uses
// both adds 9 of its own to reach 16.
#define QBX_CAL_TOP "................", ".##############.", ".#rrrrrrrrrrrr#.", ".#rrrrrrrrrrrr#.", ".##############."
#define QBX_CAL_BOTTOM ".##############.", "................"

// The order must follow the tool bar's commands in RegisterFrameResources with the zeros left out,
// because the hot strip holds its pictures by position and not by id.
const SToolPicture kToolPictures[] = {
    {32875,  // New: a page with a plus
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwwwggwwwww#.", ".#wwwwwggwwwww#.", ".#wwggggggggww#.",
      ".#wwggggggggww#.", ".#wwwwwggwwwww#.", ".#wwwwwggwwwww#.", ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {32870,  // Delete: a cross
     {"................", ".rr..........rr.", ".rrr........rrr.", "..rrr......rrr..", "...rrr....rrr...",
      "....rrr..rrr....", ".....rrrrrr.....", "......rrrr......", "......rrrr......", ".....rrrrrr.....",
      "....rrr..rrr....", "...rrr....rrr...", "..rrr......rrr..", ".rrr........rrr.", ".rr..........rr.",
      "................"}},
    {43078,  // Today: one day marked
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wswswswswsww#.", ".#wwwwwwwwwwww#.", ".#wswbbbbbswww#.",
      ".#wwwbbbbbwwww#.", ".#wswbbbbbswww#.", ".#wwwwwwwwwwww#.", ".#wswswswswsww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {43079,  // Day: 1
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwwwbbwwwww#.", ".#wwwwbbbwwwww#.", ".#wwwwwbbwwwww#.",
      ".#wwwwwbbwwwww#.", ".#wwwwwbbwwwww#.", ".#wwwwwbbwwwww#.", ".#wwwwbbbbwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {43080,  // Work week: 5
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwbbbbbbwww#.", ".#wwwbbwwwwwww#.", ".#wwwbbbbbwwww#.",
      ".#wwwwwwwbbwww#.", ".#wwwwwwwbbwww#.", ".#wwwbbwwbbwww#.", ".#wwwwbbbbwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {43081,  // Week: 7
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwbbbbbbwww#.", ".#wwwwwwwbbwww#.", ".#wwwwwwbbwwww#.",
      ".#wwwwwbbwwwww#.", ".#wwwwwbbwwwww#.", ".#wwwwbbwwwwww#.", ".#wwwwbbwwwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {43082,  // Month: the grid of days
     {QBX_CAL_TOP, ".#wwswwswwswww#.", ".#wwswwswwswww#.", ".#ssssssssssss#.", ".#wwswwswwswww#.",
      ".#wwswwswwswww#.", ".#ssssssssssss#.", ".#wwswwswwswww#.", ".#wwswwswwswww#.", ".#wwswwswwswww#.",
      QBX_CAL_BOTTOM}},
};

// Pictures for menus only (tool bar 2214): a new appointment, a new
// recurring one.
const SToolPicture kMenuPictures[] = {
    {43069,  // a page with a clock
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwwbbbbwwww#.", ".#wwwbwwbwbwww#.", ".#wwbwwwbwwbww#.",
      ".#wwbwwwbbbbww#.", ".#wwbwwwwwwbww#.", ".#wwwbwwwwbwww#.", ".#wwwwbbbbwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
    {43070,  // a page with a round arrow
     {QBX_CAL_TOP, ".#wwwwwwwwwwww#.", ".#wwwwggggwwww#.", ".#wwwgwwwwgwww#.", ".#wwgwwwwwwgww#.",
      ".#wwgwwwwwwgww#.", ".#wwgwwwwwgggw#.", ".#wwwgwwwwwgww#.", ".#wwwwggggwwww#.", ".#wwwwwwwwwwww#.",
      QBX_CAL_BOTTOM}},
};

#undef QBX_CAL_TOP
#undef QBX_CAL_BOTTOM

// No colour of the palette has this value, so a drawn pixel cannot turn clear by accident.
constexpr COLORREF kClear = RGB(255, 0, 255);

// A palette letter's colour; the clear one is the bitmaps' magenta.
COLORREF PaletteColour(char letter)
{
    for (const char* entry : kPalette) {
        if (entry[0] != letter)
            continue;
        // Skips the letter, the blank, the c and the blank after it: "r c #C83C32" leaves
        // "#C83C32".
        const std::string value = entry + 4;
        // The clear entry's "None" is not seven characters long and ends here, before the number
        // conversion, which would throw on it.
        if (value.size() != 7 || value[0] != '#')
            return kClear;
        const unsigned long rgb = std::stoul(value.substr(1), nullptr, 16);
        // The text has red first, while a COLORREF keeps red in its lowest byte, so the parts are
        // taken out and put together again. C83C32 gives red 200, green 60 and blue 50.
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return kClear;
}

// The pictures side by side, as a tool bar's bitmap holds them; hot ones
// stand on a light ground, as a button under the pointer lights up.
std::vector<COLORREF> StripPixels(const std::vector<const SToolPicture*>& pictures, bool hot = false)
{
    const std::size_t width = 16 * pictures.size();
    std::vector<COLORREF> pixels(width * 16, kClear);
    // Pixels are stored row by row across the whole strip. With seven pictures a row is 112 wide,
    // so picture 2 at x 4, y 3 lands at 3 * 112 + 2 * 16 + 4 = 372. For hot pictures the clear
    // letter is swapped for the light blue one.
    for (std::size_t n = 0; n < pictures.size(); ++n)
        for (std::size_t y = 0; y < 16; ++y)
            for (std::size_t x = 0; x < 16; ++x)
                pixels[y * width + n * 16 + x] =
                    PaletteColour(hot && pictures[n]->rows[y][x] == '.' ? 'l' : pictures[n]->rows[y][x]);
    return pixels;
}

// The result points into the static picture tables and copies no picture.
std::vector<const SToolPicture*> PicturesOf(const SToolPicture* first, std::size_t count)
{
    std::vector<const SToolPicture*> pictures;
    for (std::size_t i = 0; i < count; ++i)
        pictures.push_back(first + i);
    return pictures;
}

// A picture as the text of an XPM file, which the picture loader reads.
std::string PictureFile(const SToolPicture& picture)
{
    // The first string of an XPM gives width, height, number of colours and letters per pixel,
    // here "16 16 8 1". The colours and then the rows must follow in exactly these numbers, so the
    // colour count is taken from the palette itself.
    std::string file = "/* XPM */\nstatic const char* picture[] = {\n\"16 16 " +
                       std::to_string(std::size(kPalette)) + " 1\",\n";
    for (const char* colour : kPalette)
        file += std::string("\"") + colour + "\",\n";
    for (const char* row : picture.rows)
        file += std::string("\"") + row + "\",\n";
    file += "};\n";
    return file;
}

void RegisterFrameResources()
{
    // A static local is initialised once, so further frames find the resources registered and do
    // not add them again.
    static const bool registered = [] {
        ToolBarTemplate planner;
        // The zeros stand between groups of commands and have no picture.
        planner.commands = {32875, 32870, 0, 43078, 0, 43079, 43080, 43081, 43082};
        RegisterToolBarTemplate(Module(), MAKEINTRESOURCE(IDR_CALENDAR_TOOLBAR), planner);
        for (const SToolPicture& picture : kToolPictures) {
            const std::string file = PictureFile(picture);
            RegisterIcon(Module(), MAKEINTRESOURCE(picture.id), file.data(), file.size());
        }
        ToolBarTemplate menuOnly;
        menuOnly.commands = {43069, 43070};
        RegisterToolBarTemplate(Module(), MAKEINTRESOURCE(IDR_CALENDAR_MENU_IMAGES), menuOnly);
        // One drawing serves the few and the many colours alike.
        const std::vector<COLORREF> menuStrip = StripPixels(PicturesOf(kMenuPictures, std::size(kMenuPictures)));
        for (UINT bitmap : {IDB_CALENDAR_MENU_IMAGES, IDB_CALENDAR_MENU_IMAGES_HC})
            new CImageResource(CImageResource::Kind::Bitmap, bitmap, static_cast<int>(16 * std::size(kMenuPictures)),
                               16, menuStrip);
        // The width given here must match the strip, 16 pixels for each picture; the last argument
        // puts the pictures on the light ground.
        new CImageResource(CImageResource::Kind::Bitmap, IDB_CALENDAR_HOT_IMAGES,
                           static_cast<int>(16 * std::size(kToolPictures)), 16,
                           StripPixels(PicturesOf(kToolPictures, std::size(kToolPictures)), true));
        // The entries sit inside one popup because ShowToolBarMenu shows the loaded menu's first
        // submenu, not the menu itself.
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(IDR_CALENDAR_BAR_MENU),
                             {MenuTemplate("Calendar", 0, MF_POPUP,
                                           {MenuTemplate("Ca&lendar Bar", ID_VIEW_CALENDAR_BAR),
                                            MenuTemplate("&Properties Bar", ID_VIEW_PROPERTIES_BAR),
                                            // The user's one road to the sheet.
                                            MenuTemplate("", 0, MF_SEPARATOR),
                                            MenuTemplate("&Customize...", ID_VIEW_CUSTOMIZE)})});
        RegisterMenuTemplate(Module(), MAKEINTRESOURCE(IDR_CALENDAR_FRAME_MENU),
                             {MenuTemplate("Calendar", 0, MF_POPUP,
                                           {MenuTemplate("Ca&lendar Bar", ID_VIEW_CALENDAR_BAR),
                                            MenuTemplate("&Properties Bar", ID_VIEW_PROPERTIES_BAR),
                                            MenuTemplate("C&aption Bar", ID_VIEW_CAPTION_BAR),
                                            MenuTemplate("", 0, MF_SEPARATOR),
                                            MenuTemplate("&Customize...", ID_VIEW_CUSTOMIZE)})});
        return true;
    }();
    (void)registered;
}

const std::map<UINT, const char*>& MessageStrings()
{
    // The part before the line break is the status bar's text and the part after it the tool tip,
    // as is usual for MFC command strings.
    static const std::map<UINT, const char*> strings = {
        {32875, "New\nNew"},
        {32870, "Delete appointment\nDelete"},
        {43078, "Today\nToday"},
        {43079, "Day view\nDay"},
        {43080, "Work Week view\nWork Week"},
        {43081, "Week view\nWeek"},
        {43082, "Month view\nMonth"},
        {43069, "Create a new appointment\nNew Appointment"},
        {43070, "Create a new recurring appointment\nNew Recurring Appointment"},
        {ID_VIEW_CALENDAR_BAR, "Show or hide the calendar bar\nToggle Calendar Bar"},
        {ID_VIEW_PROPERTIES_BAR, "Show or hide the properties bar\nToggle Properties Bar"},
        {ID_VIEW_CAPTION_BAR, "Show or hide the caption bar\nToggle Caption Bar"},
        {ID_VIEW_CUSTOMIZE, "Customize toolbars ane menus.\nCustomize"}};
    return strings;
}

}  // namespace

// ---- The frame ------------------------------------------------------------------------------

bool CCalendarFrame::IsHighColourScreen() const
{
    HDC dc = GetDC();
    // Without a screen context the depth counts as 0 and the plain pictures are used. A screen of
    // 8 bits, 256 colours, is not high colour either; 16 bits and more are.
    const int bits = dc ? ::GetDeviceCaps(dc, BITSPIXEL) : 0;
    if (dc)
        ReleaseDC(dc);
    return bits > 8;
}

CCalendarFrame::CCalendarFrame() { RegisterFrameResources(); }

CCalendarFrame::~CCalendarFrame() = default;

void CCalendarFrame::GetMessageString(UINT id, std::string& text) const
{
    // An id without a string empties the text, so that a caller does not go on showing an earlier
    // command's.
    const auto found = MessageStrings().find(id);
    if (found != MessageStrings().end())
        text = found->second;
    else
        text.clear();
}

CCalendarViewData* CCalendarFrame::GetCalendarViewData() const
{
    // The data hang on the calendar's id, so without a calendar window, its node or the node's
    // document the result is null. Callers have to test for that.
    CCalendarNode* pCalendar = m_pCalendarWnd ? dynamic_cast<CCalendarNode*>(m_pCalendarWnd->GetNode()) : nullptr;
    CQBX* pQBX = pCalendar ? pCalendar->GetQBX() : nullptr;
    if (!pQBX)
        return nullptr;
    CCalendarViewDataManager& manager = pQBX->GetViewDataManager().GetCalendarViewData();
    CCalendarViewData* pData = manager.GetViewData(pCalendar->GetID());
    // Noted before the data are made, since afterwards a new entry could not be told from an old
    // one in the notification below.
    const bool created = pData == nullptr;
    if (!pData)
        pData = manager.CreateViewData(pCalendar->GetID());
    if (!pData) {
        // A negated string literal is false, so the assertion fails here and carries the name as
        // its text.
        QBX_ASSERT(!"pCalViewData");
        return nullptr;
    }
    // The notification goes out on each successful call, also when the caller just reads, so this
    // is more than a plain getter.
    manager.Notify(pCalendar->GetID(), created);
    return pData;
}

int CCalendarFrame::OnCreate(LPCREATESTRUCT create)
{
    // A return of -1 makes the window's creation fail, here and at the later steps that cannot be
    // done without.
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR))
        return -1;
    const bool highColour = IsHighColourScreen();
    // The light ground of the hot pictures needs more than 256 colours; otherwise 0 is passed in
    // place of a hot bitmap.
    if (!m_wndToolBar.LoadToolBar(IDR_CALENDAR_TOOLBAR, highColour ? IDB_CALENDAR_HOT_IMAGES : 0))
        return -1;
    // The user's own choice of buttons, as the customisation sheet left it.
    m_wndToolBar.LoadState();
    CToolBar::AddToolBarForImageCollection(IDR_CALENDAR_MENU_IMAGES,
                                           highColour ? IDB_CALENDAR_MENU_IMAGES_HC : IDB_CALENDAR_MENU_IMAGES);
    const CCalendarViewData* pViewData = GetCalendarViewData();
    // Missing view data do not stop the creation: the bars are then shown with their built-in
    // sizes and places.
    if (!pViewData)
        QBX_ASSERT(!"pViewData");
    // The calendar bar failing leaves the frame without the property bar.
    if (CreateDockingBar(m_wndCalendarBar, "Calendar", CSize(kCalendarBarWidth, kCalendarBarHeight),
                         ID_VIEW_CALENDAR_BAR, CBRS_ALIGN_BOTTOM, pViewData, kCalendarBarVisible, kCalendarBarAutoHide))
        CreateDockingBar(m_wndPropertyBar, "Properties", CSize(kPropertyBarWidth, kPropertyBarHeight),
                         ID_VIEW_PROPERTIES_BAR, CBRS_ALIGN_RIGHT, pViewData, kPropertyBarVisible,
                         kPropertyBarAutoHide);
    m_wndToolBar.SetWindowText("Planner");
    if (!m_wndCaptionBar.Create(WS_CHILD | WS_VISIBLE | kClipSiblings, this, ID_VIEW_CAPTION_BAR))
        return -1;
    m_wndCaptionBar.SetFlatBorder();
    m_wndCaptionBar.SetText("<Put your caption here>", CBCGPCaptionBar::ALIGN_RIGHT);
    // The single layout comes at the end, when the bars it places have been made.
    RecalcLayout();
    return 0;
}

bool CCalendarFrame::CreateDockingBar(CBCGPDockingControlBar& bar, const char* title, CSize size, UINT id,
                                      DWORD alignment, const CCalendarViewData* pViewData, int visibleSwitch,
                                      int autoHideSwitch)
{
    // Without view data the bar is shown, so a new or unreadable state does not hide it.
    const bool show = !pViewData || pViewData->m_abSwitches[visibleSwitch];
    const DWORD barStyle = CBRS_BCGP_RESIZE | CBRS_BCGP_CLOSE | CBRS_BCGP_AUTOHIDE;
    // A bar stored as hidden is created without the visible style and so does not flash up first.
    if (!bar.Create(title, this, size, TRUE, id, WS_CHILD | kClipSiblings | kClipChildren | (show ? WS_VISIBLE : 0),
                    CBRS_BCGP_REGULAR_TABS, barStyle))
        return false;
    // The size is set after docking, for it describes the bar's docked state.
    bar.DockToFrame(alignment);
    bar.SetDockedSize(size);
    // Auto-hide is set up only for a shown bar; a hidden one stays plainly hidden whatever its
    // auto-hide switch says.
    if (!show)
        bar.ShowWindow(SW_HIDE);
    else if (pViewData && pViewData->m_abSwitches[autoHideSwitch])
        bar.SetAutoHideMode(TRUE, alignment);
    return true;
}

void CCalendarFrame::StoreBarSwitches()
{
    const auto made = [](const CBCGPDockingControlBar& bar) { return bar.GetSafeHwnd() != nullptr; };
    // Called both by the calendar bar as it is destroyed and by the frame's OnDestroy. Once the
    // frame has let go of its calendar window the call does nothing, which OnDestroy relies on.
    if (!m_pCalendarWnd || (!made(m_wndCalendarBar) && !made(m_wndPropertyBar)))
        return;
    CCalendarViewData* pViewData = GetCalendarViewData();
    if (!pViewData) {
        QBX_ASSERT(!"pViewData");
        return;
    }
    const auto store = [pViewData](const CBCGPDockingControlBar& bar, int visibleSwitch, int autoHideSwitch) {
        // A bar that was never made leaves its two switches as they were, instead of storing it as
        // hidden.
        if (!bar.GetSafeHwnd())
            return;
        pViewData->m_abSwitches[visibleSwitch] = bar.IsWindowVisible() != FALSE;
        pViewData->m_abSwitches[autoHideSwitch] = bar.IsAutoHideMode() != FALSE;
    };
    store(m_wndCalendarBar, kCalendarBarVisible, kCalendarBarAutoHide);
    store(m_wndPropertyBar, kPropertyBarVisible, kPropertyBarAutoHide);
}

void CCalendarFrame::OnDestroy()
{
    if (!m_pCalendarWnd)
        QBX_ASSERT(!"pViewData");
    // Must come before the bars are hidden and destroyed below, or they would be stored as hidden.
    // Clearing m_pCalendarWnd next turns the calendar bar's own call of StoreBarSwitches, made
    // while it is destroyed, into a no-op.
    StoreBarSwitches();
    if (m_pCalendarWnd) {
        // The calendar window drops its pointer to this frame while the frame can still reach it.
        m_pCalendarWnd->ForgetFrame(this);
        m_pCalendarWnd = nullptr;
    }
    for (CBCGPDockingControlBar* bar : {static_cast<CBCGPDockingControlBar*>(&m_wndCalendarBar),
                                        static_cast<CBCGPDockingControlBar*>(&m_wndPropertyBar)}) {
        if (!bar->GetSafeHwnd())
            continue;
        // Auto-hide mode is ended while the bar still has its window and its alignment can be
        // asked.
        if (bar->IsAutoHideMode())
            bar->SetAutoHideMode(FALSE, bar->GetCurrentAlignment());
        bar->ShowWindow(SW_HIDE);
        bar->DestroyWindow();
    }
    CFrameWnd::OnDestroy();
}

namespace {

// The tool bar's height: its pictures' row, and with text labels a line of
// the desktop's font below them, as the buttons draw them.
int ToolBarHeight(const CToolBar& bar)
{
    if (!bar.AreTextLabels())
        return kToolBarHeight;
    const LOGFONTA record = gdi::DesktopFontRecord();
    // A memory context is enough to measure a font and needs no window.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectA(&record);
    HGDIOBJ old = dc && font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics{};
    // When the font cannot be selected or measured, the height in the font record serves instead.
    // It may be negative, which is how a LOGFONT gives a character height, hence the absolute
    // value.
    const int line =
        old && GetTextMetricsA(dc, &metrics) ? static_cast<int>(metrics.tmHeight) : std::abs(record.lfHeight);
    // The old font goes back first, because GDI does not delete an object that is still selected;
    // then the font and the context are freed, each if it was made.
    if (old)
        SelectObject(dc, old);
    if (font)
        DeleteObject(font);
    if (dc)
        DeleteDC(dc);
    // With a text line of 13 pixels the bar is 28 + 13 + 4 = 45 high.
    return kToolBarHeight + line + kLabelSpacing;
}

}  // namespace

void CCalendarFrame::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    // The part of the client area not yet taken. Each shown bar cuts its share off, so the order
    // of the blocks decides who gets the corners: the top bars span the full width, the calendar
    // bar lies below the property bar.
    CRect rest = client;
    if (m_wndToolBar.GetSafeHwnd() && m_wndToolBar.IsWindowVisible()) {
        // Measured anew on each layout, since text labels can be switched on or off in between. A
        // plain bar of 28 moves the top of the rest from 0 to 28.
        const int height = ToolBarHeight(m_wndToolBar);
        m_wndToolBar.SetWindowPos(nullptr, rest.left, rest.top, rest.Width(), height, SWP_NOZORDER | SWP_NOACTIVATE);
        rest.top += height;
    }
    if (m_wndCaptionBar.GetSafeHwnd() && m_wndCaptionBar.IsWindowVisible()) {
        m_wndCaptionBar.SetWindowPos(nullptr, rest.left, rest.top, rest.Width(), m_wndCaptionBar.GetHeight(),
                                     SWP_NOZORDER | SWP_NOACTIVATE);
        rest.top += m_wndCaptionBar.GetHeight();
    }
    // The calendar bar takes the bottom edge (with its slider, or its strip
    // when auto-hidden); the view takes what is left.
    if (m_wndCalendarBar.GetSafeHwnd() && m_wndCalendarBar.IsDocked()) {
        // The bar must have its new size before the grid is placed, because PlaceCalendar reads
        // the bar's client area.
        m_wndCalendarBar.PlaceDocked();
        m_wndCalendarBar.PlaceCalendar();
        // An auto-hidden bar takes just its strip from the rest, even while it is slid out; a
        // shown one takes its docked height and the slider; a closed one takes nothing.
        if (m_wndCalendarBar.IsAutoHideMode())
            rest.bottom -= CBCGPAutoHideToolBar::kThickness;
        else if (m_wndCalendarBar.IsWindowVisible())
            rest.bottom -= m_wndCalendarBar.GetDockedSize().cy + CBCGPSlider::kThickness;
    }
    // The property bar, docked after the calendar bar, takes the right edge
    // of what is left.
    if (m_wndPropertyBar.GetSafeHwnd() && m_wndPropertyBar.IsDocked()) {
        // PlaceDocked settles the horizontal place. The loop below keeps that and replaces the top
        // and the height of the bar, its slider and its strip, so that they end above the calendar
        // bar.
        m_wndPropertyBar.PlaceDocked();
        for (CWnd* pPart : {static_cast<CWnd*>(&m_wndPropertyBar), static_cast<CWnd*>(m_wndPropertyBar.GetDefaultSlider()),
                            static_cast<CWnd*>(m_wndPropertyBar.GetAutoHideToolBar())}) {
            if (!pPart || !pPart->GetSafeHwnd())
                continue;
            CRect place;
            // The rectangle comes in screen coordinates, while a child is placed in its parent's,
            // hence the conversion.
            pPart->GetWindowRect(&place);
            ScreenToClient(&place);
            // In a low window the bars can need more than there is, and the height then stops at
            // 0.
            pPart->SetWindowPos(nullptr, place.left, rest.top, place.Width(), std::max(0, rest.Height()),
                                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The list follows the bar's height, which the loop has just changed.
        m_wndPropertyBar.PlaceList();
        if (m_wndPropertyBar.IsAutoHideMode())
            rest.right -= CBCGPAutoHideToolBar::kThickness;
        else if (m_wndPropertyBar.IsWindowVisible())
            rest.right -= m_wndPropertyBar.GetDockedSize().cx + CBCGPSlider::kThickness;
    }
    // The view is found by the first pane's id. Before it exists the layout of the bars still goes
    // through.
    if (CWnd* pView = GetDlgItem(AFX_IDW_PANE_FIRST))
        pView->SetWindowPos(nullptr, rest.left, rest.top, rest.Width(), std::max(0, rest.Height()),
                            SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCalendarFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

LRESULT CCalendarFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
    // Windows sends this message to top-level windows only, so the frame has to hand it to its
    // view. The view's answer is not used.
    if (message == WM_TIMECHANGE)
        if (CView* pView = GetActiveView())
            pView->SendMessage(message, wParam, lParam);
    return result;
}

void CCalendarToolBar::OnContextMenu(CWnd*, CPoint screenPoint)
{
    // A context menu called up from the keyboard comes with -1, -1 in place of a pointer position,
    // and the menu then opens at the tool bar's top left corner.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        CRect place;
        GetWindowRect(&place);
        screenPoint = place.TopLeft();
    }
    if (auto* pFrame = dynamic_cast<CCalendarFrame*>(GetParent()))
        pFrame->ShowToolBarMenu(screenPoint);
}

void CCalendarFrame::ShowToolBarMenu(CPoint screenPoint)
{
    CMenu menu;
    HMENU loaded = LoadMenu(Module(), MAKEINTRESOURCE(IDR_CALENDAR_BAR_MENU));
    if (!loaded)
        return;
    // The CMenu owns the handle from here and destroys it on return. That is late enough, as
    // TrackPopupMenu comes back after the menu has closed.
    menu.Attach(loaded);
    // The frame is the menu's owner, so the chosen entry arrives as its command and reaches
    // OnCmdMsg.
    if (HMENU popup = menu.GetSubMenu(0))
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, GetSafeHwnd(),
                         nullptr);
}

void CCalendarFrame::SetCaptionText(const std::string& text)
{
    m_wndCaptionBar.SetText(text, CBCGPCaptionBar::ALIGN_RIGHT);
}

void CCalendarFrame::SetPlannerDateRange(const COleDateTime& start, const COleDateTime& end)
{
    // The range goes to the view's document and not to the view. Without an active view, or with a
    // document of another kind, the call has no effect.
    CView* pView = GetActiveView();
    if (auto* pDoc = pView ? dynamic_cast<CBCGCalendarDoc*>(pView->GetDocument()) : nullptr)
        pDoc->SetDateRange(start, end);
}

void CCalendarFrame::InitialUpdateFrame(CDocument* pDoc, BOOL makeVisible)
{
    // A view that is already active stays so; otherwise the one in the first pane is taken, before
    // the views get their initial update.
    if (!GetActiveView())
        if (auto* pView = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(pView);
    if (makeVisible) {
        // A document may have views in other frames, and those are left alone. A null document
        // gives an empty list.
        for (CView* pView : pDoc ? pDoc->GetViews() : std::vector<CView*>{})
            if (pView->GetParentFrame() == this)
                pView->OnInitialUpdate();
        // The window appears after its views have been updated, so that it does not show them
        // unfilled.
        ShowWindow(SW_SHOW);
    }
    RecalcLayout();
}

void CCalendarFrame::ToggleBar(CBCGPDockingControlBar& bar, DWORD alignment, int visibleSwitch, int autoHideSwitch)
{
    if (!bar.GetSafeHwnd())
        return;
    // Read before anything changes, since the switches and the window below must both follow the
    // same decision.
    const bool show = !bar.IsWindowVisible();
    CCalendarViewData* pViewData = GetCalendarViewData();
    // Missing view data do not keep the bar from being toggled; the new state is then not stored.
    if (pViewData) {
        pViewData->m_abSwitches[visibleSwitch] = show;
        // Toggling ends auto-hide either way, in the switch here and in the bar below, so a bar
        // shown again comes back docked at its normal size.
        pViewData->m_abSwitches[autoHideSwitch] = false;
    } else {
        QBX_ASSERT(!"pViewData");
    }
    if (bar.IsAutoHideMode())
        bar.SetAutoHideMode(FALSE, alignment);
    bar.ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    // The view has to give up or take over the bar's space.
    RecalcLayout();
}

BOOL CCalendarFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The view first, then the frame's own commands; the application's
    // commands are the host's, reached through the calendar window.
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, info))
        return TRUE;
    // The extra pointer is a CCmdUI only with the update code, so it is used nowhere but behind
    // that test.
    auto* ui = static_cast<CCmdUI*>(extra);
    switch (id) {
    case ID_VIEW_CALENDAR_BAR:
    case ID_VIEW_PROPERTIES_BAR: {
        const bool calendar = id == ID_VIEW_CALENDAR_BAR;
        CBCGPDockingControlBar& bar = calendar ? static_cast<CBCGPDockingControlBar&>(m_wndCalendarBar)
                                               : static_cast<CBCGPDockingControlBar&>(m_wndPropertyBar);
        // With an info pointer the caller just asks whether a handler exists. Then nothing is
        // toggled, but the answer is still TRUE.
        if (code == CN_UPDATE_COMMAND_UI && ui) {
            ui->Enable(TRUE);
            ui->SetCheck(bar.GetSafeHwnd() && bar.IsWindowVisible() ? 1 : 0);
        } else if (code == CN_COMMAND && !info) {
            if (calendar)
                ToggleBar(bar, CBRS_ALIGN_BOTTOM, kCalendarBarVisible, kCalendarBarAutoHide);
            else
                ToggleBar(bar, CBRS_ALIGN_RIGHT, kPropertyBarVisible, kPropertyBarAutoHide);
        }
        return TRUE;
    }
    case ID_VIEW_CAPTION_BAR:
        if (code == CN_UPDATE_COMMAND_UI && ui) {
            ui->Enable(FALSE);
            ui->SetCheck(m_wndCaptionBar.GetSafeHwnd() && m_wndCaptionBar.IsWindowVisible() ? 1 : 0);
        } else if (code == CN_COMMAND && !info && m_wndCaptionBar.GetSafeHwnd()) {
            // The caption bar has no switch in the view data, so its state is not kept there, and
            // the layout has to be called here instead of in ToggleBar.
            m_wndCaptionBar.ShowWindow(m_wndCaptionBar.IsWindowVisible() ? SW_HIDE : SW_SHOW);
            RecalcLayout();
        }
        return TRUE;
    case ID_VIEW_CUSTOMIZE:
        if (code == CN_COMMAND && !info) {
            auto* sheet = new CBCGPToolbarCustomize(
                this, TRUE,
                BCGCUSTOMIZE_MENU_SHADOWS | BCGCUSTOMIZE_TEXT_LABELS | BCGCUSTOMIZE_LOOK_2000 |
                    BCGCUSTOMIZE_MENU_ANIMATIONS);
            // The sheet is deleted here only when its window could not be made; after a successful
            // Create it lives on past this call.
            if (!sheet->Create())
                delete sheet;
        } else if (code == CN_UPDATE_COMMAND_UI && ui) {
            ui->Enable(TRUE);
        }
        return TRUE;
    default: break;
    }
    // Goes to CWnd's handling directly, past CFrameWnd's, because the active view has already been
    // asked above.
    return CWnd::OnCmdMsg(id, code, extra, info);
}
