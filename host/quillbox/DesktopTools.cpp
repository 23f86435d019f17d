/*
 * Creates helper servers when a menu command or a warning first needs them, and keeps each in a
 * member for later calls. The dialer, stopwatch and warnings are direct calls into their servers.
 * An update check goes in a circle: StartCheck gives the server the address and version, the sink
 * hears the result on a worker thread and posts it to the frame, and the frame has to pass that
 * message to OnFrameMessage, which records the time and informs the user.
 * RegisterDesktopServerClasses must run first, because Make finds the servers by class id.
 */
#include "host/quillbox/DesktopTools.h"

#include "corestore/document/QBXOptions.h"
#include "host/common/HostOptions.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"
#include "plaintools/ProgramInfo.h"
#include "platform/ui/window.h"
#include "platform/wintypes/refcounted.h"
#include "servers/alertbox/SpecWarnings.h"
#include "servers/patchwatch/UpdateMgr.h"
#include "servers/ringer/DialerMgr.h"
#include "servers/seeker/FileFinder.h"
#include "servers/stopwatch/QuillboxTimer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstdio>

namespace quillbox {
namespace {

// Posted to the frame when the update check has ended: wParam 1 when a
// newer version was found, lParam a new std::string with its address or
// the error text.
UINT UpdateCheckedMessage()
{
    // Registered once and then reused; the static also makes the first call safe when the worker
    // and the user-interface thread both arrive here.
    static const UINT message = RegisterWindowMessage("QuillboxUpdateChecked");
    return message;
}

// Fills an empty pointer with a new component and leaves a filled one alone, so commands can call
// it each time. On failure the pointer stays empty and the next call tries again.
template <class Interface>
bool Make(const CLSID& clsid, const IID& iid, CComPtr<Interface>& out)
{
    if (out)
        return true;
    Interface* made = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&made)) != S_OK)
        return false;
    // The creation already handed over a reference, so it is attached; adding another would keep
    // the component alive for good.
    out.Attach(made);
    return true;
}

// The events of the update check come on its worker: they go to the frame's
// thread as a posted message.
class CUpdateSink final : public CRefCounted<_IUpdateMgrEvents> {
public:
    explicit CUpdateSink(HWND frame) : m_hFrame(frame) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID__IUpdateMgrEvents}); }
    HRESULT CheckFinished(BOOL found, BSTR url) override
    {
        // The text travels as a heap copy because the post returns before the frame reads it. A
        // successful post passes ownership to OnFrameMessage; after a failed one nobody else would
        // free it.
        auto* text = new std::string(BstrToUtf8(url));
        if (!PostMessage(m_hFrame, UpdateCheckedMessage(), found ? 1 : 0, reinterpret_cast<LPARAM>(text)))
            delete text;
        return S_OK;
    }
    HRESULT DownloadFinished(BOOL, BSTR) override { return S_OK; }

private:
    HWND m_hFrame;
};

// The wall clock in seconds since 1970 (UTC), as the settings keep it.
long NowSeconds()
{
    // The clock counts in steps of 100 ns from 1601, and this is the count at the start of 1970.
    // For example, 116444736010000000 ticks give 1 second. An earlier clock gives 0, as the
    // unsigned subtraction would wrap round.
    constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;
    const std::uint64_t ticks = wintypes::GetClock().NowUtcTicks();
    return ticks > kTicksTo1970 ? static_cast<long>((ticks - kTicksTo1970) / 10000000ull) : 0;
}

// The text selected in the text control with the focus, empty when none.
std::string SelectedText()
{
    // Without a focused widget the casts below all give null and the text stays empty.
    QWidget* focus = QApplication::focusWidget();
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        text = line->selectedText();
    else if (auto* edit = qobject_cast<QTextEdit*>(focus))
        text = edit->textCursor().selectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        text = plain->textCursor().selectedText();
    // The paragraph marks of a selection are U+2029.
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    return text.toStdString();
}

}  // namespace

void RegisterDesktopServerClasses()
{
    RegisterStopwatchClasses();
    RegisterRingerClasses();
    RegisterSeekerClasses();
    RegisterAlertBoxClasses();
    RegisterPatchWatchClasses();
}

CDesktopTools::CDesktopTools(CWnd& frame, const CQBXOptions& options) : m_frame(frame), m_options(options)
{
    MapCommand(ID_TOOLS_DIALER, [this] { OnDialer(); });
    MapCommand(ID_TOOLS_STOPWATCH, [this] { OnStopwatch(); });
    MapCommand(ID_HELP_CHECK_UPDATES, [this] { OnCheckForUpdates(); });
    MapUpdate(ID_HELP_CHECK_UPDATES, [this](CCmdUI* ui) {
        long action = 0;
        // Before the first check there is no server and so nothing running. Later the command is
        // enabled only while the server answers that its current action is 0.
        ui->Enable(!m_pUpdates || (m_pUpdates->GetCurrentAction(&action) == S_OK && action == 0) ? TRUE : FALSE);
    });
}

CDesktopTools::~CDesktopTools()
{
    // The sink is disconnected before the check is terminated, so that ending it has no listener
    // left that would post to the frame.
    if (m_pUpdates) {
        m_pUpdates->Unadvise(m_nUpdateCookie);
        m_pUpdates->Terminate();
    }
    if (m_pDialer)
        m_pDialer->Close();
    if (m_pStopwatch)
        m_pStopwatch->DestroyDlg();
}

std::vector<MenuTemplate> CDesktopTools::GetToolsMenuRows()
{
    return {{"&Dialer...", ID_TOOLS_DIALER}, {"&Stopwatch", ID_TOOLS_STOPWATCH}};
}

std::vector<MenuTemplate> CDesktopTools::GetHelpMenuRows()
{
    return {{"Check for &Updates", ID_HELP_CHECK_UPDATES}};
}

void CDesktopTools::OnDialer()
{
    if (!Make(CLSID_DialerMgr, IID_IDialerMgr, m_pDialer))
        return;
    // Set again at each use, so a changed setting reaches a dialer that already exists.
    std::string city;
    if (m_options.GetText("Dialer", "CityCode", city)) {
        BSTR code = SysAllocStringUtf8(city);
        m_pDialer->put_CityCode(code);
        SysFreeString(code);
    }
    const std::string selected = SelectedText();
    if (selected.empty()) {
        m_pDialer->Show(m_frame.GetSafeHwnd());
        return;
    }
    BSTR text = SysAllocStringUtf8(selected);
    m_pDialer->Dial(text, m_frame.GetSafeHwnd());
    SysFreeString(text);
}

void CDesktopTools::OnStopwatch()
{
    if (!Make(CLSID_QuillboxTimer, IID_INonmodalDialog, m_pStopwatch))
        return;
    // The component outlives its window, so the window is asked for each time. Only a newly
    // created one is centred; an existing one is shown where it stands.
    BOOL exists = FALSE;
    m_pStopwatch->GetDlgExist(&exists);
    if (!exists) {
        if (m_pStopwatch->CreateDlg(m_frame.GetSafeHwnd()) != S_OK)
            return;
        m_pStopwatch->CenterDlg(m_frame.GetSafeHwnd());
    }
    m_pStopwatch->ShowDlg(SW_SHOW);
    m_pStopwatch->BringDlgToTop();
}

void CDesktopTools::Warn(const std::string& text, unsigned char style)
{
    // The captions and main window are set just once, right after the server is made. If it cannot
    // be made, the warning is dropped.
    if (!m_pWarnings) {
        if (!Make(CLSID_SpecWarnings, IID_ISpecWarnings, m_pWarnings))
            return;
        BSTR caption = SysAllocStringUtf8("Quillbox");
        m_pWarnings->put_WarningCaption(caption);
        SysFreeString(caption);
        caption = SysAllocStringUtf8("Quillbox warnings");
        m_pWarnings->put_WarningsDlgCaption(caption);
        SysFreeString(caption);
        m_pWarnings->put_MainWindow(m_frame.GetSafeHwnd());
    }
    CWarningInfoList* collected = nullptr;
    if (m_pWarnings->GetWarnings(&collected) == S_OK && collected) {
        // The list handed out is ours to delete, also on the early return. Only the text is
        // compared, so the same text with another style counts as a duplicate.
        const std::unique_ptr<CWarningInfoList> owned(collected);
        for (const WarningInfo& warning : *owned)
            if (warning.text == text)
                return;
    }
    BSTR warning = SysAllocStringUtf8(text);
    m_pWarnings->AddWarning(warning, style);
    SysFreeString(warning);
}

void CDesktopTools::CheckAtStart()
{
    if (!m_options.GetFlag("Update", "CheckUpdatesOnStart"))
        return;
    // Once in so many days (a week unless set); a last check in the future
    // (the clock set back) does not hold the next one off.
    long days = m_options.GetNumber("Update", "AutoUpdatePeriod");
    if (days <= 0)
        days = kDefaultUpdatePeriodDays;
    const long last = m_options.GetNumber("Update", "LastCheckForUpdate");
    const long now = NowSeconds();
    // With 7 days the limit is 604800 seconds: a last check at 1000000 holds the next one off at
    // 1604799 but not at 1604800. A last time of 0 or less counts as no check yet.
    if (last > 0 && last <= now && now - last < days * 24L * 60 * 60)
        return;
    StartCheck(true);
}

void CDesktopTools::OnCheckForUpdates()
{
    StartCheck(false);
}

void CDesktopTools::StartCheck(bool automatic)
{
    std::string address;
    if (!m_options.GetText("Update", "UpdatesAddress", address) || address.empty()) {
        // The text is kept in both cases, but a box appears only when the user asked for the
        // check.
        m_strUpdateText = "No address to look for updates at is set: \"UpdatesAddress\" in the section \"Update\" "
                          "of the settings names the folder of the update site (https).";
        if (!automatic)
            AfxMessageBox(m_strUpdateText.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_pUpdates) {
        if (!Make(CLSID_UpdateMgr, IID_IUpdateMgr, m_pUpdates))
            return;
        // The sink is connected only when the server is made, so later checks report through the
        // same connection and one result is not announced twice.
        CComPtr<CUpdateSink> sink;
        sink.Attach(new CUpdateSink(m_frame.GetSafeHwnd()));
        m_pUpdates->Advise(sink, &m_nUpdateCookie);
    }
    // Reading the last character relies on the test for an empty address above. A folder "updates"
    // becomes "updates/".
    if (address.back() != '/')
        address += '/';
    long major = 0, minor = 0;
    // A version "3.12.4" gives 3 and 12 and the rest is ignored; a part that cannot be read stays
    // 0.
    std::sscanf(GetProductVersion().c_str(), "%ld.%ld", &major, &minor);
    BSTR url = SysAllocStringUtf8(address);
    m_pUpdates->CheckForUpdate(url, major, minor, automatic ? TRUE : FALSE);
    SysFreeString(url);
}

bool CDesktopTools::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != UpdateCheckedMessage())
        return false;
    // Takes over the string the sink allocated, so it is freed on each way out. The message must
    // therefore be handled only once.
    std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
    // A check that got its answer counts for the period; one that failed
    // is tried again at the next start.
    if ((wParam || text->empty()) && !qbxhost::StoreSetting("Update", "LastCheckForUpdate", NowSeconds()))
        _brtrace_("quillbox: the time of the update check was not kept\n");
    if (wParam)
        m_strUpdateText = "A newer version of Quillbox is published:\n" + *text;
    else if (text->empty())
        m_strUpdateText = "This is the newest version of Quillbox.";
    else
        m_strUpdateText = "The update check failed: " + *text;
    // The check at the start speaks only of a newer version.
    VARIANT_BOOL automatic = VARIANT_FALSE;
    // An automatic check that found nothing new or failed ends here without a box, though its text
    // is kept. The flag is the one StartCheck passed to the server.
    if (!wParam && m_pUpdates && m_pUpdates->get_Auto(&automatic) == S_OK && automatic)
        return true;
    AfxMessageBox(m_strUpdateText.c_str(), MB_OK | (wParam || text->empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    return true;
}

}  // namespace quillbox
