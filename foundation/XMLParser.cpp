/*
 * Scans one text into a flat vector of byte positions, linked by entry numbers where 0 means none,
 * and answers reads by scanning the text again from those positions. SetDoc stores the text and
 * runs Parse, whose scanner FindToken also serves the tag name and attribute lookups. The find and
 * walk methods move the parent, main and child positions, which the getters and setters then use.
 * Additions and attribute changes go through Replace, which edits the text and shifts the index
 * together, so stored positions stay valid while a string_view taken before the edit does not.
 */
#include "foundation/XMLParser.h"

#include "foundation/QBXException.h"

#include <climits>
#include <cstring>

namespace {

// Positions are 32-bit; a few to spare for the end positions past a text.
constexpr std::size_t kMaxDocLength = INT_MAX - 16;

constexpr bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters that end a token and stand alone as one.
constexpr bool IsDelimiter(char c)
{
    return c == '<' || c == '>' || c == '=' || c == '\\' || c == '/' || c == '?' || c == '!';
}

constexpr bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The next token of t.szDoc from t.nNext, scanning no further than limit.
// An unterminated quote runs to the limit.
bool FindToken(CXMLParser::TokenPos& t, int limit)
{
    const std::string_view doc = t.szDoc;
    int n = t.nNext;
    while (n < limit && IsWhite(doc[n]))
        ++n;
    t.bIsString = false;
    // At the limit nR is set one before nL, the empty token for which Text() gives an empty view.
    if (n >= limit) {
        t.nL = n;
        t.nR = n - 1;
        t.nNext = n;
        return false;
    }
    const char c = doc[n];
    // A quote opens a string only as the first character of a token, so a"b is one plain token.
    // For "x y" the token is x y without its quotes and nNext lies past the closing one.
    if (IsQuote(c)) {
        t.bIsString = true;
        t.nL = n + 1;
        int q = t.nL;
        while (q < limit && doc[q] != c)
            ++q;
        t.nR = q - 1;
        t.nNext = q < limit ? q + 1 : limit;
        return true;
    }
    t.nL = n;
    // A delimiter stays a token of one character; other text runs up to the next blank or
    // delimiter, so id=5 gives id, = and 5.
    if (!IsDelimiter(c)) {
        while (n + 1 < limit && !IsWhite(doc[n + 1]) && !IsDelimiter(doc[n + 1]))
            ++n;
    }
    t.nR = n;
    t.nNext = n + 1;
    return true;
}

bool IsToken(const CXMLParser::TokenPos& t, char c)
{
    // The string flag matters here: a quoted "=" has the same length and character as the bare
    // sign but is a value.
    return !t.bIsString && t.nL == t.nR && t.szDoc[t.nL] == c;
}

bool IsDelimiterToken(const CXMLParser::TokenPos& t)
{
    return !t.bIsString && t.nL == t.nR && IsDelimiter(t.szDoc[t.nL]);
}

// The token is the name's first characters and the name ends there or goes
// on with a blank, "=", "/" or "[".
bool MatchName(std::string_view token, std::string_view name)
{
    // The token comes from the document and may be the shorter of the two: asked for item[2], the
    // tag item matches, while item and items match in neither direction.
    if (name.size() < token.size() || name.compare(0, token.size(), token) != 0)
        return false;
    if (name.size() == token.size())
        return true;
    const char next = name[token.size()];
    return next == ' ' || next == '=' || next == '/' || next == '[';
}

// A name that reads back as one whole tag or attribute name.
bool IsNameToken(const char* name)
{
    // A quote is refused only in front, where FindToken would start a string; further in it is an
    // ordinary character.
    if (!name || !*name || IsQuote(*name))
        return false;
    for (const char* p = name; *p; ++p) {
        if (IsWhite(*p) || IsDelimiter(*p))
            return false;
    }
    return true;
}

// The end of the node whose "!" or "?" is at doc[at] (the "<" before it),
// or -1 when it has none.
int NodeEnd(std::string_view doc, int at)
{
    // Gives the index of the closer's last character, its ">", so that Parse can go on one past
    // it.
    auto endOf = [&](std::string_view closer, std::size_t from) {
        const std::size_t q = doc.find(closer, from);
        return q == std::string_view::npos ? -1 : static_cast<int>(q + closer.size() - 1);
    };
    if (doc[at] == '?')
        return endOf("?>", at + 1);
    const char next = static_cast<std::size_t>(at) + 1 < doc.size() ? doc[at + 1] : '\0';
    if (next == '[')
        return endOf("]]>", at + 2);
    if (next == '-')
        return endOf("-->", at + 2);
    // A declaration may hold a bracketed part with ">" signs of its own, as in <!DOCTYPE r
    // [<!ENTITY e "x">]>, so only a ">" at depth 0 ends the node.
    int depth = 0;
    for (std::size_t i = at + 1; i < doc.size(); ++i) {
        if (doc[i] == '[')
            ++depth;
        else if (doc[i] == ']' && depth > 0)
            --depth;
        else if (doc[i] == '>' && depth == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Works in one pass and never rereads its output, so &amp;lt; becomes &lt; and not "<". An "&"
// that starts none of the five entities, as in &#65;, is copied as it stands.
std::string Decode(std::string_view text)
{
    static constexpr struct {
        std::string_view entity;
        char c;
    } kEntities[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const auto& e : kEntities) {
                if (text.compare(i, e.entity.size(), e.entity) == 0) {
                    out += e.c;
                    // Stops on the entity's last character because the loop adds one more.
                    i += e.entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            out += text[i];
    }
    return out;
}

// Null gives an empty text. Attribute values have both kinds of quote encoded, so SetAttrib can
// put them between whichever quotes the start tag already uses.
std::string Encode(const char* text, bool attribute)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += attribute ? "&apos;" : "'"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: out += *p;
        }
    }
    return out;
}

}  // namespace

std::string_view CXMLParser::TokenPos::Text() const
{
    return nR < nL ? std::string_view() : szDoc.substr(nL, nR - nL + 1);
}

CXMLParser::CXMLParser()
{
    // Going through SetDoc even without a text creates entry 0, which other methods read as
    // m_aPos[0] without a check.
    SetDoc(nullptr);
}

CXMLParser::CXMLParser(const char* text)
{
    SetDoc(text);
}

CXMLParser::CXMLParser(const std::string& text)
{
    SetDoc(text);
}

CXMLParser::~CXMLParser() = default;

CXMLParser::ElemPos& CXMLParser::Elem(int index)
{
    // The check is against the size of the vector, which can be larger than the part in use
    // (m_iPosFree). The returned reference holds only until NewElem makes the vector grow.
    QBX_VERIFY(index >= 0 && static_cast<std::size_t>(index) < m_aPos.size());
    return m_aPos[index];
}

const CXMLParser::ElemPos& CXMLParser::Elem(int index) const
{
    QBX_VERIFY(index >= 0 && static_cast<std::size_t>(index) < m_aPos.size());
    return m_aPos[index];
}

int CXMLParser::NewElem()
{
    // Grows by half plus one, for example from 8 to 13 entries. This can move the entries, so
    // callers take their ElemPos references afterwards.
    if (static_cast<std::size_t>(m_iPosFree) >= m_aPos.size())
        m_aPos.resize(m_aPos.size() + m_aPos.size() / 2 + 1);
    // Entries are reused from an earlier document without being reset, so old links would survive
    // without this.
    m_aPos[m_iPosFree].Clear();
    return m_iPosFree++;
}

bool CXMLParser::SetDoc(const char* text)
{
    return SetDoc(std::string(text ? text : ""));
}

bool CXMLParser::SetDoc(const std::string& text)
{
    // Checked before a member changes, so a raise leaves the previous document and its index as
    // they were.
    QBX_VERIFY(text.size() <= kMaxDocLength);
    m_csDoc = text;
    // A first estimate of one element per 64 bytes plus 8, so 640 bytes give 18 entries; NewElem
    // adds more when needed. The vector is never made smaller.
    const std::size_t entries = text.size() / 64 + 8;
    if (m_aPos.size() < entries)
        m_aPos.resize(entries);
    m_aPos[0].Clear();
    m_iPosFree = 1;
    m_csError.clear();
    ResetPos();
    if (m_csDoc.empty())
        return false;
    // Parse may have indexed elements before it failed. Resetting entry 0 and the free index drops
    // them all, while m_csError keeps the text written by Fail.
    if (!Parse()) {
        m_aPos[0].Clear();
        m_iPosFree = 1;
        return false;
    }
    return true;
}

// Puts the tag name of elem in place of %s, an empty name for 0, and returns false so that Parse
// can return the call itself.
bool CXMLParser::Fail(const char* format, int elem)
{
    m_csError.clear();
    const std::string name(TagName(elem));
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            m_csError += name;
            ++p;
        } else {
            m_csError += *p;
        }
    }
    return false;
}

// Elements are parsed with a stack of the open ones rather than by
// recursion, so that deep nesting in a document from outside cannot exhaust
// the thread's stack.
bool CXMLParser::Parse()
{
    const std::string_view doc = m_csDoc;
    const int length = static_cast<int>(doc.size());
    struct Open {
        int elem;
        int lastChild;
    };
    // Keeping the last child with each open element lets a new sibling be linked without walking
    // the chain from the first child.
    std::vector<Open> open;
    int pos = 0;
    for (;;) {
        const std::size_t found = doc.find('<', pos);
        if (found == std::string_view::npos) {
            if (open.empty())
                return Fail("Element tag not found", 0);
            return Fail("End tag of %s element not found", open.back().elem);
        }
        const int lt = static_cast<int>(found);
        TokenPos t;
        t.szDoc = doc;
        t.nNext = lt + 1;
        if (!FindToken(t, length))
            return Fail("Abrupt end within tag", 0);
        if (t.bIsString)
            return Fail("Tag starts with quote", 0);

        const char first = doc[t.nL];
        if (first == '!' || first == '?') {
            // Comments, CDATA sections and declarations are passed over whole, so tags written
            // inside them are not indexed.
            const int end = NodeEnd(doc, t.nL);
            if (end < 0)
                return Fail("Invalid node", 0);
            pos = end + 1;
            continue;
        }

        if (first == '/') {
            // An end tag before any start tag leaves no element to close.
            if (open.empty())
                return Fail("Element tag not found", 0);
            // An end tag can close only the innermost open element; overlapping tags such as
            // <a><b></a> fail here.
            const int elem = open.back().elem;
            if (!FindToken(t, length) || !MatchName(t.Text(), TagName(elem)))
                return Fail("End tag does not correspond to %s", elem);
            if (!FindToken(t, length) || !IsToken(t, '>'))
                return Fail("End tag not completed for element %s", elem);
            Elem(elem).nEndL = lt;
            Elem(elem).nEndR = t.nL;
            pos = t.nL + 1;
            open.pop_back();
            // The root is closed, so scanning stops and the rest of the text is not examined.
            if (open.empty())
                return true;
            continue;
        }

        // "<>" or "<=...": a tag without a name, which no writer makes and
        // which attributes set later would turn into a different tag.
        if (IsDelimiterToken(t))
            return Fail("Tag name not found", 0);
        // The start tag ends at the first ">", quoted or not; Encode writes that character as &gt;
        // in values. The name token has at least one character, so gt is at least lt + 2 and the
        // reads at gt - 1 and gt - 2 stay inside the text.
        const std::size_t gt = doc.find('>', lt + 1);
        if (gt == std::string_view::npos)
            return Fail("End of tag not found", 0);
        // "//>": a child added later opens the element at its last "/" and
        // the other would close it again.
        if (doc[gt - 1] == '/' && doc[gt - 2] == '/')
            return Fail("Empty element tag not completed", 0);
        const int elem = NewElem();
        const int parent = open.empty() ? 0 : open.back().elem;
        ElemPos& e = Elem(elem);
        // For <a><b/></a> the entry of a gets start 0 and 2 and, later, end 7 and 10; the entry of
        // b gets start 3 and 6 and end 5 and 6.
        e.nStartL = lt;
        e.nStartR = static_cast<int>(gt);
        e.iElemParent = parent;
        if (open.empty())
            m_aPos[0].iElemChild = elem;
        else if (open.back().lastChild)
            Elem(open.back().lastChild).iElemNext = elem;
        else
            Elem(parent).iElemChild = elem;
        if (!open.empty())
            open.back().lastChild = elem;
        pos = e.nStartR + 1;
        // The "/" serves as the end tag's left position, which is how IsEmptyElement recognises
        // the element later. It is never pushed, since nothing can follow inside it.
        if (doc[gt - 1] == '/') {
            e.nEndL = e.nStartR - 1;
            e.nEndR = e.nStartR;
            if (open.empty())
                return true;
        } else {
            open.push_back({elem, 0});
        }
    }
}

bool CXMLParser::IsWellFormed() const
{
    // Holds after a successful SetDoc and also once AddElem has made a root in a document that had
    // none.
    return m_aPos[0].iElemChild != 0;
}

void CXMLParser::ResetPos()
{
    m_iPosParent = 0;
    m_iPos = 0;
    m_iPosChild = 0;
    m_nNodeType = 0;
}

void CXMLParser::ResetMainPos()
{
    m_iPos = 0;
    m_iPosChild = 0;
    m_nNodeType = 0;
}

void CXMLParser::ResetChildPos()
{
    m_iPosChild = 0;
    m_nNodeType = m_iPos ? 1 : 0;
}

int CXMLParser::FindSibling(int from, const char* name) const
{
    // The search includes from itself, so callers pass the first candidate, and 0 ends it at once.
    for (int i = from; i; i = Elem(i).iElemNext) {
        if (!name || !*name || MatchName(TagName(i), name))
            return i;
    }
    return 0;
}

bool CXMLParser::FindElem(const char* name)
{
    // Starting after the main element makes repeated calls step through the matches in order;
    // ResetMainPos starts again at the first child.
    const int from = m_iPos ? Elem(m_iPos).iElemNext : Elem(m_iPosParent).iElemChild;
    const int found = FindSibling(from, name);
    if (!found)
        return false;
    m_iPos = found;
    m_iPosChild = 0;
    m_nNodeType = 1;
    return true;
}

bool CXMLParser::FindChildElem(const char* name)
{
    // The main position set by this call stays, even when no child is found afterwards.
    if (!m_iPos && !FindElem())
        return false;
    const int from = m_iPosChild ? Elem(m_iPosChild).iElemNext : Elem(m_iPos).iElemChild;
    const int found = FindSibling(from, name);
    if (!found)
        return false;
    m_iPosChild = found;
    return true;
}

bool CXMLParser::IntoElem()
{
    if (!m_iPos || m_nNodeType != 1)
        return false;
    m_iPosParent = m_iPos;
    // With no child selected the main position becomes 0, so the next FindElem starts at the first
    // child of the element just entered.
    m_iPos = m_iPosChild;
    m_iPosChild = 0;
    m_nNodeType = m_iPos ? 1 : 0;
    return true;
}

bool CXMLParser::OutOfElem()
{
    if (!m_iPosParent)
        return false;
    // The order counts: the main position is saved as the child before it is overwritten, and the
    // new parent is read from the new main element. A following FindChildElem goes on after the
    // element just left.
    m_iPosChild = m_iPos;
    m_iPos = m_iPosParent;
    m_iPosParent = Elem(m_iPos).iElemParent;
    m_nNodeType = 1;
    return true;
}

// The view points into m_csDoc and ends with the next edit, so copy it when it must outlive a
// Replace.
std::string_view CXMLParser::TagName(int index) const
{
    if (!index)
        return {};
    TokenPos t;
    t.szDoc = m_csDoc;
    t.nNext = Elem(index).nStartL + 1;
    if (!FindToken(t, static_cast<int>(m_csDoc.size())))
        return {};
    return t.Text();
}

std::string CXMLParser::GetTagName() const
{
    return std::string(TagName(m_iPos));
}

std::string CXMLParser::GetChildTagName() const
{
    return std::string(TagName(m_iPosChild));
}

std::string CXMLParser::DataOf(int index) const
{
    if (!index)
        return {};
    const ElemPos& e = Elem(index);
    if (e.iElemChild || e.IsEmptyElement())
        return {};
    const std::string_view doc = m_csDoc;
    const int start = e.nStartR + 1;
    const int end = e.nEndL;
    int p = start;
    while (p < end && IsWhite(doc[p]))
        ++p;
    constexpr std::string_view kOpen = "<![CDATA[";
    // The shortest section takes 9 characters to open and 3 to close, 12 in all. White space
    // before the section is skipped and anything after it is left out of the result.
    if (end - p > 11 && doc.compare(p, kOpen.size(), kOpen) == 0) {
        const std::size_t close = doc.find("]]>", p + kOpen.size());
        if (close != std::string_view::npos && static_cast<int>(close) + 3 <= end)
            return std::string(doc.substr(p + kOpen.size(), close - p - kOpen.size()));
    }
    // Starts from start and not p, so leading white space belongs to ordinary text.
    return Decode(doc.substr(start, end - start));
}

std::string CXMLParser::GetData() const
{
    return DataOf(m_iPos);
}

std::string CXMLParser::GetChildData() const
{
    return DataOf(m_iPosChild);
}

bool CXMLParser::FindAttrib(int index, const char* name, TokenPos& value) const
{
    if (!index || !name || !*name)
        return false;
    const ElemPos& e = Elem(index);
    // The "/" of an empty element is no part of its attributes, not even
    // inside a quote that is never closed.
    const int limit = e.IsEmptyElement() ? e.nStartR - 1 : e.nStartR;
    TokenPos t;
    t.szDoc = m_csDoc;
    t.nNext = e.nStartL + 1;
    if (!FindToken(t, limit))  // the tag name
        return false;
    // One token is read ahead: attribute is the candidate name and t the token after it. When t is
    // not "=", it becomes the next candidate, so in <a x y="1"> the lone x is passed over and y is
    // still found.
    bool more = FindToken(t, limit);
    while (more) {
        const TokenPos attribute = t;
        more = FindToken(t, limit);
        if (attribute.bIsString || IsDelimiterToken(attribute) || !more || !IsToken(t, '='))
            continue;
        more = FindToken(t, limit);
        // A delimiter in place of the value is not taken as one; the loop goes on with it as the
        // next token. Unquoted values such as x=5 are accepted.
        if (!more || (!t.bIsString && IsDelimiterToken(t)))
            continue;
        // The first match wins when a name occurs twice, for reading and for SetAttrib alike.
        if (MatchName(attribute.Text(), name)) {
            value = t;
            return true;
        }
        more = FindToken(t, limit);
    }
    return false;
}

std::string CXMLParser::AttribOf(int index, const char* name) const
{
    TokenPos value;
    // A missing attribute and one with an empty value give the same result.
    if (!FindAttrib(index, name, value))
        return {};
    return Decode(value.Text());
}

std::string CXMLParser::GetAttrib(const char* name) const
{
    return m_nNodeType == 1 ? AttribOf(m_iPos, name) : std::string();
}

std::string CXMLParser::GetChildAttrib(const char* name) const
{
    return AttribOf(m_iPosChild, name);
}

void CXMLParser::Shift(int from, int delta)
{
    // Entry 0 stands for the document and has no positions to move. Positions at from itself do
    // move, which pushes an end tag behind text inserted right before it.
    for (int i = 1; i < m_iPosFree; ++i) {
        ElemPos& e = m_aPos[i];
        for (int* p : {&e.nStartL, &e.nStartR, &e.nEndL, &e.nEndR}) {
            if (*p >= from)
                *p += delta;
        }
    }
}

void CXMLParser::Replace(int offset, int length, const std::string& text)
{
    // Must come before the edit, so that a raise leaves text and index agreeing.
    QBX_VERIFY(m_csDoc.size() - length + text.size() <= kMaxDocLength);
    m_csDoc.replace(offset, length, text);
    // Shifting starts at the end of the replaced range in old offsets; positions inside the range
    // stay, and the caller corrects those that need it.
    Shift(offset + length, static_cast<int>(text.size()) - length);
}

bool CXMLParser::AddElem(const char* name, const char* data)
{
    return AddElem(Where::Main, name, data);
}

bool CXMLParser::AddChildElem(const char* name, const char* data)
{
    return AddElem(Where::Child, name, data);
}

bool CXMLParser::AddElem(Where where, const char* name, const char* data)
{
    if (!IsNameToken(name))
        return false;
    int parent = m_iPosParent;
    int prev = m_iPos;
    if (where == Where::Child) {
        if (!m_iPos)
            return false;
        parent = m_iPos;
        prev = m_iPosChild;
    } else if (parent == 0 && m_aPos[0].iElemChild) {
        return false;
    }
    // No element to follow was given, so the last child is looked up; prev stays 0 only when the
    // parent has no children.
    if (!prev) {
        for (int i = Elem(parent).iElemChild; i; i = Elem(i).iElemNext)
            prev = i;
    }

    const std::string tag(name);
    const std::string encoded = Encode(data, false);
    // The line break belongs to the inserted text but not to the element, whose end position is
    // its last ">".
    const std::string text =
        encoded.empty() ? "<" + tag + "/>\r\n" : "<" + tag + ">" + encoded + "</" + tag + ">\r\n";

    int start = 0;
    if (prev) {
        // After the element before, or before the next tag when only white
        // space lies between, so that the new element gets a line of its own.
        start = Elem(prev).nEndR + 1;
        int p = start;
        while (p < static_cast<int>(m_csDoc.size()) && IsWhite(m_csDoc[p]))
            ++p;
        if (p < static_cast<int>(m_csDoc.size()) && m_csDoc[p] == '<')
            start = p;
        Replace(start, 0, text);
    } else if (parent == 0) {
        // Any text kept without a root, such as one that did not parse, stays in front of the new
        // root.
        start = static_cast<int>(m_csDoc.size());
        Replace(start, 0, text);
    } else if (Elem(parent).IsEmptyElement()) {
        // "<parent/>" becomes "<parent>\r\n" + text + "</parent>".
        const int slash = Elem(parent).nEndL;
        const std::string opened = ">\r\n" + text + "</" + std::string(TagName(parent));
        // Only the "/" is replaced; the old ">" ends the new end tag and Shift moves nEndR there.
        // For <r/> and a new a, slash is 2 and text has 6 characters, so nStartR is 2, nEndL 11
        // and nEndR 14.
        Replace(slash, 1, opened);
        ElemPos& p = Elem(parent);
        p.nStartR = slash;
        p.nEndL = slash + 3 + static_cast<int>(text.size());
        start = slash + 3;
    } else {
        start = Elem(parent).nEndL;
        // In <r></r> a line break goes in first, so the child starts at 5 instead of 3. Text
        // already in the parent stays before the child.
        const bool adjacent = Elem(parent).nStartR + 1 == start;
        Replace(start, 0, adjacent ? "\r\n" + text : text);
        if (adjacent)
            start += 2;
    }

    // The entry is taken after Replace, so its positions, computed below in new offsets, are not
    // shifted a second time.
    const int elem = NewElem();
    ElemPos& e = Elem(elem);
    const int nameLength = static_cast<int>(tag.size());
    e.nStartL = start;
    // Positions follow from the lengths: <a/> at 5 gives nStartR 8 and nEndL 7, while <a>hi</a> at
    // 0 gives nStartR 2, nEndL 5 and nEndR 8.
    if (encoded.empty()) {
        e.nStartR = start + nameLength + 2;
        e.nEndL = e.nStartR - 1;
        e.nEndR = e.nStartR;
    } else {
        e.nStartR = start + nameLength + 1;
        e.nEndL = e.nStartR + 1 + static_cast<int>(encoded.size());
        e.nEndR = e.nEndL + nameLength + 2;
    }
    e.iElemParent = parent;
    if (prev) {
        // The successor is copied before prev is relinked; the other way round the rest of the
        // chain would be lost.
        e.iElemNext = Elem(prev).iElemNext;
        Elem(prev).iElemNext = elem;
    } else {
        Elem(parent).iElemChild = elem;
    }

    if (where == Where::Main) {
        m_iPos = elem;
        m_iPosChild = 0;
        m_nNodeType = 1;
    } else {
        m_iPosChild = elem;
    }
    return true;
}

bool CXMLParser::SetAttrib(const char* name, const char* value)
{
    return m_nNodeType == 1 && SetAttrib(m_iPos, name, value);
}

bool CXMLParser::SetChildAttrib(const char* name, const char* value)
{
    return SetAttrib(m_iPosChild, name, value);
}

bool CXMLParser::SetAttrib(int index, const char* name, const char* value)
{
    if (!index || !IsNameToken(name))
        return false;
    // A null value is encoded as an empty one, so the attribute is written as name="".
    const std::string encoded = Encode(value, true);
    TokenPos found;
    if (FindAttrib(index, name, found)) {
        // An empty quoted value has nR one before nL, so the length is 0 and the new value is
        // inserted between the quotes. A value found without quotes gets them now.
        const int length = found.nR - found.nL + 1;
        Replace(found.nL, length, found.bIsString ? encoded : "\"" + encoded + "\"");
        return true;
    }
    const ElemPos& e = Elem(index);
    // Inserts before the "/" of an empty element or the ">" of any other: <a/> becomes <a x="1"/>.
    // The positions at that point move along with it.
    const int at = e.IsEmptyElement() ? e.nStartR - 1 : e.nStartR;
    Replace(at, 0, " " + std::string(name) + "=\"" + encoded + "\"");
    return true;
}
