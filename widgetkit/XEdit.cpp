#include "widgetkit/XEdit.h"

#include "platform/gdi/afxgdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/unicode.h"
#include "widgetkit/XListBox.h"

#include <algorithm>

namespace {

// The byte offset of each character of UTF-8 text, and the end.
std::vector<std::size_t> CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

XEdit::XEdit()
{
    const auto send = [this](UINT message) {
        return [this, message] {
            if (GetSafeHwnd())
                SendMessage(message);
        };
    };
    MapCommand(kCmdUndo, send(EM_UNDO));
    MapCommand(kCmdCut, send(WM_CUT));
    MapCommand(kCmdCopy, send(WM_COPY));
    MapCommand(kCmdPaste, send(WM_PASTE));
    MapCommand(kCmdPasteAgain, send(WM_PASTE));
    MapCommand(kCmdPastePlainText, send(WM_PASTE));
    MapCommand(kCmdSelectAll, [this] {
        if (!GetSafeHwnd())
            return;
        SendMessage(EM_SETSEL, 0, -1);
        SendMessage(EM_SCROLLCARET);
    });
    MapUpdate(kCmdUndo, [this](CCmdUI* cmdUI) { cmdUI->Enable(GetSafeHwnd() && SendMessage(EM_CANUNDO) != 0); });
    MapUpdate(kCmdSelectAll, [this](CCmdUI* cmdUI) { cmdUI->Enable(GetSafeHwnd() && !GetWindowText().empty()); });
}

DWORD XEdit::GetEditStyle(BOOL multiLine)
{
    return WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | (multiLine ? ES_WANTRETURN : 0);
}

BOOL XEdit::ExitsOnFocusTo(CWnd* window)
{
    return window != nullptr && window == m_pList;
}

BOOL XEdit::CreateInList(const RECT& rect, XListBox* list, UINT firstChar, BOOL keyDown, const std::string& text,
                         BOOL multiLine, UINT id)
{
    m_pList = list;
    m_bMultiLine = multiLine;
    if (!CreateEx(0, GetEditStyle(multiLine), "", rect, list, id))
        return FALSE;
    if (CFont* font = list->GetEditFont())
        SetFont(*font, TRUE);
    SetWindowText(text);
    SetFocus();
    SetSel(-1, -1);
    if (firstChar != 0)
        SendMessage(keyDown ? WM_KEYDOWN : WM_CHAR, firstChar, 1);
    OnEditCreated();
    return TRUE;
}

void XEdit::MoveOverItem(const RECT& rect)
{
    QBX_ASSERT(m_pList != nullptr);
    MoveWindow(&rect, TRUE);
}

std::vector<int> XEdit::GetSoftBreaks()
{
    std::vector<int> breaks;
    CRect client;
    GetClientRect(&client);
    const std::string text = GetWindowText();
    if (client.Width() <= 0 || text.empty())
        return breaks;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const int count = static_cast<int>(starts.size()) - 1;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    auto width = [&](int from, int to) {
        return dc.GetTextExtent(text.c_str() + starts[static_cast<std::size_t>(from)],
                                static_cast<int>(starts[static_cast<std::size_t>(to)] - starts[static_cast<std::size_t>(from)]))
            .cx;
    };
    int paragraph = 0;
    while (paragraph <= count) {
        int end = paragraph;
        while (end < count && !(text[starts[static_cast<std::size_t>(end)]] == '\r' && end + 1 < count &&
                                text[starts[static_cast<std::size_t>(end + 1)]] == '\n'))
            ++end;
        // Lines of [paragraph, end), each as much as fits.
        int line = paragraph;
        while (line < end) {
            int fit = line;
            while (fit < end && width(line, fit + 1) <= client.Width())
                ++fit;
            if (fit >= end)
                break;
            int next = fit;
            for (int k = fit; k > line; --k) {
                if (text[starts[static_cast<std::size_t>(k)]] == ' ') {
                    next = k + 1;
                    break;
                }
            }
            // Spaces at the break stay on the line they end.
            while (next < end && text[starts[static_cast<std::size_t>(next)]] == ' ')
                ++next;
            next = std::max(next, line + 1);
            if (next >= end)
                break;
            breaks.push_back(next);
            line = next;
        }
        paragraph = end + 2;
    }
    if (old)
        dc.SelectObject(old);
    return breaks;
}

int XEdit::GetLineCount()
{
    const std::string text = GetWindowText();
    int lines = 1;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines + static_cast<int>(GetSoftBreaks().size());
}

std::string XEdit::GetFormattedText()
{
    const std::string text = GetWindowText();
    const std::vector<std::size_t> starts = CharacterStarts(text);
    std::string out;
    std::size_t from = 0;
    for (int position : GetSoftBreaks()) {
        const std::size_t at = starts[static_cast<std::size_t>(position)];
        out.append(text, from, at - from);
        out += "\r\r\n";
        from = at;
    }
    out.append(text, from, std::string::npos);
    return out;
}

void XEdit::TypeCharacter(UINT character)
{
    if (GetStyle() & ES_READONLY)
        return;
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (character == VK_BACK) {
        if (start == end && start > 0)
            SetSel(start - 1, end);
        ReplaceSel("");
    } else if (character == '\r') {
        if (!(GetStyle() & ES_WANTRETURN))
            return;
        ReplaceSel("\r\n");
    } else if (character >= 32) {
        std::string typed;
        AppendUtf8(typed, static_cast<char32_t>(character));
        ReplaceSel(typed.c_str());
    } else {
        return;
    }
    m_bModified = TRUE;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_UPDATE), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT XEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN: {
        UINT key = static_cast<UINT>(wParam);
        if (!m_pList || m_pList->OnKeyFromEdit(key))
            return CEdit::WindowProc(message, key, lParam);
        return 0;
    }
    case WM_CHAR: {
        UINT character = static_cast<UINT>(wParam);
        XListBox* list = m_pList;
        if (!list || list->OnCharFromEdit(character)) {
            if (GetPeer())
                CEdit::WindowProc(message, character, lParam);   // the face types it
            else
                TypeCharacter(character);
        }
        if (list)
            list->AfterEditCharProcessing(character);
        return 0;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        CWnd* next = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam));
        if (!next)
            next = CWnd::GetFocus() != this ? CWnd::GetFocus() : nullptr;
        if (m_pList && ExitsOnFocusTo(next))
            m_pList->ExitEditMode();
        return result;
    }
    default: return CEdit::WindowProc(message, wParam, lParam);
    }
}
