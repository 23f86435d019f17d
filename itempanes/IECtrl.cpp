/*
 * Hosts one browser document in a child window and turns menu commands, font requests, case
 * changes and printing into calls on it. Create makes the window, then the document, then connects
 * the site and the events before it navigates to the start document. Events come back through
 * CEvents; the navigation ones switch design mode on, and the two completion events also post a
 * message to the parent, which can then put its own HTML in. Without a document the methods answer
 * failure or do nothing, so callers need not test first. Font sizes cross three scales: the page's
 * 1 to 7, points, and pixels in the font dialog.
 */
#include "itempanes/IECtrl.h"

#include "itempanes/ItemPaneMessages.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/printers/printers.h"
#include "platform/richedit/richedit.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/printdialog.h"
#include "platform/xdg/xdgdirs.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/QBUtils.h"

#include <cctype>
#include <cwctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Passes the document's events to the control that owns this object. It holds a plain reference,
// which is why the control's destructor detaches it before anything is torn down.
class CIECtrl::CEvents : public browser::IBrowserEvents {
public:
    explicit CEvents(CIECtrl& owner) : m_owner(owner) {}

    void OnBeforeNavigate2(const std::string& url, bool& cancel) override
    {
        // The control is asked first whether to refuse the address; design mode is touched only
        // when the navigation goes ahead.
        cancel = m_owner.CancelNavigation(url);
        if (!cancel)
            m_owner.OnBeforeNavigate2(url);
    }
    void OnNavigateComplete2(const std::string& url) override { m_owner.OnNavigateComplete2(url); }
    void OnDocumentComplete(const std::string& url) override { m_owner.OnDocumentComplete(url); }
    void OnLinkClicked(const std::string& url) override { m_owner.OnLinkClicked(url); }
    void OnLinkHovered(const std::string& url) override { m_owner.OnLinkHovered(url); }

private:
    CIECtrl& m_owner;
};

bool CHTMLEditDesigner::IsOpenable(const std::string& url)
{
    // A link in received mail names anything; only web and mail addresses
    // leave for the user's programs.
    const std::size_t colon = url.find(':');
    // Without a colon, substr takes the whole text, and the test on colon below rejects it even if
    // the text is just "http". "MAILTO:ann" becomes "mailto" and passes, while "file:notes" does
    // not.
    std::string scheme = url.substr(0, colon);
    // The step through unsigned char matters because tolower is undefined for negative values,
    // which plain char can give for bytes above 127.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return colon != std::string::npos && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

// Answers S_FALSE whether or not a link was opened, so the result does not tell the caller which
// happened.
HRESULT CHTMLEditDesigner::PostHandleClick(const std::string& url)
{
    if (m_bRegistered && m_pOwner && IsOpenable(url))
        QBUtils::LaunchBrowserEx(url, false);
    return S_FALSE;
}

CIECtrl::CIECtrl() : m_Designer(this), m_pEvents(std::make_unique<CEvents>(*this)) {}

CIECtrl::~CIECtrl()
{
    // The document's events stop before the window goes.
    if (m_pDocument)
        m_pDocument->SetEvents(nullptr);
    // The document was given plain pointers to the site and the events, so it is released here,
    // before the members that own those two are destroyed.
    m_pDocument.reset();
}

BOOL CIECtrl::Create(const std::string& name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                     const browser::SContentPolicy& policy)
{
    if (!CreateEx(0, style, name, rect, parent, id))
        return FALSE;
    // The last argument takes the reason for a failure, which the parent shows in its fallback.
    m_pDocument = browser::CreateDocument(GetSafeHwnd(), policy, m_csFailure);
    // With the window destroyed again the control has no handle, and the parent lays out its
    // fallback instead.
    if (!m_pDocument) {
        DestroyWindow();
        return FALSE;
    }
    // A parent that does not implement IControlSiteOwner gets no site of its own, and the handler
    // passed below is then whatever m_pSite holds.
    if (auto* owner = dynamic_cast<IControlSiteOwner*>(parent))
        owner->CreateControlSite(&m_pSite);
    m_pDocument->SetUIHandler(m_pSite.get());
    // Connected before Navigate, so that the start document's own events already arrive.
    m_pDocument->SetEvents(m_pEvents.get());
    RECT client {};
    GetClientRect(&client);
    m_pDocument->SetRect(client);
    const std::string start = GetStartDocument();
    // An empty start address counts as success, but no navigation is started then.
    return start.empty() || m_pDocument->Navigate(start) == S_OK;
}

LRESULT CIECtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The document does not follow the window by itself, so each size change passes it the new
    // client area. Size messages that arrive while the window is being created find no document
    // yet.
    if (message == WM_SIZE && m_pDocument) {
        RECT client {};
        GetClientRect(&client);
        m_pDocument->SetRect(client);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

HRESULT CIECtrl::ExecCommand(UINT cmd, const std::string& value)
{
    return m_pDocument ? m_pDocument->ExecCommand(cmd, value) : E_FAIL;
}

// A status of 0 without a document makes each command look unsupported and disabled.
DWORD CIECtrl::QueryStatus(UINT cmd) const
{
    return m_pDocument ? m_pDocument->QueryStatus(cmd) : 0;
}

bool CIECtrl::IsLinkSelected() const
{
    browser::IBrowserDocument::SLink link;
    return m_pDocument && m_pDocument->GetSelectionLink(link);
}

// Needs both status bits: a command that is supported but not enabled at the moment is refused
// without being run.
bool CIECtrl::ExecIfEnabled(UINT cmd, const std::string& value)
{
    const DWORD status = QueryStatus(cmd);
    if (!(status & browser::OLECMDF_SUPPORTED) || !(status & browser::OLECMDF_ENABLED))
        return false;
    return ExecCommand(cmd, value) == S_OK;
}

BOOL CIECtrl::SetDesignMode(bool on)
{
    return m_pDocument && m_pDocument->SetDesignMode(on) == S_OK;
}

// Without a document the caller's string is left untouched, so the result has to be tested before
// the string is used.
HRESULT CIECtrl::GetDocumentHTML(std::string& html) const
{
    if (!m_pDocument)
        return E_NOINTERFACE;
    html = m_pDocument->GetDocumentHTML();
    return S_OK;
}

HRESULT CIECtrl::SetDocumentHTML(const std::string& html)
{
    return m_pDocument ? m_pDocument->SetDocumentHTML(html) : E_NOINTERFACE;
}

BOOL CIECtrl::OnBeforeNavigate2(const std::string&)
{
    return SetDesignMode(true);
}

// The message is posted, not sent, so the parent acts after the browser's event has returned. It
// goes out even if design mode could not be switched on.
BOOL CIECtrl::OnNavigateComplete2(const std::string&)
{
    const BOOL on = SetDesignMode(true);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_QB_NAVIGATION_COMPLETED, 0, 0);
    return on;
}

BOOL CIECtrl::OnDocumentComplete(const std::string&)
{
    const BOOL on = SetDesignMode(true);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_QB_DOCUMENT_COMPLETED, 0, 0);
    return on;
}

// Answers both the menu's question about a command's state and the command itself. TRUE means
// settled here; FALSE lets the caller offer the command elsewhere. The map must end with an entry
// whose command is 0, or the walk runs past its end.
BOOL CIECtrl::RouteEditingCommand(const SEditingCommand* map, UINT id, int code, void* extra,
                                  AFX_CMDHANDLERINFO* info)
{
    const SEditingCommand* entry = map;
    while (entry->command != 0 && entry->id != id)
        ++entry;
    if (entry->command == 0)
        return FALSE;
    const DWORD status = QueryStatus(entry->command);
    const bool readOnly = !m_pDocument || !m_pDocument->IsDesignMode();
    // Copy and select all leave the page as it is, so they stay usable in a read-only document;
    // the rest of the map is disabled there.
    const bool changes = entry->command != browser::IDM_COPY && entry->command != browser::IDM_SELECTALL;
    // A latched command counts as enabled even without the enabled bit, so that an effect already
    // on can be switched off.
    const bool enabled = (status & (browser::OLECMDF_ENABLED | browser::OLECMDF_LATCHED)) != 0 && !(readOnly && changes);
    if (code == CN_UPDATE_COMMAND_UI) {
        if (auto* ui = static_cast<CCmdUI*>(extra)) {
            ui->Enable(enabled);
            if (entry->checkMark)
                ui->SetCheck((status & browser::OLECMDF_LATCHED) ? 1 : 0);
        }
        return TRUE;
    }
    // A caller that passes info is asking whether a handler exists, so the command is not run.
    if (info)
        return TRUE;
    // TRUE although nothing was run: the command belongs here, and passing it on could let another
    // handler act on it.
    if (!enabled) {
        _brtrace_("Not executing disabled dhtml editing command %u\n", entry->command);
        return TRUE;
    }
    // The page has no font dialog of its own.
    const HRESULT hr = entry->command == browser::IDM_FONT ? ChooseSelectionFont() : ExecCommand(entry->command);
    // The dialog took the focus, so it is given back whether a font was chosen or not.
    if (entry->command == browser::IDM_FONT)
        SetFocus();
    // Cancelling the font dialog gives S_FALSE, which counts as FALSE here.
    return hr == S_OK;
}

void CIECtrl::OnLinkClicked(const std::string& url)
{
    m_Designer.PostHandleClick(url);
}

namespace {

// UTF-8 to code points and back; bytes that are not UTF-8 pass one by one.
std::u32string Decode(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The leading bits give the length: 110 for two bytes, 1110 for three, 11110 for four. Any
        // other byte above 127 gets 0 and is treated as broken. For C3 A9 the length is 2, the
        // first byte leaves 3, and 3 shifted by 6 plus 0x29 makes 0xE9.
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t value = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        // Tested before the loop, so a sequence cut off at the end of the text is not read past
        // it.
        bool good = length > 0 && i + length <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        // Only the first byte of a broken sequence is used up, as a code point of the same value;
        // reading resumes at the very next byte, which may begin a good character.
        if (!good) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(value);
            i += length;
        }
    }
    return out;
}

std::string Encode(const std::u32string& text)
{
    std::string out;
    // Each following byte carries six bits. 0x20AC takes the three byte branch: 2, 2 and 0x2C
    // become E2 82 AC.
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string CIECtrl::ChangeCaseText(const std::string& text, int mode)
{
    // An unknown mode returns the text as it came, before any decoding.
    if (mode < CCM_LOWER || mode > CCM_SENTENCE)
        return text;
    // Works on code points, since a letter outside ASCII spans several bytes that cannot be
    // converted one at a time. Each code point maps to exactly one other, under the rules of the
    // current C locale.
    std::u32string chars = Decode(text);
    bool wordStart = true;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const auto c = static_cast<wint_t>(chars[i]);
        const bool letter = std::iswalpha(c) != 0;
        switch (mode) {
        case CCM_LOWER: chars[i] = static_cast<char32_t>(std::towlower(c)); break;
        case CCM_UPPER: chars[i] = static_cast<char32_t>(std::towupper(c)); break;
        // A digit also ends the start of a word, so "3RD day" becomes "3rd Day": the R follows a
        // digit and is lowered, and the blank makes the next letter a capital.
        case CCM_CAPITALIZE:
            if (letter || std::iswdigit(c)) {
                if (letter)
                    chars[i] = static_cast<char32_t>(wordStart ? std::towupper(c) : std::towlower(c));
                wordStart = false;
            } else {
                wordStart = true;
            }
            break;
        case CCM_TOGGLE:
            if (std::iswupper(c))
                chars[i] = static_cast<char32_t>(std::towlower(c));
            else if (std::iswlower(c))
                chars[i] = static_cast<char32_t>(std::towupper(c));
            break;
        case CCM_SENTENCE:
            if (letter)
                chars[i] = static_cast<char32_t>((i == 0 || chars[i - 1] == U'.') ? std::towupper(c) : std::towlower(c));
            break;
        }
    }
    return Encode(chars);
}

// Works on a text selection alone; a caret or a selected object answers false and the page is not
// touched.
bool CIECtrl::ChangeCase(int mode)
{
    if (!m_pDocument || m_pDocument->GetSelectionType() != "Text")
        return false;
    const std::string text = m_pDocument->GetSelectionText();
    return m_pDocument->ReplaceSelectionText(ChangeCaseText(text, mode)) == S_OK;
}

namespace {

// The leading digits of a command's value; 0 when there are none.
int LeadingNumber(const std::string& value)
{
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
        // Stops soon after the value passes 1000, long before an int could overflow: "99999" ends
        // at 9999. "3px" gives 3.
        if (number > 1000)
            break;
    }
    return number;
}

}  // namespace

HRESULT CIECtrl::ChangeFontSize(int step)
{
    if (!m_pDocument)
        return E_FAIL;
    const int size = LeadingNumber(m_pDocument->GetCommandValue(browser::IDM_FONTSIZE));
    const auto next = static_cast<short>(size + step);
    // From size 1 a step of -1 gives 0; that is answered with S_OK and the page stays unchanged. A
    // size that cannot be read counts as 0, so a step of 1 then asks for size 1.
    if (next < 1)
        return S_OK;
    return m_pDocument->ExecCommand(browser::IDM_FONTSIZE, std::to_string(next));
}

// Fills in face and size from the page's command values. The size is multiplied by scale, so size
// 3 with a scale of 20 gives a yHeight of 60.
void CIECtrl::GetSelectionCharFormat(CHARFORMATA& format, LONG scale) const
{
    if (!m_pDocument) {
        format.dwMask = 0;
        return;
    }
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_CHARSET;
    // The page names a face as a style sheet does: quoted when it holds a
    // blank, and maybe followed by the faces to fall back to.
    std::string face = m_pDocument->GetCommandValue(browser::IDM_FONTNAME);
    // "Times New Roman", serif is first cut at the comma, then loses its quotes. The quotes go
    // only when the same mark stands at both ends.
    if (const std::size_t comma = face.find(','); comma != std::string::npos)
        face.erase(comma);
    if (face.size() >= 2 && (face.front() == '"' || face.front() == '\'') && face.back() == face.front())
        face = face.substr(1, face.size() - 2);
    // One place is kept for the terminator, which copy does not write; a longer face is cut.
    const std::size_t room = sizeof(format.szFaceName) - 1;
    const std::size_t length = face.size() < room ? face.size() : room;
    face.copy(format.szFaceName, length);
    format.szFaceName[length] = '\0';
    format.bCharSet = DEFAULT_CHARSET;
    const int size = LeadingNumber(m_pDocument->GetCommandValue(browser::IDM_FONTSIZE));
    // 0 stands for a size that is missing or outside 1 to 7. SetSelectionCharFormat runs no size
    // command for 0, so the two fit together.
    format.yHeight = size >= 1 && size <= 7 ? size * scale : 0;
}

void CIECtrl::SetSelectionCharFormat(const CHARFORMATA& format, LONG scale)
{
    // The scale is a divisor below, so zero must not get through.
    if (!m_pDocument || scale <= 0)
        return;
    if (format.dwMask & CFM_FACE) {
        // The length is bounded by the array, as a face that fills it may have no terminator.
        const std::string face(format.szFaceName, ::strnlen(format.szFaceName, sizeof(format.szFaceName)));
        if (!face.empty())
            m_pDocument->ExecCommand(browser::IDM_FONTNAME, face);
    }
    if (format.dwMask & CFM_SIZE) {
        // Whole division: a yHeight of 60 with a scale of 20 gives 3, and so does 79.
        const unsigned long size = static_cast<unsigned long>(format.yHeight) / static_cast<unsigned long>(scale);
        // The page knows sizes 1 to 7 only.
        if (size >= 1)
            m_pDocument->ExecCommand(browser::IDM_FONTSIZE, std::to_string(size < 7 ? size : 7));
    }
}

namespace {

// The points a browser gives each of the page's seven font sizes.
constexpr int kPointsOfSize[] = {8, 10, 12, 14, 18, 24, 36};

// "rgb(r, g, b)" as the page writes a colour; black when it is none.
COLORREF ParseRgb(const std::string& text)
{
    // sscanf counts the numbers read, so the second pattern accepts a colour with an alpha part
    // and ignores the alpha. A partial match is not used: the answer is then black.
    int r = 0, g = 0, b = 0;
    if (std::sscanf(text.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) != 3 &&
        std::sscanf(text.c_str(), "rgba(%d, %d, %d", &r, &g, &b) != 3)
        return RGB(0, 0, 0);
    // Keeps each part within a byte: 300 becomes 255 and -5 becomes 0.
    const auto byte = [](int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return RGB(byte(r), byte(g), byte(b));
}

}  // namespace

// Finds the size whose points lie nearest. The strict comparison keeps the smaller size on a tie:
// 11 points are one away from both 10 and 12, and size 2 stays.
int CIECtrl::HtmlSizeOfPoints(int points)
{
    int best = 1;
    for (int size = 2; size <= 7; ++size) {
        const int distance = std::abs(kPointsOfSize[size - 1] - points);
        if (distance < std::abs(kPointsOfSize[best - 1] - points))
            best = size;
    }
    return best;
}

// A size below 1, which is how an unreadable one arrives, counts as size 3 and gives 12 points;
// sizes above 7 give 36.
int CIECtrl::PointsOfHtmlSize(int size)
{
    return kPointsOfSize[(size < 1 ? 3 : size > 7 ? 7 : size) - 1];
}

// Opens the font dialog with the selection's present look, then runs commands just for what came
// back different, so untouched properties of the selection are not overwritten.
HRESULT CIECtrl::ChooseSelectionFont()
{
    if (!m_pDocument)
        return E_FAIL;
    CHARFORMATA now {};
    GetSelectionCharFormat(now, 1);
    LOGFONTA font {};
    // The last byte is left out and font was zeroed, so the name is always terminated.
    std::memcpy(font.lfFaceName, now.szFaceName, sizeof(font.lfFaceName) - 1);
    // Heights in pixels at 96 per inch, rounded both ways so that a size
    // comes back as itself.
    font.lfHeight = -((PointsOfHtmlSize(static_cast<int>(now.yHeight)) * 96 + 36) / 72);
    const auto latched = [&](UINT cmd) { return (QueryStatus(cmd) & browser::OLECMDF_LATCHED) != 0; };
    const bool bold = latched(browser::IDM_BOLD), italic = latched(browser::IDM_ITALIC),
               underline = latched(browser::IDM_UNDERLINE), strike = latched(browser::IDM_STRIKETHROUGH);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strike;
    const COLORREF color = ParseRgb(m_pDocument->GetCommandValue(browser::IDM_FORECOLOR));
    CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, GetSafeHwnd());
    dialog.m_rgbColors = color;
    // Nothing has been sent to the page up to here, so cancelling leaves it unchanged.
    if (dialog.DoModal() != IDOK)
        return S_FALSE;
    LOGFONTA chosen {};
    dialog.GetCurrentFont(&chosen);
    const std::string face(chosen.lfFaceName, ::strnlen(chosen.lfFaceName, sizeof(chosen.lfFaceName)));
    if (!face.empty() && face != now.szFaceName)
        m_pDocument->ExecCommand(browser::IDM_FONTNAME, face);
    if (chosen.lfHeight != 0) {
        // The absolute value is needed because a LOGFONT height may be negative. 12 points went in
        // as -16, since 1188 / 72 drops to 16, and return as 12, since 1200 / 96 drops to 12.
        const auto points = [](LONG height) { return (std::abs(static_cast<int>(height)) * 72 + 48) / 96; };
        const int size = HtmlSizeOfPoints(points(chosen.lfHeight));
        // Compares page sizes, not heights: going from 12 to 13 points stays at size 3 and runs no
        // command.
        if (size != HtmlSizeOfPoints(points(font.lfHeight)))
            m_pDocument->ExecCommand(browser::IDM_FONTSIZE, std::to_string(size));
    }
    // The effects toggle: only those the user changed are run.
    const struct {
        // A weight of 700 or more counts as bold after the dialog; 600 does not.
        bool before, after;
        UINT cmd;
    } effects[] = {{bold, chosen.lfWeight >= FW_BOLD, browser::IDM_BOLD},
                   {italic, chosen.lfItalic != 0, browser::IDM_ITALIC},
                   {underline, chosen.lfUnderline != 0, browser::IDM_UNDERLINE},
                   {strike, chosen.lfStrikeOut != 0, browser::IDM_STRIKETHROUGH}};
    for (const auto& effect : effects)
        if (effect.before != effect.after)
            m_pDocument->ExecCommand(effect.cmd);
    if (const COLORREF picked = dialog.GetColor(); picked != color) {
        // Holds the hash sign, six digits and the terminator exactly. Red 255, green 128 and blue
        // 0 give #ff8000.
        char hex[8];
        std::snprintf(hex, sizeof(hex), "#%02x%02x%02x", GetRValue(picked), GetGValue(picked), GetBValue(picked));
        m_pDocument->ExecCommand(browser::IDM_FORECOLOR, hex);
    }
    return S_OK;
}

bool CIECtrl::InsertText(const std::string& text)
{
    return m_pDocument && m_pDocument->ReplaceSelectionText(text) == S_OK;
}

// False means there is no document. Cancelling and failed jobs both answer true, since the user
// has by then decided or been told.
bool CIECtrl::Print(const std::string& title)
{
    if (!m_pDocument) {
        QBX_ASSERT(!"pBrowserApp != NULL");
        return false;
    }
    CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                   PD_NOSELECTION,
                        this);
    if (dialog.DoModal() != IDOK) {
        // Zero means the user cancelled, which needs no message; another value means the dialog
        // itself failed.
        if (CommDlgExtendedError() != 0)
            MessageBox(GetSafeHwnd(), "No printer can be reached: the page was not printed.", "Print",
                       MB_OK | MB_ICONSTOP);
        return true;
    }
    // Stays all zero when the dialog hands back no settings block or the block cannot be locked.
    // The copy lets the block be unlocked at once.
    DEVMODEA devMode{};
    if (void* block = dialog.m_pd.hDevMode ? GlobalLock(dialog.m_pd.hDevMode) : nullptr) {
        std::memcpy(&devMode, block, sizeof devMode);
        GlobalUnlock(dialog.m_pd.hDevMode);
    }
    short paper = 0, width = 2159, length = 2794;
    printers::PaperFromMedia(printers::MediaOfDevMode(devMode), paper, width, length);
    // The pages are made in a new private file that only this job reads.
    fsutil::IFileSystem& disk = fsutil::GetFileSystem();
    const std::string pdf = fsutil::MakeTemporaryName(xdg::GetPrivateTempFolder() + "/print.pdf");
    std::unique_ptr<fsutil::IFile> file;
    std::string why;
    int job = 0;
    // The file is created with access for its owner alone before any page is written to it.
    if (disk.Create(pdf, 0600, &file) != 0) {
        why = "no file could be made for the pages";
    } else {
        // Closes this handle first, as PrintToPdf is given the file by name.
        file.reset();
        if (!m_pDocument->PrintToPdf(pdf, width, length, devMode.dmOrientation == DMORIENT_LANDSCAPE))
            why = "the pages could not be laid out";
        else if ((job = printers::PrintFile(dialog.GetDeviceName(), pdf, title, &devMode, &why)) == 0 && why.empty())
            why = "the printer refused the job";
        // Runs after success and failure alike, once the file has been created, so no pages are
        // left behind.
        disk.Remove(pdf);
    }
    // job is still 0 on each failing path, so one message covers them all with the reason gathered
    // in why.
    if (job == 0) {
        const std::string message = "The page was not printed: " + why + ".";
        MessageBox(GetSafeHwnd(), message.c_str(), "Print", MB_OK | MB_ICONSTOP);
    }
    return true;
}

std::string CIECtrl::FormatBodyColor(COLORREF color)
{
    char digits[16];
    // The width of 2 pads with a blank, which the loop turns into 0: red 255, green 5 and blue 0
    // give "ff 5 0" and then "ff0500". No hash sign is added.
    std::snprintf(digits, sizeof digits, "%2x%2x%2x", GetRValue(color), GetGValue(color), GetBValue(color));
    std::string text = digits;
    for (char& c : text)
        if (c == ' ')
            c = '0';
    return text;
}

HRESULT CIECtrl::SetBodyColor(COLORREF color, bool text)
{
    if (!m_pDocument)
        return E_FAIL;
    const HRESULT hr = m_pDocument->SetBodyColor(FormatBodyColor(color), text);
    // Set whatever the document answered; without a document the method has returned before this.
    m_bModified = true;
    return hr;
}
