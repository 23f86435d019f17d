// Fonts, the sum stamp and find and replace of the editor wrapper.
#include "itempanes/CharFormat.h"
#include "itempanes/QBTer.h"
#include "itempanes/StampSum.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/search/SearchFind.h"
#include "plaintools/NumberUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/prompt.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// The text as Find counts it: one character for each position of the
// editor, a CR for every paragraph end and U+FFFC for every picture or
// object, so that a term never matches across an object.
class CFindText {
public:
    // Builds m_vOffsets only when some byte has its high bit set, so in plain ASCII text a
    // position and its byte offset are the same number. Otherwise each entry is the byte where a
    // character starts, found by skipping UTF-8 continuation bytes (10xxxxxx). "a", one object and
    // "b" are five bytes and give the offsets 0, 1, 4, 5.
    explicit CFindText(const ter::CDocument& doc)
    {
        ter::SPlainTextOptions options;
        options.sParaEnd = "\r";
        options.sObject = "\xEF\xBF\xBC";
        m_sText = doc.GetPlainText(options);
        bool ascii = std::all_of(m_sText.begin(), m_sText.end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii) {
            for (std::size_t i = 0; i < m_sText.size(); ++i)
                if ((static_cast<unsigned char>(m_sText[i]) & 0xC0) != 0x80)
                    m_vOffsets.push_back(i);
            // One entry past the last character, so that ByteOf(Length()) yields the end of the
            // text. Length takes it off again.
            m_vOffsets.push_back(m_sText.size());
        }
    }
    const std::string& Text() const { return m_sText; }
    long Length() const
    {
        return static_cast<long>(m_vOffsets.empty() ? m_sText.size() : m_vOffsets.size() - 1);
    }
    // The byte offset of a position (clamped to the text).
    long long ByteOf(long pos) const
    {
        // The clamp keeps the index inside m_vOffsets, whose last valid index is Length().
        pos = std::clamp(pos, 0L, Length());
        return m_vOffsets.empty() ? pos : static_cast<long long>(m_vOffsets[static_cast<std::size_t>(pos)]);
    }
    // The position of a byte offset (of the character it falls in).
    long PosOf(long long byte) const
    {
        if (m_vOffsets.empty())
            return static_cast<long>(byte);
        // The first offset greater than the byte belongs to the next character, so one less is the
        // character holding it. With offsets 0, 1, 4, 5, byte 2 stops at index 2 and gives
        // position 1.
        auto it = std::upper_bound(m_vOffsets.begin(), m_vOffsets.end(), static_cast<std::size_t>(byte));
        return static_cast<long>(it - m_vOffsets.begin()) - 1;
    }

private:
    std::string m_sText;
    std::vector<std::size_t> m_vOffsets;   // empty while every character is one byte
};

// Copies the stretches between hits and puts with in place of each hit. Text put in is not scanned
// again. The search term must not be empty, or from would never advance.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size())
        out.append(text, from, at - from).append(with);
    out.append(text, from, std::string::npos);
    return out;
}

// Counts characters of UTF-8 text by leaving out continuation bytes, which gives lengths in the
// same unit as CFindText positions: an e with acute accent followed by a CR is three bytes but
// counts 2.
long CountCharacters(std::string_view text)
{
    return static_cast<long>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool SameFace(const std::string& a, const std::string& b)
{
    return ter::EqualsIgnoreCase(a, b);
}

}  // namespace

// --- Fonts -----------------------------------------------------------------------------------

void CQBTer::IncreaseFontSize(int points)
{
    // The size is read in twips, 20 to a point, and set in whole points: 240 twips and points = 2
    // give 280 / 20 = 14. A negative argument makes the font smaller. No font at the caret, or a
    // size that is not positive, leaves the text alone.
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    int fontId = TerGetCaretFontId(ter);
    if (fontId < 0)
        return;
    int twips = TerGetFontTwips(ter, fontId);
    if (twips <= 0)
        return;
    TerSetPointSize(ter, (twips + 20 * points) / 20, TRUE);
}

// Answers with the font at the caret. The mask names size, face and character set, which are
// filled in only when the editor yields a font.
void CQBTer::OnGetCharFormat(NMHDR* header, LRESULT* result)
{
    QBX_ASSERT(header != nullptr);
    QBX_ASSERT(result != nullptr);
    if (!header || !result)
        return;
    CHARFORMAT& format = reinterpret_cast<NMCHARFORMAT*>(header)->cf;
    format.dwMask = CFM_SIZE | CFM_FACE | CFM_CHARSET;
    HWND ter = GetTerWindow();
    int fontId = ter ? TerGetCaretFontId(ter) : -1;
    char face[LF_FACESIZE] = {};
    int points = 0;
    if (fontId >= 0 && TerGetFontInfo(ter, fontId, face, sizeof face, &points, nullptr)) {
        std::memcpy(format.szFaceName, face, sizeof format.szFaceName);
        // Ends the name inside the fixed array even if the copy filled all of it.
        format.szFaceName[LF_FACESIZE - 1] = '\0';
        format.bCharSet = DEFAULT_CHARSET;
        // CHARFORMAT wants its height in twips, so this is read separately and the point size from
        // TerGetFontInfo is not used.
        format.yHeight = TerGetFontTwips(ter, fontId);
    }
    *result = 1;
}

// Applies just the parts the mask names, so a request with only CFM_SIZE leaves the face as it is.
void CQBTer::OnSetCharFormat(NMHDR* header, LRESULT* result)
{
    QBX_ASSERT(header != nullptr);
    QBX_ASSERT(result != nullptr);
    if (!header || !result)
        return;
    const CHARFORMAT& format = reinterpret_cast<const NMCHARFORMAT*>(header)->cf;
    if (HWND ter = GetTerWindow()) {
        if (format.dwMask & CFM_FACE) {
            // strnlen bounds the read, as the name in the structure may fill the array without a
            // terminator.
            std::string face(format.szFaceName, strnlen(format.szFaceName, LF_FACESIZE));
            TerSetFontFace(ter, face.c_str(), TRUE);
        }
        if (format.dwMask & CFM_SIZE)
            TerSetPointSize(ter, format.yHeight / 20, TRUE);
    }
    *result = 1;
}

// Works on whatever is selected at the time; the overload with lines and columns selects a block
// first and then comes here.
void CQBTer::SetFont(const LOGFONT& font, UINT oldStyle)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    std::string face = GetLogFontFaceName(font);
    TerSetFontFace(ter, face.c_str(), FALSE);
    TerSetPointSize(ter, PixY2Pts(font.lfHeight), FALSE);
    // The old style must go off before the new one goes on, because the two may share bits. From
    // bold italic to italic, both are cleared and italic is set again; the other way round, italic
    // would be lost.
    TerSetCharStyle(ter, oldStyle, FALSE, FALSE);
    TerSetCharStyle(ter, LogFont2TerStyle(&font), TRUE, FALSE);
}

void CQBTer::SetFont(long line1, int column1, long line2, int column2, const LOGFONT& font, UINT oldStyle)
{
    // The end column is exclusive, as in the runs ChangeFont passes. The block stays selected
    // afterwards, so the caller has to deselect.
    BOOL bOk = TerSelectBlock(GetTerWindow(), line1, column1, line2, column2, FALSE);
    QBX_ASSERT(bOk);
    if (bOk)
        SetFont(font, oldStyle);
}

// Gives newFont to all text that has the face, point size and style of oldFont. It gathers
// neighbouring characters into runs and changes each run with one SetFont call, made when the walk
// has already passed it, so the edits lie behind the walk.
void CQBTer::ChangeFont(const LOGFONT& oldFont, const LOGFONT& newFont)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    // Kept because the walk selects blocks of its own; the caret is put back at the end.
    long caretLine = 0, caretColumn = 0;
    BOOL bOk = TerGetCursorPos(ter, &caretLine, &caretColumn);
    QBX_ASSERT(bOk);
    long lines = TerGetInfo(ter, TER_INFO_LINE_COUNT);
    QBX_ASSERT(-1 < lines);

    const std::string oldFace = GetLogFontFaceName(oldFont);
    const int oldPoints = PixY2Pts(oldFont.lfHeight);
    const UINT oldStyle = LogFont2TerStyle(&oldFont);
    std::unordered_map<int, bool> matches;   // by font id: the walk asks about each once
    auto isOldFont = [&](int fontId) {
        // Font ids first met during the walk, including ones a change has just made, are looked up
        // then; the answer is kept for the rest of the walk.
        auto [it, added] = matches.try_emplace(fontId, false);
        if (added) {
            char face[LF_FACESIZE * 4] = {};
            int points = 0;
            UINT style = 0;
            // All of face, size and style must agree, the face without regard to case. A picture
            // never matches, so it ends a run.
            it->second = TerGetFontInfo(ter, fontId, face, sizeof face, &points, &style) &&
                         !(style & ter::TS_PICT) && SameFace(face, oldFace) && points == oldPoints &&
                         style == oldStyle;
        }
        return it->second;
    };

    // From the end backward; a run is the characters in the old font up to
    // (and without) the one after them: [start, end) in lines and columns.
    bool runOpen = false;
    long endLine = 0, endColumn = 0;
    long nextLine = 0, nextColumn = 0;   // the character visited last, the next in text order
    for (long line = lines - 1; line >= 0; --line) {
        int length = TerGetLineLength(ter, line, 0);
        QBX_ASSERT(length != 9999);
        // A length of 9999 is taken as no answer and the line is passed over. An empty line has no
        // characters to test, so a run goes on across it.
        if (length == 9999)
            continue;
        for (int column = length - 1; column >= 0; --column) {
            int fontId = TerGetFontId(ter, line, column);
            QBX_ASSERT(-1 < fontId);
            if (fontId < 0)
                continue;
            if (isOldFont(fontId)) {
                if (!runOpen) {
                    runOpen = true;
                    endLine = line;
                    // One past the character, since the end is exclusive. With the old font in
                    // columns 2 to 4 of a line, column 4 opens the run with end 5, and column 1
                    // closes it as [2, 5).
                    endColumn = column + 1;
                }
            } else if (runOpen) {
                SetFont(nextLine, static_cast<int>(nextColumn), endLine, static_cast<int>(endColumn), newFont,
                        oldStyle);
                runOpen = false;
            }
            // Set after the test above, so that when a character in another font closes a run
            // these still hold the run's first character.
            nextLine = line;
            nextColumn = column;
        }
    }
    // A run that reaches the first character of the text has nothing before it to close it.
    if (runOpen)
        SetFont(nextLine, static_cast<int>(nextColumn), endLine, static_cast<int>(endColumn), newFont, oldStyle);

    TerDeselect(ter, FALSE);
    BOOL bCursorPosOk = TerSetCursorPos(ter, caretLine, caretColumn, TRUE);
    QBX_ASSERT(bCursorPosOk);
}

void CQBTer::UpdateDefaultFont(const LOGFONT& font)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    // Only face, height and the styles LogFont2TerStyle reports are compared; fonts differing in
    // other LOGFONT fields count as the same, and the stored one stays.
    if (m_bHaveDefaultFont && SameFace(GetLogFontFaceName(m_DefaultFont), GetLogFontFaceName(font)) &&
        m_DefaultFont.lfHeight == font.lfHeight && LogFont2TerStyle(&m_DefaultFont) == LogFont2TerStyle(&font))
        return;
    ter::CEditor* editor = TerGetEditor(ter);
    // Taken before ChangeFont, so that the comparison at the end shows whether it changed
    // anything.
    const std::uint64_t before = editor ? editor->GetRevision() : 0;
    if (m_bHaveDefaultFont)
        ChangeFont(m_DefaultFont, font);
    // Must follow ChangeFont, which gets m_DefaultFont by reference as the font to look for.
    // Stored earlier, the old and the new font would be the same.
    m_DefaultFont = font;
    m_bHaveDefaultFont = true;
    // Only a change of the text makes it modified: opening a note whose
    // default font was never stored, or whose text has none of the old
    // font, leaves it as it was.
    if (editor && editor->GetRevision() != before)
        SetModify(TRUE);
}

// Loads the RTF into the thread's offscreen editor, sets the font on all of it and writes the
// result back to the same buffer. The buffer is not reallocated until the new RTF is at hand, so a
// failure in an earlier step leaves it as it was.
HRESULT CQBTer::ApplyFontToRTF(CRowBytes& rtf, const LOGFONT& font)
{
    CRtfOfscreenEditor* editor = CRtfOfscreenEditor::GetThreadInstance();
    if (!editor) {
        QBX_ASSERT(!"NULL != _p");
        return E_FAIL;
    }
    // The instance belongs to the thread and not to this call, so it is reset before loading.
    editor->New();
    if (!editor->SetRtf(rtf.GetBuffer(), static_cast<long>(rtf.GetBufferSize())) || !editor->ApplyFontForAll(font)) {
        QBX_ASSERT(!"!_bV");
        return E_FAIL;
    }
    HGLOBAL block = nullptr;
    long size = 0;
    if (!editor->GetRtf(block, size) || !block) {
        QBX_ASSERT(!"NULL != _p");
        return E_FAIL;
    }
    HRESULT hr = E_FAIL;
    const void* bytes = GlobalLock(block);
    if (!bytes || size <= 0) {
        QBX_ASSERT(!"NULL != _p");
    } else if (BYTE* target = rtf.AllocBuffer(static_cast<DWORD>(size))) {
        std::memcpy(target, bytes, static_cast<std::size_t>(size));
        hr = S_OK;
    }
    // Unlocked only if the lock succeeded, but freed either way: the block belongs to this method
    // once GetRtf has handed it over.
    if (bytes)
        GlobalUnlock(block);
    GlobalFree(block);
    return hr;
}

// --- The sum stamp -----------------------------------------------------------------------------

std::string CQBTer::CalculateStampSum()
{
    // Sums the numbers in the selection or, without one, the column of numbers above the caret.
    // The user is asked first, even when no number was found; any answer but Yes gives an empty
    // string.
    HWND ter = GetTerWindow();
    std::vector<double> values;
    if (ter && GetSelection(static_cast<long*>(nullptr), nullptr)) {
        values = stampsum::NumbersOfText(GetSelectedText());
    } else if (ter) {
        long caretLine = 0, caretColumn = 0;
        TerGetCursorPos(ter, &caretLine, &caretColumn);
        const int column = static_cast<int>(caretColumn);
        // From the line above the caret up to the first line of the text.
        for (long line = caretLine - 1; line >= 0; --line) {
            std::string character;
            // A line too short to reach the column leaves character empty. It is then not taken
            // for a rule, and GetDoubleAtPos fails on it, which ends the column.
            if (column < TerGetLineLength(ter, line, 0))
                character = GetTextInPosition(TerRowColToAbs(ter, line, column));
            // A rule drawn with underscores or equals signs is stepped over instead of ending the
            // sum. With 30, 12 and a rule on the lines above the caret, the walk skips the rule
            // and collects 12, then 30: 42.
            if (character == "_" || character == "=")
                continue;
            double value = 0;
            if (!GetDoubleAtPos(line, column, value))
                break;
            values.push_back(value);
        }
    }
    if (AfxMessageBox(stampsum::Question(values.size()).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return {};
    double total = 0.0;
    for (double value : values)
        total += value;
    return stampsum::FormatTotal(total);
}

// Reads the number that covers a column by growing a token to both sides until a character that
// cannot belong to a number. In a line holding just 125, column 1 gives "12" from the left loop
// and the right loop adds "5". On false, value is untouched.
bool CQBTer::GetDoubleAtPos(const long& line, const int& column, double& value)
{
    HWND ter = GetTerWindow();
    if (!ter || column < 0)
        return false;
    int length = TerGetLineLength(ter, line, 0);
    if (length == 9999 || column >= length)
        return false;
    auto at = [&](int c) { return GetTextInPosition(TerRowColToAbs(ter, line, c)); };
    std::string token;
    for (int c = column; c >= 0; --c) {
        std::string character = at(c);
        if (!stampsum::IsNumberCharacter(character))
            break;
        token.insert(0, character);
    }
    // Runs even if the character at the column itself did not fit, so a number that starts right
    // after the column is found as well.
    for (int c = column + 1; c < length; ++c) {
        std::string character = at(c);
        if (!stampsum::IsNumberCharacter(character))
            break;
        token += character;
    }
    if (token.empty())
        return false;
    int decimals = 0;
    value = StrToDouble(token, decimals);
    return true;
}

// --- Find and replace --------------------------------------------------------------------------

bool CQBTer::Find(CSearchFind& request, bool fromCaret)
{
    // Searches once from a start that depends on mode, direction and selection, then selects or
    // replaces the hit. Positions and lengths here count characters; only findFrom turns them into
    // byte offsets and back. False means no editor or no hit.
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return false;
    const CFindText text(editor->GetDocument());
    const long n = text.Length();

    CSearchSubKey term = request.GetSearchSubKey();
    // The searched text has a single CR per paragraph end, so a CRLF in the term would never match
    // and would count as two positions.
    term.m_sKey = ReplaceAll(term.m_sKey, "\r\n", "\r");
    const long k = CountCharacters(term.m_sKey);
    const std::string replacement = ReplaceAll(request.m_sReplacement, "\r\n", "\r");
    const long r = CountCharacters(replacement);
    // The editor is given CRLF again, while r is counted on the CR form: a replacement of x, line
    // break, y takes three positions.
    const std::string editorReplacement = ReplaceAll(replacement, "\r", "\r\n");

    const std::int32_t mode = request.m_nMode;
    const bool backward = request.m_bBackward;
    // In these two modes the search starts on the selection itself, so the hit already selected
    // can be replaced. The others start one position beyond it.
    const bool exact = mode == CSearchFind::ModeReplace || mode == CSearchFind::ModeReplaceAllExact;
    long start = 0, end = 0;
    GetSel(start, end);
    long s;
    if (!fromCaret)
        s = backward ? n : 0;
    else if (request.m_bRestart)
        s = GetCurPos() - (backward && !exact ? 1 : 0);
    else if (end > start)
        s = start + (exact ? 0 : backward ? -1 : 1);
    else
        s = GetCurPos();

    // The position of the next hit from a position, or -1.
    auto findFrom = [&](long from) -> long {
        // An empty term has no hits. This also guarantees that the replace-all loop moves on, as
        // it steps by k.
        if (k == 0 || (backward && from < 0) || (!backward && from > n))
            return -1;
        long long hit = term.Find(text.Text(), text.ByteOf(from), backward);
        return hit < 0 ? -1 : text.PosOf(hit);
    };
    auto select = [&](long pos, long count) {
        // SetSel is given the last character, not the one after it: three characters from 5 are
        // SetSel(5, 7). With nothing to select, as after an empty replacement, only the caret is
        // placed.
        if (count > 0)
            SetSel(pos, pos + count - 1);
        else {
            SetSel(-1, 0);
            SetCurPos(pos);
        }
    };

    long p = findFrom(s);
    if (p < 0) {
        SetSel(-1, 0);
        request.m_nResult = CSearchFind::ResultNotFound;
        // The caret goes to where the search began, kept within the text; for an empty text n - 1
        // is -1 and becomes 0.
        SetCurPos(std::max(0L, s >= n ? n - 1 : s));
        // Flipped on each miss and cleared by a hit. While it is set, the next search from the
        // caret ignores the selection.
        request.m_bRestart = !request.m_bRestart;
        return false;
    }
    request.m_bFound = true;
    // A read-only text is searched but never changed: its replace finds.
    const bool canReplace = !IsReadOnly();
    switch (mode) {
    case CSearchFind::ModeReplace:
        select(p, k);
        // Only a hit right at the start is replaced; one further on is merely selected. From 0
        // with a hit at 12, the first call selects it and the next one, starting at 12, replaces
        // it.
        if (p == s && canReplace) {
            ReplaceSel(editorReplacement.c_str());
            select(p, r);
            ++request.m_nReplaceCount;
            request.m_nResult = CSearchFind::ResultReplaced;
        } else {
            request.m_nResult = CSearchFind::ResultSelected;
        }
        break;
    case CSearchFind::ModeReplaceAll:
    case CSearchFind::ModeReplaceAllExact:
        if (!canReplace) {
            select(p, k);
            request.m_nResult = CSearchFind::ResultSelected;
            break;
        }
        {
            // Hits are found in the text as it was and replaced in one edit
            // of the engine, one step of undo: text put in is not searched.
            std::vector<std::pair<std::size_t, std::size_t>> hits;
            while (p >= 0) {
                hits.emplace_back(static_cast<std::size_t>(p), static_cast<std::size_t>(p + k));
                if (backward) {
                    // Hits must not overlap. Going up, another needs k characters before p; going
                    // down, it would end at p + 2k, so with k = 3, n = 10 and p = 5 the search
                    // stops, as 11 > 10.
                    if (p - k < 0)
                        break;
                    p = findFrom(p - k);
                } else {
                    if (p + 2 * k > n)
                        break;
                    p = findFrom(p + k);
                }
            }
            // Puts the ranges in text order for both directions; the caret position below relies
            // on front() being the first in the text.
            if (backward)
                std::reverse(hits.begin(), hits.end());
            editor->ReplaceRanges(hits, editorReplacement);
            request.m_nReplaceCount += static_cast<std::int32_t>(hits.size());
            // Going up, the caret stays after the first of them.
            if (backward)
                editor->SetCaret(hits.front().first + static_cast<std::size_t>(r));
        }
        request.m_nResult = CSearchFind::ResultReplaced;
        break;
    default:
        select(p, k);
        request.m_nResult = CSearchFind::ResultSelected;
        break;
    }
    request.m_bRestart = false;
    return true;
}

// One character, at the selection's line1 and column1, speaks for the whole selection. The style
// stays 0 if TerGetFontInfo does not fill it in.
UINT GetSelectionCharStyle(HWND ter)
{
    long line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    // Without a selection: the look typing takes at the caret.
    const int font = TerGetSelection(ter, &line1, &column1, &line2, &column2) ? TerGetFontId(ter, line1, column1)
                                                                              : TerGetCaretFontId(ter);
    char face[64];
    int points = 0;
    UINT style = 0;
    TerGetFontInfo(ter, font, face, sizeof face, &points, &style);
    return style;
}

void ToggleSelectionCharStyle(HWND ter, UINT style)
{
    // The style is set only if none of its bits is on at that character. A selection bold there
    // and plain elsewhere therefore loses bold throughout, instead of each part being flipped.
    const bool on = (GetSelectionCharStyle(ter) & style) == 0;
    TerSetCharStyle(ter, style, on ? TRUE : FALSE, TRUE);
}
