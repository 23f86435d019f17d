#include "plaintools/StringResources.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct STable {
    const SStringResource* entries;
    std::size_t count;
};

struct SRegistry {
    std::mutex mutex;
    std::vector<STable> tables;
};

// Never destroyed: tables of other libraries may go after this one's
// statics at exit.
SRegistry& Registry()
{
    static SRegistry* s_registry = new SRegistry;
    return *s_registry;
}

}  // namespace

CStringTable::CStringTable(const SStringResource* entries, std::size_t count) : m_pEntries(entries)
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.tables.push_back(STable{entries, count});
}

CStringTable::~CStringTable()
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    auto it = std::find_if(registry.tables.begin(), registry.tables.end(),
                           [this](const STable& table) { return table.entries == m_pEntries; });
    if (it != registry.tables.end())
        registry.tables.erase(it);
}

bool LoadString(unsigned id, std::string& text)
{
    SRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (const STable& table : registry.tables) {
        for (std::size_t i = 0; i < table.count; ++i) {
            if (table.entries[i].id == id && table.entries[i].text) {
                text = table.entries[i].text;
                return true;
            }
        }
    }
    return false;
}

std::string LoadStringA(unsigned id)
{
    std::string text;
    if (LoadString(id, text))
        return text;
    _brassert_("bOk", __FILE__, __LINE__);
    return std::string();
}
