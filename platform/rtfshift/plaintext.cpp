/*
 * Reads the visible text out of RTF on demand, and builds RTF from plain text. For reading, Read
 * hands out finished UTF-8 from a ready buffer and calls Step for one more token when that buffer
 * is empty. Step sends braces to OpenGroup and CloseGroup, control words to OnWord and text bytes
 * to the decoder, which holds them until a flush turns them into UTF-8. The top of the group stack
 * decides whether decoded text reaches the buffer, so pending bytes must be flushed before that
 * state changes. The other direction is one pass that splits the text at line ends.
 */
#include "platform/rtfshift/rtfshift.h"

#include "platform/rtfshift/codepages.h"
#include "platform/rtfshift/rtftokenizer.h"
#include "platform/rtfshift/rtfwriter.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <map>
#include <vector>

namespace rtf_shift {

class CRTFToPlainTextPtrParser::CImpl {
public:
    // The first group stands for what lies outside the document's braces. It is never popped, so
    // Top() always has an element.
    explicit CImpl(std::string_view rtf) : m_tokenizer(rtf) { m_vGroups.push_back(SGroup()); }

    std::size_t Read(std::string& out, std::size_t nMaxChars, bool& bMore)
    {
        std::size_t written = 0;
        // Parsing goes on after nMaxChars is reached until more text is ready or the document
        // ends, which makes bMore exact. For the text "ab" and a limit of 1, the first call gives
        // "a" and true, the second "b" and false.
        for (;;) {
            // Hand out what is ready, a character at a time.
            while (m_nReady < m_sReady.size() && written < nMaxChars) {
                std::size_t pos = m_nReady;
                DecodeUtf8(m_sReady, pos);
                out.append(m_sReady, m_nReady, pos - m_nReady);
                m_nReady = pos;
                ++written;
            }
            if (m_nReady >= m_sReady.size()) {
                m_sReady.clear();
                m_nReady = 0;
            }
            if (!m_sReady.empty() || m_bDone) {
                bMore = !m_sReady.empty();
                return written;
            }
            Step();
        }
    }

private:
    struct SGroup {
        // Child groups copy this flag and nothing clears it, so no word inside a skipped
        // destination can make text visible again.
        bool bSkip = false;
        bool bHidden = false;
        int nUc = 1;
        int nCodePage = kDefaultCodePage;
    };

    SGroup& Top() { return m_vGroups.back(); }

    void Emit(std::string_view text)
    {
        if (!Top().bSkip && !Top().bHidden)
            m_sReady.append(text);
    }

    void EmitCode(char32_t code)
    {
        std::string s;
        AppendUtf8(s, code);
        Emit(s);
    }

    // Has to run before bHidden or the group changes, because Emit judges the text by the state at
    // the time of the call.
    void Flush()
    {
        std::string text;
        m_decoder.Flush(text);
        Emit(text);
    }

    // Decoded bytes go out under the state in which they were read.
    void SyncCodePage()
    {
        std::string text;
        m_decoder.SetCodePage(Top().nCodePage, text);
        Emit(text);
    }

    int FontCodePage(int number) const
    {
        auto it = m_mapFontPages.find(number);
        return it == m_mapFontPages.end() ? m_nAnsiCodePage : it->second;
    }

    void OpenGroup()
    {
        Flush();
        m_skip.Stop();
        // Groups beyond the limit are only counted, so endless braces cannot grow the stack. Their
        // text is read under the deepest kept group, and CloseGroup uses up the count before it
        // pops anything.
        if (m_nExcessDepth > 0 || m_vGroups.size() >= static_cast<std::size_t>(kMaxGroupDepth)) {
            ++m_nExcessDepth;
            return;
        }
        // Starting from a copy gives the new group its parent's state, and the pop at the closing
        // brace undoes whatever changed inside.
        SGroup group = Top();
        m_vGroups.push_back(group);
        // What the group is decides whether its text is seen.
        SRtfToken next = m_tokenizer.Peek();
        if (next.kind == ERtfToken::Symbol && next.cSymbol == '*') {
            Top().bSkip = true;
        } else if (next.kind == ERtfToken::Word) {
            if (next.text == "fonttbl") {
                m_tokenizer.Next();
                for (const SRtfFont& font : ParseFontTable(m_tokenizer, m_nAnsiCodePage))
                    m_mapFontPages[font.nNumber] = font.EffectiveCodePage(m_nAnsiCodePage);
                // ParseFontTable has already read the closing brace, so CloseGroup will not see it
                // and the group pushed above is popped here.
                m_vGroups.pop_back();
                Top().nCodePage = FontCodePage(m_nDefaultFont);
                return;
            }
            // IsNonTextDestination lists both words too, so labels must leave before that test.
            // They keep the skip state they inherited.
            if (next.text == "listtext" || next.text == "pntext")
                return;
            if (IsNonTextDestination(next.text))
                Top().bSkip = true;
        }
    }

    void CloseGroup()
    {
        Flush();
        m_skip.Stop();
        if (m_nExcessDepth > 0) {
            --m_nExcessDepth;
            return;
        }
        if (m_vGroups.size() > 1)
            m_vGroups.pop_back();
        // The document's own group ends the text; what follows it is not RTF.
        if (m_vGroups.size() == 1)
            m_bDone = true;
        SyncCodePage();
    }

    void OnWord(const SRtfToken& token)
    {
        std::string_view w = token.text;
        if (w == "u") {
            if (!Top().bSkip && !Top().bHidden) {
                std::string text;
                m_decoder.AddUnicode(token.nParam, text);
                m_sReady.append(text);
            }
            m_skip.Start(Top().nUc);
            return;
        }
        // A whole control word counts as one fallback character, whatever its length.
        if (m_skip.SkipOne())
            return;
        if (w == "par" || w == "line" || w == "sect" || w == "page" || w == "row" || w == "nestrow") {
            Flush();
            Emit("\r\n");
        } else if (w == "tab" || w == "cell" || w == "nestcell") {
            Flush();
            Emit("\t");
        } else if (w == "uc") {
            Top().nUc = std::clamp(token.bHasParam ? token.nParam : 1, 0, 16);
        } else if (w == "f") {
            Top().nCodePage = FontCodePage(token.nParam);
            SyncCodePage();
        } else if (w == "plain") {
            Top().bHidden = false;
            Top().nCodePage = FontCodePage(m_nDefaultFont);
            SyncCodePage();
        } else if (w == "v") {
            // Bytes read so far belong to the old state and would be judged by the new one if this
            // came later. \v and \v1 hide, \v0 shows.
            Flush();
            Top().bHidden = !token.bHasParam || token.nParam != 0;
        } else if (w == "deff") {
            m_nDefaultFont = token.nParam;
        } else if (w == "ansicpg") {
            if (token.nParam > 0 && IsKnownCodePage(token.nParam)) {
                // Fonts without a page of their own get this one when the table is read, so a
                // change reaches only tables that come later and fonts that are in no table.
                m_nAnsiCodePage = token.nParam;
                Top().nCodePage = m_nAnsiCodePage;
                SyncCodePage();
            }
        } else if (w == "mac" || w == "pc" || w == "pca") {
            m_nAnsiCodePage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
            Top().nCodePage = m_nAnsiCodePage;
            SyncCodePage();
        } else if (char32_t code = SymbolWordCodePoint(w)) {
            Flush();
            EmitCode(code);
        }
    }

    void Step()
    {
        SRtfToken token = m_tokenizer.Next();
        switch (token.kind) {
        case ERtfToken::End:
            Flush();
            m_bDone = true;
            return;
        case ERtfToken::GroupOpen: OpenGroup(); return;
        case ERtfToken::GroupClose: CloseGroup(); return;
        case ERtfToken::Word: OnWord(token); return;
        case ERtfToken::Hex:
            if (m_skip.SkipOne())
                return;
            if (!Top().bSkip && !Top().bHidden)
                m_decoder.AddByte(static_cast<unsigned char>(token.nParam));
            return;
        case ERtfToken::Text: {
            std::string_view text = m_skip.SkipText(token.text);
            if (!Top().bSkip && !Top().bHidden)
                m_decoder.AddBytes(text);
            return;
        }
        case ERtfToken::Symbol:
            // The marker is not a character and must not use up a fallback skip.
            if (token.cSymbol == '*')
                return;
            if (m_skip.SkipOne())
                return;
            if (char32_t code = ControlSymbolCodePoint(token.cSymbol)) {
                Flush();
                // An optional hyphen is not seen unless the line breaks there.
                if (code != 0x00AD)
                    EmitCode(code);
            }
            return;
        case ERtfToken::Binary: m_skip.Stop(); return;
        }
    }

    CRtfTokenizer m_tokenizer;
    std::vector<SGroup> m_vGroups;
    int m_nExcessDepth = 0;
    CRtfTextDecoder m_decoder;
    CRtfUnicodeSkip m_skip;
    std::map<int, int> m_mapFontPages;
    int m_nAnsiCodePage = kDefaultCodePage;
    int m_nDefaultFont = 0;
    std::string m_sReady;
    std::size_t m_nReady = 0;
    bool m_bDone = false;
};

CRTFToPlainTextPtrParser::CRTFToPlainTextPtrParser(std::string_view rtf) : m_pImpl(std::make_unique<CImpl>(rtf)) {}

CRTFToPlainTextPtrParser::~CRTFToPlainTextPtrParser() = default;

std::size_t CRTFToPlainTextPtrParser::Read(std::string& out, std::size_t nMaxChars, bool& bMore)
{
    return m_pImpl->Read(out, nMaxChars, bMore);
}

CBytePtrRTFToPlainTextPtrParser::CBytePtrRTFToPlainTextPtrParser(const BYTE* bytes, std::size_t size)
    : CRTFToPlainTextPtrParser(bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size)
                                     : std::string_view())
{
}

std::string RtfToPlainText(std::string_view rtf)
{
    CBytePtrRTFToPlainTextPtrParser parser(reinterpret_cast<const BYTE*>(rtf.data()), rtf.size());
    std::string out;
    bool bMore = false;
    // One call is enough for the paragraph marks too: the shortest, a backslash and a line end, is
    // two bytes and gives the two characters CR LF.
    parser.Read(out, rtf.size(), bMore);
    return out;
}

bool CPlainTextToRTF::Convert(std::string_view text, const LOGFONT* font)
{
    CRtfWriter w;
    w.Reserve(text.size() + text.size() / 8 + 128);
    const int codePage = WriteDocumentStart(w, font);
    w.NewLine();
    WriteFontFormatting(w, font);
    std::size_t start = 0;
    // The index runs one past the end so that the last piece is written without a line end of its
    // own. "a\r\nb" writes "a" at 1, steps over the LF, sets start to 3 and writes "b" at 4.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        w.Text(text.substr(start, i - start), codePage);
        if (i == text.size())
            break;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        w.Word("par");
        w.NewLine();
        start = i + 1;
    }
    w.Close();
    m_sRtf = w.TakeText();
    return true;
}

bool CPlainTextToRTF::Export(std::string& rtf) const
{
    if (m_sRtf.empty()) {
        rtf = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\pard\\plain}";
        return true;
    }
    rtf = m_sRtf;
    return true;
}

}  // namespace rtf_shift
