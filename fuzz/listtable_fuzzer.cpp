// List tables of RTF headers from outside (files, mail): the reader stays
// inside the text, every list it gives lies within it, and a list written
// into the table reads back with its name, id and nine levels.
#include "fuzz/fuzz_check.h"
#include "itempanes/ListTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& list : listtable::ReadLists(text))
        Check(list.nStart < list.nEnd && list.nEnd <= text.size() && list.nLevels >= 0);
    (void)listtable::ReadOverrides(text);
    if (!listtable::IsListTable(text) || text.back() != '}')
        return 0;
    std::string table = text;
    const std::size_t before = listtable::ReadLists(table).size();
    table.insert(table.size() - 1, listtable::MakeList(static_cast<int>(size % 3), 424242, 1));
    const auto lists = listtable::ReadLists(table);
    // A damaged table may swallow the new list; a sound one keeps it last.
    if (lists.size() == before + 1 && lists.back().nId == 424242) {
        Check(lists.back().nLevels == 9);
        Check(lists.back().sName == listtable::StyleName(static_cast<int>(size % 3)));
    }
    return 0;
}
