// The desktop's calendar alarms and reminders offscreen, on a manual clock:
// an alarm comes at its time through the idle check (the window comes
// forward, the calendar becomes current, the tray icon goes up and beeps,
// the status bar names the task) and a click on the icon turns it off; a
// reminder falls due; typing is noted; closing the file takes the icon
// down; the mail of a task that the program cannot send is told; an alarm's
// sound file is played when it is a WAV file; the tray icon's model on its
// own.
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"
#include "host/quillbox/CalendarDesk.h"
#include "host/quillbox/MainFrame.h"
#include "selector/SelectorWidget.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/framewnd.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "plaintools/StringResources.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Kind = ui::CHeadlessSoundPlayer::Kind;

COleDateTime At(int hour, int minute, int second = 0)
{
    return COleDateTime(2026, 3, 2, hour, minute, second);
}

class CalendarDesk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        SetNow(8, 0);
        ASSERT_TRUE(m_app.InitInstance());
        ASSERT_NE(m_app.GetDataFile(), nullptr);
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
        ASSERT_NE(m_pWindow, nullptr);
        ASSERT_NE(Desk(), nullptr);
        CCalendarManager::s_nPendingBeeps = 0;
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        CCalendarManager::s_nPendingBeeps = 0;
    }

    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    quillbox::CCalendarDesk* Desk() const { return Frame()->GetCalendarDesk(); }
    CQBX& Document() const { return m_app.GetDataFile()->GetDocument(); }
    void SetNow(int hour, int minute, int second = 0)
    {
        m_Clock.SetUtcTicks(timetest::UtcTicks(2026, 3, 2, hour, minute, second));
    }
    // Lets the milliseconds pass on the manual clock and the desktop's loop
    // handle what became due.
    void Pass(std::uint64_t ms)
    {
        m_Clock.Advance(ms);   // the wall clock moves with it
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        QCoreApplication::processEvents();
    }
    CCalendarTaskNode* FileTask(const COleDateTime& begin, const std::string& note)
    {
        CCalendarNode* pCalendar = Document().GetMainCalendar(true);
        EXPECT_NE(pCalendar, nullptr);
        CTask task(begin, begin + COleDateTimeSpan(0, 0, 30, 0), note, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        task.SetAlarm(true);
        return pCalendar ? pCalendar->InsertTask(task) : nullptr;
    }
    CTask* TaskOf(const CQBXID& id)
    {
        CTask* pTask = nullptr;
        CCalendarNode* pCalendar = nullptr;
        Document().GetCalendarManager().ID2Task(id, pTask, pCalendar);
        return pTask;
    }
    std::string StatusText() const
    {
        auto* bar = m_pWindow->findChild<QStatusBar*>();
        if (!bar)
            return "?";
        for (QLabel* label : bar->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                return label->text().toStdString();
        }
        return bar->currentMessage().toStdString();
    }
    int Aliases(const std::string& name) const
    {
        int n = 0;
        for (const auto& record : Desk()->GetSoundPlayer().GetRecords())
            n += record.kind == Kind::Alias && record.name == name && record.played;
        return n;
    }
    // The text of a shown message that holds the words; empty when none.
    std::string ShownMessage(const std::string& words) const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != "qbxPopup" || !widget->isVisible())
                continue;
            auto* label = widget->findChild<QLabel*>("qbxPopupText");
            const std::string text = label ? label->text().toStdString() : std::string();
            if (text.find(words) != std::string::npos)
                return text;
        }
        return {};
    }

    // The clock and the zone come before the program, whose timers run on it.
    timetest::CScopedTimeZone m_Zone {"UTC"};
    wintypes::CScopedManualClock m_Clock;
    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(CalendarDesk, AnAlarmComesAtItsTimeAndAClickOnTheIconTurnsItOff)
{
    const CQBXID id = FileTask(At(9, 0), "Standup")->GetID();
    CCalendarNode* pCalendar = Document().GetMainCalendar();
    ASSERT_NE(pCalendar, nullptr);
    m_pWindow->showMinimized();
    SetNow(8, 59, 50);
    for (int i = 0; i < 5; ++i)
        Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    // Ten seconds before its time nothing has come.
    EXPECT_FALSE(Document().GetCalendarManager().IsAlarm());
    EXPECT_FALSE(Desk()->GetTray().IsShown());

    SetNow(9, 0, 1);
    Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Desk()->GetTray().IsShown(); }));
    EXPECT_EQ(Document().GetCalendarManager().GetAlarmTaskID(), id);
    EXPECT_EQ(Desk()->GetTray().GetTip(), CCalendarManager::kAlarmTip);
    // The show option (on by default) brought the window forward and made
    // the calendar current; the blink option blinked.
    EXPECT_FALSE(m_pWindow->isMinimized());
    EXPECT_EQ(Desk()->GetBlinkCount(), 1);
    CQBXID current;
    ASSERT_TRUE(Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(current));
    EXPECT_EQ(current, pCalendar->GetID());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return StatusText() == "Alarm: Standup"; })) << StatusText();

    // The default sound "3": one system beep per period of the icon, three in all.
    for (int i = 0; i < 6; ++i)
        Pass(500);
    EXPECT_EQ(Aliases("SystemExclamation"), 3);
    EXPECT_GE(Desk()->GetTray().GetPhase(), 6);

    Desk()->GetTray().Click();
    EXPECT_FALSE(Desk()->GetTray().IsShown());
    EXPECT_FALSE(Document().GetCalendarManager().IsAlarm());
    ASSERT_NE(TaskOf(id), nullptr);
    EXPECT_FALSE(TaskOf(id)->GetAlarm());   // a simple task: off for good
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return StatusText() == LoadStringA(AFX_IDS_IDLEMESSAGE); }))
        << StatusText();
    // Nothing comes again.
    SetNow(9, 5);
    for (int i = 0; i < 40; ++i)
        Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    EXPECT_FALSE(Desk()->GetTray().IsShown());
    EXPECT_EQ(Aliases("SystemExclamation"), 3);
}

TEST_F(CalendarDesk, TheIconsMenuSnoozesTheAlarmForFiveMinutesOrStopsIt)
{
    const CQBXID id = FileTask(At(9, 0), "Standup")->GetID();
    SetNow(9, 0, 1);
    Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Desk()->GetTray().IsShown(); }));
    EXPECT_EQ(Desk()->GetTray().GetMenuTexts(), (std::vector<std::string>{"Snooze 5 Minutes", "Stop Alarm"}));

    Desk()->GetTray().ChooseFromMenu(0);
    EXPECT_FALSE(Document().GetCalendarManager().IsAlarm());
    EXPECT_FALSE(Desk()->GetTray().IsShown());
    ASSERT_NE(TaskOf(id), nullptr);
    EXPECT_TRUE(TaskOf(id)->GetAlarm()) << "snoozed, not turned off";
    SetNow(9, 4, 30);
    for (int i = 0; i < 15; ++i)
        Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    EXPECT_FALSE(Desk()->GetTray().IsShown()) << "not before its five minutes";
    SetNow(9, 5, 20);
    for (int i = 0; i < 15 && !Desk()->GetTray().IsShown(); ++i)
        Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    ASSERT_TRUE(Desk()->GetTray().IsShown()) << "again after five minutes";
    EXPECT_EQ(Document().GetCalendarManager().GetAlarmTaskID(), id);

    Desk()->GetTray().ChooseFromMenu(1);
    EXPECT_FALSE(Document().GetCalendarManager().IsAlarm());
    EXPECT_FALSE(Desk()->GetTray().IsShown());
}

// A sound file of the row's kind in a fresh folder: its path.
enum class SoundFile { Wave, OtherFormat, TooShort, Missing, Folder };

std::string MakeSoundFile(SoundFile kind)
{
    const std::string path = testsupport::MakeTempFolder("alarmsound") + "/alarm.wav";
    std::string bytes;
    auto le = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    switch (kind) {
    case SoundFile::Wave:
        // A tenth of a second of 8-bit mono silence at 8000 Hz.
        bytes = "RIFF";
        le(36 + 800, 4);
        bytes += "WAVEfmt ";
        le(16, 4);
        le(1, 2);
        le(1, 2);
        le(8000, 4);
        le(8000, 4);
        le(1, 2);
        le(8, 2);
        bytes += "data";
        le(800, 4);
        bytes.append(800, static_cast<char>(0x80));
        break;
    case SoundFile::OtherFormat: {
        static const char kMp3[] = "ID3\x04\0\0\0\0\0\0 an mp3 named .wav";
        bytes.assign(kMp3, sizeof kMp3 - 1);
        break;
    }
    case SoundFile::TooShort:
        bytes = "RIFF";
        break;
    case SoundFile::Missing:
        return path;
    case SoundFile::Folder:
        std::filesystem::create_directory(path);
        return path;
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct SoundCase {
    const char* name;
    SoundFile file;
    bool played;
};

class CalendarDeskSound : public CalendarDesk, public ::testing::WithParamInterface<SoundCase> {};

// The alarm's sound file reaches the player as the calendar manager plays
// it; what the effect cannot take is refused at once, so that the manager
// beeps instead.
TEST_P(CalendarDeskSound, AWaveFileIsPlayedAndAnythingElseRefused)
{
    const std::string path = MakeSoundFile(GetParam().file);
    EXPECT_EQ(PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT | SND_FILENAME) != FALSE,
              GetParam().played);
    const auto records = Desk()->GetSoundPlayer().GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().kind, Kind::File);
    EXPECT_EQ(records.back().name, path);
    EXPECT_EQ(records.back().played, GetParam().played);
    EXPECT_EQ(Desk()->GetSoundPlayer().GetFilePlayer().GetSource().toStdString(),
              GetParam().played ? path : std::string());
}

INSTANTIATE_TEST_SUITE_P(Files, CalendarDeskSound,
                         ::testing::Values(SoundCase {"AWaveFile", SoundFile::Wave, true},
                                           SoundCase {"AnotherFormatNamedWav", SoundFile::OtherFormat, false},
                                           SoundCase {"TooShortForAHeader", SoundFile::TooShort, false},
                                           SoundCase {"Missing", SoundFile::Missing, false},
                                           SoundCase {"AFolder", SoundFile::Folder, false}),
                         RowName<SoundCase>);

TEST_F(CalendarDesk, ASoundFilePlayedFromAnotherThreadStartsOnTheWindowsThread)
{
    const std::string path = MakeSoundFile(SoundFile::Wave);
    bool bAnswer = false;
    std::thread other([&] { bAnswer = PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME) != FALSE; });
    other.join();
    EXPECT_TRUE(bAnswer);
    EXPECT_TRUE(Desk()->GetSoundPlayer().GetFilePlayer().GetSource().isEmpty()) << "not on the caller's thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(Desk()->GetSoundPlayer().GetFilePlayer().GetSource().toStdString(), path);
}

TEST_F(CalendarDesk, AReminderFallsDueOnIdle)
{
    auto* topic = dynamic_cast<CElement*>(Document().CreateNode(NT_TOPIC, true));
    ASSERT_NE(topic, nullptr);
    topic->SetCaption("Call the bank");
    m_app.GetDataFile()->GetFileItem()->AddNode(topic);
    ASSERT_TRUE(Document().GetTicklerManager().SetTicklerTime(topic->GetID(), At(10, 0)));
    SetNow(9, 59, 58);
    Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    EXPECT_TRUE(Document().GetTicklerManager().HaveTickler(topic->GetID()));
    SetNow(10, 0, 1);
    Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    EXPECT_FALSE(Document().GetTicklerManager().HaveTickler(topic->GetID()));
    EXPECT_EQ(topic->GetTodoLevel(), 2);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !ShownMessage("Call the bank").empty(); }));
    EXPECT_EQ(ShownMessage("Call the bank"), "Tickler alarm:\"Call the bank\"");
}

TEST_F(CalendarDesk, AKeyPressIsTheDocumentsLastTyping)
{
    SetNow(11, 30, 15);
    QTest::keyClick(m_pWindow, Qt::Key_A);
    const COleDateTime& typed = Document().GetWhenLastKeyPressed();
    ASSERT_EQ(typed.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(typed, At(11, 30, 15));
}

TEST_F(CalendarDesk, ClosingTheFileTakesTheAlarmsIconDown)
{
    FileTask(At(9, 0), "Standup");
    SetNow(9, 1);
    Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return Desk()->GetTray().IsShown(); }));
    m_app.CloseDataFile();
    Frame()->ShowDataFile();
    EXPECT_FALSE(Desk()->GetTray().IsShown());
    EXPECT_EQ(Desk()->GetDocument(), nullptr);
    // The icon's periods and the idle check go on with nothing to do.
    for (int i = 0; i < 5; ++i)
        Pass(quillbox::CCalendarDesk::kIdlePeriodMs);
    EXPECT_FALSE(Desk()->GetTray().IsShown());
}

TEST_F(CalendarDesk, TheMailOfATaskThatCannotBeSentIsTold)
{
    CSimpleMailRequest request {"boss@example.org", "Quillbox task: Standup", "Standup\r"};
    SendMessage(Frame()->GetSafeHwnd(), CCalendarManager::SendSimpleMailMessage(), reinterpret_cast<WPARAM>(&request),
                0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !ShownMessage("boss@example.org").empty(); }));
    EXPECT_NE(ShownMessage("boss@example.org").find("was not sent"), std::string::npos)
        << ShownMessage("boss@example.org");
}

// ---- The tray icon's model ----------------------------------------------------------------------

LONG g_nCalls = 0;
std::vector<WPARAM> g_phases;
LRESULT CountingCallback(WPARAM phase, LPARAM state, LONG* pCounter)
{
    ++g_nCalls;
    g_phases.push_back(phase);
    if (state == 0 && pCounter && *pCounter > 0)
        --*pCounter;
    return 1;
}

TEST(AlarmTray, CallsItsCallbackEveryPeriodWhileUpAndTakesClicksOnlyThen)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    wintypes::CScopedManualClock clock;
    g_nCalls = 0;
    g_phases.clear();
    int clicks = 0;
    quillbox::CAlarmTray tray([&] { ++clicks; });
    tray.Click();
    EXPECT_EQ(clicks, 0);
    LONG counter = 2;
    tray.Set(500, CountingCallback, &counter, "tip");
    EXPECT_TRUE(tray.IsShown());
    EXPECT_EQ(tray.GetTip(), "tip");
    for (int i = 0; i < 4; ++i) {
        clock.Advance(500);
        wintypes::PumpMessages();
    }
    EXPECT_EQ(g_nCalls, 4);
    EXPECT_EQ(g_phases, (std::vector<WPARAM> {1, 2, 3, 4}));
    EXPECT_EQ(counter, 0);
    tray.Click();
    EXPECT_EQ(clicks, 1);

    tray.Set(500, nullptr, nullptr, "tip");
    EXPECT_FALSE(tray.IsShown());
    for (int i = 0; i < 4; ++i) {
        clock.Advance(500);
        wintypes::PumpMessages();
    }
    EXPECT_EQ(g_nCalls, 4);
    tray.Click();
    EXPECT_EQ(clicks, 1);
    // Up again: the phases count anew.
    tray.Set(500, CountingCallback, &counter, "tip");
    clock.Advance(500);
    wintypes::PumpMessages();
    EXPECT_EQ(g_phases.back(), 1u);
}

// Qt Multimedia's audio system, once an effect has played, can hang in its
// global teardown after main() on a busy machine (seen after every test had
// passed). The program ends here, its result printed and its folders gone,
// without that teardown.
class EndWithoutGlobalTeardown : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        // The last listener added hears the end first: the summary is
        // printed here, before the end.
        if (auto* pPrinter = ::testing::UnitTest::GetInstance()->listeners().default_result_printer())
            pPrinter->OnTestProgramEnd(unit);
        std::fflush(nullptr);
        if (!std::getenv("QBX_KEEP_TEST_FOLDERS")) {
            std::error_code ignored;
            std::filesystem::remove_all(testsupport::GetTestRoot(), ignored);
        }
        std::_Exit(unit.Passed() ? 0 : 1);
    }
};

const bool g_bEndsWithoutGlobalTeardown = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndWithoutGlobalTeardown);
    return true;
}();

}  // namespace
