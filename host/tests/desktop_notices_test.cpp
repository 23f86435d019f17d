// Alarms and reminders on a desktop without a tray (offscreen has none) are
// notices of the desktop's notification service: a service of the test's
// own on a private session bus (the whole binary runs under
// dbus-run-session) records them, and plays the user who snoozes or opens
// them. On a manual clock.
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
#include "platform/uiqt/qtface.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "selector/SelectorWnd.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Same day as SetNow uses. SetNow counts in UTC and m_Zone makes UTC the local zone, so At(10, 0)
// and SetNow(10, 0) name the same moment.
COleDateTime At(int hour, int minute, int second = 0)
{
    return COleDateTime(2026, 3, 2, hour, minute, second);
}

// One notification service runs for the whole suite, while each test gets its own application and
// clock. The service is a separate process that writes every call it takes as a JSON line to
// s_record. Tests read that file through Calls and Notice, and answer a notice through Pick.
class DesktopNotices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        // Leaving here keeps s_server null, which SetUp, TearDown and TearDownTestSuite check
        // before they touch the service or the application.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a private session bus (run under dbus-run-session)";
        s_record = testsupport::MakeTempFolder("notices") + "/calls.jsonl";
        s_server = std::make_unique<testsupport::CChildProcess>(
            std::vector<std::string> {QBX_PYTHON3, QBX_NOTIFICATION_SERVER, s_record});
        // The child starts on its own time, so no test may begin before its "ready" line is in the
        // record.
        ASSERT_TRUE(testsupport::RunQtUntil([] { return !Calls("ready").empty(); })) << "the service did not start";
    }
    static void TearDownTestSuite()
    {
        if (s_server) {
            s_server->Kill(SIGTERM);
            s_server->Wait();
            s_server.reset();
        }
    }
    void SetUp() override
    {
        if (!s_server)
            GTEST_SKIP() << "no notification service";
        // Emptied for each test, so that Notice(1) is this test's first notice and the counts of
        // calls start from zero.
        testsupport::WriteFile(s_record, "");
        // The clock is set before the application starts, two hours ahead of the 10:00 alarms and
        // reminders, so none is due during the start.
        SetNow(8, 0);
        ASSERT_TRUE(m_app.InitInstance());
        ASSERT_NE(m_app.GetDataFile(), nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too; InitInstance has not run then, so
        // there is nothing to exit.
        if (!s_server)
            return;
        m_app.ExitInstance();
        // Takes a quit message still in the queue, which would otherwise reach the next test's
        // message pumping.
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        // A static outlives this test's application, so it is put back by hand for the next one.
        CCalendarManager::s_nPendingBeeps = 0;
    }

    // The calls of that name the service took, in order.
    static std::vector<QJsonObject> Calls(const char* name)
    {
        std::vector<QJsonObject> calls;
        // Polling may begin before the service has made its file; that counts as no calls yet.
        if (!testsupport::FileExists(s_record))
            return calls;
        for (const std::string& line : testsupport::SplitLines(testsupport::ReadFile(s_record))) {
            // A line that is not whole JSON, such as one read while it is being written, gives an
            // empty object. Its call name is then empty and matches nothing, and a later poll
            // reads the line again.
            const QJsonObject call = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (call.value("call").toString() == QLatin1String(name))
                calls.push_back(call);
        }
        return calls;
    }
    // The n-th notice (from 1) once the service has it.
    QJsonObject Notice(std::size_t n)
    {
        // Waits for at least n notices, so n = 2 returns calls[1]. On a timeout the failure is
        // recorded and an empty object returned, which lets the caller's checks run on without an
        // index past the end. n must not be 0.
        EXPECT_TRUE(testsupport::RunQtUntil([&] { return Calls("Notify").size() >= n; })) << "notice " << n;
        const std::vector<QJsonObject> calls = Calls("Notify");
        return calls.size() >= n ? calls[n - 1] : QJsonObject();
    }
    // The user picks the notice's action on the desktop.
    static void Pick(const QJsonObject& notice, const char* key)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.quillbox.TestUser"), QStringLiteral("Invoke"));
        // D-Bus types its arguments: the id goes as an unsigned 32-bit number, and a plain int
        // would be sent under another signature.
        call << uint(notice.value("id").toInt()) << QString::fromLatin1(key);
        // This blocks until the service has replied, not until the program has acted on the
        // answer. Callers therefore run Qt's events afterwards and wait for the effect.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    static std::vector<std::string> Strings(const QJsonValue& value)
    {
        std::vector<std::string> strings;
        for (const QJsonValue& item : value.toArray())
            strings.push_back(item.toString().toStdString());
        return strings;
    }

    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    quillbox::CCalendarDesk* Desk() const { return Frame()->GetCalendarDesk(); }
    CQBX& Document() const { return m_app.GetDataFile()->GetDocument(); }
    void SetNow(int hour, int minute, int second = 0)
    {
        m_Clock.SetUtcTicks(timetest::UtcTicks(2026, 3, 2, hour, minute, second));
    }
    // An idle period passes on the manual clock.
    void Idle()
    {
        // Each call also moves the time on by one period, so a test's clock is later than its last
        // SetNow. Qt's events run before and after the wintypes messages, so that what those
        // messages post to Qt is handled within the same call.
        m_Clock.Advance(quillbox::CCalendarDesk::kIdlePeriodMs);
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        QCoreApplication::processEvents();
    }
    CQBXID FileTask(const COleDateTime& begin, const std::string& note)
    {
        // Half an hour long, so a task at 10:00 ends at 10:30. The alarm is set before the task is
        // inserted into the calendar.
        CTask task(begin, begin + COleDateTimeSpan(0, 0, 30, 0), note, BCGP_PLANNER_DEFAULT_COLOR,
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        task.SetAlarm(true);
        CCalendarTaskNode* pNode = Document().GetMainCalendar(true)->InsertTask(task);
        return pNode ? pNode->GetID() : CQBXID();
    }
    CQBXID Current() const
    {
        CQBXID current;
        Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(current);
        return current;
    }

    static std::string s_record;
    static std::unique_ptr<testsupport::CChildProcess> s_server;
    // Members are built in this order and destroyed in reverse: the zone and the manual clock must
    // be in place before m_app is made and outlast it.
    timetest::CScopedTimeZone m_Zone {"UTC"};
    wintypes::CScopedManualClock m_Clock;
    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app {quillbox::StartOptions {false}};
};

std::string DesktopNotices::s_record;
std::unique_ptr<testsupport::CChildProcess> DesktopNotices::s_server;

TEST_F(DesktopNotices, AnAlarmIsANoticeThatSnoozesForFiveMinutesOrOpensTheTask)
{
    const CQBXID id = FileTask(At(10, 0), "Dentist");
    SetNow(10, 0, 1);
    Idle();
    const QJsonObject first = Notice(1);
    EXPECT_EQ(first.value("app").toString(), "Quillbox");
    EXPECT_EQ(first.value("summary").toString(), "Dentist");
    EXPECT_EQ(first.value("body").toString(), "Alarm at 10:00");
    // The notification protocol lists actions flat, as key and label in turn. Pick takes the keys;
    // "default" is the one for a click on the notice itself.
    EXPECT_EQ(Strings(first.value("actions")),
              (std::vector<std::string> {"default", "Open", "snooze", "Snooze 5 Minutes"}));
    EXPECT_EQ(first.value("icon").toString(), "org.quillbox.Quillbox");
    EXPECT_EQ(first.value("hints").toObject().value("desktop-entry").toString(), "org.quillbox.Quillbox");
    EXPECT_EQ(first.value("timeout").toInt(), 0) << "stays until answered";
    ASSERT_TRUE(Desk()->GetTray().IsShown());

    Pick(first, "snooze");
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !Desk()->GetTray().IsShown(); }));
    EXPECT_FALSE(Document().GetCalendarManager().IsAlarm());
    SetNow(10, 4, 30);
    // Ten periods pass from 10:04:30 on. A much longer kIdlePeriodMs would carry the clock past
    // the end of the snooze and break the count below.
    for (int i = 0; i < 10; ++i)
        Idle();
    EXPECT_EQ(Calls("Notify").size(), 1u) << "not before its five minutes";
    SetNow(10, 5, 20);
    // Stops at the first period that shows the alarm again, so the loop needs no exact number of
    // periods.
    for (int i = 0; i < 15 && !Desk()->GetTray().IsShown(); ++i)
        Idle();
    const QJsonObject second = Notice(2);
    EXPECT_EQ(second.value("summary").toString(), "Dentist");

    // A click on the notice is a click on the tray's icon: the alarm ends,
    // the task's alarm is off and its calendar current.
    Pick(second, "default");
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !Desk()->GetTray().IsShown(); }));
    CTask* pTask = nullptr;
    CCalendarNode* pCalendar = nullptr;
    ASSERT_TRUE(Document().GetCalendarManager().ID2Task(id, pTask, pCalendar));
    EXPECT_FALSE(pTask->GetAlarm());
    EXPECT_EQ(Current(), pCalendar->GetID());
    EXPECT_TRUE(Calls("CloseNotification").empty()) << "the service closed the answered notices itself";
}

TEST_F(DesktopNotices, AnAlarmStoppedInTheProgramTakesItsNoticeAway)
{
    FileTask(At(10, 0), "Dentist");
    SetNow(10, 0, 1);
    Idle();
    const QJsonObject notice = Notice(1);
    // Here the user answers in the program, not on the desktop, so the service still holds the
    // notice and the program has to close it by its id.
    Desk()->GetTray().ChooseFromMenu(1);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !Calls("CloseNotification").empty(); }));
    EXPECT_EQ(Calls("CloseNotification")[0].value("id"), notice.value("id"));
    EXPECT_EQ(Desk()->GetNotices().GetOpenCount(), 0u);
}

TEST_F(DesktopNotices, AReminderIsANoticeByItsCaptionThatSnoozesOrMakesTheItemCurrent)
{
    auto* topic = dynamic_cast<CElement*>(Document().CreateNode(NT_TOPIC, true));
    ASSERT_NE(topic, nullptr);
    // The summary is plain text to the service: the caption goes as it is.
    const std::string caption = "Call <b>Ann</b> & the bank";
    topic->SetCaption(caption);
    // The topic is put into the tree, where it can become the current item when its notice is
    // opened.
    m_app.GetDataFile()->GetFileItem()->AddNode(topic);
    CTicklerManager& reminders = Document().GetTicklerManager();
    ASSERT_TRUE(reminders.SetTicklerTime(topic->GetID(), At(10, 0)));
    SetNow(10, 0, 1);
    Idle();
    const QJsonObject first = Notice(1);
    EXPECT_EQ(first.value("summary").toString().toStdString(), caption);
    EXPECT_EQ(first.value("body").toString(), "Reminder");
    EXPECT_EQ(Strings(first.value("actions")),
              (std::vector<std::string> {"default", "Open", "snooze", "Snooze 5 Minutes"}));

    Pick(first, "snooze");
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return reminders.HaveTickler(topic->GetID()); }));
    // Five minutes from the answer (the clock stands still meanwhile).
    const COleDateTimeSpan late = reminders.GetTickler(topic->GetID())->GetDueTime() - COleDateTime::GetCurrentTime();
    // Counted from the answer, not from the reminder's 10:00. The tolerance is there because
    // COleDateTime keeps days in a floating-point number.
    EXPECT_NEAR(late.GetTotalSeconds(), 300, 0.5);
    // The snooze was taken one idle period after 10:00:01, and Idle adds the same period here, so
    // the clock stops 11 seconds short of the due time. From 10:05:10 below it ends 9 seconds past
    // it, whatever the period's length.
    SetNow(10, 4, 50);
    Idle();
    EXPECT_EQ(Calls("Notify").size(), 1u) << "not before its five minutes";
    SetNow(10, 5, 10);
    Idle();
    const QJsonObject second = Notice(2);
    EXPECT_EQ(second.value("summary").toString().toStdString(), caption);

    Pick(second, "default");
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return Current() == topic->GetID(); }));
    // Opening the item answers the reminder for good; unlike a snooze, it leaves none on the
    // topic.
    EXPECT_FALSE(reminders.HaveTickler(topic->GetID()));
}

}  // namespace
