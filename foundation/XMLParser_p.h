// Internal to foundation, its tests and the fuzz target: read access to the
// element index of a CXMLParser, so that an index kept up to date by
// additions can be compared with one built afresh from the same text.
#pragma once

#include "foundation/XMLParser.h"

#include <vector>

struct CXMLParserAccess {
    static const std::vector<CXMLParser::ElemPos>& GetTable(const CXMLParser& parser) { return parser.m_aPos; }
    static int GetNextFree(const CXMLParser& parser) { return parser.m_iPosFree; }
};
