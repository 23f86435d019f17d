#include "foundation/XMLParser.h"

#include <cstring>

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDelimiter(char c)
{
    return std::strchr("<>=\\/?!", c) != nullptr && c != '\0';
}

// One token of a tag: a quoted string (without its quotes), a run of other
// characters up to white space or a delimiter, or a delimiter alone.
struct CToken {
    int nL = 0;
    int nR = -1;   // inclusive
    int nNext = 0;
    bool bQuoted = false;
};

bool NextToken(const std::string& doc, int from, CToken& token)
{
    int n = static_cast<int>(doc.size());
    int p = from;
    while (p < n && IsWhite(doc[p]))
        ++p;
    if (p >= n)
        return false;
    token = CToken();
    char c = doc[p];
    if (c == '"' || c == '\'') {
        int close = p + 1;
        while (close < n && doc[close] != c)
            ++close;
        token.bQuoted = true;
        token.nL = p + 1;
        token.nR = close - 1;
        token.nNext = close < n ? close + 1 : n;
        return true;
    }
    token.nL = p;
    if (IsDelimiter(c)) {
        token.nR = p;
        token.nNext = p + 1;
        return true;
    }
    while (p < n && !IsWhite(doc[p]) && !IsDelimiter(doc[p]))
        ++p;
    token.nR = p - 1;
    token.nNext = p;
    return true;
}

std::string Encode(const char* text, bool attribute)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += attribute ? "&apos;" : "'"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        default: out += *p; break;
        }
    }
    return out;
}

}  // namespace

CXMLParser::CXMLParser() : m_aPos(1) {}

CXMLParser::~CXMLParser() = default;

bool CXMLParser::IsWellFormed() const
{
    return m_aPos[0].iElemChild != 0;
}

void CXMLParser::ResetPos()
{
    m_iPosParent = 0;
    m_iPos = 0;
    m_iPosChild = 0;
    m_nNodeType = 0;
}

bool CXMLParser::IntoElem()
{
    if (m_iPos == 0 || m_nNodeType != 1)
        return false;
    m_iPosParent = m_iPos;
    m_iPos = m_iPosChild;
    m_iPosChild = 0;
    m_nNodeType = m_iPos ? 1 : 0;
    return true;
}

bool CXMLParser::OutOfElem()
{
    if (m_iPosParent == 0)
        return false;
    m_iPosChild = m_iPos;
    m_iPos = m_iPosParent;
    m_iPosParent = m_aPos[m_iPos].iElemParent;
    m_nNodeType = 1;
    return true;
}

std::string CXMLParser::TagName(int index) const
{
    CToken token;
    if (index == 0 || !NextToken(m_csDoc, m_aPos[index].nStartL + 1, token) || token.bQuoted)
        return std::string();
    return m_csDoc.substr(token.nL, token.nR - token.nL + 1);
}

void CXMLParser::Shift(int from, int delta)
{
    for (size_t i = 1; i < m_aPos.size(); ++i) {
        for (int* p : {&m_aPos[i].nStartL, &m_aPos[i].nStartR, &m_aPos[i].nEndL, &m_aPos[i].nEndR})
            if (*p >= from)
                *p += delta;
    }
}

bool CXMLParser::AddElem(const char* name, const char* data)
{
    if (!name || !*name)
        return false;
    if (m_iPosParent == 0 && IsWellFormed())
        return false;
    int parent = m_iPosParent;
    int before = m_iPos;
    if (before == 0) {
        for (int child = m_aPos[parent].iElemChild; child != 0; child = m_aPos[child].iElemNext)
            before = child;
    }
    int nameLength = static_cast<int>(std::strlen(name));
    std::string element;
    std::string encoded;
    if (data && *data) {
        encoded = Encode(data, false);
        element = std::string("<") + name + ">" + encoded + "</" + name + ">\r\n";
    } else {
        element = std::string("<") + name + "/>\r\n";
    }

    int startL = 0;
    if (parent != 0 && m_aPos[parent].IsEmptyElement()) {
        // "<parent/>" becomes "<parent>\r\n" element "</parent>".
        ElemPos& owner = m_aPos[parent];
        std::string parentName = TagName(parent);
        std::string text = ">\r\n" + element + "</" + parentName;
        int slash = owner.nEndL;
        m_csDoc.replace(static_cast<size_t>(slash), 1, text);
        int delta = static_cast<int>(text.size()) - 1;
        Shift(slash + 1, delta);
        owner.nStartR = slash;
        owner.nEndL = owner.nEndR - static_cast<int>(parentName.size()) - 2;
        startL = slash + 3;
    } else {
        int offset;
        if (before != 0)
            offset = m_aPos[before].nEndR + 1;
        else if (parent == 0)
            offset = static_cast<int>(m_csDoc.size());
        else
            offset = m_aPos[parent].nEndL;
        int next = offset;
        while (next < static_cast<int>(m_csDoc.size()) && IsWhite(m_csDoc[next]))
            ++next;
        if (next < static_cast<int>(m_csDoc.size()) && m_csDoc[next] == '<')
            offset = next;
        std::string text = element;
        if (parent != 0 && m_aPos[parent].nStartR + 1 == m_aPos[parent].nEndL)
            text = "\r\n" + text;
        m_csDoc.insert(static_cast<size_t>(offset), text);
        Shift(offset, static_cast<int>(text.size()));
        startL = offset + static_cast<int>(text.size() - element.size());
    }

    ElemPos added;
    added.nStartL = startL;
    if (encoded.empty()) {
        added.nStartR = startL + nameLength + 2;
        added.nEndL = added.nStartR - 1;
        added.nEndR = added.nStartR;
    } else {
        added.nStartR = startL + nameLength + 1;
        added.nEndL = added.nStartR + static_cast<int>(encoded.size()) + 1;
        added.nEndR = added.nEndL + nameLength + 2;
    }
    added.iElemParent = parent;
    int index = static_cast<int>(m_aPos.size());
    if (before != 0) {
        added.iElemNext = m_aPos[before].iElemNext;
        m_aPos.push_back(added);
        m_aPos[before].iElemNext = index;
    } else {
        added.iElemNext = m_aPos[parent].iElemChild;
        m_aPos.push_back(added);
        m_aPos[parent].iElemChild = index;
    }
    m_iPos = index;
    m_iPosChild = 0;
    m_nNodeType = 1;
    return true;
}

bool CXMLParser::SetAttrib(const char* name, const char* value)
{
    if (m_iPos == 0 || m_nNodeType != 1 || !name || !*name)
        return false;
    std::string encoded = Encode(value ? value : "", true);
    const ElemPos& elem = m_aPos[m_iPos];
    CToken token;
    if (!NextToken(m_csDoc, elem.nStartL + 1, token))
        return false;
    int at = token.nNext;   // after the tag name
    while (at < elem.nStartR && NextToken(m_csDoc, at, token) && token.nL < elem.nStartR) {
        CToken equals;
        CToken quoted;
        bool named = !token.bQuoted &&
                     m_csDoc.compare(static_cast<size_t>(token.nL), static_cast<size_t>(token.nR - token.nL + 1),
                                     name) == 0;
        if (named && NextToken(m_csDoc, token.nNext, equals) && m_csDoc[equals.nL] == '=' &&
            NextToken(m_csDoc, equals.nNext, quoted) && quoted.bQuoted) {
            int length = quoted.nR - quoted.nL + 1;
            m_csDoc.replace(static_cast<size_t>(quoted.nL), static_cast<size_t>(length), encoded);
            Shift(quoted.nL + length, static_cast<int>(encoded.size()) - length);
            return true;
        }
        at = token.nNext;
    }
    int offset = elem.IsEmptyElement() ? elem.nStartR - 1 : elem.nStartR;
    std::string text = std::string(" ") + name + "=\"" + encoded + "\"";
    m_csDoc.insert(static_cast<size_t>(offset), text);
    Shift(offset, static_cast<int>(text.size()));
    return true;
}
