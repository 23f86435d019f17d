// CCaptionInfo: the caption of an item: its text, its colour (0 to 15, 16 =
// none) and its style bits. The text doubles as a row of cells separated by
// TAB characters, cell 0 before the first TAB; the cell operations insert,
// replace, delete, join and swap cells. Every change is reported to the
// owner: 8 text, 9 colour, 10 to 15 bold, italic, underline, strikeout,
// subscript, superscript. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/Flags.h"
#include "corestore/tree/OurColor.h"

#include <string>

class CQBXStreamHelper;

class CCaptionInfo : public CContent {
public:
    // Style constants (group 5).
    static constexpr unsigned long kBold = 0x5000001;
    static constexpr unsigned long kItalic = 0x5000002;
    static constexpr unsigned long kUnderline = 0x5000004;
    static constexpr unsigned long kStrikeout = 0x5000008;
    static constexpr unsigned long kSubscript = 0x5000010;
    static constexpr unsigned long kSuperscript = 0x5000020;

    // Empty text, colour 16, no styles, no owner.
    CCaptionInfo() = default;
    // Everything, the owner included.
    CCaptionInfo(const CCaptionInfo& other) = default;
    // Colour, text and style word; the owner stays; nothing is reported.
    CCaptionInfo& operator=(const CCaptionInfo& other);
    // Colour, text (exactly) and style word.
    bool operator==(const CCaptionInfo& other) const;
    bool operator!=(const CCaptionInfo& other) const { return !(*this == other); }

    int GetContentKind() const override { return 2; }

    const std::string& GetCaption() const { return m_csCaption; }
    // False when the text is the same; else stores it, reports 8, true.
    bool SetCaption(const std::string& text);
    bool SetCaption(std::string&& text);

    OURCOLOR GetCaptionColor() const { return m_Color; }
    // A value outside 0 to 15 becomes 16. False when unchanged; else stores
    // it, reports 9, true.
    bool SetCaptionColor(OURCOLOR color);

    bool IsBold() const { return IsStyle(kBold); }
    bool IsItalic() const { return IsStyle(kItalic); }
    bool IsUnderline() const { return IsStyle(kUnderline); }
    bool IsStrikeout() const { return IsStyle(kStrikeout); }
    bool IsSubscript() const { return IsStyle(kSubscript); }
    bool IsSuperscript() const { return IsStyle(kSuperscript); }
    // Each: false when the bit already has the value; else sets or clears
    // it, reports the style's number and answers true.
    bool SetBold(bool on) { return SetStyle(kBold, on, QN_CAPTION_BOLD); }
    bool SetItalic(bool on) { return SetStyle(kItalic, on, QN_CAPTION_ITALIC); }
    bool SetUnderline(bool on) { return SetStyle(kUnderline, on, QN_CAPTION_UNDERLINE); }
    bool SetStrikeout(bool on) { return SetStyle(kStrikeout, on, QN_CAPTION_STRIKEOUT); }
    bool SetSubscript(bool on) { return SetStyle(kSubscript, on, QN_CAPTION_SUBSCRIPT); }
    bool SetSuperscript(bool on) { return SetStyle(kSuperscript, on, QN_CAPTION_SUPERSCRIPT); }

    const CCaptionInfoFlags& GetFlags() const { return m_Flags; }
    // Takes the other word unchecked and silently.
    void SetFlags(const CCaptionInfoFlags& flags) { m_Flags = flags.GetFlags(); }

    // The cell's text; empty when the caption has fewer cells.
    std::string GetCell(int cell) const;
    // Replaces cell n; a missing cell is made by appending TABs, unless the
    // text is empty and bEvenIfEmpty is false. An empty cell set to an empty
    // text changes nothing. True when the working text was changed; stored
    // and reported (8) only when it differs.
    bool SetCell(int cell, const std::string& text, bool bEvenIfEmpty);
    // Inserts the text and a TAB where cell n begins (n < 0: at the start);
    // a missing cell is appended as by SetCell.
    bool InsertCell(int cell, const std::string& text, bool bEvenIfEmpty);
    // Removes the cell's characters and, with the separator, the TAB after
    // cell 0 or the TAB before any other. True when the caption changed.
    bool DeleteCell(int cell, bool bWithSeparator);
    // Removes the s-th TAB (from 0), or with bWithSpace turns it into a
    // blank when neither neighbour is a blank and both exist. False when the
    // text is empty or has no such TAB.
    bool JoinCells(int separator, bool bWithSpace);
    // Exchanges cells n and n + 1; when cell n is the last, it moves behind
    // an empty cell. True when the caption changed.
    bool SwapCells(int cell);

    // The stored record: uint32 style word, int32 colour, the text. Load
    // takes the values as they are, with no check and no report.
    void Save(CQBXStreamHelper& sh) const;
    void Load(CQBXStreamHelper& sh);

    // The allocated length of the text, with the object's size when asked.
    unsigned GetMemSizeEstimate(bool bWithObject) const;
    // The stored size: the text's length + 4, + 24.
    unsigned GetDiskSizeEstimate() const;

private:
    bool IsStyle(unsigned long flag) const { return (m_Flags.GetFlags() & (flag & 0xFFFFFFul)) != 0; }
    bool SetStyle(unsigned long flag, bool on, QBX_NOTIFICATION notification);
    // Stores the text and reports 8 when it differs from the stored one.
    void StoreText(const std::string& text);

    OURCOLOR m_Color = OC_DEFAULT;
    std::string m_csCaption;
    CCaptionInfoFlags m_Flags;
};
