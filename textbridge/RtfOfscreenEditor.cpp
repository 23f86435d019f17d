/*
 * Keeps one hidden editor window per thread and drives it through the control's Ter* calls.
 * GetThreadInstance makes the window and stores its owner in a thread-local holder, which deletes
 * it on ClearThreadInstance or at the thread's end. The editing methods first check that the
 * window is still open, then move the caret or select a range, and then let the control act on it.
 * Caret and selection live in the control and stay where the last call left them, so the order of
 * calls matters. Narrow text is counted and mostly converted as UTF-8, while RTF travels in global
 * memory blocks.
 */
#include "textbridge/RtfOfscreenEditor.h"

#include "foundation/ApplicationThread.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ter/tereditor.h"
#include "platform/wintypes/unicode.h"
#include "platform/wintypes/winthread.h"
#include "plaintools/FileSystem.h"

#include <cstring>
#include <memory>
#include <vector>

// Ends the thread's editor when the thread ends, and is how the editor's
// protected destructor is reached.
struct CRtfOfscreenEditorHolder {
    // Owned: null until GetThreadInstance fills it, and null again after Clear or the editor's
    // destructor.
    CRtfOfscreenEditor* pEditor = nullptr;
    ~CRtfOfscreenEditorHolder() { Clear(); }
    void Clear()
    {
        // The slot is emptied before the delete, so the destructor finds another value there than
        // its own address and leaves it alone. A second Clear deletes null, which does nothing.
        CRtfOfscreenEditor* editor = pEditor;
        pEditor = nullptr;
        delete editor;
    }
};

namespace {

thread_local CRtfOfscreenEditorHolder t_holder;

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx). For
// "\xD0\x96" the first byte counts and 0x96 & 0xC0 is 0x80, so the result is 1. Replace and Search
// add this to editor positions, which a byte count would overshoot for text outside ASCII.
long CharCount(const std::string& text)
{
    long n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

HWND GetThreadMainWindow()
{
    // A thread object decides alone: if its main window is null, the application's window is not
    // tried.
    if (CWinThread* thread = AfxGetThread())
        return thread->GetMainWnd();
    if (IsApplicationThread())
        return GetMainWindow();
    return nullptr;
}

// Takes the window over: the destructor closes it.
CRtfOfscreenEditor::CRtfOfscreenEditor(HWND window) : m_hWnd(window) {}

CRtfOfscreenEditor::~CRtfOfscreenEditor()
{
    CloseTer();
    // Matters when the delete does not come through the holder's Clear, which has emptied the slot
    // already; the holder would otherwise keep a dangling pointer.
    if (t_holder.pEditor == this)
        t_holder.pEditor = nullptr;
}

CRtfOfscreenEditor* CRtfOfscreenEditor::GetThreadInstance()
{
    // The stored editor is given back without a look at its window. After CloseTer the same closed
    // object is returned until ClearThreadInstance drops it.
    if (t_holder.pEditor)
        return t_holder.pEditor;
    HWND main = GetThreadMainWindow();
    // The handle can outlive its window, so it is tested before it becomes the new window's
    // parent.
    if (!main || !IsWindow(main))
        return nullptr;
    HWND window = CreateTerWindow(0, 0, 300, 300, 1, main, 0x40001001);
    if (!window)
        return nullptr;
    TerSetFlags(window, FALSE, 0x8000);
    TerSetFlagWord(window, 3, FALSE, 256);
    t_holder.pEditor = new CRtfOfscreenEditor(window);
    return t_holder.pEditor;
}

void CRtfOfscreenEditor::ClearThreadInstance()
{
    // Pointers got earlier from GetThreadInstance on this thread dangle after this; the next
    // GetThreadInstance makes a new editor.
    t_holder.Clear();
}

HGLOBAL CRtfOfscreenEditor::CopyToGlobal(const BYTE* bytes, long length)
{
    if (!bytes || length <= 0)
        return nullptr;
    // GHND gives a movable block, so the handle is not an address: the bytes can be reached only
    // between GlobalLock and GlobalUnlock.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<std::size_t>(length));
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes, static_cast<std::size_t>(length));
    GlobalUnlock(block);
    return block;
}

bool CRtfOfscreenEditor::SetRtf(const BYTE* bytes, long length)
{
    if (!bytes || length <= 0 || !m_hWnd)
        return false;
    HGLOBAL block = CopyToGlobal(bytes, length);
    if (!block)
        return false;
    bool ok = SetRtf(block, length);
    // The load leaves the block with us, so it is freed whether the load worked or not.
    GlobalFree(block);
    return ok;
}

// Makes no copy and does not free the block, which stays the caller's.
bool CRtfOfscreenEditor::SetRtf(HGLOBAL block, long length)
{
    if (!m_hWnd)
        return false;
    TerSetRepaint(m_hWnd, FALSE);
    BOOL ok = TerSetBuffer(m_hWnd, block, length);
    // Switched on again before the result is looked at, so that a failed load does not leave the
    // window without repainting.
    TerSetRepaint(m_hWnd, TRUE);
    return ok != FALSE;
}

// On a closed editor the block becomes null and the length keeps the caller's value.
bool CRtfOfscreenEditor::GetRtf(HGLOBAL& block, long& length)
{
    block = m_hWnd ? TerGetBuffer(m_hWnd, &length) : nullptr;
    return block != nullptr;
}

bool CRtfOfscreenEditor::GetRtf(std::string& rtf)
{
    HGLOBAL block = nullptr;
    long length = 0;
    if (!GetRtf(block, length))
        return false;
    // The length comes from the control, so the copy does not depend on a terminating zero. On
    // failure above, the caller's string is left as it was.
    rtf.assign(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(length));
    GlobalUnlock(block);
    GlobalFree(block);
    return true;
}

HGLOBAL CRtfOfscreenEditor::GetRtfBlock(long from, long to, long& length)
{
    if (!m_hWnd)
        return nullptr;
    // The end is found by moving the caret there and reading it back; a column of -1 passed in
    // asks for an absolute position instead of a line. The caret therefore moves when to is -1,
    // and in either case the range stays selected.
    if (to == -1) {
        TerSetCursorPos(m_hWnd, -1, 0, FALSE);
        long column = -1;
        TerGetCursorPos(m_hWnd, &to, &column);
    }
    TerSelectBlock(m_hWnd, from, -1, to, -1, FALSE);
    return TerGetSelectionBuffer(m_hWnd, &length);
}

// Does both steps in one pass. In "a\r\r\nb" the first CR gets an LF and nothing is skipped; the
// second gets its LF and the one already there is passed over, giving "a\r\n\r\nb".
std::string CRtfOfscreenEditor::NormalizeLineEnds(const std::string& text)
{
    std::string out;
    // The extra sixteenth is room for added LFs; a text with more lone CRs only costs another
    // allocation.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] != '\r')
            continue;
        out.push_back('\n');
        // Passes over the LF of a pair that was already complete, which would otherwise come out
        // twice.
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

// Null counts as an empty text, so it empties the editor.
void CRtfOfscreenEditor::SetPlainText(const char* text)
{
    if (!m_hWnd)
        return;
    std::string uniform = NormalizeLineEnds(text ? text : "");
    New();
    PrependText(uniform.c_str());
}

// Line ends are handed over as they are, without NormalizeLineEnds. Null leaves the editor empty.
void CRtfOfscreenEditor::SetPlainTextU(const char16_t* text)
{
    if (!m_hWnd)
        return;
    New();
    TerSetCursorPos(m_hWnd, 0, 0, FALSE);
    if (text)
        TerInsertWideText(m_hWnd, text, -1, -1, FALSE);
}

// The new text goes in behind the old before the old is deleted, so there is still text at the end
// to take the look from. With 18 characters of old text, end is 18, the new text starts at 18, and
// 0 to 18 is removed. Null appends nothing, so the old text just goes.
bool CRtfOfscreenEditor::ReplaceTextA(const char* text)
{
    if (!m_hWnd)
        return false;
    TerSetCursorPos(m_hWnd, -1, 0, FALSE);
    long end = 0, column = -1;
    TerGetCursorPos(m_hWnd, &end, &column);
    AppendText(text);
    TerSelectBlock(m_hWnd, 0, -1, end, -1, FALSE);
    // An empty text had nothing to take away.
    if (end == 0)
        return true;
    return TerDeleteSelection(m_hWnd, TRUE) != FALSE;
}

void CRtfOfscreenEditor::AppendText(const char* text)
{
    if (!m_hWnd || !text)
        return;
    TerSetCursorPos(m_hWnd, -1, 0, FALSE);
    // The control's wide insert takes UTF-16, so the UTF-8 text is converted first.
    std::u16string wide = Utf8ToUtf16(text);
    TerInsertWideText(m_hWnd, wide.c_str(), -1, -1, FALSE);
}

void CRtfOfscreenEditor::PrependText(const char* text)
{
    if (!m_hWnd || !text)
        return;
    TerSetCursorPos(m_hWnd, 0, 0, FALSE);
    std::u16string wide = Utf8ToUtf16(text);
    TerInsertWideText(m_hWnd, wide.c_str(), -1, -1, FALSE);
}

void CRtfOfscreenEditor::AppendTextU(const char16_t* text)
{
    if (!m_hWnd || !text)
        return;
    TerSetCursorPos(m_hWnd, -1, 0, FALSE);
    TerInsertWideText(m_hWnd, text, -1, -1, FALSE);
}

void CRtfOfscreenEditor::PrependTextU(const char16_t* text)
{
    if (!m_hWnd || !text)
        return;
    TerSetCursorPos(m_hWnd, 0, 0, FALSE);
    TerInsertWideText(m_hWnd, text, -1, -1, FALSE);
}

// Unlike the append and prepend calls this does not move the caret, so SetCursorPos comes first
// where the place matters.
void CRtfOfscreenEditor::InsertText(const char* text)
{
    if (m_hWnd && text)
        TerInsertText(m_hWnd, text, FALSE);
}

int CRtfOfscreenEditor::AppendRTFBuff(const BYTE* bytes, long length)
{
    // No caret move comes first: the place is given in the call's own arguments.
    return m_hWnd ? TerInsertRtf(m_hWnd, bytes, length, -2, 0, FALSE) : 0;
}

void CRtfOfscreenEditor::New()
{
    if (m_hWnd)
        TerDeleteContents(m_hWnd);
}

void CRtfOfscreenEditor::Paste()
{
    // Sent, not posted: SendMessage returns after the window has handled the command, so the text
    // can be read straight after Paste.
    if (m_hWnd)
        SendMessage(m_hWnd, WM_COMMAND, ID_TER_PASTE, 0);
}

bool CRtfOfscreenEditor::SelectAll()
{
    if (!m_hWnd)
        return false;
    long last = TerGetInfo(m_hWnd, TER_INFO_LINE_COUNT) - 1;
    int length = TerGetLineLength(m_hWnd, last, 3);
    return TerSelectBlock(m_hWnd, 0, 0, last, length, FALSE) != FALSE;
}

// SelectAll also refuses a closed editor, so the window is not tested here. The steps are not
// undone: when a later one fails, the earlier ones stay applied.
bool CRtfOfscreenEditor::ApplyFontForAll(const LOGFONT& font)
{
    if (!SelectAll())
        return false;
    std::string face = GetLogFontFaceName(font);
    if (!TerSetFontFace(m_hWnd, face.c_str(), FALSE))
        return false;
    // A negative height is in pixels: -16 at 96 per inch is 16 * 72 / 96 = 12 points.
    if (!TerSetPointSize(m_hWnd, LogFontHeightToPoints(font.lfHeight), FALSE))
        return false;
    // The last call only switches bits on, so the old ones are cleared first. Without this, text
    // that was bold would stay bold under a font that is not.
    if (!TerSetCharStyle(m_hWnd, ter::kFontStyleBits, FALSE, FALSE))
        return false;
    return TerSetCharStyle(m_hWnd, LogFont2TerStyle(&font), TRUE, FALSE) != FALSE;
}

bool CRtfOfscreenEditor::SetCharStyle(bool bOn, DWORD bits)
{
    if (!m_hWnd)
        return false;
    SelectAll();
    return TerSetCharStyle(m_hWnd, bits, bOn ? TRUE : FALSE, TRUE) != FALSE;
}

int CRtfOfscreenEditor::SetDefaultFont(const char* face, int points, unsigned style, unsigned long color)
{
    if (!m_hWnd)
        return 0;
    return TerSetDefaultFont(m_hWnd, face, points, style, static_cast<COLORREF>(color), FALSE);
}

int CRtfOfscreenEditor::SetCursorPos(long line, long column)
{
    return m_hWnd ? TerSetCursorPos(m_hWnd, line, column, FALSE) : 0;
}

// On a closed editor line and column keep the caller's values.
void CRtfOfscreenEditor::AbsToRowCol(long pos, long& line, long& column)
{
    if (m_hWnd)
        TerAbsToRowCol(m_hWnd, pos, &line, &column);
}

long CRtfOfscreenEditor::RowColToAbs(long line, long column)
{
    return m_hWnd ? TerRowColToAbs(m_hWnd, line, column) : -1;
}

long CRtfOfscreenEditor::GetTotalLines()
{
    return m_hWnd ? TerGetInfo(m_hWnd, TER_INFO_LINE_COUNT) : 0;
}

int CRtfOfscreenEditor::GetLine(long line, std::string& text)
{
    char buffer[1000];
    // Emptied first, so that a closed editor gives an empty text along with its -1.
    buffer[0] = '\0';
    int result = m_hWnd ? TerGetLineText(m_hWnd, line, buffer, sizeof(buffer)) : -1;
    text = buffer;
    return result;
}

int CRtfOfscreenEditor::DeleteBlock(long from, long to)
{
    if (!m_hWnd)
        return 0;
    if (to == -1) {
        TerSetCursorPos(m_hWnd, -1, 0, FALSE);
        long column = -1;
        TerGetCursorPos(m_hWnd, &to, &column);
        // The end was read before this paragraph end goes in, so the mark lies outside the range
        // and survives. For "second" with from 3, to becomes 6, the mark goes in at 6, and 3 to 6
        // is deleted, leaving "sec" and the mark.
        TerInsertText(m_hWnd, "\r\n", FALSE);
    }
    TerSelectBlock(m_hWnd, from, -1, to, -1, FALSE);
    return TerDeleteSelection(m_hWnd, TRUE);
}

long CRtfOfscreenEditor::Replace(const char* find, const char* replacement)
{
    // An empty search text has no length to step over or replace.
    if (!m_hWnd || !find || !*find)
        return 0;
    std::string with = replacement ? replacement : "";
    long findLength = CharCount(find);
    long withLength = CharCount(with);
    long count = 0;
    long pos = TerSearchReplace(m_hWnd, find, "", ter::SRCH_SEARCH, 0, -1);
    while (pos >= 0) {
        // The range covers exactly the hit just found, so this call cannot reach another
        // occurrence.
        if (TerSearchReplace(m_hWnd, find, with.c_str(), ter::SRCH_REPLACE, pos, pos + findLength - 1) < 0)
            break;
        ++count;
        // Goes on behind the replacement. With "a" to "aa" in "a-a-a" the hits are at 0, 3 and 6,
        // and the searches after them start at 2, 5 and 8. An empty replacement goes on at the
        // same position, where the following text has moved up.
        pos = TerSearchReplace(m_hWnd, find, "", ter::SRCH_SEARCH, pos + withLength, -1);
    }
    return count;
}

// Splits the pattern at its paragraph marks, lets the control find the first piece that is not
// empty, and then checks by line and column that the rest fits around that hit. A hit that does
// not fit is dropped and the search goes on from it.
long CRtfOfscreenEditor::Search(const char* text, long start, bool bBackward, long* line, long* column)
{
    if (!m_hWnd || !text)
        return -1;
    // The pattern's pieces between its paragraph marks.
    std::vector<std::string> pieces{std::string()};
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && p[1] == '\n')
                ++p;
            pieces.emplace_back();
        } else {
            pieces.back().push_back(*p);
        }
    }
    std::size_t first = 0;
    while (first < pieces.size() && pieces[first].empty())
        ++first;
    // A pattern that is empty or holds only paragraph marks has nothing to search for.
    if (first == pieces.size())
        return -1;
    const long leadingMarks = static_cast<long>(first);
    const bool bEndsWithMark = pieces.back().empty() && pieces.size() > first + 1;
    std::size_t lastPiece = pieces.size() - 1;
    // Stops at the latest at the first piece, which is not empty.
    while (pieces[lastPiece].empty())
        --lastPiece;

    if (start == -1) {
        TerSetCursorPos(m_hWnd, -1, 0, FALSE);
        long col = -1;
        TerGetCursorPos(m_hWnd, &start, &col);
    }
    const UINT flags = bBackward ? (ter::SRCH_SEARCH | ter::SRCH_UP) : ter::SRCH_SEARCH;
    auto lineOf = [this](long pos, long& l, long& c) { TerAbsToRowCol(m_hWnd, pos, &l, &c); };

    long from = start;
    for (;;) {
        long hit = TerSearchReplace(m_hWnd, pieces[first].c_str(), "", flags, from, -1);
        if (hit < 0)
            return -1;
        long hitLine = 0, hitColumn = 0;
        lineOf(hit, hitLine, hitColumn);
        bool bAccepted = leadingMarks == 0 || (hitColumn == 0 && hitLine >= leadingMarks);
        long pieceEnd = hit + CharCount(pieces[first]);
        for (std::size_t k = first + 1; bAccepted && k <= lastPiece; ++k) {
            if (pieces[k].empty())
                continue;
            long next = TerSearchReplace(m_hWnd, pieces[k].c_str(), "", ter::SRCH_SEARCH, hit, -1);
            if (next < 0)
                return -1;
            long l = 0, c = 0;
            lineOf(next, l, c);
            // A later piece must start a line below the hit, at most as many lines down as there
            // are marks between them. For "abc\ndef" in "abc\r\nxyz\r\nabc\r\ndef" the hit at 0
            // fails, since "def" is 3 lines down; the hit at 8 has it 1 line down.
            bAccepted = c == 0 && l > hitLine && l - hitLine <= static_cast<long>(k - first);
            pieceEnd = next + CharCount(pieces[k]);
        }
        if (bAccepted && bEndsWithMark) {
            long l = 0, c = 0;
            lineOf(pieceEnd, l, c);
            // A mark at the pattern's end means that the match stops where its line does. In
            // "abcd\r\nabc\r\n" the first "abc" ends at column 3 of a line of 4 and is refused.
            bAccepted = c == TerGetLineLength(m_hWnd, l, 3);
        }
        if (bAccepted) {
            // The match begins at the leading marks, each of which takes one position.
            long match = hit - leadingMarks;
            if (line && column)
                lineOf(match, *line, *column);
            return match;
        }
        from = bBackward ? hit : hit + CharCount(pieces[first]);
        // Nothing lies before position 0, so a backward search ends here.
        if (bBackward && hit == 0)
            return -1;
    }
}

bool CRtfOfscreenEditor::InsertAttachment(const char* path, int kind, bool bNameOnly, const SIZE* size)
{
    if (!m_hWnd || !path || !FileSystem::FileExists(path))
        return false;
    // The icon picture of a file comes from the desktop's icon theme, which a
    // headless editor has not: the object then shows its name to other readers.
    int id = TerInsertObjectFile(m_hWnd, path, 0, kind == kAttachmentKindIcon, -1, -1, nullptr);
    // Ids of real objects are above 0.
    if (id <= 0)
        return false;
    // This name is what FindImage compares later: an object put in with its whole path is not
    // found by the file name alone.
    std::string name = bNameOnly ? FileSystem::ExtractFile(path) : std::string(path);
    std::u16string wide = Utf8ToUtf16(name);
    TerSetObjectFileName(m_hWnd, id, wide.c_str());
    if (size)
        TerSetObjectSize(m_hWnd, id, size->cx, size->cy);
    return true;
}

bool CRtfOfscreenEditor::AppendAttachment(const char* path, int kind, bool bNameOnly)
{
    if (!m_hWnd)
        return false;
    TerSetCursorPos(m_hWnd, -1, 0, FALSE);
    return InsertAttachment(path, kind, bNameOnly, nullptr);
}

bool CRtfOfscreenEditor::PrependAttachment(const char* path, int kind, bool bNameOnly)
{
    if (!m_hWnd)
        return false;
    TerSetCursorPos(m_hWnd, 0, 0, FALSE);
    return InsertAttachment(path, kind, bNameOnly, nullptr);
}

void CRtfOfscreenEditor::DeleteAttachment(int objectId)
{
    if (!m_hWnd || objectId == -1)
        return;
    long line = 0, column = 0;
    // The position is looked up at the moment of deletion, so earlier edits do not matter. An id
    // that is not found does nothing.
    if (TerGetObjectPosition(m_hWnd, objectId, &line, &column))
        DeleteAttachment(line, column);
}

void CRtfOfscreenEditor::DeleteAttachment(long line, long column)
{
    if (!m_hWnd)
        return;
    // The character at the line's end can be taken out like any other; no
    // blank is put in first (one put at the caret could shift the object).
    TerSelectBlock(m_hWnd, line, column, line, column + 1, FALSE);
    TerDeleteSelection(m_hWnd, TRUE);
}

void CRtfOfscreenEditor::DeleteAttachments()
{
    if (!m_hWnd)
        return;
    // The ids first: each deletion moves what follows.
    std::vector<int> ids;
    CTerFontItr it(m_hWnd, ter::TS_PICT);
    for (it.First(); it.IsValid(); it.Next())
        ids.push_back(*it);
    // Ids are used because positions shift: with pictures at 5 and 10, taking out the first moves
    // the second to 9.
    for (int id : ids)
        DeleteAttachment(id);
}

bool CRtfOfscreenEditor::FindImage(const char* name, long& pos, int& id)
{
    if (!m_hWnd || !name)
        return false;
    CTerFontItr it(m_hWnd, ter::TS_PICT);
    for (it.First(); it.IsValid(); it.Next()) {
        int font = *it;
        if (!TerGetFontParam(m_hWnd, font, TER_OBJ_IS_PICTURE))
            continue;
        char buffer[1024];
        // Emptied for each object, so that a name from the one before cannot be compared again.
        buffer[0] = '\0';
        TerGetObjectName(m_hWnd, font, 1, buffer, sizeof(buffer));
        if (ter::EqualsIgnoreCase(buffer, name)) {
            // Position and id are written only on a match; otherwise the caller's values stay.
            pos = it.GetCurrentTextPos();
            id = font;
            return true;
        }
    }
    return false;
}

bool CRtfOfscreenEditor::GetImageAbsPosition(const char* name, long& pos)
{
    int id = 0;
    return FindImage(name, pos, id);
}

bool CRtfOfscreenEditor::GetImageID(const char* name, int& id)
{
    long pos = 0;
    return FindImage(name, pos, id);
}

bool CRtfOfscreenEditor::GetImagePosition(const char* name, long& line, long& column)
{
    long pos = 0;
    if (!GetImageAbsPosition(name, pos))
        return false;
    AbsToRowCol(pos, line, column);
    return true;
}

int CRtfOfscreenEditor::CloseTer()
{
    if (!m_hWnd)
        return 0;
    // The :: is needed: without it the name means this method.
    int result = ::CloseTer(m_hWnd, TRUE);
    // Makes the other methods refuse from here on, and the destructor's own CloseTer do nothing.
    m_hWnd = nullptr;
    return result;
}

CTerFontItr::CTerFontItr(HWND window, DWORD styleMask) : m_hWnd(window), m_nMask(styleMask) {}

CTerFontItr::~CTerFontItr()
{
    m_nNextPos = 0;
}

bool CTerFontItr::First()
{
    m_nNextPos = 0;
    // No font has this id, so the first one found counts as new and ends the loop in Next. The
    // valid flag must be set before that call, as Next does not search once a walk has ended.
    m_nFont = -1;
    m_bValid = true;
    return Next();
}

// Searches on from behind the last hit until another font turns up or no text is left. After the
// end, further calls keep returning false.
bool CTerFontItr::Next()
{
    m_nTextPos = -1;
    int found = m_nFont;
    // Characters of the font just given are passed over, so that each font
    // comes once for each stretch of text it has.
    while (m_bValid && found == m_nFont) {
        long line = 0, column = 0, hit = 0;
        TerAbsToRowCol(m_hWnd, m_nNextPos, &line, &column);
        if (!TerFindNextStyle(m_hWnd, m_nMask, &line, &column, &hit)) {
            m_bValid = false;
            break;
        }
        found = TerGetFontId(m_hWnd, line, column);
        // The next search starts one position past the hit, or it would find the same character
        // again. A hit at 5 makes this 6, and the text position below goes back to 5.
        m_nNextPos = TerRowColToAbs(m_hWnd, line, column) + 1;
        m_nTextPos = m_nNextPos - 1;
    }
    m_nFont = m_bValid ? found : -1;
    return m_bValid;
}
