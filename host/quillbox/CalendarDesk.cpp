/*
 * Runs the open document's reminder and alarm checks from a timer and turns what they start into
 * sounds, a blinking tray icon, desktop notices and a window brought forward. OnIdle asks the
 * tickler manager, then the calendar manager; the latter's answers come back through the frame to
 * the tray icon and to OnMessage. Clicks and menu choices on the icon or a notice go the other
 * way, to the managers of the document attached at that moment. Nothing is checked until Attach
 * has been given a document. The tray icon is a model first: its timer and callback run even where
 * no system icon can be made.
 */
#include "host/quillbox/CalendarDesk.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "host/quillbox/MailDesk.h"
#include "host/quillbox/MainFrame.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/framewnd.h"
#include "platform/uiqt/qtpeer.h"
#include "plaintools/StringResources.h"
#include "widgetkit/dMessage.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QStyle>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace quillbox {

using Kind = ui::CHeadlessSoundPlayer::Kind;

// ---- The sound player ----------------------------------------------------------------------

bool CDeskSoundPlayer::PlayFile(const std::string& path, DWORD)
{
    // Always asynchronous: the user-interface thread plays it.
    return Add(Kind::File, path, m_file.Play(path));
}

// The alias chooses no sound of its own; it is only kept in the record. The answer is true at
// once, since the beep is queued and not waited for.
bool CDeskSoundPlayer::PlayAlias(const std::string& alias, DWORD)
{
    BeepOnDesktop();
    return Add(Kind::Alias, alias, true);
}

// The type picks no different sound and is recorded as decimal text, so type 16 is kept as "16".
bool CDeskSoundPlayer::Beep(UINT type)
{
    BeepOnDesktop();
    return Add(Kind::Beep, std::to_string(type), true);
}

// Hands out a copy made under the lock, so the caller can walk it while other threads go on
// adding.
std::vector<CDeskSoundPlayer::Record> CDeskSoundPlayer::GetRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

// Returns played unchanged, so that the three calls above can record and answer in one expression.
bool CDeskSoundPlayer::Add(Kind kind, const std::string& name, bool played)
{
    // Play has already run by now, as an argument of this call, so the lock is never held while a
    // sound is being started.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A long-running program keeps only the recent ones.
    if (m_records.size() >= 1000)
        m_records.erase(m_records.begin(), m_records.begin() + 500);
    // With 1000 records kept, the oldest 500 go and this one becomes number 501; the list never
    // grows past 1000, and the costly shift comes once in 500 calls.
    m_records.push_back({kind, name, played});
    return played;
}

// Also the failure handler of m_file, which is why it is static and needs no player. The beep is
// queued even from the user-interface thread, so this returns before it sounds; without an
// application object nothing happens.
void CDeskSoundPlayer::BeepOnDesktop()
{
    // Callers on other threads hand the beep to the user-interface thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

// ---- The tray icon -----------------------------------------------------------------------------

CAlarmTray::CAlarmTray(std::function<void()> onClick, std::function<void(int)> onSnooze, std::function<void()> onStop)
    : m_onClick(std::move(onClick)), m_onSnooze(std::move(onSnooze)), m_onStop(std::move(onStop))
{
}

// The order is a contract with ChooseFromMenu, which knows the entries only by index: 0 snoozes, 1
// stops. A new entry has to be added in both places.
std::vector<std::string> CAlarmTray::GetMenuTexts() const { return {kSnoozeText, kStopText}; }

void CAlarmTray::ChooseFromMenu(int index)
{
    // A menu can still be open when the alarm ends; a choice made then must not snooze or stop
    // anything.
    if (!IsShown())
        return;
    if (index == 0 && m_onSnooze)
        m_onSnooze(kSnoozeMinutes);
    else if (index == 1 && m_onStop)
        m_onStop();
}

CAlarmTray::~CAlarmTray()
{
    // The timer's function holds this object's address, so it must not fire after the object is
    // gone. The members then go in reverse order: m_pIcon before m_pMenu, so the icon never points
    // to a deleted menu.
    if (m_nTimer)
        KillTimer(nullptr, m_nTimer);
}

void CAlarmTray::Set(UINT periodMs, CQBXFrame::TrayIconCallback callback, LONG* pCounter, const std::string& tip)
{
    m_strTip = tip;
    // The old timer ends in every case: a changed period then takes effect, and two timers never
    // advance the phase together.
    if (m_nTimer) {
        KillTimer(nullptr, m_nTimer);
        m_nTimer = 0;
    }
    // Has to be read before m_callback is replaced, because IsShown looks at nothing else.
    const bool bWasShown = IsShown();
    m_callback = callback;
    m_pCounter = pCounter;
    if (!callback) {
        m_nPhase = 0;
        // The system icon is hidden and not deleted, so its menu and connections serve the next
        // alarm. HasSystemIcon therefore stays true once an icon has been made, even while it is
        // down.
        if (m_pIcon)
            m_pIcon->hide();
        return;
    }
    // New values for an icon that is already up keep its phase, so the blinking goes on where it
    // was.
    if (!bWasShown)
        m_nPhase = 0;
    m_nTimer = SetTimer(nullptr, 0, periodMs ? periodMs : 500, [this](HWND, UINT, UINT_PTR, DWORD) { OnPeriod(); });
    // Made the first time an alarm needs it. Without widgets or a tray m_pIcon stays null, and the
    // next call with a callback tries again, as the tray may have appeared by then.
    if (!m_pIcon && qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pIcon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_pIcon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
            // A right click also arrives here, with another reason; it only opens the menu and
            // must not count as a click on the alarm.
            if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                Click();
        });
        m_pMenu = std::make_unique<QMenu>();
        const std::vector<std::string> texts = GetMenuTexts();
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
            QObject::connect(m_pMenu->addAction(QString::fromStdString(texts[i])), &QAction::triggered,
                             [this, i] { ChooseFromMenu(i); });
        // The Qt icon does not take ownership of the menu; m_pMenu keeps it alive.
        m_pIcon->setContextMenu(m_pMenu.get());
    }
    if (m_pIcon) {
        m_pIcon->setToolTip(QString::fromStdString(m_strTip));
        // The picture is set before the icon is shown, since Qt shows no tray icon without one.
        ShowPhase();
        m_pIcon->show();
    }
}

void CAlarmTray::Click()
{
    if (IsShown() && m_onClick)
        m_onClick();
}

void CAlarmTray::OnPeriod()
{
    if (!m_callback)
        return;
    // Counted and drawn before the callback, which is left as the last step because it may call
    // Set and change all of this. The first period after the icon goes up passes phase 1, not 0.
    ++m_nPhase;
    ShowPhase();
    // The callback may take the icon down (it plays a sound, nothing more
    // today, but the icon's owner decides).
    m_callback(static_cast<WPARAM>(m_nPhase), 0, m_pCounter);
}

void CAlarmTray::ShowPhase()
{
    if (!m_pIcon)
        return;
    QStyle* style = QApplication::style();
    // Even phases show the warning picture and odd ones the information picture: 0 warning, 1
    // information, 2 warning.
    m_pIcon->setIcon(style->standardIcon(m_nPhase % 2 ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning));
}

// ---- The desk ---------------------------------------------------------------------------------------

CCalendarDesk::CCalendarDesk(CMainFrame& frame)
    : m_frame(frame), m_tray(
                          [this] {
                              // The three handlers read m_pDocument when they are called, not when
                              // they are built, so they follow each Attach and do nothing between
                              // documents.
                              if (m_pDocument)
                                  m_pDocument->GetCalendarManager().OnClickAlarmIcon();
                          },
                          [this](int minutes) {
                              if (m_pDocument)
                                  m_pDocument->GetCalendarManager().SnoozeAlarm(minutes, CQBXID());
                          },
                          [this] {
                              if (m_pDocument)
                                  m_pDocument->GetCalendarManager().StopAlarm();
                          }),
      m_notices(QBX_APP_ID)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    m_nIdleTimer = SetTimer(nullptr, 0, kIdlePeriodMs, [this](HWND, UINT, UINT_PTR, DWORD) { OnIdle(); });
}

CCalendarDesk::~CCalendarDesk()
{
    // Comes first, while the tray and the frame reference are still usable, so that the manager
    // lets go of the frame before this object ends.
    Detach();
    if (m_nIdleTimer)
        KillTimer(nullptr, m_nIdleTimer);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CCalendarDesk::Attach(CQBX* pDocument)
{
    // Attaching the same document again leaves a running alarm alone.
    if (pDocument == m_pDocument)
        return;
    // If the manager has been given another frame meanwhile, its alarm belongs to that one and is
    // not stopped here.
    if (m_pDocument && m_pDocument->GetCalendarManager().GetQBXFrame() == &m_frame) {
        // The frame goes first: the stop then reaches only this icon, and
        // not a frame that may be ending.
        m_pDocument->GetCalendarManager().SetQBXFrame(nullptr);
        m_pDocument->GetCalendarManager().StopAlarm();
    }
    m_tray.Hide();
    m_pDocument = pDocument;
    if (m_pDocument)
        m_pDocument->GetCalendarManager().SetQBXFrame(&m_frame);
}

void CCalendarDesk::OnIdle()
{
    // A dialog's loop is no idle time (and an answer there must not meet a
    // second alarm's message).
    if (!m_pDocument || m_bInIdle || QApplication::activeModalWidget())
        return;
    // Should a check below run an event loop, the timer can fire again inside it; the flag turns
    // that second call away.
    m_bInIdle = true;
    // A reminder that fell due is gone from the manager afterwards.
    std::vector<CQBXID> before;
    // The ids are copied because CheckTicklers may remove entries from the list being walked.
    for (const auto& entry : m_pDocument->GetTicklerManager().GetTicklers())
        before.push_back(entry.first);
    try {
        m_pDocument->GetTicklerManager().CheckTicklers();
    } catch (const CQBXException& e) {
        // Logged and passed over, so that a failure in the reminders does not keep the alarms from
        // being checked.
        _brtrace_("quillbox: checking the reminders failed: %s\n", e.GetDescription().c_str());
    }
    // The two lists are compared: with A and B before and only B left, A is the one that fell due
    // and gets a notice.
    if (!HasSystemTray()) {
        for (const CQBXID& id : before)
            if (!m_pDocument->GetTicklerManager().HaveTickler(id))
                NoticeReminder(id);
    }
    try {
        m_pDocument->GetCalendarManager().OnIdleCheckAlarm();
    } catch (const CQBXException& e) {
        _brtrace_("quillbox: checking the alarms failed: %s\n", e.GetDescription().c_str());
    }
    m_bInIdle = false;
}

bool CCalendarDesk::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends a key press to the native window's object as well as to the widget; only the
    // widget's counts.
    if (m_pDocument && event->type() == QEvent::KeyPress && watched->isWidgetType())
        m_pDocument->SetWhenLastKeyPressed(COleDateTime::GetCurrentTime());
    // The base class answers false, so the key goes on to its widget; this filter only watches.
    return QObject::eventFilter(watched, event);
}

void CCalendarDesk::ShowNode(CNode* pNode)
{
    CSelectorWnd* pSelector = m_frame.GetSelector();
    if (!pNode || !pSelector || !m_pDocument)
        return;
    pSelector->MakeCurrent(pNode->GetID(), true);
}

void CCalendarDesk::BringForward()
{
    QWidget* window = uiqt::GetWidget(m_frame);
    if (!window)
        return;
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

bool CCalendarDesk::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    // Zero goes back for each message handled here; the return value alone tells the caller
    // whether to look further.
    result = 0;
    if (message == WM_COMMAND) {
        if (wParam == CCalendarManager::kAlarmStartedCommand) {
            const CTask* pTask = m_pDocument ? m_pDocument->GetCalendarManager().GetAlarmTask() : nullptr;
            if (pTask) {
                m_frame.SetStatusText("Alarm: " + pTask->GetNote(), 0);
                // The tray icon is up by now where the desktop has a tray.
                if (!m_tray.HasSystemIcon())
                    NoticeAlarm(*pTask);
            }
            return true;
        }
        if (wParam == CCalendarManager::kAlarmStoppedCommand) {
            m_frame.SetStatusText(LoadStringA(AFX_IDS_IDLEMESSAGE), 0);
            // However the alarm ended, by menu, notice or manager, its notice goes with it.
            m_notices.Close(m_nAlarmNotice);
            m_nAlarmNotice = 0;
            return true;
        }
        return false;
    }
    if (message == CCalendarManager::GiveCalendarAlarmMessage()) {
        // The message carries the request's address in wParam. A null one still counts as handled
        // but asks for nothing.
        const auto* pRequest = reinterpret_cast<const CCalendarAlarmRequest*>(wParam);
        if (!pRequest)
            return true;
        if (pRequest->m_bShow)
            BringForward();
        if (pRequest->m_bBlink) {
            // Counted even when there is no window to alert.
            ++m_nBlinks;
            if (QWidget* window = uiqt::GetWidget(m_frame))
                QApplication::alert(window);
        }
        return true;
    }
    if (message == CCalendarManager::SendSimpleMailMessage()) {
        if (const auto* pRequest = reinterpret_cast<const CSimpleMailRequest*>(wParam))
            OnMailRequest(*pRequest);
        return true;
    }
    return false;
}

// A click on a notice opens what it names; its one button snoozes.
const std::vector<CDesktopNotices::Action>& CCalendarDesk::NoticeActions()
{
    static const std::vector<CDesktopNotices::Action> actions = {{CDesktopNotices::kDefaultAction, "Open"},
                                                                 {kSnoozeAction, CAlarmTray::kSnoozeText}};
    return actions;
}

bool CCalendarDesk::HasSystemTray() const
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable();
}

void CCalendarDesk::NoticeAlarm(const CTask& task)
{
    // At most one alarm notice stands at a time; a new alarm replaces the one before.
    m_notices.Close(m_nAlarmNotice);
    m_nAlarmNotice = m_notices.Show(task.GetNote(), "Alarm at " + task.GetBegin().Format("%H:%M"), NoticeActions(),
                                    [this](const std::string& key) {
                                        // Forgotten before acting, because the answer may stop the
                                        // alarm, and the stopped command would then close a notice
                                        // that has already been answered.
                                        m_nAlarmNotice = 0;
                                        if (key == kSnoozeAction) {
                                            // Goes through the tray model although no system icon
                                            // exists, so the rule that a snooze counts only while
                                            // the alarm is up holds here too.
                                            m_tray.ChooseFromMenu(0);
                                        } else {
                                            m_tray.Click();
                                            BringForward();
                                        }
                                    });
}

void CCalendarDesk::NoticeReminder(const CQBXID& id)
{
    auto* pElement = m_pDocument ? dynamic_cast<CElement*>(m_pDocument->GetNodeByID(id, true, true)) : nullptr;
    if (!pElement)
        return;
    // Kept only to be compared with m_pDocument later; a document closed in the meantime is never
    // reached through it.
    CQBX* pDocument = m_pDocument;
    m_notices.Show(pElement->GetTextForDisplayCaption(true), "Reminder", NoticeActions(),
                   [this, id, pDocument](const std::string& key) {
                       // The file may have closed since, the item gone.
                       CNode* pNode = pDocument == m_pDocument ? m_pDocument->GetNodeByID(id, true, true) : nullptr;
                       if (!pNode)
                           return;
                       if (key != kSnoozeAction) {
                           ShowNode(pNode);
                           BringForward();
                           return;
                       }
                       // Counted from the answer, not from when the reminder was due: due at 10:00
                       // and answered at 10:20, it comes again at 10:25.
                       const COleDateTime later = COleDateTime::GetCurrentTime() +
                                                  COleDateTimeSpan(0, 0, CAlarmTray::kSnoozeMinutes, 0);
                       try {
                           m_pDocument->GetTicklerManager().SetTicklerTime(id, later);
                       } catch (const CQBXException& e) {
                           _brtrace_("quillbox: snoozing the reminder failed: %s\n", e.GetDescription().c_str());
                       }
                   });
}

void CCalendarDesk::OnMailRequest(const CSimpleMailRequest& request)
{
    if (CMailDesk* pMail = m_frame.GetMailDesk())
        pMail->SendSimpleMail(request);
}

}  // namespace quillbox
