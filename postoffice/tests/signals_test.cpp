// The new-mail signals without a server: the red-icon list, the tray icon
// and the status-bar indicator through a recording frame, the sound seam,
// the delayed icon on the manual clock and the notification window's timers.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/frame.h"
#include "platform/ui/sound.h"
#include "platform/mailwire/mailwire.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/kernelobjects.h"
#include "postoffice/Mailer.h"
#include "postoffice/MailerNotificationWnd.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Turns each icon call into one short string, so a test can compare the whole call sequence at
// once and a repeated call shows up as an extra entry.
class CTrayFrame : public ui::CRecordingFrame {
public:
    void ShowTrayIcon(int id, bool show, const std::string& tip) override
    {
        // Showing icon 1 with the tip "New Mail" records "1+New Mail", and hiding it records
        // "1-New Mail".
        tray.push_back(std::to_string(id) + (show ? "+" : "-") + tip);
    }
    void SetMailStatusIcon(int pane, int icon, const std::string&) override
    {
        status.push_back(std::to_string(pane) + ":" + std::to_string(icon));
    }
    std::vector<std::string> tray;
    std::vector<std::string> status;
};

class MailSignals : public ::testing::Test {
protected:
    // The options are filled in before the mailer is built. The sound player is registered through
    // a global setter, so the destructor has to clear it.
    MailSignals()
    {
        m_Options.SetFlag("Email", "PlayEMailSound", true);
        m_Options.SetText("Email", "EMailSound", "/usr/share/sounds/mail.wav");
        m_pMailer = std::make_unique<CMailer>(&m_File.GetDocument());
        m_pMailer->SetQBXFrame(&m_Frame);
        ui::SetSoundPlayer(&m_Sound);
    }
    ~MailSignals() override
    {
        // The mailer goes first, while the frame and the sound player it may use still exist. The
        // global player pointer is then cleared because m_Sound dies with the fixture.
        m_pMailer.reset();
        ui::SetSoundPlayer(nullptr);
    }
    CEmailNode* Mail(CElement* pParent)
    {
        auto* pMail = dynamic_cast<CEmailNode*>(m_File.GetDocument().CreateNode(NT_EMAIL, true));
        pParent->AddNode(pMail);
        return pMail;
    }
    CElement* Root() { return m_File.GetFileItem(); }

    // Declaration order matters: the manual clock is in force before the document and mailer exist
    // and outlasts both, and m_Options precedes m_File, which takes its address.
    wintypes::CScopedManualClock m_Clock;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CTrayFrame m_Frame;
    ui::CHeadlessSoundPlayer m_Sound;
    std::unique_ptr<CMailer> m_pMailer;
};

TEST_F(MailSignals, TheFirstMessageLightsTheIconAndPlaysTheSoundTheSecondNeither)
{
    CEmailNode* pFirst = Mail(Root());
    CEmailNode* pSecond = Mail(Root());
    m_pMailer->OnMessageReceived(nullptr, pFirst);
    m_pMailer->OnMessageReceived(nullptr, pSecond);
    EXPECT_EQ(m_Frame.tray, (std::vector<std::string>{"1+New Mail"}));
    EXPECT_EQ(m_Frame.status, (std::vector<std::string>{"10:9"}));
    EXPECT_EQ(m_Sound.GetRecords().size(), 1u);
    EXPECT_EQ(m_pMailer->GetRedIconList().size(), 2u);
    // Selecting an item not in the list changes nothing; the last waiting
    // one hides the icon, and hiding again calls nothing.
    EXPECT_FALSE(m_pMailer->OnNodeSelectedOrRemoved(Root()->GetID()));
    // Removing the first message leaves one waiting, so the result is false. Removing the second
    // empties the list and gives true.
    EXPECT_FALSE(m_pMailer->OnNodeSelectedOrRemoved(pFirst->GetID()));
    EXPECT_TRUE(m_pMailer->OnNodeSelectedOrRemoved(pSecond->GetID()));
    m_pMailer->HideRedIcon();
    EXPECT_EQ(m_Frame.tray, (std::vector<std::string>{"1+New Mail", "1-New Mail"}));
    EXPECT_EQ(m_Frame.status, (std::vector<std::string>{"10:9", "10:7"}));
}

TEST_F(MailSignals, MailIntoADeliveryThatDoesNothingLightsNothing)
{
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(m_File.GetDocument().CreateNode(NT_DELIVERY, true));
    Root()->AddNode(pDelivery);
    // Set before the message arrives. The message still enters the received list, which is kept
    // apart from the red-icon list.
    pDelivery->SetActionForNewMessages(CEmailContainer::NMA_SPAM_MARK_READ);
    m_pMailer->OnMessageReceived(pDelivery, Mail(pDelivery));
    EXPECT_TRUE(m_pMailer->GetRedIconList().empty());
    EXPECT_EQ(m_pMailer->GetReceivedList().size(), 1u);
    EXPECT_TRUE(m_Frame.tray.empty());
    EXPECT_TRUE(m_Sound.GetRecords().empty());
}

TEST_F(MailSignals, MailIntoANewDeliveryWaitsForTheTimeoutThenTheTimerShowsIt)
{
    m_Options.SetFlag("Email", "ShowRedIconOnNewDelivery", true);
    m_Options.SetNumber("Email", "RedIconTimeoutForNewMail", 10);
    CEmailNode* pMessage = Mail(Root());
    pMessage->SetFrom("Ann Other <ann@example.org>");
    // The caption comes from the display name in the From text, without the address. The test
    // attaches the returned delivery to the tree itself.
    CDeliveryNode* pNew = m_pMailer->CreateDeliveryForMessage(*pMessage);
    Root()->AddNode(pNew);
    EXPECT_EQ(pNew->GetCaption(), "Ann Other");
    EXPECT_TRUE(m_pMailer->IsDeliveryNew(pNew));
    const std::int64_t start = CMailLog::Now();
    m_pMailer->OnMessageReceived(pNew, Mail(pNew));
    EXPECT_EQ(m_pMailer->GetRedIconList().size(), 1u);
    EXPECT_TRUE(m_Frame.tray.empty());
    EXPECT_TRUE(m_pMailer->IsNewMailIconPending());
    // The timeout option is in minutes and the icon time in seconds: 10 * 60 = 600. The clock does
    // not advance after start is read, so the comparison can be exact.
    EXPECT_EQ(m_pMailer->GetNewMailIconTime(), start + 600);
    // Later mail does not move the time.
    m_Clock.Advance(60000);
    m_pMailer->OnMessageReceived(pNew, Mail(pNew));
    // The clock now stands 60 seconds past start, so a restarted timeout would give start + 660.
    EXPECT_EQ(m_pMailer->GetNewMailIconTime(), start + 600);
    // The minute timer shows it once the time is less than half an hour away.
    m_Clock.Advance(60000);
    // Advancing the clock is not enough; the timer message is handled when the queue is pumped. By
    // now 120 of the 600 seconds have passed, and the remaining 480 are under the 1800 limit.
    wintypes::PumpMessages();
    EXPECT_EQ(m_Frame.tray, (std::vector<std::string>{"1+New Mail"}));
    EXPECT_FALSE(m_pMailer->IsNewMailIconPending());
}

TEST_F(MailSignals, TheLocalMailCountRunsEveryFifthTickAndAnOffFlagResetsIt)
{
    m_Options.SetFlag("LocalMail", "CheckLocalMail", true);
    m_Options.SetNumber("LocalMail", "CheckLocalMail", 5);
    CMailerNotificationWnd& wnd = *m_pMailer->GetNotificationWnd();
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        // Advancing and pumping one minute at a time lets each tick be handled and its count read
        // separately.
        m_Clock.Advance(CMailerNotificationWnd::kMinuteMs);
        wintypes::PumpMessages();
        counts.push_back(wnd.GetLocalMailMinutes());
    }
    // The fifth tick wraps the count to 0 and the sixth starts again at 1.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 0, 1}));
    m_Options.SetFlag("LocalMail", "CheckLocalMail", false);
    m_Clock.Advance(CMailerNotificationWnd::kMinuteMs);
    wintypes::PumpMessages();
    // The count stood at 1 before the flag went off, so 0 proves a reset; further counting would
    // have given 2.
    EXPECT_EQ(wnd.GetLocalMailMinutes(), 0);
}

TEST_F(MailSignals, ClickingTheIconWithNothingWaitingOnlyHidesIt)
{
    m_pMailer->OnMessageReceived(nullptr, Mail(Root()));
    // Without this check, the hidden state expected after the click could pass for an icon that
    // was never shown.
    ASSERT_TRUE(m_pMailer->GetNotificationWnd()->IsNewMailIconShown());
    // A tray message other than a left-button release does nothing.
    SendMessage(m_pMailer->GetNotificationWnd()->GetHandle(), WM_APP + CMailer::kTrayCallback, 1, WM_RBUTTONUP);
    EXPECT_TRUE(m_pMailer->GetNotificationWnd()->IsNewMailIconShown());
    // The first argument carries the icon id, the second the mouse message. SendMessage returns
    // after the window has handled it, so no pumping is needed.
    SendMessage(m_pMailer->GetNotificationWnd()->GetHandle(), WM_APP + CMailer::kTrayCallback, 1, WM_LBUTTONUP);
    EXPECT_FALSE(m_pMailer->GetNotificationWnd()->IsNewMailIconShown());
    EXPECT_TRUE(m_pMailer->GetRedIconList().empty());
}

// --- Keeping the session alive while the user is asked --------------------------------------------

struct NoopWaitRow {
    const char* name;
    bool bAbort;   // the transfer is aborted instead of answered
};

class NoopWhileWaiting : public ::testing::TestWithParam<NoopWaitRow> {};

// A worker thread waits and sends the noops while the test thread drives the clock and ends the
// wait.
TEST_P(NoopWhileWaiting, SendsANoopEveryTwoSecondsOfTheClockUntilTheWaitEnds)
{
    wintypes::CScopedManualClock clock;
    // The abort event is found by name, so a signal left from another test could end this wait at
    // once. It is reset again at the end for the same reason.
    CMailAborter::ResetAborter();
    HANDLE answered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> noops{0};
    std::atomic<bool> ready{false};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        // The window is created on the worker because a window's timer messages are handled by the
        // thread that owns it.
        CNoopWnd noop([&noops] { ++noops; });
        noop.StartNoop();
        // Set only after the timer has started; if the clock moved earlier, the first interval
        // would be measured from the wrong moment.
        ready = true;
        result = noop.WaitServingNoop(answered) ? 1 : 0;
    });
    // Polls in real time, since the manual clock stands still by itself. The 20-second limit turns
    // a hang into a failure.
    const auto reaches = [](const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return condition();
    };
    ASSERT_TRUE(reaches([&] { return ready.load(); }));
    // One millisecond short of the interval must send nothing; the next single millisecond
    // completes it.
    clock.Advance(CNoopWnd::kNoopMs - 1);
    EXPECT_EQ(noops, 0);
    clock.Advance(1);
    EXPECT_TRUE(reaches([&] { return noops.load() == 1; }));
    // The first noop was awaited before this step, so the two intervals cannot merge into one
    // timer message.
    clock.Advance(CNoopWnd::kNoopMs);
    EXPECT_TRUE(reaches([&] { return noops.load() == 2; }));
    if (GetParam().bAbort) {
        // Creating an event under an existing name opens that same event, which is how the signal
        // reaches the waiting worker. Closing this handle leaves other handles to it valid.
        HANDLE abort = CreateEvent(nullptr, FALSE, FALSE, CMailAborter::kAbortEventName);
        SetEvent(abort);
        CloseHandle(abort);
    } else {
        SetEvent(answered);
    }
    // Joining first makes the result final and ensures the worker no longer waits on the handle
    // closed below.
    worker.join();
    EXPECT_EQ(result, GetParam().bAbort ? 0 : 1);
    // Ending the wait, by either route, sends no extra noop.
    EXPECT_EQ(noops, 2);
    CloseHandle(answered);
    CMailAborter::ResetAborter();
}

// Each row's name becomes part of the test name, so it must be unique and made of characters valid
// there.
INSTANTIATE_TEST_SUITE_P(Rows, NoopWhileWaiting,
                         ::testing::Values(NoopWaitRow {"Answered", false}, NoopWaitRow {"Aborted", true}),
                         [](const ::testing::TestParamInfo<NoopWaitRow>& info) { return std::string(info.param.name); });

}  // namespace
