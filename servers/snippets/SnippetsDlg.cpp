/*
 * Keeps the stored phrases, picks those that begin with the filter, and shows them in a list box
 * inside a pop-up window. Refilter derives the candidates, Fill copies them to the list and Place
 * sizes the window from them, so they run in that order; the last two do nothing while no window
 * is there. A choice is put in m_result first, then Close leads to Fire, which hands it to the
 * callback: through a posted WM_CLOSE while the pop-up is open, directly otherwise.
 */
#include "servers/snippets/SnippetsDlg_p.h"

#include "platform/ui/keyboard.h"
#include "platform/ui/textmeasure.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace snippets {
namespace {

constexpr UINT kVKeyToItem = 0x002E;   // WM_VKEYTOITEM

// The list box fills the pop-up; the pop-up's own frame is its edge.
constexpr DWORD kPopupStyle = WS_POPUP;
constexpr DWORD kPopupExStyle = WS_EX_CLIENTEDGE | 0x00000100;   // and WS_EX_WINDOWEDGE
// LBS_WANTKEYBOARDINPUT makes the list send its parent WM_VKEYTOITEM, and LBS_NOTIFY the double
// click; WindowProc relies on both to end the pop-up. LBS_NOINTEGRALHEIGHT keeps the list at the
// height Place gives it, even when that cuts a line.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
                             0x0040 /* LBS_HASSTRINGS */ | LBS_NOINTEGRALHEIGHT | 0x0400 /* LBS_WANTKEYBOARDINPUT */;

char32_t Fold(char32_t c)
{
    // Unicode's simple lower case, whatever the program's locale.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return utf8 ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8)) : c;
}

}  // namespace

CSNException::CSNException(std::string description, std::string details, std::string file, int line)
    : m_sFile(std::move(file)), m_nLine(line), m_sDescription(std::move(description)), m_sDetails(std::move(details))
{
}

std::string CSNException::GetMessage() const
{
    std::string message = m_sDescription;
    if (!m_sDescription.empty() && !m_sDetails.empty())
        message += "\nDetails:\n" + m_sDetails;
    if (message.empty())
        message = "Error occured";
    if (!m_sFile.empty())
        message += m_nLine == -1 ? "\nSource:" + m_sFile + "."
                                 : "\nSource:" + m_sFile + "(" + std::to_string(m_nLine) + ").";
    return message;
}

bool PassesFilter(const std::string& phrase, const std::string& filter)
{
    // Compared by character, with DecodeUtf8 moving each index on, since the two cases of a letter
    // may differ in byte length. An empty filter passes every phrase; the filter "helper" fails on
    // "help" when the phrase runs out at index 4.
    std::size_t p = 0, f = 0;
    while (f < filter.size()) {
        if (p >= phrase.size())
            return false;
        if (Fold(DecodeUtf8(phrase, p)) != Fold(DecodeUtf8(filter, f)))
            return false;
    }
    return true;
}

CSnippetsDlg::CSnippetsDlg(CClosed closed) : m_closed(std::move(closed)) {}

CSnippetsDlg::~CSnippetsDlg()
{
    Destroy();
}

void CSnippetsDlg::Refilter()
{
    m_vCandidates.clear();
    for (const std::string& phrase : m_vPhrases)
        if (PassesFilter(phrase, m_sFilter))
            m_vCandidates.push_back(phrase);
}

void CSnippetsDlg::Fill()
{
    if (!IsOpen())
        return;
    // Refilling drops the selection the user had: the first candidate is selected again.
    m_box.ResetContent();
    for (const std::string& candidate : m_vCandidates)
        m_box.AddString(candidate.c_str());
    if (!m_vCandidates.empty())
        m_box.SetCurSel(0);
}

void CSnippetsDlg::Place()
{
    if (!IsOpen())
        return;
    ui::ITextMeasurer& measure = ui::GetTextMeasurer();
    int width = m_nRight - m_nLeft;
    if (m_nRight == 0) {
        width = 0;
        for (const std::string& candidate : m_vCandidates)
            width = std::max(width, measure.GetTextWidth(candidate));
        width = std::min(width, kMaxAutoWidth);
    }
    int height = m_nBottom - m_nTop;
    if (m_nBottom == 0) {
        RECT outer{}, list{};
        GetWindowRect(&outer);
        m_box.GetWindowRect(&list);
        height = (outer.bottom - outer.top) - (list.bottom - list.top);
        for (const std::string& candidate : m_vCandidates) {
            // An empty phrase is measured as a space so that it still takes a line; the huge wrap
            // width keeps a phrase from being folded. With 13-pixel lines and no frame, 15 lines
            // give 195 and the sixteenth 208, which is held at 200.
            height += measure.GetWrappedHeight(candidate.empty() ? std::string(" ") : candidate, 1 << 20);
            if (height > kMaxAutoHeight) {
                height = kMaxAutoHeight;
                break;
            }
        }
    }
    // Kept inside the parent: to the left of its right edge, and above the
    // caret's line where it would reach below the bottom.
    RECT parent{};
    if (CWnd* owner = CWnd::FromHandlePermanent(m_hParent))
        owner->GetClientRect(&parent);
    else
        parent = RECT{0, 0, m_nLeft + width, m_nTop + height};
    // The corrected place is stored, so the getters report it. In a parent 400 wide, left 380 and
    // width 24 reach 404, and left becomes 376.
    if (parent.right - parent.left < m_nLeft + width)
        m_nLeft = (parent.right - parent.left) - width;
    if (parent.bottom - parent.top < m_nTop + height)
        m_nTop = m_nTop - static_cast<int>(m_nLineHeight) - height;
    // The place asked is on the screen; a window with a parent stands in
    // the parent's client area here, inside the parent's border.
    POINT at{m_nLeft, m_nTop};
    if (CWnd* owner = GetParent(); owner && (GetStyle() & WS_CHILD))
        owner->ScreenToClient(&at);
    MoveWindow(at.x, at.y, width, height, TRUE);
    m_box.MoveWindow(0, 0, width, height, TRUE);
}

bool CSnippetsDlg::Open(HWND parent)
{
    m_hParent = parent;
    if (!CreateEx(kPopupExStyle, kPopupStyle, "", RECT{m_nLeft, m_nTop, m_nLeft + 10, m_nTop + 10},
                  CWnd::FromHandlePermanent(parent), 0))
        return false;
    // A pop-up without its list must not stay, or IsOpen would answer true.
    if (!m_box.CreateEx(0, kListStyle, "", RECT{0, 0, 10, 10}, this, kListId)) {
        DestroyWindow();
        return false;
    }
    Fill();
    Place();
    ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

void CSnippetsDlg::Close()
{
    // Posted, because a key or double click arrives from inside the list's own handling, and
    // destroying the list there would pull it away under its caller. Until the message is handled,
    // m_result can still change.
    if (IsOpen())
        PostMessage(WM_CLOSE);
    else
        Fire();
}

void CSnippetsDlg::Destroy()
{
    if (IsOpen()) {
        if (m_box.GetSafeHwnd())
            m_box.DestroyWindow();
        DestroyWindow();
    }
}

void CSnippetsDlg::AddPhrase(const std::string& phrase)
{
    // Each beginning with the other means equal but for case: "Hello!" begins with "Hello" but not
    // the reverse, so both are stored.
    const bool known = std::any_of(m_vPhrases.begin(), m_vPhrases.end(), [&](const std::string& stored) {
        return PassesFilter(stored, phrase) && PassesFilter(phrase, stored);
    });
    if (!known)
        m_vPhrases.push_back(phrase);
    Refilter();
    Fill();
}

std::string CSnippetsDlg::GetSelected() const
{
    std::string text;
    if (IsOpen() && m_box.GetCurSel() >= 0)
        m_box.GetText(m_box.GetCurSel(), text);
    return text;
}

void CSnippetsDlg::Fire()
{
    // A copy: the sink may change the manager.
    std::optional<std::string> phrase = m_result;
    if (phrase && phrase->empty())
        phrase.reset();
    if (m_closed)
        m_closed(phrase);
}

LRESULT CSnippetsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK) {
            m_result = GetSelected();
            Close();
            return 0;
        }
        break;
    case kVKeyToItem:
        if (LOWORD(wParam) == VK_RETURN) {
            m_result = GetSelected();
            Close();
            // As the answer to WM_VKEYTOITEM, -2 tells the list box that the key is dealt with.
            return -2;
        }
        if (LOWORD(wParam) == VK_ESCAPE) {
            m_result.reset();
            Close();
            return -2;
        }
        return -1;   // the list box's own handling
    case WM_CLOSE:
        // The window goes first, so a sink finds the manager closed and can start it again.
        // Nothing after Fire may use a member: a sink may have released the manager that owns this
        // object.
        Destroy();
        Fire();
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace snippets
