/*
 * Carries out edits on a rich text document and keeps them undoable. An edit opens a CEdit, which
 * copies the paragraphs it is about to touch, then changes the document, then calls Commit, which
 * files the copy as one undo step, moves the caret and tells the listener. Undo and redo swap such
 * copies with the document's paragraphs. Positions count characters over the whole document, with
 * one for each paragraph end. While changes are tracked, inserted text is marked and DeleteRange
 * marks text as taken out. Searching, accepting or rejecting tracked changes, and replacing many
 * ranges at once are built on the same parts.
 */
#include "platform/ter/tereditor.h"

#include "platform/ter/terrtf.h"
#include "platform/ter/terutf8_p.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/unicode.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace ter {

namespace {

// Undo keeps this many steps; older ones are dropped.
constexpr std::size_t kMaxUndoSteps = 1000;

// Letter case folding for search: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic, which is what a case-blind search of notes meets.
char32_t FoldCase(char32_t c)
{
    // Upper case maps to lower case; in ASCII and Latin-1 the two lie 32 apart, so 'A' (65) gives
    // 'a' (97).
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // U+00D7 is the multiplication sign, which sits among the capitals and has no lower case.
    if (c <= 0xDE && c != 0xD7)
        return c + 32;
    // Upper and lower case are neighbours here, so folding goes to the other half of the pair:
    // U+0100 gives U+0101, while in the reversed stretches the odd one is upper and U+0139 gives
    // U+013A.
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs: even upper, odd lower, except for a few that run the other way.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    // U+03A2 is an unassigned gap in the Greek capitals, left as it is.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These Cyrillic capitals lie 80 before their small letters, not 32: U+0401 gives U+0451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// The account's full name, else its login name.
std::string DefaultRevisionAuthor()
{
    // getpwuid_r puts the strings that entry points to into this buffer, so it has to live until
    // the names have been copied out.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::string full = found->pw_gecos ? found->pw_gecos : "";
        // The field may hold more than the name, split by commas: "Full Name,Room 5" gives "Full
        // Name". With no comma, find gives npos and the whole field is kept.
        full = full.substr(0, full.find(','));
        if (!full.empty())
            return full;
        if (found->pw_name && *found->pw_name)
            return found->pw_name;
    }
    return "Unknown";
}

// Decides where words end for Find's whole-word test. Above ASCII, characters from U+00C0 up count
// as letters, except the multiplication and division signs, the punctuation and symbols in U+2000
// to U+2BFF, and U+FFFC, which stands for an object. So a word next to a picture or a dash still
// counts as whole.
bool IsWordChar(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) && c != 0xFFFC);
}

std::u32string Decode(std::string_view utf8, bool bFold)
{
    std::u32string out;
    // A character takes at least one byte, so the byte count is enough room for the characters.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // DecodeUtf8 moves pos past the character it reads, which is why the loop has no step of
        // its own.
        char32_t c = DecodeUtf8(utf8, pos);
        out.push_back(bFold ? FoldCase(c) : c);
    }
    return out;
}

// A paragraph's characters, one per position (objects as U+FFFC).
std::u32string ParagraphText(const CParagraph& para, bool bFold)
{
    std::u32string out;
    for (const CRun& run : para.vRuns) {
        // An object has to put in one character, or the offsets Find gets from this string would
        // no longer match positions in the paragraph. Runs of other kinds add nothing.
        if (run.eKind == ERunKind::Object)
            out.push_back(0xFFFC);
        else if (run.eKind == ERunKind::Text)
            out += Decode(run.sText, bFold);
    }
    return out;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // Folding both sides to lower case first makes the comparison blind to case within the
    // alphabets FoldCase knows; other characters have to be equal as they stand.
    return Decode(a, true) == Decode(b, true);
}

// Records one undo step around an edit. Build it before the document changes, because it copies
// the old paragraphs, and call Commit after the last change. If it goes out of scope without
// Commit, no step is filed and the listener isn't called, so a path that gives up must not have
// changed anything by then.
class CEditor::CEdit {
public:
    // The copy covers whole paragraphs from the one holding from to the one holding to, both
    // included. The edit must stay inside them: Apply puts back only these paragraphs, so a change
    // outside would survive an undo.
    CEdit(CEditor& editor, std::size_t from, std::size_t to, bool bTyping = false) : m_editor(editor)
    {
        const CDocument& doc = editor.m_doc;
        std::size_t first = doc.Locate(from).nPara;
        std::size_t last = doc.Locate(to).nPara;
        m_step.nFirstPara = first;
        m_step.vParas.assign(doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(first),
                             doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        m_step.nCaretBefore = editor.m_nCaret;
        m_step.bTyping = bTyping;
        m_nParasBefore = doc.m_vParas.size();
    }

    // A change of formats keeps the selection; other edits leave the caret
    // after what they put in.
    void Commit(std::size_t caretAfter, bool bKeepSelection = false)
    {
        CEditor& e = m_editor;
        // The number of paragraphs now standing where the saved ones stood, found from how the
        // whole document grew or shrank. With 1 saved and the document going from 10 to 12
        // paragraphs, it is 1 + 12 - 10 = 3. This is what Apply takes out on undo.
        m_step.nCount = m_step.vParas.size() + e.m_doc.m_vParas.size() - m_nParasBefore;
        m_step.nCaretAfter = caretAfter;
        if (!bKeepSelection)
            e.m_nCaret = e.m_nAnchor = std::min(caretAfter, e.m_doc.GetLength());
        // A new edit makes the undone steps useless, as their paragraph numbers and contents fit
        // the document as it was before.
        e.m_vRedo.clear();
        if (!e.m_vUndo.empty()) {
            // The older step already holds the paragraph as it was before the first of the typing,
            // so only its caret needs moving on and the new copy is dropped. One undo then takes
            // back the whole stretch. A caret that was moved in between fails the last test and
            // starts a new step.
            SStep& last = e.m_vUndo.back();
            // Typing on in the same paragraph adds to the step before.
            if (m_step.bTyping && last.bTyping && last.nFirstPara == m_step.nFirstPara && last.nCount == 1 &&
                m_step.vParas.size() == 1 && m_step.nCount == 1 && last.nCaretAfter == m_step.nCaretBefore) {
                last.nCaretAfter = caretAfter;
                e.NoteChange(CEditor::SChange{false, m_step.nFirstPara, 1, 1, 0});
                e.Changed();
                return;
            }
        }
        e.NoteChange(CEditor::SChange{false, m_step.nFirstPara, m_step.vParas.size(), m_step.nCount, 0});
        e.m_vUndo.push_back(std::move(m_step));
        if (e.m_vUndo.size() > kMaxUndoSteps)
            e.m_vUndo.erase(e.m_vUndo.begin());
        // Comes last, so that a listener asking about undo or the caret sees the finished state.
        e.Changed();
    }

private:
    CEditor& m_editor;
    // The paragraphs as they were, to be moved into the undo list by Commit.
    SStep m_step;
    // The document's paragraph count before the edit; Commit compares it with the count
    // afterwards.
    std::size_t m_nParasBefore = 0;
};

CEditor::CEditor() = default;

void CEditor::SetDocument(CDocument doc)
{
    m_doc = std::move(doc);
    Reset();
}

// To be called when the content was replaced as a whole: old undo steps and caret positions mean
// nothing in the new text. It clears the modified flag and doesn't call the change listener.
void CEditor::Reset()
{
    NoteChange(SChange{});
    m_doc.InvalidateAll();
    m_nCaret = m_nAnchor = 0;
    m_vUndo.clear();
    m_vRedo.clear();
    m_bModified = false;
}

void CEditor::SetCaret(std::size_t pos)
{
    m_nCaret = m_nAnchor = std::min(pos, m_doc.GetLength());
}

// The anchor may lie after the caret, as when selecting backwards; GetSelection puts the two in
// order. Both are held to the document's length.
void CEditor::Select(std::size_t anchor, std::size_t caret)
{
    std::size_t length = m_doc.GetLength();
    m_nAnchor = std::min(anchor, length);
    m_nCaret = std::min(caret, length);
}

void CEditor::GetSelection(std::size_t& from, std::size_t& to) const
{
    from = std::min(m_nAnchor, m_nCaret);
    to = std::max(m_nAnchor, m_nCaret);
}

void CEditor::Changed()
{
    m_bModified = true;
    if (m_onChange)
        m_onChange();
}

// Puts text in as one undo step and leaves the caret after it. Empty text counts as done but files
// no step.
bool CEditor::InsertText(std::size_t pos, std::string_view utf8, long long fontId)
{
    if (m_bReadOnly)
        return false;
    pos = m_doc.GetInsertPosition(pos);
    if (utf8.empty())
        return true;
    std::uint32_t format = m_doc.GetInsertFormat(pos);
    // The caller's number is used only if it names an existing format that isn't an object's;
    // otherwise the text takes the look found at the insert position.
    if (fontId >= 0 && static_cast<std::size_t>(fontId) < m_doc.GetFormatCount() &&
        m_doc.GetFormat(static_cast<std::uint32_t>(fontId)).nObject < 0)
        format = static_cast<std::uint32_t>(fontId);
    CEdit edit(*this, pos, pos);
    std::size_t before = m_doc.GetLength();
    m_doc.InsertText(pos, utf8, format, m_doc.GetInsertField(pos));
    // The inserted length is measured from the document's growth, since the bytes of the text
    // aren't the same as its positions: a two-byte letter takes one.
    MarkInserted(pos, pos + (m_doc.GetLength() - before), false);
    edit.Commit(pos + (m_doc.GetLength() - before));
    return true;
}

// Typing goes one of three ways: over a selection while tracking, over a selection without
// tracking, or at the caret. Only the last can join the typing step before it.
bool CEditor::TypeText(std::string_view utf8)
{
    if (m_bReadOnly)
        return false;
    if (HasSelection() && IsTrackingChanges()) {
        // The selection is marked taken out; the typing goes in after it.
        std::size_t from, to;
        GetSelection(from, to);
        // DeleteRange and the InsertText below each commit a step of their own, so undoing this
        // takes two steps back.
        DeleteRange(from, to);
        m_nCaret = m_nAnchor;
        std::size_t pos = m_nCaret;
        // DeleteRange leaves the caret at the start of the marked text, which is still in the
        // document, so it is stepped over here. The walk also passes marked text that follows the
        // selection.
        while (pos < m_doc.GetLength() && m_doc.GetFormat(m_doc.GetFormatAt(pos)).nRevision == REV_DELETED)
            ++pos;
        return InsertText(pos, utf8);
    }
    if (HasSelection()) {
        std::size_t from, to;
        GetSelection(from, to);
        // One edit spans both the removal and the insertion, so a single undo brings the old
        // selection's text back.
        CEdit edit(*this, from, to);
        // The new text takes the look of the first selected character, so the format and field
        // have to be read before Delete takes that character away. If an object stands there, its
        // format can't serve for text and the insert format is used.
        std::uint32_t format = m_doc.GetFormatAt(from);
        if (m_doc.GetFormat(format).nObject >= 0)
            format = m_doc.GetInsertFormat(from);
        int field = m_doc.GetInsertField(from);
        m_doc.Delete(from, to);
        std::size_t before = m_doc.GetLength();
        m_doc.InsertText(from, utf8, format, field);
        MarkInserted(from, from + (m_doc.GetLength() - before), false);
        edit.Commit(from + (m_doc.GetLength() - before));
        return true;
    }
    // A line end splits the paragraph, so such typing stands as its own step and isn't joined to
    // others.
    bool bLineEnd = utf8.find_first_of("\r\n") != std::string_view::npos;
    std::size_t pos = m_doc.GetInsertPosition(m_nCaret);
    const std::uint32_t format = GetTypingFormat();
    CEdit edit(*this, pos, pos, !bLineEnd);
    std::size_t before = m_doc.GetLength();
    m_doc.InsertText(pos, utf8, format, m_doc.GetInsertField(pos));
    MarkInserted(pos, pos + (m_doc.GetLength() - before), false);
    edit.Commit(pos + (m_doc.GetLength() - before));
    return true;
}

// Sets a style for text not typed yet, as when bold is switched on with nothing selected. Starting
// from GetTypingFormat lets several calls add up: bold, then italic, gives both.
void CEditor::SetTypingStyle(std::uint32_t bits, bool on)
{
    CCharFormat look = m_doc.GetFormat(GetTypingFormat());
    look.nStyle = on ? (look.nStyle | bits) : (look.nStyle & ~bits);
    m_nTypingFormat = m_doc.InternFormat(look);
    // The pending look is tied to this caret and this revision of the document; once either
    // changes, GetTypingFormat falls back to the look at the caret.
    m_nTypingCaret = m_nCaret;
    m_nTypingRevision = GetRevision();
    m_bTypingFormat = true;
}

std::uint32_t CEditor::GetTypingFormat() const
{
    if (m_bTypingFormat && !HasSelection() && m_nTypingCaret == m_nCaret && m_nTypingRevision == GetRevision() &&
        m_nTypingFormat < m_doc.GetFormatCount())
        return m_nTypingFormat;
    return m_doc.GetInsertFormat(m_doc.GetInsertPosition(m_nCaret));
}

bool CEditor::InsertRtf(std::size_t pos, std::string_view rtf)
{
    if (m_bReadOnly)
        return false;
    CDocument piece;
    // Text that can't be read as RTF goes in as plain text, so the call doesn't fail on it.
    if (!ReadRtf(rtf, piece))
        ReadPlainText(rtf, piece);
    pos = m_doc.GetInsertPosition(pos);
    CEdit edit(*this, pos, pos);
    std::size_t before = m_doc.GetLength();
    m_doc.InsertDocument(pos, piece);
    // Keeping marks lets tracked changes inside the inserted piece survive while tracking is off.
    // While it is on, the whole piece is marked as newly inserted instead.
    MarkInserted(pos, pos + (m_doc.GetLength() - before), true);
    edit.Commit(pos + (m_doc.GetLength() - before));
    return true;
}

// Builds the table as a flat list of paragraphs: each row is one paragraph per cell, then one that
// ends the row and points to the row definition. The new rows share one definition. A table inside
// a table is refused.
bool CEditor::InsertTable(std::size_t pos, int rows, int columns)
{
    if (m_bReadOnly || rows < 1 || columns < 1 || rows > kMaxTableRows || columns > kMaxTableColumns)
        return false;
    pos = m_doc.GetInsertPosition(pos);
    SLocation at = m_doc.Locate(pos);
    if (m_doc.GetParaFormat(m_doc.m_vParas[at.nPara].nParaFormat).bInTable)
        return false;
    CEdit edit(*this, pos, pos);
    const std::uint32_t look = m_doc.GetInsertFormat(pos);
    // The table must start at a paragraph boundary. In the middle of a paragraph, the text is
    // split first and pos steps over the new paragraph end, which takes one position.
    if (at.nOffset > 0) {
        m_doc.InsertText(pos, "\r", look);
        at = m_doc.Locate(++pos);
    }
    CParaFormat cellFormat = m_doc.GetParaFormat(m_doc.m_vParas[at.nPara].nParaFormat);
    // Cells keep the look of the paragraph they go before, but not its list or page break, which
    // would otherwise be repeated in each cell.
    cellFormat.bInTable = true;
    cellFormat.nList = 0;
    cellFormat.nLevel = -1;
    cellFormat.bPageBreakBefore = false;
    const std::uint32_t cellIndex = m_doc.InternParaFormat(cellFormat);

    const CDocFormat& page = m_doc.m_format;
    // Measured in twips, 1440 to the inch. The lower bound of two inches keeps the columns usable
    // when the margins take up the page.
    const long long width = std::max(page.nPaperW - page.nMargL - page.nMargR, 1440 * 2);
    CRowDef def;
    def.sRaw = "\\trowd\\trgaph108";
    for (int c = 1; c <= columns; ++c) {
        // Multiplying before dividing spreads the rounding and makes the last edge exact: a width
        // of 9000 with 4 columns gives 2250, 4500, 6750 and 9000.
        const int right = static_cast<int>(width * c / columns);
        def.sRaw += "\\cellx" + std::to_string(right);
        def.vCellRight.push_back(right);
    }
    const int defIndex = static_cast<int>(m_doc.m_vRowDefs.size());
    m_doc.m_vRowDefs.push_back(std::move(def));

    std::vector<CParagraph> table;
    // Each row takes one paragraph more than it has columns, for the row end: 2 rows of 3 columns
    // make 8.
    table.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns + 1));
    CParagraph cell;
    cell.nParaFormat = cellIndex;
    cell.nSection = m_doc.m_vParas[at.nPara].nSection;
    // A run without text gives the empty cell a format.
    CRun empty;
    empty.nFormat = look;
    cell.vRuns.push_back(std::move(empty));
    cell.eEnd = EParaEnd::Cell;
    CParagraph rowEnd = cell;
    rowEnd.eEnd = EParaEnd::Row;
    rowEnd.nRowDef = defIndex;
    for (int r = 0; r < rows; ++r) {
        table.insert(table.end(), static_cast<std::size_t>(columns), cell);
        table.push_back(rowEnd);
    }
    // The rows go in before the paragraph at pos, so that paragraph follows the table, and pos now
    // lies in the first cell, where Commit puts the caret.
    m_doc.m_vParas.insert(m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(at.nPara), table.begin(), table.end());
    m_doc.Invalidate(at.nPara, m_doc.m_vParas.size());
    edit.Commit(pos);
    return true;
}

bool CEditor::InsertPageBreak(std::size_t pos)
{
    if (m_bReadOnly)
        return false;
    pos = m_doc.GetInsertPosition(pos);
    CEdit edit(*this, pos, pos);
    // The break is a property of a whole paragraph, so text before pos has to be split off first
    // or it would move to the new page too. At the start of a paragraph no split is needed.
    if (m_doc.Locate(pos).nOffset > 0) {
        const std::uint32_t look = m_doc.GetInsertFormat(pos);
        m_doc.InsertText(pos, "\r", look);
        ++pos;
    }
    m_doc.ChangeParaFormats(pos, pos, [](CParaFormat& f) { f.bPageBreakBefore = true; });
    edit.Commit(pos);
    return true;
}

// Without tracking the range is removed. With tracking, text that was itself a tracked insertion
// is removed, and the rest stays in place, marked as deleted. Returns false on an empty range.
bool CEditor::DeleteRange(std::size_t from, std::size_t to)
{
    if (m_bReadOnly)
        return false;
    to = std::min(to, m_doc.GetLength());
    if (from >= to)
        return false;
    if (!IsTrackingChanges()) {
        CEdit edit(*this, from, to);
        m_doc.Delete(from, to);
        edit.Commit(from);
        return true;
    }
    // Tracked: the author's own insertions go, the rest (pictures and
    // objects as well) is marked taken out.
    const bool bForward = !HasSelection() && m_nCaret == from && to == from + 1;
    CEdit edit(*this, from, to);
    std::vector<std::pair<std::size_t, std::size_t>> gone;
    // Insertions are cut to the range: one at 3 to 8 with a deletion of 5 to 10 gives 5 to 8.
    for (const SRevision& r : m_doc.GetRevisions())
        if (r.nKind == REV_INSERTED && r.nFrom < to && r.nTo > from)
            gone.emplace_back(std::max(r.nFrom, from), std::min(r.nTo, to));
    CCharFormat mark;
    MarkChange(mark, REV_DELETED);
    m_doc.ChangeFormats(from, to, [&mark](CCharFormat& f) {
        // Text already marked keeps its first mark, so an earlier deletion doesn't change author
        // or time.
        if (f.nRevision == REV_NONE) {
            f.nRevision = REV_DELETED;
            f.nRevAuthor = mark.nRevAuthor;
            f.nRevTime = mark.nRevTime;
        }
    });
    std::sort(gone.begin(), gone.end());
    std::size_t removed = 0;
    // Working from the back keeps the positions of the earlier pieces valid.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        m_doc.Delete(it->first, it->second);
        removed += it->second - it->first;
    }
    // With the caret at 4, a forward delete of 4 to 5 leaves it at 5 if the character was marked,
    // or at 4 if it was really removed.
    edit.Commit(bForward ? to - removed : from);
    return true;
}

bool CEditor::DeleteSelection()
{
    std::size_t from, to;
    GetSelection(from, to);
    return DeleteRange(from, to);
}

// The object takes one position and the look found at the insert position. Returns 0 when the
// editor is read-only.
std::uint32_t CEditor::InsertObject(std::size_t pos, CEmbeddedObject object)
{
    if (m_bReadOnly)
        return 0;
    pos = m_doc.GetInsertPosition(pos);
    CCharFormat look = m_doc.GetFormat(m_doc.GetInsertFormat(pos));
    std::uint32_t id = m_doc.AddObject(std::move(object), look);
    CEdit edit(*this, pos, pos);
    m_doc.InsertObject(pos, id);
    MarkInserted(pos, pos + 1, false);
    edit.Commit(pos + 1);
    return id;
}

// The setting is kept in the document, so switching it makes the document modified, but it files
// no undo step.
void CEditor::SetTrackChanges(bool on)
{
    if (m_doc.m_format.bRevisions == on)
        return;
    m_doc.m_format.bRevisions = on;
    m_bModified = true;
}

void CEditor::MarkChange(CCharFormat& format, std::uint8_t kind)
{
    // The account is looked up on the first mark that needs a name and the result kept for later
    // ones.
    if (m_sRevAuthor.empty())
        m_sRevAuthor = DefaultRevisionAuthor();
    format.nRevision = kind;
    format.nRevAuthor = m_doc.FindOrAddRevAuthor(m_sRevAuthor);
    format.nRevTime = DttmFromUtcTicks(wintypes::GetClock().NowUtcTicks());
}

// Marks new text to fit the tracking state, whatever marks its format brought along. An empty
// range is left alone.
void CEditor::MarkInserted(std::size_t from, std::size_t to, bool bKeepMarks)
{
    if (from >= to)
        return;
    if (IsTrackingChanges()) {
        CCharFormat mark;
        MarkChange(mark, REV_INSERTED);
        m_doc.ChangeFormats(from, to, [&mark](CCharFormat& f) {
            f.nRevision = REV_INSERTED;
            f.nRevAuthor = mark.nRevAuthor;
            f.nRevTime = mark.nRevTime;
        });
    } else if (!bKeepMarks) {
        // New text borrows the look of its surroundings, which may include a revision mark;
        // without this, text typed beside a tracked deletion would count as deleted too.
        m_doc.ChangeFormats(from, to, [](CCharFormat& f) {
            f.nRevision = REV_NONE;
            f.nRevAuthor = 0;
            f.nRevTime = 0;
        });
    }
}

// Selects the whole change it finds, so calling it again moves on to the next one. It takes the
// revisions to be in document order.
bool CEditor::SelectNextRevision(bool forward)
{
    std::size_t from = 0, to = 0;
    GetSelection(from, to);
    const std::vector<SRevision> all = m_doc.GetRevisions();
    if (forward) {
        // A change must start at or after the selection's end. A caret at 7 inside a change from 5
        // to 9 therefore goes on to the one after it.
        for (const SRevision& r : all)
            if (r.nFrom >= to && r.nTo > to) {
                Select(r.nFrom, r.nTo);
                return true;
            }
        return false;
    }
    // Back: the change the caret stands in, or the last one before it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->nFrom < from) {
            Select(it->nFrom, it->nTo);
            return true;
        }
    return false;
}

// Works on all changes, on those that overlap the range, or, when from equals to, on a single one.
// The chosen changes make one undo step.
bool CEditor::ResolveRevisions(std::size_t from, std::size_t to, bool accept, bool bAll)
{
    if (m_bReadOnly)
        return false;
    std::vector<SRevision> chosen;
    for (const SRevision& r : m_doc.GetRevisions()) {
        if (bAll || (from < to && r.nFrom < to && r.nTo > from)) {
            chosen.push_back(r);
        } else if (from == to && chosen.empty() && r.nTo > from) {
            // The change the caret stands in, else the next one.
            chosen.push_back(r);
            break;
        }
    }
    if (chosen.empty())
        return false;
    CEdit edit(*this, chosen.front().nFrom, chosen.back().nTo);
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        // Accepting a deletion or rejecting an insertion removes the text; the other two cases
        // keep it and only clear the mark.
        const bool bGoes = (it->nKind == REV_INSERTED) != accept;
        if (bGoes) {
            m_doc.Delete(it->nFrom, it->nTo);
        } else {
            m_doc.ChangeFormats(it->nFrom, it->nTo, [](CCharFormat& f) {
                f.nRevision = REV_NONE;
                f.nRevAuthor = 0;
                f.nRevTime = 0;
            });
        }
    }
    // The document may have become shorter, so the start is held to its new length.
    edit.Commit(std::min(chosen.front().nFrom, m_doc.GetLength()));
    return true;
}

// Switches style bits on or off, leaving other bits alone and keeping the selection.
bool CEditor::SetStyle(std::size_t from, std::size_t to, std::uint32_t bits, bool on)
{
    if (m_bReadOnly || from >= to)
        return false;
    // The picture bit is not for callers to set or clear here.
    bits &= ~TS_PICT;
    CEdit edit(*this, from, to);
    m_doc.ChangeFormats(from, to, [&](CCharFormat& f) {
        if (on)
            f.nStyle |= bits;
        else
            f.nStyle &= ~bits;
        // The underline kind has to agree with the style bits: none left gives 0, and switching an
        // underline on gives 2 if the double bit is set, else 1. Changing only bold leaves the
        // kind as it was.
        if (!(f.nStyle & (TS_ULINE | TS_ULINED | TS_ULOTHER)))
            f.nUnderlineKind = 0;
        else if ((bits & (TS_ULINE | TS_ULINED | TS_ULOTHER)) && on)
            f.nUnderlineKind = (f.nStyle & TS_ULINED) ? 2 : 1;
    });
    edit.Commit(m_nCaret, true);
    return true;
}

bool CEditor::SetFontFace(std::size_t from, std::size_t to, const std::string& face)
{
    if (m_bReadOnly || from >= to || face.empty())
        return false;
    int number = m_doc.FindOrAddFont(face);
    CEdit edit(*this, from, to);
    m_doc.ChangeFormats(from, to, [&](CCharFormat& f) { f.nFont = number; });
    edit.Commit(m_nCaret, true);
    return true;
}

bool CEditor::SetPointSize(std::size_t from, std::size_t to, int points)
{
    if (m_bReadOnly || from >= to || points <= 0 || points > 1638)
        return false;
    CEdit edit(*this, from, to);
    // Sizes are stored in half points, so 12 points become 24.
    m_doc.ChangeFormats(from, to, [&](CCharFormat& f) { f.nHalfPoints = points * 2; });
    edit.Commit(m_nCaret, true);
    return true;
}

bool CEditor::SetColor(std::size_t from, std::size_t to, COLORREF color)
{
    if (m_bReadOnly || from >= to)
        return false;
    int index = m_doc.FindOrAddColor(color);
    CEdit edit(*this, from, to);
    m_doc.ChangeFormats(from, to, [&](CCharFormat& f) { f.nColor = index; });
    edit.Commit(m_nCaret, true);
    return true;
}

bool CEditor::SetBackColor(std::size_t from, std::size_t to, COLORREF color)
{
    if (m_bReadOnly || from >= to)
        return false;
    int index = m_doc.FindOrAddColor(color);
    CEdit edit(*this, from, to);
    m_doc.ChangeFormats(from, to, [&](CCharFormat& f) {
        f.nBackColor = index;
        // The highlight is cleared so that it doesn't stand beside the new background colour.
        f.nHighlight = 0;
    });
    edit.Commit(m_nCaret, true);
    return true;
}

// Applies the caller's change to the formats in the range as one undo step, keeping the selection.
bool CEditor::ChangeCharacters(std::size_t from, std::size_t to, const std::function<void(CCharFormat&)>& change)
{
    if (m_bReadOnly || from >= to)
        return false;
    CEdit edit(*this, from, to);
    m_doc.ChangeFormats(from, to, change);
    edit.Commit(m_nCaret, true);
    return true;
}

// Replaces letters one for one, as for changing case. The map gets each character's position in
// the document and the character, and returns the new one. As counts don't change, positions, runs
// and formats stay as they are.
bool CEditor::ChangeLetters(std::size_t from, std::size_t to,
                            const std::function<char32_t(std::size_t, char32_t)>& map)
{
    to = std::min(to, m_doc.GetLength());
    if (m_bReadOnly || from >= to)
        return false;
    CEdit edit(*this, from, to);
    const SLocation a = m_doc.Locate(from);
    const SLocation b = m_doc.Locate(to);
    bool bChanged = false;
    for (std::size_t p = a.nPara; p <= b.nPara; ++p) {
        // Only the first and last paragraph are cut by the range; those between are taken whole.
        const std::size_t start = p == a.nPara ? a.nOffset : 0;
        const std::size_t end = p == b.nPara ? b.nOffset : m_doc.m_vParas[p].GetLength();
        const std::size_t paraStart = m_doc.GetParaStart(p);
        std::size_t offset = 0;
        for (CRun& run : m_doc.m_vParas[p].vRuns) {
            const std::size_t runStart = offset;
            offset += run.nChars;
            // Skips objects and runs that lie wholly outside the range. Characters outside it in a
            // run that is partly covered are copied over without asking the map.
            if (run.eKind != ERunKind::Text || offset <= start || runStart >= end)
                continue;
            std::string text;
            text.reserve(run.sText.size());
            bool bRunChanged = false;
            std::size_t at = runStart;
            for (std::size_t pos = 0; pos < run.sText.size(); ++at) {
                const std::size_t begin = pos;
                const char32_t c = DecodeUtf8(run.sText, pos);
                char32_t mapped = at >= start && at < end ? map(paraStart + at, c) : c;
                // One character for one: a line break or a paragraph end
                // never comes or goes here.
                if (mapped == 0 || mapped == 0xB || mapped == '\r' || mapped == '\n' || c == 0xB)
                    mapped = c;
                if (mapped == c) {
                    // An unchanged character is copied as the bytes it had, not encoded again.
                    text.append(run.sText, begin, pos - begin);
                } else {
                    AppendUtf8(text, mapped);
                    bRunChanged = true;
                }
            }
            if (bRunChanged) {
                run.sText = std::move(text);
                bChanged = true;
            }
        }
    }
    // Nothing was altered, so the edit is dropped without Commit and no empty undo step appears.
    if (!bChanged)
        return false;
    m_doc.Invalidate(a.nPara, b.nPara + 1);
    edit.Commit(m_nCaret, true);
    return true;
}

// An empty range is accepted here, as a caret alone is enough to pick out its paragraph.
bool CEditor::ChangeParagraphs(std::size_t from, std::size_t to, const std::function<void(CParaFormat&)>& change)
{
    if (m_bReadOnly)
        return false;
    CEdit edit(*this, from, to);
    m_doc.ChangeParaFormats(from, to, change);
    edit.Commit(m_nCaret, true);
    return true;
}

// Changes an object in place. The undo steps hold paragraphs, and the object's data lives outside
// them, so no step is filed; the listener is still told.
bool CEditor::ChangeObject(std::uint32_t id, const std::function<void(CEmbeddedObject&)>& change)
{
    CEmbeddedObject* object = m_doc.GetObjectById(id);
    if (!object || m_bReadOnly)
        return false;
    change(*object);
    std::size_t pos = 0;
    // An object found in the text is noted as a change to its one paragraph.
    if (FindObject(id, pos))
        NoteChange(SChange{false, m_doc.Locate(pos).nPara, 1, 1, 0});
    else
        NoteChange(SChange{});
    Changed();
    return true;
}

// Walks the runs and counts positions, since an object's run holds only its id, in nFormat. Gives
// the first place where the id stands; pos is left alone when there is none.
bool CEditor::FindObject(std::uint32_t id, std::size_t& pos) const
{
    if (!m_doc.GetObjectById(id))
        return false;
    std::size_t start = 0;
    for (const CParagraph& para : m_doc.m_vParas) {
        std::size_t offset = 0;
        for (const CRun& run : para.vRuns) {
            if (run.eKind == ERunKind::Object && run.nFormat == id) {
                pos = start + offset;
                return true;
            }
            offset += run.nChars;
        }
        // The paragraph end takes a position too: after a first paragraph of 4 characters, the
        // second starts at 5.
        start += offset + 1;
    }
    return false;
}

// Returns the position of a match, or -1 if there is none or the pattern is empty. Paragraphs are
// searched one at a time, so a match can't run over a paragraph end. The search doesn't wrap
// around.
long long CEditor::Find(std::string_view text, std::size_t start, std::uint32_t flags) const
{
    bool bFold = !(flags & SRCH_CASE);
    std::u32string pattern = Decode(text, bFold);
    if (pattern.empty())
        return -1;
    start = std::min(start, m_doc.GetLength());
    SLocation where = m_doc.Locate(start);
    // For whole words, the characters on both sides must not be word characters; the edge of a
    // paragraph counts as a break.
    auto accept = [&](const std::u32string& line, std::size_t at) {
        if (!(flags & SRCH_WORD))
            return true;
        bool bBefore = at == 0 || !IsWordChar(line[at - 1]);
        std::size_t end = at + pattern.size();
        bool bAfter = end >= line.size() || !IsWordChar(line[end]);
        return bBefore && bAfter;
    };
    if (flags & SRCH_UP) {
        for (std::size_t p = where.nPara + 1; p-- > 0;) {
            std::u32string line = ParagraphText(m_doc.m_vParas[p], bFold);
            // In the starting paragraph only matches that begin before start count, though they
            // may reach past it: with start at offset 5, the last possible beginning is 4. A limit
            // of 0 is skipped, since limit - 1 would wrap around.
            std::size_t limit = p == where.nPara ? where.nOffset : line.size();
            if (limit == 0)
                continue;
            std::size_t at = line.rfind(pattern, limit - 1);
            while (at != std::u32string::npos) {
                if (accept(line, at))
                    return static_cast<long long>(m_doc.GetParaStart(p) + at);
                if (at == 0)
                    break;
                at = line.rfind(pattern, at - 1);
            }
        }
        return -1;
    }
    for (std::size_t p = where.nPara; p < m_doc.m_vParas.size(); ++p) {
        std::u32string line = ParagraphText(m_doc.m_vParas[p], bFold);
        std::size_t at = line.find(pattern, p == where.nPara ? where.nOffset : 0);
        while (at != std::u32string::npos) {
            if (accept(line, at))
                return static_cast<long long>(m_doc.GetParaStart(p) + at);
            // Moving on by one character, not by the pattern's length, also finds a match that
            // overlaps the one just refused.
            at = line.find(pattern, at + 1);
        }
    }
    return -1;
}

bool CEditor::Replace(std::size_t from, std::size_t to, std::string_view text)
{
    if (m_bReadOnly)
        return false;
    to = std::min(to, m_doc.GetLength());
    from = std::min(from, to);
    CEdit edit(*this, from, to);
    edit.Commit(from + ReplaceText(from, to, text));
    return true;
}

// Does the change without recording it, so the caller must hold an open CEdit. Returns the number
// of positions put in, which can differ from the bytes in text.
std::size_t CEditor::ReplaceText(std::size_t from, std::size_t to, std::string_view text)
{
    std::uint32_t format = from < to ? m_doc.GetFormatAt(from) : m_doc.GetInsertFormat(from);
    if (m_doc.GetFormat(format).nObject >= 0)
        format = m_doc.GetInsertFormat(from);
    // Text put in place of a field's text stays in that field.
    int field = -1;
    {
        // Finds the field of the run that holds the first replaced character. This has to come
        // before Delete, which may take that run away.
        SLocation where = m_doc.Locate(from);
        std::size_t offset = 0;
        for (const CRun& run : m_doc.m_vParas[where.nPara].vRuns) {
            if (run.nChars > 0 && offset <= where.nOffset && where.nOffset < offset + run.nChars) {
                field = run.nField;
                break;
            }
            offset += run.nChars;
        }
        if (from == to)
            field = m_doc.GetInsertField(from);
    }
    m_doc.Delete(from, to);
    std::size_t before = m_doc.GetLength();
    m_doc.InsertText(from, text, format, field);
    return m_doc.GetLength() - before;
}

// Appends to out the paragraph with each span replaced by the lines. Spans are offsets in the
// paragraph; there must be at least one, and they must be in order without overlap. On false, out
// is untouched, so the caller can fall back to another way.
bool CEditor::RewriteParagraph(const CParagraph& paragraph,
                               const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                               const std::vector<std::string_view>& lines, std::vector<CParagraph>& out)
{
    // Each range's look: the text run that holds its first character. An
    // object there, or a row's first cell, takes Replace's longer way.
    std::vector<const CRun*> looks;
    looks.reserve(spans.size());
    {
        std::size_t offset = 0, h = 0;
        for (const CRun& run : paragraph.vRuns) {
            for (; h < spans.size() && spans[h].first < offset + run.nChars; ++h) {
                if (run.eKind != ERunKind::Text || spans[h].first < offset)
                    return false;
                looks.push_back(&run);
            }
            offset += run.nChars;
        }
        if (h < spans.size())
            return false;
    }
    if ((paragraph.eEnd == EParaEnd::Row || paragraph.eEnd == EParaEnd::NestRow) && spans.front().first == 0)
        return false;

    // As Delete and InsertText would leave it: runs of no positions at a
    // range's start stay, after the new text; those inside the range go; a
    // line end of the new text ends the paragraph there, the rest going on
    // in a new one of the same format that takes the old one's end.
    CParagraph current = paragraph;
    current.vRuns.clear();
    current.vRuns.reserve(paragraph.vRuns.size() + 2 * spans.size());
    std::size_t h = 0;
    bool placed = false;   // spans[h]'s new text is out
    // Puts out the new text for the current span. A span may cover several runs and reach this
    // more than once, so the flag keeps the text from being repeated. Replacing "y" in "xyz" with
    // two lines "a" and "b" sends out the paragraph "xa" and goes on with "b", to which "z" is
    // added later.
    auto place = [&]() {
        if (placed)
            return;
        placed = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                current.eEnd = EParaEnd::Par;
                current.nRowDef = -1;
                out.push_back(std::move(current));
                current = CParagraph{};
                current.nParaFormat = paragraph.nParaFormat;
                current.eEnd = paragraph.eEnd;
                current.nRowDef = paragraph.nRowDef;
                current.nSection = paragraph.nSection;
            }
            if (lines[i].empty())
                continue;
            CRun run;
            run.nFormat = looks[h]->nFormat;
            run.nField = looks[h]->nField;
            run.sText = std::string(lines[i]);
            run.nChars = static_cast<std::uint32_t>(detail::CountChars(lines[i]));
            current.vRuns.push_back(std::move(run));
        }
    };
    std::size_t offset = 0;
    for (const CRun& run : paragraph.vRuns) {
        const std::size_t end = offset + run.nChars;
        if (run.nChars == 0) {
            if (h < spans.size() && spans[h].first == offset)
                place();
            // A run without positions strictly inside a span is dropped along with the text around
            // it; one at the span's edge is kept.
            if (!(h < spans.size() && spans[h].first < offset && offset < spans[h].second))
                current.vRuns.push_back(run);
            continue;
        }
        // Cut the run at the ranges' edges, keeping what lies outside them.
        std::size_t at = offset;
        // For a run of 10 characters and a span from 3 to 5, this keeps 0 to 3, puts out the new
        // text, skips to 5 and keeps 5 to 10.
        while (at < end) {
            if (h < spans.size() && spans[h].first <= at) {
                place();
                at = std::min(end, spans[h].second);
                // The next span comes up only when this one is used up. If the run ends first, h
                // and placed stay as they are and the next run goes on skipping.
                if (at == spans[h].second) {
                    ++h;
                    placed = false;
                }
                continue;
            }
            const std::size_t stop = h < spans.size() ? std::min(end, spans[h].first) : end;
            CRun piece = run;
            // A run no span touches is copied whole, without looking up byte offsets. A cut needs
            // them, as the text is UTF-8 and a character may take several bytes.
            if (at != offset || stop != end) {
                const std::size_t bs = detail::ByteOffset(run.sText, at - offset, run.nChars);
                const std::size_t be = detail::ByteOffset(run.sText, stop - offset, run.nChars);
                piece.sText = run.sText.substr(bs, be - bs);
                piece.nChars = static_cast<std::uint32_t>(stop - at);
            }
            current.vRuns.push_back(std::move(piece));
            at = stop;
        }
        offset = end;
    }
    out.push_back(std::move(current));
    return true;
}

// Replaces many ranges with the same text as one undo step. Ranges must not be empty, must be in
// order and must not overlap, though they may touch; otherwise it returns false before anything
// changes.
bool CEditor::ReplaceRanges(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::string_view text)
{
    if (m_bReadOnly)
        return false;
    if (ranges.empty())
        return true;
    const std::size_t length = m_doc.GetLength();
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].first >= ranges[i].second || ranges[i].second > length ||
            (i > 0 && ranges[i].first < ranges[i - 1].second))
            return false;
    // The text's lines: CR, LF or CR LF end one, as InsertText reads them.
    std::vector<std::string_view> lines;
    // Text without a line end gives one line, and empty text gives one empty line, which makes
    // this a plain deletion. "a\r\nb" gives two lines, as CR LF counts as one end.
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find_first_of("\r\n", from);
        lines.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos)
            break;
        from = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }

    CEdit edit(*this, ranges.front().first, ranges.back().second);
    // Where every range lies, read once: working from the last range back,
    // an edit never moves what comes before it.
    std::vector<std::pair<SLocation, SLocation>> where;
    where.reserve(ranges.size());
    for (const auto& range : ranges)
        where.emplace_back(m_doc.Locate(range.first), m_doc.Locate(range.second));

    // Paragraphs rewritten in place but not yet recounted: [dirtyFrom, dirtyTo).
    std::size_t dirtyFrom = SIZE_MAX, dirtyTo = 0;
    auto recount = [&]() {
        if (dirtyFrom < dirtyTo)
            m_doc.Invalidate(dirtyFrom, dirtyTo);
        dirtyFrom = SIZE_MAX;
        dirtyTo = 0;
    };
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<CParagraph> rewritten;
    // Every range inside one paragraph: the paragraphs from the first
    // range's to the last one's are made anew in one walk and put in place
    // at once, however many paragraphs the text's line ends make.
    const bool inParagraphs = std::all_of(where.begin(), where.end(), [](const auto& w) {
        return w.first.nPara == w.second.nPara;
    });
    if (inParagraphs) {
        const std::size_t first = where.front().first.nPara, last = where.back().first.nPara;
        bool done = true;
        // The index r runs along with p, so each range is met once. Paragraphs without a range are
        // copied over unchanged, and the document itself isn't touched until the whole walk has
        // worked.
        for (std::size_t p = first, r = 0; p <= last && done; ++p) {
            spans.clear();
            for (; r < where.size() && where[r].first.nPara == p; ++r)
                spans.emplace_back(where[r].first.nOffset, where[r].second.nOffset);
            if (spans.empty())
                rewritten.push_back(m_doc.m_vParas[p]);
            else
                done = RewriteParagraph(m_doc.m_vParas[p], spans, lines, rewritten);
        }
        if (done) {
            const auto at = m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(first);
            m_doc.m_vParas.erase(at, m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            // The place is worked out afresh, because erase has made the earlier iterator invalid.
            m_doc.m_vParas.insert(m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(first),
                                  std::make_move_iterator(rewritten.begin()), std::make_move_iterator(rewritten.end()));
            for (std::size_t p = first; p < first + rewritten.size(); ++p)
                m_doc.MergeRuns(p);
            // The length is read just below for the caret, so the new paragraphs have to be
            // recounted first.
            m_doc.Invalidate(first, first + rewritten.size());
            edit.Commit(ranges.back().second + m_doc.GetLength() - length);
            return true;
        }
    }
    // Else from the last range back: a paragraph's ranges in one pass where
    // the text is one line, the others through the document's edits.
    for (std::size_t i = ranges.size(); i > 0;) {
        // The ranges of one paragraph, i.e. [j, i).
        std::size_t j = i - 1;
        const std::size_t para = where[j].first.nPara;
        // Only with a single line does a paragraph stay one paragraph, so that its rewritten form
        // can simply take its place.
        if (lines.size() == 1 && where[j].second.nPara == para) {
            while (j > 0 && where[j - 1].first.nPara == para && where[j - 1].second.nPara == para)
                --j;
            spans.clear();
            for (std::size_t r = j; r < i; ++r)
                spans.emplace_back(where[r].first.nOffset, where[r].second.nOffset);
            rewritten.clear();
            if (RewriteParagraph(m_doc.m_vParas[para], spans, lines, rewritten)) {
                m_doc.m_vParas[para] = std::move(rewritten.front());
                m_doc.MergeRuns(para);
                dirtyFrom = std::min(dirtyFrom, para);
                dirtyTo = std::max(dirtyTo, para + 1);
                i = j;
                continue;
            }
            // RewriteParagraph refused, so just the last range takes the longer way. The earlier
            // ones in this paragraph are tried again together in the next round, their places
            // still valid.
            j = i - 1;
        }
        // The document's edits need its positions, so the paragraphs
        // changed so far are recounted first.
        recount();
        ReplaceText(ranges[j].first, ranges[j].second, text);
        i = j;
    }
    recount();
    // Nothing after the last range moved: its new text ends where that
    // range ended, moved by what the whole text grew or shrank.
    edit.Commit(ranges.back().second + m_doc.GetLength() - length);
    return true;
}

// Swaps the step's paragraphs with those in the document, so the same step serves undo and then
// redo. A step holding 1 paragraph with a count of 3 afterwards holds those 3 with a count of 1.
// The document must be just as the step left it, which the order of the two lists keeps.
void CEditor::Apply(SStep& step)
{
    auto first = m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(step.nFirstPara);
    NoteChange(SChange{false, step.nFirstPara, step.nCount, step.vParas.size(), 0});
    std::vector<CParagraph> current(std::make_move_iterator(first),
                                    std::make_move_iterator(first + static_cast<std::ptrdiff_t>(step.nCount)));
    m_doc.m_vParas.erase(first, first + static_cast<std::ptrdiff_t>(step.nCount));
    m_doc.m_vParas.insert(m_doc.m_vParas.begin() + static_cast<std::ptrdiff_t>(step.nFirstPara),
                          std::make_move_iterator(step.vParas.begin()), std::make_move_iterator(step.vParas.end()));
    // The count has to be taken before vParas is overwritten: it is the number of paragraphs just
    // put into the document. They were moved from, but the vector's size is still the same.
    step.nCount = step.vParas.size();
    step.vParas = std::move(current);
    m_doc.Invalidate(step.nFirstPara, step.nFirstPara + step.nCount);
}

// Takes back the newest step and hands it to the redo list. The document counts as modified
// afterwards, even if it is back to how it began.
bool CEditor::Undo()
{
    if (m_vUndo.empty() || m_bReadOnly)
        return false;
    SStep step = std::move(m_vUndo.back());
    m_vUndo.pop_back();
    Apply(step);
    SetCaret(step.nCaretBefore);
    m_vRedo.push_back(std::move(step));
    Changed();
    return true;
}

bool CEditor::Redo()
{
    if (m_vRedo.empty() || m_bReadOnly)
        return false;
    SStep step = std::move(m_vRedo.back());
    m_vRedo.pop_back();
    Apply(step);
    SetCaret(step.nCaretAfter);
    // Typing after a redo starts a new step and isn't joined to the redone one.
    step.bTyping = false;
    // The step limit needs no check here: only Commit adds to the total of both lists, and it
    // empties the redo list first.
    m_vUndo.push_back(std::move(step));
    Changed();
    return true;
}

}  // namespace ter
