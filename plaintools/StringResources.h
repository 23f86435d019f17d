// The program's string tables, in place of the string resources of the
// modules: each library that has texts to load by number adds its table
// when it loads (a CStringTable at namespace scope) and drops it when it
// unloads. LoadStringA searches the tables in the order they were added.
// Any thread.
#pragma once

#include <cstddef>
#include <string>

struct SStringResource {
    unsigned id;
    const char* text;
};

// Adds a table for the lifetime of the object; the entries must outlive it.
class CStringTable {
public:
    CStringTable(const SStringResource* entries, std::size_t count);
    template <std::size_t N>
    explicit CStringTable(const SStringResource (&entries)[N]) : CStringTable(entries, N)
    {
    }
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

private:
    const SStringResource* m_pEntries;
};

// The text of string id; an empty text and the assertion "bOk" when no
// table holds it.
std::string LoadStringA(unsigned id);
// The text of string id into text; false (text unchanged, nothing
// asserted) when no table holds it.
bool LoadString(unsigned id, std::string& text);
