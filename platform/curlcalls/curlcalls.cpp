#include "platform/curlcalls/curlcalls.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace curlcalls {

namespace {

// The library's ABI has kept this name since 2006.
constexpr const char* kLibrary = "libcurl.so.4";

std::string g_Why;

template <class T>
bool Take(void* library, const char* name, T& slot)
{
    slot = reinterpret_cast<T>(::dlsym(library, name));
    if (!slot && g_Why.empty())
        g_Why = std::string(kLibrary) + " has no " + name;
    return slot != nullptr;
}

const CTable* Load()
{
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        const char* why = ::dlerror();
        g_Why = why ? why : std::string("cannot load ") + kLibrary;
        return nullptr;
    }
    static CTable table;
    bool bAll = true;
    bAll &= Take(library, "curl_global_init", table.global_init);
    bAll &= Take(library, "curl_version_info", table.version_info);
    bAll &= Take(library, "curl_free", table.free);
    bAll &= Take(library, "curl_easy_init", table.easy_init);
    bAll &= Take(library, "curl_easy_cleanup", table.easy_cleanup);
    bAll &= Take(library, "curl_easy_perform", table.easy_perform);
    bAll &= Take(library, "curl_easy_setopt", table.easy_setopt);
    bAll &= Take(library, "curl_easy_getinfo", table.easy_getinfo);
    bAll &= Take(library, "curl_easy_strerror", table.easy_strerror);
    bAll &= Take(library, "curl_easy_send", table.easy_send);
    bAll &= Take(library, "curl_easy_recv", table.easy_recv);
    bAll &= Take(library, "curl_slist_append", table.slist_append);
    bAll &= Take(library, "curl_slist_free_all", table.slist_free_all);
    bAll &= Take(library, "curl_multi_init", table.multi_init);
    bAll &= Take(library, "curl_multi_cleanup", table.multi_cleanup);
    bAll &= Take(library, "curl_multi_setopt", table.multi_setopt);
    bAll &= Take(library, "curl_multi_add_handle", table.multi_add_handle);
    bAll &= Take(library, "curl_multi_remove_handle", table.multi_remove_handle);
    bAll &= Take(library, "curl_multi_perform", table.multi_perform);
    bAll &= Take(library, "curl_multi_poll", table.multi_poll);
    bAll &= Take(library, "curl_multi_info_read", table.multi_info_read);
    bAll &= Take(library, "curl_url", table.url);
    bAll &= Take(library, "curl_url_cleanup", table.url_cleanup);
    bAll &= Take(library, "curl_url_set", table.url_set);
    bAll &= Take(library, "curl_url_get", table.url_get);
    return bAll ? &table : nullptr;
}

std::once_flag g_Once;
const CTable* g_pTable = nullptr;

}  // namespace

const CTable* Loaded()
{
    std::call_once(g_Once, [] { g_pTable = Load(); });
    return g_pTable;
}

const char* WhyNotLoaded()
{
    Loaded();
    return g_Why.c_str();
}

}  // namespace curlcalls
