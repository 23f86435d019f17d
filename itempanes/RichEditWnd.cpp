#include "itempanes/RichEditWnd.h"

#include "itempanes/EditHyperlinkDlg.h"
#include "itempanes/StreamCallback.h"
#include "plaintools/EMailUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/opener.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace richlinks {

std::u32string FromUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();)
        out.push_back(DecodeUtf8(utf8, at));
    return out;
}

std::string ToUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::u32string BuildLink(std::u32string_view visible, std::u32string_view target)
{
    if (target.empty() || target.find(kCloseMarker) != std::u32string_view::npos)
        return {};
    if (visible.empty())
        visible = target;
    const std::size_t length = visible.size() + target.size() + 15;
    if (length > kMaxLinkLength)
        return {};
    char count[8];
    std::snprintf(count, sizeof count, "%5d", static_cast<int>(length));
    std::u32string block;
    block.reserve(length);
    block.push_back(visible[0]);
    block.append(kOpenMarker);
    block.append(target);
    block.push_back(U'|');
    for (const char* c = count; *c; ++c)
        block.push_back(static_cast<char32_t>(*c));
    block.append(kCloseMarker);
    block.push_back(visible[0]);
    block.append(visible.substr(1));
    return block;
}

namespace {

// The count of the five characters before a close marker; -1 when they
// are no count of blanks and digits.
long ReadCount(std::u32string_view digits)
{
    long value = 0;
    bool seenDigit = false;
    for (char32_t c : digits) {
        if (c == U' ' && !seenDigit)
            continue;
        if (c < U'0' || c > U'9')
            return -1;
        seenDigit = true;
        value = value * 10 + static_cast<long>(c - U'0');
    }
    return seenDigit ? value : -1;
}

}  // namespace

bool FindLink(std::u32string_view text, std::size_t from, std::size_t& start, std::size_t& end)
{
    // A link needs its first visible character before the marker, and a
    // block at or after from has that character there too: a marker right
    // at from would start its block inside the text before (the visible
    // text of the link the caller has just passed).
    const std::size_t open = text.find(kOpenMarker, from == 0 ? 0 : from + 1);
    if (open == std::u32string_view::npos || open == 0)
        return false;
    const std::size_t close = text.find(kCloseMarker, open + kOpenMarker.size());
    if (close == std::u32string_view::npos || close < open + kOpenMarker.size() + 6 || text[close - 6] != U'|')
        return false;
    const long count = ReadCount(text.substr(close - 5, 5));
    start = open - 1;
    const std::size_t hiddenEnd = close + kCloseMarker.size() + 1;
    if (count < 0 || start + static_cast<std::size_t>(count) < hiddenEnd ||
        start + static_cast<std::size_t>(count) > text.size() || text[hiddenEnd - 1] != text[start])
        return false;
    end = start + static_cast<std::size_t>(count);
    return true;
}

bool ParseLink(std::u32string_view text, std::u32string& target, std::u32string& visible, std::size_t& start,
               std::size_t& end)
{
    if (!FindLink(text, 0, start, end))
        return false;
    const std::size_t open = start + 1;
    const std::size_t bar = open + kOpenMarker.size();
    const std::size_t close = text.find(kCloseMarker, bar);
    target = std::u32string(text.substr(bar, close - 6 - bar));
    visible = std::u32string(text.substr(close + kCloseMarker.size(), end - close - kCloseMarker.size()));
    return true;
}

std::u32string RemoveLinks(std::u32string_view text)
{
    std::u32string out;
    std::size_t at = 0, start = 0, end = 0;
    while (FindLink(text, at, start, end)) {
        out.append(text.substr(at, start - at));
        std::u32string target, visible;
        std::size_t s = 0, e = 0;
        ParseLink(text.substr(start, end - start), target, visible, s, e);
        out.append(visible);
        at = end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace richlinks

using richlinks::FromUtf8;
using richlinks::ToUtf8;

namespace {

CHARRANGE Range(long a, long b)
{
    return CHARRANGE{static_cast<LONG>(a), static_cast<LONG>(b)};
}

// Shared by every field, as the selection rules count notifications
// process-wide.
unsigned long g_nSelChanges = 0;
unsigned long g_nRememberedCount = 0;
CHARRANGE g_rememberedRange{-1, -1};

class CInternal {
public:
    explicit CInternal(bool& flag) : m_flag(flag), m_old(flag) { flag = true; }
    ~CInternal() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

bool IsWebOrMail(const std::string& target, bool& isMail)
{
    int length = 0;
    isMail = false;
    if (!IsValidURL(target.c_str(), length, isMail) || static_cast<std::size_t>(length) != target.size())
        return false;
    auto starts = [&](const char* prefix) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (target.size() < n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(target[i])) != prefix[i])
                return false;
        return true;
    };
    return isMail || starts("http://") || starts("https://") || starts("www.") || starts("mailto:");
}

}  // namespace

CRichEditWnd::CRichEditWnd() = default;

CRichEditWnd::~CRichEditWnd() = default;

CHARFORMAT2 CRichEditWnd::DefaultCharFormat()
{
    CHARFORMAT2 format;
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE |
                    CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR;
    format.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    format.yHeight = 200;
    std::snprintf(format.szFaceName, sizeof format.szFaceName, "%s", "Times New Roman");
    return format;
}

int CRichEditWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CRichEditCtrl::OnCreate(create) == -1)
        return -1;
    SetDefaultCharFormat(DefaultCharFormat());
    SetSel(0, 0);
    EmptyUndoBuffer();
    SetModify(FALSE);
    LimitText(0xFFFFFF);
    SetEventMask(ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
    return 0;
}

void CRichEditWnd::OnDestroy()
{
    // A detection that waits is done before the window goes.
    if (m_bTimer)
        OnTimer(kDetectTimer);
    QBX_ASSERT(!m_bTimer);
    CRichEditCtrl::OnDestroy();
}

void CRichEditWnd::OnChange()
{
    if (m_bInternal)
        return;
    if (m_bTimer)
        KillTimer(kDetectTimer);
    m_bTimer = GetSafeHwnd() && SetTimer(kDetectTimer, kDetectDelayMs) != 0;
    m_bChanged = m_bTimer;
}

void CRichEditWnd::OnTimer(UINT_PTR id)
{
    if (id != kDetectTimer) {
        CRichEditCtrl::OnTimer(id);
        return;
    }
    KillTimer(kDetectTimer);
    m_bTimer = false;
    if (m_bChanged && m_bDetect)
        DetectLinks();
    m_bChanged = false;
}

// ---- finding the window's own links ----

bool CRichEditWnd::IsWindowMarker(long pos) const
{
    const ter::CDocument& doc = GetEngine().GetDocument();
    if (pos < 0 || static_cast<std::size_t>(pos) >= doc.GetLength())
        return false;
    const std::uint32_t style = doc.GetFormat(doc.GetFormatAt(static_cast<std::size_t>(pos))).nStyle;
    return (style & (ter::TS_HIDDEN | ter::TS_PROTECT)) == (ter::TS_HIDDEN | ter::TS_PROTECT);
}

bool CRichEditWnd::FindWindowLink(const std::u32string& text, long offset, std::size_t from, std::size_t& start,
                                  std::size_t& end) const
{
    // A marker that is plain text (typed, pasted or read from outside) is
    // passed over, and so is a block that does not read: neither may hide
    // the links behind it.
    const std::u32string_view open = richlinks::kOpenMarker;
    for (std::size_t at = text.find(open, from); at != std::u32string::npos; at = text.find(open, at + 1)) {
        if (at == 0 || !IsWindowMarker(offset + static_cast<long>(at)))
            continue;
        if (!richlinks::FindLink(text, at - 1, start, end) || start != at - 1)
            continue;
        const std::size_t close = text.find(richlinks::kCloseMarker, at + open.size());
        if (IsWindowMarker(offset + static_cast<long>(close + richlinks::kCloseMarker.size())))
            return true;
    }
    return false;
}

std::u32string CRichEditWnd::LinesText(long a, long b, long& offset) const
{
    const long first = LineFromChar(a);
    const long last = LineFromChar(b);
    offset = LineIndex(first);
    const long end = LineIndex(last) + LineLength(LineIndex(last));
    return FromUtf8(GetTextRange(offset, end));
}

bool CRichEditWnd::IsInLink(long a, long b, CHARRANGE* out) const
{
    if (a > b)
        std::swap(a, b);
    long offset = 0;
    const std::u32string text = LinesText(a, b, offset);
    if (out)
        *out = CHARRANGE{-1, -1};
    bool found = false;
    std::size_t from = 0, s = 0, e = 0;
    while (FindWindowLink(text, offset, from, s, e)) {
        const long start = offset + static_cast<long>(s);
        const long end = offset + static_cast<long>(e);
        if (start >= b && a != b)
            break;
        from = e;
        if (a == b) {
            if (start < a && a < end) {
                if (out)
                    *out = Range(start, end);
                return true;
            }
            if (start >= a)
                break;
            continue;
        }
        if (start <= a && b <= end) {
            if (out)
                *out = Range(start, end);
            return true;
        }
        const bool overlaps = (a < start && b >= start) || (a >= start && a <= end && b > end);
        if (overlaps) {
            if (!out)
                return true;
            if (!found)
                out->cpMin = start;
            out->cpMax = end;
            found = true;
        }
    }
    return found;
}

bool CRichEditWnd::IsSingleLink(long a, long b) const
{
    if (a > b)
        std::swap(a, b);
    const std::u32string text = FromUtf8(GetTextRange(0, -1));
    int count = 0;
    std::size_t from = static_cast<std::size_t>(std::max(a - 1, 0L)), s = 0, e = 0;
    while (FindWindowLink(text, 0, from, s, e) && static_cast<long>(s) < b) {
        if (static_cast<long>(s) >= a && static_cast<long>(e) <= b)
            ++count;
        else if (static_cast<long>(e) > a)
            return false;
        from = e;
    }
    return count == 1;
}

bool CRichEditWnd::GetLinkAt(long pos, std::string& target, std::string& visible, CHARRANGE* range) const
{
    CHARRANGE link;
    if (!IsInLink(pos, pos, &link) && !IsInLink(pos, pos + 1, &link))
        return false;
    if (link.cpMin < 0)
        return false;
    const std::u32string text = FromUtf8(GetTextRange(link.cpMin, link.cpMax));
    std::u32string t, v;
    std::size_t s = 0, e = 0;
    if (!richlinks::ParseLink(text, t, v, s, e))
        return false;
    target = ToUtf8(t);
    visible = ToUtf8(v);
    if (range)
        *range = link;
    return true;
}

int CRichEditWnd::CountLinks() const
{
    const std::u32string text = FromUtf8(GetTextRange(0, -1));
    int count = 0;
    std::size_t from = 0, s = 0, e = 0;
    while (FindWindowLink(text, 0, from, s, e)) {
        ++count;
        from = e;
    }
    return count;
}

bool CRichEditWnd::ParseHiddenLink(const std::u32string& text, std::size_t from, std::u32string& target,
                                   std::u32string& visible, std::size_t& start, std::size_t& end) const
{
    if (!FindWindowLink(text, 0, from, start, end))
        return false;
    std::size_t s = 0, e = 0;
    return richlinks::ParseLink(std::u32string_view(text).substr(start, end - start), target, visible, s, e);
}

bool CRichEditWnd::EditHyperlink(bool recipientMode)
{
    long a = 0, b = 0;
    GetSel(a, b);
    std::string target, visible;
    CHARRANGE range;
    if (IsReadOnly() || !GetLinkAt(a, target, visible, &range))
        return false;
    CEditHyperlinkDlg dialog(this);
    dialog.m_strLabel = visible;
    dialog.m_strAddress = target;
    dialog.m_bRecipientMode = recipientMode;
    if (dialog.DoModal() != IDOK)
        return false;
    if (dialog.m_strLabel == visible && dialog.m_strAddress == target)
        return false;
    return InsertLink(range.cpMin, range.cpMax, dialog.m_strAddress, dialog.m_strLabel);
}

// ---- making links ----

bool CRichEditWnd::InsertLink(long start, long end, const std::string& target, const std::string& visible)
{
    const std::u32string t = FromUtf8(target);
    std::u32string v = FromUtf8(visible);
    // The target is one line; a visible text with a line end would break
    // the block over lines, which the hit test reads one at a time.
    if (t.find_first_of(U"\r\n\v") != std::u32string::npos)
        return false;
    std::replace(v.begin(), v.end(), U'\r', U' ');
    std::replace(v.begin(), v.end(), U'\n', U' ');
    const std::u32string block = richlinks::BuildLink(v, t);
    if (block.empty() || IsReadOnly())
        return false;
    CInternal internal(m_bInternal);
    if (start > end)
        std::swap(start, end);
    SetSel(start, end);
    long a = 0, b = 0;
    GetSel(a, b);
    const int stepsBefore = a < b ? 1 : 0;
    const long length = static_cast<long>(block.size());
    const long hidden = static_cast<long>(t.size()) + 15;
    if (!ReplaceSel(ToUtf8(block), TRUE))
        return false;
    CHARFORMAT2 hide;
    hide.dwMask = CFM_HIDDEN;
    hide.dwEffects = CFE_HIDDEN;
    SetCharFormat(a + 1, a + 1 + hidden, hide);
    CHARFORMAT2 look;
    look.dwMask = CFM_COLOR | CFM_PROTECTED | CFM_UNDERLINE;
    look.dwEffects = CFE_PROTECTED | CFE_UNDERLINE;
    look.crTextColor = RGB(0, 0, 255);
    SetCharFormat(a, a + length, look);
    SetSel(a, a + length);
    m_nGroupRevision = GetEngine().GetRevision();
    m_nGroupSteps = stepsBefore + 3;
    m_bGroupUndone = false;
    return true;
}

void CRichEditWnd::AppendLink(const std::string& visible, const std::string& target)
{
    const long end = GetTextLength();
    if (InsertLink(end, end, target, visible))
        SetSel(GetTextLength(), GetTextLength());
}

void CRichEditWnd::AppendText(const std::string& text)
{
    SetSel(GetTextLength(), GetTextLength());
    ReplaceSel(text, FALSE);
    SetSel(GetTextLength(), GetTextLength());
}

void CRichEditWnd::ClearAll()
{
    SetSel(0, -1);
    Clear();
}

BOOL CRichEditWnd::UndoGrouped()
{
    if (!CanUndo())
        return FALSE;
    if (m_nGroupSteps > 0 && !m_bGroupUndone && GetEngine().GetRevision() == m_nGroupRevision) {
        BOOL done = FALSE;
        for (int i = 0; i < m_nGroupSteps && CanUndo(); ++i)
            done = Undo();
        m_bGroupUndone = true;
        m_nGroupRevision = GetEngine().GetRevision();
        return done;
    }
    m_nGroupSteps = 0;
    return Undo();
}

BOOL CRichEditWnd::RedoGrouped()
{
    if (!CanRedo())
        return FALSE;
    if (m_nGroupSteps > 0 && m_bGroupUndone && GetEngine().GetRevision() == m_nGroupRevision) {
        BOOL done = FALSE;
        for (int i = 0; i < m_nGroupSteps && CanRedo(); ++i)
            done = Redo();
        m_bGroupUndone = false;
        m_nGroupRevision = GetEngine().GetRevision();
        return done;
    }
    m_nGroupSteps = 0;
    return Redo();
}

// ---- detection ----

void CRichEditWnd::DetectLinks()
{
    if (IsReadOnly())
        return;
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    const bool reversed = GetCaret() == selStart && selStart != selEnd;
    const std::u32string text = FromUtf8(GetTextRange(0, -1));
    if (text.size() < 5)
        return;
    struct SFound {
        std::size_t nStart, nLength;
    };
    std::vector<SFound> found;
    std::size_t linkStart = 0, linkEnd = 0;
    bool haveLink = FindWindowLink(text, 0, 0, linkStart, linkEnd);
    auto isAlnum = [](char32_t c) {
        return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c > 0x7F;
    };
    // How much of a text an address takes, in characters.
    auto addressAt = [](const std::u32string& piece) -> std::size_t {
        const std::string utf8 = ToUtf8(piece);
        int length = 0;
        bool isMail = false;
        if (!IsValidURL(utf8.c_str(), length, isMail) || length <= 0)
            return 0;
        return FromUtf8(std::string_view(utf8).substr(0, static_cast<std::size_t>(length))).size();
    };
    for (std::size_t p = 0; p + 5 <= text.size();) {
        if (haveLink && p == linkStart) {
            p = linkEnd;
            haveLink = FindWindowLink(text, 0, linkEnd, linkStart, linkEnd);
            continue;
        }
        if (p > 0 && isAlnum(text[p - 1])) {
            ++p;
            continue;
        }
        const std::size_t limit = haveLink ? linkStart : text.size();
        const std::size_t length = addressAt(text.substr(p, limit - p));
        if (length > 0) {
            found.push_back(SFound{p, length});
            p += length;
        } else {
            ++p;
        }
    }
    if (found.empty())
        return;
    CInternal internal(m_bInternal);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const std::u32string address = text.substr(it->nStart, it->nLength);
        const long start = static_cast<long>(it->nStart);
        const long end = start + static_cast<long>(it->nLength);
        const long before = GetTextLength();
        if (!InsertLink(start, end, ToUtf8(address), ToUtf8(address)))
            continue;
        const long growth = GetTextLength() - before;
        const long linkEndPos = end + growth;
        auto move = [&](long& bound, bool isStart) {
            if (bound >= end)
                bound += growth;
            else if (bound > start)
                bound = isStart ? start : linkEndPos;
        };
        move(selStart, true);
        move(selEnd, false);
    }
    // Several insertions are no group that one undo takes back.
    m_nGroupSteps = 0;
    if (reversed)
        SetSel(selEnd, selStart);
    else
        SetSel(selStart, selEnd);
}

// ---- notifications ----

BOOL CRichEditWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_NOTIFY || !lParam)
        return CRichEditCtrl::OnChildNotify(message, wParam, lParam, result);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom != GetSafeHwnd())
        return FALSE;
    if (header->code == EN_SELCHANGE) {
        *result = OnSelChange(*reinterpret_cast<const SELCHANGE*>(lParam));
        return TRUE;
    }
    if (header->code == EN_PROTECTED) {
        *result = OnProtected(*reinterpret_cast<const ENPROTECTED*>(lParam));
        return TRUE;
    }
    return FALSE;
}

LRESULT CRichEditWnd::OnSelChange(const SELCHANGE& change)
{
    ++g_nSelChanges;
    if (m_bInternal)
        return 0;
    const long a = change.chrg.cpMin;
    const long b = change.chrg.cpMax;
    CHARRANGE link;
    if (!IsInLink(a, b, &link) || link.cpMin < 0)
        return 0;
    const long s = link.cpMin;
    const long e = link.cpMax;
    const long underCaret = GetCaret();
    long start = a, end = b;
    bool set = false;
    bool remember = true;
    const long rs = std::min(g_rememberedRange.cpMin, g_rememberedRange.cpMax);
    const long re = std::max(g_rememberedRange.cpMin, g_rememberedRange.cpMax);
    if (g_nSelChanges == g_nRememberedCount + 1 && a == b && g_rememberedRange.cpMin <= g_rememberedRange.cpMax &&
        rs < a && a < re) {
        start = g_rememberedRange.cpMin;
        end = g_rememberedRange.cpMax;
    } else if (a <= s && e <= b) {
        remember = false;
    } else {
        start = std::min(a, s);
        end = std::max(b, e);
        if (end == b + 1 && a <= s && m_bKeyDown && m_nLastKey == VK_LEFT && GetKeyState(VK_SHIFT) < 0) {
            CHARRANGE inner;
            if (IsInLink(b, b, &inner) && inner.cpMin >= 0)
                end = inner.cpMin;
        }
        if (start == a && end == b)
            remember = false;
        else if (underCaret == a)
            std::swap(start, end);
    }
    set = !(start == a && end == b) && !(start == b && end == a);
    if (set) {
        _brtrace_("Selection changed.... old (%d, %d), new (%d, %d)\n", static_cast<int>(a), static_cast<int>(b),
                  static_cast<int>(start), static_cast<int>(end));
        {
            CInternal internal(m_bInternal);
            SetSel(start, end);
        }
        g_rememberedRange = Range(start, end);
        g_nRememberedCount = g_nSelChanges;
    } else if (remember) {
        g_nRememberedCount = g_nSelChanges;
    }
    return 0;
}

LRESULT CRichEditWnd::OnProtected(const ENPROTECTED& protect)
{
    const long a = protect.chrg.cpMin;
    const long b = protect.chrg.cpMax;
    if (a == b) {
        CHARRANGE link;
        const bool inside = IsInLink(a, a, &link);
        const bool back = protect.msg == WM_KEYDOWN && protect.wParam == VK_BACK;
        const bool del = protect.msg == WM_KEYDOWN && protect.wParam == VK_DELETE;
        if (protect.msg == WM_CHAR || (back && inside))
            return inside ? 1 : 0;
        // The key would take a character of the link beside the caret: the
        // link is selected instead (Backspace after it as Delete before it;
        // a lone character taken would break the block's count).
        if (back || del) {
            const long probe = back ? a - 1 : a + 1;
            if (IsInLink(probe, probe, &link)) {
                CInternal internal(m_bInternal);
                SetSel(link.cpMin, link.cpMax);
                return 1;
            }
            return inside ? 1 : 0;
        }
        return 0;
    }
    if (protect.msg == WM_CHAR && IsInLink(a, b)) {
        // What is typed over a link is plain text again.
        CHARFORMAT2 plain;
        plain.dwMask = CFM_COLOR | CFM_PROTECTED | CFM_UNDERLINE;
        plain.dwEffects = 0;
        plain.crTextColor = 0;
        CInternal internal(m_bInternal);
        SetCharFormat(a, b, plain);
    }
    return 0;
}

// ---- keys and mouse ----

void CRichEditWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    m_nLastKey = key;
    m_bKeyDown = true;
    CRichEditCtrl::OnKeyDown(key, repeat, flags);
}

void CRichEditWnd::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    m_bKeyDown = false;
    CRichEditCtrl::OnKeyUp(key, repeat, flags);
}

void CRichEditWnd::OnLButtonDown(UINT flags, CPoint point)
{
    // Without a drawing of its own the field takes the caret as the place
    // under the mouse.
    CHARRANGE link;
    if (IsInLink(GetCaret(), GetCaret(), &link))
        m_pressedLink = link;
    CRichEditCtrl::OnLButtonDown(flags, point);
}

void CRichEditWnd::OnLButtonUp(UINT flags, CPoint point)
{
    CHARRANGE link;
    if (m_pressedLink.cpMin >= 0 && IsInLink(GetCaret(), GetCaret(), &link) && link.cpMin == m_pressedLink.cpMin &&
        link.cpMax == m_pressedLink.cpMax) {
        std::string target, visible;
        {
            CInternal internal(m_bInternal);
            SetSel(link.cpMin, link.cpMax);
        }
        if (GetLinkAt(link.cpMin + 1, target, visible))
            OpenLink(target);
    }
    m_pressedLink = CHARRANGE{-1, -1};
    CRichEditCtrl::OnLButtonUp(flags, point);
}

bool CRichEditWnd::OpenLink(const std::string& target)
{
    bool isMail = false;
    if (target.empty() || !IsWebOrMail(target, isMail)) {
        _brtrace_("A link that is no web or mail address is not opened: %s\n", target.c_str());
        return false;
    }
    std::string address = target;
    if (isMail && !(address.size() >= 7 && std::equal(address.begin(), address.begin() + 7, "mailto:",
                                                      [](char x, char y) { return std::tolower(x) == y; })))
        address = "mailto:" + address;
    else if (!isMail && (address[0] == 'w' || address[0] == 'W'))
        address = "http://" + address;
    return ui::GetOpener().Open(address);
}

// ---- the clipboard and the stream buffer ----

void CRichEditWnd::BuildClipboardData(std::string& rtf, std::string& text) const
{
    long from = 0, to = 0;
    GetSel(from, to);
    const std::u32string selected = FromUtf8(GetTextRange(from, to));
    ter::CEditor copy;
    copy.SetDocument(GetEngine().GetDocument().Slice(static_cast<std::size_t>(from), static_cast<std::size_t>(to)));
    ter::CEditor plain;
    plain.SetDocument(copy.GetDocument());
    // Links from the last to the first, so that earlier places stay.
    std::vector<std::pair<std::size_t, std::size_t>> links;
    std::size_t at = 0, s = 0, e = 0;
    while (FindWindowLink(selected, from, at, s, e)) {
        links.emplace_back(s, e);
        at = e;
    }
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        std::u32string target, visible;
        std::size_t ps = 0, pe = 0;
        richlinks::ParseLink(std::u32string_view(selected).substr(it->first, it->second - it->first), target, visible,
                             ps, pe);
        const std::string t = ToUtf8(target);
        const std::string v = ToUtf8(visible);
        // Other readers take a field's argument as it stands, without the
        // field's own escapes: quotes and backslashes go as a web address
        // writes them.
        std::string escaped;
        for (char c : t) {
            if (c == '"')
                escaped += "%22";
            else if (c == '\\')
                escaped += "%5C";
            else
                escaped += c;
        }
        copy.DeleteRange(it->first, it->second);
        copy.InsertRtf(it->first, TerHyperlinkRtf(v, escaped));
        plain.DeleteRange(it->first, it->second);
        const std::string shown = v.empty() || v == t ? t : "\"" + v + "\" <" + t + ">";
        plain.InsertText(it->first, shown, 0);
    }
    rtf = ter::WriteRtf(copy.GetDocument());
    text = plain.GetDocument().GetPlainText(ter::SPlainTextOptions{"\r\n", "", false, false});
}

std::string CRichEditWnd::GetSelectionRtfThroughBuffer(std::size_t* blockSize)
{
    CStreamCallback buffer(&CStreamHeap::Process());
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&buffer);
    stream.pfnCallback = [](DWORD_PTR cookie, BYTE* bytes, LONG cb, LONG* moved) -> DWORD {
        *moved = static_cast<LONG>(reinterpret_cast<CStreamCallback*>(cookie)->ReadFromBuffer(bytes, static_cast<std::uint32_t>(cb)));
        return 0;
    };
    StreamOut(SF_RTF | SFF_SELECTION, stream);
    if (blockSize)
        *blockSize = buffer.GetBlockSize();
    return std::string(buffer.GetData());
}

bool CRichEditWnd::ReplaceSelectionRtf(const std::string& rtf)
{
    CStreamCallback buffer(&CStreamHeap::Process());
    if (!buffer.SetData(rtf))
        return false;
    EDITSTREAM stream;
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&buffer);
    stream.pfnCallback = [](DWORD_PTR cookie, BYTE* bytes, LONG cb, LONG* moved) -> DWORD {
        *moved = static_cast<LONG>(reinterpret_cast<CStreamCallback*>(cookie)->WriteToBuffer(bytes, static_cast<std::uint32_t>(cb)));
        return 0;
    };
    StreamIn(SF_RTF | SFF_SELECTION, stream);
    return stream.dwError == 0;
}
