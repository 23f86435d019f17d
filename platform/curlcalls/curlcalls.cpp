/*
 * Fills a table of libcurl functions at run time, which the inline wrappers in the header call
 * through. Library holds the single load, TakeAll names the symbols it wants, and Loaded and
 * WhyNotLoaded give its two outcomes: the table or the reason.
 */
#include "platform/curlcalls/curlcalls.h"

#include "platform/soload/soload.h"


#include <string>

namespace curlcalls {

namespace {

// The library's ABI has kept this name since 2006.
constexpr const char* kLibrary = "libcurl.so.4";

// A field added to CTable needs its own line here, or nothing fills it. The symbol is a plain
// string that the compiler cannot check against the field, so keep each pair matched by hand.
void TakeAll(soload::CCalls& calls, CTable& table)
{
    calls.Take("curl_global_init", table.global_init);
    calls.Take("curl_version_info", table.version_info);
    calls.Take("curl_free", table.free);
    calls.Take("curl_easy_init", table.easy_init);
    calls.Take("curl_easy_cleanup", table.easy_cleanup);
    calls.Take("curl_easy_perform", table.easy_perform);
    calls.Take("curl_easy_setopt", table.easy_setopt);
    calls.Take("curl_easy_getinfo", table.easy_getinfo);
    calls.Take("curl_easy_strerror", table.easy_strerror);
    calls.Take("curl_easy_send", table.easy_send);
    calls.Take("curl_easy_recv", table.easy_recv);
    calls.Take("curl_slist_append", table.slist_append);
    calls.Take("curl_slist_free_all", table.slist_free_all);
    calls.Take("curl_multi_init", table.multi_init);
    calls.Take("curl_multi_cleanup", table.multi_cleanup);
    calls.Take("curl_multi_setopt", table.multi_setopt);
    calls.Take("curl_multi_add_handle", table.multi_add_handle);
    calls.Take("curl_multi_remove_handle", table.multi_remove_handle);
    calls.Take("curl_multi_perform", table.multi_perform);
    calls.Take("curl_multi_poll", table.multi_poll);
    calls.Take("curl_multi_info_read", table.multi_info_read);
    calls.Take("curl_url", table.url);
    calls.Take("curl_url_cleanup", table.url_cleanup);
    calls.Take("curl_url_set", table.url_set);
    calls.Take("curl_url_get", table.url_get);
}

soload::CLoaded<CTable>& Library()
{
    // Built on the first call and shared from then on; the language makes concurrent first calls
    // wait for the one building it.
    static soload::CLoaded<CTable> loaded(kLibrary, TakeAll);
    return loaded;
}

}  // namespace

const CTable* Loaded()
{
    return Library().Get();
}

const char* WhyNotLoaded()
{
    return Library().Why().c_str();
}

}  // namespace curlcalls
