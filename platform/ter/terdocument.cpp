/*
 * Keeps a rich text as paragraphs of runs and answers questions about positions, lines and looks
 * while it is edited. A position counts code points, with one more for the end of a paragraph;
 * Locate turns it into a paragraph and an offset through tables of paragraph starts that
 * RebuildCache fills on demand. Text edits locate a place, cut runs with SplitAt, change the run
 * lists and finish with Invalidate, without which the tables and line break counts would be stale.
 * Runs name their looks by index into shared format tables. Slice and InsertDocument carry text
 * between documents, the second by translating those indexes.
 */
#include "platform/ter/terdocument.h"

#include "platform/wintypes/unicode.h"

#include "platform/rtfshift/codepages.h"
#include "platform/ter/terutf8_p.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <ctime>
#include <functional>

namespace ter {

using detail::ByteOffset;
using detail::CountChars;

namespace {

// The shifted seed is mixed into each step, so the order of the values counts: two fields that
// swap their values normally give another hash.
void HashCombine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The casts matter because std::tolower is undefined for a negative char, which bytes from
    // 0x80 up can be.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// A field mixed in here must also take part in the comparison of formats; otherwise two equal
// formats could hash apart and be stored twice.
std::size_t CDocument::SFormatHash::operator()(const CCharFormat& f) const
{
    std::size_t h = std::hash<int>()(f.nFont);
    HashCombine(h, static_cast<std::size_t>(f.nHalfPoints));
    HashCombine(h, f.nStyle);
    HashCombine(h, f.nUnderlineKind);
    HashCombine(h, static_cast<std::size_t>(f.nColor));
    HashCombine(h, static_cast<std::size_t>(f.nBackColor));
    HashCombine(h, static_cast<std::size_t>(f.nHighlight));
    HashCombine(h, static_cast<std::size_t>(f.nCharStyle));
    HashCombine(h, static_cast<std::size_t>(f.nOffset));
    HashCombine(h, static_cast<std::size_t>(f.nObject));
    // The revision kind sits above the low 24 bits, where the author index goes: kind 1 by author
    // 3 gives 0x1000003.
    HashCombine(h, (static_cast<std::size_t>(f.nRevision) << 24) ^ static_cast<std::size_t>(f.nRevAuthor));
    HashCombine(h, f.nRevTime);
    // Most formats keep no words: no call to hash nothing.
    if (!f.sExtra.empty())
        HashCombine(h, std::hash<std::string>()(f.sExtra));
    return h;
}

std::size_t CDocument::SParaFormatHash::operator()(const CParaFormat& f) const
{
    std::size_t h = static_cast<std::size_t>(f.eAlign);
    for (int v : {f.nLeft, f.nRight, f.nFirst, f.nBefore, f.nAfter, f.nLine, f.nStyle, f.nList, f.nLevel, f.nNesting})
        HashCombine(h, static_cast<std::size_t>(v));
    // Each flag has a bit of its own, so no two combinations of the five give the same number.
    HashCombine(h, (f.bLineMult ? 1 : 0) | (f.bInTable ? 2 : 0) | (f.bKeep ? 4 : 0) | (f.bKeepNext ? 8 : 0) |
                       (f.bPageBreakBefore ? 16 : 0));
    // Position, kind and leader share one number: a stop at 720 of kind 1 with leader 2 gives 720
    // * 64 + 8 + 2 = 46090. Stops are mixed in list order.
    for (const CTabStop& t : f.vTabs)
        HashCombine(h, static_cast<std::size_t>(t.nPos) * 64 + t.nKind * 8 + t.nLeader);
    HashCombine(h, std::hash<std::string>()(f.sExtra));
    return h;
}

namespace {

// A picture's shown length: its goal (or its own size: 0.01 mm for
// metafiles, pixels at 96 per inch otherwise) at its scale.
// Shown sizes stay below about 11,000 inches, so that a damaged size in a
// file can make no layout arithmetic overflow.
constexpr long long kMaxShownLength = 1 << 24;

// Gives twips. A metafile 2540 wide without a goal is 2540 * 1440 / 2540 = 1440, one inch; a
// bitmap of 100 pixels is 1500, and at a scale of 50 it is 750. A goal of zero or less counts as
// no goal.
int ShownLength(const CPicture& pict, int goal, int own, int scale)
{
    bool bMetafile = pict.eFormat == EPictFormat::Wmf || pict.eFormat == EPictFormat::Emf;
    long long length = goal;
    if (goal <= 0)
        length = bMetafile ? static_cast<long long>(own) * 1440 / 2540 : static_cast<long long>(own) * 15;
    length = length * scale / 100;
    // A negative size or scale ends as 0, and the upper limit fits an int, so the cast loses
    // nothing.
    return static_cast<int>(std::clamp<long long>(length, 0, kMaxShownLength));
}

}  // namespace

int CEmbeddedObject::GetShownWidth() const
{
    return bHasPicture ? ShownLength(pict, pict.nGoalW, pict.nPicW, pict.nScaleX) : nObjW;
}

int CEmbeddedObject::GetShownHeight() const
{
    return bHasPicture ? ShownLength(pict, pict.nGoalH, pict.nPicH, pict.nScaleY) : nObjH;
}

// Writes the size as the goal at 100 percent, so that the getters give it back unchanged up to the
// limit. For an object with a picture, a size of zero or less makes ShownLength fall back to the
// picture's own size. An embedded object that is more than a picture also carries the size itself,
// which must stay in step.
void CEmbeddedObject::SetShownSize(int width, int height)
{
    pict.nGoalW = width;
    pict.nGoalH = height;
    pict.nScaleX = 100;
    pict.nScaleY = 100;
    if (!bPicture) {
        nObjW = width;
        nObjH = height;
    }
}

bool CField::IsHyperlink() const
{
    std::string_view text = sInstructionText;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    text.remove_prefix(first);
    // The character after the nine letters decides: a longer word such as HYPERLINKS is another
    // field, while a quote may follow directly without a blank.
    return StartsWithNoCase(text, "HYPERLINK") && (text.size() == 9 || text[9] == ' ' || text[9] == '"');
}

// Walks the instruction after the field name and joins the target and the \l location with "#".
// HYPERLINK "page" \l "top" gives page#top; with the switch alone the result is #top. Anything but
// a hyperlink gives an empty string.
std::string CField::GetHyperlinkTarget() const
{
    if (!IsHyperlink())
        return {};
    std::string_view text = sInstructionText;
    // The search can't fail here, because IsHyperlink has already found a character that is no
    // blank.
    text.remove_prefix(text.find_first_not_of(" \t\r\n") + 9);
    std::string target;
    std::string location;
    // Arguments: a quoted or bare target, switches (\l "location", \o "tip", ...).
    std::size_t i = 0;
    auto readArgument = [&](std::string& out) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                // A backslash escapes only a quote or another backslash. In "C:\docs" it stands
                // before a d and is kept as it is.
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                out.push_back(text[i++]);
            }
            // Steps over the closing quote. If the quote is missing, the index ends one past the
            // text's size, which is why the loops compare with < and >= and not with equality.
            ++i;
        } else {
            while (i < text.size() && text[i] != ' ')
                out.push_back(text[i++]);
        }
    };
    bool bHaveTarget = false;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '\\' && i + 1 < text.size()) {
            char sw = text[i + 1];
            i += 2;
            std::string argument;
            // These three switches take an argument. Those of \o and \t are read and dropped,
            // since otherwise a tip or a frame name could be taken for the target; other switches
            // stand alone.
            if (sw == 'l' || sw == 'o' || sw == 't')
                readArgument(argument);
            if (sw == 'l')
                location = argument;
            continue;
        }
        std::string argument;
        readArgument(argument);
        // The first argument outside a switch is the target; later ones are read past and ignored.
        if (!bHaveTarget) {
            target = argument;
            bHaveTarget = true;
        }
    }
    if (!location.empty())
        target += "#" + location;
    return target;
}

namespace {

// The control words of a format's kept words: each with its name.
template <class F>
void ForEachWord(std::string_view extra, F visit)
{
    std::size_t i = 0;
    while (i < extra.size()) {
        // Each step takes either a backslash, its letters, an optional minus, digits and one
        // blank, or a single other character with an empty name. "\brdrw10 x" is visited as
        // "\brdrw10 " named brdrw, then as "x". The pieces put together give the whole string
        // again, which SetCharBorder relies on to keep what it doesn't remove.
        std::size_t end = i + 1;
        std::size_t nameEnd = end;
        if (extra[i] == '\\') {
            while (nameEnd < extra.size() && std::isalpha(static_cast<unsigned char>(extra[nameEnd])))
                ++nameEnd;
            end = nameEnd;
            if (end < extra.size() && extra[end] == '-')
                ++end;
            while (end < extra.size() && std::isdigit(static_cast<unsigned char>(extra[end])))
                ++end;
            if (end < extra.size() && extra[end] == ' ')
                ++end;
        }
        visit(extra.substr(i, end - i), extra[i] == '\\' ? extra.substr(i + 1, nameEnd - i - 1) : std::string_view());
        i = end;
    }
}

// Tells the words that describe a border, such as brdrs or brdrw, from those that open another
// border, such as brdrt for a top side. The second group must not match, or switching off a
// character border would swallow a paragraph border that follows it.
bool IsCharBorderWord(std::string_view name)
{
    return (name.substr(0, 4) == "brdr" && name != "brdrt" && name != "brdrb" && name != "brdrl" && name != "brdrr" &&
            name != "brdrbtw" && name != "brdrbar") ||
           name == "brsp";
}

}  // namespace

// Packs a count of 100 ns ticks since 1601 into the 32-bit date of RTF and Word, in local time:
// minute, hour, day, month, years since 1900 and weekday from the low bits up. For 14:30 the low
// eleven bits are 14 * 64 + 30 = 926. A time that can't be expressed gives 0.
std::uint32_t DttmFromUtcTicks(std::uint64_t ticks)
{
    constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;
    // Earlier times leave here, because the unsigned subtraction below would wrap round to a huge
    // number.
    if (ticks < kUnixEpochTicks)
        return 0;
    const std::time_t seconds = static_cast<std::time_t>((ticks - kUnixEpochTicks) / 10000000ull);
    std::tm local{};
    // The year has nine bits, so more than 511 years after 1900 would spill into the weekday.
    if (!localtime_r(&seconds, &local) || local.tm_year < 0 || local.tm_year > 511)
        return 0;
    return static_cast<std::uint32_t>(local.tm_min) | static_cast<std::uint32_t>(local.tm_hour) << 6 |
           static_cast<std::uint32_t>(local.tm_mday) << 11 | static_cast<std::uint32_t>(local.tm_mon + 1) << 16 |
           static_cast<std::uint32_t>(local.tm_year) << 20 | static_cast<std::uint32_t>(local.tm_wday) << 29;
}

// Walks the runs in document order and joins neighbours of the same kind and author into one
// stretch. The time is not compared: a joined stretch keeps the time of its first run.
std::vector<SRevision> CDocument::GetRevisions() const
{
    std::vector<SRevision> out;
    std::size_t pos = 0;
    for (std::size_t p = 0; p < m_vParas.size(); ++p) {
        for (const CRun& run : m_vParas[p].vRuns) {
            const CCharFormat& look = m_vFormats[run.nFormat];
            const bool object = run.eKind == ERunKind::Object;
            // An object's revision is kept in its run, because its format entry names the object;
            // text has its revision in its format.
            const std::uint8_t kind = object ? run.nRevision : look.nRevision;
            const int author = object ? run.nRevAuthor : look.nRevAuthor;
            const std::uint32_t time = object ? run.nRevTime : look.nRevTime;
            if ((object || run.eKind == ERunKind::Text) && run.nChars > 0 && kind != REV_NONE) {
                SRevision* last = out.empty() ? nullptr : &out.back();
                // A stretch goes on over the paragraph ends between two of
                // its characters.
                const bool joins = last && last->nKind == kind && last->nAuthor == author &&
                                   (last->nTo == pos || (last->nTo + 1 == pos && p > 0 &&
                                                         GetParaStart(p) == pos &&
                                                         GetParaStart(p - 1) + m_vParas[p - 1].GetLength() == last->nTo));
                if (joins)
                    last->nTo = pos + run.nChars;
                else
                    out.push_back(SRevision{pos, pos + run.nChars, kind, author, time});
            }
            pos += run.nChars;
        }
        ++pos;   // the paragraph's end
    }
    return out;
}

// Entry 0 of a table started here is "Unknown", so the first real name gets index 1. Names are
// compared exactly, and entries are only appended, so indexes held by runs and formats stay good.
int CDocument::FindOrAddRevAuthor(const std::string& name)
{
    if (m_vRevAuthors.empty())
        m_vRevAuthors.push_back("Unknown");
    for (std::size_t i = 0; i < m_vRevAuthors.size(); ++i)
        if (m_vRevAuthors[i] == name)
            return static_cast<int>(i);
    m_vRevAuthors.push_back(name);
    return static_cast<int>(m_vRevAuthors.size() - 1);
}

bool HasCharBorder(const CCharFormat& format)
{
    bool found = false;
    ForEachWord(format.sExtra, [&found](std::string_view, std::string_view name) { found = found || name == "chbrdr"; });
    return found;
}

// Asking for the state the format already has changes nothing, so an existing border keeps its own
// line style and width.
void SetCharBorder(CCharFormat& format, bool on)
{
    if (on == HasCharBorder(format))
        return;
    if (on) {
        format.sExtra += "\\chbrdr\\brdrs\\brdrw10";
        return;
    }
    std::string kept;
    bool inBorder = false;
    ForEachWord(format.sExtra, [&](std::string_view word, std::string_view name) {
        if (name == "chbrdr") {
            inBorder = true;
            return;
        }
        // Only the border words directly behind chbrdr go with it. The first other word, or a
        // character outside a word, ends the stretch, and border words after that are kept.
        if (inBorder && IsCharBorderWord(name))
            return;
        inBorder = false;
        kept.append(word);
    });
    format.sExtra = std::move(kept);
}

// The paragraph's own end is not counted; callers that work out positions add 1 for it.
std::size_t CParagraph::GetLength() const
{
    std::size_t n = 0;
    for (const CRun& run : vRuns)
        n += run.nChars;
    return n;
}

// Sets up what the other methods count on: entry 0 in both format tables, one section, and a last
// paragraph that has no end mark. With one empty paragraph GetLength comes to 1 - 1 = 0.
CDocument::CDocument()
{
    m_vFormats.push_back(CCharFormat());
    m_mapFormats.emplace(CCharFormat(), 0);
    m_vParaFormats.push_back(CParaFormat());
    m_mapParaFormats.emplace(CParaFormat(), 0);
    m_vSections.push_back(CSection());
    CParagraph last;
    last.eEnd = EParaEnd::None;
    m_vParas.push_back(last);
}

// Equal looks share one index, so MergeRuns can compare two runs by number alone. Entries are
// appended and not moved, which keeps the indexes in runs valid.
std::uint32_t CDocument::InternFormat(const CCharFormat& format)
{
    auto it = m_mapFormats.find(format);
    if (it != m_mapFormats.end())
        return it->second;
    std::uint32_t index = static_cast<std::uint32_t>(m_vFormats.size());
    m_vFormats.push_back(format);
    m_mapFormats.emplace(format, index);
    return index;
}

std::uint32_t CDocument::InternParaFormat(const CParaFormat& format)
{
    auto it = m_mapParaFormats.find(format);
    if (it != m_mapParaFormats.end())
        return it->second;
    std::uint32_t index = static_cast<std::uint32_t>(m_vParaFormats.size());
    m_vParaFormats.push_back(format);
    m_mapParaFormats.emplace(format, index);
    return index;
}

// Replaces entry 0 in place, so that runs already naming it change their look at once. The object
// link is removed because id 0 never stands for an object. The map has to be rebuilt, since the
// key of entry 0 has changed.
void CDocument::SetDefaultFormat(const CCharFormat& format)
{
    CCharFormat look = format;
    look.nObject = -1;
    look.nStyle &= ~TS_PICT;
    m_vFormats[0] = look;
    RebuildFormatMap();
}

void CDocument::RebuildFormatMap()
{
    m_mapFormats.clear();
    // The first entry of a look wins, so font id 0 keeps its look.
    for (std::size_t i = 0; i < m_vFormats.size(); ++i)
        m_mapFormats.emplace(m_vFormats[i], static_cast<std::uint32_t>(i));
}

// The format entry made here is the object's id: its index goes into an object run as nFormat and
// into GetObjectById.
std::uint32_t CDocument::AddObject(CEmbeddedObject object, const CCharFormat& look)
{
    CCharFormat format = look;
    // The index is read before the object is appended, when the list's size is the place it will
    // take.
    format.nObject = static_cast<int>(m_vObjects.size());
    format.nStyle |= TS_PICT;
    m_vObjects.push_back(std::move(object));
    return InternFormat(format);
}

// Gives null for id 0, for an id past the table and for an entry that is a plain text look. The
// pointer leads into m_vObjects, so adding another object can invalidate it.
const CEmbeddedObject* CDocument::GetObjectById(std::uint32_t id) const
{
    if (id == 0 || id >= m_vFormats.size() || m_vFormats[id].nObject < 0)
        return nullptr;
    return &m_vObjects[static_cast<std::size_t>(m_vFormats[id].nObject)];
}

CEmbeddedObject* CDocument::GetObjectById(std::uint32_t id)
{
    return const_cast<CEmbeddedObject*>(static_cast<const CDocument*>(this)->GetObjectById(id));
}

const CFontDef* CDocument::FindFont(int number) const
{
    for (const CFontDef& font : m_vFonts)
        if (font.nNumber == number)
            return &font;
    return nullptr;
}

// A negative character set matches any font of that name, and a font of unknown set matches any
// request. Otherwise the new number is one above the highest in use: with default font 0 and fonts
// 0 and 3 it is 4.
int CDocument::FindOrAddFont(const std::string& name, int charset)
{
    for (const CFontDef& font : m_vFonts)
        if (font.sName == name && (charset < 0 || font.nCharset == charset || font.nCharset < 0))
            return font.nNumber;
    // A new font never takes the number of the default font, which text
    // without a font of its own shows in.
    int number = m_nDefaultFont + 1;
    for (const CFontDef& font : m_vFonts)
        number = std::max(number, font.nNumber + 1);
    CFontDef font;
    font.nNumber = number;
    font.sName = name;
    font.nCharset = charset;
    m_vFonts.push_back(font);
    return number;
}

int CDocument::FindOrAddColor(COLORREF rgb)
{
    // Index 0 is left out of the search because it stands for no colour of its own. Entries that
    // carry extra words are passed over too, as their meaning is more than the plain value.
    for (std::size_t i = 1; i < m_vColors.size(); ++i)
        if (!m_vColors[i].bAuto && m_vColors[i].rgb == rgb && m_vColors[i].sExtra.empty())
            return static_cast<int>(i);
    // An empty table first gets its entry 0, so the colour added below gets index 1.
    if (m_vColors.empty())
        m_vColors.push_back(CColor());
    CColor color;
    color.bAuto = false;
    color.rgb = rgb;
    m_vColors.push_back(color);
    return static_cast<int>(m_vColors.size() - 1);
}

// The font's own code page goes first if it is known, then the one of its character set, then the
// document's. A negative font number means the default font, and a font missing from the table
// also leads to the document's page.
int CDocument::GetCodePage(const CCharFormat& format) const
{
    const CFontDef* font = FindFont(format.nFont < 0 ? m_nDefaultFont : format.nFont);
    if (!font)
        return m_nAnsiCodePage;
    if (font->nCodePage > 0 && rtf_shift::IsKnownCodePage(font->nCodePage))
        return font->nCodePage;
    int page = rtf_shift::CodePageOfCharset(font->nCharset);
    return page ? page : m_nAnsiCodePage;
}

// Must follow every change to the runs of these paragraphs. It recounts their line breaks and then
// has positions worked out anew from the first of them, since everything behind it may have moved;
// paragraphs after the range keep their counts.
void CDocument::Invalidate(std::size_t fromPara, std::size_t toPara)
{
    toPara = std::min(toPara, m_vParas.size());
    for (std::size_t p = fromPara; p < toPara; ++p) {
        std::uint32_t breaks = 0;
        for (const CRun& run : m_vParas[p].vRuns) {
            if (run.eKind != ERunKind::Text)
                continue;
            // memchr goes a vector at a time, where a plain count goes a byte.
            const char* at = run.sText.data();
            const char* end = at + run.sText.size();
            // The byte 0x0B is a line break inside a paragraph. UTF-8 uses only bytes from 0x80 up
            // in longer characters, so a search by bytes can't hit the middle of one. At the end
            // the remaining length is 0 and memchr gives null.
            while ((at = static_cast<const char*>(std::memchr(at, '\x0B', static_cast<std::size_t>(end - at))))) {
                ++breaks;
                ++at;
            }
        }
        m_vParas[p].nLineBreaks = breaks;
    }
    InvalidatePositions(fromPara);
}

// Fills the starts and first lines of the paragraphs from m_nValidFrom on, plus one entry past the
// last. Paragraphs of 3 and 5 characters give the starts 0, 4 and 10. The const queries call this
// and so write the tables, which means that even readers of one document must not run at the same
// time.
void CDocument::RebuildCache() const
{
    const std::size_t n = m_vParas.size();
    // Resizing keeps the entries in front, which the restart below reads.
    if (m_vParaStart.size() != n + 1) {
        m_vParaStart.resize(n + 1);
        m_vParaFirstLine.resize(n + 1);
    }
    if (m_nValidFrom > n)
        return;
    std::size_t start = 0, line = 0;
    std::size_t p = m_nValidFrom;
    // Goes on from the last valid paragraph instead of from the document's start, so an edit near
    // the end costs little.
    if (p > 0) {
        start = m_vParaStart[p - 1] + m_vParas[p - 1].GetLength() + 1;
        line = m_vParaFirstLine[p - 1] + m_vParas[p - 1].nLineBreaks + 1;
    }
    for (; p < n; ++p) {
        m_vParaStart[p] = start;
        m_vParaFirstLine[p] = line;
        start += m_vParas[p].GetLength() + 1;
        line += m_vParas[p].nLineBreaks + 1;
    }
    m_vParaStart[n] = start;
    m_vParaFirstLine[n] = line;
    // One past the last entry marks everything as valid, including the closing entry, so the next
    // call returns early.
    m_nValidFrom = n + 1;
}

// The closing entry counts an end for the last paragraph too, which is no position of its own:
// starts of 0, 4 and 10 give a length of 9.
std::size_t CDocument::GetLength() const
{
    RebuildCache();
    return m_vParaStart[m_vParas.size()] - 1;
}

// A paragraph number past the last gives the closing entry, which is the length plus 1.
std::size_t CDocument::GetParaStart(std::size_t para) const
{
    RebuildCache();
    return m_vParaStart[std::min(para, m_vParas.size())];
}

SLocation CDocument::Locate(std::size_t pos) const
{
    RebuildCache();
    pos = std::min(pos, GetLength());
    // Finds the first start beyond the position; the paragraph before it holds the position. With
    // starts 0 and 4, position 3 is the end of paragraph 0 and position 4 the start of paragraph
    // 1. The closing entry is left out of the search, so the result is always a real paragraph.
    auto it = std::upper_bound(m_vParaStart.begin(), m_vParaStart.begin() + static_cast<std::ptrdiff_t>(m_vParas.size()),
                               pos);
    std::size_t para = static_cast<std::size_t>(it - m_vParaStart.begin()) - 1;
    return SLocation{para, pos - m_vParaStart[para]};
}

// Lists where the lines of a paragraph start: "ab", a 0x0B and "cd" give 0 and 3. The early return
// trusts nLineBreaks, so Invalidate must have run since the last change.
std::vector<std::size_t> CDocument::LineOffsets(std::size_t para) const
{
    std::vector<std::size_t> offsets{0};
    const CParagraph& p = m_vParas[para];
    if (p.nLineBreaks == 0)
        return offsets;
    std::size_t offset = 0;
    for (const CRun& run : p.vRuns) {
        if (run.eKind == ERunKind::Text) {
            for (char c : run.sText) {
                // Only the first byte of a character counts, which keeps the offsets in code
                // points.
                if (detail::IsContinuation(c))
                    continue;
                ++offset;
                if (c == '\x0B')
                    offsets.push_back(offset);
            }
        } else {
            offset += run.nChars;
        }
    }
    return offsets;
}

std::size_t CDocument::GetLineCount() const
{
    RebuildCache();
    return m_vParaFirstLine[m_vParas.size()];
}

std::size_t CDocument::GetLineStart(std::size_t line) const
{
    RebuildCache();
    // A line past the end becomes the last one. The count is at least 1 because a document has at
    // least one paragraph.
    line = std::min(line, GetLineCount() - 1);
    auto it = std::upper_bound(m_vParaFirstLine.begin(),
                               m_vParaFirstLine.begin() + static_cast<std::ptrdiff_t>(m_vParas.size()), line);
    std::size_t para = static_cast<std::size_t>(it - m_vParaFirstLine.begin()) - 1;
    std::vector<std::size_t> offsets = LineOffsets(para);
    return m_vParaStart[para] + offsets[line - m_vParaFirstLine[para]];
}

std::size_t CDocument::GetLineLength(std::size_t line) const
{
    RebuildCache();
    line = std::min(line, GetLineCount() - 1);
    auto it = std::upper_bound(m_vParaFirstLine.begin(),
                               m_vParaFirstLine.begin() + static_cast<std::ptrdiff_t>(m_vParas.size()), line);
    std::size_t para = static_cast<std::size_t>(it - m_vParaFirstLine.begin()) - 1;
    std::vector<std::size_t> offsets = LineOffsets(para);
    std::size_t k = line - m_vParaFirstLine[para];
    std::size_t end = k + 1 < offsets.size() ? offsets[k + 1] - 1 : m_vParas[para].GetLength();
    return end - offsets[k];
}

void CDocument::GetLineColumn(std::size_t pos, std::size_t& line, std::size_t& column) const
{
    SLocation where = Locate(pos);
    std::vector<std::size_t> offsets = LineOffsets(where.nPara);
    std::size_t k = static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.end(), where.nOffset) -
                                             offsets.begin()) - 1;
    line = m_vParaFirstLine[where.nPara] + k;
    column = where.nOffset - offsets[k];
}

// Cuts each run to the part inside the range and appends it. The result need not have to - from
// characters: labels and object texts are added, hidden text may be left out, and paragraph ends
// take the length the options give them.
std::string CDocument::GetPlainText(std::size_t from, std::size_t to, const SPlainTextOptions& options) const
{
    std::string out;
    std::size_t length = GetLength();
    to = std::min(to, length);
    if (from >= to)
        return out;
    SLocation a = Locate(from);
    SLocation b = Locate(to);
    for (std::size_t p = a.nPara; p <= b.nPara; ++p) {
        const CParagraph& para = m_vParas[p];
        std::size_t start = p == a.nPara ? a.nOffset : 0;
        std::size_t end = p == b.nPara ? b.nOffset : para.GetLength();
        // A label belongs to the paragraph's start, so a range that begins further in leaves it
        // out.
        if (options.bLabels && start == 0 && !para.sLabel.empty())
            out += para.sLabel;
        std::size_t offset = 0;
        for (const CRun& run : para.vRuns) {
            std::size_t runEnd = offset + run.nChars;
            if (runEnd > start && offset < end) {
                if (run.eKind == ERunKind::Object) {
                    out.append(options.sObject);
                } else if (run.eKind == ERunKind::Text &&
                           (options.bHidden || !(m_vFormats[run.nFormat].nStyle & TS_HIDDEN))) {
                    std::size_t s = std::max(start, offset) - offset;
                    std::size_t e = std::min(end, runEnd) - offset;
                    std::size_t bs = ByteOffset(run.sText, s, run.nChars);
                    std::size_t be = ByteOffset(run.sText, e, run.nChars);
                    std::string_view piece(run.sText.data() + bs, be - bs);
                    // A line break inside the paragraph is written as the same end mark as a
                    // paragraph's own.
                    for (std::size_t i = 0; i < piece.size();) {
                        std::size_t lb = piece.find('\x0B', i);
                        if (lb == std::string_view::npos) {
                            out.append(piece.substr(i));
                            break;
                        }
                        out.append(piece.substr(i, lb - i));
                        out.append(options.sParaEnd);
                        i = lb + 1;
                    }
                }
            }
            offset = runEnd;
        }
        // Ends are written between paragraphs, so the range's last paragraph gets none.
        if (p < b.nPara)
            out.append(options.sParaEnd);
    }
    return out;
}

// Gives the format of the character behind the position. At a paragraph's end that is the format
// of its last run, and 0 if the paragraph has no runs to ask.
std::uint32_t CDocument::GetFormatAt(std::size_t pos) const
{
    SLocation where = Locate(pos);
    const CParagraph& para = m_vParas[where.nPara];
    std::size_t offset = 0;
    std::uint32_t last = 0;
    for (const CRun& run : para.vRuns) {
        if (run.eKind == ERunKind::Raw)
            continue;
        if (where.nOffset < offset + run.nChars)
            return run.nFormat;
        offset += run.nChars;
        last = run.nFormat;
    }
    return last;
}

std::uint32_t CDocument::GetInsertFormat(std::size_t pos) const
{
    SLocation where = Locate(pos);
    // The text before the position gives its look; at a paragraph's start,
    // the text after it; in an empty paragraph, the end of the one before.
    for (std::size_t p = where.nPara + 1; p-- > 0;) {
        const CParagraph& para = m_vParas[p];
        std::size_t limit = p == where.nPara ? where.nOffset : para.GetLength();
        std::size_t offset = 0;
        std::optional<std::uint32_t> before, after;
        for (const CRun& run : para.vRuns) {
            if (run.eKind == ERunKind::Text && run.nChars > 0) {
                // Later runs overwrite this one, so it ends as the run that holds the character
                // before the limit. At offset 3 between runs of 3 and 2 characters the first is
                // "before" and the second "after". Objects are passed over, so their ids are not
                // used as a text look.
                if (offset < limit)
                    before = run.nFormat;
                else if (!after)
                    after = run.nFormat;
            }
            offset += run.nChars;
        }
        if (before)
            return *before;
        if (after && p == where.nPara)
            return *after;
        if (p + 1 < where.nPara)
            break;   // only the paragraph before is looked at
    }
    return 0;
}

std::size_t CDocument::GetInsertPosition(std::size_t pos) const
{
    SLocation where = Locate(pos);
    const CParagraph& para = m_vParas[where.nPara];
    // The start of a table row's end mark is no place for text. The position steps back over one
    // paragraph end, so that the insertion lands at the end of the paragraph before.
    if ((para.eEnd == EParaEnd::Row || para.eEnd == EParaEnd::NestRow) && where.nPara > 0 && where.nOffset == 0)
        return GetParaStart(where.nPara) - 1;
    return std::min(pos, GetLength());
}

// New text joins a field only if it lands inside one of its runs or between two runs of the same
// field. At a field's edge the neighbours differ, as with 2 and -1, and the text stays outside; so
// it does at the start of a paragraph that opens with a field.
int CDocument::GetInsertField(std::size_t pos) const
{
    SLocation where = Locate(pos);
    const CParagraph& para = m_vParas[where.nPara];
    int before = -1, after = -1;
    bool bAfterSeen = false;
    std::size_t offset = 0;
    for (const CRun& run : para.vRuns) {
        if (run.eKind == ERunKind::Raw)
            continue;
        if (offset + run.nChars <= where.nOffset && run.nChars > 0)
            before = run.nField;
        else if (offset >= where.nOffset && !bAfterSeen && run.nChars > 0) {
            after = run.nField;
            bAfterSeen = true;
        } else if (offset < where.nOffset && offset + run.nChars > where.nOffset)
            return run.nField;   // inside a run
        offset += run.nChars;
    }
    return before == after ? before : -1;
}

// Makes a run boundary at the offset and returns the index of the run behind it, or the number of
// runs at the paragraph's end. Empty runs at the boundary fall behind it, or in front of it with
// bAfterEmpty. Cutting "hello" at 2 leaves "he" and "llo" and returns the index of "llo". The
// characters stay the same, but references to runs may not survive.
std::size_t CDocument::SplitAt(std::size_t para, std::size_t offset, bool bAfterEmpty)
{
    std::vector<CRun>& runs = m_vParas[para].vRuns;
    std::size_t acc = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (acc == offset) {
            if (!bAfterEmpty || runs[r].nChars > 0)
                return r;
        } else if (acc + runs[r].nChars > offset) {
            CRun& run = runs[r];
            std::size_t cut = offset - acc;
            std::size_t byte = ByteOffset(run.sText, cut, run.nChars);
            // The tail starts as a copy, so both halves keep the format, field and revision.
            CRun tail = run;
            tail.sText = run.sText.substr(byte);
            tail.nChars = run.nChars - static_cast<std::uint32_t>(cut);
            run.sText.resize(byte);
            run.nChars = static_cast<std::uint32_t>(cut);
            // The insertion can move the whole list, so everything written through the reference
            // to the run has to come before it.
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
            return r + 1;
        }
        acc += runs[r].nChars;
    }
    return runs.size();
}

// Tidies up after cuts and insertions by joining text runs of equal format and field. The number
// of characters doesn't change, so positions stay valid, but run indexes from SplitAt do not.
std::vector<CRun> CDocument::MergeRuns(std::size_t para)
{
    std::vector<CRun>& runs = m_vParas[para].vRuns;
    std::vector<CRun> merged;
    merged.reserve(runs.size());
    for (CRun& run : runs) {
        // An empty run with a field is kept, since it may be all that marks the field's place.
        if (run.eKind == ERunKind::Text && run.sText.empty() && run.nField < 0)
            continue;
        if (!merged.empty()) {
            CRun& back = merged.back();
            if (back.eKind == ERunKind::Text && run.eKind == ERunKind::Text && back.nFormat == run.nFormat &&
                back.nField == run.nField) {
                back.sText += run.sText;
                back.nChars += run.nChars;
                continue;
            }
            // An empty run kept for its field goes once the field has text.
            if (back.eKind == ERunKind::Text && back.sText.empty() && run.eKind == ERunKind::Text &&
                back.nField == run.nField) {
                back = std::move(run);
                continue;
            }
        }
        merged.push_back(std::move(run));
    }
    std::swap(runs, merged);
    merged.clear();
    return merged;
}

void CDocument::InsertText(std::size_t pos, std::string_view utf8, std::uint32_t format, int field)
{
    // Bytes that are no UTF-8 become U+FFFD each, as every reader of the
    // text decodes them: a character counted here is one position for all.
    std::string valid;
    if (!IsValidUtf8(utf8)) {
        for (std::size_t at = 0; at < utf8.size();)
            AppendUtf8(valid, DecodeUtf8(utf8, at));
        // The view now leads into the local string, which has to live until the loop is done.
        utf8 = valid;
    }
    // All places are worked out from here by counting. The position tables are not asked again
    // until Invalidate, because they are stale once the first run is in.
    SLocation where = Locate(GetInsertPosition(pos));
    std::size_t p = where.nPara;
    std::size_t firstPara = p;
    std::size_t start = 0;
    std::size_t offset = where.nOffset;
    for (std::size_t i = 0; i <= utf8.size(); ++i) {
        // The loop goes one past the last byte, so that the text behind the last line end is
        // inserted as well.
        if (i < utf8.size() && utf8[i] != '\r' && utf8[i] != '\n')
            continue;
        std::string_view piece = utf8.substr(start, i - start);
        if (!piece.empty()) {
            std::size_t r = SplitAt(p, offset);
            CRun run;
            run.nFormat = format;
            run.nField = field;
            run.sText = std::string(piece);
            run.nChars = static_cast<std::uint32_t>(CountChars(piece));
            m_vParas[p].vRuns.insert(m_vParas[p].vRuns.begin() + static_cast<std::ptrdiff_t>(r), std::move(run));
            offset += CountChars(piece);
        }
        if (i == utf8.size())
            break;
        // A CR and LF pair is one paragraph end: "a\r\nb" gives two paragraphs and not three. The
        // piece was taken before this step, so it doesn't contain the CR.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            ++i;
        // A paragraph end: the rest of the paragraph moves to a new one.
        std::size_t r = SplitAt(p, offset);
        // The old end mark and row go to the new paragraph, as they belong behind the text that
        // moves. Splitting the document's last paragraph thus leaves the one without an end last.
        CParagraph tail;
        tail.nParaFormat = m_vParas[p].nParaFormat;
        tail.eEnd = m_vParas[p].eEnd;
        tail.nRowDef = m_vParas[p].nRowDef;
        tail.nSection = m_vParas[p].nSection;
        tail.vRuns.assign(std::make_move_iterator(m_vParas[p].vRuns.begin() + static_cast<std::ptrdiff_t>(r)),
                          std::make_move_iterator(m_vParas[p].vRuns.end()));
        // Drops the runs that were moved from; they would otherwise remain as empty shells.
        m_vParas[p].vRuns.resize(r);
        m_vParas[p].eEnd = EParaEnd::Par;
        m_vParas[p].nRowDef = -1;
        m_vParas.insert(m_vParas.begin() + static_cast<std::ptrdiff_t>(p) + 1, std::move(tail));
        ++p;
        offset = 0;
        start = i + 1;
    }
    // Merging waits until now and takes in every paragraph the text touched, from the first to the
    // one the last piece went into.
    for (std::size_t q = firstPara; q <= p; ++q)
        MergeRuns(q);
    Invalidate(firstPara, p + 1);
}

void CDocument::InsertObject(std::size_t pos, std::uint32_t objectId)
{
    SLocation where = Locate(GetInsertPosition(pos));
    std::size_t r = SplitAt(where.nPara, where.nOffset);
    CRun run;
    run.eKind = ERunKind::Object;
    // The object's id from AddObject serves as the run's format, which is how its entry and so the
    // object are found. The run is one character long, so SplitAt never has to cut through it.
    run.nFormat = objectId;
    run.nChars = 1;
    m_vParas[where.nPara].vRuns.insert(m_vParas[where.nPara].vRuns.begin() + static_cast<std::ptrdiff_t>(r),
                                       std::move(run));
    Invalidate(where.nPara, where.nPara + 1);
}

void CDocument::Delete(std::size_t from, std::size_t to)
{
    to = std::min(to, GetLength());
    if (from >= to)
        return;
    SLocation a = Locate(from);
    SLocation b = Locate(to);
    if (a.nPara == b.nPara) {
        // The first cut goes behind empty runs and the second in front of them, so runs that mark
        // an empty field at either edge survive. The second cut lies further on and leaves the
        // first index valid.
        std::size_t first = SplitAt(a.nPara, a.nOffset, true);
        std::size_t last = SplitAt(a.nPara, b.nOffset);
        auto& runs = m_vParas[a.nPara].vRuns;
        if (first < last)
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.begin() + static_cast<std::ptrdiff_t>(last));
        MergeRuns(a.nPara);
        Invalidate(a.nPara, a.nPara + 1);
        return;
    }
    CParagraph& head = m_vParas[a.nPara];
    // Cutting changes the paragraph's own run list and not m_vParas, so the references to both
    // paragraphs hold until the erase.
    std::size_t cut = SplitAt(a.nPara, a.nOffset, true);
    head.vRuns.resize(cut);
    CParagraph& tail = m_vParas[b.nPara];
    std::size_t keep = SplitAt(b.nPara, b.nOffset);
    head.vRuns.insert(head.vRuns.end(), std::make_move_iterator(tail.vRuns.begin() + static_cast<std::ptrdiff_t>(keep)),
                      std::make_move_iterator(tail.vRuns.end()));
    // The joined paragraph ends as the last one did but keeps the first one's paragraph format.
    // With paragraphs of 3 and 5 characters, deleting from 3 to 4 removes just the end between
    // them and leaves one of 8.
    head.eEnd = tail.eEnd;
    head.nRowDef = tail.nRowDef;
    m_vParas.erase(m_vParas.begin() + static_cast<std::ptrdiff_t>(a.nPara) + 1,
                   m_vParas.begin() + static_cast<std::ptrdiff_t>(b.nPara) + 1);
    MergeRuns(a.nPara);
    Invalidate(a.nPara, a.nPara + 1);
}

// Copies the tables whole, so that the runs can keep their indexes unchanged; only objects are
// picked out and renumbered. An empty range still gives one paragraph, as a document needs.
CDocument CDocument::Slice(std::size_t from, std::size_t to) const
{
    CDocument out;
    out.m_nAnsiCodePage = m_nAnsiCodePage;
    out.m_nDefaultFont = m_nDefaultFont;
    out.m_vFonts = m_vFonts;
    out.m_vColors = m_vColors;
    out.m_vHeaderGroups = m_vHeaderGroups;
    out.m_format = m_format;
    out.m_vSections = m_vSections;
    out.m_vFields = m_vFields;
    out.m_vRowDefs = m_vRowDefs;
    out.m_vRevAuthors = m_vRevAuthors;
    out.m_vFormats = m_vFormats;
    out.m_vParaFormats = m_vParaFormats;
    out.m_mapParaFormats = m_mapParaFormats;
    out.m_vParas.clear();
    to = std::min(to, GetLength());
    from = std::min(from, to);
    SLocation a = Locate(from);
    SLocation b = Locate(to);
    // Only the objects the copy shows are copied; the others' entries stop
    // naming an object.
    std::vector<int> objectMap(m_vObjects.size(), -1);
    for (std::size_t p = a.nPara; p <= b.nPara; ++p) {
        CParagraph para = m_vParas[p];
        std::size_t start = p == a.nPara ? a.nOffset : 0;
        std::size_t end = p == b.nPara ? b.nOffset : para.GetLength();
        std::vector<CRun> runs;
        std::size_t offset = 0;
        for (const CRun& run : para.vRuns) {
            std::size_t runEnd = offset + run.nChars;
            // An empty run has nothing to overlap, so it is taken if it lies in the range or on
            // its edge. Other runs need at least one character inside.
            bool inside = run.nChars == 0 ? (offset >= start && offset <= end) : (runEnd > start && offset < end);
            if (inside) {
                CRun piece = run;
                if (run.eKind == ERunKind::Text && run.nChars > 0) {
                    std::size_t s = std::max(start, offset) - offset;
                    std::size_t e = std::min(end, runEnd) - offset;
                    std::size_t bs = ByteOffset(run.sText, s, run.nChars);
                    std::size_t be = ByteOffset(run.sText, e, run.nChars);
                    piece.sText = run.sText.substr(bs, be - bs);
                    piece.nChars = static_cast<std::uint32_t>(e - s);
                }
                if (run.eKind == ERunKind::Object) {
                    int object = m_vFormats[run.nFormat].nObject;
                    // The first run that shows an object copies it and notes its new index;
                    // further runs with the same object find the entry and copy nothing.
                    if (object >= 0 && objectMap[static_cast<std::size_t>(object)] < 0) {
                        objectMap[static_cast<std::size_t>(object)] = static_cast<int>(out.m_vObjects.size());
                        out.m_vObjects.push_back(m_vObjects[static_cast<std::size_t>(object)]);
                    }
                }
                runs.push_back(std::move(piece));
            }
            offset = runEnd;
        }
        para.vRuns = std::move(runs);
        // The last paragraph's end lies outside the range, so its end mark and row are dropped and
        // the copy closes as a new document does.
        if (p == b.nPara) {
            para.eEnd = EParaEnd::None;
            para.nRowDef = -1;
        }
        out.m_vParas.push_back(std::move(para));
    }
    for (CCharFormat& format : out.m_vFormats)
        if (format.nObject >= 0)
            format.nObject = objectMap[static_cast<std::size_t>(format.nObject)];
    // Comes after the renumbering, because the object index is part of what the map looks up.
    out.RebuildFormatMap();
    out.m_nValidFrom = 0;
    out.InvalidateAll();
    return out;
}

// Brings the other document's tables into this one first, then splices its paragraphs in with
// translated indexes. The other must not be this document, as its tables are read while these
// grow, and it needs at least one paragraph, which the constructor and Slice provide.
void CDocument::InsertDocument(std::size_t pos, const CDocument& other)
{
    // Fonts by name and character set, colours by value.
    std::unordered_map<int, int> fontMap;
    for (const CFontDef& font : other.m_vFonts) {
        int number = -1;
        for (const CFontDef& mine : m_vFonts)
            if (mine.sName == font.sName && mine.nCharset == font.nCharset) {
                number = mine.nNumber;
                break;
            }
        if (number < 0) {
            CFontDef added = font;
            number = font.nNumber;
            // A font keeps its number if that is free here. If 2 is taken and the highest number
            // is 5, it becomes 6.
            if (FindFont(number)) {
                number = 0;
                for (const CFontDef& mine : m_vFonts)
                    number = std::max(number, mine.nNumber + 1);
            }
            added.nNumber = number;
            m_vFonts.push_back(added);
        }
        fontMap[font.nNumber] = number;
    }
    auto mapFont = [&](int number) {
        // Text in the other's default font gets that font by number, since this document's default
        // may be a different one. A number without a font entry becomes -1.
        if (number < 0)
            number = other.m_nDefaultFont;
        auto it = fontMap.find(number);
        return it == fontMap.end() ? -1 : it->second;
    };
    auto mapColor = [&](int index) {
        if (index <= 0 || static_cast<std::size_t>(index) >= other.m_vColors.size() || other.m_vColors[index].bAuto)
            return 0;
        return FindOrAddColor(other.m_vColors[index].rgb);
    };
    auto mapAuthor = [&](int author) {
        // A negative index turns into a huge one in the cast, so it too ends as "Unknown".
        return FindOrAddRevAuthor(static_cast<std::size_t>(author) < other.m_vRevAuthors.size()
                                      ? other.m_vRevAuthors[static_cast<std::size_t>(author)]
                                      : std::string("Unknown"));
    };
    std::vector<std::int64_t> formatMap(other.m_vFormats.size(), -1);
    auto mapFormat = [&](std::uint32_t index) -> std::uint32_t {
        // A format is translated once. For an object's entry this also means that several runs
        // showing it share one copy.
        if (formatMap[index] >= 0)
            return static_cast<std::uint32_t>(formatMap[index]);
        CCharFormat format = other.m_vFormats[index];
        format.nFont = mapFont(format.nFont);
        format.nColor = mapColor(format.nColor);
        format.nBackColor = mapColor(format.nBackColor);
        format.nHighlight = mapColor(format.nHighlight);
        if (format.nRevision != REV_NONE)
            format.nRevAuthor = mapAuthor(format.nRevAuthor);
        std::uint32_t mapped;
        if (format.nObject >= 0) {
            CEmbeddedObject object = other.m_vObjects[static_cast<std::size_t>(format.nObject)];
            // AddObject sets the link and the picture flag itself, so the look is handed over
            // without those of the other document.
            format.nObject = -1;
            format.nStyle &= ~TS_PICT;
            mapped = AddObject(std::move(object), format);
        } else {
            mapped = InternFormat(format);
        }
        formatMap[index] = mapped;
        return mapped;
    };
    const int fieldBase = static_cast<int>(m_vFields.size());
    for (CField field : other.m_vFields) {
        // The fields are appended, so all their indexes move by the number already here: with
        // three fields present, the other's field 0 becomes 3. Rows are shifted in the same way.
        if (field.nParent >= 0)
            field.nParent += fieldBase;
        m_vFields.push_back(std::move(field));
    }
    const int rowBase = static_cast<int>(m_vRowDefs.size());
    m_vRowDefs.insert(m_vRowDefs.end(), other.m_vRowDefs.begin(), other.m_vRowDefs.end());

    SLocation where = Locate(GetInsertPosition(pos));
    std::vector<CParagraph> incoming;
    incoming.reserve(other.m_vParas.size());
    for (const CParagraph& para : other.m_vParas) {
        CParagraph copy = para;
        copy.nParaFormat = InternParaFormat(other.m_vParaFormats[para.nParaFormat]);
        copy.nSection = m_vParas[where.nPara].nSection;
        if (copy.nRowDef >= 0)
            copy.nRowDef += rowBase;
        for (CRun& run : copy.vRuns) {
            if (run.eKind != ERunKind::Raw)
                run.nFormat = mapFormat(run.nFormat);
            if (run.eKind == ERunKind::Object && run.nRevision != REV_NONE)
                run.nRevAuthor = mapAuthor(run.nRevAuthor);
            if (run.nField >= 0)
                run.nField += fieldBase;
        }
        incoming.push_back(std::move(copy));
    }

    std::size_t p = where.nPara;
    std::size_t r = SplitAt(p, where.nOffset);
    // Without a paragraph end in the incoming text only its runs go in; the target keeps its
    // format, end and row.
    if (incoming.size() == 1) {
        auto& runs = m_vParas[p].vRuns;
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r), std::make_move_iterator(incoming[0].vRuns.begin()),
                    std::make_move_iterator(incoming[0].vRuns.end()));
        MergeRuns(p);
        Invalidate(p, p + 1);
        return;
    }
    CParagraph& target = m_vParas[p];
    // The text behind the insertion point is set aside, to be put behind the last incoming
    // paragraph together with the target's old end and row.
    std::vector<CRun> tailRuns(std::make_move_iterator(target.vRuns.begin() + static_cast<std::ptrdiff_t>(r)),
                               std::make_move_iterator(target.vRuns.end()));
    target.vRuns.resize(r);
    EParaEnd tailEnd = target.eEnd;
    int tailRow = target.nRowDef;
    std::uint32_t tailFormat = target.nParaFormat;
    // The first incoming paragraph continues the target.
    CParagraph& first = incoming.front();
    target.vRuns.insert(target.vRuns.end(), std::make_move_iterator(first.vRuns.begin()),
                        std::make_move_iterator(first.vRuns.end()));
    target.eEnd = first.eEnd;
    target.nRowDef = first.nRowDef;
    target.sListText = first.sListText.empty() ? target.sListText : first.sListText;
    target.sLabel = first.sLabel.empty() ? target.sLabel : first.sLabel;
    CParagraph& last = incoming.back();
    // Asked before the tail is added. An empty last paragraph means the incoming text closed with
    // a paragraph end, so what follows is just the target's old text and gets its old paragraph
    // format back.
    bool bLastEmpty = last.vRuns.empty();
    last.vRuns.insert(last.vRuns.end(), std::make_move_iterator(tailRuns.begin()), std::make_move_iterator(tailRuns.end()));
    last.eEnd = tailEnd;
    last.nRowDef = tailRow;
    if (bLastEmpty)
        last.nParaFormat = tailFormat;
    // The insertion may move all paragraphs, so the reference to the target is not used after it.
    // The first incoming paragraph is left out, because its runs are already in the target.
    m_vParas.insert(m_vParas.begin() + static_cast<std::ptrdiff_t>(p) + 1,
                    std::make_move_iterator(incoming.begin() + 1), std::make_move_iterator(incoming.end()));
    // The target counts as the first of the incoming paragraphs: three of them at paragraph 4 fill
    // 4 to 6, and the end is 7.
    std::size_t end = p + incoming.size();
    for (std::size_t q = p; q < end; ++q)
        MergeRuns(q);
    Invalidate(p, end);
}

}  // namespace ter
