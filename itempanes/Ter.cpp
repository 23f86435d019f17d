/*
 * Wraps one library editor, held as m_hTer, in an edit-control interface, mostly by translating
 * absolute positions to and from the library's lines and columns. Editing commands go through
 * TerMenu, which asks the library first whether the command is enabled. Contents travel as global
 * memory blocks: storing fetches a copy into m_hBuffer and writes it out, loading builds a
 * temporary block and hands it to SetHandle. Most methods test m_hTer first, because it is null
 * before Create succeeds and again after OnDestroy.
 */
#include "itempanes/Ter.h"

#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Archive transfers go in pieces of this size.
constexpr UINT kArchivePiece = 16384;

}  // namespace

// Gives an empty string without an editor or for a line outside the document. The range ends at
// the line's length, so the paragraph end or break that closes the line is not part of the text.
std::string CTer::GetLineText(long line) const
{
    // Straight from the engine: a line may be longer than any buffer.
    ter::CEditor* editor = m_hTer ? TerGetEditor(m_hTer) : nullptr;
    if (!editor || line < 0)
        return {};
    const ter::CDocument& doc = editor->GetDocument();
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return {};
    std::size_t start = doc.GetLineStart(static_cast<std::size_t>(line));
    return doc.GetPlainText(start, start + doc.GetLineLength(static_cast<std::size_t>(line)));
}

// Frees a stored copy that WriteArchive did not get to release. The editor is closed here only if
// OnDestroy has not done so already; that method sets m_hTer to null, so the handle is not closed
// twice.
CTer::~CTer()
{
    if (m_hBuffer)
        GlobalFree(m_hBuffer);
    if (m_hTer)
        CloseTer(m_hTer, FALSE);
    m_hTer = nullptr;
}

BOOL CTer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    _brtrace_("?");
    if (style == 0)
        style = DefaultEditStyles();
    BOOL bResult = CreateEx(0, style, "", rect, parent, id);
    if (bResult) {
        // The outer window must exist by now, since its handle becomes the editor's parent. If the
        // editor cannot be made, the outer window is taken down again, so that a caller gets both
        // or neither.
        m_hTer = CreateTerWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top, static_cast<int>(id), m_hWnd,
                                 style);
        if (!m_hTer) {
            DestroyWindow();
            bResult = FALSE;
        }
    }
    _brtrace_("!");
    if (!bResult) {
        QBX_ASSERT(bResult);
        _brtrace_("Failed CTer::Create: %lx\n", 0ul);
    }
    return bResult;
}

void CTer::OnDestroy()
{
    // The editor goes with its window, also when a parent takes it along.
    if (m_hTer)
        CloseTer(m_hTer, FALSE);
    m_hTer = nullptr;
    CWnd::OnDestroy();
}

void CTer::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Packs the message's second parameter again as Windows delivers it: repeat count in the low
    // word, flags in the high word.
    if (m_hTer)
        ::SendMessage(m_hTer, WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
}

void CTer::OnChar(UINT character, UINT repeat, UINT flags)
{
    if (m_hTer)
        ::SendMessage(m_hTer, WM_CHAR, character, MAKELPARAM(repeat, flags));
}

void CTer::DeleteContents()
{
    QBX_ASSERT(m_hTer != nullptr);
    if (m_hTer)
        TerDeleteContents(m_hTer);
}

HGLOBAL CTer::GetHandle(long* size) const
{
    return m_hTer ? TerGetBuffer(m_hTer, size) : nullptr;
}

BOOL CTer::SetHandle(HGLOBAL block, long size)
{
    if (!m_hTer)
        return FALSE;
    // The state returned here is put back after the load rather than a plain TRUE, so a caller
    // that had already turned repainting off keeps it off.
    BOOL bRepaint = TerSetRepaint(m_hTer, FALSE);
    BOOL bOk = TerSetBuffer(m_hTer, block, size);
    TerSetRepaint(m_hTer, bRepaint);
    return bOk;
}

// Replaces any copy still held with a fresh one from the editor. On failure both the handle and
// the size end up empty, so Serialize then writes a count of 0.
long CTer::GetBuffer()
{
    if (m_hBuffer)
        GlobalFree(m_hBuffer);
    m_nBufferSize = 0;
    m_hBuffer = GetHandle(&m_nBufferSize);
    if (!m_hBuffer)
        m_nBufferSize = 0;
    return m_nBufferSize;
}

void CTer::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        QBX_ASSERT(m_hTer != nullptr);
        // The copy must be fetched before the count is written, because the count is its size;
        // WriteArchive then writes that same copy and frees it.
        GetBuffer();
        archive << static_cast<DWORD>(m_nBufferSize);
        WriteArchive(archive);
    } else {
        DWORD count = 0;
        archive >> count;
        ReadArchive(archive, static_cast<long>(count));
    }
}

void CTer::SerializeRaw(CArchive& archive)
{
    if (archive.IsStoring()) {
        GetBuffer();
        WriteArchive(archive);
    } else {
        QBX_ASSERT(archive.GetFile() && archive.GetFile()->GetPosition() == 0);
        // The remaining length is capped at the largest 32-bit signed value, as the count is
        // passed on as a long.
        ReadArchive(archive, static_cast<long>(std::min<ULONGLONG>(archive.GetRemaining(), 0x7FFFFFFF)));
    }
}

void CTer::ReadArchive(CArchive& archive, long count)
{
    // A count beyond what the archive holds is refused before anything is
    // allocated for it.
    if (count < 0 || static_cast<ULONGLONG>(count) > archive.GetRemaining())
        throw CArchiveException(CArchiveException::endOfFile);
    // One byte more than the count is allocated for the closing zero, which is not included in the
    // size given to SetHandle.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(count) + 1);
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        throw std::bad_alloc();
    }
    long done = 0;
    while (done < count) {
        // A count of 40000 is read as 16384, 16384 and 7232 bytes.
        UINT piece = static_cast<UINT>(std::min<long>(count - done, kArchivePiece));
        UINT got = archive.Read(bytes + done, piece);
        // A short read ends the load before SetHandle is reached, so the editor keeps its former
        // contents; the block has to be released here because nothing else owns it.
        if (got != piece) {
            GlobalUnlock(block);
            GlobalFree(block);
            throw CArchiveException(CArchiveException::endOfFile);
        }
        done += static_cast<long>(got);
    }
    bytes[count] = 0;
    GlobalUnlock(block);
    SetHandle(block, count);
    // The block stays this method's property throughout the load and is released here.
    GlobalFree(block);
}

// Consumes the copy made by GetBuffer, which must have run just before. Only a complete write
// frees the copy and clears the modified flag. If the archive throws, the text still counts as
// modified, and the copy stays held until the next GetBuffer or the destructor.
void CTer::WriteArchive(CArchive& archive)
{
    QBX_ASSERT(m_hBuffer != nullptr);
    if (!m_hBuffer)
        return;
    const char* bytes = static_cast<const char*>(GlobalLock(m_hBuffer));
    QBX_ASSERT(bytes != nullptr);
    if (!bytes)
        return;
    try {
        long done = 0;
        while (done < m_nBufferSize) {
            UINT piece = static_cast<UINT>(std::min<long>(m_nBufferSize - done, kArchivePiece));
            archive.Write(bytes + done, piece);
            done += static_cast<long>(piece);
        }
    } catch (...) {
        // The lock is undone before the exception travels on, since the handle remains in use as
        // m_hBuffer.
        GlobalUnlock(m_hBuffer);
        throw;
    }
    GlobalUnlock(m_hBuffer);
    GlobalFree(m_hBuffer);
    m_hBuffer = nullptr;
    m_nBufferSize = 0;
    SetModify(FALSE);
}

BOOL CTer::GetModify() const
{
    return m_hTer && TerIsModified(m_hTer);
}

void CTer::SetModify(BOOL modified)
{
    if (m_hTer)
        TerSetModified(m_hTer, modified);
}

BOOL CTer::SetReadOnly(BOOL readOnly)
{
    return m_hTer && TerSetReadOnly(m_hTer, readOnly);
}

BOOL CTer::IsReadOnly() const
{
    return m_hTer && TerIsReadOnly(m_hTer);
}

BOOL CTer::CanUndo() const
{
    return MenuEnable(ID_TER_UNDO);
}

long CTer::GetCurPos() const
{
    return m_hTer ? TerGetCaretPos(m_hTer) : -1;
}

void CTer::SetCurPos(long pos)
{
    if (m_hTer)
        TerSetCursorPos(m_hTer, pos, -1, TRUE);
}

long CTer::GetLineCount() const
{
    return m_hTer ? TerGetInfo(m_hTer, TER_INFO_LINE_COUNT) : 0;
}

void CTer::GetSel(long& start, long& end) const
{
    start = end = 0;
    long l1, c1, l2, c2;
    if (!m_hTer || !TerGetSelection(m_hTer, &l1, &c1, &l2, &c2))
        return;
    start = TerRowColToAbs(m_hTer, l1, c1);
    end = TerRowColToAbs(m_hTer, l2, c2);
    // The ends are put in order for callers that rely on start not exceeding end.
    if (start > end)
        std::swap(start, end);
}

void CTer::SetSel(long start, long end, BOOL noScroll)
{
    if (!m_hTer)
        return;
    if (start == -1) {
        TerDeselect(m_hTer, TRUE);
        return;
    }
    if (start == 0 && end == -1) {
        long last = GetLineCount() - 1;
        long length = TerGetLineLength(m_hTer, last, 0);
        // The caret goes to the selection's end with it.
        TerSelectBlock(m_hTer, 0, 0, last, length, noScroll);
        return;
    }
    // A column of -1 goes with an absolute position instead of a line. SetSel(3, 7) passes 3 and
    // 8.
    TerSelectBlock(m_hTer, start, -1, end + 1, -1, noScroll);
}

void CTer::ReplaceSel(const char* text)
{
    if (!m_hTer)
        return;
    // Deleting the selection leaves the caret at its start.
    long l1, c1, l2, c2;
    // Without a selection nothing is deleted and the text goes in at the caret. A null text
    // inserts nothing, so the call then merely removes the selection.
    if (TerGetSelection(m_hTer, &l1, &c1, &l2, &c2))
        TerMenu(ID_TER_DELETE);
    TerInsertText(m_hTer, text ? text : "", TRUE);
}

// A negative position asks for the line where the selection begins, or for the caret's line when
// nothing is selected.
long CTer::LineFromChar(long pos) const
{
    if (!m_hTer)
        return -1;
    if (pos >= 0) {
        long line = 0, column = 0;
        TerAbsToRowCol(m_hTer, pos, &line, &column);
        return line;
    }
    long l1, c1, l2, c2;
    if (TerGetSelection(m_hTer, &l1, &c1, &l2, &c2))
        return l1;
    return TerGetInfo(m_hTer, TER_INFO_CARET_LINE);
}

long CTer::LineIndex(long line) const
{
    if (!m_hTer)
        return -1;
    if (line < 0)
        line = TerGetInfo(m_hTer, TER_INFO_CARET_LINE);
    return TerRowColToAbs(m_hTer, line, 0);
}

int CTer::LineLength(long line) const
{
    if (!m_hTer)
        return 0;
    if (line >= 0)
        return TerGetLineLength(m_hTer, line, 0);
    long l1, c1, l2, c2;
    if (!TerGetSelection(m_hTer, &l1, &c1, &l2, &c2))
        return TerGetLineLength(m_hTer, TerGetInfo(m_hTer, TER_INFO_CARET_LINE), 0);
    return TerGetLineLength(m_hTer, l2, 0) + static_cast<int>(c1) - static_cast<int>(c2);
}

int CTer::GetLine(long line, char* buffer, int maxBytes) const
{
    if (!m_hTer || !buffer || maxBytes <= 0)
        return 0;
    std::string text = GetLineText(line);
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxBytes));
    // Never half a character.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    return static_cast<int>(n);
}

// The columns play no part in the count. The caller must have an editor and pass firstLine below
// lastLine, as JoinParagraphs does.
int CTer::GetParaMarksCount(long firstLine, long, long lastLine, long) const
{
    QBX_ASSERT(firstLine < lastLine);
    int count = 0;
    for (long line = std::max(firstLine, 0L); line < lastLine; ++line)
        if (TerGetLineInfo(m_hTer, line, TER_LINE_ENDS_PARAGRAPH) == 1)
            ++count;
    return count;
}

// Searches from the caret's line for the first line that closes a paragraph, then swaps its
// paragraph end for a space. In "ab", paragraph end, "cd", the mark is at position 2; positions 2
// to 3 are deleted and a space goes in at 2, giving "ab cd".
void CTer::JoinParagraph(BOOL repaint)
{
    if (!m_hTer)
        return;
    long lines = TerGetInfo(m_hTer, TER_INFO_LINE_COUNT);
    long caretLine = TerGetInfo(m_hTer, TER_INFO_CARET_LINE);
    QBX_ASSERT(-1 < lines);
    QBX_ASSERT(-1 < caretLine);
    // The last line's end is the end of the text: nothing follows to join.
    long joined = -1;
    for (long line = caretLine; line < lines - 1; ++line) {
        if (TerGetLineInfo(m_hTer, line, TER_LINE_ENDS_PARAGRAPH) == 1) {
            joined = line;
            break;
        }
    }
    if (joined < 0)
        return;
    long caret = TerGetCaretPos(m_hTer);
    long mark = TerRowColToAbs(m_hTer, joined, TerGetLineLength(m_hTer, joined, 0));
    BOOL bSelectOk = TerSelectBlock(m_hTer, mark, -1, mark + 1, -1, FALSE);
    QBX_ASSERT(bSelectOk);
    // Without the selection the deletion below could not be aimed at the mark, so the text is left
    // alone.
    if (!bSelectOk)
        return;
    BOOL bDelOK = TerDeleteSelection(m_hTer, repaint);
    QBX_ASSERT(bDelOK);
    TerSetCursorPos(m_hTer, mark, -1, FALSE);
    TerInsertText(m_hTer, " ", repaint);
    // One character replaced another, so the caret's old absolute position still names the same
    // place.
    TerSetCursorPos(m_hTer, caret, -1, repaint);
}

void CTer::JoinParagraphs()
{
    if (!m_hTer)
        return;
    long l1, c1, l2, c2;
    if (!TerGetSelection(m_hTer, &l1, &c1, &l2, &c2)) {
        JoinParagraph(TRUE);
        return;
    }
    // The selection's last line is not counted, because its paragraph end would join text beyond
    // the selection. The count is taken before any join, as joining can change how the text falls
    // into lines.
    int marks = l1 < l2 ? GetParaMarksCount(l1, c1, l2, c2) : 0;
    long start = TerRowColToAbs(m_hTer, l1, c1);
    long end = TerRowColToAbs(m_hTer, l2, c2);
    // Each JoinParagraph puts the caret back here, so the next call finds the next remaining mark.
    // A selection over three one-line paragraphs has two marks and takes two joins.
    TerSetCursorPos(m_hTer, l1, c1, FALSE);
    for (int i = 0; i < marks; ++i)
        JoinParagraph(FALSE);
    // A join puts a space where the paragraph end stood: the selection
    // keeps its length.
    BOOL bSelectOk = TerSelectBlock(m_hTer, start, -1, end, -1, TRUE);
    QBX_ASSERT(bSelectOk);
}

void CTer::DelLine()
{
    if (!m_hTer)
        return;
    long lines = TerGetInfo(m_hTer, TER_INFO_LINE_COUNT);
    long line = TerGetInfo(m_hTer, TER_INFO_CARET_LINE);
    if (line != lines - 1) {
        TerMenu(ID_TER_DELETE_LINE);
        return;
    }
    // On the last line the characters are selected and deleted instead of using the line command.
    int length = TerGetLineLength(m_hTer, line, 0);
    if (length <= 0 || length == 9999)
        return;
    long start = TerRowColToAbs(m_hTer, line, 0);
    TerSelectBlock(m_hTer, start, -1, start + length, -1, TRUE);
    long s = 0, e = 0;
    GetSel(s, e);
    // GetSel leaves both ends at 0 if nothing got selected, and then no delete is sent.
    if (e >= 1)
        TerMenu(ID_TER_DELETE);
}

BOOL CTer::MenuEnable(UINT command) const
{
    // The library reports 0 for an enabled command.
    return m_hTer && TerCommandState(m_hTer, command) == 0;
}

BOOL CTer::MenuSelect(UINT command) const
{
    return m_hTer && TerCommandChecked(m_hTer, command) == 1;
}

// Sends the command straight to the editor's window. MenuEnable is false without an editor, so its
// check also covers a null m_hTer.
BOOL CTer::TerMenu(UINT command)
{
    if (!MenuEnable(command))
        return FALSE;
    ::SendMessage(m_hTer, WM_COMMAND, command, 0);
    return TRUE;
}

BOOL CTer::PageDown()
{
    return m_hTer ? TerPageDown(m_hTer, TRUE) : FALSE;
}

BOOL CTer::PageUp()
{
    return m_hTer ? TerPageUp(m_hTer, TRUE) : FALSE;
}

BOOL CTer::Undo()
{
    // The result of the command is not passed on: callers get TRUE even when there was nothing to
    // undo.
    TerMenu(ID_TER_UNDO);
    return TRUE;
}

BOOL CTer::Cut()
{
    return TerMenu(ID_TER_CUT);
}

BOOL CTer::Copy()
{
    return TerMenu(ID_TER_COPY);
}

BOOL CTer::Paste()
{
    return TerMenu(ID_TER_PASTE);
}

void CTer::Clear()
{
    long start = 0, end = 0;
    GetSel(start, end);
    if (end > 0)
        TerMenu(ID_TER_DELETE);
}
