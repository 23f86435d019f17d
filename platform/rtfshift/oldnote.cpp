/*
 * Converts the old note format, plain bytes with embedded commands, to RTF and back. On the way
 * out, COldToRTF::Convert translates commands into RTF formatting and also stores their exact
 * bytes in hidden \oldcmd groups. On the way in, ImportOldText walks the tokens with a stack of
 * group states and feeds COldTextBuilder, which restores the stored commands and makes new font
 * commands only where the formatting differs from the last one written. Both directions must agree
 * on the group names, the colour table's order and the command layout.
 */
#include "platform/rtfshift/oldnote.h"

#include "platform/rtfshift/codepages.h"
#include "platform/rtfshift/rtftokenizer.h"
#include "platform/rtfshift/rtfwriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <cstdio>

namespace rtf_shift {

using namespace old_note;

namespace {

constexpr std::size_t kFontFixed = 7;
constexpr std::size_t kColorAt = 2;
constexpr std::size_t kStyleAt = 3;

// The old program's 16 colours, in letter order.
constexpr COLORREF kOldColors[CFontCmd::kColors] = {
    RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
};

// A COLORREF holds red in its lowest byte, then green, then blue. The semicolon ends the table
// entry.
void WriteColor(CRtfWriter& w, COLORREF c)
{
    w.Word("red", c & 0xFF);
    w.Word("green", (c >> 8) & 0xFF);
    w.Word("blue", (c >> 16) & 0xFF);
    w.Raw(";");
}

void WriteText(CRtfWriter& w, std::string_view bytes, int codePage)
{
    // UTF-8 text needs no conversion; other pages are decoded first, so the writer gets UTF-8
    // either way.
    if (codePage == kUtf8CodePage) {
        w.Text(bytes, kDefaultCodePage);
        return;
    }
    std::string utf8;
    DecodeCodePage(codePage, bytes, utf8);
    w.Text(utf8, kDefaultCodePage);
}

// Keeps a command's bytes where readers skip them.
void WriteKept(CRtfWriter& w, std::string_view cmd)
{
    // ImportOldText recognises exactly this group, star included, and turns the hexadecimal digits
    // back into the command.
    w.Open();
    w.Star();
    w.Word("oldcmd");
    w.Hex(cmd);
    w.Close();
}

// Reads four bytes as a little-endian number whatever the machine's byte order: 10 01 00 00 gives
// 0x110, or 272. The caller must make sure that at + 4 lies within bytes.
std::int32_t Int32At(std::string_view bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(v);
}

// An OLE object as an embedded object of RTF: its data and, as its result,
// its picture. Nothing for a picture without a whole header.
void WriteOleObject(CRtfWriter& w, const AttachmentInfo& info)
{
    constexpr std::size_t kInfoHeader = 40;
    // 1440 twips to the inch at 96 pixels to the inch, so a picture 100 pixels wide becomes 1500
    // twips.
    constexpr int kTwipsPerPixel = 15;
    if (info.sPicture.size() < kInfoHeader)
        return;
    // The picture starts with a bitmap info header, which holds the width at offset 4 and the
    // height at offset 8. The size test above makes both reads valid.
    const std::int32_t width = Int32At(info.sPicture, 4);
    const std::int32_t height = Int32At(info.sPicture, 8);
    if (width <= 0 || height == 0)
        return;
    // A negative height marks a bitmap stored from the top row down; RTF gets the plain row count.
    // Widening before the negation keeps the lowest 32-bit value from overflowing.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    w.Open();
    w.Word("object");
    w.Word("objemb");
    w.Word("objw", static_cast<std::int64_t>(width) * kTwipsPerPixel);
    w.Word("objh", rows * kTwipsPerPixel);
    w.Open();
    w.Star();
    w.Word("objdata");
    w.Hex(info.sData);
    w.Close();
    w.Open();
    // Readers that cannot run the object show this group, which holds the picture.
    w.Word("result");
    w.Open();
    w.Word("pict");
    w.Word("dibitmap", 0);
    w.Word("picw", width);
    w.Word("pich", rows);
    w.Word("picwgoal", static_cast<std::int64_t>(width) * kTwipsPerPixel);
    w.Word("pichgoal", rows * kTwipsPerPixel);
    w.Hex(info.sPicture);
    w.Close();
    w.Close();
    w.Close();
}

}  // namespace

// Gives the number of bytes from the command's first byte through its end mark, or 0 when no
// command starts at that position. A command without an end mark stops before a NUL or at the end
// of the text, so the result never reaches past text.
std::size_t OldCommandLength(std::string_view text, std::size_t at)
{
    if (at >= text.size() || text[at] != kBegin)
        return 0;
    std::size_t from = at + 1;
    // Attachment commands have a fixed length and are not searched for an end mark. One cut short
    // by the end of the text goes to the search below.
    if (from < text.size() && text[from] == 'A' && at + CAttachmentCmd::CmdLength <= text.size())
        return CAttachmentCmd::CmdLength;
    if (from < text.size() && text[from] == 'F')
        from = std::min(text.size(), at + kFontFixed);
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == kEnd)
            return i + 1 - at;
        if (text[i] == '\0')
            return i - at;
    }
    return text.size() - at;
}

std::string CAttachmentCmd::Make(int id)
{
    // The command has room for two digits, so other numbers give an empty string.
    if (id < 1 || id > 99)
        return {};
    char buf[CmdLength + 1];
    std::snprintf(buf, sizeof buf, lpszFormat, id);
    return std::string(buf, CmdLength);
}

// Returns 0 when the text does not begin with a whole attachment command with two digits in it.
// With '4' and '2' at the index position the result is 42. Text after the command is ignored.
int CAttachmentCmd::ParseId(std::string_view text)
{
    if (text.size() < static_cast<std::size_t>(CmdLength) || text[0] != kBegin || text[1] != 'A'
        || text[posEnd] != kEnd)
        return 0;
    char hi = text[posIndex];
    char lo = text[posIndex + 1];
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
        return 0;
    return (hi - '0') * 10 + (lo - '0');
}

void CFontCmd::SetColor(char letter, int)
{
    // Colours are the letters 'A' to 'P'. Anything else is stored as '0', which ColorIndex reads
    // back as -1, the default colour.
    m_sCmd[kColorAt] = (letter >= 'A' && letter < 'A' + kColors) ? letter : '0';
}

void CFontCmd::SetStyle(int bit, bool on)
{
    unsigned char style = static_cast<unsigned char>(m_sCmd[kStyleAt]);
    style = static_cast<unsigned char>(on ? (style | bit) : (style & ~bit));
    // Bit 0x40 is set in every case, so a command with no style holds '@' and not a NUL byte.
    // Style masks the bit away when it reads the flags.
    m_sCmd[kStyleAt] = static_cast<char>(style | 0x40);
}

// Resets just the attributes named in mask and leaves the others as they are in the command.
void CFontCmd::SetDefault(unsigned mask)
{
    if (mask & kColor)
        SetColor('0', 0);
    if (mask & kBold)
        SetBold(false);
    if (mask & kUnderline)
        SetUnderline(false);
    if (mask & kItalic)
        SetItalic(false);
}

// Returns 0 for 'A' up to 15 for 'P', and -1 for the default colour or a command too short to hold
// one.
int CFontCmd::ColorIndex(std::string_view cmd)
{
    if (cmd.size() <= kColorAt)
        return -1;
    char c = cmd[kColorAt];
    return (c >= 'A' && c < 'A' + kColors) ? c - 'A' : -1;
}

int CFontCmd::Style(std::string_view cmd)
{
    return cmd.size() > kStyleAt ? static_cast<unsigned char>(cmd[kStyleAt]) & 0x07 : 0;
}

COLORREF CFontCmd::ColorOf(int index)
{
    // An index outside the table, such as the -1 for the default colour, gives black.
    return index >= 0 && index < kColors ? kOldColors[index] : 0;
}

void CLayoutCmd::SetLeftMargin(std::string_view text)
{
    std::string margin;
    for (char c : text) {
        // Keeps digits and points and drops the rest, so "12.5 mm" becomes "12.5". The number
        // itself is not checked.
        if ((c >= '0' && c <= '9') || c == '.')
            margin.push_back(c);
    }
    if (margin.empty())
        margin = "0";
    m_sCmd = std::string("\x01" "LM") + margin + kEnd;
}

// Splits a comment command into its type, hidden data and visible text. A negative length means
// that at points to NUL-terminated text and the command's own length is to be found. Anything that
// is not a comment command returns before a member is assigned here.
CCommentCmd::CCommentCmd(const char* at, int length)
{
    std::string_view cmd(at, length < 0 ? OldCommandLength(std::string_view(at), 0) : std::size_t(length));
    if (cmd.size() < 2 || cmd[0] != kBegin || cmd[1] != 'C')
        return;
    // The end mark must go first, or it would become the last character of the visible or hidden
    // text.
    if (!cmd.empty() && cmd.back() == kEnd)
        cmd.remove_suffix(1);
    m_cType = cmd.size() > static_cast<std::size_t>(idxType) ? cmd[idxType] : 0;
    std::string_view body = cmd.size() > 4 ? cmd.substr(4) : std::string_view();
    std::size_t split = body.find(kCommentSplit);
    // Type 'N' has its visible text in front of the separator; what follows is not kept. In other
    // types the hidden data comes first and the visible text after it, and without a separator the
    // whole body is hidden.
    if (m_cType == 'N') {
        m_sVisible.assign(body.substr(0, split));
        return;
    }
    if (split != std::string_view::npos) {
        m_sHidden.assign(body.substr(0, split));
        m_sVisible.assign(body.substr(split + 1));
    } else {
        m_sHidden.assign(body);
    }
}

std::string CCommentCmd::GetDescription(int index) const
{
    return index == 1 ? m_sVisible : std::string();
}

// The hidden data is a list of fields separated by tabs, counted from 0: for "a", tab, "b", index
// 1 gives "b". An index past the last field gives an empty string.
std::string CCommentCmd::GetData(int index) const
{
    std::size_t from = 0;
    for (int i = 0; i < index; ++i) {
        from = m_sHidden.find('\t', from);
        if (from == std::string::npos)
            return {};
        ++from;
    }
    // When no tab follows, the count is larger than what remains, and substr stops at the end of
    // the data.
    return m_sHidden.substr(from, m_sHidden.find('\t', from) - from);
}

HRESULT COldToRTF::Convert(std::string_view oldText, const LOGFONT* font)
{
    m_Attachments.clear();
    CRtfWriter w;
    w.Reserve(oldText.size() + oldText.size() / 4 + 512);
    WriteDocumentStart(w, font);
    w.Open();
    w.Word("colortbl");
    // An empty entry 0 stands for the default colour, so old colour n is entry n + 1.
    w.Raw(";");
    for (COLORREF c : kOldColors)
        WriteColor(w, c);
    // Comes after the 16 fixed colours so that their numbers stay the same with or without a
    // background.
    if (m_bBackground)
        WriteColor(w, m_crBackground);
    w.Close();
    if (m_bBackground) {
        // Index 17: the text's background.
        w.Word("viewbksp", 1);
        w.Open();
        w.Star();
        w.Word("background");
        w.Open();
        w.Word("shp");
        w.Open();
        w.Star();
        w.Word("shpinst");
        w.Open();
        w.Word("sp");
        w.Open();
        w.Word("sn");
        w.Raw(" fillColor");
        w.Close();
        w.Open();
        // The fillColor property is a single decimal number in the same byte order as a COLORREF,
        // so the value goes out as it is.
        w.Word("sv", static_cast<std::int64_t>(m_crBackground));
        w.Close();
        w.Close();
        w.Close();
        w.Close();
        w.Close();
    }
    w.NewLine();
    WriteFontFormatting(w, font);
    // The base font's own styles are added to those of each font command below, so a command
    // cannot switch off a style that the base font has.
    const bool baseBold = font && font->lfWeight >= FW_SEMIBOLD;
    const bool baseItalic = font && font->lfItalic;
    const bool baseUnderline = font && font->lfUnderline;

    std::size_t run = 0;
    std::size_t i = 0;
    // run marks the start of plain text not yet written. Every branch that writes something else
    // must flush up to i first and move run past what it consumed, or text would be lost, doubled
    // or out of order.
    auto flush = [&](std::size_t to) {
        if (to > run)
            WriteText(w, oldText.substr(run, to - run), m_nCodePage);
    };
    while (i < oldText.size() && oldText[i] != kTextEnd) {
        char c = oldText[i];
        if (c == '\r' || c == '\n') {
            flush(i);
            w.Word("par");
            w.NewLine();
            // A stray CR LF pair is one line end.
            if (c == '\r' && i + 1 < oldText.size() && oldText[i + 1] == '\n')
                ++i;
            run = ++i;
            continue;
        }
        if (c != kBegin) {
            ++i;
            continue;
        }
        flush(i);
        // A command is taken as a whole, so line ends and other special bytes inside it are not
        // treated as text.
        std::size_t len = OldCommandLength(oldText, i);
        std::string_view cmd = oldText.substr(i, len);
        char letter = cmd.size() > 1 ? cmd[1] : 0;
        if (letter == 'F') {
            int color = CFontCmd::ColorIndex(cmd);
            // Colour 'B' has index 1 and becomes \cf2, because entry 0 is the default colour.
            w.Word("cf", color < 0 ? 0 : color + 1);
            bool b = CFontCmd::IsBold(cmd) || baseBold;
            bool u = CFontCmd::IsUnderline(cmd) || baseUnderline;
            bool it = CFontCmd::IsItalic(cmd) || baseItalic;
            // A font command states the complete style, so styles that are off are written as
            // well; otherwise those of the previous command would go on.
            b ? w.Word("b") : w.Word("b", 0);
            it ? w.Word("i") : w.Word("i", 0);
            u ? w.Word("ul") : w.Word("ulnone");
            WriteKept(w, cmd);
        } else if (letter == 'C') {
            CCommentCmd comment(cmd.data(), static_cast<int>(cmd.size()));
            w.Open();
            // The group has no star, so other readers show its visible text, while the complete
            // command sits in the hidden group inside it. On import the visible text is dropped,
            // since the command already contains it.
            w.Word("oldcomment");
            WriteKept(w, cmd);
            WriteText(w, comment.GetDescription(1), m_nCodePage);
            w.Close();
        } else if (letter == 'A') {
            AttachmentInfo info;
            // Starting values for the filter, which may overwrite them. The position is the
            // command's offset in the old text.
            info.nKind = 12;
            info.nPosition = static_cast<long>(i);
            // The filter decides about the attachment: without one, or when it returns false, the
            // command leaves no trace in the RTF or in the list.
            if (m_Filter && m_Filter(cmd, info)) {
                if (info.nKind == 7)
                    WriteOleObject(w, info);
                // info is moved away here, so the object has to be written before this.
                m_Attachments.push_back(std::move(info));
                WriteKept(w, cmd);
            }
        } else {
            // A command without an RTF counterpart is just stored, so that an import can bring it
            // back.
            WriteKept(w, cmd);
        }
        // The step is at least one byte, which guarantees that the loop ends.
        i += len ? len : 1;
        run = i;
    }
    flush(i);
    w.Close();
    m_sRtf = w.TakeText();
    return S_OK;
}

CRTFImport::~CRTFImport() = default;

namespace {

// The formatting and destination flags of one RTF group. A copy is saved at an opening brace and
// restored at the closing one, so a change made inside a group ends with it.
struct SImportState {
    int nColor = -1;       // old colour index, -1 the default
    bool bBold = false;
    bool bItalic = false;
    bool bUnderline = false;
    bool bSkip = false;    // a destination that gives no text
    bool bComment = false; // inside a comment: its visible text came with the command
    bool bOldCmd = false;  // inside \*\oldcmd: hexadecimal command bytes

    bool SameFont(const SImportState& o) const
    {
        // Compares only what a font command can express; the destination flags do not count.
        return nColor == o.nColor && bBold == o.bBold && bItalic == o.bItalic && bUnderline == o.bUnderline;
    }
};

// Collects the old text. It remembers the font state of the last command written and puts a new
// command out only when text or a line end needs another one, so changes with no text between them
// leave nothing behind. The filter is held by reference and must outlive the builder.
class COldTextBuilder {
public:
    COldTextBuilder(const CRTFImport::CharFilter& filter, int codePage) : m_Filter(filter), m_nCodePage(codePage) {}

    void Text(const SImportState& st, std::string_view utf8)
    {
        if (utf8.empty())
            return;
        FontBefore(st);
        if (m_nCodePage == kUtf8CodePage) {
            for (char c : utf8)
                Byte(c);
            return;
        }
        std::size_t i = 0;
        while (i < utf8.size()) {
            char32_t cp = 0;
            unsigned char b = static_cast<unsigned char>(utf8[i]);
            // The lead byte gives the sequence's length; the input is expected to be well-formed
            // UTF-8. For E2 82 AC, n is 3 and cp goes from 2 to 0x82 to 0x20AC, which page 1252
            // encodes as 0x80.
            int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += n;
            std::string bytes = EncodeCodePoint(m_nCodePage, cp);
            // A character that the page lacks becomes a question mark rather than vanishing.
            if (bytes.empty())
                bytes = "?";
            for (char c : bytes)
                Byte(c);
        }
    }
    // The filter sees the bytes of text only; commands and line ends go straight to the output.
    void Byte(char c) { m_sOut.push_back(m_Filter ? m_Filter(c) : c); }
    void LineEnd(const SImportState& st)
    {
        FontBefore(st);
        m_sOut.push_back('\r');
    }
    void Kept(std::string_view cmd, SImportState& st)
    {
        m_sOut.append(cmd);
        if (cmd.size() > 1 && cmd[1] == 'F') {
            st.nColor = CFontCmd::ColorIndex(cmd);
            m_Written = st;
            m_bWritten = true;
        }
    }
    std::string Take() { return std::move(m_sOut); }

private:
    void FontBefore(const SImportState& st)
    {
        // Before the first command the old text is taken to have the default colour and no styles,
        // so plain text at the start gets no command.
        SImportState shown = m_bWritten ? m_Written : SImportState();
        if (shown.SameFont(st))
            return;
        CFontCmd f;
        f.SetColor(st.nColor < 0 ? '0' : static_cast<char>('A' + st.nColor), 0);
        f.SetBold(st.bBold);
        f.SetItalic(st.bItalic);
        f.SetUnderline(st.bUnderline);
        m_sOut += f.GetCmd();
        m_Written = st;
        m_bWritten = true;
    }

    const CRTFImport::CharFilter& m_Filter;
    int m_nCodePage;
    std::string m_sOut;
    SImportState m_Written;
    bool m_bWritten = false;
};

// Skips whatever is not a hexadecimal digit, such as line breaks, and drops an odd last digit: "4A
// b" gives the single byte 0x4A.
std::string HexToBytes(std::string_view hex)
{
    std::string out;
    int hi = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<char>(hi * 16 + v));
            hi = -1;
        }
    }
    return out;
}

std::string ImportOldText(std::string_view rtf, const CRTFImport::CharFilter& filter, int codePage)
{
    CRtfTokenizer tok(rtf);
    COldTextBuilder out(filter, codePage);
    std::vector<SImportState> stack;
    SImportState st;
    CRtfTextDecoder decoder;
    CRtfUnicodeSkip uskip;
    std::vector<int> colors;     // colour table entry -> old colour index
    std::string text;
    std::string hex;
    bool starNext = false;
    bool groupStart = false;
    // Text bytes gather in the decoder, so a character split over several tokens stays whole.
    // Anything that changes st must flush first, or earlier text would come out with the later
    // formatting.
    auto flush = [&]() {
        text.clear();
        decoder.Flush(text);
        if (!st.bSkip && !st.bComment)
            out.Text(st, text);
    };
    for (;;) {
        SRtfToken t = tok.Next();
        if (t.kind == ERtfToken::End)
            break;
        // Inside a stored command only its digits and the closing brace matter; the digits must
        // not reach the text decoder.
        if (st.bOldCmd) {
            if (t.kind == ERtfToken::Text) {
                hex.append(t.text);
                continue;
            }
            if (t.kind != ERtfToken::GroupClose)
                continue;
        }
        switch (t.kind) {
        case ERtfToken::GroupOpen:
            flush();
            if (stack.size() < static_cast<std::size_t>(kMaxGroupDepth))
                stack.push_back(st);
            groupStart = true;
            starNext = false;
            continue;
        case ERtfToken::GroupClose:
            flush();
            if (st.bOldCmd) {
                std::string cmd = HexToBytes(hex);
                hex.clear();
                // The command belongs to the group around this one, so it is applied to the saved
                // state, which becomes current just below. A font command's colour thus outlives
                // the hidden group. Inside a skipped destination the command is dropped too.
                if (!stack.empty() && !stack.back().bSkip)
                    out.Kept(cmd, stack.back());
            }
            if (!stack.empty()) {
                st = stack.back();
                stack.pop_back();
            }
            uskip.Stop();
            groupStart = false;
            continue;
        case ERtfToken::Symbol:
            if (t.cSymbol == '*') {
                // groupStart stays set, so the word after the star still counts as the first of
                // its group.
                starNext = groupStart;
                continue;
            }
            if (uskip.SkipOne())
                continue;
            if (char32_t cp = ControlSymbolCodePoint(t.cSymbol)) {
                flush();
                std::string u;
                if (cp < 0x80) {
                    u.push_back(static_cast<char>(cp));
                } else {
                    CRtfTextDecoder d;
                    d.AddUnicode(static_cast<std::int32_t>(cp), u);
                    d.Flush(u);
                }
                if (!st.bSkip && !st.bComment)
                    out.Text(st, u);
            }
            groupStart = false;
            continue;
        case ERtfToken::Hex:
            if (uskip.SkipOne())
                continue;
            decoder.AddByte(static_cast<unsigned char>(t.nParam));
            groupStart = false;
            continue;
        case ERtfToken::Text:
        case ERtfToken::Binary:
            // Binary data is never text; it also ends the wait for a fallback character.
            if (t.kind == ERtfToken::Binary) {
                uskip.Stop();
                continue;
            }
            decoder.AddBytes(uskip.SkipText(t.text));
            groupStart = false;
            continue;
        case ERtfToken::Word:
            break;
        case ERtfToken::End:
            break;
        }
        // A control word.
        const bool first = groupStart;
        const bool star = starNext;
        groupStart = false;
        starNext = false;
        if (t.IsWord("u")) {
            flush();
            text.clear();
            decoder.AddUnicode(t.nParam, text);
            decoder.Flush(text);
            if (!st.bSkip && !st.bComment)
                out.Text(st, text);
            uskip.Start(1);
            continue;
        }
        if (uskip.SkipOne())
            continue;
        // Has to be tested before the general rule for starred groups below, which would skip the
        // command.
        if (first && t.IsWord("oldcmd") && star) {
            flush();
            st.bOldCmd = true;
            hex.clear();
            continue;
        }
        if (first && t.IsWord("colortbl")) {
            // Each entry's red, green and blue; the index of the old colour
            // that has them, else the default.
            flush();
            int r = 0, g = 0, b = 0;
            for (;;) {
                SRtfToken c = tok.Next();
                if (c.kind == ERtfToken::End || c.kind == ERtfToken::GroupClose)
                    break;
                if (c.IsWord("red"))
                    r = c.nParam;
                else if (c.IsWord("green"))
                    g = c.nParam;
                else if (c.IsWord("blue"))
                    b = c.nParam;
                else if (c.kind == ERtfToken::Text) {
                    for (char ch : c.text) {
                        // A semicolon closes an entry, and the colour parts start again from 0 for
                        // the next one.
                        if (ch != ';')
                            continue;
                        int found = -1;
                        for (int k = 0; k < CFontCmd::kColors; ++k) {
                            if (CFontCmd::ColorOf(k) == RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)))
                                found = k;
                        }
                        // The first entry is always the default colour; its parts are all 0, and
                        // it would otherwise be taken for black. With the table from Convert the
                        // list becomes -1, 0, 1 and so on, so \cf2 leads back to colour 1, the
                        // letter 'B'.
                        colors.push_back(colors.empty() ? -1 : found);
                        r = g = b = 0;
                    }
                }
            }
            // The inner loop has consumed the table's closing brace, so the saved state is
            // restored here instead of in the GroupClose case.
            if (!stack.empty()) {
                st = stack.back();
                stack.pop_back();
            }
            continue;
        }
        // Starred groups and known destinations without text are skipped with all that they
        // contain, since inner groups inherit the flag.
        if (first && (star || IsNonTextDestination(t.text))) {
            flush();
            st.bSkip = true;
            continue;
        }
        if (first && t.IsWord("oldcomment")) {
            flush();
            st.bComment = true;
            continue;
        }
        // Comes after the destination tests, so that groups within a skipped one are still
        // recognised, and before the formatting words, which have no meaning there.
        if (st.bSkip)
            continue;
        flush();
        if (t.IsWord("par") || t.IsWord("line") || t.IsWord("sect") || t.IsWord("row")) {
            if (!st.bComment)
                out.LineEnd(st);
        } else if (t.IsWord("tab") || t.IsWord("cell")) {
            if (!st.bComment)
                out.Text(st, "\t");
        } else if (t.IsWord("plain")) {
            st.nColor = -1;
            st.bBold = st.bItalic = st.bUnderline = false;
        } else if (t.IsWord("cf")) {
            // \cf without a number, or with a negative one, means entry 0; a number past the end
            // of the table gives the default colour.
            std::size_t k = t.bHasParam && t.nParam >= 0 ? static_cast<std::size_t>(t.nParam) : 0;
            st.nColor = k < colors.size() ? colors[k] : -1;
        } else if (t.IsWord("b")) {
            st.bBold = !t.bHasParam || t.nParam != 0;
        } else if (t.IsWord("i")) {
            st.bItalic = !t.bHasParam || t.nParam != 0;
        } else if (t.IsWord("ul")) {
            st.bUnderline = !t.bHasParam || t.nParam != 0;
        } else if (t.IsWord("ulnone")) {
            st.bUnderline = false;
        } else if (t.IsWord("uc")) {
            // Only one fallback character is written by the program's writers.
        } else if (char32_t cp = SymbolWordCodePoint(t.text)) {
            std::string u;
            CRtfTextDecoder d;
            d.AddUnicode(static_cast<std::int32_t>(cp), u);
            d.Flush(u);
            out.Text(st, u);
        }
    }
    // Writes text still waiting in the decoder when the input ends without a closing brace.
    flush();
    return out.Take();
}

}  // namespace

// Converts the whole RTF and copies as much of the result as fits, without adding a NUL. bDone
// tells whether all of it fitted: ten bytes of text into a buffer of four returns 4 and false.
std::size_t CRTFImportToPtr::Read(char* buffer, std::size_t size, bool& bDone)
{
    std::string text = ImportOldText(m_sRtf, m_Filter, m_nCodePage);
    std::size_t n = std::min(size, text.size());
    if (n)
        std::copy_n(text.data(), n, buffer);
    bDone = n == text.size();
    return n;
}

std::string RtfToOldText(std::string_view rtf, const CRTFImport::CharFilter& filter, int codePage)
{
    return ImportOldText(rtf, filter, codePage);
}

}  // namespace rtf_shift
