// A library of the system opened by its soname the first time the program
// needs it, instead of being linked, so that programs that never need it do
// not map it and what it brings: the loaders of libcurl, libcups and
// libcrypto take their calls through it. A loader uses one from one thread
// (under its std::call_once).
#pragma once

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

}  // namespace soload
