/*
 * Keeps each warning in two lists, one for the dialog and one for the pop-ups still to come. A
 * hidden child of the main window ticks once a second and has the next waiting warning opened as a
 * pop-up, which slides in, stays and slides out by timers of its own and then deletes itself. A
 * click on it is posted to the hidden window, which empties both lists and runs the modal dialog
 * on a copy. The count of open pop-ups is shared by all server objects, so one object's pop-up
 * also holds back another's.
 */
#include "servers/alertbox/SpecWarnings.h"

#include "plaintools/FontUtils.h"
#include "platform/com/connpoint.h"
#include "platform/gdi/afxgdi.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/mousetrack.h"
#include "platform/ui/realiser.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/sysmetrics.h"
#include "servers/alertbox/ISpecWarnings.h"
#include "servers/alertbox/SpecWarnings_p.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace alertbox {
namespace {

constexpr UINT kDialogId = 1552;
constexpr UINT kListId = 1708;
constexpr const char* kClickText = "...\n(click here)";   // string 101
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 1000;
constexpr UINT_PTR kSlideInTimer = 100;
constexpr UINT_PTR kSlideOutTimer = 101;
constexpr UINT_PTR kDisplayTimer = 102;
// Both slides tick at this pace but with different steps: 4 pixels a tick on the way in and 2 on
// the way out. A client height of 100 takes 25 ticks, nominally 500 ms, to appear and 50 ticks, 1
// second, to go.
constexpr UINT kSlideMs = 20;
constexpr int kMargin = 5;
constexpr COLORREF kBackground = RGB(228, 244, 255);
// A click on a pop-up reaches the timer window as this, so that the dialog
// runs after the pop-up's own handler has returned (the pop-up may end while
// the dialog is open).
constexpr UINT kShowUnshownMessage = WM_USER + 1;
constexpr DWORD kNoSelection = 0x4000;       // LBS_NOSEL
constexpr DWORD kScrollBarStays = 0x1000;    // LBS_DISABLENOSCROLL
// Drawn as text: an ampersand is no mnemonic.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

class CSpecWarnings;
class CPopupWarning;

// User-interface thread. One pop-up at a time: the last one opened.
int g_nOpenPopups = 0;
// Borrowed: the pop-up deletes itself, and its destructor clears this if it still points to it.
CPopupWarning* g_pOpenPopup = nullptr;

LPCSTR IconOfStyle(unsigned char style)
{
    switch (style) {
    case kWarningError: return IDI_HAND;
    case kWarningInformation: return IDI_ASTERISK;
    default: return IDI_EXCLAMATION;
    }
}

// The standard icons are named by integers dressed up as string pointers. The plain number fits
// into a list row's item data, and DrawItem turns it back into a name for LoadIcon.
UINT IconNumberOfStyle(unsigned char style)
{
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(IconOfStyle(style)));
}

// The rectangle DrawText fills with the text, from the rectangle's top left.
CRect Measure(HDC dc, const std::string& text, const RECT& within, UINT format)
{
    // DT_CALCRECT draws nothing and adjusts the rectangle instead: the height follows the number
    // of lines, and the width shrinks to the longest line or grows for a word that is too wide.
    // The caller must have selected the font already, as the result depends on it.
    CRect measured(within);
    DrawTextA(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    return measured;
}

// The length of the text without its last character (UTF-8).
std::size_t DropLastCharacter(const std::string& text, std::size_t length)
{
    if (length == 0)
        return 0;
    --length;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first byte.
    // For the three bytes 6E C3 A9, length 3 steps to 2, finds A9, and ends at 1, leaving the
    // whole letter n and no half character.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void RegisterTemplate()
{
    static std::once_flag once;
    // Each dialog's constructor comes through here, but the template is registered once for the
    // process.
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog;
        // Sizes are in dialog units with a margin of 7: the list takes 7 + 259 + 7 = 273 across,
        // and the button ends at 216 + 50 = 266 and 140 + 14 = 154, 7 short of the right and
        // bottom edges.
        dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 273;
        dialog.cy = 161;
        dialog.caption = "Quillbox warnings";
        dialog.fontFace = "MS Sans Serif";
        dialog.fontPoints = 8;
        // The variable owner-draw style has each row's height asked for through MeasureItem, and
        // LBS_HASSTRINGS keeps the texts in the box so that GetText can fetch them. There is no
        // sorting style, so the rows stay in the order they were added.
        dialog.items.emplace_back("ListBox", "", kListId,
                                  child | WS_BORDER | WS_VSCROLL | kScrollBarStays | LBS_OWNERDRAWVARIABLE |
                                      LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | kNoSelection | LBS_NOTIFY,
                                  7, 7, 259, 128);
        dialog.items.emplace_back("Button", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 216, 140, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kDialogId), dialog);
    });
}

// The lines of the dialog: an icon and a word-broken text each, a black line
// between them.
class CWarningsBox : public CListBox {
public:
    // Works from the row's text alone, so a row can be measured before its icon number has been
    // set.
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override
    {
        std::string text;
        GetText(static_cast<int>(measure->itemID), text);
        CRect client;
        GetClientRect(&client);
        const int icon = GetSystemMetrics(SM_CXICON);
        // The text is measured 5 pixels narrower than DrawItem draws it. With a client width of
        // 300 and a 32 pixel icon it gets 42 to 290 here and 42 to 295 there, so the drawn text
        // needs no more lines than were measured.
        const CRect room(client.left + 2 * kMargin + icon, 0, client.right - 2 * kMargin, 0);
        HDC dc = ::GetDC(GetSafeHwnd());
        // Has to be the font DrawItem uses, or the measured height would not fit the drawn text.
        // The old font goes back before the DC is released.
        HGDIOBJ old = ::SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        const CRect measured = Measure(dc, text, room, kTextFormat);
        ::SelectObject(dc, old);
        ::ReleaseDC(GetSafeHwnd(), dc);
        measure->itemWidth = static_cast<UINT>(client.Width());
        // At least the icon's height, plus a margin above and below: with a 32 pixel icon, a text
        // 26 high makes a row of 42 and one 52 high a row of 62.
        measure->itemHeight =
            static_cast<UINT>(std::max(measured.Height(), GetSystemMetrics(SM_CYICON)) + 2 * kMargin);
    }
    void DrawItem(LPDRAWITEMSTRUCT draw) override
    {
        // An empty list box can ask for drawing with -1 as the item, and then there is no text to
        // fetch.
        if (draw->itemID == static_cast<UINT>(-1))
            return;
        HDC dc = draw->hDC;
        const CRect item(draw->rcItem);
        HGDIOBJ oldFont = ::SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        const COLORREF oldText = ::SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const COLORREF oldBack = ::SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        CDC painter;
        painter.Attach(dc);
        painter.FillSolidRect(item, GetSysColor(COLOR_WINDOW));
        // The line takes the row's last pixel line and is left out for the last row, so three rows
        // have two lines between them.
        if (static_cast<int>(draw->itemID) + 1 < GetCount()) {
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            MoveToEx(dc, item.left, item.bottom - 1, nullptr);
            LineTo(dc, item.right, item.bottom - 1);
            ::SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        DrawIcon(dc, item.left + kMargin, item.top + kMargin,
                 LoadIcon(nullptr, MAKEINTRESOURCE(static_cast<UINT>(draw->itemData))));
        std::string text;
        GetText(static_cast<int>(draw->itemID), text);
        CRect room(item.left + 2 * kMargin + GetSystemMetrics(SM_CXICON), item.top + kMargin, item.right - kMargin,
                   item.bottom - kMargin);
        painter.DrawText(text.c_str(), -1, &room, kTextFormat);
        // The DC belongs to the list box. Without Detach the painter's destructor would delete it,
        // and the colours and font below could not be put back.
        painter.Detach();
        ::SetBkColor(dc, oldBack);
        ::SetTextColor(dc, oldText);
        ::SelectObject(dc, oldFont);
    }
};

class CWarningsDlg : public CDialog {
public:
    CWarningsDlg(CWnd* owner, std::string caption, CWarningInfoList warnings)
        : CDialog(kDialogId, owner), m_strCaption(std::move(caption)), m_warnings(std::move(warnings))
    {
        // The template has to be known before DoModal looks it up by its number.
        RegisterTemplate();
    }

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(m_strCaption);
        SetIcon(LoadIcon(nullptr, IDI_EXCLAMATION), FALSE);
        // Comes before the rows are added: from here on m_list answers for the box, and the height
        // of each row is asked for as it goes in.
        SubclassDlgItem(kListId, &m_list);
        for (const WarningInfo& warning : m_warnings) {
            // A negative result means the row was not added, and there is no row to give an icon
            // to.
            const int row = m_list.AddString(warning.text.c_str());
            if (row >= 0)
                m_list.SetItemData(row, IconNumberOfStyle(warning.style));
        }
        return TRUE;
    }

private:
    std::string m_strCaption;
    CWarningInfoList m_warnings;
    CWarningsBox m_list;
};

// A warning sliding out of the work area's corner by its bottom edge,
// staying, sliding back and deleting itself.
class CPopupWarning : public CFrameWnd {
public:
    CPopupWarning(CSpecWarnings* owner, std::string text, unsigned char style)
        : m_strText(std::move(text)), m_nStyle(style), m_pOwner(owner)
    {
    }
    ~CPopupWarning() override
    {
        // Set by Open after the window was made, so a pop-up whose creation failed is deleted
        // without lowering a count it never raised.
        if (m_bCounted)
            --g_nOpenPopups;
        if (g_pOpenPopup == this)
            g_pOpenPopup = nullptr;
    }
    const std::string& GetShownText() const { return m_strShown; }
    bool IsHovered() const { return m_bHover; }

    // Null when the window could not be made (it is gone then).
    static CPopupWarning* Open(CSpecWarnings* owner, const std::string& caption, const WarningInfo& warning);
    // Called by the server object as it ends. From then on neither a click nor the pop-up's own
    // end reaches back to it.
    void Disown() { m_pOwner = nullptr; }

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override
    {
        CFrameWnd::OnSize(type, cx, cy);
        Invalidate(FALSE);
    }
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT, CPoint) override
    {
        // Tracking ends once it has reported, so it is asked for again on each move. The hover
        // time of 1 ms makes the underline appear almost at once.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 1};
        TrackMouseEvent(&track);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_MOUSEHOVER:
        case WM_MOUSELEAVE:
            // Hover messages repeat while the mouse moves over the pop-up; it is painted again
            // just when the state changes.
            if (m_bHover != (message == WM_MOUSEHOVER)) {
                m_bHover = message == WM_MOUSEHOVER;
                Invalidate(FALSE);
            }
            return 0;
        case WM_MOVING:
            // Dragged by the user: it slides where he put it.
            if (const auto* moved = reinterpret_cast<const RECT*>(lParam)) {
                // The anchor is the top left corner of the pop-up when fully out. Without this the
                // next step of a slide would throw it back to the corner of the work area.
                m_nAnchorX = moved->left;
                m_nAnchorY = moved->top;
            }
            return TRUE;
        default: return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    }
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override
    {
        if (hitTest == HTCLIENT) {
            SetCursor(m_hCursor);
            return TRUE;
        }
        return CFrameWnd::OnSetCursor(window, hitTest, message);
    }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnDestroy() override;
    // The last call the window makes on its object, so a pop-up must come from new, and nothing of
    // it may be used after DestroyWindow.
    void PostNcDestroy() override { delete this; }

private:
    void FitText();
    void PlaceAnchor();
    void Slide();

    std::string m_strText;
    std::string m_strShown;
    unsigned char m_nStyle;
    int m_nWidth = kPopupWidth;
    int m_nHeight = kPopupHeight;
    UINT m_nDisplayMs = kDisplayMs;
    // The part of the window's height outside its client area, as FitText found it. Slide keeps
    // this part and varies the rest.
    int m_nNcHeight = 0;
    int m_nNcWidth = 0;
    int m_nAnchorX = 0;
    int m_nAnchorY = 0;
    // How many pixels of the client height are out at the moment, from 0 to m_nHeight -
    // m_nNcHeight.
    int m_nVisible = 0;
    CRect m_rText;
    bool m_bHover = false;
    bool m_bCounted = false;
    HCURSOR m_hCursor = nullptr;
    CFont m_fontUnderlined;
    CFont m_fontPlain;
    CSpecWarnings* m_pOwner;
};

// The hidden child of the main window whose timer paces the pop-ups.
class CMessagesWnd : public CWnd {
public:
    explicit CMessagesWnd(CSpecWarnings& owner) : m_owner(owner) {}

protected:
    int OnCreate(LPCREATESTRUCT create) override
    {
        if (CWnd::OnCreate(create) == -1)
            return -1;
        SetTimer(kTickTimer, kTickMs);
        return 0;
    }
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Stays valid for the window's life, as the owner destroys this window in its own destructor.
    CSpecWarnings& m_owner;
};

class CSpecWarnings final : public CRefCounted<ISpecWarnings> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_ISpecWarnings}); }

    HRESULT AddWarning(BSTR warning, unsigned char style) override
    {
        WarningInfo info{BstrToUtf8(warning), style};
        m_collected.push_back(info);
        m_waiting.push_back(std::move(info));
        // Fired after both lists hold the warning, so a sink that asks back sees the new state.
        FireCount(static_cast<long>(m_collected.size()));
        return S_OK;
    }
    HRESULT HasUnshownWarnings(BOOL* has) override
    {
        if (!has)
            return E_POINTER;
        *has = m_collected.empty() ? FALSE : TRUE;
        return S_OK;
    }
    HRESULT ShowUnshown() override
    {
        // Also answers a second click on the pop-up: its message arrives while the dialog's loop
        // runs, finds the list emptied below and opens no second dialog, unless new warnings have
        // come in meanwhile.
        if (m_collected.empty())
            return S_OK;
        // The sinks and the dialog's loop may release the object.
        CComPtr<ISpecWarnings> alive(this);
        // The dialog takes its own copy of the list, so it has to be built before the lists are
        // emptied. Warnings collected while it is open are kept for the next one.
        CWarningsDlg dialog(CWnd::FromHandlePermanent(m_hMainWnd), m_strDlgCaption, m_collected);
        m_collected.clear();
        m_waiting.clear();
        FireCount(0);
        dialog.DoModal();
        return S_OK;
    }
    HRESULT LockWarnings() override
    {
        // Tick looks at this count, so warnings are still collected and queued meanwhile and a
        // pop-up already open runs its course. After two locks and one unlock the count is 1 and
        // still holds.
        ++m_nHold;
        return S_OK;
    }
    HRESULT UnlockWarnings() override
    {
        --m_nHold;
        return S_OK;
    }
    HRESULT GetWarnings(CWarningInfoList** list) override
    {
        if (!list)
            return E_POINTER;
        *list = new CWarningInfoList(m_collected);
        return S_OK;
    }
    HRESULT SetWarnings(const CWarningInfoList* list) override
    {
        if (!list)
            return E_POINTER;
        // A copy: the list may be the caller's copy of ours, or change under
        // a sink.
        const CWarningInfoList warnings(*list);
        // The sinks see 0 first and then one count for each warning: a list of two fires 0, 1 and
        // 2.
        ClearWarnings();
        return AddWarnings(&warnings);
    }
    HRESULT AddWarnings(const CWarningInfoList* list) override
    {
        if (!list)
            return E_POINTER;
        const CWarningInfoList warnings(*list);
        for (const WarningInfo& warning : warnings) {
            m_collected.push_back(warning);
            m_waiting.push_back(warning);
            // Fired inside the loop with the running total: two warnings added to three fire 4 and
            // then 5.
            FireCount(static_cast<long>(m_collected.size()));
        }
        return S_OK;
    }
    HRESULT ClearWarnings() override
    {
        m_collected.clear();
        m_waiting.clear();
        FireCount(0);
        return S_OK;
    }
    HRESULT get_WarningsDlgCaption(BSTR* caption) override { return GiveText(caption, m_strDlgCaption); }
    HRESULT put_WarningsDlgCaption(BSTR caption) override
    {
        m_strDlgCaption = BstrToUtf8(caption);
        return S_OK;
    }
    HRESULT get_WarningCaption(BSTR* caption) override { return GiveText(caption, m_strCaption); }
    HRESULT put_WarningCaption(BSTR caption) override
    {
        // Read when the next pop-up opens; one already showing keeps its title.
        m_strCaption = BstrToUtf8(caption);
        return S_OK;
    }
    HRESULT get_MainWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_hMainWnd;
        return S_OK;
    }
    HRESULT put_MainWindow(HWND window) override
    {
        // The timer window is made once, for the first window that has a CWnd object. If making it
        // fails it is not kept, and the next call tries again.
        if (!m_pTimerWnd) {
            if (CWnd* main = CWnd::FromHandlePermanent(window)) {
                auto timer = std::make_unique<CMessagesWnd>(*this);
                if (timer->CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 0, 0),
                                    main, 0))
                    m_pTimerWnd = std::move(timer);
            }
        }
        m_hMainWnd = window;
        return S_OK;
    }
    HRESULT Advise(_ISpecWarningsEvents* sink, DWORD* cookie) override { return m_events.Advise(sink, cookie); }
    HRESULT Unadvise(DWORD cookie) override { return m_events.Unadvise(cookie); }

    // Once a second: the first waiting warning pops up when no pop-up is
    // open and nothing holds them back.
    void Tick()
    {
        if (g_nOpenPopups > 0 || m_nHold >= 1 || m_waiting.empty())
            return;
        // Copied, since pop_front destroys the element. The warning remains in m_collected, so the
        // dialog still shows it even if its pop-up cannot be opened.
        const WarningInfo warning = m_waiting.front();
        m_waiting.pop_front();
        if (CPopupWarning* popup = CPopupWarning::Open(this, m_strCaption, warning))
            m_hPopup = popup->GetSafeHwnd();
    }
    void PopupGone(HWND popup)
    {
        if (m_hPopup == popup)
            m_hPopup = nullptr;
    }
    HWND GetMainWindow() const { return m_hMainWnd; }
    HWND GetTimerWindow() const { return m_pTimerWnd ? m_pTimerWnd->GetSafeHwnd() : nullptr; }

private:
    ~CSpecWarnings() override
    {
        // Disowned first, so that the pop-up's OnDestroy does not call back into an object that is
        // being destroyed. DestroyWindow then deletes the pop-up.
        if (auto* popup = dynamic_cast<CPopupWarning*>(CWnd::FromHandlePermanent(m_hPopup))) {
            popup->Disown();
            popup->DestroyWindow();
        }
        // Ends the timer and any posted click with it while the lists still exist.
        if (m_pTimerWnd)
            m_pTimerWnd->DestroyWindow();
    }
    void FireCount(long count)
    {
        m_events.Fire([count](_ISpecWarningsEvents* sink) { sink->WarningsCountChanged(count); });
    }
    static HRESULT GiveText(BSTR* out, const std::string& text)
    {
        // The caller gets a newly allocated string and has to free it.
        if (!out)
            return E_POINTER;
        *out = SysAllocStringUtf8(text);
        return S_OK;
    }

    CWarningInfoList m_collected;
    CWarningInfoList m_waiting;
    std::string m_strDlgCaption;
    std::string m_strCaption;
    HWND m_hMainWnd = nullptr;
    long m_nHold = 0;
    std::unique_ptr<CMessagesWnd> m_pTimerWnd;
    // A handle and not a pointer, as the pop-up deletes itself; PopupGone clears it, and the
    // destructor looks the window up by it.
    HWND m_hPopup = nullptr;
    CConnectionPoint<_ISpecWarningsEvents> m_events;
};

void CMessagesWnd::OnTimer(UINT_PTR id)
{
    if (id == kTickTimer)
        m_owner.Tick();
}

LRESULT CMessagesWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kShowUnshownMessage) {
        m_owner.ShowUnshown();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

CPopupWarning* CPopupWarning::Open(CSpecWarnings* owner, const std::string& caption, const WarningInfo& warning)
{
    auto* popup = new CPopupWarning(owner, warning.text, warning.style);
    // Never activated: the user goes on typing where he was.
    if (!popup->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WS_CAPTION | WS_SYSMENU, caption,
                         CRect(0, 0, kPopupWidth, kPopupHeight), nullptr, 0))
        return nullptr;   // deleted by its PostNcDestroy
    // The window is made without being shown; the first tick of its slide shows it. Counting it
    // here keeps Tick from opening another until the destructor has run.
    popup->m_bCounted = true;
    ++g_nOpenPopups;
    g_pOpenPopup = popup;
    return popup;
}

int CPopupWarning::OnCreate(LPCREATESTRUCT create)
{
    if (CFrameWnd::OnCreate(create) == -1)
        return -1;
    LOGFONTA font{};
    HDC screen = ::GetDC(nullptr);
    // A negative height asks for the height of the characters: 10 points at 96 dots per inch is 10
    // * 96 / 72, rounded to 13.
    font.lfHeight = -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "Arial");
    m_fontPlain.CreateFontIndirect(&font);
    font.lfUnderline = TRUE;
    m_fontUnderlined.CreateFontIndirect(&font);
    m_hCursor = LoadStandardCursor(IDC_ARROW);
    SetIcon(LoadIcon(nullptr, IconOfStyle(m_nStyle)), FALSE);
    // The anchor is worked out from the width and height that FitText settles, so the order
    // matters.
    FitText();
    PlaceAnchor();
    m_nVisible = 0;
    // Without this timer the pop-up would never appear nor end, so its creation fails instead.
    if (!SetTimer(kSlideInTimer, kSlideMs))
        return -1;
    return 0;
}

void CPopupWarning::FitText()
{
    // Gives the window its standard size first, to learn how much room the client area leaves for
    // the text.
    SetWindowPos(wndTopMost, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(&client);
    m_rText = client;
    m_rText.DeflateRect(3, 3);
    constexpr UINT format = kTextFormat | DT_CENTER;
    HDC dc = ::GetDC(GetSafeHwnd());
    // Measured in the underlined font, the one shown under the mouse.
    HGDIOBJ old = ::SelectObject(dc, m_fontUnderlined.GetSafeHandle());
    m_strShown = m_strText;
    CRect measured = Measure(dc, m_strShown, m_rText, format);
    std::size_t kept = m_strText.size();
    // Cuts to the first line, then drops one character at a time until the text with its click
    // hint fits or nothing is left. For "Disk full\nNo space left" the first round keeps 9 bytes,
    // and the next 8, "Disk ful". Without a line feed find gives the largest value, which is never
    // below kept, so characters go from the start.
    while ((measured.Width() > m_rText.Width() || measured.Height() > m_rText.Height()) && kept >= 1) {
        const std::size_t lineFeed = m_strText.find('\n');
        kept = lineFeed < kept ? lineFeed : DropLastCharacter(m_strText, kept);
        m_strShown = m_strText.substr(0, kept) + kClickText;
        measured = Measure(dc, m_strShown, m_rText, format);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(GetSafeHwnd(), dc);
    // The window changes by what the text needs more or less than its room: a text 150 wide in a
    // room of 194 makes it 44 narrower.
    m_nWidth += measured.Width() - m_rText.Width();
    m_nHeight += measured.Height() - m_rText.Height();
    SetWindowPos(wndTopMost, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOACTIVATE);
    GetClientRect(&client);
    m_rText = client;
    m_rText.DeflateRect(3, 3);
    CRect window;
    // Read back from the window, since the system may not grant the size asked for, and the slide
    // has to reckon with the real one.
    GetWindowRect(&window);
    m_nWidth = window.Width();
    m_nHeight = window.Height();
    m_nNcHeight = window.Height() - client.Height();
    m_nNcWidth = window.Width() - client.Width();
}

void CPopupWarning::PlaceAnchor()
{
    const CRect area(ui::GetWorkArea(nullptr));
    // Cast to int so that -1 can stand as a case; it is treated like a task bar at the bottom. A
    // window of 200 by 100 in a work area ending at 1920, 1040 then gets its anchor at 1720, 940.
    switch (static_cast<int>(GetTaskBarPosition())) {
    case tbpTop:
        m_nAnchorX = area.right - m_nWidth;
        m_nAnchorY = area.top;
        break;
    case tbpLeft:
        m_nAnchorX = area.left;
        m_nAnchorY = area.bottom - m_nHeight;
        break;
    case -1:
    case tbpBottom:
    case tbpRight:
        m_nAnchorX = area.right - m_nWidth;
        m_nAnchorY = area.bottom - m_nHeight;
        break;
    default: break;
    }
}

void CPopupWarning::Slide()
{
    // The bottom edge stays at m_nAnchorY + m_nHeight while the top moves. With a height of 100,
    // 20 of it outside the client area and 4 pixels out, the top is 76 below the anchor and the
    // height 24, which ends at 100.
    SetWindowPos(wndTopMost, m_nAnchorX, m_nAnchorY + m_nHeight - m_nNcHeight - m_nVisible, m_nWidth,
                 m_nNcHeight + m_nVisible, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CPopupWarning::OnTimer(UINT_PTR id)
{
    const int full = m_nHeight - m_nNcHeight;
    switch (id) {
    case kSlideInTimer:
        m_nVisible += 4;
        // The last step is cut to the full height: for 90 the 23rd tick would reach 92 and is set
        // to 90.
        if (m_nVisible >= full) {
            m_nVisible = full;
            KillTimer(kSlideInTimer);
            SetTimer(kDisplayTimer, m_nDisplayMs);
        }
        Slide();
        break;
    case kDisplayTimer:
        // Window timers repeat until killed, so each stage ends its own before the next one
        // starts.
        KillTimer(kDisplayTimer);
        SetTimer(kSlideOutTimer, kSlideMs);
        break;
    case kSlideOutTimer:
        m_nVisible -= 2;
        if (m_nVisible > 0) {
            Slide();
            break;
        }
        m_nVisible = 0;
        KillTimer(kSlideOutTimer);
        // Deletes this object by way of PostNcDestroy, so nothing of it is used afterwards.
        DestroyWindow();
        break;
    default: CFrameWnd::OnTimer(id); break;
    }
}

void CPopupWarning::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kBackground);
    // With the null brush Rectangle draws just the border and leaves the background filled above.
    HGDIOBJ oldBrush = dc.SelectObject(GetStockObject(NULL_BRUSH));
    Rectangle(dc.GetSafeHdc(), client.left, client.top, client.right, client.bottom);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc.SelectObject(m_bHover ? &m_fontUnderlined : &m_fontPlain);
    // A copy, as DrawText may write to it. m_rText is laid out for the full size, so during a
    // slide the text keeps its distance from the top and the window cuts off the rest.
    CRect text = m_rText;
    dc.DrawText(m_strShown.c_str(), -1, &text, kTextFormat | DT_CENTER);
    dc.SelectObject(oldFont);
}

void CPopupWarning::OnLButtonDown(UINT, CPoint)
{
    if (!m_pOwner)
        return;
    // The pop-up does not close on a click; its own timers still end it.
    if (HWND timer = m_pOwner->GetTimerWindow())
        ::PostMessage(timer, kShowUnshownMessage, 0, 0);
}

void CPopupWarning::OnDestroy()
{
    // The handle is still valid here, so the owner can compare it with the one it holds and forget
    // it.
    if (m_pOwner)
        m_pOwner->PopupGone(GetSafeHwnd());
    CFrameWnd::OnDestroy();
}

}  // namespace

// Null when no pop-up is open. The pointer is good just until the pop-up ends, so it should not be
// kept across messages.
CWnd* GetOpenPopup()
{
    return g_pOpenPopup;
}

std::string GetPopupShownText()
{
    return g_pOpenPopup ? g_pOpenPopup->GetShownText() : std::string();
}

bool IsPopupUnderlined()
{
    return g_pOpenPopup && g_pOpenPopup->IsHovered();
}

}  // namespace alertbox

void RegisterAlertBoxClasses()
{
    RegisterComClassOf<alertbox::CSpecWarnings>(CLSID_SpecWarnings, "AlertBox.SpecWarnings");
}
