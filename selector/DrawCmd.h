// CDrawCmd and CDrawCmdArray: how a Selector row looks, as a list of
// drawing commands built once from its item and walked by the painter. A
// command holds one value: a whole number, a colour, a pair of a signed
// length and a second number, a text it owns, or an icon it owns. The
// painter writes where each command began and ended; hit testing reads it.
#pragma once

#include "platform/gdi/gdi.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class CDrawCmd {
public:
    enum Code : std::uint8_t {
        DCC_NONE = 0,
        DCC_STRING = 1,
        DCC_LABEL = 2,
        DCC_COLOR = 3,
        DCC_DEFAULT_COLOR = 4,
        DCC_BITMAP = 5,
        DCC_ICON = 7,
        DCC_SPACE = 8,
        DCC_ATTRIBUTES = 9,
        DCC_CAPTION_BEGIN = 10,
        DCC_CAPTION_END = 11,
        DCC_CELL_BEGIN = 12,
        DCC_CELL_END = 13,
        DCC_COLUMN_LINE = 14,
        DCC_LINE = 15,
        DCC_BOTTOM_LINE_BEGIN = 16,
        DCC_BOTTOM_LINE_END = 17,
        DCC_TOP_LINE_BEGIN = 18,
        DCC_TOP_LINE_END = 19,
        DCC_NUMBER_BEGIN = 20,
        DCC_NUMBER_END = 21,
        DCC_SELECT_BEGIN = 22,
        DCC_SELECT_END = 23,
        DCC_HOTSPOT = 26,
        DCC_CENTER = 27,
    };
    static constexpr std::uint16_t kUnpainted = 0xFFFF;

    struct Pair {
        std::int16_t length;
        std::uint16_t second;
    };
    // An icon the command destroys with itself.
    struct OwnedIcon {
        HICON icon = nullptr;
    };

    CDrawCmd(Code code, long value) : cmdCode(code), m_value(value) {}
    CDrawCmd(Code code, Pair pair) : cmdCode(code), m_value(pair) {}
    CDrawCmd(Code code, std::string text) : cmdCode(code), m_value(std::move(text)) {}
    CDrawCmd(Code code, OwnedIcon icon) : cmdCode(code), m_value(icon) {}
    ~CDrawCmd();
    CDrawCmd(const CDrawCmd&) = delete;
    CDrawCmd& operator=(const CDrawCmd&) = delete;
    CDrawCmd(CDrawCmd&& other) noexcept;
    CDrawCmd& operator=(CDrawCmd&& other) noexcept;

    // The whole number (a colour, pixels, an icon number, attribute bits);
    // 0 for a command holding something else.
    long GetValue() const;
    Pair GetPair() const;
    const std::string& GetText() const;
    HICON GetIcon() const;
    bool IsTextKind() const { return IsTextCode(cmdCode); }
    static bool IsTextCode(Code code) { return code == DCC_STRING || code == DCC_LABEL || code == DCC_HOTSPOT; }

    std::uint16_t startX = kUnpainted;
    std::uint16_t endX = kUnpainted;
    Code cmdCode;

private:
    std::variant<long, Pair, std::string, OwnedIcon> m_value;
};

class CDrawCmdArray {
public:
    int Add(CDrawCmd::Code code, long value = 0);
    int Add(CDrawCmd::Code code, std::int16_t length, std::uint16_t second);
    int AddColor(COLORREF color) { return Add(CDrawCmd::DCC_COLOR, static_cast<long>(color)); }
    // Takes the icon; it is destroyed with the command.
    int AddIcon(HICON icon);
    // Only the text kinds; any other raises CQBXException.
    int AddText(CDrawCmd::Code code, const std::string& text);
    void RemoveAll();

    int GetSize() const { return static_cast<int>(m_cmds.size()); }
    bool IsEmpty() const { return m_cmds.empty(); }
    // An index out of range raises std::invalid_argument.
    CDrawCmd& operator[](int i);
    const CDrawCmd& operator[](int i) const;
    auto begin() { return m_cmds.begin(); }
    auto end() { return m_cmds.end(); }
    auto begin() const { return m_cmds.begin(); }
    auto end() const { return m_cmds.end(); }

private:
    std::vector<CDrawCmd> m_cmds;
};
