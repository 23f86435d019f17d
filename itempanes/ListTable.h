// The list tables of an RTF header, as the editor keeps them (verbatim
// groups): finding a list definition by name, its level count, the list an
// override stands for, and writing the three list styles the note windows
// offer. Pure functions of their texts (the groups come from files and
// mail); any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace listtable {

// One list definition of a "{\*\listtable" group.
struct SList {
    long nId = 0;                // \listid
    std::string sName;           // {\listname ...;}
    int nLevels = 0;             // its {\listlevel} groups; 1 for \listsimple1
    std::size_t nStart = 0;      // where its "{\list" group stands in the table text
    std::size_t nEnd = 0;        // just after its closing brace
};
// One override of a "{\*\listoverridetable" group.
struct SOverride {
    long nListId = 0;            // \listid
    long nNumber = 0;            // \ls, what paragraphs name
};

// The lists of a list table group; unreadable parts are skipped.
std::vector<SList> ReadLists(std::string_view table);
std::vector<SOverride> ReadOverrides(std::string_view table);
// Whether a header group is the list table or the override table.
bool IsListTable(std::string_view group);
bool IsOverrideTable(std::string_view group);

// The three styles: 0 outline (I., A., 1., i., a., ...), 1 legal (1, 1.1,
// 1.1.1, ...), 2 bullets (Unicode marks in a font that has them).
constexpr int kStyleCount = 3;
const char* StyleName(int style);
// The "{\list ...}" group of a style with its nine levels; bulletFont is
// the font table number of the bullets' font.
std::string MakeList(int style, long listId, int bulletFont);
// The label a paragraph of a style shows at a level, from the numbers of
// levels 0 to level.
std::string MakeLabel(int style, const std::vector<int>& numbers);
// The bullets' font.
constexpr const char* kBulletFont = "DejaVu Sans";

}  // namespace listtable
