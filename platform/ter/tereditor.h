// The editing engine of the editor library: a document with a caret and a
// selection, edits that can be undone and redone (typing merges into one
// step), search and replace, and a modified flag. Positions, lines and
// columns are the document's (terdocument.h). It knows no window and no
// toolkit; the window calls of ter.h and a view drive it. One thread at a
// time.
#pragma once

#include "platform/ter/terdocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ter {

// Search flags, as the callers pass them.
enum : std::uint32_t {
    SRCH_CASE = 0x1,      // letter case must match
    SRCH_SEARCH = 0x2,    // find (without SRCH_UP: forward)
    SRCH_REPLACE = 0x4,   // replace the range start..end
    SRCH_WORD = 0x8,      // whole words only
    SRCH_UP = 0x80,       // find backward
};

// Compares texts without regard to letter case (ASCII, Latin, Greek and
// Cyrillic letters), character by character.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

class CEditor {
public:
    CEditor();

    const CDocument& GetDocument() const { return m_doc; }
    // Direct access for readers and writers; an edit made through it is not
    // undoable and must be followed by Reset. A view lays everything out
    // again after it.
    CDocument& GetDocumentForUpdate()
    {
        NoteChange(SChange{});
        return m_doc;
    }
    // The document for adding looks, fonts and colours that an edit will
    // use; its text and runs must not change through it.
    CDocument& GetDocumentForLooks() { return m_doc; }
    // Takes a new document: caret at 0, no selection, no undo, not modified.
    void SetDocument(CDocument doc);
    void Reset();

    // Caret and selection, as absolute positions (clamped to the text).
    std::size_t GetCaret() const { return m_nCaret; }
    void SetCaret(std::size_t pos);
    void Select(std::size_t anchor, std::size_t caret);
    bool HasSelection() const { return m_nAnchor != m_nCaret; }
    // from <= to; equal when there is no selection.
    void GetSelection(std::size_t& from, std::size_t& to) const;
    void ClearSelection() { m_nAnchor = m_nCaret; }

    // Edits: each is one step of undo; the caret ends after what was put in.
    // They do nothing (and give false) in a read-only editor.
    // The text takes the look of the given font id, or with -1 the look of
    // the text before the position.
    bool InsertText(std::size_t pos, std::string_view utf8, long long fontId = -1);
    // Replaces the selection (or types at the caret); typed characters in a
    // row make one undo step.
    bool TypeText(std::string_view utf8);
    // RTF (or plain text when the bytes are not RTF) at a position.
    bool InsertRtf(std::size_t pos, std::string_view rtf);
    bool DeleteRange(std::size_t from, std::size_t to);
    bool DeleteSelection();
    // A table of empty cells of even widths across the text's width, before
    // the paragraph of the position (which is split there first); the caret
    // goes into its first cell. Not inside a table, and not more than
    // kMaxTableRows rows of kMaxTableColumns cells.
    static constexpr int kMaxTableRows = 1000;
    static constexpr int kMaxTableColumns = 63;
    bool InsertTable(std::size_t pos, int rows, int columns);
    // A page break before the paragraph of the position, which is split
    // there first; the caret goes to the new page's start. A paragraph
    // property rather than a character, since other readers drop a page
    // character that follows a table.
    bool InsertPageBreak(std::size_t pos);
    // Objects: the new object's id (above 0), 0 in a read-only editor.
    std::uint32_t InsertObject(std::size_t pos, CEmbeddedObject object);
    // Character formats of a range.
    bool SetStyle(std::size_t from, std::size_t to, std::uint32_t bits, bool on);
    // Style bits set with no selection are the look of what is typed next
    // at the caret, until the caret moves or the text changes.
    void SetTypingStyle(std::uint32_t bits, bool on);
    // The format typed text takes at the caret.
    std::uint32_t GetTypingFormat() const;
    bool SetFontFace(std::size_t from, std::size_t to, const std::string& face);
    bool SetPointSize(std::size_t from, std::size_t to, int points);
    bool SetColor(std::size_t from, std::size_t to, COLORREF color);
    // The background colour of a range's characters.
    bool SetBackColor(std::size_t from, std::size_t to, COLORREF color);
    // Applies a change to the character formats of from..to (objects keep
    // theirs) as one step of undo.
    bool ChangeCharacters(std::size_t from, std::size_t to, const std::function<void(CCharFormat&)>& change);
    // Gives each text character of from..to the character map returns for
    // it (position, character), one for one: objects, paragraph ends and
    // what is kept verbatim stay, and so does every format. One step of
    // undo; false (no step) when no character changed.
    bool ChangeLetters(std::size_t from, std::size_t to, const std::function<char32_t(std::size_t, char32_t)>& map);
    // Applies a change to the paragraph formats of the paragraphs that hold
    // from..to, as one step of undo.
    bool ChangeParagraphs(std::size_t from, std::size_t to, const std::function<void(CParaFormat&)>& change);
    // Changes an object's size or file path. Not an undo step: the object
    // keeps its id, which callers hold. Marks the text modified.
    bool ChangeObject(std::uint32_t id, const std::function<void(CEmbeddedObject&)>& change);

    // The position of the object with an id; false when it is not in the text.
    bool FindObject(std::uint32_t id, std::size_t& pos) const;

    // Finds text that holds no line end, from start (SRCH_UP: the last hit
    // that begins before start); the hit's position or -1.
    long long Find(std::string_view text, std::size_t start, std::uint32_t flags) const;
    // Replaces from..to (to excluded) by text in the look of the first
    // replaced character.
    bool Replace(std::size_t from, std::size_t to, std::string_view text);
    // Replaces each range (ascending, not overlapping, from..to with to
    // excluded) by text as Replace would, as one step of undo; the caret
    // ends after the last range's new text. Ranges inside one paragraph are
    // rewritten in one pass over it, so that a thousand hits cost no more
    // than one walk of the text.
    bool ReplaceRanges(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::string_view text);

    // Tracked changes. While tracking is on (the text's own \revisions
    // word), what is put in is marked inserted and what is taken out is
    // marked deleted instead of going, by the author (the account's full
    // name unless set) at the clock's time; text put in by the author and
    // taken out again goes. Paragraph ends are not marked themselves: a
    // change takes in those between two of its characters. Replace and
    // ReplaceRanges are not tracked.
    bool IsTrackingChanges() const { return m_doc.m_format.bRevisions; }
    // Not a step of undo; the text is modified.
    void SetTrackChanges(bool on);
    void SetRevisionAuthor(std::string name) { m_sRevAuthor = std::move(name); }
    const std::string& GetRevisionAuthor() const { return m_sRevAuthor; }
    // Selects the first change after the caret (or the selection's end), or
    // the last one before the caret (or the selection's start); false when
    // there is none that way.
    bool SelectNextRevision(bool forward);
    // Accepts or rejects the changes that touch from..to, or with from == to
    // the change that holds from, else the next one; all changes with
    // bAll. One step of undo; false (nothing done) when there is none.
    bool ResolveRevisions(std::size_t from, std::size_t to, bool accept, bool bAll = false);

    bool CanUndo() const { return !m_vUndo.empty(); }
    bool CanRedo() const { return !m_vRedo.empty(); }
    bool Undo();
    bool Redo();

    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified) { m_bModified = modified; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

    // Called after every change of the text (edits, undo, redo).
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }
    const std::function<void()>& GetChangeHandler() const { return m_onChange; }

    // Which paragraphs the last change replaced, so that a view lays out only
    // those: nOldCount paragraphs from nFirst stood there before, nNewCount
    // stand there now. bAll when the change cannot be bounded (a new
    // document, direct access). The revision goes up with every change.
    struct SChange {
        bool bAll = true;
        std::size_t nFirst = 0;
        std::size_t nOldCount = 0;
        std::size_t nNewCount = 0;
        std::uint64_t nRevision = 0;
    };
    const SChange& GetLastChange() const { return m_lastChange; }
    std::uint64_t GetRevision() const { return m_lastChange.nRevision; }

private:
    struct SStep {
        std::size_t nFirstPara = 0;
        std::vector<CParagraph> vParas;   // what stood there before
        std::size_t nCount = 0;           // how many paragraphs stand there now
        std::size_t nCaretBefore = 0;
        std::size_t nCaretAfter = 0;
        bool bTyping = false;
    };

    // Brackets an edit of the paragraphs that hold from..to.
    class CEdit;

    void Changed();
    void Apply(SStep& step);
    // Replace's edit of the document, without the undo step; the number of
    // positions put in.
    std::size_t ReplaceText(std::size_t from, std::size_t to, std::string_view text);
    // ReplaceRanges' rewrite of one paragraph, given its ranges as offsets
    // and the new text's lines: the paragraphs it becomes go to out. False
    // (out untouched) where the one pass cannot stand for Replace.
    static bool RewriteParagraph(const CParagraph& paragraph,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                                 const std::vector<std::string_view>& lines, std::vector<CParagraph>& out);
    // After an insertion of from..to: marked inserted while tracking;
    // otherwise typed text leaves the marks of the text it joins
    // (bKeepMarks: marks that came with the text stay).
    void MarkInserted(std::size_t from, std::size_t to, bool bKeepMarks);
    // The look of a change by the author, now.
    void MarkChange(CCharFormat& format, std::uint8_t kind);
    void NoteChange(SChange change)
    {
        change.nRevision = m_lastChange.nRevision + 1;
        m_lastChange = change;
    }

    CDocument m_doc;
    std::size_t m_nCaret = 0;
    std::size_t m_nAnchor = 0;
    std::vector<SStep> m_vUndo;
    std::vector<SStep> m_vRedo;
    bool m_bModified = false;
    bool m_bReadOnly = false;
    std::function<void()> m_onChange;
    SChange m_lastChange;
    std::string m_sRevAuthor;
    // The look SetTypingStyle chose, for the caret and revision it was
    // chosen at.
    bool m_bTypingFormat = false;
    std::uint32_t m_nTypingFormat = 0;
    std::size_t m_nTypingCaret = 0;
    std::uint64_t m_nTypingRevision = 0;
};

}  // namespace ter
