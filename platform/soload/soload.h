// A library of the system opened by its soname the first time the program
// needs it, instead of being linked, so that programs that never need it do
// not map it and what it brings: the loaders of libcurl, libcups and
// libcrypto take their calls through it, each with one `CLoaded` table.
#pragma once

#include <mutex>
#include <string>

namespace soload {

class CCalls {
public:
    // Opens the library, which then stays open to the end of the process.
    explicit CCalls(const char* soname);
    CCalls(const CCalls&) = delete;
    CCalls& operator=(const CCalls&) = delete;

    // The call of that name into the slot (null when it is missing).
    template <class T>
    void Take(const char* name, T& slot)
    {
        slot = reinterpret_cast<T>(Find(name));
    }
    // Whether the library opened and had every call taken so far.
    bool HasAll() const { return m_Why.empty(); }
    // Why not: the loader's message, or the first call missing.
    const std::string& Why() const { return m_Why; }

private:
    void* Find(const char* name);

    std::string m_Soname;
    void* m_pLibrary = nullptr;
    std::string m_Why;
};

// One library's table of calls, loaded the first time any thread asks and
// kept to the end of the process; null, with the reason, when a call is missing.
template <class Table>
class CLoaded {
public:
    using TakeAll = void (*)(CCalls& calls, Table& table);

    CLoaded(const char* soname, TakeAll takeAll) : m_Soname(soname), m_TakeAll(takeAll) {}
    CLoaded(const CLoaded&) = delete;
    CLoaded& operator=(const CLoaded&) = delete;

    const Table* Get()
    {
        std::call_once(m_Once, [this] {
            CCalls calls(m_Soname);
            m_TakeAll(calls, m_Table);
            m_Why = calls.Why();
            if (calls.HasAll())
                m_pTable = &m_Table;
        });
        return m_pTable;
    }
    const std::string& Why()
    {
        Get();
        return m_Why;
    }

private:
    const char* m_Soname;
    TakeAll m_TakeAll;
    std::once_flag m_Once;
    Table m_Table{};
    const Table* m_pTable = nullptr;
    std::string m_Why;
};

}  // namespace soload
