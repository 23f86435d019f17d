// The wrapper's keyboard half: quick text through the snippets manager, the
// Escape key, the key notification to the owner, the number and currency
// input modes, auto-correction and the spell check, and the links at the
// caret.
#include "itempanes/QBTer.h"

#include "corestore/document/QBX.h"
#include "itempanes/ItemPaneMessages.h"
#include "corestore/document/QBXOptions.h"
#include "itempanes/SnippetsMgr.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "platform/ui/sound.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/NumberUtils.h"
#include "widgetkit/QBUtils.h"
#include "widgetkit/Speller.h"

#include <atomic>
#include <cctype>
#include <cstring>

namespace {

constexpr UINT kSpellCheckCommand = 40369;
constexpr UINT kEscapeCommand = 42798;
// At 96 pixels to the inch, the 1440 twips of an inch make 15 a pixel.
constexpr int kTwipsPerPixel = 15;

// The number of characters (code points) of UTF-8 text.
long CharCount(const std::string& text)
{
    long n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped: 'né' is three bytes and
    // counts 2.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// The text without its first count characters; empty when it has fewer.
std::string DropChars(const std::string& text, long count)
{
    std::size_t i = 0;
    // Each round steps over a lead byte and the continuation bytes after it, so the cut does not
    // split a character. Dropping 2 from 'née' moves past one byte, then past two, and leaves 'e'.
    // A count of zero or less returns the whole text.
    for (long n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(i);
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

UINT MappedChar(WPARAM key)
{
    // Only the low byte of the key counts. The result is the character of the unshifted key, with
    // letters as capitals, or 0 for a key that has none.
    return MapVirtualKey(static_cast<UINT>(static_cast<signed char>(key & 0xFF)) & 0xFF, MAPVK_VK_TO_CHAR);
}

}  // namespace

// The editor owns its sink and lets the manager go first (ReleaseSnippets):
// the manager's references only count.
class CQBTer::CSnippetsSink final : public _ISnippetsMgrEvents {
public:
    explicit CSnippetsSink(CQBTer& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid != IID_IUnknown && iid != IID__ISnippetsMgrEvents) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<_ISnippetsMgrEvents*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    // Reaching zero deletes nothing: the sink belongs to m_pSnippetsSink, and deleting it here as
    // well would free it twice.
    ULONG Release() override { return --m_nRefs; }
    // Takes the manager's word that its list has closed. A null phrase is passed on as null, for
    // which FinishSnippets inserts nothing; a phrase is converted to UTF-8 first.
    HRESULT Closed(BSTR phrase) override
    {
        if (!phrase)
            return m_owner.SNDialogClosed(nullptr) ? S_OK : S_FALSE;
        std::string text = BstrToUtf8(phrase);
        return m_owner.SNDialogClosed(text.c_str()) ? S_OK : S_FALSE;
    }

private:
    CQBTer& m_owner;
    std::atomic<ULONG> m_nRefs{1};
};

void CQBTer::CSnippetsDeleter::operator()(CSnipperMgr* manager) const
{
    delete manager;
}

void CQBTer::CSnippetsDeleter::operator()(CSnippetsSink* sink) const
{
    delete sink;
}

CQBTer::~CQBTer()
{
    ReleaseSnippets();
}

// Cuts the connection, then frees the manager, then the sink, so the manager cannot call a sink
// that is gone. A COM error from Unadvise is logged and not passed on, since the destructor comes
// through here. Clearing the failure flag lets a later call try to create the manager again.
void CQBTer::ReleaseSnippets()
{
    if (m_pSnippets && m_pSnippets->HasInterface() && m_dwSnippetsCookie) {
        try {
            m_pSnippets->Unadvise(m_dwSnippetsCookie);
        } catch (const _com_error& error) {
            _brtrace_("CQBTer: the snippets manager refused to let go (0x%08X).\n",
                      static_cast<unsigned>(error.Error()));
        }
    }
    m_pSnippets.reset();
    m_pSnippetsSink.reset();
    m_dwSnippetsCookie = 0;
    m_bSnippetsFailed = false;
}

// --- Quick text ---------------------------------------------------------------------------

CSnipperMgr* CQBTer::GetSnippetsMgrPtr()
{
    // The manager is made at the first request and kept until ReleaseSnippets. After a failure the
    // flag makes later requests return null at once, so the message box is not shown for every
    // key.
    if (m_pSnippets)
        return m_pSnippets.get();
    if (m_bSnippetsFailed)
        return nullptr;
    try {
        std::unique_ptr<CSnipperMgr, CSnippetsDeleter> manager(new CSnipperMgr);
        // A manager without an interface is kept too, unconnected, which is why callers test
        // HasInterface as well as the pointer.
        if (manager->HasInterface()) {
            std::unique_ptr<CSnippetsSink, CSnippetsDeleter> sink(new CSnippetsSink(*this));
            m_dwSnippetsCookie = manager->Advise(sink.get());
            m_pSnippetsSink = std::move(sink);
        }
        m_pSnippets = std::move(manager);
    } catch (const _com_error& error) {
        _brtrace_("CQBTer: no snippets manager (0x%08X).\n", static_cast<unsigned>(error.Error()));
        m_bSnippetsFailed = true;
        MessageBox(nullptr, "Unable to initialize Snippets component!", "Quillbox 11", MB_OK);
    }
    QBX_ASSERT(nullptr != m_pSnippets);
    return m_pSnippets.get();
}

// Reads the member directly, so asking from the key and mouse handlers does not create the
// manager. A true answer also tells callers that m_pSnippets may be used.
bool CQBTer::SnippetsDlgActive()
{
    return m_pSnippets && m_pSnippets->HasInterface() && m_pSnippets->IsOn();
}

void CQBTer::ApplySnippets()
{
    if (m_pSnippets && m_pSnippets->HasInterface())
        m_pSnippets->Stop(true);
}

BOOL CQBTer::SNDialogClosed(const char* phrase)
{
    FinishSnippets(phrase);
    return TRUE;
}

bool CQBTer::InsertAtCaret(const std::string& text)
{
    HWND ter = GetTerWindow();
    if (!ter || text.empty())
        return false;
    TerDeselect(ter, FALSE);
    return TerInsertTextEx(ter, text.c_str(), -1, -1, TRUE) != FALSE;
}

// Adds the part of the chosen phrase that is not typed yet. With m_nSnippetsStart at 10, the caret
// at 13 and the phrase 'regards', three characters are dropped and 'ards' is inserted. A phrase no
// longer than what was typed inserts nothing.
void CQBTer::FinishSnippets(const char* phrase)
{
    if (!phrase)
        return;
    SetFocus();
    HWND ter = GetTerWindow();
    const long current = ter ? TerGetCaretPos(ter) : -1;
    QBX_ASSERT(-1 != current);
    const long start = m_nSnippetsStart;
    QBX_ASSERT(0 <= start);
    if (current == -1 || start < 0)
        return;
    const std::string rest = DropChars(phrase, current - start);
    BOOL bOk = TerSetCaretPos(ter, current);
    QBX_ASSERT(bOk);
    InsertAtCaret(rest);
}

std::string CQBTer::GetCurrentTextStart() const
{
    std::string selected = GetSelectedText();
    return selected.empty() ? GetCurrentWordStart() : selected;
}

// Completes the selected text or the word at the caret from the stored phrases. One match is
// inserted at once, several open the list, and none leaves the text alone.
void CQBTer::FinishSnippets()
{
    const std::string prefix = GetCurrentTextStart();
    if (prefix.empty()) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    CQBX* qbx = m_pQBX;
    QBX_ASSERT(qbx);
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    QBX_ASSERT(options);
    if (!options)
        return;
    std::string phrases;
    options->GetText("SnippetsGroup", "SnippetsStrings", phrases);
    CSnipperMgr* manager = GetSnippetsMgrPtr();
    if (!manager || !manager->HasInterface())
        return;
    manager->ClearPhrases();
    manager->InitFromText(phrases, prefix);
    const unsigned long count = manager->GetFilteredPhrasesCount();
    if (count == 0)
        return;
    if (count == 1) {
        const std::string phrase = manager->GetFirstPhrase();
        // Lengths are compared in characters, and only what follows the prefix is inserted, so the
        // typed part keeps its own spelling and case. A phrase shorter than the prefix gets a
        // beep.
        if (CharCount(phrase) >= CharCount(prefix))
            InsertAtCaret(DropChars(phrase, CharCount(prefix)));
        else
            MessageBeep(0xFFFFFFFF);
        return;
    }
    POINT point{};
    int lineHeight = 0;
    bool bOk = GetCaretPoint(point, lineHeight);
    QBX_ASSERT(bOk);
    if (!bOk)
        return;
    ClientToScreen(&point);
    manager->SetWindowLeft(point.x);
    manager->SetWindowTop(point.y + lineHeight);
    manager->SetLineHeight(static_cast<unsigned long>(lineHeight));
    // The start is set back by the prefix's length, so that FinishSnippets and UpdateSnippets
    // count the prefix as typed: a caret at 20 and a prefix of three characters give 17.
    m_nSnippetsStart = TerGetCaretPos(GetTerWindow()) - CharCount(prefix);
    manager->Start(GetSafeHwnd());
}

void CQBTer::ShowSnippets(const std::string& typed)
{
    HWND ter = GetTerWindow();
    CQBXOptions* options = m_pQBX ? m_pQBX->GetOptions() : nullptr;
    if (!ter || !options || typed.empty() || IsReadOnly())
        return;
    // Taken before the typing, so that the typed character belongs to the filter. The character is
    // typed here because PreTranslateMessage swallows the key, and it stays in the text even when
    // no list can be opened.
    const long start = TerGetCaretPos(ter);
    if (ter::CEditor* editor = TerGetEditor(ter))
        editor->TypeText(typed);
    std::string phrases;
    options->GetText("SnippetsGroup", "SnippetsStrings", phrases);
    CSnipperMgr* manager = GetSnippetsMgrPtr();
    if (!manager || !manager->HasInterface())
        return;
    POINT point{};
    int lineHeight = 0;
    if (!GetCaretPoint(point, lineHeight))
        return;
    ClientToScreen(&point);
    manager->InitFromText(phrases, typed);
    manager->SetWindowLeft(point.x);
    manager->SetWindowTop(point.y + lineHeight);
    manager->SetLineHeight(static_cast<unsigned long>(lineHeight));
    m_nSnippetsStart = start;
    manager->Start(GetSafeHwnd());
}

// Filters the list by the text between the start and the caret. A caret that has moved before the
// start, say to 9 from a start of 10, leaves nothing to filter by and closes the list.
void CQBTer::UpdateSnippets()
{
    HWND ter = GetTerWindow();
    if (!ter || !SnippetsDlgActive())
        return;
    const long current = TerGetCaretPos(ter);
    const ter::CEditor* editor = TerGetEditor(ter);
    if (!editor || m_nSnippetsStart < 0 || current < m_nSnippetsStart) {
        m_pSnippets->Stop(false);
        return;
    }
    m_pSnippets->SetFilter(editor->GetDocument().GetPlainText(static_cast<std::size_t>(m_nSnippetsStart),
                                                              static_cast<std::size_t>(current)));
}

// Gives the caret's place in client pixels and the height of its line. A locator set on the
// wrapper decides alone when present; otherwise the text is laid out here in twips and the result
// divided back into pixels.
bool CQBTer::GetCaretPoint(POINT& point, int& lineHeight) const
{
    HWND ter = GetTerWindow();
    const ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return false;
    const long caret = static_cast<long>(editor->GetCaret());
    if (m_caretLocator)
        return m_caretLocator(caret, point, lineHeight);
    // Without a view: the text laid out at the window's width in a fixed
    // width font.
    RECT client{};
    GetClientRect(&client);
    int width = (client.right - client.left) * kTwipsPerPixel;
    if (width <= 0)
        width = 12240;
    ter::CFixedWidthMeasurer measurer;
    ter::CLayout layout(measurer);
    layout.Layout(editor->GetDocument(), width);
    int x = 0, y = 0;
    if (!layout.PositionToPoint(editor->GetDocument(), static_cast<std::size_t>(caret), x, y))
        return false;
    const auto& lines = layout.GetLines();
    std::size_t line = layout.LineAt(y);
    const int height = line < lines.size() ? lines[line].nHeight : 0;
    point.x = x / kTwipsPerPixel;
    point.y = y / kTwipsPerPixel;
    lineHeight = height / kTwipsPerPixel;
    return true;
}

// --- Keys -------------------------------------------------------------------------------------

BOOL CQBTer::PreTranslateMessage(MSG* message)
{
    // A case that returns TRUE swallows the message; the others go on to CTer. A COM error from
    // the manager is logged and the message still goes on, so a broken list does not cost the user
    // the key.
    try {
        switch (message->message) {
        case WM_COMMAND:
            QBX_ASSERT(!(LOWORD(message->wParam) >= 1500 && LOWORD(message->wParam) <= 1511));
            if (LOWORD(message->wParam) == kSpellCheckCommand)
                SpellCheck();
            break;
        case WM_KEYDOWN: {
            const UINT key = static_cast<UINT>(message->wParam);
            if (SnippetsDlgActive()) {
                if (key == VK_RETURN) {
                    ApplySnippets();
                    return TRUE;
                }
                if (key == VK_UP) {
                    m_pSnippets->GoUp(1);
                    return TRUE;
                }
                if (key == VK_DOWN) {
                    m_pSnippets->GoDown(1);
                    return TRUE;
                }
                const UINT ch = MappedChar(message->wParam);
                // Letters, digits and white space leave the list open so that OnChar can filter it
                // anew. Other keys close it: Backspace maps to 8 and the left arrow to 0, and
                // neither passes the test.
                if (!std::isalnum(static_cast<int>(ch)) && !std::isspace(static_cast<int>(ch)))
                    m_pSnippets->Stop(false);
            }
            if (CWnd* owner = GetParent())
                if (SendKeyNotification(*owner, GetSafeHwnd(), GetDlgCtrlID(), key, message->lParam))
                    return TRUE;
            if ((m_eInputFormat == NumberField || m_eInputFormat == CurrencyField) && key == VK_RETURN)
                return TRUE;
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (SnippetsDlgActive())
                m_pSnippets->Stop(false);
            break;
        case WM_SYSKEYDOWN: {
            const auto flags = static_cast<std::uintptr_t>(message->lParam);
            // In lParam, bit 31 is clear while the key goes down and bit 29 is set while Alt is
            // held. GetKeyState is negative for a key that is down.
            const bool goingDown = (flags & 0x80000000u) == 0;
            const bool alt = (flags & 0x20000000u) != 0;
            if (goingDown && alt && GetKeyState(VK_SHIFT) < 0) {
                // Alt+Shift+End completes the text at the caret and still goes on to CTer. Another
                // key with a printable character opens the list with that character and is
                // swallowed.
                if (message->wParam == VK_END) {
                    FinishSnippets();
                    break;
                }
                const UINT ch = MappedChar(message->wParam);
                if (ch != 0 && std::isprint(static_cast<int>(ch))) {
                    ShowSnippets(std::string(1, static_cast<char>(ch)));
                    return TRUE;
                }
            }
            break;
        }
        default: break;
        }
    } catch (const _com_error& error) {
        _brtrace_("CQBTer: the snippets manager failed (0x%08X).\n", static_cast<unsigned>(error.Error()));
    }
    return CTer::PreTranslateMessage(message);
}

void CQBTer::OnChar(UINT character, UINT repeat, UINT flags)
{
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return;
    try {
        // Escape does not reach CTer from here: it closes an open list or, when none is open, goes
        // to the owner as a command.
        if (character == 27) {
            if (SnippetsDlgActive())
                m_pSnippets->Stop(false);
            else if (CWnd* owner = GetParent())
                owner->SendMessage(WM_COMMAND, kEscapeCommand, 0);
            return;
        }
        if ((m_eInputFormat == NumberField || m_eInputFormat == CurrencyField) && character != 8) {
            // A character that would make the field no number is taken back.
            long size = 0;
            // The key is tried for real: text, caret and modified flag are saved, CTer takes the
            // key, and the whole field is then checked. Backspace is exempt and goes the usual
            // way, so shortening a field is not checked.
            HGLOBAL saved = GetHandle(&size);
            const std::size_t caret = editor->GetCaret();
            const BOOL modified = GetModify();
            CTer::OnChar(character, repeat, flags);
            std::string text = GetPlainText();
            // Blanks and line ends at the end do not count against the number. For a text of
            // nothing else the search gives npos, and npos + 1 is 0, so the whole text is erased.
            text.erase(text.find_last_not_of(" \t\r\n") + 1);
            if (!IsValidDouble(text.c_str(), 16, m_eInputFormat == NumberField ? 16 : 2) && saved) {
                // Taking the key back keeps the keys before it typed: the
                // text stays modified when it was.
                SetHandle(saved, size);
                SetModify(modified);
                editor->SetCaret(caret);
            }
            if (saved)
                GlobalFree(saved);
            return;
        }
        // A space ends a word, and the correction runs before it is inserted, while the caret
        // still stands at the word's end.
        if (m_bWarnMisspelled && character == ' ')
            AutoCorrectMisspelled();
        CTer::OnChar(character, repeat, flags);
        if (SnippetsDlgActive())
            UpdateSnippets();
    } catch (const _com_error& error) {
        _brtrace_("CQBTer: the snippets manager failed (0x%08X).\n", static_cast<unsigned>(error.Error()));
    }
}

void CQBTer::OnKillFocus(CWnd* newFocus)
{
    try {
        if (SnippetsDlgActive()) {
            HWND popup = m_pSnippets->GetHwnd();
            // Focus moving to the list itself keeps it open and notes the caret; moving anywhere
            // else closes it.
            if (!newFocus || newFocus->GetSafeHwnd() != popup)
                m_pSnippets->Stop(false);
            else if (GetTerWindow())
                m_nSavedCaretPos = TerGetCaretPos(GetTerWindow());
        }
    } catch (const _com_error& error) {
        _brtrace_("CQBTer: the snippets manager failed (0x%08X).\n", static_cast<unsigned>(error.Error()));
    }
    CTer::OnKillFocus(newFocus);
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_TER_PROCESS, kProcessLostFocus, 0);
}

void CQBTer::OnSetFocus(CWnd* oldFocus)
{
    CTer::OnSetFocus(oldFocus);
    // The owner asks whether a click brought the focus; the next focus
    // starts afresh.
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_TER_PROCESS, kProcessGotFocus, 0);
    m_bActivateByMouse = false;
}

// --- Spelling ---------------------------------------------------------------------------------

CSpeller* CQBTer::GetSpeller() const
{
    return m_pFrame ? m_pFrame->GetSpeller() : nullptr;
}

// Checks the word before the caret. The call with 0 settles whether the word may stay; only
// otherwise is it selected and the call with 3 made, whose replacement, if there is one, takes the
// word's place.
void CQBTer::AutoCorrectMisspelled()
{
    CSpeller* speller = GetSpeller();
    QBX_ASSERT(speller);
    HWND ter = GetTerWindow();
    if (!speller || !ter)
        return;
    const std::string word = GetCurrentWordStart();
    if (word.empty())
        return;
    StrStResult result;
    if (speller->SpellWord(word.c_str(), 0, ter, &result) || (result.dwFlags & SPELL_WORD_IGNORED))
        return;
    long current = TerGetCaretPos(ter);
    QBX_ASSERT(-1 != current);
    if (current == -1)
        return;
    const long length = CharCount(word);
    SelectText(current - length, current, TRUE);
    speller->SpellWord(word.c_str(), 3, ter, &result);
    SetFocus();
    if ((result.dwFlags & (SPELL_WORD_IGNORED | SPELL_CHECK_CANCELLED)) == 0) {
        const std::string replacement = result.szReplacement;
        if (!replacement.empty()) {
            BOOL bOk = TerDeleteSelection(ter, TRUE);
            QBX_ASSERT(bOk);
            bOk = TerInsertTextEx(ter, replacement.c_str(), -1, -1, TRUE);
            QBX_ASSERT(bOk);
            // The caret moves by the difference in length, counted in characters: 'a lot' for
            // 'alot' takes it from 12 to 13.
            current += CharCount(replacement) - length;
        }
        speller->ResetUserDict(nullptr, nullptr);
    }
    BOOL bOk = TerDeselect(ter, TRUE);
    QBX_ASSERT(bOk);
    bOk = TerSetCaretPos(ter, current);
    QBX_ASSERT(bOk);
}

void CQBTer::ShowMisspelledMarks(bool show)
{
    if (HWND ter = GetTerWindow())
        TerSetFlagWord(ter, 3, show ? TRUE : FALSE, TER_FLAG3_MARK_MISSPELLED);
}

bool CQBTer::AreMisspelledMarksShown() const
{
    HWND ter = GetTerWindow();
    return ter && (TerSetFlagWord(ter, 3, TRUE, 0) & TER_FLAG3_MARK_MISSPELLED) != 0;
}

int CQBTer::SpellCheck()
{
    CSpeller* speller = GetSpeller();
    HWND ter = GetTerWindow();
    if (!speller || !ter)
        return 0;
    int changed = 0;
    bool cancelled = false;
    // The line count and the line's text are read again each round, because a replacement can
    // change both.
    for (long line = 0; line < GetLineCount() && !cancelled; ++line) {
        int position = 0;
        for (;;) {
            const std::string text = GetLineText(line);
            char word[kSpellMaxWord];
            int length = 0;
            if (speller->ParseLine(text.c_str(), word, &position, &length, static_cast<int>(text.size())) <= 0)
                break;
            StrStResult result;
            if (speller->SpellWord(word, 0, ter, &result) || (result.dwFlags & SPELL_WORD_IGNORED)) {
                position += length;
                continue;
            }
            // The position is a byte offset, while the editor's columns count characters: in 'né
            // teh' the second word starts at byte 4 and column 3.
            const long column = CharCount(text.substr(0, static_cast<std::size_t>(position)));
            const long chars = CharCount(std::string(word));
            TerSelectBlock(ter, line, column, line, column + chars, TRUE);
            speller->SpellWord(word, 3, ter, &result);
            SetFocus();
            if (result.dwFlags & SPELL_CHECK_CANCELLED) {
                cancelled = true;
                break;
            }
            const std::string replacement = result.szReplacement;
            if (!(result.dwFlags & SPELL_WORD_IGNORED) && !replacement.empty()) {
                TerDeleteSelection(ter, TRUE);
                TerInsertTextEx(ter, replacement.c_str(), -1, -1, TRUE);
                speller->ResetUserDict(nullptr, nullptr);
                ++changed;
                // Stepping over the replacement, not the old word, keeps it from being checked
                // again: 'a lot' put in at byte 4 moves the position to 9.
                position += static_cast<int>(replacement.size());
            } else {
                position += length;
            }
        }
    }
    TerDeselect(ter, TRUE);
    if (!cancelled)
        MessageBox(GetSafeHwnd(), "The spelling check is complete.", "Spelling", MB_OK | MB_ICONINFORMATION);
    return changed;
}

// --- Links ------------------------------------------------------------------------------------

bool CQBTer::GetCurrentHyperlink(std::string& address, std::string& text)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return false;
    // A hyperlink at the caret comes first, since its text and address may differ. Failing that, a
    // plain address found in the text serves as both.
    if (TerGetHyperlink(ter, TerGetCaretPos(ter), text, address))
        return true;
    long line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    long line = 0, first = 0, length = 0;
    if (TerGetSelection(ter, &line1, &column1, &line2, &column2)) {
        if (line1 != line2)
            return false;
        line = line1;
        // Scans from the left end of the selection, whichever way it was made, and stops at the
        // first address.
        for (long column = std::min(column1, column2); column < std::max(column1, column2); ++column)
            if (TerLocateUrl(ter, line, column, &first, &length) && length > 0)
                break;
    } else {
        long column = 0;
        TerGetCursorPos(ter, &line, &column);
        if (!TerLocateUrl(ter, line, column, &first, &length) && column > 0)
            // The caret just after an address still stands on it.
            TerLocateUrl(ter, line, column - 1, &first, &length);
    }
    if (length <= 0)
        return false;
    // The address is read back through the selection, so the caller finds it selected afterwards.
    TerSelectBlock(ter, line, first, line, first + length, TRUE);
    address = text = GetSelectedText();
    return true;
}

LRESULT CQBTer::OnHyperlinkClick(WPARAM, LPARAM lParam)
{
    if (!lParam)
        return 0;
    // The address starts four bytes into the block lParam points to and is read up to its
    // terminating null.
    const char* address = reinterpret_cast<const char*>(lParam) + 4;
    LaunchBrowserEx(address, false);
    return 0;
}

// Opens an address only if it begins with one of three schemes, or has no scheme and looks like a
// web or mail address. One that starts with a slash or backslash, such as a network path, is
// refused even when its ending would pass as a domain. A refusal is logged and returns false.
bool CQBTer::LaunchBrowserEx(const std::string& address, bool newWindow)
{
    const bool web = StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
                     StartsWithNoCase(address, "mailto:");
    const bool bare = !QBUtils::HasScheme(address) && address.find_first_of("\\/") != 0 &&
                      (StartsWithNoCase(address, "www.") || QBUtils::IsEMailAddress(address) ||
                       QBUtils::WebAddressByDomain(address));
    if (!web && !bare) {
        _brtrace_("A link that is no web or mail address is not opened: %s\n", address.c_str());
        return false;
    }
    QBUtils::LaunchBrowserEx(address, newWindow);
    return true;
}
