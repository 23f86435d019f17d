#include "platform/ui/window.h"

#include <algorithm>
#include <strings.h>

namespace {
thread_local CWnd* t_pMainWnd = nullptr;
}

BOOL CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (!rect)
        return FALSE;
    return MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

CWnd::Bar* CWnd::BarOf(int bar) { return bar >= SB_HORZ && bar <= SB_CTL ? &m_bars[bar] : nullptr; }
const CWnd::Bar* CWnd::BarOf(int bar) const { return bar >= SB_HORZ && bar <= SB_CTL ? &m_bars[bar] : nullptr; }

int CWnd::SetScrollInfo(int bar, const SCROLLINFO* info, BOOL redraw)
{
    Bar* target = BarOf(bar);
    if (!target || !info)
        return 0;
    SCROLLINFO& s = target->info;
    if (info->fMask & SIF_RANGE) {
        s.nMin = info->nMin;
        s.nMax = info->nMax < info->nMin ? info->nMin : info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        s.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        s.nPos = info->nPos;
    target->disableNoScroll = (info->fMask & SIF_DISABLENOSCROLL) != 0;
    const long long span = static_cast<long long>(s.nMax) - s.nMin + 1;
    if (static_cast<long long>(s.nPage) > span)
        s.nPage = static_cast<UINT>(span);
    long long last = static_cast<long long>(s.nMax) - (s.nPage > 0 ? s.nPage - 1 : 0);
    if (s.nPos > last)
        s.nPos = static_cast<int>(last);
    if (s.nPos < s.nMin)
        s.nPos = s.nMin;
    if (redraw)
        ++target->redraws;
    NotifyPeer(ui::PeerChange::Scroll);
    return s.nPos;
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    const Bar* source = BarOf(bar);
    if (!source || !info)
        return FALSE;
    if (mask & SIF_RANGE) {
        info->nMin = source->info.nMin;
        info->nMax = source->info.nMax;
    }
    if (mask & SIF_PAGE)
        info->nPage = source->info.nPage;
    if (mask & SIF_POS)
        info->nPos = source->info.nPos;
    if (mask & SIF_TRACKPOS)
        info->nTrackPos = source->info.nPos;
    return TRUE;
}

int CWnd::GetScrollRedrawCount(int bar) const
{
    const Bar* source = BarOf(bar);
    return source ? source->redraws : 0;
}

bool CWnd::IsScrollDisabledWhenIdle(int bar) const
{
    const Bar* source = BarOf(bar);
    return source && source->disableNoScroll;
}

CWnd* AfxGetMainWnd() { return t_pMainWnd; }
void AfxSetMainWnd(CWnd* window) { t_pMainWnd = window; }

void CListBox::ResetContent()
{
    m_items.clear();
    m_nCurSel = -1;
    NotifyPeer(ui::PeerChange::Content);
}

int CListBox::AddString(const char* text)
{
    return InsertString(-1, text);
}

namespace {

// A list's items and selection: the new item's index, or -1 for an index
// outside.
int InsertItem(std::vector<std::string>& items, int& selected, int index, const char* text)
{
    const int count = static_cast<int>(items.size());
    if (index < -1 || index > count)
        return -1;
    if (index == -1)
        index = count;
    items.insert(items.begin() + index, text ? text : "");
    if (selected >= index)
        ++selected;
    return index;
}

// The number of items left, or -1 for an index outside.
int DeleteItem(std::vector<std::string>& items, int& selected, int index)
{
    if (index < 0 || index >= static_cast<int>(items.size()))
        return -1;
    items.erase(items.begin() + index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    return static_cast<int>(items.size());
}

}  // namespace

int CListBox::InsertString(int index, const char* text)
{
    const int at = InsertItem(m_items, m_nCurSel, index, text);
    if (at < 0)
        return LB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return at;
}

int CListBox::DeleteString(int index)
{
    const int left = DeleteItem(m_items, m_nCurSel, index);
    if (left < 0)
        return LB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return left;
}

int CListBox::GetText(int index, std::string& text) const
{
    if (index < 0 || index >= GetCount())
        return LB_ERR;
    text = m_items[static_cast<std::size_t>(index)];
    return static_cast<int>(text.size());
}

int CListBox::SetCurSel(int index)
{
    bool inside = index >= 0 && index < GetCount();
    int selection = inside ? index : -1;
    if (selection != m_nCurSel) {
        m_nCurSel = selection;
        NotifyPeer(ui::PeerChange::Content);
    }
    return inside ? index : LB_ERR;
}

void CComboBox::ResetContent()
{
    m_items.clear();
    m_nCurSel = -1;
    NotifyPeer(ui::PeerChange::Content);
}

int CComboBox::AddString(const char* text)
{
    m_items.emplace_back(text ? text : "");
    NotifyPeer(ui::PeerChange::Content);
    return static_cast<int>(m_items.size() - 1);
}

int CComboBox::InsertString(int index, const char* text)
{
    const int at = InsertItem(m_items, m_nCurSel, index, text);
    if (at < 0)
        return CB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return at;
}

int CComboBox::DeleteString(int index)
{
    const int left = DeleteItem(m_items, m_nCurSel, index);
    if (left < 0)
        return CB_ERR;
    NotifyPeer(ui::PeerChange::Content);
    return left;
}

int CComboBox::GetLBText(int index, std::string& text) const
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    text = m_items[static_cast<std::size_t>(index)];
    return static_cast<int>(text.size());
}

int CComboBox::SetCurSel(int index)
{
    bool inside = index >= 0 && index < GetCount();
    m_nCurSel = inside ? index : -1;
    SetWindowText(inside ? m_items[static_cast<std::size_t>(index)] : std::string());
    NotifyPeer(ui::PeerChange::Content);
    return inside ? index : CB_ERR;
}

int CComboBox::SelectString(int start, const char* text)
{
    const std::string prefix = text ? text : "";
    const int count = GetCount();
    for (int step = 1; step <= count; ++step) {
        const int index = ((start < 0 ? -1 : start) + step) % count;
        const std::string& item = m_items[static_cast<std::size_t>(index)];
        if (item.size() >= prefix.size() && ::strncasecmp(item.c_str(), prefix.c_str(), prefix.size()) == 0)
            return SetCurSel(index);
    }
    return CB_ERR;
}

DWORD CComboBox::GetEditSel() const
{
    const DWORD type = GetStyle() & 0x3;
    if (type == CBS_DROPDOWNLIST)
        return static_cast<DWORD>(CB_ERR);
    return MAKELONG(static_cast<WORD>(m_nEditStart), static_cast<WORD>(m_nEditEnd));
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    if ((GetStyle() & 0x3) == CBS_DROPDOWNLIST)
        return FALSE;
    const std::string text = GetWindowText();
    // In characters: every byte that does not continue one.
    const int length = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (start < 0) {
        m_nEditStart = m_nEditEnd = length;
    } else {
        m_nEditStart = std::min(start, length);
        m_nEditEnd = end < 0 ? length : std::min(end, length);
    }
    NotifyPeer(ui::PeerChange::Text);
    return TRUE;
}
