/*
 * Runs the warnings object through its COM interface on a manual clock, and checks the counts it
 * sends to sinks, the pop-ups it opens one at a time and the dialog that lists what it has
 * collected. The base fixture creates the object, joins a counting sink and hands over a main
 * window; the tests add warnings and then step the clock. Time moves only through Wait, which
 * pumps messages after every step, so timers and posted work run there or in an explicit pump. The
 * open pop-up is looked up process-wide, so a fixture has to release its object before the next
 * test begins.
 */
#include "platform/com/com.h"
#include "platform/ui/mousetrack.h"
#include "platform/ui/prompt.h"
#include "platform/ui/realiser.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/sysmetrics.h"
#include "servers/alertbox/ISpecWarnings.h"
#include "servers/alertbox/SpecWarnings.h"
#include "servers/alertbox/SpecWarnings_p.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using alertbox::GetOpenPopup;
using alertbox::GetPopupShownText;

// Keeps the counts in the order they arrive. A test can set onCount to act on the object from
// inside the notification.
class CCountSink final : public CRefCounted<_ISpecWarningsEvents> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__ISpecWarningsEvents}); }
    HRESULT WarningsCountChanged(long count) override
    {
        // Stored before the callback runs, so this count is on record whatever the callback does
        // to the list of sinks.
        counts.push_back(count);
        if (onCount)
            onCount(count);
        return S_OK;
    }
    std::vector<long> counts;
    std::function<void(long)> onCount;
};

// Windows stay headless; only the work area is the test's.
class CWorkAreaRealiser : public ui::IWindowRealiser {
public:
    std::unique_ptr<ui::IWindowPeer> Realise(CWnd&) override { return nullptr; }
    RECT GetWorkArea(HWND) override { return area; }
    UINT TrackPopupMenu(HMENU, int, int, HWND) override { return 0; }
    // Read from the screen metrics when the fixture is built. A fixture that changes the metrics
    // in SetUp must therefore set the area itself.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
};

class AlertBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The realiser has to be in place before a window is created, and the class registered
        // before its ProgID can be looked up.
        ui::SetWindowRealiser(&m_realiser);
        RegisterAlertBoxClasses();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID("AlertBox.SpecWarnings", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecWarnings,
                                   reinterpret_cast<void**>(&m_warnings)),
                  S_OK);
        // Attach takes the pointer without adding a reference, so the new sink's first reference
        // belongs to m_sink.
        m_sink.Attach(new CCountSink);
        ASSERT_EQ(m_warnings->Advise(m_sink, &m_cookie), S_OK);
        ASSERT_TRUE(m_main.CreateEx(0, WS_OVERLAPPEDWINDOW, "Main", CRect(0, 0, 800, 600), nullptr, 0));
        BSTR caption = SysAllocStringUtf8("Quillbox");
        m_warnings->put_WarningCaption(caption);
        SysFreeString(caption);
        // Without a main window the object opens no pop-up, so each test that expects one depends
        // on this call.
        ASSERT_EQ(m_warnings->put_MainWindow(m_main.GetSafeHwnd()), S_OK);
    }
    void TearDown() override
    {
        // The object goes first, while its main window still exists. Release also clears the
        // pointer, so a test that has already released the object can come through here again.
        m_warnings.Release();
        EXPECT_EQ(GetOpenPopup(), nullptr);   // released with the object
        m_main.DestroyWindow();
        // The realiser is a member of the fixture, so the pointer to it must be withdrawn before
        // the fixture is destroyed.
        ui::SetWindowRealiser(nullptr);
    }
    void Add(const std::string& text, unsigned char style = 1)
    {
        BSTR warning = SysAllocStringUtf8(text);
        EXPECT_EQ(m_warnings->AddWarning(warning, style), S_OK);
        SysFreeString(warning);
    }
    void Wait(std::uint64_t ms)
    {
        // Time goes in whole steps of 20 ms, so Wait(30) advances 40. Pumping after each step lets
        // a timer that one step starts fall due in a later one, as a slide needs.
        for (std::uint64_t done = 0; done < ms; done += 20) {
            m_clock.Advance(20);
            wintypes::PumpMessages();
        }
    }
    // Runs the clock until a pop-up opens (at most the seconds); its text,
    // empty when none opened.
    std::string NextPopup(int seconds = 3)
    {
        // Fifty steps make a second, so the default of 3 gives 150 steps. A pop-up that is already
        // open ends the loop at once; call PopupGoes first to get the following one.
        for (int step = 0; step < seconds * 50 && !GetOpenPopup(); ++step)
            Wait(20);
        return GetOpenPopup() ? GetPopupShownText() : std::string();
    }
    // Runs the clock until the open pop-up has gone; false when it stays.
    bool PopupGoes(int seconds = 10)
    {
        // Stops at the first step that ends with no pop-up at all, so it relies on a gap of at
        // least one step before the next one opens.
        for (int step = 0; step < seconds * 50 && GetOpenPopup(); ++step)
            Wait(20);
        return GetOpenPopup() == nullptr;
    }
    CRect PopupRect()
    {
        // Screen coordinates, so the result compares directly with the work area.
        CRect rect;
        if (CWnd* popup = GetOpenPopup())
            popup->GetWindowRect(&rect);
        return rect;
    }

    // Declared first, so the manual clock is in force before the other members are built and until
    // they are gone.
    wintypes::CScopedManualClock m_clock;
    ui::CScopedHeadlessPrompt m_prompt;
    CWorkAreaRealiser m_realiser;
    CWnd m_main;
    CComPtr<ISpecWarnings> m_warnings;
    CComPtr<CCountSink> m_sink;
    DWORD m_cookie = 0;
};

TEST_F(AlertBoxTest, ThreeWarningsPopUpOneAfterTheOtherInOrder)
{
    Add("first");
    Add("second", 0);
    Add("third", 2);
    // No time has passed yet: the sink hears of each warning during AddWarning, not when its
    // pop-up opens.
    EXPECT_EQ(m_sink->counts, (std::vector<long>{1, 2, 3}));
    for (const char* text : {"first", "second", "third"}) {
        EXPECT_EQ(NextPopup(), text);
        // Another warning does not open while this one is out.
        Wait(2000);
        EXPECT_EQ(GetPopupShownText(), text);
        EXPECT_TRUE(PopupGoes());
    }
    EXPECT_EQ(NextPopup(), "");
    // The pop-ups took nothing from the collected list.
    BOOL has = FALSE;
    // Pop-ups and the collected list are separate: showing a warning in a pop-up does not count as
    // having shown it in the dialog.
    EXPECT_EQ(m_warnings->HasUnshownWarnings(&has), S_OK);
    EXPECT_TRUE(has);
}

TEST_F(AlertBoxTest, NoneWhileHeldThenInOrder)
{
    // Locks are counted. After two locks the first unlock still holds everything back, and only
    // the second lets the waiting warnings out, in the order they were added.
    m_warnings->LockWarnings();
    m_warnings->LockWarnings();
    Add("one");
    Add("two");
    EXPECT_EQ(NextPopup(5), "");
    m_warnings->UnlockWarnings();
    EXPECT_EQ(NextPopup(5), "");
    m_warnings->UnlockWarnings();
    EXPECT_EQ(NextPopup(), "one");
    ASSERT_TRUE(PopupGoes());
    EXPECT_EQ(NextPopup(), "two");
}

TEST_F(AlertBoxTest, NoPopupWithoutAMainWindow)
{
    // A second object beside the fixture's. GetOpenPopup would report a pop-up from either, but
    // only this one has a warning, and it was given no main window.
    CComPtr<ISpecWarnings> other;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("AlertBox.SpecWarnings.1", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecWarnings,
                               reinterpret_cast<void**>(&other)),
              S_OK);
    BSTR text = SysAllocStringUtf8("nobody sees me");
    other->AddWarning(text, 1);
    SysFreeString(text);
    EXPECT_EQ(NextPopup(3), "");
}

TEST_F(AlertBoxTest, SlidesOutOfItsBottomEdgeAndBack)
{
    Add("short");
    ASSERT_EQ(NextPopup(), "short");
    CWnd* popup = GetOpenPopup();
    // Hidden until the first step; then it grows upwards from its bottom.
    std::vector<CRect> steps;
    // Samples the visible pop-up once per step for at most 2 seconds. Two equal heights in a row
    // mean the slide has ended.
    for (int i = 0; i < 100 && GetOpenPopup() == popup; ++i) {
        if (popup->IsWindowVisible()) {
            steps.push_back(PopupRect());
            if (steps.size() > 1 && steps.back().Height() == steps[steps.size() - 2].Height())
                break;   // all out
        }
        Wait(20);
    }
    // The last two samples are equal when the loop ends on a full pop-up, so four samples mean the
    // height changed at least twice and it did not just appear.
    ASSERT_GT(steps.size(), 3u);
    const CRect area = m_realiser.area;
    const int bottom = steps.front().bottom;
    int tallest = 0;
    for (const CRect& step : steps) {
        // A fixed bottom with a growing height means that only the top edge moves.
        EXPECT_EQ(step.bottom, bottom);
        EXPECT_EQ(step.right, area.right);
        tallest = std::max(tallest, step.Height());
    }
    EXPECT_EQ(bottom, area.bottom);
    EXPECT_LT(steps[0].Height(), steps[1].Height());
    // A short warning gives a pop-up smaller than the default.
    EXPECT_LT(tallest, alertbox::kPopupHeight);
    EXPECT_LT(steps.back().Width(), alertbox::kPopupWidth);
    // Out for the display time, then back down into its bottom edge.
    Wait(alertbox::kDisplayMs - 300);
    // 3700 ms after the slide ended is still inside the display time of 4000. The next 400 bring
    // it to 4100, when the slide back has begun but not finished.
    ASSERT_EQ(GetOpenPopup(), popup);
    EXPECT_EQ(PopupRect().Height(), tallest);
    Wait(400);
    ASSERT_EQ(GetOpenPopup(), popup);
    EXPECT_LT(PopupRect().Height(), tallest);
    EXPECT_EQ(PopupRect().bottom, bottom);
    EXPECT_TRUE(PopupGoes(3));
}

struct SideRow {
    const char* name;
    RECT area;   // of a 1000 x 800 screen
    bool right;  // the pop-up's edge against the area's right, else its left
    bool bottom; // its bottom against the area's bottom, else its top
};

class AlertBoxSide : public AlertBoxTest, public ::testing::WithParamInterface<SideRow> {
protected:
    void SetUp() override
    {
        // The metrics and the area must be set before the base SetUp creates the object and the
        // main window.
        SetSystemMetrics(SM_CXSCREEN, 1000);
        SetSystemMetrics(SM_CYSCREEN, 800);
        m_realiser.area = GetParam().area;
        AlertBoxTest::SetUp();
    }
    void TearDown() override
    {
        // The object and its windows go before the screen metrics change under them. The metrics
        // are process-wide, so leaving them would alter later tests.
        AlertBoxTest::TearDown();
        SetSystemMetrics(SM_CXSCREEN, m_nWidth);
        SetSystemMetrics(SM_CYSCREEN, m_nHeight);
    }
    // Initialised when the fixture is built, before SetUp overwrites the metrics, so these hold
    // the values to restore.
    int m_nWidth = GetSystemMetrics(SM_CXSCREEN);
    int m_nHeight = GetSystemMetrics(SM_CYSCREEN);
};

TEST_P(AlertBoxSide, TakesTheCornerOfTheTaskBar)
{
    Add("where am I");
    ASSERT_EQ(NextPopup(), "where am I");
    // Fully out.
    CWnd* popup = GetOpenPopup();
    // Long enough for the slide to end and well under the display time. Earlier the pop-up is
    // still changing size, and its edges are not final.
    Wait(1000);
    ASSERT_EQ(GetOpenPopup(), popup);
    const CRect place = PopupRect();
    const RECT& area = GetParam().area;
    if (GetParam().right)
        EXPECT_EQ(place.right, area.right);
    else
        EXPECT_EQ(place.left, area.left);
    if (GetParam().bottom)
        EXPECT_EQ(place.bottom, area.bottom);
    else
        EXPECT_EQ(place.top, area.top);
}

// Each row leaves out the strip a task bar would cover. In Left the area starts at x = 60, so the
// pop-up's left edge must be 60; with no bar it takes the bottom right corner of the screen.
INSTANTIATE_TEST_SUITE_P(Rows, AlertBoxSide,
                         ::testing::Values(SideRow{"Bottom", {0, 0, 1000, 760}, true, true},
                                           SideRow{"Top", {0, 40, 1000, 800}, true, false},
                                           SideRow{"Left", {60, 0, 1000, 800}, false, true},
                                           SideRow{"Right", {0, 0, 940, 800}, true, true},
                                           SideRow{"NoBar", {0, 0, 1000, 800}, true, true}),
                         [](const ::testing::TestParamInfo<SideRow>& info) { return std::string(info.param.name); });

struct CutRow {
    const char* name;
    std::string text;
    std::string shownStart;   // what the text on show starts with
    bool bOnlyThat;           // and no more
};

// No character is split at the end.
bool EndsWhole(const std::string& text)
{
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the last lead byte, then compares the
    // length that byte announces with the bytes present. A whole "€" is E2 82 AC: lead goes from 3
    // to 1, the length is 3 and 3 bytes are there. Cut after 82, only 2 are there and the result
    // is false.
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    // No lead byte found: true for an empty text, false for one made only of continuation bytes.
    if (lead == 0)
        return lead == text.size();
    const unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    return text.size() - (lead - 1) == length;
}

class AlertBoxCut : public AlertBoxTest, public ::testing::WithParamInterface<CutRow> {};

TEST_P(AlertBoxCut, LongTextIsCutWithTheClickText)
{
    Add(GetParam().text);
    const std::string shown = NextPopup();
    const std::string click = "...\n(click here)";
    // Also guards the subtractions below, which are unsigned and would wrap if the shown text were
    // shorter than the click text.
    ASSERT_GT(shown.size(), click.size());
    EXPECT_EQ(shown.substr(shown.size() - click.size()), click);
    const std::string kept = shown.substr(0, shown.size() - click.size());
    // What is kept must be an unchanged beginning of the warning, with nothing dropped or replaced
    // in the middle.
    EXPECT_EQ(GetParam().text.compare(0, kept.size(), kept), 0) << kept;
    EXPECT_EQ(kept.compare(0, GetParam().shownStart.size(), GetParam().shownStart), 0) << kept;
    // The only line feed on show is the one in the click text; a warning is cut at its own first
    // one at the latest.
    EXPECT_EQ(kept.find('\n'), std::string::npos);
    EXPECT_TRUE(EndsWhole(kept)) << kept;
    if (GetParam().bOnlyThat) {
        EXPECT_EQ(kept, GetParam().shownStart);
    }
    // The window fits the text it shows: it is no taller than a screen.
    EXPECT_LT(PopupRect().Height(), 400);
}

std::string Words(int count, const char* word)
{
    // The separator goes before each word but the first, so Words(3, "a") is "a a a" and a count
    // of 0 gives an empty text.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::string(word);
    return text;
}

// The first row has a line feed, so exactly its first line must remain. The other two have none:
// where the cut falls is left open, and only the start and a whole last character are checked.
INSTANTIATE_TEST_SUITE_P(
    Rows, AlertBoxCut,
    ::testing::Values(
        CutRow{"AtTheFirstLineFeed", "Saving failed.\n" + Words(120, "detail"), "Saving failed.", true},
        CutRow{"OneCharacterAtATime", Words(120, "word"), "word word", false},
        // A cut never splits a character of several bytes.
        CutRow{"WholeCharacters", Words(80, "Größe€"), "Größe€", false}),
    [](const ::testing::TestParamInfo<CutRow>& info) { return std::string(info.param.name); });

TEST_F(AlertBoxTest, ShortTextIsShownWhole)
{
    // DrawText treats an ampersand as a mnemonic mark by default; the shown text has to keep it,
    // and a text this short gets no click text.
    Add("Disk almost full & slow");
    EXPECT_EQ(NextPopup(), "Disk almost full & slow");
}

TEST_F(AlertBoxTest, DialogListsTheCollectedAfterTheCountWentToZero)
{
    Add("an error", 0);
    Add("a warning", 1);
    Add("a note", 2);
    Add("another warning", 5);
    BSTR caption = SysAllocStringUtf8("Quillbox warnings (4)");
    m_warnings->put_WarningsDlgCaption(caption);
    SysFreeString(caption);
    std::vector<long> countsWhenShown;
    std::vector<std::pair<std::string, UINT_PTR>> rows;
    std::string title;
    // Queued beforehand because ShowUnshown returns only after the dialog has closed. The script
    // runs while it is open and copies the counts at that moment, before the late warning adds
    // another.
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        countsWhenShown = m_sink->counts;
        title = dialog.GetWindowText();
        // The cast gives null when the control is absent or is no list box. The rows then stay
        // empty and the comparison below fails instead of the script crashing.
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(1708));
        if (list) {
            for (int i = 0; i < list->GetCount(); ++i) {
                std::string text;
                list->GetText(i, text);
                rows.emplace_back(text, list->GetItemData(i));
            }
        }
        // A warning that comes while the dialog is open is collected anew.
        BSTR late = SysAllocStringUtf8("late");
        m_warnings->AddWarning(late, 1);
        SysFreeString(late);
        return IDOK;
    });
    EXPECT_EQ(m_warnings->ShowUnshown(), S_OK);
    // The trailing 0 was sent before the dialog opened: the collected warnings are taken out
    // first, so one arriving meanwhile starts a new list.
    EXPECT_EQ(countsWhenShown, (std::vector<long>{1, 2, 3, 4, 0}));
    EXPECT_EQ(title, "Quillbox warnings (4)");
    // The IDI_ names are small integers cast to string pointers, so the pointer value itself is
    // compared and never read as text. Style 0 gives the hand, 2 the asterisk, and both 1 and 5
    // the exclamation mark.
    const auto icon = [](LPCSTR name) { return static_cast<UINT_PTR>(reinterpret_cast<std::uintptr_t>(name)); };
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, UINT_PTR>>{{"an error", icon(IDI_HAND)},
                                                                  {"a warning", icon(IDI_EXCLAMATION)},
                                                                  {"a note", icon(IDI_ASTERISK)},
                                                                  {"another warning", icon(IDI_EXCLAMATION)}}));
    // GetWarnings hands out a list that the caller owns and must delete.
    CWarningInfoList* left = nullptr;
    ASSERT_EQ(m_warnings->GetWarnings(&left), S_OK);
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().text, "late");
    delete left;
    // Only the late one is still waiting for its pop-up.
    EXPECT_EQ(NextPopup(), "late");
}

TEST_F(AlertBoxTest, ShowUnshownWithNothingShowsNothing)
{
    // With nothing collected the call still succeeds, but it opens no dialog and sends no count,
    // not even a 0.
    EXPECT_EQ(m_warnings->ShowUnshown(), S_OK);
    for (const auto& record : m_prompt.GetRecords())
        EXPECT_NE(record.kind, ui::CHeadlessPrompt::Kind::Dialog);
    EXPECT_TRUE(m_sink->counts.empty());
}

TEST_F(AlertBoxTest, AClickOnThePopupOpensTheDialog)
{
    Add("click me");
    ASSERT_EQ(NextPopup(), "click me");
    bool shown = false;
    m_prompt.QueueDialogScript([&](CDialog&) {
        shown = true;
        return IDOK;
    });
    CWnd* popup = GetOpenPopup();
    // SendMessage runs the pop-up's handler before it returns. The handler only posts the request,
    // so the dialog opens at the next pump, when the handler is no longer on the stack.
    SendMessage(popup->GetSafeHwnd(), WM_LBUTTONDOWN, 0, MakePointParam(5, 5));
    EXPECT_FALSE(shown);   // not inside the pop-up's own handler
    wintypes::PumpMessages();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_sink->counts.back(), 0);
    EXPECT_TRUE(PopupGoes());
}

// The text is underlined while the pointer rests on the pop-up: a move asks
// to hear of the rest and the leave at once.
TEST_F(AlertBoxTest, TheTextIsUnderlinedWhileThePointerRestsOnIt)
{
    Add("hover me");
    ASSERT_EQ(NextPopup(), "hover me");
    const HWND popup = GetOpenPopup()->GetSafeHwnd();
    EXPECT_FALSE(alertbox::IsPopupUnderlined());
    SendMessage(popup, WM_MOUSEMOVE, 0, MakePointParam(5, 5));
    DWORD hoverMs = 0;
    EXPECT_EQ(ui::GetMouseTracking(popup, &hoverMs), TME_HOVER | TME_LEAVE);
    // A hover time of 1 ms makes the pointer count as resting almost at once. The move itself does
    // not underline; that waits for the hover message, sent by hand below.
    EXPECT_EQ(hoverMs, 1u);
    EXPECT_FALSE(alertbox::IsPopupUnderlined());
    SendMessage(popup, WM_MOUSEHOVER, 0, MakePointParam(5, 5));
    EXPECT_TRUE(alertbox::IsPopupUnderlined());
    SendMessage(popup, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(alertbox::IsPopupUnderlined());
}

// Dragged away from its corner, the pop-up stays where the user put it and
// slides back into the bottom edge it has there.
TEST_F(AlertBoxTest, APopupTheUserMovesSlidesWhereHePutIt)
{
    Add("move me");
    ASSERT_EQ(NextPopup(), "move me");
    CWnd* popup = GetOpenPopup();
    Wait(1000);   // all out
    const CRect out = PopupRect();
    ASSERT_EQ(out.bottom, m_realiser.area.bottom);
    // Same size at a new place, so any later change of height comes from the slide alone.
    CRect moved(100, 150, 100 + out.Width(), 150 + out.Height());
    popup->MoveWindow(moved.left, moved.top, moved.Width(), moved.Height(), FALSE);
    // WM_MOVING is what a drag sends, with lParam pointing at the drag rectangle. MoveWindow alone
    // does not send it, so the test does.
    EXPECT_TRUE(SendMessage(popup->GetSafeHwnd(), WM_MOVING, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&moved))));
    // Past the display time it slides down into its new bottom edge.
    for (int step = 0; step < 300 && GetOpenPopup() == popup && PopupRect().Height() == out.Height(); ++step)
        Wait(20);
    // The loop also ends when the pop-up closes; this makes sure it ended because the height
    // changed.
    ASSERT_EQ(GetOpenPopup(), popup);
    Wait(100);
    const CRect sliding = PopupRect();
    EXPECT_LT(sliding.Height(), out.Height());
    EXPECT_EQ(sliding.left, 100);
    EXPECT_EQ(sliding.bottom, 150 + out.Height());
    EXPECT_TRUE(PopupGoes(3));
}

TEST_F(AlertBoxTest, ListsGoInAndOut)
{
    EXPECT_EQ(m_warnings->SetWarnings(nullptr), E_POINTER);
    EXPECT_EQ(m_warnings->AddWarnings(nullptr), E_POINTER);
    EXPECT_EQ(m_warnings->GetWarnings(nullptr), E_POINTER);
    EXPECT_EQ(m_warnings->get_WarningCaption(nullptr), E_POINTER);
    EXPECT_EQ(m_warnings->get_WarningsDlgCaption(nullptr), E_POINTER);
    EXPECT_EQ(m_warnings->HasUnshownWarnings(nullptr), E_POINTER);
    // A call refused for a null pointer must not send a count either.
    EXPECT_TRUE(m_sink->counts.empty());

    Add("old");
    m_sink->counts.clear();
    const CWarningInfoList two{{"a", 0}, {"b", 2}};
    EXPECT_EQ(m_warnings->SetWarnings(&two), S_OK);
    // Replacing the list empties it first, then adds entry by entry: 0 for the cleared "old", then
    // 1 and 2.
    EXPECT_EQ(m_sink->counts, (std::vector<long>{0, 1, 2}));
    CWarningInfoList* got = nullptr;
    ASSERT_EQ(m_warnings->GetWarnings(&got), S_OK);
    std::unique_ptr<CWarningInfoList> owned(got);
    ASSERT_EQ(got->size(), 2u);
    EXPECT_EQ(got->front().text, "a");
    EXPECT_EQ(got->back().style, 2);
    // The copy is the caller's: handing it back adds to ours.
    EXPECT_EQ(m_warnings->AddWarnings(got), S_OK);
    EXPECT_EQ(m_sink->counts.back(), 4);

    EXPECT_EQ(m_warnings->ClearWarnings(), S_OK);
    EXPECT_EQ(m_sink->counts.back(), 0);
    ASSERT_EQ(m_warnings->GetWarnings(&got), S_OK);
    // got now points to a second list; the reset frees the first one and takes this one over.
    owned.reset(got);
    EXPECT_TRUE(got->empty());
    // Starts as TRUE so that a call which left the value untouched would fail the check.
    BOOL has = TRUE;
    m_warnings->HasUnshownWarnings(&has);
    EXPECT_FALSE(has);
    // Cleared before their pop-ups: none opens.
    EXPECT_EQ(NextPopup(3), "");
}

TEST_F(AlertBoxTest, ASinkThatUnadvisesWhileCalledIsSafe)
{
    CComPtr<CCountSink> second;
    second.Attach(new CCountSink);
    DWORD cookie = 0;
    ASSERT_EQ(m_warnings->Advise(second, &cookie), S_OK);
    // The first sink removes the second in the middle of a round of calls. The second still hears
    // the 1 of that round, but not the 2 that follows for "y".
    m_sink->onCount = [&](long) { m_warnings->Unadvise(cookie); };
    Add("x");
    Add("y");
    EXPECT_EQ(m_sink->counts, (std::vector<long>{1, 2}));
    EXPECT_EQ(second->counts, (std::vector<long>{1}));   // called once, in the round it went
}

TEST_F(AlertBoxTest, ReleasingTheObjectTakesItsPopup)
{
    Add("going");
    ASSERT_EQ(NextPopup(), "going");
    // This is the test's only reference to the object, so the pop-up must be gone on return,
    // before the clock moves.
    m_warnings.Release();
    EXPECT_EQ(GetOpenPopup(), nullptr);
    Wait(1000);   // no timer of the gone object runs
}

}  // namespace
