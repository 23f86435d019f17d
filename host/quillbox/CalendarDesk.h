// The desktop's side of calendar alarms and reminders: the idle check that
// drives the open document's calendar manager and reminders, the alarm's
// tray icon (on a desktop without a tray, alarms and reminders are the
// desktop's notices instead, which open the item or snooze it), the
// program's sound player, and the answers to the calendar
// manager's requests (bring the window forward, blink, show the calendar,
// mail a task, the alarm commands). The main frame owns one and hands it
// the frame interface's calendar calls and the messages it is sent.
// User-interface thread only, except the sound player (any thread).
#pragma once

#include "host/quillbox/AlarmSoundFile.h"
#include "host/quillbox/DesktopNotices.h"
#include "platform/ui/frame.h"
#include "platform/ui/sound.h"
#include "platform/wintypes/messages.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CQBX;
class CQBXID;
class CTask;
struct CSimpleMailRequest;
class QMenu;
class QSystemTrayIcon;

namespace quillbox {

class CMainFrame;

// The program's player: sound files through CAlarmSoundFile (WAV files
// only; another file answers false, so the caller falls back to a beep);
// system sounds and message beeps are the desktop's beep. Every call is
// kept for whoever asks what was played.
class CDeskSoundPlayer : public ui::ISoundPlayer {
public:
    struct Record {
        ui::CHeadlessSoundPlayer::Kind kind = ui::CHeadlessSoundPlayer::Kind::File;
        std::string name;   // the file or the alias
        bool played = false;
    };
    CDeskSoundPlayer() { ui::SetSoundPlayer(this); }
    ~CDeskSoundPlayer() override { ui::SetSoundPlayer(nullptr); }
    CDeskSoundPlayer(const CDeskSoundPlayer&) = delete;
    CDeskSoundPlayer& operator=(const CDeskSoundPlayer&) = delete;

    bool PlayFile(const std::string& path, DWORD flags) override;
    bool PlayAlias(const std::string& alias, DWORD flags) override;
    bool Beep(UINT type) override;
    std::vector<Record> GetRecords() const;
    const CAlarmSoundFile& GetFilePlayer() const { return m_file; }

private:
    bool Add(ui::CHeadlessSoundPlayer::Kind kind, const std::string& name, bool played);
    static void BeepOnDesktop();

    CAlarmSoundFile m_file {&CDeskSoundPlayer::BeepOnDesktop};

    mutable std::mutex m_mutex;   // guards m_records
    std::vector<Record> m_records;
};

// The alarm's tray icon. While it is up, its callback is called every
// period on the message layer's clock, with the blink phase and state 0
// (one pending beep per call); the icon blinks with the phase. A click
// reaches the handler given at construction. On a desktop with a system
// tray it is a QSystemTrayIcon; elsewhere only this model holds it.
class CAlarmTray {
public:
    // The icon's menu: the alarm comes again a few minutes later, or stops.
    static constexpr int kSnoozeMinutes = 5;
    static constexpr const char* kSnoozeText = "Snooze 5 Minutes";
    static constexpr const char* kStopText = "Stop Alarm";

    CAlarmTray(std::function<void()> onClick, std::function<void(int)> onSnooze = nullptr,
               std::function<void()> onStop = nullptr);
    ~CAlarmTray();
    CAlarmTray(const CAlarmTray&) = delete;
    CAlarmTray& operator=(const CAlarmTray&) = delete;

    // The frame interface's call: with a callback the icon goes up (or
    // stays up with the new values), without one it comes down.
    void Set(UINT periodMs, CQBXFrame::TrayIconCallback callback, LONG* pCounter, const std::string& tip);
    void Hide() { Set(0, nullptr, nullptr, m_strTip); }
    bool IsShown() const { return m_callback != nullptr; }
    const std::string& GetTip() const { return m_strTip; }
    // Periods passed since the icon went up.
    int GetPhase() const { return m_nPhase; }
    bool HasSystemIcon() const { return m_pIcon != nullptr; }
    // The user clicked the icon.
    void Click();
    // The texts of the icon's menu, and the user's choice of one (while the
    // icon is up).
    std::vector<std::string> GetMenuTexts() const;
    void ChooseFromMenu(int index);

private:
    void OnPeriod();
    void ShowPhase();

    std::function<void()> m_onClick;
    std::function<void(int)> m_onSnooze;
    std::function<void()> m_onStop;
    std::unique_ptr<QMenu> m_pMenu;
    CQBXFrame::TrayIconCallback m_callback = nullptr;
    LONG* m_pCounter = nullptr;
    std::string m_strTip;
    UINT_PTR m_nTimer = 0;
    int m_nPhase = 0;
    std::unique_ptr<QSystemTrayIcon> m_pIcon;
};

class CCalendarDesk : public QObject {
public:
    // How often the idle check asks the managers; they keep their own
    // throttles.
    static constexpr UINT kIdlePeriodMs = 1000;

    explicit CCalendarDesk(CMainFrame& frame);
    ~CCalendarDesk() override;

    // The open file's document takes the frame and the idle check; null or
    // Detach lets go of it (the tray icon comes down).
    void Attach(CQBX* pDocument);
    void Detach() { Attach(nullptr); }
    CQBX* GetDocument() const { return m_pDocument; }

    // CQBXFrame's calendar calls.
    void ShowNode(CNode* pNode);
    void SetTrayIcon(UINT periodMs, CQBXFrame::TrayIconCallback callback, LONG* pCounter, const std::string& tip)
    {
        m_tray.Set(periodMs, callback, pCounter, tip);
    }
    // The calendar manager's messages and commands; true when the message
    // was one.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CAlarmTray& GetTray() { return m_tray; }
    CDeskSoundPlayer& GetSoundPlayer() { return m_sound; }
    // Task-bar blinks asked for so far (nothing else shows one offscreen).
    int GetBlinkCount() const { return m_nBlinks; }
    CDesktopNotices& GetNotices() { return m_notices; }
    // What a notice offers beside a click on it, which opens the item.
    static constexpr const char* kSnoozeAction = "snooze";

protected:
    // The key presses of the whole program tell the document when the user
    // last typed, which defers alarm checks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnIdle();
    void BringForward();
    void OnMailRequest(const CSimpleMailRequest& request);
    // A desktop that shows no tray icon has the notices instead.
    bool HasSystemTray() const;
    static const std::vector<CDesktopNotices::Action>& NoticeActions();
    void NoticeAlarm(const CTask& task);
    void NoticeReminder(const CQBXID& id);

    CMainFrame& m_frame;
    CDeskSoundPlayer m_sound;
    CAlarmTray m_tray;
    CQBX* m_pDocument = nullptr;
    UINT_PTR m_nIdleTimer = 0;
    bool m_bInIdle = false;
    int m_nBlinks = 0;
    CDesktopNotices m_notices;
    int m_nAlarmNotice = 0;
};

}  // namespace quillbox
