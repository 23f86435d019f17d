/*
 * Runs a stopwatch in a small modeless dialog and offers it as a COM object with two interfaces.
 * CQuillboxTimer owns one CTimerDlg and passes its calls on to it; the dialog's buttons lead to
 * the same StartWatch, StopWatch and ResetWatch. The time is a stored span plus, while running,
 * the clock's distance from m_dStart; the 500 ms timer only redraws it. A nonzero m_nTimer is the
 * one sign that the watch runs. The window can be destroyed and made again within one object, and
 * OnInitDialog then starts from zero.
 */
#include "servers/stopwatch/QuillboxTimer.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/refcounted.h"
#include "servers/stopwatch/IQuillboxTimer.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace stopwatch {
namespace {

constexpr UINT kTemplateId = 23120;
constexpr UINT kDisplayId = 1592;
constexpr UINT kStartId = 1129;
constexpr UINT kResetId = 1593;
constexpr UINT kCopyId = 1324;
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 500;
constexpr double kSpanLimit = 3615897.0;
constexpr DWORD kCentreImage = 0x200;   // SS_CENTERIMAGE
constexpr DWORD kSunken = 0x1000;       // SS_SUNKEN

using Span = COleDateTimeSpan;

// Registers the dialog's layout once per process, however many dialogs are made. The constructor
// calls it, so the template is there before Create asks for kTemplateId.
void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 108;
        dialog.cy = 58;
        dialog.caption = "Timer";
        dialog.fontFace = "MS Sans Serif";
        dialog.fontPoints = 8;
        auto& items = dialog.items;
        items.emplace_back("Static", "00:00:00", kDisplayId, child | SS_CENTER | kCentreImage | kSunken, 7, 7, 94, 20);
        items.emplace_back("Button", "&Start", kStartId, child | WS_TABSTOP, 7, 31, 45, 11);
        items.emplace_back("Button", "&Reset", kResetId, child | WS_TABSTOP, 56, 31, 45, 11);
        items.emplace_back("Button", "&Copy time to clipboard", kCopyId, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 45,
                           94, 11);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

// Turns a number of days into a span and marks it invalid when out of range: 3615897 passes,
// 3615898 does not. NaN compares false with both limits, so it takes the isfinite test to catch
// it.
Span Checked(double days)
{
    Span span(days);
    if (!std::isfinite(days) || days > kSpanLimit || days < -kSpanLimit)
        span.SetStatus(Span::invalid);
    return span;
}

// Adds two spans and carries their status along: null wins over invalid, and invalid over valid.
// An invalid span thus stays invalid whatever valid time is added, until SetSpan replaces it. The
// sum of two valid spans is checked for range again.
Span Add(const Span& a, const Span& b)
{
    if (a.GetStatus() == Span::null || b.GetStatus() == Span::null) {
        Span none;
        none.SetStatus(Span::null);
        return none;
    }
    if (a.GetStatus() == Span::invalid || b.GetStatus() == Span::invalid) {
        Span bad(a.m_span + b.m_span);
        bad.SetStatus(Span::invalid);
        return bad;
    }
    return Checked(a.m_span + b.m_span);
}

// Now in whole seconds, as days. The wall clock's UTC, not the local time,
// so that a change of summer time does not add or take an hour.
double Now()
{
    // The integer division drops the fraction, so a segment counts the second boundaries it
    // crosses: from 10.9 s to 11.1 s is one second, from 10.1 s to 10.9 s none.
    const std::uint64_t seconds = wintypes::GetClock().NowUtcTicks() / 10000000ull;
    return static_cast<double>(seconds) / 86400.0;
}

class CTimerDlg : public CDialog {
public:
    CTimerDlg() { RegisterTemplate(); }
    // Destroyed here, while the object is still a CTimerDlg, so that WM_DESTROY reaches this
    // class's WindowProc and m_font outlives the display that uses it.
    ~CTimerDlg() override { DestroyWindow(); }

    bool Exists() const { return GetSafeHwnd() != nullptr; }
    bool IsRunning() const { return m_nTimer != 0; }

    void StartWatch()
    {
        if (IsRunning())
            return;
        m_nTimer = SetTimer(kTimerId, kTimerMs);
        m_dStart = Now();
        SetDlgItemText(kStartId, "Stop");
    }
    void StopWatch()
    {
        if (!IsRunning())
            return;
        KillTimer(kTimerId);
        // Cleared before Refresh, which would otherwise add the segment a second time to the
        // m_span that already holds it.
        m_nTimer = 0;
        m_span = Add(m_span, Checked(Now() - m_dStart));
        Refresh();
        SetDlgItemText(kStartId, "Start");
    }
    void ResetWatch() { SetSpan(Span(0.0)); }
    // Replaces the stored span and begins the running segment afresh without touching the timer.
    // After 4 s of running, a reset shows zero and two seconds later 2 s.
    void SetSpan(const Span& span)
    {
        m_span = span;
        m_dStart = Now();
        Refresh();
    }
    const Span& GetSpan() const { return m_span; }

    // "HH : MM : SS", the hours within the day; empty for a span that is
    // not valid.
    static std::string Format(const Span& span)
    {
        if (span.GetStatus() != Span::valid)
            return {};
        char text[64];
        std::snprintf(text, sizeof text, "%02ld : %02ld : %02ld", static_cast<long>(span.GetHours()),
                      static_cast<long>(span.GetMinutes()), static_cast<long>(span.GetSeconds()));
        return text;
    }
    // Adds the running segment to a copy, so that a redraw never changes m_span.
    void Refresh()
    {
        Span shown = m_span;
        if (IsRunning())
            shown = Add(shown, Checked(Now() - m_dStart));
        SetDlgItemText(kDisplayId, Format(shown));
    }

protected:
    // The object outlives its window, so whatever an earlier dialog left in the members is set
    // back here.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        MakeDisplayFont();
        m_nTimer = 0;
        SetDlgItemText(kStartId, "Start");
        m_span = Span(0.0);
        m_dStart = Now();
        Refresh();
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        switch (LOWORD(wParam)) {
        case kStartId:
            IsRunning() ? StopWatch() : StartWatch();
            return TRUE;
        case kResetId:
            ResetWatch();
            return TRUE;
        case kCopyId:
            Copy();
            return TRUE;
        case IDOK:
        case IDCANCEL:
            DestroyWindow();
            return TRUE;
        default:
            return CDialog::OnCommand(wParam, lParam);
        }
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // KillTimer does not take back a WM_TIMER already in the queue, so a tick that arrives
        // after the stop is not handled here.
        if (message == WM_TIMER && wParam == kTimerId && IsRunning()) {
            Refresh();
            return 0;
        }
        // However the window goes, the watch stops with it. The running segment is not added to
        // m_span, which keeps the value of the last stop or set.
        if (message == WM_DESTROY)
            m_nTimer = 0;
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    // As many points high as the display is pixels high, less 7; smaller
    // when the time would not fit across it (the desktop's font for the
    // dialog's may be wider than the one it was drawn for).
    void MakeDisplayFont()
    {
        CWnd* display = GetDlgItem(kDisplayId);
        if (!display)
            return;
        RECT client{};
        display->GetClientRect(&client);
        LOGFONTA font{};
        if (HFONT current = display->GetFont())
            GetObjectA(current, sizeof font, &font);
        font.lfWidth = 0;
        const std::string widest = Format(Span(23.0 / 24 + 59.0 / 1440 + 59.0 / 86400));
        const int room = std::max(1, static_cast<int>(client.right - client.left) - 4);
        HDC dc = display->GetDC();
        for (int points = std::max(1, static_cast<int>(client.bottom - client.top) - 7); points >= 1; --points) {
            // A negative height asks for the character height without the leading; at 96 dots per
            // inch 12 points make -16.
            font.lfHeight = -MulDiv(points, 96, 72);
            m_font.DeleteObject();
            if (!m_font.CreateFontIndirect(&font))
                break;
            SIZE size {0, 0};
            if (dc) {
                HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(m_font));
                GetTextExtentPoint32A(dc, widest.c_str(), static_cast<int>(widest.size()), &size);
                // A font still selected into a device context must not be deleted, and the next
                // round deletes this one.
                SelectObject(dc, old);
            }
            // Without a device context nothing can be measured, so the first size is taken; 1
            // point is taken even if it is too wide.
            if (!dc || size.cx <= room || points == 1) {
                // The display uses the font without owning it; m_font has to keep it as long as
                // the window lives.
                display->SetFont(m_font);
                break;
            }
        }
        if (dc)
            display->ReleaseDC(dc);
    }
    void Copy()
    {
        const std::string text = GetDlgItemText(kDisplayId);
        if (!OpenClipboard(GetSafeHwnd()))
            return;
        EmptyClipboard();
        // One byte more than the text, for the closing zero that CF_TEXT needs.
        if (HGLOBAL block = GlobalBlockOf(text.c_str(), text.size() + 1, GMEM_MOVEABLE | GMEM_DDESHARE)) {
            // Once SetClipboardData succeeds the system owns the block; only after a failure is it
            // still ours to free.
            if (!SetClipboardData(CF_TEXT, block))
                GlobalFree(block);
        }
        CloseClipboard();
    }

    Span m_span{0.0};
    double m_dStart = 0;
    UINT_PTR m_nTimer = 0;
    CFont m_font;
};

template <typename T>
HRESULT Give(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

class CQuillboxTimer final : public CRefCounted<INonmodalDialog, IQuillboxTimer> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // IQuillboxTimer is the second base, so its pointer differs from that of INonmodalDialog
        // and needs the static_cast. Other requests go on to Answer.
        if (object && iid == IID_IQuillboxTimer) {
            *object = static_cast<IQuillboxTimer*>(this);
            AddRef();
            return S_OK;
        }
        return Answer(iid, object, {&IID_INonmodalDialog});
    }

    // INonmodalDialog
    HRESULT CreateDlg(HWND parent) override
    {
        if (!m_dlg.Exists())
            m_dlg.Create(kTemplateId, CWnd::FromHandlePermanent(parent));
        return m_dlg.Exists() ? S_OK : S_FALSE;
    }
    HRESULT DestroyDlg() override
    {
        if (m_dlg.Exists() && !m_dlg.DestroyWindow())
            return S_FALSE;
        return S_OK;
    }
    HRESULT ShowDlg(long command) override
    {
        if (!m_dlg.Exists())
            return S_FALSE;
        m_dlg.ShowWindow(static_cast<int>(command));
        return S_OK;
    }
    HRESULT BringDlgToTop() override
    {
        // Null here means HWND_TOP, since SWP_NOZORDER is absent; in MoveDlg that flag makes the
        // same null count for nothing.
        return m_dlg.Exists() && m_dlg.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) ? S_OK : S_FALSE;
    }
    HRESULT CenterDlg(HWND over) override
    {
        CWnd* window = CWnd::FromHandlePermanent(over);
        if (!m_dlg.Exists() || !window)
            return S_FALSE;
        RECT outer{}, own{};
        window->GetWindowRect(&outer);
        m_dlg.GetWindowRect(&own);
        const long width = own.right - own.left, height = own.bottom - own.top;
        // Half the difference in size goes on each side: over a window from 100 to 500, a dialog
        // 300 wide lands at 150. A larger dialog juts out evenly: 500 wide lands at 50.
        const long x = outer.left + ((outer.right - outer.left) - width) / 2;
        const long y = outer.top + ((outer.bottom - outer.top) - height) / 2;
        return m_dlg.MoveWindow(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                static_cast<int>(height))
                   ? S_OK
                   : S_FALSE;
    }
    HRESULT GetDlgRect(RECT* rect) override
    {
        if (!rect)
            return E_POINTER;
        if (!m_dlg.Exists())
            return S_FALSE;
        m_dlg.GetWindowRect(rect);
        return S_OK;
    }
    HRESULT MoveDlg(long x, long y) override
    {
        if (!m_dlg.Exists())
            return S_FALSE;
        return m_dlg.SetWindowPos(nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0, SWP_NOSIZE | SWP_NOZORDER)
                   ? S_OK
                   : S_FALSE;
    }
    HRESULT SetActiveDlg() override
    {
        if (!m_dlg.Exists())
            return S_FALSE;
        return SetFocus(m_dlg.GetSafeHwnd()) ? S_OK : S_FALSE;
    }
    HRESULT get_DlgCaption(BSTR* caption) override
    {
        if (!caption)
            return E_POINTER;
        *caption = SysAllocStringUtf8(m_dlg.Exists() ? m_dlg.GetWindowText() : std::string());
        return S_OK;
    }
    HRESULT put_DlgCaption(BSTR caption) override
    {
        if (!m_dlg.Exists())
            return S_FALSE;
        m_dlg.SetWindowText(BstrToUtf8(caption));
        return S_OK;
    }
    HRESULT GetDlgExist(BOOL* exists) override { return Give<BOOL>(exists, m_dlg.Exists() ? TRUE : FALSE); }
    HRESULT GetDlgVisible(BOOL* visible) override
    {
        return Give<BOOL>(visible, m_dlg.Exists() && m_dlg.IsWindowVisible() ? TRUE : FALSE);
    }
    HRESULT GetDlgHWND(HWND* window) override { return Give<HWND>(window, m_dlg.GetSafeHwnd()); }

    // IQuillboxTimer
    HRESULT get_TimeSpan(DATE* span) override { return Give<DATE>(span, m_dlg.GetSpan().m_span); }
    HRESULT put_TimeSpan(DATE span) override { return Run([&] { m_dlg.SetSpan(Checked(span)); }); }
    HRESULT Start() override { return Run([&] { m_dlg.StartWatch(); }); }
    HRESULT Stop() override { return Run([&] { m_dlg.StopWatch(); }); }
    HRESULT Reset() override { return Run([&] { m_dlg.ResetWatch(); }); }
    HRESULT IsTimerOn(BOOL* on) override { return Give<BOOL>(on, m_dlg.Exists() && m_dlg.IsRunning() ? TRUE : FALSE); }

private:
    ~CQuillboxTimer() override = default;
    // Guards the calls that need a window. S_OK says only that the step ran: Start on a running
    // watch answers it too.
    template <typename F>
    HRESULT Run(F step)
    {
        if (!m_dlg.Exists())
            return S_FALSE;
        step();
        return S_OK;
    }

    CTimerDlg m_dlg;
};

}  // namespace
}  // namespace stopwatch

void RegisterStopwatchClasses()
{
    RegisterComClassOf<stopwatch::CQuillboxTimer>(CLSID_QuillboxTimer, "Stopwatch.QuillboxTimer");
}
