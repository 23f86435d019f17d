/*
 * Opens a system library by soname and looks up its calls, keeping the first failure as the reason
 * that HasAll and Why report.
 */
#include "platform/soload/soload.h"

#include <dlfcn.h>

namespace soload {

CCalls::CCalls(const char* soname) : m_Soname(soname)
{
    m_pLibrary = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_pLibrary) {
        const char* why = ::dlerror();
        m_Why = why ? why : "cannot load " + m_Soname;
    }
}

void* CCalls::Find(const char* name)
{
    if (!m_pLibrary)
        return nullptr;
    void* found = ::dlsym(m_pLibrary, name);
    // A later miss leaves the first reason standing.
    if (!found && m_Why.empty())
        m_Why = m_Soname + " has no " + name;
    return found;
}

}  // namespace soload
