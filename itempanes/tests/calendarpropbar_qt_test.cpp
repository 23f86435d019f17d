// The calendar frame's property bar on the Qt face, offscreen: each item
// chosen in its drop-down list (as a user picks it) writes its option and
// reaches the planner and the calendar bar; working hours that would cross
// are refused and the old time shows again; the view's own commands show in
// the bar; the bar's command hides it for the next window on the calendar.
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarPropertyBar.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/tests/calendar_file.h"
#include "itempanes/tests/canvas_dc.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/comboex.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using EProperty = CCalendarPropertyBar::EProperty;

// The window's container: a click into the window activates it there.
class CContainer : public CWnd, public IElementContainer {
public:
    // The host does not scroll, so the origin stays at zero. Activating and scrolling into view
    // have nothing to do with a single window, hence the two empty bodies.
    POINT GetScrollOrigin() const override { return POINT{0, 0}; }
    void ActivateWindow(CElementWnd*) override {}
    void EnsureVisible(CElementWnd*) override {}
};

// Sets up a document file with one calendar, options at their defaults and a visible host window.
// The calendar window itself is left to Open, so a test can first change the options or the view
// data it should start with.
class PropertyBarFixture : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because Qt needs its application object before
    // any widget is made.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    void SetUp() override
    {
        ASSERT_TRUE(m_File.Create("props", "props.qbx"));
        m_pCalendar = m_File.MakeCalendar("Home");
        ASSERT_NE(m_pCalendar, nullptr);
        m_Options.SetDefaults();
        // Installs the fixture's options as the ones the calendar code reads through
        // GetCalendarOptions. A test can therefore change m_Options directly before Open and check
        // it directly after a choice.
        SetCalendarOptions(&m_Options);
        ASSERT_TRUE(m_Host.CreateEx(0, WS_POPUP, "Calendars", CRect(0, 0, 1000, 820), nullptr, 0));
        QWidget* host = uiqt::GetWidget(m_Host);
        ASSERT_NE(host, nullptr);
        host->show();
        // The host must really be shown: a child counts as visible only when its parents are, and
        // Choose finds the drop-down list by its visibility.
        ASSERT_TRUE(testsupport::RunQtUntil([host] { return host->isVisible(); }));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, so the handle is checked as well as the
        // pointer. The calendar window goes before its host, and the options go last, since
        // closing windows may still read them.
        if (m_pWnd && m_pWnd->GetSafeHwnd())
            m_pWnd->DestroyWindow();
        m_pWnd.reset();
        if (m_Host.GetSafeHwnd())
            m_Host.DestroyWindow();
        // m_Options dies with the fixture, and a pointer left installed would dangle into the next
        // test.
        SetCalendarOptions(nullptr);
    }

    // A window on the calendar with the options as they now are.
    void Open()
    {
        // The old window is closed before the new one is made. Closing stores the state of its
        // bars, and the new window can only start from that state in this order.
        if (m_pWnd && m_pWnd->GetSafeHwnd())
            m_pWnd->DestroyWindow();
        m_pWnd = std::make_unique<CCalendarWnd>();
        m_pWnd->SetNode(m_pCalendar);
        m_pWnd->SetContainer(&m_Host);
        // A failed ASSERT returns from Open alone, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a missing frame.
        ASSERT_TRUE(m_pWnd->Create(WS_CHILD | WS_VISIBLE, 0, CRect(0, 0, 980, 800), &m_Host, 100));
        ASSERT_NE(m_pWnd->GetCalendarFrame(), nullptr);
        QApplication::processEvents();
    }
    // Valid only after Open has succeeded; the helpers below go through the same unchecked
    // pointers.
    CCalendarFrame& Frame() { return *m_pWnd->GetCalendarFrame(); }
    CCalendarPropertyBar& Bar() { return Frame().GetPropertyBar(); }
    CBCGPCalendarCtrl& Planner() { return m_pWnd->GetCalendarView()->GetCalendarCtrl(); }
    CBCGPProp& Prop(EProperty id)
    {
        CBCGPProp* prop = Bar().FindProperty(id);
        // Throwing lets the callers work with a reference. GoogleTest reports the exception as a
        // failure of the test, with the number of the property.
        if (!prop)
            throw std::logic_error("no property " + std::to_string(id));
        return *prop;
    }
    std::string Shown(EProperty id) { return Prop(id).FormatProperty(); }

    // Clicks the item's value and picks the text in the drop-down list that
    // shows, as a user does; false when no list shows or it lacks the text.
    bool Choose(EProperty id, const std::string& text)
    {
        CBCGPPropList& list = Bar().GetPropList();
        CBCGPProp& prop = Prop(id);
        // Starts with nothing selected, so the click below always begins a new edit, even on the
        // item that was chosen last.
        list.SetCurSel(nullptr);
        // Scrolling moves the rows, so the rectangle is read only after this call.
        list.EnsureVisible(&prop, TRUE);
        QWidget* widget = uiqt::GetWidget(list);
        if (!widget)
            return false;
        CRect row = prop.GetRect();
        // The middle of the value column, not of the whole row: with a name column of 100 and a
        // right edge of 300 the click lands at x 200. A click on the name would not be one on the
        // value.
        const QPoint value((list.GetPropertyColumnWidth() + row.right) / 2, (row.top + row.bottom) / 2);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, value);
        QApplication::processEvents();
        QComboBox* combo = nullptr;
        // Looks for the box that is showing, as hidden boxes may also be among the children;
        // should several show, the last one found is taken.
        for (QComboBox* found : widget->findChildren<QComboBox*>())
            if (found->isVisible())
                combo = found;
        if (!combo)
            return false;
        // findText answers -1 for a text that is not in the list, which becomes the false the
        // caller asserts on.
        const int index = combo->findText(QString::fromStdString(text));
        if (index < 0)
            return false;
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user. The signal is therefore sent by hand, after the index, so that a listener
        // already finds the new text.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QApplication::processEvents();
        // Leaving the item ends its editing.
        list.SetCurSel(nullptr);
        QApplication::processEvents();
        return true;
    }
    // The stored state belongs to the document and is looked up by the calendar's id, so it
    // outlives the windows. The result may be null, which is why the test that uses it asserts
    // that first.
    CCalendarViewData* ViewData()
    {
        return m_pCalendar->GetQBX()->GetViewDataManager().GetCalendarViewData().GetViewData(m_pCalendar->GetID());
    }

    // Members are destroyed in reverse order, so the face, declared first, outlives the host and
    // the calendar window, and so do the file and the options.
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    calendartest::CCalendarFile m_File;
    CCalendarNode* m_pCalendar = nullptr;
    CCalendarOptions m_Options;
    CContainer m_Host;
    std::unique_ptr<CCalendarWnd> m_pWnd;
};

// ---- Every item as a row --------------------------------------------------------------------

struct ItemRow {
    const char* name;
    // The options before the window opens.
    std::function<void(CCalendarOptions&)> before;
    EProperty id;
    // The text chosen; null: the day name of Sunday.
    const char* text;
    // Asked twice: it must be false before the choice and true after it.
    std::function<bool(const CCalendarOptions&)> written;
    // What the planner or the calendar bar show afterwards.
    std::function<bool(CBCGPCalendarCtrl&, CCalendarFrame&)> reached;
};

// GoogleTest finds this by its name and argument type and prints the row's name in a failure,
// where it would otherwise dump the bytes of the structure.
void PrintTo(const ItemRow& row, std::ostream* out) { *out << row.name; }

// As a COLORREF the bytes are blue BC, green EC, red D5. In decimal this is 188 * 65536 + 236 *
// 256 + 213 = 12381397, the text the colour list offers for it.
constexpr COLORREF kMint = 0x00BCECD5;

// Where the default already equals the choice, or the setting belongs to another view, "before"
// moves the options away first. The week rows open the week view; the month rows need nothing, as
// month is the default. The text "-16777216" is 0xFF000000 read as a signed 32-bit number and
// stands for the default colour, so the planner must then show something other than the white set
// before.
const ItemRow kItemRows[] = {
    {"ViewDay", nullptr, CCalendarPropertyBar::ePlannerType, "Day",
     [](const CCalendarOptions& o) { return o.GetPlannerType() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetType() == 0; }},
    {"ViewWorkWeek", nullptr, CCalendarPropertyBar::ePlannerType, "Work Week",
     [](const CCalendarOptions& o) { return o.GetPlannerType() == 1; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetType() == 1; }},
    {"BackColor", nullptr, CCalendarPropertyBar::eBackColor, "12381397",
     [](const CCalendarOptions& o) { return o.GetBackColor() == kMint; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetBackgroundColor() == kMint; }},
    {"BackColorDefault", [](CCalendarOptions& o) { o.SetBackColor(0x00FFFFFF); }, CCalendarPropertyBar::eBackColor,
     "-16777216", [](const CCalendarOptions& o) { return o.GetBackColor() == 0xFF000000u; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetBackgroundColor() != 0x00FFFFFF; }},
    // The view clears the reload flag the choice raised once it reloaded.
    {"ImagesDefault", nullptr, CCalendarPropertyBar::eImages, "Default",
     [](const CCalendarOptions& o) { return o.GetDefaultImages() == 1; },
     [](CBCGPCalendarCtrl&, CCalendarFrame&) { return GetCalendarOptions()->GetCustomImages() == 0; }},
    {"ClockIconsDefault", nullptr, CCalendarPropertyBar::eClockIcons, "Default",
     [](const CCalendarOptions& o) { return o.GetDefaultClockIcons() == 1; },
     [](CBCGPCalendarCtrl&, CCalendarFrame&) { return GetCalendarOptions()->GetCustomClockIcons() == 0; }},
    {"ToolTipsNo", nullptr, CCalendarPropertyBar::eShowToolTip, "No",
     [](const CCalendarOptions& o) { return o.GetShowToolTip() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetShowToolTip() == 0; }},
    {"ToolTipsCustom", [](CCalendarOptions& o) { o.SetShowToolTip(1); }, CCalendarPropertyBar::eShowToolTip,
     "Custom", [](const CCalendarOptions& o) { return o.GetShowToolTip() == 2; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetShowToolTip() == 2; }},
    // Sunday first switches the weekend compression off as well.
    {"FirstDaySunday", nullptr, CCalendarPropertyBar::eFirstDayOfWeek, nullptr,
     [](const CCalendarOptions& o) { return o.GetFirstDayOfWeek() == 0 && o.GetCompressWeekend() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame& f) {
         // The planner and the small calendar beside it keep their own first day, so both have to
         // be asked; updating only one would leave the two out of step.
         return p.GetFirstDayOfWeek() == 0 && f.GetCalendarBar().GetFirstDayOfWeek() == 0;
     }},
    {"FirstDaySystem", [](CCalendarOptions& o) { o.SetFirstDayOfWeek(3); }, CCalendarPropertyBar::eFirstDayOfWeek,
     "System default",
     [](const CCalendarOptions& o) { return o.GetFirstDayOfWeek() == -1 && o.GetCompressWeekend() == 1; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame& f) {
         // The option stores -1, but the controls get the day it resolves to. That day depends on
         // the machine's settings, so it is asked for and not written down.
         const int system = CBCGPPlannerManagerCtrl::GetSystemFirstDayOfWeek();
         return p.GetFirstDayOfWeek() == system && f.GetCalendarBar().GetFirstDayOfWeek() == system;
     }},
    {"TimeScale15", [](CCalendarOptions& o) { o.SetPlannerType(0); }, CCalendarPropertyBar::eTimeScale, "15",
     [](const CCalendarOptions& o) { return o.GetDayTimeDelta() == 3; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.GetTimeDelta() == 3; }},
    {"WeekEndTimeOff", [](CCalendarOptions& o) { o.SetPlannerType(2); }, CCalendarPropertyBar::eWeekTimeFinish,
     "False", [](const CCalendarOptions& o) { return o.GetWeekDrawTimeFinish() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return !p.IsDrawTimeFinish(); }},
    {"WeekClocksOn", [](CCalendarOptions& o) { o.SetPlannerType(2); }, CCalendarPropertyBar::eWeekTimeIcons, "True",
     [](const CCalendarOptions& o) { return o.GetWeekDrawTimeIcons() == 1; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.IsDrawTimeAsIcons() != FALSE; }},
    {"MonthEndTimeOff", nullptr, CCalendarPropertyBar::eMonthTimeFinish, "False",
     [](const CCalendarOptions& o) { return o.GetMonthDrawTimeFinish() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return !p.IsDrawTimeFinish(); }},
    {"MonthClocksOn", nullptr, CCalendarPropertyBar::eMonthTimeIcons, "True",
     [](const CCalendarOptions& o) { return o.GetMonthDrawTimeIcons() == 1; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return p.IsDrawTimeAsIcons() != FALSE; }},
    {"CompressWeekendOff", nullptr, CCalendarPropertyBar::eCompressWeekend, "False",
     [](const CCalendarOptions& o) { return o.GetCompressWeekend() == 0; },
     [](CBCGPCalendarCtrl& p, CCalendarFrame&) { return !p.IsCompressWeekend(); }},
    // Our date grid has no week numbers or gradient caption: the options only.
    {"WeekNumbersOff", nullptr, CCalendarPropertyBar::eWeekNumbers, "False",
     [](const CCalendarOptions& o) { return o.GetWeekNumbers() == 0; }, nullptr},
    {"GradientFillOn", nullptr, CCalendarPropertyBar::eGradientFill, "True",
     [](const CCalendarOptions& o) { return o.GetGradientFill() == 1; }, nullptr},
};

// Adds the rows to the shared fixture; each row gets a new file, new options and a new window, so
// no row sees what another has chosen.
class PropertyBarItems : public PropertyBarFixture, public ::testing::WithParamInterface<ItemRow> {};

TEST_P(PropertyBarItems, AChoiceWritesItsOptionAndReachesThePlanner)
{
    const ItemRow& row = GetParam();
    // Has to come before Open, because the window takes the options over while it is being
    // created.
    if (row.before)
        row.before(m_Options);
    ASSERT_NO_FATAL_FAILURE(Open());
    // Sunday stands at index 1 of the names although its option value is 0: the list has eight
    // entries and the stored day is one less than its place.
    const std::string text = row.text ? row.text : CCalendarPropertyBar::DayNames()[1];
    // Guards the row itself. If the option already had the wanted value, the checks below would
    // pass even if the choice did nothing.
    ASSERT_FALSE(row.written(m_Options)) << "the row must change something";
    ASSERT_TRUE(Choose(row.id, text));
    EXPECT_TRUE(row.written(m_Options));
    EXPECT_EQ(Shown(row.id), text);
    // A row without this function ends at the option, because nothing on the planner or the
    // calendar bar would show the change.
    if (row.reached) {
        EXPECT_TRUE(row.reached(Planner(), Frame()));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PropertyBarItems, ::testing::ValuesIn(kItemRows),
                         [](const ::testing::TestParamInfo<ItemRow>& info) { return std::string(info.param.name); });

// ---- The rest -------------------------------------------------------------------------------

using PropertyBar = PropertyBarFixture;

TEST_F(PropertyBar, ItemsStandInTheOrderAndGroupsOfTheOptions)
{
    m_Options.SetBackColor(kMint);
    m_Options.SetShowToolTip(7);
    ASSERT_NO_FATAL_FAILURE(Open());
    CBCGPPropList& list = Bar().GetPropList();
    std::vector<std::string> names;
    // Only the top level is counted here. "Working interval" is missing from the expected names
    // because it lies inside "Work week", as the parent checks below show.
    for (int i = 0; i < list.GetPropertyCount(); ++i)
        names.push_back(list.GetProperty(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"View", "Background color", "Images", "Clock icons", "Show ToolTips",
                                               "Work week", "Day view", "Week view", "Month view", "Calendar"}));
    EXPECT_EQ(Prop(CCalendarPropertyBar::eWorkEnd).GetParent()->GetName(), "Working interval");
    EXPECT_EQ(Prop(CCalendarPropertyBar::eWorkEnd).GetParent()->GetParent()->GetName(), "Work week");
    EXPECT_EQ(Prop(CCalendarPropertyBar::eGradientFill).GetParent()->GetName(), "Calendar");
    EXPECT_EQ(Shown(CCalendarPropertyBar::ePlannerType), "Month");
    EXPECT_EQ(Shown(CCalendarPropertyBar::eShowToolTip), "Custom") << "any value above 2";
    EXPECT_EQ(Shown(CCalendarPropertyBar::eFirstDayOfWeek), "System default");
    // Thirteen entries, so the valid indexes are 0 to 12, with the default colour first.
    EXPECT_EQ(Prop(CCalendarPropertyBar::eBackColor).GetOptionCount(), 13);
    EXPECT_STREQ(Prop(CCalendarPropertyBar::eBackColor).GetOption(0), "-16777216");
    EXPECT_EQ(CCalendarPropertyBar::DayNames().size(), 8u);
    // One text for each half hour of the day. Index 17 is 17 * 30 = 510 minutes, which is 08:30;
    // the ASSERT protects that access.
    ASSERT_EQ(CCalendarPropertyBar::TimeTexts().size(), 48u);
    EXPECT_EQ(CCalendarPropertyBar::TimeTexts()[17], "08:30");
    // The chosen colour fills the value; the description names the item.
    CBCGPPropList& props = Bar().GetPropList();
    props.SetCurSel(&Prop(CCalendarPropertyBar::eBackColor));
    QWidget* widget = uiqt::GetWidget(props);
    ASSERT_NE(widget, nullptr);
    QApplication::processEvents();
    // The picture is that of the list widget, so the row's rectangle can be used for its pixels
    // directly. The loop begins behind the name column and looks at the value alone.
    const QImage image = widget->grab().toImage();
    const CRect row = Prop(CCalendarPropertyBar::eBackColor).GetRect();
    int mint = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = props.GetPropertyColumnWidth(); x < row.right; ++x)
            mint += image.pixel(x, y) == qRgb(0xD5, 0xEC, 0xBC);
    // A third of the value's area is asked for and not all of it, which leaves room for the text
    // and the frame.
    EXPECT_GT(mint, (row.right - props.GetPropertyColumnWidth()) * row.Height() / 3);
    // The folder may not exist yet, and saving a picture does not create it.
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    QWidget* frame = uiqt::GetWidget(Frame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/calendar_property_bar.png")));
}

TEST_F(PropertyBar, WorkingHoursThatWouldCrossAreRefusedAndTheOldTimeShows)
{
    // Working hours are written as hour and minutes around the decimal point: 7.30 is half past
    // seven, not seven hours and 0.3 of an hour.
    m_Options.SetWorkHourFirst(7.30);
    m_Options.SetWorkHourLast(15.00);
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto hours = [this] { return std::make_pair(m_Options.GetWorkHourFirst(), m_Options.GetWorkHourLast()); };
    // Each step gives the choice, the hours expected after it and the text the item must show. A
    // refused choice repeats the hours of the step before.
    struct Step {
        EProperty id;
        const char* text;
        double first, last;
        const char* shown;
    };
    // The steps build on one another and must keep their order. A start of 15:00 is refused
    // because it equals the end, 19:30 because it lies after it, and 14:30 passes. An end of 14:30
    // then equals the new start and is refused, as is 06:00. Midnight as a start is accepted, so
    // zero counts as a real time.
    const Step steps[] = {
        {CCalendarPropertyBar::eWorkStart, "15:00", 7.30, 15.00, "07:30"},
        {CCalendarPropertyBar::eWorkStart, "19:30", 7.30, 15.00, "07:30"},
        {CCalendarPropertyBar::eWorkStart, "14:30", 14.30, 15.00, "14:30"},
        {CCalendarPropertyBar::eWorkEnd, "14:30", 14.30, 15.00, "15:00"},
        {CCalendarPropertyBar::eWorkEnd, "06:00", 14.30, 15.00, "15:00"},
        {CCalendarPropertyBar::eWorkEnd, "18:30", 14.30, 18.30, "18:30"},
        {CCalendarPropertyBar::eWorkStart, "00:00", 0.0, 18.30, "00:00"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.id == CCalendarPropertyBar::eWorkStart ? "start " : "end ") + step.text);
        ASSERT_TRUE(Choose(step.id, step.text));
        EXPECT_NEAR(hours().first, step.first, 1e-6);
        EXPECT_NEAR(hours().second, step.last, 1e-6);
        EXPECT_EQ(Shown(step.id), step.shown);
        // The planner is checked after refused steps too: it must keep the old hours and not take
        // over the refused one for a while.
        EXPECT_NEAR(Planner().GetFirstWorkingHour(), step.first, 1e-6);
        EXPECT_NEAR(Planner().GetLastWorkingHour(), step.last, 1e-6);
    }
}

TEST_F(PropertyBar, APartHourShowsAsTheHalfHourAndChoosingItSetsIt)
{
    // 08:15 is not among the half-hour texts, and the item shows the next one, 08:30. The option
    // itself still holds 8.15 at this point.
    m_Options.SetWorkHourFirst(8.15);
    m_Options.SetWorkHourLast(17.00);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Shown(CCalendarPropertyBar::eWorkStart), "08:30");
    EXPECT_EQ(Shown(CCalendarPropertyBar::eWorkEnd), "17:00");
    // The chosen text is the one already shown. It must be written all the same: a check that
    // skips an unchanged text would leave 8.15 in the option.
    ASSERT_TRUE(Choose(CCalendarPropertyBar::eWorkStart, "08:30"));
    EXPECT_NEAR(m_Options.GetWorkHourFirst(), 8.30, 1e-6);
    EXPECT_NEAR(m_Options.GetWorkHourLast(), 17.00, 1e-6);
}

TEST_F(PropertyBar, TheViewsOwnCommandsShowInTheBar)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Sunday first leaves the compression item as it was until the view
    // refreshes the bar.
    ASSERT_TRUE(Choose(CCalendarPropertyBar::eFirstDayOfWeek, CCalendarPropertyBar::DayNames()[1]));
    EXPECT_EQ(m_Options.GetCompressWeekend(), 0);
    // The option is already 0 while the item still reads "True". Choosing the first day changes
    // both options but refreshes only its own item.
    EXPECT_EQ(Shown(CCalendarPropertyBar::eCompressWeekend), "True");
    // The week view's command (43081) through the frame.
    Frame().SendMessage(WM_COMMAND, 43081, 0);
    QApplication::processEvents();
    EXPECT_EQ(Planner().GetType(), 2);
    EXPECT_EQ(m_Options.GetPlannerType(), 2);
    EXPECT_EQ(Shown(CCalendarPropertyBar::ePlannerType), "Week");
    // Changing the view refreshed the whole bar, so the compression item has caught up with the
    // option, and not only the view item.
    EXPECT_EQ(Shown(CCalendarPropertyBar::eCompressWeekend), "False");
}

TEST_F(PropertyBar, ItsCommandHidesItForTheNextWindowAndAutoHideComesBack)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(Bar().IsWindowVisible());
    CRect bar, view;
    Bar().GetWindowRect(&bar);
    m_pWnd->GetCalendarView()->GetWindowRect(&view);
    // GetWindowRect answers in screen coordinates, so the rectangles of different windows can be
    // compared directly.
    EXPECT_LE(view.right, bar.left) << "the view leaves the bar its room";
    CRect calendar;
    Frame().GetCalendarBar().GetWindowRect(&calendar);
    EXPECT_LE(bar.bottom, calendar.top) << "the two bars do not overlap";
    Frame().SendMessage(WM_COMMAND, ID_VIEW_PROPERTIES_BAR, 0);
    EXPECT_FALSE(Bar().IsWindowVisible());
    CRect wider;
    m_pWnd->GetCalendarView()->GetWindowRect(&wider);
    // Hiding the bar has to give its room to the view, which must grow without the window being
    // resized.
    EXPECT_GT(wider.Width(), view.Width());
    // Closes the first window and opens a second one on the same calendar. The hidden state can
    // reach the new window only through the stored view data.
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(Bar().IsWindowVisible()) << "the next window on the calendar";
    ASSERT_NE(ViewData(), nullptr);
    // Switch 1 is the property bar's visibility. As the checks below show, switch 0 goes with the
    // calendar bar and switch 3 with the property bar's auto-hide mode.
    EXPECT_FALSE(ViewData()->m_abSwitches[1]);
    // Closing a window stores its bars' state: set the view data after.
    m_pWnd->DestroyWindow();
    EXPECT_FALSE(ViewData()->m_abSwitches[1]);
    EXPECT_TRUE(ViewData()->m_abSwitches[0]);
    ViewData()->m_abSwitches[1] = true;
    // Set while no window is open, so that closing one cannot overwrite it; the next window must
    // come up in auto-hide mode from this value alone.
    ViewData()->m_abSwitches[3] = true;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(Bar().IsAutoHideMode());
    EXPECT_TRUE(Frame().GetCalendarBar().IsWindowVisible());
    m_pWnd->DestroyWindow();
    EXPECT_TRUE(ViewData()->m_abSwitches[3]) << "kept when the window closes";
}

// ---- The colour item alone ------------------------------------------------------------------

class CListParent : public CWnd {
public:
    int m_nChanges = 0;

protected:
    // Counts the list's change notices and answers them itself, while the other messages take the
    // normal way. The tests can thus tell a changed value from one that was merely looked at.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == BCGM_PROPERTY_CHANGED) {
            ++m_nChanges;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The in-place window the colour item reads, for text no list offers.
class CTypedColorProp : public CColorListProp {
public:
    using CColorListProp::CColorListProp;
    // Opens the protected in-place window to the test, which writes text into it that could not be
    // picked from the list.
    CWnd* InPlace() const { return m_pWndInPlace; }
};

TEST(ColorListProp, ATypedNumberBecomesTheColourButZeroIsIgnored)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    uiqt::CQtFace face;
    CListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "Colours", CRect(0, 0, 300, 200), nullptr, 0));
    CBCGPPropList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_CHILD, CRect(0, 0, 300, 200), &parent, 1));
    auto* prop = new CTypedColorProp("Background color", CColorListProp::kDefaultColor, "Modify background color", 1);
    list.AddProperty(prop);
    // Starts the editing that creates the in-place window. OnUpdateValue reads its text from
    // there, so this must come before the text is set.
    ASSERT_TRUE(list.EditItem(prop));
    ASSERT_NE(prop->InPlace(), nullptr);
    EXPECT_FALSE(prop->InPlace()->IsWindowVisible()) << "only the drop-down list shows";
    // Zero and text that is no number are both ignored: the colour stays, no notice goes out, and
    // OnUpdateValue still answers TRUE. As zero is black in a COLORREF, black cannot be typed in.
    prop->InPlace()->SetWindowText("0");
    EXPECT_TRUE(prop->OnUpdateValue());
    EXPECT_EQ(prop->GetColor(), CColorListProp::kDefaultColor);
    prop->InPlace()->SetWindowText("not a number");
    EXPECT_TRUE(prop->OnUpdateValue());
    EXPECT_EQ(parent.m_nChanges, 0);
    prop->InPlace()->SetWindowText("12381397");
    EXPECT_TRUE(prop->OnUpdateValue());
    EXPECT_EQ(prop->GetColor(), static_cast<LONG>(kMint));
    // One notice in all, for the only text that changed the colour.
    EXPECT_EQ(parent.m_nChanges, 1);
    // Ending the edit takes the in-place window away, so the same call now has nothing to read and
    // answers FALSE.
    list.EndEditItem(FALSE);
    EXPECT_FALSE(prop->OnUpdateValue()) << "no in-place window";
    parent.DestroyWindow();
}

TEST(ColorListProp, TheListDrawsSwatchesAndRefusesAnEntryBeyondIt)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    // The item is here only to supply the colours. It is declared before the box, so it is still
    // there for as long as the box is.
    const CColorListProp prop("Background color", 0, "Modify background color", 1);
    CColorPropComboBox combo(prop.GetColors());
    itempanes_test::CanvasDC canvas(96, 60, 20);
    const HDC dc = canvas.dc;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 60, 20};
    item.itemAction = ODA_DRAWENTIRE;
    // Entry 3 is the mint colour, and the middle of the 60 by 20 entry must show it.
    item.itemID = 3;
    combo.OnDrawItem(&item);
    EXPECT_EQ(::GetPixel(dc, 30, 10), kMint);
    // Drawn over the swatch on the same canvas, so the window colour in the corner shows that the
    // entry clears its background first.
    item.itemID = 0;
    combo.OnDrawItem(&item);
    EXPECT_EQ(::GetPixel(dc, 1, 1), GetSysColor(COLOR_WINDOW));
    // Counts the pixels that differ from the background, leaving out a margin so that a frame does
    // not count as text. Of the 50 * 16 = 800 pixels looked at, more than ten must differ, which
    // allows for different fonts.
    int ink = 0;
    for (int x = 5; x < 55; ++x)
        for (int y = 2; y < 18; ++y)
            ink += ::GetPixel(dc, x, y) != GetSysColor(COLOR_WINDOW);
    EXPECT_GT(ink, 10) << "the text \"Default\"";
    // The entries run from 0 to 12, so 13 is the first index beyond them. The box throws and does
    // not read past the end of its colours.
    item.itemID = 13;
    EXPECT_THROW(combo.OnDrawItem(&item), std::invalid_argument);
}

}  // namespace
