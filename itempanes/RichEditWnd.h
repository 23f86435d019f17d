// CRichEditWnd: the small rich-text field of header fields, recipient boxes
// and a report's subject, on the field-mode control. A link keeps its target
// in the text, in a hidden block behind the first character the user sees:
//
//     D0 "{{1{" target "|" N "}1}}" D0 rest-of-D
//
// with N the length of the whole link ("%5d") and the part from the open
// marker to the second D0 hidden; the whole link is protected, underlined
// and blue. Only the window makes such blocks: markers count only where they
// are hidden and protected, so text from outside that holds them stays text,
// and a block that does not parse is text too. Three seconds after the last
// change web and mail addresses become links; the caret, Backspace and
// Delete treat a link as one unit; a copy gives other programs HYPERLINK
// fields. User-interface thread only.
#pragma once

#include "platform/richedit/richedit.h"

#include <string>
#include <string_view>

namespace richlinks {

constexpr std::u32string_view kOpenMarker = U"{{1{";
constexpr std::u32string_view kCloseMarker = U"}1}}";
// The longest link a block can count in its five digits.
constexpr std::size_t kMaxLinkLength = 99999;

// The block of a link (the target stands in for an empty visible text);
// empty when the target is empty or the link too long to count.
std::u32string BuildLink(std::u32string_view visible, std::u32string_view target);
// Finds the first whole block at or after from: its start (the character
// before the open marker, or the marker itself at the text's start) and its
// end (start + N). A block whose close marker or count is missing or
// wrong, or that runs past the text, ends the search: false.
bool FindLink(std::u32string_view text, std::size_t from, std::size_t& start, std::size_t& end);
// The first link's target and visible text; false without one.
bool ParseLink(std::u32string_view text, std::u32string& target, std::u32string& visible, std::size_t& start,
               std::size_t& end);
// The text with every block replaced by its visible text.
std::u32string RemoveLinks(std::u32string_view text);

std::u32string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

}  // namespace richlinks

class CRichEditWnd : public CRichEditCtrl {
public:
    static constexpr UINT_PTR kDetectTimer = 1;
    static constexpr UINT kDetectDelayMs = 3000;
    static constexpr long kBulletIndent = 360;

    CRichEditWnd();
    ~CRichEditWnd() override;

    // ---- links ----
    // Puts a link at the end of the text, the caret after it.
    void AppendLink(const std::string& visible, const std::string& target);
    // Puts plain text at the end (no undo step), the caret after it.
    void AppendText(const std::string& text);
    void ClearAll();
    // Replaces start..end by a link (its block hidden, the whole protected,
    // underlined and blue) and selects it; false when the link cannot be
    // made.
    bool InsertLink(long start, long end, const std::string& target, const std::string& visible);
    // Whether a..b lies in, or overlaps, links made by the window; out gets
    // the link (a caret strictly inside one), or the span from the first to
    // the last overlapped link.
    bool IsInLink(long a, long b, CHARRANGE* out = nullptr) const;
    // Whether a..b holds exactly one link.
    bool IsSingleLink(long a, long b) const;
    // The target and visible text of the link that holds a position.
    bool GetLinkAt(long pos, std::string& target, std::string& visible, CHARRANGE* range = nullptr) const;
    // Opens a link's target through the opener: web and mail addresses only
    // (mail with "mailto:"), never a file or a program.
    static bool OpenLink(const std::string& target);
    // The number of links in the text.
    int CountLinks() const;
    // The next link the window made that starts at or after from in text
    // (the whole text, hidden blocks included): its target, its visible
    // text, where it starts and the position behind it. False without one.
    bool ParseHiddenLink(const std::u32string& text, std::size_t from, std::u32string& target,
                         std::u32string& visible, std::size_t& start, std::size_t& end) const;
    // Edits the link at the selection through the edit-hyperlink dialog
    // (recipient mode asks for a recipient); true when it changed.
    bool EditHyperlink(bool recipientMode = false);

    // The field's text as its owner reads and writes it: by default the
    // whole text; a field that shows its text in another form (an address
    // line) replaces both.
    using CRichEditCtrl::GetText;
    virtual void GetText(std::string& text) const { text = CRichEditCtrl::GetText(); }
    virtual void SetText(const std::string& text) { CRichEditCtrl::SetText(text); }

    // The window's own detection (on by default).
    void SetNoUrlDetect(bool noDetect) { m_bDetect = !noDetect; }
    bool IsDetecting() const { return m_bDetect; }
    // Runs a pending detection now (as the timer would).
    void DetectLinks();

    // ---- text as RTF through the stream buffer ----
    std::string GetSelectionRtfThroughBuffer(std::size_t* blockSize = nullptr);
    bool ReplaceSelectionRtf(const std::string& rtf);

    // Undo and redo that take back or make again a link insertion whole.
    BOOL UndoGrouped();
    BOOL RedoGrouped();

    // The default look the window gives its text: 10 points of "Times New
    // Roman", automatic colours.
    static CHARFORMAT2 DefaultCharFormat();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnChange() override;
    void BuildClipboardData(std::string& rtf, std::string& text) const override;

    // The selection-change rules for a link: the range set instead of a..b.
    LRESULT OnSelChange(const SELCHANGE& change);
    LRESULT OnProtected(const ENPROTECTED& protect);

private:
    // The blocks the window made in the text from line a's start to line
    // b's end: positions relative to offset.
    std::u32string LinesText(long a, long b, long& offset) const;
    bool IsWindowMarker(long pos) const;
    bool FindWindowLink(const std::u32string& text, long offset, std::size_t from, std::size_t& start,
                        std::size_t& end) const;

    bool m_bDetect = true;
    bool m_bChanged = false;
    bool m_bTimer = false;
    bool m_bInternal = false;
    UINT m_nLastKey = 0;
    bool m_bKeyDown = false;
    CHARRANGE m_pressedLink{-1, -1};
    // The link insertion that one undo or redo takes whole: the engine's
    // revision right after it and its number of steps.
    std::uint64_t m_nGroupRevision = 0;
    int m_nGroupSteps = 0;
    bool m_bGroupUndone = false;
};
