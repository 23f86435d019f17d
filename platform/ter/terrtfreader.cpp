/*
 * Turns RTF bytes into a document in one forward pass. ReadRtf checks the signature and runs a
 * CReader, which pulls tokens and hands each to the handler for groups, words, symbols or text. A
 * stack of states holds the formats in force: an ordinary group pushes a copy and its end pops it,
 * while destinations are read or captured whole on the spot. Text bytes wait in one shared decoder
 * and must be flushed before the format, group or paragraph changes, or they would land with the
 * wrong looks. Words the model has no field for are kept verbatim with the format, section, row,
 * field or document they describe, within size limits. The result is built apart and moved into
 * the caller's document at the end.
 */
#include "platform/ter/terrtf.h"

#include "platform/rtfshift/codepages.h"
#include "platform/rtfshift/rtftokenizer.h"
#include "platform/ter/terrtfwords_p.h"
#include "platform/ter/terutf8_p.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <unordered_map>
#include <type_traits>

namespace ter {

using namespace rtf_shift;

namespace {

// Kept lists of words are cut at this size; they keep their order (the
// meaning of a word may hang on the one before it, as \af does on \hich).
constexpr std::size_t kMaxKeptWords = 2048;
// Authors read from a revision table.
constexpr std::size_t kMaxRevAuthors = 4096;

// What formats and sections may hold in kept words altogether: in
// proportion to the input, so a file that varies a kept word in every run
// cannot make memory grow faster than its own size.
constexpr std::size_t kMinKeptBudget = 4u << 20;

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps its length, so a string shorter than the prefix compares unequal and nothing
    // is read past its end.
    return s.substr(0, prefix.size()) == prefix;
}

// A kept word without the blank that ended it: formats that differ only
// by it are one format (the writer puts a blank in where one is needed).
std::string_view WithoutDelimiter(std::string_view verbatim)
{
    // A word of one character stays whole. "\cf1 " becomes "\cf1", which can still be followed
    // directly by the next kept word because that one begins with a backslash.
    if (verbatim.size() > 1 && verbatim.back() == ' ')
        verbatim.remove_suffix(1);
    return verbatim;
}

// All or nothing: a word that would pass the limit is dropped whole, so the list never ends in
// half a word. A shorter word that comes later may still fit.
void KeepWord(std::string& extra, std::string_view /*name*/, std::string_view verbatim)
{
    // The blank goes before the size is measured and before formats are compared, so it neither
    // uses up the limit nor makes two equal formats differ.
    verbatim = WithoutDelimiter(verbatim);
    if (extra.size() + verbatim.size() > kMaxKeptWords)
        return;
    extra.append(verbatim);
}

// Whole names are matched and letter case counts. DocWord asks this last, so a word it has a field
// for, such as \revisions, sets that field and is not kept here as well.
bool IsDocWord(std::string_view w)
{
    // Built at the first call and shared from then on. The views point at literals, so they stay
    // valid for the life of the process.
    static const std::set<std::string_view> kWords = {
        "adeff", "adeflang", "aenddoc", "aendnotes", "aftnbj", "aftncn", "aftnnalc", "aftnnar", "aftnnauc",
        "aftnnchi", "aftnnchosung", "aftnncnum", "aftnndbar", "aftnndbnum", "aftnndbnumd", "aftnndbnumk",
        "aftnndbnumt", "aftnnganada", "aftnngbnum", "aftnngbnumd", "aftnngbnumk", "aftnngbnuml", "aftnnrlc",
        "aftnnruc", "aftnnzodiac", "aftnnzodiacd", "aftnnzodiacl", "aftnrestart", "aftnrstcont", "aftnstart",
        "aftntj", "allowfieldendsel", "allprot", "alntblind", "annotprot", "ApplyBrkRules", "asianbrkrule",
        "autofmtoverride", "bdbfhdr", "bdrrlswsix", "bookfold", "bookfoldrev", "bookfoldsheets", "brdrart",
        "brkfrm", "cachedcolbal", "cts", "cvmme", "defformat", "deflang", "deflangfe", "defshp", "dghorigin",
        "dghshow", "dghspace", "dgmargin", "dgsnap", "dgvorigin", "dgvshow", "dgvspace", "dntblnsbdb",
        "doctemp", "doctype", "donotembedlingdata", "donotembedsysfont", "donotshowcomments",
        "donotshowinsdel", "donotshowmarkup", "donotshowprops", "enddoc", "endnotes", "enforceprot",
        "expshrtn", "facingp", "fchars", "felnbrelev", "fet", "forceupgrade", "formdisp", "formprot",
        "formshade", "fracwidth", "fromhtml", "fromtext", "ftnalt", "ftnbj", "ftncn", "ftnlytwnine", "ftnnalc",
        "ftnnar", "ftnnauc", "ftnnchi", "ftnnchosung", "ftnncnum", "ftnndbar", "ftnndbnum", "ftnndbnumd",
        "ftnndbnumk", "ftnndbnumt", "ftnnganada", "ftnngbnum", "ftnngbnumd", "ftnngbnumk", "ftnngbnuml",
        "ftnnrlc", "ftnnruc", "ftnnzodiac", "ftnnzodiacd", "ftnnzodiacl", "ftnrestart", "ftnrstcont",
        "ftnrstpg", "ftnstart", "ftntj", "gutter", "gutterprl", "horzdoc", "htmautsp", "hwelev",
        "hyphauto", "hyphcaps", "hyphconsec", "hyphhotz", "ignoremixedcontent", "ilfomacatclnup", "indrlsweleven",
        "jcompress", "jexpand", "jsksu", "krnprsnet", "ksulang", "lchars", "linestart", "linkstyles",
        "lnbrkrule", "lnongrid", "ltrdoc", "lytcalctblwd", "lytexcttp", "lytprtmet", "lyttblrtgr", "makebackup",
        "margmirror", "msmcap", "muser", "newtblstyruls", "noafcnsttbl", "nobrkwrptbl", "nocolbal",
        "nocompatoptions", "nocxsptable", "noextrasprl", "nofeaturethrottle", "nogrowautofit",
        "noindnmbrts", "nojkernpunct", "nolead", "nolnhtadjtbl", "nospaceforul", "notabind",
        "notbrkcnstfrctbl", "notcvasp", "notvatxbx", "nouicompat", "noultrlspc", "noxlattoyen", "ogutter",
        "oldas", "oldlinewrap", "otblrul", "prcolbl", "printdata", "private", "protlevel",
        "psover", "psz", "readonlyrecommended", "readprot", "relyonvml", "remdttm", "rempersonalinfo",
        "revbar", "revisions", "revprop", "revprot", "rsidroot", "rtldoc", "rtlgutter", "saveinvalidxml",
        "saveprevpict", "showplaceholdtext", "showxmlerrors", "spltpgpar", "splytwnine",
        "sprsbsp", "sprslnsp", "sprsspbf", "sprstsm", "sprstsp", "stylelock", "stylelockbackcomp",
        "stylelockenforced", "stylelockqfset", "stylelocktheme", "stylesortmethod", "subfontbysize",
        "swpbdr", "template", "themelang", "themelangcs", "themelangfe", "toplinepunct", "trackformatting",
        "trackmoves", "transmf", "truncatefontheight", "truncex", "tsd", "twoonone", "useltbaln",
        "usenormstyforlist", "usexform", "utinl", "validatexml", "vertdoc", "viewbksp", "viewkind",
        "viewnobound", "viewscale", "viewzk", "wgrffmtfilter", "widowctrl", "windowcaption", "wpjst",
        "wpsp", "wraptrsp", "writereservation", "writereservhash", "wrppunct", "xform",
    };
    return kWords.count(w) != 0;
}

// The prefixes take in whole families, \sect and \sectnum among them, so OnWord must offer a word
// to SpecialWord first: there \sect ends a section and \sectnum stands in the text.
bool IsSectionWord(std::string_view w)
{
    static const std::set<std::string_view> kWords = {
        "binfsxn", "binsxn", "colno", "cols", "colsr", "colsx", "colw", "ds", "endnhere", "footery",
        "guttersxn", "headery", "horzsect", "linebetcol", "linecont", "linemod", "lineppage", "linerestart",
        "linestarts", "linex", "lndscpsxn", "ltrsect", "margbsxn", "marglsxn", "margmirsxn", "margrsxn",
        "margtsxn", "pghsxn", "pgwsxn", "rtlsect", "stextflow", "titlepg", "vertal", "vertalb", "vertalc",
        "vertalj", "vertalt", "vertsect",
    };
    return kWords.count(w) != 0 || StartsWith(w, "sect") || StartsWith(w, "sbk") || StartsWith(w, "pgn") ||
           StartsWith(w, "sftn") || StartsWith(w, "saftn") || StartsWith(w, "pgbrdr");
}

// OnWord asks this only after ParaWord, SpecialWord and DocWord have refused the word. The border
// sides are listed too, as they are kept with the paragraph and make it the owner of the style
// words after them.
bool IsParaExtraWord(std::string_view w)
{
    static const std::set<std::string_view> kWords = {
        "adjustright", "aspalpha", "aspnum", "bgbdiag", "bgcross", "bgdcross", "bgdkbdiag", "bgdkcross",
        "bgdkdcross", "bgdkfdiag", "bgdkhoriz", "bgdkvert", "bgfdiag", "bghoriz", "bgvert", "box", "brdrbar",
        "brdrb", "brdrbtw", "brdrl", "brdrr", "brdrt", "cbpat", "cfpat", "contextualspace", "cufi", "culi",
        "curi", "faauto", "facenter", "fafixed", "fahang", "faroman", "favar", "hyphpar", "level", "lin",
        "lisa", "lisb", "ltrpar", "nocwrap", "noline", "nooverflow", "nosnaplinegrid", "nowidctlpar",
        "nowwrap", "outlinelevel", "pararsid", "rin", "rtlpar", "saauto", "sbauto", "shading",
        "snaptogridincell", "widctlpar", "wrapdefault", "yts", "absh", "absw", "abslock", "dxfrtext",
        "dfrmtxtx", "dfrmtxty", "phmrg", "phpg", "phcol", "posx", "posxc", "posxi", "posxo", "posxl", "posxr",
        "posy", "posyc", "posyil", "posyin", "posyout", "posyt", "posyb", "pvmrg", "pvpg", "pvpara",
        "wrapthrough", "wraparound", "wraptight", "overlay", "dropcapli", "dropcapt", "frmtxlrtb",
        "frmtxtbrl", "frmtxbtlr", "frmtxlrtbv", "frmtxtbrlv", "hyphpar", "ilfomacatclnup", "pnrnot",
        "prauth", "prdate", "qk", "qt", "tscellpct", "tsvertalt",
    };
    return kWords.count(w) != 0;
}

// The prefixes are wide but leave \cell, \row and \tab alone, which end paragraphs or give text.
// \trowd does match "tr", so OnWord must test for it before it tests this.
bool IsTableWord(std::string_view w)
{
    return StartsWith(w, "tr") || StartsWith(w, "cl") || StartsWith(w, "tbl") || StartsWith(w, "tap") ||
           w == "cellx" || w == "irow" || w == "irowband" || w == "lastrow" || w == "ts" || w == "tcelld";
}

// A side word says where a border goes, and the style words after it say how it looks. In
// \brdrt\brdrs\brdrw10 the first is a side and the other two are style words.
bool IsBorderSideWord(std::string_view w)
{
    return w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "brdrbtw" || w == "brdrbar" ||
           w == "box";
}

// Style words do not say what they belong to. OnWord passes them to KeepBorderWord, which goes by
// the owner noted last.
bool IsBorderStyleWord(std::string_view w)
{
    return (StartsWith(w, "brdr") && !IsBorderSideWord(w)) || w == "brsp";
}

// Words that stand where they are in the text and take no position.
bool IsInlineWord(std::string_view w)
{
    static const std::set<std::string_view> kWords = {
        "chatn", "chdate", "chdpa", "chdpl", "chftn", "chftnsep", "chftnsepc", "chpgn", "chtime", "column",
        "sectnum", "softcol", "softlheight", "softline", "softpage",
    };
    return kWords.count(w) != 0;
}

// Exact names, not a prefix: \headery and \footery are section measures and must not be taken for
// a header's or footer's group.
bool IsHeaderOrFooter(std::string_view w)
{
    return w == "header" || w == "headerl" || w == "headerr" || w == "headerf" || w == "footer" || w == "footerl" ||
           w == "footerr" || w == "footerf";
}

// Destinations the reader handles itself when a group begins with them.
bool IsHandledDestination(std::string_view w)
{
    // OpenGroup opens a plain group for an unstarred word that is neither here nor a non-text
    // destination. A new unstarred branch there is therefore reached only when its word is known
    // to one of the two.
    return w == "fonttbl" || w == "colortbl" || w == "pict" || w == "object" || w == "shppict" ||
           w == "nonshppict" || w == "field" || w == "fldinst" || w == "fldrslt" || w == "listtext" ||
           w == "pntext" || w == "pn" || w == "nesttableprops" || IsHeaderOrFooter(w) || w == "result" || w == "objdata" || w == "objclass" || w == "objname";
}

// Words that end collecting a row's definition.
bool EndsRowDefinition(std::string_view w)
{
    // While a row is collected, words outside this list go into its definition. Leaving out a word
    // that ends or resets a paragraph would swallow it into the row.
    return w == "pard" || w == "plain" || w == "intbl" || w == "par" || w == "cell" || w == "row" || w == "nestcell" ||
           w == "nestrow" || w == "sect" || w == "trowd";
}

// Hexadecimal digits into bytes; a half byte carries over between calls.
class CHexDecoder {
public:
    // A byte may be split between two calls: "4" at the end of one text and "a" at the start of
    // the next give 0x4A. A single digit left at the very end gives no byte.
    void Add(std::string_view text, std::string& out)
    {
        for (char c : text) {
            int v = HexDigitValue(c);
            // Line breaks and blanks inside the data are passed over without losing the half byte
            // that waits.
            if (v < 0)
                continue;
            // -1 means that no half waits; 0 cannot serve, being a valid first digit.
            if (m_nHalf < 0) {
                m_nHalf = v;
            } else {
                out.push_back(static_cast<char>(m_nHalf * 16 + v));
                m_nHalf = -1;
            }
        }
    }

private:
    int m_nHalf = -1;
};

// The token must come from a tokenizer over this same input, since its offsets are used as they
// are. FindResultPicture swaps both together for this reason.
std::string_view Verbatim(std::string_view input, const SRtfToken& token)
{
    return input.substr(token.nOffset, token.nEnd - token.nOffset);
}

// A name (an object's class, a file path) holds no control characters.
std::string CleanName(std::string text)
{
    // The cast keeps UTF-8 bytes of 0x80 and up, which would be negative in a signed char and so
    // fall below 0x20.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
               text.end());
    // Only leading blanks go, such as the one left over after a control word; a name of nothing
    // but blanks becomes empty.
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The text of a kept group (a field instruction, a list label): text
// bytes, \'hh and \uN, tabs; control words and nested starred groups give
// nothing.
std::string GroupText(std::string_view group, int codePage)
{
    // A tokenizer and decoder of its own, so the reader's position and the bytes waiting in its
    // decoder are left alone.
    CRtfTokenizer tokenizer(group);
    CRtfTextDecoder decoder;
    std::string out;
    decoder.SetCodePage(codePage, out);
    CRtfUnicodeSkip skip;
    int uc = 1;
    int depth = 0;
    int skipDepth = 0;   // inside a {\* group of this depth
    for (;;) {
        SRtfToken t = tokenizer.Next();
        if (t.kind == ERtfToken::End)
            break;
        switch (t.kind) {
        case ERtfToken::GroupOpen:
            ++depth;
            skip.Stop();
            // Depth 1 is the kept group itself, which may be starred and must still be read; only
            // groups inside it are skipped. In {\*\fldinst{\*\x a}PAGE} the inner group sets the
            // mark to 2, its end clears it, and PAGE is kept.
            if (depth > 1 && !skipDepth && tokenizer.Peek().kind == ERtfToken::Symbol && tokenizer.Peek().cSymbol == '*')
                skipDepth = depth;
            break;
        case ERtfToken::GroupClose:
            // Compared before the depth is lowered: a group opened at depth 2 closes while the
            // depth is still 2.
            if (skipDepth == depth)
                skipDepth = 0;
            --depth;
            skip.Stop();
            break;
        case ERtfToken::Word:
            if (skipDepth)
                break;
            if (t.text == "u") {
                decoder.AddUnicode(t.nParam, out);
                // The next characters are the fallback for readers without Unicode and would
                // double the character if they were kept.
                skip.Start(uc);
            } else if (skip.SkipOne()) {
            } else if (t.text == "uc") {
                uc = std::clamp(t.nParam, 0, 16);
            } else if (t.text == "tab") {
                // Bytes that wait come before the tab in the text, so they must be written out
                // first.
                decoder.Flush(out);
                out.push_back('\t');
            } else if (char32_t code = SymbolWordCodePoint(t.text)) {
                decoder.Flush(out);
                AppendUtf8(out, code);
            }
            break;
        case ERtfToken::Hex:
            // The skipped group is tested first, so that its contents do not use up the count of
            // fallback characters.
            if (!skipDepth && !skip.SkipOne())
                decoder.AddByte(static_cast<unsigned char>(t.nParam));
            break;
        case ERtfToken::Text:
            if (!skipDepth)
                decoder.AddBytes(skip.SkipText(t.text));
            break;
        case ERtfToken::Symbol:
            if (!skipDepth && !skip.SkipOne())
                if (char32_t code = ControlSymbolCodePoint(t.cSymbol)) {
                    decoder.Flush(out);
                    AppendUtf8(out, code);
                }
            break;
        default: break;
        }
    }
    // Bytes at the end of the group are still in the decoder and would be lost without this.
    decoder.Flush(out);
    return out;
}

// One reading of one input. Most members describe the place reached so far, so a reader is run
// once and then dropped.
class CReader {
public:
    // The input is held as a view and the document by reference, so both must outlive the reader.
    // The document must already have a paragraph and a section, as both are used unchecked. The
    // budget is twice the input, but 4 MiB at least: 1 MB of input gets 4 MiB, 10 MB gets 20 MB.
    CReader(std::string_view rtf, CDocument& doc)
        : m_tokenizer(rtf), m_sInput(rtf), m_doc(doc), m_nKeptBudget(std::max(kMinKeptBudget, 2 * rtf.size()))
    {
    }

    void Run()
    {
        // A state below the document's own group. CloseGroup does not pop it, so Top() is valid
        // from here to Finish.
        m_vStates.push_back(SState());
        for (;;) {
            SRtfToken token = m_tokenizer.Next();
            // The closing brace of the document's group sets the flag, and what follows that brace
            // is left unread.
            if (token.kind == ERtfToken::End || m_bDone)
                break;
            m_nAt = token.nOffset;
            Dispatch(token);
        }
        // A cut-off input may end with bytes still in the decoder and a row still being collected.
        // Both go in before Finish looks at the last paragraph's runs.
        FlushText();
        CommitRowDefinition();
        Finish();
    }

private:
    // Field is the inside of a {\field group but outside its instruction and result. NestProps is
    // a {\*\nesttableprops group, whose row definition belongs to a nested row.
    enum class EGroup : std::uint8_t { Normal, Field, NestProps };

    // All that a group's end gives back. What must outlast a group, such as the pending row or the
    // current section, is a member of the reader instead.
    struct SState {
        CCharFormat chr;
        CParaFormat para;
        int nUc = 1;
        // -1 outside all results. Groups opened within a result inherit the number, so their runs
        // belong to the same field.
        int nField = -1;          // the field whose result the text is part of
        EGroup eGroup = EGroup::Normal;
        int nFieldGroup = -1;     // Field groups: the field
        std::uint32_t nFormat = kNoFormat;   // chr's interned format, while a group inside runs
    };
    // Marks a state whose character format had changed but was not interned when the group inside
    // it opened, so it must be interned after that group.
    static constexpr std::uint32_t kNoFormat = UINT32_MAX;

    // What the next border style words describe. It is moved by the words that begin a border or a
    // definition, and goes back to None at \pard.
    enum class EBorderOwner : std::uint8_t { None, Para, Row, Char, Section };

    // The reference points into a vector that PushState may move, so do not hold one across a
    // push.
    SState& Top() { return m_vStates.back(); }
    // The last paragraph is the open one, and new runs go there. EndParagraph closes it and adds
    // the next, so there is one at all times.
    CParagraph& Current() { return m_doc.m_vParas.back(); }

    void Dispatch(const SRtfToken& token)
    {
        switch (token.kind) {
        case ERtfToken::GroupOpen: OpenGroup(token); break;
        case ERtfToken::GroupClose: CloseGroup(); break;
        case ERtfToken::Word: OnWord(token); break;
        case ERtfToken::Hex:
            if (m_skip.SkipOne())
                break;
            // The order matters: a row definition ends first, then bytes read under another code
            // page are decoded, and only then does the new byte join the decoder.
            OnTextStart();
            SyncCodePage();
            // The byte is only queued; it becomes text at a later flush or change of code page.
            m_decoder.AddByte(static_cast<unsigned char>(token.nParam));
            break;
        case ERtfToken::Text: {
            std::string_view text = m_skip.SkipText(token.text);
            // Text that was fallback to the last letter is no text: it must neither begin the body
            // nor end a row's definition.
            if (text.empty())
                break;
            OnTextStart();
            SyncCodePage();
            m_decoder.AddBytes(text);
            break;
        }
        case ERtfToken::Symbol: OnSymbol(token); break;
        // Binary data outside a picture or object has no place in the text and is dropped; it also
        // ends a run of fallback characters.
        case ERtfToken::Binary: m_skip.Stop(); break;
        case ERtfToken::End: break;
        }
    }

    // ---- text and runs ----

    void OnTextStart()
    {
        // Text cannot be part of a row's definition, so its arrival closes one left open.
        if (m_bRowCollect)
            CommitRowDefinition();
        // From here on, unknown words describe characters and unread groups stay in the text,
        // where before they went to the document or section.
        m_bBody = true;
        m_bProlog = false;
        m_bSectionHead = false;
    }

    int CurrentCodePage()
    {
        const CCharFormat& chr = Top().chr;
        // Looked up again only when the font number differs, or when the font table or a document
        // word may have changed what the number stands for. Text arrives far more often than
        // either.
        if (chr.nFont != m_nCachedFont || m_bFontsChanged) {
            m_nCachedFont = chr.nFont;
            m_nCachedPage = m_doc.GetCodePage(chr);
            m_bFontsChanged = false;
        }
        return m_nCachedPage;
    }

    // Decoded text goes through one buffer, not a string of its own each
    // time.
    void SyncCodePage()
    {
        m_sDecoded.clear();
        // Bytes of the page left behind come out into the buffer. They get the right format,
        // because OnWord and the group handlers flush before they change it.
        m_decoder.SetCodePage(CurrentCodePage(), m_sDecoded);
        AppendText(m_sDecoded);
    }

    // Call this before anything that changes the format, group or paragraph: the waiting bytes
    // take whatever is in force when they are appended.
    void FlushText()
    {
        // Most words come with nothing to flush.
        if (!m_decoder.HasPending())
            return;
        m_sDecoded.clear();
        m_decoder.Flush(m_sDecoded);
        AppendText(m_sDecoded);
    }

    // Interned only when text needs it: \plain\f1\fs24 before a word changes the format three
    // times but interns it once. Code that changes the character format must set the dirty flag,
    // or text goes on with the old index.
    std::uint32_t CurrentFormat()
    {
        if (m_bFormatDirty) {
            // Only a tracked change has an author and a time, as only its
            // are written: text outside one must not differ by them.
            auto chr = Top().chr;
            if (chr.nRevision != REV_INSERTED && chr.nRevision != REV_DELETED) {
                chr.nRevAuthor = 0;
                chr.nRevTime = 0;
            }
            m_nFormat = InternWithinBudget(chr);
            m_bFormatDirty = false;
        }
        return m_nFormat;
    }

    // Only a format that is new to the document and has kept words is charged. One used in a
    // thousand runs costs its words once.
    template <class TFormat>
    std::uint32_t InternWithinBudget(const TFormat& format)
    {
        auto intern = [this](const TFormat& f) {
            if constexpr (std::is_same_v<TFormat, CCharFormat>)
                return m_doc.InternFormat(f);
            else
                return m_doc.InternParaFormat(f);
        };
        // Formats without kept words cost nothing here and are interned even when the budget is
        // spent.
        if (format.sExtra.empty())
            return intern(format);
        std::size_t before = std::is_same_v<TFormat, CCharFormat> ? m_doc.GetFormatCount() : m_nParaFormats;
        // Tested before the charge, so the last format may go a little over. After that the kept
        // words are lost, but the looks that have fields of their own remain.
        if (m_nKeptBytes > m_nKeptBudget) {
            TFormat bare = format;
            bare.sExtra.clear();
            return intern(bare);
        }
        std::uint32_t index = intern(format);
        if constexpr (std::is_same_v<TFormat, CCharFormat>) {
            if (m_doc.GetFormatCount() > before)
                m_nKeptBytes += format.sExtra.size();
        } else if (index >= before) {
            // Indexes rise as formats are added, so one at or past this count is new. If bare
            // formats took 1 to 3, the first with kept words gets 4 and the count becomes 5; when
            // 4 comes back later it is not charged again.
            m_nParaFormats = index + 1;
            m_nKeptBytes += format.sExtra.size();
        }
        return index;
    }

    void AppendText(std::string_view text)
    {
        // Flushes often bring nothing. Without this return an empty one would end the prolog and
        // the section's head, and part a \nonshppict from its picture.
        if (text.empty())
            return;
        m_bBody = true;
        m_bProlog = false;
        m_bSectionHead = false;
        m_bAfterShpPict = false;
        std::uint32_t format = CurrentFormat();
        int field = Top().nField;
        std::vector<CRun>& runs = Current().vRuns;
        // Counted once as the text comes; Finish relies on the line breaks added up here.
        const detail::STextCounts counts = detail::CountText(text);
        const std::uint32_t chars = static_cast<std::uint32_t>(counts.nChars);
        Current().nLineBreaks += static_cast<std::uint32_t>(counts.nLineBreaks);
        // Text reaches this in small pieces, so it extends the last run when kind, format and
        // field all match. A run of another field must stay apart even if it looks the same.
        if (!runs.empty() && runs.back().eKind == ERunKind::Text && runs.back().nFormat == format &&
            runs.back().nField == field) {
            runs.back().sText.append(text);
            runs.back().nChars += chars;
        } else {
            CRun run;
            run.nFormat = format;
            run.nField = field;
            run.sText = std::string(text);
            run.nChars = chars;
            runs.push_back(std::move(run));
        }
        MarkField(field);
    }

    void AppendCodePoint(char32_t code)
    {
        // Bytes still waiting stand before this character in the text, so they go in first.
        FlushText();
        OnTextStart();
        std::string text;
        AppendUtf8(text, code);
        AppendText(text);
    }

    // The caller must have flushed, or waiting text would end up behind the raw run. KeepRawGroup
    // does so itself, and OnWord does so before it calls SpecialWord.
    void AppendRaw(std::string raw)
    {
        m_bAfterShpPict = false;
        CRun run;
        run.eKind = ERunKind::Raw;
        run.nField = Top().nField;
        run.sText = std::move(raw);
        Current().vRuns.push_back(std::move(run));
        MarkField(Top().nField);
    }

    void AppendObject(CEmbeddedObject object)
    {
        FlushText();
        OnTextStart();
        CCharFormat look = Top().chr;
        // The look is that of the text around the object and must not name an object of its own.
        look.nObject = -1;
        CRun run;
        run.eKind = ERunKind::Object;
        // The object's tracked change is its run's.
        run.nRevision = look.nRevision;
        run.nRevAuthor = look.nRevAuthor;
        run.nRevTime = look.nRevTime;
        look.nRevision = REV_NONE;
        look.nRevAuthor = 0;
        look.nRevTime = 0;
        // For an object's run the format index is the one AddObject returns, and GetObjectById
        // later finds the object by it.
        run.nFormat = m_doc.AddObject(std::move(object), look);
        run.nField = Top().nField;
        // An object takes one position in the text; raw runs are left without a count here.
        run.nChars = 1;
        Current().vRuns.push_back(std::move(run));
        MarkField(Top().nField);
    }

    // The parents are marked as well: if field 1 stands in the result of field 0 and gets text,
    // field 0 is not empty either. The walk ends because a parent is added before its child, and
    // the outermost has -1.
    void MarkField(int field)
    {
        for (; field >= 0; field = m_doc.m_vFields[static_cast<std::size_t>(field)].nParent)
            m_vFieldHasRun[static_cast<std::size_t>(field)] = true;
    }

    void EndParagraph(EParaEnd end)
    {
        // Waiting text still belongs to the paragraph that ends, and a definition that stands
        // right before \row must be committed before the row asks for it below.
        FlushText();
        CommitRowDefinition();
        m_bBody = true;
        m_bProlog = false;
        m_bSectionHead = false;
        m_bAfterShpPict = false;
        // This reference dies when the next paragraph is pushed below, so finish with it before
        // that line.
        CParagraph& para = Current();
        para.eEnd = end;
        bool bNested = end == EParaEnd::NestCell || end == EParaEnd::NestRow;
        // The format is taken as it stands for an ordinary end, or when the cell or row end
        // already agrees with it. A nested end needs a nesting of at least 2 for that.
        if (end == EParaEnd::Par || end == EParaEnd::Sect || (Top().para.bInTable && (!bNested || Top().para.nNesting >= 2))) {
            para.nParaFormat = InternWithinBudget(Top().para);
        } else {
            // A cell or row end makes its paragraph part of a table, \intbl
            // or not, and a nested one part of a nested table.
            CParaFormat format = Top().para;
            format.bInTable = true;
            // A nested cell with nesting 0 or 1 gets 2, while one already at 3 keeps 3.
            if (bNested)
                format.nNesting = std::max(format.nNesting, 2);
            para.nParaFormat = InternWithinBudget(format);
        }
        para.nSection = m_nSection;
        // The row takes the definition committed last. That one stays pending, so a following row
        // without a \trowd of its own shares it.
        if (end == EParaEnd::Row)
            para.nRowDef = m_nPendingRow;
        else if (end == EParaEnd::NestRow)
            para.nRowDef = m_nPendingNestedRow;
        // An ended paragraph's runs are final: joined now, the next one
        // fills the storage they grew in.
        CParagraph next;
        next.vRuns = m_doc.MergeRuns(m_doc.m_vParas.size() - 1);
        next.eEnd = EParaEnd::None;
        next.nSection = m_nSection;
        ReserveParagraphs();
        m_doc.m_vParas.push_back(std::move(next));
    }

    // A full paragraph list grows to what the input read so far foretells
    // for the whole: doubling a long text's list touched about twice the
    // final list's memory in blocks thrown away.
    void ReserveParagraphs()
    {
        std::vector<CParagraph>& paras = m_doc.m_vParas;
        std::size_t count = paras.size();
        // With few paragraphs the estimate would be too rough, and at offset 0 it would divide by
        // zero.
        if (count < paras.capacity() || count < 64 || m_nAt == 0)
            return;
        // With 1,000 paragraphs at offset 50,000 of 1,000,000 bytes, 20,000 are foretold and
        // 21,250 reserved. The maximum with twice the count keeps growth at least doubling when
        // the estimate is low.
        std::size_t foretold = count * m_sInput.size() / m_nAt;
        paras.reserve(std::max(2 * count, foretold + foretold / 16));
    }

    // ---- groups ----

    void OpenGroup(const SRtfToken& token)
    {
        FlushText();
        m_skip.Stop();
        // Past the limit braces are only counted and push no state. The contents are read with the
        // deepest state, and CloseGroup counts the same braces off again, so the levels still
        // match.
        if (m_nExcessDepth > 0 || m_vStates.size() >= static_cast<std::size_t>(kMaxGroupDepth)) {
            ++m_nExcessDepth;
            return;
        }
        // Copied before any push, since Top() will mean the new group afterwards.
        EGroup parent = Top().eGroup;
        int parentField = Top().nFieldGroup;
        SRtfToken next = m_tokenizer.Peek();
        bool bStarred = next.kind == ERtfToken::Symbol && next.cSymbol == '*';
        std::string_view word;
        if (bStarred) {
            // The \* is taken; the handlers below take the word themselves.
            m_tokenizer.Next();
            SRtfToken w = m_tokenizer.Peek();
            if (w.kind == ERtfToken::Word)
                word = w.text;
        } else if (next.kind == ERtfToken::Word) {
            word = next.text;
        }

        // Directly inside a field, only the instruction and the result have a meaning; all other
        // groups are kept verbatim as the field's extra.
        if (parent == EGroup::Field) {
            CField& field = m_doc.m_vFields[static_cast<std::size_t>(parentField)];
            if (word == "fldinst") {
                std::string raw;
                // The capture runs from the group's '{' through its '}', so no state is pushed and
                // CloseGroup does not see this group. The other captures below rely on the same.
                m_tokenizer.CaptureGroup(token.nOffset, raw);
                // An instruction may come in several groups: both the readable text and the
                // verbatim form are appended, not replaced.
                field.sInstructionText += GroupText(raw, CurrentCodePage());
                field.sInstruction += raw;
                return;
            }
            if (word == "fldrslt") {
                m_tokenizer.Next();
                PushState();
                // The pushed copy is still of the Field kind. Left so, the result's words would go
                // to the field's kept words instead of changing its looks.
                Top().eGroup = EGroup::Normal;
                Top().nField = parentField;
                return;
            }
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            field.sExtra += raw;
            return;
        }

        // Most groups begin with a word of looks, none of the destinations
        // below.
        if (!bStarred && (word.empty() || !(WordFacts(word).nFacts & kWordDestination))) {
            OpenPlainGroup(token);
            return;
        }
        if (word == "fonttbl" && !bStarred) {
            m_tokenizer.Next();
            // The parser reads on from the reader's own tokenizer, which stands behind the whole
            // table afterwards.
            for (SRtfFont& font : ParseFontTable(m_tokenizer, m_doc.m_nAnsiCodePage)) {
                CFontDef def;
                def.nNumber = font.nNumber;
                def.sName = std::move(font.sName);
                def.sFamily = std::move(font.sFamily);
                def.nCharset = font.nCharset;
                def.nPitch = font.nPitch;
                def.nCodePage = font.nCodePage;
                def.sExtra = std::move(font.sExtra);
                // The first font with a number wins; a later one with the same number is dropped.
                if (!m_doc.FindFont(def.nNumber))
                    m_doc.m_vFonts.push_back(std::move(def));
            }
            // The code page found for a font number may be a different one now.
            m_bFontsChanged = true;
            return;
        }
        if (word == "colortbl" && !bStarred) {
            m_tokenizer.Next();
            ParseColorTable();
            return;
        }
        if (word == "pict" && !bStarred) {
            m_tokenizer.Next();
            CEmbeddedObject object;
            ParsePicture(object.pict, &object);
            AppendObject(std::move(object));
            return;
        }
        if (word == "object" && !bStarred) {
            m_tokenizer.Next();
            CEmbeddedObject object;
            object.bPicture = false;
            ParseObject(object);
            AppendObject(std::move(object));
            return;
        }
        if (word == "shppict" && bStarred) {
            m_tokenizer.Next();
            CEmbeddedObject object;
            object.bShpPict = true;
            // Without a \pict inside, the group is consumed and leaves no object behind.
            bool bFound = ParseShpPict(object);
            if (bFound) {
                AppendObject(std::move(object));
                // Lets a \nonshppict that follows be stored as this picture's alternative. Text, a
                // raw run or a paragraph's end in between clears the mark.
                m_bAfterShpPict = true;
            }
            return;
        }
        if (word == "revtbl" && bStarred) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            ReadRevisionTable(raw);
            return;
        }
        if (word == "nonshppict" && !bStarred && m_bAfterShpPict && !Current().vRuns.empty() &&
            Current().vRuns.back().eKind == ERunKind::Object) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            // The run is known to be an object's, so its format index leads back to the object
            // just added.
            if (CEmbeddedObject* object = m_doc.GetObjectById(Current().vRuns.back().nFormat))
                object->sAlternative = std::move(raw);
            m_bAfterShpPict = false;
            return;
        }
        if (word == "field" && !bStarred) {
            m_tokenizer.Next();
            OnTextStart();
            CField field;
            field.nParent = Top().nField;
            m_doc.m_vFields.push_back(std::move(field));
            // Kept in step with the document's fields: the same index serves both lists.
            m_vFieldHasRun.push_back(false);
            PushState();
            Top().eGroup = EGroup::Field;
            Top().nFieldGroup = static_cast<int>(m_doc.m_vFields.size() - 1);
            return;
        }
        if ((word == "listtext" || word == "pntext") && !bStarred) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            OnTextStart();
            // The label is stored with the paragraph, verbatim and as readable text, and does not
            // become part of the runs. If two come, the last one stays.
            Current().sListText = raw;
            Current().sLabel = GroupText(raw, CurrentCodePage());
            return;
        }
        if (word == "pn" && bStarred) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            // Kept whole or not at all, since a part of it would leave unbalanced braces among the
            // paragraph's words.
            if (Top().para.sExtra.size() + raw.size() <= kMaxKeptWords)
                Top().para.sExtra += raw;
            return;
        }
        if (word == "nesttableprops" && bStarred) {
            m_tokenizer.Next();
            PushState();
            Top().eGroup = EGroup::NestProps;
            return;
        }
        if (IsHeaderOrFooter(word)) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            // A header's text goes verbatim to the section in force and so does not mix with the
            // body's runs.
            m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw += raw;
            return;
        }
        if (bStarred || IsNonTextDestination(word)) {
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            KeepRawGroup(std::move(raw));
            return;
        }
        OpenPlainGroup(token);
    }

    void OpenPlainGroup(const SRtfToken& token)
    {
        if (m_bRowCollect) {
            // A group inside a row's definition belongs to it.
            std::string raw;
            m_tokenizer.CaptureGroup(token.nOffset, raw);
            m_sRowRaw += raw;
            return;
        }
        PushState();
        Top().eGroup = EGroup::Normal;
    }

    // A group's end gives the looks back as they were at its start, and so
    // the format they were interned as.
    void PushState()
    {
        // Noted in the outer state before it is copied, because CloseGroup reads it there after
        // the pop.
        Top().nFormat = m_bFormatDirty ? kNoFormat : m_nFormat;
        m_vStates.push_back(Top());
    }

    // The authors of {\*\revtbl {Unknown;}{Name;}...}: each inner group's
    // text without its ';', read as RTF text of the document's code page.
    void ReadRevisionTable(const std::string& raw)
    {
        // The scan starts behind the table's own brace, so each author's group opens at depth 0.
        // Without the word the loop has nothing to do.
        const std::size_t open = raw.find("revtbl");
        std::size_t depth = 0, start = 0;
        for (std::size_t i = open == std::string::npos ? raw.size() : open; i < raw.size(); ++i) {
            // A backslash takes the next character with it, so an escaped \{ or \} within a name
            // is not counted as a brace.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                ++i;
                continue;
            }
            // Only a brace that opens at depth 0 starts a name; groups nested in the name just
            // raise the depth.
            if (raw[i] == '{' && depth++ == 0)
                start = i;
            else if (raw[i] == '}' && depth > 0 && --depth == 0) {
                CDocument name;
                ReadRtf("{\\rtf1\\ansi\\ansicpg" + std::to_string(m_doc.m_nAnsiCodePage) + " " +
                            raw.substr(start + 1, i - start - 1) + "}",
                        name);
                std::string text = name.GetPlainText({"", ""});
                // "Name; " becomes "Name", whichever way blanks and semicolons are mixed at the
                // end.
                while (!text.empty() && (text.back() == ';' || text.back() == ' '))
                    text.pop_back();
                // An empty name is added as well, since \revauth refers to an author by his place
                // in the table and skipping one would shift those after it.
                if (m_doc.m_vRevAuthors.size() < kMaxRevAuthors)
                    m_doc.m_vRevAuthors.push_back(text);
            }
        }
    }

    // A group the model does not read, in the place it stands.
    void KeepRawGroup(std::string raw)
    {
        // Before the body the group goes to the document's head, or to the section once \sectd was
        // seen. {\*\generator x} at the top goes to the head, while a bookmark's group within the
        // text becomes a raw run at its place.
        if (!m_bBody || m_bSectionHead) {
            if (m_bSectionSeen)
                m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw += raw;
            else
                m_doc.m_vHeaderGroups.push_back(std::move(raw));
            return;
        }
        m_bAfterShpPict = false;
        FlushText();
        AppendRaw(std::move(raw));
    }

    void CloseGroup()
    {
        // Flushed while the group's own format is still on the stack, as the text was read under
        // it.
        FlushText();
        m_skip.Stop();
        if (m_nExcessDepth > 0) {
            --m_nExcessDepth;
            return;
        }
        // A closing brace with no group left to close ends the reading; what was read so far is
        // kept.
        if (m_vStates.size() <= 1) {
            m_bDone = true;
            return;
        }
        SState& top = Top();
        if (top.eGroup == EGroup::Field) {
            // MarkField has noted whether the field, or a field inside its result, got a run.
            int field = top.nFieldGroup;
            // A field whose result is empty keeps its place with an empty run.
            if (!m_vFieldHasRun[static_cast<std::size_t>(field)]) {
                CRun run;
                run.nFormat = CurrentFormat();
                run.nField = field;
                Current().vRuns.push_back(std::move(run));
                MarkField(field);
            }
        }
        // Two states are the one from Run and the document's own group, so this brace closes the
        // document.
        if (m_vStates.size() == 2) {
            // The document's group: the last paragraph takes its format now.
            Current().nParaFormat = m_doc.InternParaFormat(top.para);
            Current().nSection = m_nSection;
            m_bDone = true;
        }
        m_vStates.pop_back();
        // Past the budget a format with kept words interns bare, so it
        // is interned again.
        const SState& restored = Top();
        // In the usual case the outer format's index is simply put back, and a small group costs
        // no interning.
        m_bFormatDirty = restored.nFormat == kNoFormat ||
                         (!restored.chr.sExtra.empty() && m_nKeptBytes > m_nKeptBudget);
        if (!m_bFormatDirty)
            m_nFormat = restored.nFormat;
        DropStaleCharBorder();
    }

    // Border words follow the characters only while their format has a
    // border: once a group's end or \plain took it away, they would be kept
    // on characters that write no border and read back elsewhere.
    void DropStaleCharBorder()
    {
        // Style words that follow then fall to the paragraph, the default in KeepBorderWord.
        if (m_eBorderOwner == EBorderOwner::Char && !HasCharBorder(Top().chr))
            m_eBorderOwner = EBorderOwner::None;
    }

    // ---- words ----

    void OnSymbol(const SRtfToken& token)
    {
        // A star that does not open a group carries no text, nor does it count as a fallback
        // character.
        if (token.cSymbol == '*')
            return;
        if (m_skip.SkipOne())
            return;
        // A symbol without a character of its own gives 0 and is dropped.
        char32_t code = ControlSymbolCodePoint(token.cSymbol);
        if (code)
            AppendCodePoint(code);
    }

    // The order of the tests is part of the meaning, since names overlap: the first that takes a
    // word wins. Row collecting comes before the looks, special words before the section prefixes,
    // and the catch-all for unknown words last.
    void OnWord(const SRtfToken& token)
    {
        std::string_view w = token.text;
        if (w == "u") {
            OnTextStart();
            std::string text;
            m_decoder.AddUnicode(token.nParam, text);
            AppendText(text);
            m_skip.Start(Top().nUc);
            return;
        }
        // A whole control word counts as a single fallback character.
        if (m_skip.SkipOne())
            return;
        // The word may change the format or end the paragraph, and the bytes before it must not be
        // touched by that.
        FlushText();
        SWordFacts& known = WordFacts(w);
        // A reference into the cache, not a copy, so that the refusals Handled learns are still
        // there the next time.
        std::uint16_t& facts = known.nFacts;
        // A destination's word means something only where a group begins;
        // anywhere else it is dropped, so that it cannot start a
        // destination when the text is written again.
        if (facts & kWordDestination)
            return;
        if (Top().eGroup == EGroup::Field) {
            KeepWord(m_doc.m_vFields[static_cast<std::size_t>(Top().nFieldGroup)].sFieldWords, w,
                     Verbatim(m_sInput, token));
            return;
        }
        // While a row is collected, words go into it unread, border words too, until one comes
        // that ends the definition.
        if (m_bRowCollect) {
            if (!(facts & kWordEndsRow)) {
                AddRowWord(token);
                return;
            }
            CommitRowDefinition();
        }
        if (w == "trowd") {
            CommitRowDefinition();
            m_bRowCollect = true;
            m_sRowRaw = "\\trowd";
            m_vCellRight.clear();
            m_bBody = true;
            m_bProlog = false;
            m_bSectionHead = false;
            // Border style words that come once the definition is closed, before another owner is
            // set, still join this row.
            m_eBorderOwner = EBorderOwner::Row;
            return;
        }
        if (facts & kWordTable) {
            // A row word outside a definition joins the last one.
            if (m_nPendingRow >= 0 && Top().eGroup != EGroup::NestProps) {
                CRowDef& def = m_doc.m_vRowDefs[static_cast<std::size_t>(m_nPendingRow)];
                def.sRaw.append(Verbatim(m_sInput, token));
                // The edges are kept apart from the verbatim words as well, and the two must
                // agree.
                if (w == "cellx")
                    def.vCellRight.push_back(token.nParam);
                m_eBorderOwner = EBorderOwner::Row;
            }
            return;
        }
        if (known.charWord.eKind != ECharWord::None) {
            CharWord(token, known.charWord);
            return;
        }
        // Each handler either takes the word or refuses it by name, and a refusal spares later
        // sightings of the word the same comparisons.
        if (Handled(facts, kWordNotPara, &CReader::ParaWord, token) ||
            Handled(facts, kWordNotSpecial, &CReader::SpecialWord, token))
            return;
        if (facts & kWordBorderStyle) {
            KeepBorderWord(token);
            return;
        }
        if (w == "sectd") {
            m_bSectionSeen = true;
            m_bSectionHead = true;
            // \sectd returns to the defaults, so the words copied from the section before at \sect
            // must go.
            m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw.clear();
            m_eBorderOwner = EBorderOwner::Section;
            return;
        }
        if (facts & kWordSection) {
            m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw.append(Verbatim(m_sInput, token));
            // The style words after a page border's side belong to the section, not to the next
            // paragraph.
            if (StartsWith(w, "pgbrdr"))
                m_eBorderOwner = EBorderOwner::Section;
            return;
        }
        if (Handled(facts, kWordNotDoc, &CReader::DocWord, token))
            return;
        if (facts & kWordParaExtra) {
            KeepWord(Top().para.sExtra, w, Verbatim(m_sInput, token));
            // From here until another owner is set, style words are appended behind this side in
            // the paragraph's kept words, in the order they came.
            if (facts & kWordBorderSide)
                m_eBorderOwner = EBorderOwner::Para;
            return;
        }
        // Anything else: before the text it describes the document (or its
        // section), inside the text the characters.
        if (m_bProlog || m_bSectionHead) {
            if (m_bSectionSeen)
                m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw.append(Verbatim(m_sInput, token));
            else
                KeepWord(m_doc.m_format.sExtra, w, Verbatim(m_sInput, token));
            return;
        }
        // Kept words are part of the character format, so text after the word gets a format, and a
        // run, different from the text before it.
        KeepWord(Top().chr.sExtra, w, Verbatim(m_sInput, token));
        m_bFormatDirty = true;
        if (w == "chbrdr")
            m_eBorderOwner = EBorderOwner::Char;
    }

    // What each distinct word is, found once per text: a text repeats a few
    // dozen words many times over, and each test compares names one by one.
    enum : std::uint16_t {
        // One bit for each question OnWord or OpenGroup asks. The first seven are set from the
        // name when the word is first met, the last three by Handled when a handler refuses the
        // word.
        kWordDestination = 1u << 0,
        kWordEndsRow = 1u << 1,
        kWordTable = 1u << 2,
        kWordBorderStyle = 1u << 3,
        kWordSection = 1u << 4,
        kWordParaExtra = 1u << 5,
        kWordBorderSide = 1u << 6,
        // Learnt at the word's first sight: the handlers below take a word
        // by its name alone, so a word one of them refused it refuses always.
        kWordNotPara = 1u << 7,
        kWordNotSpecial = 1u << 8,
        kWordNotDoc = 1u << 9,
    };

    // Together with std::equal_to<> this lets the map be searched with a view, so a string is
    // built only when a word is new.
    struct SWordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view w) const { return std::hash<std::string_view>()(w); }
    };

    // A text's words are few and repeat: a slot chosen by the word's length
    // and ends holds the last word seen there, before the map is hashed.
    // The character words, each found once a text: most words of a text
    // are these, and the branch a word takes no longer compares its name
    // with each one before it.
    enum class ECharWord : std::uint8_t {
        None, Plain, Sub, Super, NoSuperSub, Up, Down, UnderlineNone, Font, Size, Color, BackColor, Highlight,
        CharStyle, Revised, Deleted, RevAuthor, RevAuthorDel, RevTime, RevTimeDel, Style, Underline,
    };

    // The index fits one byte, which limits the two word tables to 256 entries each.
    struct SCharWord {
        ECharWord eKind = ECharWord::None;
        std::uint8_t nIndex = 0;   // Style: of kStyleWords; Underline: of kUnderlineWords
    };

    struct SWordFacts {
        std::uint16_t nFacts = 0;
        SCharWord charWord;
    };

    struct SRecentWord {
        // A view of the map's key lives as long as the map, so the slot does not hang on the text
        // the word came from.
        std::string_view word;        // the map's own key
        SWordFacts* pFacts = nullptr;
    };

    SWordFacts& WordFacts(std::string_view w)
    {
        // "par" gives 3*7 + 112*3 + 114 = 471, slot 23 of 64; "pard" gives 464, slot 16. The empty
        // word is sent to slot 0, as it has no first or last character.
        SRecentWord& recent =
            m_aRecentWords[w.empty() ? 0
                                     : (w.size() * 7 + static_cast<unsigned char>(w.front()) * 3 +
                                        static_cast<unsigned char>(w.back())) %
                                           m_aRecentWords.size()];
        // Different words can share a slot, so the whole word is compared.
        if (recent.pFacts && recent.word == w)
            return *recent.pFacts;
        auto found = m_wordFacts.find(w);
        if (found == m_wordFacts.end())
            found = m_wordFacts.emplace(std::string(w), LearnWordFacts(w)).first;
        // The new word takes the slot over; the one it replaces stays in the map and is found
        // there.
        recent.word = found->first;
        recent.pFacts = &found->second;
        return found->second;
    }

    // A word can have several facts: \trowd ends a row's definition and is a table word too. Which
    // one counts is settled by the order of the tests in OnWord.
    static SWordFacts LearnWordFacts(std::string_view w)
    {
        std::uint16_t facts = 0;
        if (IsHandledDestination(w) || IsNonTextDestination(w))
            facts |= kWordDestination;
        if (EndsRowDefinition(w))
            facts |= kWordEndsRow;
        if (IsTableWord(w))
            facts |= kWordTable;
        if (IsBorderStyleWord(w))
            facts |= kWordBorderStyle;
        if (IsSectionWord(w))
            facts |= kWordSection;
        if (IsParaExtraWord(w))
            facts |= kWordParaExtra;
        if (IsBorderSideWord(w))
            facts |= kWordBorderSide;
        return {facts, CharWordOf(w)};
    }

    // \paperw is first offered to the paragraph and special handlers and refused by both; from its
    // second sighting on it goes straight to DocWord.
    bool Handled(std::uint16_t& facts, std::uint16_t refused, bool (CReader::*handler)(const SRtfToken&),
                 const SRtfToken& token)
    {
        if (facts & refused)
            return false;
        if ((this->*handler)(token))
            return true;
        facts |= refused;
        return false;
    }

    void KeepBorderWord(const SRtfToken& token)
    {
        std::string_view verbatim = Verbatim(m_sInput, token);
        switch (m_eBorderOwner) {
        case EBorderOwner::Row:
            // With no definition committed yet there is no row to describe, and the word is
            // dropped.
            if (m_nPendingRow >= 0)
                m_doc.m_vRowDefs[static_cast<std::size_t>(m_nPendingRow)].sRaw.append(verbatim);
            break;
        case EBorderOwner::Char:
            // The blank goes here as in KeepWord, so that two borders written differently are one
            // format, and the changed format must be interned anew.
            Top().chr.sExtra.append(WithoutDelimiter(verbatim));
            m_bFormatDirty = true;
            break;
        case EBorderOwner::Section:
            m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw.append(verbatim);
            break;
        default:
            // The default also serves when no owner is set: a border word without a side stays
            // with the paragraph.
            if (Top().para.sExtra.size() + verbatim.size() <= kMaxKeptWords)
                Top().para.sExtra.append(verbatim);
            break;
        }
    }

    void AddRowWord(const SRtfToken& token)
    {
        // Tested before the append, so the words may pass 32,768 characters by the last one taken.
        if (m_sRowRaw.size() < kMaxKeptWords * 16)
            m_sRowRaw.append(Verbatim(m_sInput, token));
        // The edges have a limit of their own, so a row with a huge number of cells cannot grow
        // without bound.
        if (token.text == "cellx" && m_vCellRight.size() < 4096)
            m_vCellRight.push_back(token.nParam);
    }

    void CommitRowDefinition()
    {
        // Several callers ask for this as a precaution; without an open definition it does
        // nothing.
        if (!m_bRowCollect)
            return;
        m_bRowCollect = false;
        CRowDef def;
        def.sRaw = std::move(m_sRowRaw);
        def.vCellRight = std::move(m_vCellRight);
        // A moved-from string or vector may hold anything, so both are emptied for the next
        // \trowd.
        m_sRowRaw.clear();
        m_vCellRight.clear();
        m_doc.m_vRowDefs.push_back(std::move(def));
        int index = static_cast<int>(m_doc.m_vRowDefs.size() - 1);
        // The kind of the group in force decides which pending row this is, so a nested definition
        // must be committed before its group is popped. \nestrow inside that group sees to it.
        if (Top().eGroup == EGroup::NestProps)
            m_nPendingNestedRow = index;
        else
            m_nPendingRow = index;
    }

    // The word alone or with a number other than 0 turns a property on, and 0 turns it off: \b and
    // \b1 against \b0.
    static bool Toggle(const SRtfToken& token) { return !token.bHasParam || token.nParam != 0; }

    void SetStyle(std::uint32_t bit, bool on)
    {
        if (on)
            Top().chr.nStyle |= bit;
        else
            Top().chr.nStyle &= ~bit;
    }

    // The kind and index found here are cached with the word's facts, so these tables are walked
    // once for each distinct word.
    static SCharWord CharWordOf(std::string_view w)
    {
        static constexpr std::pair<std::string_view, ECharWord> kWords[] = {
            {"plain", ECharWord::Plain},           {"sub", ECharWord::Sub},
            {"super", ECharWord::Super},           {"nosupersub", ECharWord::NoSuperSub},
            {"up", ECharWord::Up},                 {"dn", ECharWord::Down},
            {"ulnone", ECharWord::UnderlineNone},  {"f", ECharWord::Font},
            {"fs", ECharWord::Size},               {"cf", ECharWord::Color},
            {"cb", ECharWord::BackColor},          {"chcbpat", ECharWord::BackColor},
            {"highlight", ECharWord::Highlight},   {"cs", ECharWord::CharStyle},
            {"revised", ECharWord::Revised},       {"deleted", ECharWord::Deleted},
            {"revauth", ECharWord::RevAuthor},     {"revauthdel", ECharWord::RevAuthorDel},
            {"revdttm", ECharWord::RevTime},       {"revdttmdel", ECharWord::RevTimeDel},
        };
        for (const auto& [word, kind] : kWords)
            if (w == word)
                return {kind, 0};
        for (std::size_t k = 0; k < std::size(detail::kStyleWords); ++k)
            if (w == detail::kStyleWords[k].word)
                return {ECharWord::Style, static_cast<std::uint8_t>(k)};
        // Starts at 1 because kind 0 stands for no underline.
        for (std::size_t k = 1; k < detail::kUnderlineWordCount; ++k)
            if (w == detail::kUnderlineWords[k])
                return {ECharWord::Underline, static_cast<std::uint8_t>(k)};
        return {};
    }

    // The format changes in place on top of the stack, so the end of the group undoes it. Each
    // kind but None marks the format dirty at the end.
    void CharWord(const SRtfToken& token, SCharWord word)
    {
        CCharFormat& chr = Top().chr;
        bool on = Toggle(token);
        switch (word.eKind) {
        case ECharWord::None: return;
        case ECharWord::Plain:
            // The kept words and the tracked change go as well, not only the visible looks.
            chr = CCharFormat();
            m_bProlog = false;
            m_bSectionHead = false;
            DropStaleCharBorder();
            break;
        case ECharWord::Sub:
            // The two exclude each other: turning one on turns the other off, but \sub0 leaves a
            // superscript as it is.
            SetStyle(TS_SUBSCR, on);
            if (on)
                SetStyle(TS_SUPSCR, false);
            break;
        case ECharWord::Super:
            SetStyle(TS_SUPSCR, on);
            if (on)
                SetStyle(TS_SUBSCR, false);
            break;
        case ECharWord::NoSuperSub: SetStyle(TS_SUBSCR | TS_SUPSCR, false); break;
        case ECharWord::Up: chr.nOffset = token.bHasParam ? token.nParam : 6; break;
        case ECharWord::Down: chr.nOffset = -(token.bHasParam ? token.nParam : 6); break;
        case ECharWord::UnderlineNone:
            chr.nUnderlineKind = 0;
            SetStyle(TS_ULINE | TS_ULINED | TS_ULOTHER, false);
            break;
        case ECharWord::Font: chr.nFont = token.nParam; break;
        case ECharWord::Size:
            // A missing, zero or negative size gives 24 half points, which is 12 point; a huge one
            // stops at 32,767.
            chr.nHalfPoints = token.bHasParam && token.nParam > 0 ? std::min(token.nParam, 32767) : 24;
            break;
        case ECharWord::Color: chr.nColor = std::max(token.nParam, 0); break;
        case ECharWord::BackColor: chr.nBackColor = std::max(token.nParam, 0); break;
        case ECharWord::Highlight: chr.nHighlight = std::max(token.nParam, 0); break;
        case ECharWord::CharStyle: chr.nCharStyle = token.nParam; break;
        case ECharWord::Revised:
            // Text both inserted and deleted counts as deleted, whichever word comes first.
            if (chr.nRevision != REV_DELETED)
                chr.nRevision = on ? std::uint8_t{REV_INSERTED} : std::uint8_t{REV_NONE};
            break;
        case ECharWord::Deleted:
            // \deleted0 takes back only a deletion, so an insertion noted before it stays.
            if (on)
                chr.nRevision = REV_DELETED;
            else if (chr.nRevision == REV_DELETED)
                chr.nRevision = REV_NONE;
            break;
        // The deletion's author and time win over the insertion's.
        case ECharWord::RevAuthor:
            if (chr.nRevision != REV_DELETED)
                chr.nRevAuthor = token.nParam >= 0 ? token.nParam : 0;
            break;
        case ECharWord::RevAuthorDel: chr.nRevAuthor = token.nParam >= 0 ? token.nParam : 0; break;
        case ECharWord::RevTime:
            // The time is a packed 32-bit value whose top bit may be set, so a negative number is
            // a valid one and is kept bit for bit.
            if (chr.nRevision != REV_DELETED)
                chr.nRevTime = static_cast<std::uint32_t>(token.nParam);
            break;
        case ECharWord::RevTimeDel: chr.nRevTime = static_cast<std::uint32_t>(token.nParam); break;
        case ECharWord::Style: SetStyle(detail::kStyleWords[word.nIndex].nBit, on); break;
        case ECharWord::Underline: {
            const std::size_t k = word.nIndex;
            // The kinds exclude each other, so the bits of the former one are cleared before the
            // new ones are set.
            SetStyle(TS_ULINE | TS_ULINED | TS_ULOTHER, false);
            if (on) {
                chr.nUnderlineKind = static_cast<std::uint8_t>(k);
                // Kinds 1 and 2 have a bit pattern of their own. From 3 on the plain underline bit
                // is set together with TS_ULOTHER, and nUnderlineKind tells which one it is.
                SetStyle(k == 1 ? TS_ULINE : k == 2 ? TS_ULINED : TS_ULINE | TS_ULOTHER, true);
            } else {
                chr.nUnderlineKind = 0;
            }
            break;
        }
        }
        m_bFormatDirty = true;
    }

    // Returns false only on account of the word's name, which Handled depends on. The number must
    // not decide it, or a word refused once would be lost for good.
    bool ParaWord(const SRtfToken& token)
    {
        std::string_view w = token.text;
        CParaFormat& para = Top().para;
        int v = token.nParam;
        if (w == "pard") {
            // The body begins here: what follows belongs to a paragraph, as
            // the writer puts it after its \pard.
            para = CParaFormat();
            m_bProlog = false;
            m_bSectionHead = false;
            m_bBody = true;
            // With no owner set, border style words fall to the new paragraph instead of the last
            // row or section.
            m_eBorderOwner = EBorderOwner::None;
            m_nTabKind = 0;
            m_nTabLeader = 0;
        } else if (w == "ql") {
            para.eAlign = EAlign::Left;
        } else if (w == "qc") {
            para.eAlign = EAlign::Center;
        } else if (w == "qr") {
            para.eAlign = EAlign::Right;
        } else if (w == "qj") {
            para.eAlign = EAlign::Justify;
        } else if (w == "qd") {
            para.eAlign = EAlign::Distribute;
        } else if (w == "li") {
            para.nLeft = v;
        } else if (w == "ri") {
            para.nRight = v;
        } else if (w == "fi") {
            para.nFirst = v;
        } else if (w == "sb") {
            para.nBefore = v;
        } else if (w == "sa") {
            para.nAfter = v;
        } else if (w == "sl") {
            para.nLine = v;
        } else if (w == "slmult") {
            para.bLineMult = v != 0;
        } else if (w == "s") {
            para.nStyle = v;
        } else if (w == "ls") {
            para.nList = v;
        } else if (w == "ilvl") {
            para.nLevel = v;
        } else if (w == "intbl") {
            para.bInTable = true;
            // A paragraph in a table is body already, even before its first letter, so unread
            // groups after this word stay in the text.
            OnTextStart();
        } else if (w == "itap") {
            para.nNesting = v;
        } else if (w == "keep") {
            para.bKeep = Toggle(token);
        } else if (w == "keepn") {
            para.bKeepNext = Toggle(token);
        } else if (w == "pagebb") {
            para.bPageBreakBefore = Toggle(token);
        } else if (w == "tqc" || w == "tqr" || w == "tqdec") {
            // The kind waits for the position that follows: \tqr\tx5000\tx6000 gives a right tab
            // at 5000 and one of kind 0 at 6000.
            m_nTabKind = w == "tqc" ? 1 : w == "tqr" ? 2 : 3;
        } else if (w == "tx" || w == "tb") {
            // Stops past the 256th are dropped, but the waiting kind and leader are cleared all
            // the same, so they do not stick to a later tab.
            if (para.vTabs.size() < 256) {
                CTabStop tab;
                tab.nPos = v;
                // A bar tab has no alignment, so a kind that waits is ignored for it.
                tab.nKind = w == "tb" ? 4 : m_nTabKind;
                tab.nLeader = m_nTabLeader;
                para.vTabs.push_back(tab);
            }
            m_nTabKind = 0;
            m_nTabLeader = 0;
        } else {
            // Starts at 1, as 0 stands for no leader.
            for (std::size_t k = 1; k < sizeof(detail::kLeaderWords) / sizeof(detail::kLeaderWords[0]); ++k)
                if (w == detail::kLeaderWords[k]) {
                    m_nTabLeader = static_cast<std::uint8_t>(k);
                    return true;
                }
            return false;
        }
        return true;
    }

    // The caller has already flushed, so ends and raw runs land behind the text before them. Like
    // ParaWord, it refuses by name alone.
    bool SpecialWord(const SRtfToken& token)
    {
        std::string_view w = token.text;
        if (w == "par") {
            EndParagraph(EParaEnd::Par);
        } else if (w == "cell") {
            EndParagraph(EParaEnd::Cell);
        } else if (w == "nestcell") {
            EndParagraph(EParaEnd::NestCell);
        } else if (w == "row") {
            EndParagraph(EParaEnd::Row);
        } else if (w == "nestrow") {
            EndParagraph(EParaEnd::NestRow);
        } else if (w == "sect") {
            // The ended paragraph must still get the old section's number, so the section is
            // changed only after this.
            EndParagraph(EParaEnd::Sect);
            // A section goes on with the words of the one before, as long as
            // the budget lasts.
            CSection next;
            const std::string& previous = m_doc.m_vSections[static_cast<std::size_t>(m_nSection)].sRaw;
            // The copy is charged in full. Without this, a long section followed by thousands of
            // \sect would multiply its words; past the budget a section starts with none.
            if (m_nKeptBytes + previous.size() <= m_nKeptBudget) {
                next.sRaw = previous;
                m_nKeptBytes += previous.size();
            }
            // The reference to the previous words dies here if the list moves, so it is read
            // before.
            m_doc.m_vSections.push_back(std::move(next));
            m_nSection = static_cast<int>(m_doc.m_vSections.size() - 1);
            // EndParagraph has already opened the next paragraph under the old section, so it is
            // moved over.
            Current().nSection = m_nSection;
        } else if (w == "tab") {
            AppendCodePoint('\t');
        } else if (w == "line") {
            // A line break stays inside its paragraph as the character 0x0B, and a page break as
            // 0x0C.
            AppendCodePoint(0x0B);
        } else if (w == "page") {
            AppendCodePoint(0x0C);
        } else if (w == "uc") {
            Top().nUc = std::clamp(token.bHasParam ? token.nParam : 1, 0, 16);
        } else if (char32_t code = SymbolWordCodePoint(w)) {
            AppendCodePoint(code);
        } else if (IsInlineWord(w)) {
            // Such a word stands for something at its place in the text, so it starts the body and
            // is kept verbatim as a run of its own.
            OnTextStart();
            AppendRaw(std::string(Verbatim(m_sInput, token)));
        } else {
            return false;
        }
        return true;
    }

    bool DocWord(const SRtfToken& token)
    {
        std::string_view w = token.text;
        CDocFormat& f = m_doc.m_format;
        int v = token.nParam;
        // Accepted and dropped, so that it does not end up among the kept document words.
        if (w == "rtf") {
        } else if (w == "ansi") {
            m_doc.m_nAnsiCodePage = kDefaultCodePage;
        } else if (w == "mac" || w == "pc" || w == "pca") {
            // 10000 is the Macintosh Roman page, 437 the one for \pc and 850 the one for \pca.
            m_doc.m_nAnsiCodePage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
        } else if (w == "ansicpg") {
            // An unknown or missing page number leaves the page set before in force.
            if (v > 0 && IsKnownCodePage(v))
                m_doc.m_nAnsiCodePage = v;
        } else if (w == "deff") {
            m_doc.m_nDefaultFont = v;
        } else if (w == "revisions") {
            m_doc.m_format.bRevisions = true;
        } else if (w == "paperw") {
            f.nPaperW = v;
        } else if (w == "paperh") {
            f.nPaperH = v;
        } else if (w == "margl") {
            f.nMargL = v;
        } else if (w == "margr") {
            f.nMargR = v;
        } else if (w == "margt") {
            f.nMargT = v;
        } else if (w == "margb") {
            f.nMargB = v;
        } else if (w == "deftab") {
            f.nDefTab = v;
        } else if (w == "landscape") {
            f.bLandscape = true;
        } else if (IsDocWord(w)) {
            KeepWord(f.sExtra, w, Verbatim(m_sInput, token));
        } else {
            return false;
        }
        // The page or default font may have changed, and either can alter how a font's bytes are
        // read. It is set for all document words, as one more lookup costs little.
        m_bFontsChanged = true;
        return true;
    }

    // ---- destinations read here ----

    void ParseColorTable()
    {
        CColor color;
        bool bAny = false;
        // The table's own brace has already been read, so its end is where the depth reaches 0.
        int depth = 1;
        for (;;) {
            SRtfToken t = m_tokenizer.Next();
            if (t.kind == ERtfToken::End)
                break;
            if (t.kind == ERtfToken::GroupOpen) {
                ++depth;
                continue;
            }
            if (t.kind == ERtfToken::GroupClose) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (t.kind == ERtfToken::Word) {
                // A component is one byte; a larger number would spill into its neighbour in the
                // colour.
                int v = std::clamp(t.nParam, 0, 255);
                if (t.text == "red") {
                    // Red is the low byte: \red255\green128\blue0 gives 0x0080FF. Each component
                    // replaces only its own byte, so their order does not matter.
                    color.rgb = (color.rgb & 0xFFFF00) | static_cast<COLORREF>(v);
                    color.bAuto = false;
                } else if (t.text == "green") {
                    color.rgb = (color.rgb & 0xFF00FF) | (static_cast<COLORREF>(v) << 8);
                    color.bAuto = false;
                } else if (t.text == "blue") {
                    color.rgb = (color.rgb & 0x00FFFF) | (static_cast<COLORREF>(v) << 16);
                    color.bAuto = false;
                } else {
                    color.sExtra.append(Verbatim(m_sInput, t));
                }
                bAny = true;
                continue;
            }
            if (t.kind == ERtfToken::Text) {
                for (char c : t.text) {
                    // A semicolon ends an entry, and one text may hold several. An entry without
                    // components is added too, so that the numbers used by \cf still fit.
                    if (c != ';')
                        continue;
                    if (m_doc.m_vColors.size() < 65536)
                        m_doc.m_vColors.push_back(color);
                    color = CColor();
                    bAny = false;
                }
            }
        }
        // Takes in a last entry whose semicolon is missing.
        if (bAny && m_doc.m_vColors.size() < 65536)
            m_doc.m_vColors.push_back(color);
    }

    // The program's own destinations inside pictures and objects.
    bool OwnDestination(std::string_view word, CEmbeddedObject* object, std::size_t groupStart)
    {
        // Without an object to fill, as for the picture in an object's result, the group is left
        // for the caller to keep verbatim. True means that the group has been consumed.
        if (!object || (word != detail::kFilePathWord && word != detail::kAsIconWord && word != detail::kAttachmentIdWord))
            return false;
        std::string raw;
        m_tokenizer.CaptureGroup(groupStart, raw);
        if (word == detail::kFilePathWord) {
            // The text after the word.
            object->sFilePath = CleanName(GroupText(raw, 65001));
        } else if (word == detail::kAsIconWord) {
            // The presence of the group is enough; its contents are not looked at.
            object->bAsIcon = true;
        } else {
            // The number is the word's own parameter, so the captured group is read as tokens; if
            // the word comes twice, the last number stays.
            CRtfTokenizer inner(raw);
            for (SRtfToken t = inner.Next(); t.kind != ERtfToken::End; t = inner.Next())
                if (t.IsWord(detail::kAttachmentIdWord))
                    object->nAttachmentId = t.nParam;
        }
        return true;
    }

    // After "{\pict": reads up to and including its '}'.
    void ParsePicture(CPicture& pict, CEmbeddedObject* object)
    {
        // One decoder for the whole picture, as line breaks or words between the digits may split
        // a byte.
        CHexDecoder hex;
        for (;;) {
            SRtfToken t = m_tokenizer.Next();
            // Groups inside the picture are consumed whole below, so the first closing brace seen
            // here is the picture's own.
            if (t.kind == ERtfToken::End || t.kind == ERtfToken::GroupClose)
                return;
            if (t.kind == ERtfToken::GroupOpen) {
                SRtfToken next = m_tokenizer.Peek();
                if (next.kind == ERtfToken::Symbol && next.cSymbol == '*') {
                    m_tokenizer.Next();
                    SRtfToken word = m_tokenizer.Peek();
                    if (word.kind == ERtfToken::Word && OwnDestination(word.text, object, t.nOffset))
                        continue;
                }
                // The capture starts from the brace's offset, so the star is included although it
                // may have been taken above.
                m_tokenizer.CaptureGroup(t.nOffset, pict.sExtra);
                continue;
            }
            if (t.kind == ERtfToken::Text) {
                hex.Add(t.text, pict.sData);
                continue;
            }
            if (t.kind == ERtfToken::Binary) {
                // The bytes after \bin are raw and are taken as they are, not as digits.
                pict.sData.append(t.text);
                continue;
            }
            if (t.kind != ERtfToken::Word)
                continue;
            std::string_view w = t.text;
            int v = t.nParam;
            if (w == "pngblip")
                pict.eFormat = EPictFormat::Png;
            else if (w == "jpegblip")
                pict.eFormat = EPictFormat::Jpeg;
            else if (w == "emfblip")
                pict.eFormat = EPictFormat::Emf;
            else if (w == "macpict")
                pict.eFormat = EPictFormat::MacPict;
            else if (w == "dibitmap" || w == "wbitmap" || w == "wmetafile") {
                pict.eFormat = w == "dibitmap" ? EPictFormat::Dib : w == "wbitmap" ? EPictFormat::Bitmap : EPictFormat::Wmf;
                // Only these three kinds have a number that belongs to the format.
                pict.nFormatParam = v;
            } else if (w == "picw")
                pict.nPicW = v;
            else if (w == "pich")
                pict.nPicH = v;
            else if (w == "picwgoal")
                pict.nGoalW = v;
            else if (w == "pichgoal")
                pict.nGoalH = v;
            else if (w == "picscalex")
                pict.nScaleX = v;
            else if (w == "picscaley")
                pict.nScaleY = v;
            else if (pict.sExtra.size() < kMaxKeptWords)
                pict.sExtra.append(Verbatim(m_sInput, t));
        }
    }

    // After "{\*\shppict": the picture inside; true when there was one.
    bool ParseShpPict(CEmbeddedObject& object)
    {
        bool bFound = false;
        int depth = 1;
        for (;;) {
            SRtfToken t = m_tokenizer.Next();
            if (t.kind == ERtfToken::End)
                break;
            if (t.kind == ERtfToken::GroupClose) {
                if (--depth == 0)
                    break;
                continue;
            }
            if (t.kind != ERtfToken::GroupOpen)
                continue;
            SRtfToken next = m_tokenizer.Peek();
            // Only the first picture is read; ParsePicture takes its closing brace too, so the
            // depth stays as it was. Other groups are passed over and not kept.
            if (!bFound && next.IsWord("pict")) {
                m_tokenizer.Next();
                ParsePicture(object.pict, &object);
                bFound = true;
            } else {
                m_tokenizer.SkipGroup();
            }
        }
        return bFound;
    }

    // After "{\object": reads up to and including its '}'.
    void ParseObject(CEmbeddedObject& object)
    {
        // Stays false unless the result turns out to hold a picture.
        object.bHasPicture = false;
        for (;;) {
            SRtfToken t = m_tokenizer.Next();
            if (t.kind == ERtfToken::End || t.kind == ERtfToken::GroupClose)
                return;
            if (t.kind == ERtfToken::Word) {
                std::string_view w = t.text;
                if (StartsWith(w, "obj") && !t.bHasParam &&
                    (w == "objemb" || w == "objlink" || w == "objautlink" || w == "objsub" || w == "objpub" ||
                     w == "objicemb" || w == "objhtml" || w == "objocx"))
                    object.sObjKind = std::string(w);
                else if (w == "objw")
                    object.nObjW = t.nParam;
                else if (w == "objh")
                    object.nObjH = t.nParam;
                else if (object.sObjExtra.size() < kMaxKeptWords)
                    object.sObjExtra.append(Verbatim(m_sInput, t));
                continue;
            }
            if (t.kind != ERtfToken::GroupOpen)
                continue;
            SRtfToken next = m_tokenizer.Peek();
            // These groups come with or without the star, so it is taken off first and the word
            // decides.
            bool bStarred = next.kind == ERtfToken::Symbol && next.cSymbol == '*';
            if (bStarred) {
                m_tokenizer.Next();
                next = m_tokenizer.Peek();
            }
            std::string_view w = next.kind == ERtfToken::Word ? next.text : std::string_view();
            if (OwnDestination(w, &object, t.nOffset))
                continue;
            if (w == "objdata") {
                m_tokenizer.Next();
                ReadHexGroup(object.sObjData);
                continue;
            }
            if (w == "objclass" || w == "objname") {
                std::string raw;
                m_tokenizer.CaptureGroup(t.nOffset, raw);
                // The text behind the word is made a group again: "{\*\objclass Abc.Doc}" is read
                // as "{ Abc.Doc}", and CleanName takes off the blank.
                std::string text = GroupText("{" + raw.substr(raw.find(w) + w.size()), m_doc.m_nAnsiCodePage);
                (w == "objclass" ? object.sClass : object.sName) = CleanName(text);
                continue;
            }
            if (w == "result") {
                std::string raw;
                m_tokenizer.CaptureGroup(t.nOffset, raw);
                // The result is kept verbatim even when a picture is found in it, as that picture
                // is only a part of it.
                object.sResult = raw;
                FindResultPicture(raw, object);
                continue;
            }
            m_tokenizer.CaptureGroup(t.nOffset, object.sObjExtra);
        }
    }

    // The first picture inside an object's result shows the object.
    void FindResultPicture(const std::string& raw, CEmbeddedObject& object)
    {
        CRtfTokenizer inner(raw);
        for (SRtfToken t = inner.Next(); t.kind != ERtfToken::End; t = inner.Next()) {
            if (t.kind == ERtfToken::GroupOpen && inner.Peek().IsWord("pict")) {
                inner.Next();
                // ParsePicture reads from the reader's own tokenizer and cuts words out of
                // m_sInput, so the two are swapped together and both put back before the main
                // input goes on.
                CRtfTokenizer saved = m_tokenizer;
                std::string_view savedInput = m_sInput;
                m_tokenizer = inner;
                m_sInput = raw;
                // Null for the object: its path, icon and attachment come from its own groups, not
                // from those within its result.
                ParsePicture(object.pict, nullptr);
                m_tokenizer = saved;
                m_sInput = savedInput;
                object.bHasPicture = true;
                return;
            }
        }
    }

    // Hexadecimal (or \bin) data up to the end of the group.
    void ReadHexGroup(std::string& out)
    {
        CHexDecoder hex;
        // Only data directly in the group counts; what nested groups hold is read past.
        int depth = 1;
        for (;;) {
            SRtfToken t = m_tokenizer.Next();
            if (t.kind == ERtfToken::End)
                return;
            if (t.kind == ERtfToken::GroupOpen)
                ++depth;
            else if (t.kind == ERtfToken::GroupClose && --depth == 0)
                return;
            else if (t.kind == ERtfToken::Text && depth == 1)
                hex.Add(t.text, out);
            else if (t.kind == ERtfToken::Binary && depth == 1)
                out.append(t.text);
        }
    }

    void Finish()
    {
        // The open paragraph becomes the last one. It was not ended by a word, so it has no end
        // mark and no row.
        CParagraph& last = Current();
        last.eEnd = EParaEnd::None;
        last.nRowDef = -1;
        // A document cut off before its last '}' keeps the format it had.
        if (!m_bDone && m_vStates.size() > 1)
            last.nParaFormat = m_doc.InternParaFormat(Top().para);
        // The empty end after a table's last row is outside the table, even
        // when the row's \intbl was never taken back.
        std::size_t count = m_doc.m_vParas.size();
        // The count is tested first because the paragraph before the last is looked at.
        if (count > 1 && last.vRuns.empty() &&
            (m_doc.m_vParas[count - 2].eEnd == EParaEnd::Row || m_doc.m_vParas[count - 2].eEnd == EParaEnd::NestRow) &&
            m_doc.GetParaFormat(last.nParaFormat).bInTable) {
            // The format may be shared with other paragraphs, so a changed copy is interned and
            // the original stays.
            CParaFormat outside = m_doc.GetParaFormat(last.nParaFormat);
            outside.bInTable = false;
            outside.nNesting = 0;
            last.nParaFormat = m_doc.InternParaFormat(outside);
        }
        // EndParagraph has joined the runs of the others; only the last paragraph is still to do.
        m_doc.MergeRuns(count - 1);
        // Each paragraph's line breaks were counted as its text came.
        m_doc.InvalidatePositions(0);
    }

    CRtfTokenizer m_tokenizer;
    // What the tokens' offsets refer to; it must be the text m_tokenizer reads.
    std::string_view m_sInput;
    CDocument& m_doc;
    std::vector<SState> m_vStates;
    // Open braces beyond the depth limit, which have no state on the stack.
    int m_nExcessDepth = 0;
    bool m_bDone = false;
    CRtfTextDecoder m_decoder;
    // Cleared before each use, so its storage serves again. AppendText copies out of it.
    std::string m_sDecoded;
    CRtfUnicodeSkip m_skip;
    int m_nCachedFont = -2;
    int m_nCachedPage = kDefaultCodePage;
    bool m_bFontsChanged = true;
    // Valid only while the dirty flag below is false.
    std::uint32_t m_nFormat = 0;
    bool m_bFormatDirty = true;
    bool m_bBody = false;         // text or structure of the body has begun
    bool m_bProlog = true;        // nothing but document words so far
    // After \sectd, until the section's text: what the reader does not know
    // belongs to the section, where the writer puts it back.
    bool m_bSectionHead = false;
    bool m_bSectionSeen = false;
    bool m_bAfterShpPict = false; // the last thing read was a {\*\shppict}
    int m_nSection = 0;
    bool m_bRowCollect = false;
    std::string m_sRowRaw;
    std::vector<int> m_vCellRight;
    // Index of the definition committed last, -1 before the first. It is not reset at a row's end,
    // so later rows can use it too.
    int m_nPendingRow = -1;
    int m_nPendingNestedRow = -1;
    EBorderOwner m_eBorderOwner = EBorderOwner::None;
    std::size_t m_nAt = 0;   // the offset of the token in hand
    // 0 is the plain kind, 1 centred, 2 right and 3 decimal; it waits here for the next \tx.
    std::uint8_t m_nTabKind = 0;
    std::uint8_t m_nTabLeader = 0;
    std::vector<bool> m_vFieldHasRun;
    std::size_t m_nKeptBudget;
    // Grows only: the words of new formats and the copies made at each \sect both count towards
    // the budget.
    std::size_t m_nKeptBytes = 0;
    std::uint32_t m_nParaFormats = 1;   // paragraph formats interned so far
    // Node-based: the recent words point at its keys and values.
    std::unordered_map<std::string, SWordFacts, SWordHash, std::equal_to<>> m_wordFacts;
    std::array<SRecentWord, 64> m_aRecentWords{};
};

}  // namespace

// Only the beginning is looked at: no version number is needed after "rtf", and the rest may be
// damaged.
bool LooksLikeRtf(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // The loop stops at the size at the latest, so the subtraction cannot wrap. Five characters
    // are the shortest beginning, and having them makes the accesses below valid.
    if (bytes.size() - i < 5 || bytes[i] != '{' || bytes[i + 1] != '\\')
        return false;
    // The cast matters, as tolower is undefined for a negative char.
    for (std::size_t k = 0; k < 3; ++k)
        if (std::tolower(static_cast<unsigned char>(bytes[i + 2 + k])) != "rtf"[k])
            return false;
    return true;
}

bool ReadRtf(std::string_view rtf, CDocument& doc)
{
    // Tested before anything is built, so the caller's document is untouched when this fails.
    if (!LooksLikeRtf(rtf))
        return false;
    // Read into a new document, so that fonts, colours and sections of the old one do not mix with
    // those of the input, whose numbers start afresh.
    CDocument fresh;
    CReader reader(rtf, fresh);
    reader.Run();
    doc = std::move(fresh);
    return true;
}

void ReadPlainText(std::string_view utf8, CDocument& doc)
{
    // As in ReadRtf, a new document replaces the old one whole, its formats and sections included.
    // The text goes in at the start of an empty document.
    CDocument fresh;
    fresh.InsertText(0, utf8, 0);
    doc = std::move(fresh);
}

}  // namespace ter
