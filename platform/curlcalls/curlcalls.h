// libcurl, opened the first time a transfer needs it: a program that never
// goes on the network (qbx checking a data file) loads neither it nor the
// TLS, Kerberos, LDAP and SSH libraries below it. These are curl's calls
// under their names without the "curl_" (curl's header gives the types and
// constants). Without the library every call fails as curl's own fail when
// they cannot get going: null handles and lists, CURLE_FAILED_INIT,
// CURLM_INTERNAL_ERROR and CURLUE_OUT_OF_MEMORY; WhyNotLoaded says why.
// Any thread.
#pragma once

#include <curl/curl.h>

#include <cstddef>

namespace curlcalls {

struct CTable {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_version_info) version_info;
    decltype(&::curl_free) free;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_send) easy_send;
    decltype(&::curl_easy_recv) easy_recv;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
};

// The library's calls, loaded by the first call of any thread; null when
// it cannot be loaded.
const CTable* Loaded();
// Why it could not be loaded; empty while it could (or was not tried).
const char* WhyNotLoaded();

inline CURLcode global_init(long flags)
{
    const CTable* t = Loaded();
    return t ? t->global_init(flags) : CURLE_FAILED_INIT;
}
inline curl_version_info_data* version_info(CURLversion version)
{
    const CTable* t = Loaded();
    return t ? t->version_info(version) : nullptr;
}
// What a call of the library gave to be freed; null is fine.
inline void free(void* p)
{
    if (const CTable* t = p ? Loaded() : nullptr)
        t->free(p);
}

inline CURL* easy_init()
{
    const CTable* t = Loaded();
    return t ? t->easy_init() : nullptr;
}
inline void easy_cleanup(CURL* e)
{
    if (const CTable* t = e ? Loaded() : nullptr)
        t->easy_cleanup(e);
}
inline CURLcode easy_perform(CURL* e)
{
    const CTable* t = Loaded();
    return t ? t->easy_perform(e) : CURLE_FAILED_INIT;
}
// The value's type is the one the option takes (long, curl_off_t, a
// pointer or a callback), as with curl_easy_setopt.
template <class T>
CURLcode easy_setopt(CURL* e, CURLoption option, T value)
{
    const CTable* t = Loaded();
    return t ? t->easy_setopt(e, option, value) : CURLE_FAILED_INIT;
}
template <class T>
CURLcode easy_getinfo(CURL* e, CURLINFO info, T* value)
{
    const CTable* t = Loaded();
    return t ? t->easy_getinfo(e, info, value) : CURLE_FAILED_INIT;
}
inline const char* easy_strerror(CURLcode code)
{
    const CTable* t = Loaded();
    return t ? t->easy_strerror(code) : WhyNotLoaded();
}
inline CURLcode easy_send(CURL* e, const void* buffer, std::size_t length, std::size_t* sent)
{
    const CTable* t = Loaded();
    return t ? t->easy_send(e, buffer, length, sent) : CURLE_FAILED_INIT;
}
inline CURLcode easy_recv(CURL* e, void* buffer, std::size_t length, std::size_t* received)
{
    const CTable* t = Loaded();
    return t ? t->easy_recv(e, buffer, length, received) : CURLE_FAILED_INIT;
}

inline curl_slist* slist_append(curl_slist* list, const char* text)
{
    const CTable* t = Loaded();
    return t ? t->slist_append(list, text) : nullptr;
}
inline void slist_free_all(curl_slist* list)
{
    if (const CTable* t = list ? Loaded() : nullptr)
        t->slist_free_all(list);
}

inline CURLM* multi_init()
{
    const CTable* t = Loaded();
    return t ? t->multi_init() : nullptr;
}
inline CURLMcode multi_cleanup(CURLM* m)
{
    const CTable* t = m ? Loaded() : nullptr;
    return t ? t->multi_cleanup(m) : CURLM_BAD_HANDLE;
}
template <class T>
CURLMcode multi_setopt(CURLM* m, CURLMoption option, T value)
{
    const CTable* t = Loaded();
    return t ? t->multi_setopt(m, option, value) : CURLM_INTERNAL_ERROR;
}
inline CURLMcode multi_add_handle(CURLM* m, CURL* e)
{
    const CTable* t = Loaded();
    return t ? t->multi_add_handle(m, e) : CURLM_INTERNAL_ERROR;
}
inline CURLMcode multi_remove_handle(CURLM* m, CURL* e)
{
    const CTable* t = Loaded();
    return t ? t->multi_remove_handle(m, e) : CURLM_INTERNAL_ERROR;
}
inline CURLMcode multi_perform(CURLM* m, int* running)
{
    const CTable* t = Loaded();
    return t ? t->multi_perform(m, running) : CURLM_INTERNAL_ERROR;
}
inline CURLMcode multi_poll(CURLM* m, curl_waitfd* extra, unsigned int count, int timeout, int* ready)
{
    const CTable* t = Loaded();
    return t ? t->multi_poll(m, extra, count, timeout, ready) : CURLM_INTERNAL_ERROR;
}
inline CURLMsg* multi_info_read(CURLM* m, int* left)
{
    const CTable* t = Loaded();
    return t ? t->multi_info_read(m, left) : nullptr;
}

inline CURLU* url()
{
    const CTable* t = Loaded();
    return t ? t->url() : nullptr;
}
inline void url_cleanup(CURLU* u)
{
    if (const CTable* t = u ? Loaded() : nullptr)
        t->url_cleanup(u);
}
inline CURLUcode url_set(CURLU* u, CURLUPart part, const char* text, unsigned int flags)
{
    const CTable* t = Loaded();
    return t ? t->url_set(u, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}
inline CURLUcode url_get(CURLU* u, CURLUPart part, char** text, unsigned int flags)
{
    const CTable* t = Loaded();
    return t ? t->url_get(u, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // namespace curlcalls
