// The body of the markup parser's fuzz target, shared with the ordinary
// tests. The bytes are set as a document; a document that parses is walked
// through the whole interface, edited by adding elements and attributes,
// and its kept index must then equal the index built afresh from the edited
// text. Returns false when an invariant breaks: a result that disagrees with
// IsWellFormed, a failure without an error text, an index entry that does
// not lie on its tags, a walk that misses elements, an added text that does
// not read back, or an edited index that a new parse does not give.
#pragma once

#include "foundation/XMLParser.h"
#include "foundation/XMLParser_p.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xmlparserfuzz {

using Table = std::vector<CXMLParser::ElemPos>;

// The number of elements under entry 0, or -1 when an entry does not lie on
// its tags, leaves its parent's content or is reached twice.
inline int CheckIndex(const CXMLParser& parser)
{
    const Table& table = CXMLParserAccess::GetTable(parser);
    const int free = CXMLParserAccess::GetNextFree(parser);
    const std::string& doc = parser.GetDoc();
    const int length = static_cast<int>(doc.size());
    std::vector<bool> seen(free, false);
    std::vector<int> pending{table[0].iElemChild};
    int count = 0;
    while (!pending.empty()) {
        int i = pending.back();
        pending.pop_back();
        int before = i ? table[table[i].iElemParent].nStartR : 0;
        for (; i; i = table[i].iElemNext) {
            if (i < 1 || i >= free || seen[i])
                return -1;
            seen[i] = true;
            ++count;
            const CXMLParser::ElemPos& e = table[i];
            const bool inside = e.iElemParent == 0 || (e.nStartL > table[e.iElemParent].nStartR &&
                                                        e.nEndR < table[e.iElemParent].nEndL);
            const bool tags = e.nStartL >= before && e.nStartL < e.nStartR && e.nEndR < length &&
                              doc[e.nStartL] == '<' && doc[e.nStartR] == '>' && doc[e.nEndR] == '>' &&
                              (e.IsEmptyElement() ? doc[e.nEndL] == '/' && e.nEndR == e.nStartR
                                                  : doc[e.nEndL] == '<' && e.nEndL > e.nStartR);
            if (!inside || !tags || e.nReserved != 0)
                return -1;
            before = e.nEndR + 1;
            if (e.iElemChild)
                pending.push_back(e.iElemChild);
        }
    }
    return count;
}

// The two indexes hold the same tree at the same positions, whatever the
// order of their entries.
inline bool SameIndex(const CXMLParser& a, const CXMLParser& b)
{
    const Table& ta = CXMLParserAccess::GetTable(a);
    const Table& tb = CXMLParserAccess::GetTable(b);
    std::vector<std::pair<int, int>> pending{{ta[0].iElemChild, tb[0].iElemChild}};
    while (!pending.empty()) {
        auto [i, j] = pending.back();
        pending.pop_back();
        for (; i && j; i = ta[i].iElemNext, j = tb[j].iElemNext) {
            const CXMLParser::ElemPos& x = ta[i];
            const CXMLParser::ElemPos& y = tb[j];
            if (x.nStartL != y.nStartL || x.nStartR != y.nStartR || x.nEndL != y.nEndL || x.nEndR != y.nEndR)
                return false;
            pending.push_back({x.iElemChild, y.iElemChild});
        }
        if (i || j)
            return false;
    }
    return true;
}

// Visits every element in document order through FindElem, IntoElem and
// OutOfElem, reading what each holds; returns the number visited.
inline int Walk(CXMLParser& parser)
{
    parser.ResetPos();
    int count = 0;
    for (;;) {
        if (parser.FindElem()) {
            ++count;
            parser.GetTagName();
            parser.GetData();
            parser.GetAttrib("id");
            if (parser.FindChildElem()) {
                parser.GetChildTagName();
                parser.GetChildData();
                parser.GetChildAttrib("id");
                parser.ResetChildPos();
            }
            parser.IntoElem();
        } else if (!parser.OutOfElem()) {
            return count;
        }
    }
}

inline bool Edit(CXMLParser& parser)
{
    static const char kValue[] = "a\"b'c<d&e>f";
    static const char kData[] = " x < y & 'z' > \"w\" ";
    bool ok = true;
    parser.ResetPos();
    parser.FindElem();
    parser.SetAttrib("fz", "first");
    parser.SetAttrib("fz", kValue);
    ok = ok && parser.AddChildElem("fzc", kData) && parser.GetChildData() == kData;
    ok = ok && parser.SetChildAttrib("fk", kValue) && parser.GetChildAttrib("fk") == kValue;
    ok = ok && parser.SetChildAttrib("fk", "") && parser.GetChildAttrib("fk").empty();
    ok = ok && parser.IntoElem() && parser.AddElem("fzs") && parser.AddChildElem("fzd", kData);
    ok = ok && parser.GetChildData() == kData && parser.GetData().empty();
    // Before the first child, then on the first few elements as they come.
    parser.ResetMainPos();
    ok = ok && parser.FindElem() && parser.AddElem("fze", "") && parser.GetTagName() == "fze";
    parser.ResetPos();
    for (int i = 0; i < 4 && parser.FindElem(); ++i) {
        parser.SetAttrib("fa", "1");
        parser.AddChildElem("fy");
        parser.IntoElem();
    }
    return ok;
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXMLParser parser;
    const bool parsed = parser.SetDoc(text);
    if (parsed != parser.IsWellFormed() || parser.GetDoc() != text)
        return false;
    if (!parsed) {
        if (!text.empty() && parser.GetError().empty())
            return false;
        if (parser.FindElem() || parser.IntoElem() || parser.AddChildElem("x"))
            return false;
        // Without a root one may be added after whatever the text holds.
        return parser.AddElem("fzr", "d") && parser.IsWellFormed() && parser.GetData() == "d" &&
               !parser.AddElem("fzr2") && CheckIndex(parser) == 1;
    }
    const int elements = CheckIndex(parser);
    if (elements < 1 || elements != CXMLParserAccess::GetNextFree(parser) - 1 || Walk(parser) != elements)
        return false;
    if (!Edit(parser) || CheckIndex(parser) < elements)
        return false;
    CXMLParser again(parser.GetDoc());
    return again.IsWellFormed() && SameIndex(parser, again);
}

}  // namespace xmlparserfuzz
